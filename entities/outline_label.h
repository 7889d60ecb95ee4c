// What the room and the lighting group have in common: an outline of points in plan (drawn at
// z = 0), a framed multi-line label and an optional leader from the frame to the outline.
//
// OutlineLabel<Entity> works on the entity's own members: outline_, index_, label_, textHeight_,
// labelLayer_, textStyle_, leader_, leaderVisible_ and leaderLayer_, and on outlineClosed(),
// whether the outline has its closing edge from the last vertex back to vertex 0. It is
// instantiated for elecRoom and ltgGroup only. Its operations do not check the entity's open
// state: the entity's members that call them do.
#pragma once

#include "platform/geom/point2d.h"
#include "platform/host/dbents.h"
#include "platform/ui/cstring.h"

// The state of an entity's row after the seek for it. A seek that failed on a database error
// says nothing about the row: Unreadable when the project database reports an error.
enum class ProjectRowState { Found, Missing, Unreadable };
ProjectRowState rowStateAfterSeek(bool found);

template <class Entity>
class OutlineLabel {
  public:
    // --- label geometry (the label's location is its top-left insertion point) ------------------
    static double labelWidth(const Entity& entity);
    static AcGePoint2d labelCenter(const Entity& entity);
    static AcGePoint2d labelCorner(const Entity& entity);
    static void labelFrame(const Entity& entity, AcGePoint3d frame[5]);
    static void labelSideMidpoints(const Entity& entity, AcGePoint2d sides[4]);
    static int nearestLabelSideMidpoint(const Entity& entity, const AcGePoint2d& point,
                                        AcGePoint2d& side);

    // --- members with more to them than the field ------------------------------------------------
    static void setLeaderLayer(Entity& entity, AcDbObjectId id);
    static void setTextHeight(Entity& entity, double height);
    static void setLeaderBlock(Entity& entity, const CString& blockName, double arrowSize);

    // --- outline ------------------------------------------------------------------------------
    // False for an outline without its closing edge or with fewer than two vertices.
    static bool containsPoint(const Entity& entity, const AcGePoint2d& point);
    // eInvalidInput for an outline without its closing edge.
    static Acad::ErrorStatus area(const Entity& entity, double& area);

    // --- leader -------------------------------------------------------------------------------
    // Shows the leader and places it: its end at the point a quarter of the way along the edge
    // nearest the label's centre, its start at the frame side nearest that end, its bend 0.1
    // drawing scales outward from the start.
    static void placeLeaderDefault(Entity& entity, double drawingScale);
    static void reattachLeader(Entity& entity);

    // --- grips, stretch, transform ------------------------------------------------------------
    static void appendGripPoints(const Entity& entity, AcGePoint3dArray& points);
    static void movePoints(Entity& entity, const AcDbIntArray& indices, const AcGeVector3d& offset,
                           bool includeEdgeMidpoints);
    static void transformBy(Entity& entity, const AcGeMatrix3d& transform);

    // --- drawing, extents and snaps -----------------------------------------------------------
    // The outline, then (with an index) the leader, the frame and the label.
    static void draw(Entity& entity, AcGiWorldDraw* worldDraw);
    static Acad::ErrorStatus geomExtents(const Entity& entity, AcDbExtents& extents);
    static Acad::ErrorStatus osnapPoints(const Entity& entity, AcDb::OsnapMode mode,
                                         Adesk::GsMarker marker, const AcGePoint3d& pick,
                                         const AcGePoint3d& last, const AcGeMatrix3d& view,
                                         AcGePoint3dArray& points, AcDbIntArray& geomIds);

    // --- filing -------------------------------------------------------------------------------
    // The host entity fields, the version and the index. ended is true when the record ends
    // there: after -1 for an unset index, or after 0 when rowGone says the row is gone (asked
    // only for a set index).
    static Acad::ErrorStatus writeRecordStart(const Entity& entity, AcDbDwgFiler* filer,
                                              bool (*rowGone)(const Entity& entity), bool& ended);
    // Int32 n; n Point2d; label layer id field; text style id field; Double text height; the
    // label's own fields; Bool leader visible; the leader's own record; leader layer id field.
    static Acad::ErrorStatus writeRecordShape(const Entity& entity, AcDbDwgFiler* filer);
    // The index. ended is true when the record ends after it: 0 (written while the row was
    // gone: the entity erases itself) or -1 (the entity stays, unset and without an outline).
    static Acad::ErrorStatus readIndex(Entity& entity, AcDbDwgFiler* filer, bool& ended);
    // From the count of outline points up to the label, as every version has them.
    static Acad::ErrorStatus readOutlineAndLabel(Entity& entity, AcDbDwgFiler* filer);
    // What follows the label: version 1 has no leader (it is shown, on the label's layer, at
    // its default place), version 2 stores the leader as a host leader followed by two id
    // fields, version 3 as the module's own leader record.
    static Acad::ErrorStatus readLeader(Entity& entity, AcDbDwgFiler* filer, Adesk::Int32 version);
};
