// The lighting group entity: one lighting group of the project in plan, the room's twin. An
// outline of picked points (closed: it encloses an area; open: a run of connected edges with a
// length), a label built from the group's row of tblLtgGroup, a frame around the label and an
// optional leader. It links to its row by the group index (ixLtgGroup; -1 until set).
//
// Unlike a room, a lighting group keeps its outline (tblLtgGroupBoundary), label location,
// leader, area and length in the project database, and refreshes itself from there.
//
// Which group writes the rows: the group itself, after an edit the host commits. A drag copy
// (not in a drawing) writes nothing. A copy of a group made by the host (COPY, MIRROR, a block
// inserted and exploded) keeps the group's index; such a copy is recognised as a copy because
// another lighting group of the same drawing holds the same index and was made before it (a
// lower handle). A copy neither writes over the group's rows nor loads them.
//
// Grips, in order: the label corner (0); with a visible leader its end (1) and middle (2)
// points; the vertices; for a closed group with a vertex the midpoint of the closing edge; the
// midpoints of the edges i to i+1.
#pragma once

#include <cstdint>
#include <map>

#include "entities/QVLeader.h"
#include "entities/outline_label.h"
#include "host/entity_forwarding.h"
#include "platform/geom/point2d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbents.h"

class ltgGroup : public AreaFamilyEntity {
    ACRX_DECLARE_MEMBERS(ltgGroup)
  public:
    // The label width that stands for no fixed width.
    static constexpr double kNoFixedWidth = 10000.0;
    // The record's format version that dwgOutFields writes.
    static constexpr Adesk::Int32 kFormatVersion = 3;

    ltgGroup();
    ~ltgGroup() override;
    static AcRxObject* create();

    // --- members ------------------------------------------------------------------------------
    bool isClosed() const;
    void setClosed(bool closed);
    void setIndex(int index);
    int getIndex() const;
    void setTextStyleId(AcDbObjectId id);
    void setLabelLayerId(AcDbObjectId id);
    void setLeaderLayerId(AcDbObjectId id);
    void setTextHeight(double height);
    void setLabelLocation(const AcGePoint2d& point);
    void setLeaderBlock(const CString& blockName, double arrowSize);
    bool isLeaderVisible() const;
    void getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const;

    const AcGePoint2dArray& outline() const;
    AcGePoint2dArray& outlineForWrite();
    const AcDbMText& label() const { return label_; }
    const QVLeader& leader() const { return leader_; }

    // Whether the group's row is in tblLtgGroup (and then the table object's current row):
    // false for index -1, without the application object or without the current project's
    // table object.
    bool hasGroupRow() const;
    // The application object exists and the current project has its lighting-group table.
    static bool isGroupTableConnected();

    // False for an open group; else the room's point-in-outline rule.
    bool containsPoint(const AcGePoint2d& point) const;
    // eInvalidInput for an open group.
    Acad::ErrorStatus getArea(double& area) const;
    // eInvalidInput for a closed group; the sum of the edges i to i+1 otherwise.
    Acad::ErrorStatus getLength(double& length) const;

    // --- label geometry --------------------------------------------------------------------------
    double labelWidth() const;
    AcGePoint2d labelCenter() const;
    void labelFrame(AcGePoint3d frame[5]) const;
    AcGePoint2d labelCorner() const;
    void labelSideMidpoints(AcGePoint2d sides[4]) const;
    int nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const;

    // --- leader ----------------------------------------------------------------------------------
    void placeLeaderDefault();
    void reattachLeader();
    // Inverts the leader's visibility (showing places it by default), then saves the group.
    void toggleLeader();

    // The move of grips and stretch points; then a committed edit's save.
    Acad::ErrorStatus movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                 bool includeEdgeMidpoints);

    // --- the project database ------------------------------------------------------------------
    // The label text from the LISP label list at the cursor, then the leader is re-attached.
    void updateLabelText(resbuf*& cursor);
    // ixRoomL of the group's row: the first room of model space holding one of the vertices.
    void updateRoomAssignment();
    // Writes the outline, area, length, label location and leader to the group's rows, in one
    // transaction unless the caller has one open.
    void saveToDatabase() const;
    // Refreshes the outline, and when it moved as a whole the label and leader, from the rows.
    void loadFromDatabase();
    // Another lighting group of the drawing holds this group's index and was made before it.
    bool isCopy() const;
    // The save after an edit the host committed: only for a group in a drawing that is no copy.
    void saveAfterEdit();

    // --- host operations -------------------------------------------------------------------------
    Acad::ErrorStatus audit(AcDbAuditInfo* info) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;

    Adesk::Boolean subWorldDraw(AcGiWorldDraw* worldDraw) override;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                        const AcGePoint3d& pick, const AcGePoint3d& last,
                                        const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                        AcDbIntArray& geomIds) const override;

  private:
    friend class OutlineLabel<ltgGroup>;
    using RowState = ProjectRowState;
    RowState groupRowState() const;
    bool outlineClosed() const { return closed_; }
    void placeLeaderDefaultWithScale(double drawingScale);
    Acad::ErrorStatus readBody(AcDbDwgFiler* filer, Adesk::Int32 version);

    bool closed_ = true;
    AcGePoint2dArray outline_{0, 8};
    int index_ = -1;
    AcDbObjectId labelLayer_;
    AcDbObjectId textStyle_;
    double textHeight_ = 0.0;
    AcDbMText label_;
    QVLeader leader_;
    bool leaderVisible_ = false;
    AcDbObjectId leaderLayer_;
};

// The lighting groups of a drawing's model space (the working database's when none is given)
// that hold their rows (copies left out), for the model-space walks of the alignment reset and
// the reload at document creation. Each is opened in the given mode and handed to the visitor,
// then closed.
void forEachOriginalLightingGroup(AcDb::OpenMode mode, void (*visit)(ltgGroup* group),
                                  AcDbDatabase* database = nullptr);

// The reload at document creation: every lighting group of the drawing's model space (copies
// left out) refreshed from the project database, in one transaction for the room assignments
// it writes. The caller has the drawing's document locked.
void reloadLightingGroupsFromDatabase(AcDbDatabase* database);
