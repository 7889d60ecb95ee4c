// The room entity: one room of the project in plan. A closed outline (drawn at z = 0 on the
// entity's own layer), a multi-line label whose lines come from the room's row of tblRoomL and
// its lumen-method totals, a frame around the label, and an optional leader from the label
// frame to the outline. It links to its row by the room index (ixRoomL; -1 until set).
//
// Label geometry, from the label's location (its top-left insertion point) and h, the text
// height member (also the frame's margin):
//   width w        the label's defined width, or its laid-out width when the defined width is
//                  10000 (no fixed width)
//   centre C       (location.x + w/2, location.y - laid-out height / 2)
//   frame          the text box grown by h/2 on every side, TL TR BR BL TL
//   side midpoints right, top, left, bottom of the frame, in that order
//
// Grips, in order: the label corner (0); with a visible leader its end (1) and middle (2)
// points; the vertices; the midpoint of the closing edge (vertex 0 to the last, when there is a
// vertex); the midpoints of the edges i to i+1.
#pragma once

#include "entities/QVLeader.h"
#include "entities/outline_label.h"
#include "host/entity_forwarding.h"
#include "platform/geom/point2d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbents.h"

class elecRoom : public AreaFamilyEntity {
    ACRX_DECLARE_MEMBERS(elecRoom)
  public:
    // The label width that stands for no fixed width.
    static constexpr double kNoFixedWidth = 10000.0;
    // The record's format version that dwgOutFields writes.
    static constexpr Adesk::Int32 kFormatVersion = 3;

    elecRoom();
    ~elecRoom() override;
    static AcRxObject* create();

    // --- members ------------------------------------------------------------------------------
    void setIndex(int index);
    int getIndex() const;
    void setTextStyleId(AcDbObjectId id);
    void setLabelLayerId(AcDbObjectId id);
    void setLeaderLayerId(AcDbObjectId id);
    void setTextHeight(double height);
    void setLabelLocation(const AcGePoint2d& point);
    void setLeaderBlock(const CString& blockName, double arrowSize);
    bool isLeaderVisible() const;
    // Showing the leader places it by default.
    void setLeaderVisible(bool visible);
    void toggleLeader();
    void getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const;
    void setLeaderFromPoints(const AcGePoint3d& end, const AcGePoint3d& middle);

    const AcGePoint2dArray& outline() const;
    // The outline is replaced, extended and edited through these (write access).
    AcGePoint2dArray& outlineForWrite();
    const AcDbMText& label() const { return label_; }
    AcDbMText& labelForWrite();
    const QVLeader& leader() const { return leader_; }
    AcDbObjectId labelLayerId() const;
    AcDbObjectId textStyleId() const;
    AcDbObjectId leaderLayerId() const;
    double textHeight() const;

    // Whether the room's row is in tblRoomL: false for index -1, without the application object
    // or without the current project's room table; otherwise the row is looked up.
    bool hasRoomRow() const;
    // The project database is connected: the application object exists and the current project
    // has its room table object.
    static bool isRoomTableConnected();

    // Point in outline, by crossings of the vertical line through the point above it. Each edge
    // counts over a half-open range of x (its left end in, its right end out) and vertical edges
    // never count, so every point off the outline is classified right. On the outline: points of
    // the bottom and left edges are inside, points of the top and right edges outside (a point
    // level with the top edge of a rectangle is outside).
    bool containsPoint(const AcGePoint2d& point) const;
    Acad::ErrorStatus getArea(double& area) const;

    // --- label geometry --------------------------------------------------------------------------
    double labelWidth() const;
    AcGePoint2d labelCenter() const;
    // The closed five-point frame TL, TR, BR, BL, TL.
    void labelFrame(AcGePoint3d frame[5]) const;
    AcGePoint2d labelCorner() const;
    // Right, top, left, bottom.
    void labelSideMidpoints(AcGePoint2d sides[4]) const;
    // The side midpoint nearest the point (0 right, 1 top, 2 left, 3 bottom); a later side wins
    // only when strictly nearer.
    int nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const;

    // --- leader placement
    // -------------------------------------------------------------------------- Shows the leader
    // from the frame side nearest the outline point nearest the label (a quarter of the way along
    // an edge), bent outward by 0.1 drawing scales.
    void placeLeaderDefault();
    // After the label or the bend moved: the start snaps to the frame side nearest the bend and
    // the bend lines up with it. The end stays.
    void reattachLeader();

    // The move of grips and stretch points. Each vertex moves at most once per call, whichever
    // grips name it.
    Acad::ErrorStatus movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                 bool includeEdgeMidpoints);

    // The label text from the LISP label list at the cursor (the list's opening, an optional
    // width, then key and caption pairs); then the leader is re-attached.
    void updateLabelText(resbuf*& cursor);

    // --- devices in the room
    // -------------------------------------------------------------------------- One of the seven
    // device kinds, in the order they are released and tried.
    struct DeviceKind {
        const char* kind;  // "EquL": table "tblEquL", index column "ixEquL"
        const char* tag;   // the device block's tag key
    };
    static const DeviceKind kDeviceKinds[7];
    // Assigns one device block of the kind to the room; false when the block is not of the kind.
    bool assignDevice(AcDbBlockReference* block, const DeviceKind& kind);
    void releaseDevicesOfKind(const DeviceKind& kind);
    void releaseDevices();
    // Releases the room's devices, then assigns every device block whose connection point lies
    // inside the outline.
    void assignDevicesInside();

    // --- host operations
    // ----------------------------------------------------------------------------
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;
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
    friend class OutlineLabel<elecRoom>;
    using RowState = ProjectRowState;
    // The room row's state while the room table is connected (index not -1).
    RowState roomRowState() const;
    // A room's outline always has its closing edge.
    bool outlineClosed() const { return true; }
    void placeLeaderDefaultWithScale(double drawingScale);
    // Versions 1 to 3, after the version.
    Acad::ErrorStatus readBody(AcDbDwgFiler* filer, Adesk::Int32 version);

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
