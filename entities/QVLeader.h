// The three-point label leader with an arrowhead block that rooms and lighting groups hold by
// value: a line from the label (start point) to the bend (middle point), a second line from the
// bend toward the arrow tip (end point) that stops at arrow-size distance from the tip, and the
// arrowhead block reference at the tip, pointing from the bend to the tip.
//
// A leader is never added to a drawing database: its owner draws it and files it inside its own
// record. Its class descriptor is looked up by name and may be absent (the class is not
// registered by the module); isA then answers with the curve base's descriptor.
//
// Invariant kept by every point change (updateArrow): the arrow stands at the end point, turned
// by the plan angle from the middle point to the end point, scaled by the arrow size, and uses
// the arrow block.
//
// A leader without an arrow block, or with an arrow size of 0, has no arrow: it draws, snaps,
// measures and explodes as its two lines only.
#pragma once

#include "host/entity_forwarding.h"
#include "platform/host/dbents.h"
#include "platform/ui/cstring.h"

class QVLeader : public CurveFamilyEntity {
  public:
    static AcRxClass* desc();
    static QVLeader* cast(const AcRxObject* object);
    AcRxClass* isA() const override;

    QVLeader();
    ~QVLeader() override = default;

    // --- points and arrow ---------------------------------------------------------------------
    void setPoints(const AcGePoint3d& start, const AcGePoint3d& middle, const AcGePoint3d& end);
    void setStartPoint(const AcGePoint3d& point);
    void setMiddlePoint(const AcGePoint3d& point);
    void setEndPoint(const AcGePoint3d& point);
    void getPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const;
    // Stores the size and scales the arrow by it.
    void setArrowSize(double size);
    double arrowSize() const;
    // Makes the named block available (from the drawing, else from a drawing file on the
    // support path) and takes it as the arrow block; an unavailable block changes nothing.
    void setArrowBlock(const CString& blockName);
    AcDbObjectId arrowBlockId() const;
    // The leader's own layer through the host; with sub-entities the arrow's too.
    Acad::ErrorStatus setLayer(AcDbObjectId layerId, Adesk::Boolean doSubents = true) override;
    using AcDbEntity::setLayer;
    void updateArrow();
    // The point at arrow-size distance from the end point toward the middle point (z of the end
    // point kept): where the second line ends.
    AcGePoint3d arrowBasePoint() const;
    // Whether the arrow takes part in drawing and geometry (a block and a size other than 0).
    bool hasArrow() const;
    const AcDbBlockReference& arrow() const { return arrow_; }

    // --- curve queries: the straight segment from the start point to the end point ---------
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;

    // --- host operations
    // --------------------------------------------------------------------------
    Acad::ErrorStatus audit(AcDbAuditInfo* info) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // Draws the leader through its world drawing (read access).
    Adesk::Boolean saveAs(AcGiWorldDraw* worldDraw);

    // --- the family's own operations ------------------------------------------------------------
    Adesk::Boolean subWorldDraw(AcGiWorldDraw* worldDraw) override;
    Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const override;
    void subList() const override;
    Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                        const AcGePoint3d& pick, const AcGePoint3d& last,
                                        const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                        AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) override;
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                       const AcGePlane& plane, AcGePoint3dArray& points,
                                       Adesk::GsMarker a, Adesk::GsMarker b) const override;
    Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                       AcGePoint3dArray& points, Adesk::GsMarker a,
                                       Adesk::GsMarker b) const override;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;

    // The record's format version that dwgOutFields writes.
    static constexpr Adesk::Int32 kFormatVersion = 2;

  protected:
    std::vector<AcGePoint3d> qvPath() const override { return {start_, end_}; }

  private:
    Acad::ErrorStatus dwgInFieldsV1(AcDbDwgFiler* filer);
    Acad::ErrorStatus dwgInFieldsV2(AcDbDwgFiler* filer);
    // Reads points, size and arrow block id; the size as stored.
    Acad::ErrorStatus readBody(AcDbDwgFiler* filer, double& size);
    AcDbLine firstLine() const { return AcDbLine(start_, middle_); }
    AcDbLine secondLine() const { return AcDbLine(middle_, arrowBasePoint()); }

    AcGePoint3d start_;
    AcGePoint3d middle_;
    AcGePoint3d end_;
    AcDbObjectId arrowBlock_;
    AcDbBlockReference arrow_;
    double arrowSize_ = 0.0;  // unset until an owner sets it
};
