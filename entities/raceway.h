// The centerline of one straight raceway run in plan: ElecCableTray for a cable tray, ElecConduit
// for a conduit. A run holds a start and an end point (z is the elevation), the index of its row
// in the project database (kept for the LISP layer; nothing here reads the database) and the
// hanger distances along it. A run whose two ends stand on one plan position is a riser.
//
// Two riser tests, on purpose: drawing takes a plan length of at most 0.1 for a riser; grips,
// stretch points, snaps and extents take plan points equal under the host's default tolerance.
// A run of plan length 0.05 therefore draws a riser symbol but grips and snaps as a plan run.
//
// Elevations: every host edit (grip, stretch, transform, extend) changes only x and y of an
// end; z changes only through the LISP functions and the file readers.
#pragma once

#include "host/entity_forwarding.h"
#include "platform/geom/acarray.h"
#include "platform/host/dbents.h"

// What differs between the two classes.
struct RacewayKind {
    const char* className;      // also the DXF subclass marker
    const char* listingIdLine;  // printf format of the first listing line, with the row index
    bool midpointSnapsHangers;  // the midpoint snap adds the hanger points
};

class RacewayCenterline : public CurveFamilyEntity {
  public:
    // Record versions: runs of up to kMaxShortHangers hangers are written as version 1, which
    // older readers know; longer runs as version 2, with every hanger.
    static constexpr Adesk::Int32 kFormatVersion = 1;
    static constexpr Adesk::Int32 kLongFormatVersion = 2;
    static constexpr int kMaxShortHangers = 100;
    // At most this plan length, a run is drawn as a riser.
    static constexpr double kRiserDrawLength = 0.1;

    AcGePoint3d startPoint() const;
    AcGePoint3d endPoint() const;
    // withElevation: x, y and z; otherwise x and y, the stored z kept.
    void setStartPoint(const AcGePoint3d& point, bool withElevation);
    void setEndPoint(const AcGePoint3d& point, bool withElevation);
    int index() const;
    void setIndex(int index);
    void clearHangerDistances();
    void addHangerDistance(double distance);
    const AcGeDoubleArray& hangerDistances() const;

    // --- curve: the parameter is the 3D distance from the start along the run ----------------
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const override;
    Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const override;
    Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override;
    Acad::ErrorStatus extend(double newParam) override;

    // --- host operations ---------------------------------------------------------------------
    Acad::ErrorStatus audit(AcDbAuditInfo* info) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    // The proxy graphics: the centerline as one two-point polyline.
    Adesk::Boolean saveAs(AcGiWorldDraw* worldDraw);

    // --- the family's own operations -----------------------------------------------------------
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

  protected:
    explicit RacewayCenterline(const RacewayKind& kind) : kind_(kind) {}
    std::vector<AcGePoint3d> qvPath() const override { return {start_, end_}; }

  private:
    double planLength() const;
    // The plan points of the two ends are equal under the default tolerance.
    bool isGripRiser() const;
    // The unit vector from start to end; the zero vector for a run of length 0.
    AcGeVector3d unitDirection() const;
    void moveStart(const AcGeVector3d& offset);
    void moveEnd(const AcGeVector3d& offset);

    const RacewayKind& kind_;
    AcGePoint3d start_;
    AcGePoint3d end_;
    Adesk::Int32 index_ = 0;
    AcGeDoubleArray hangers_;
};

class ElecCableTray : public RacewayCenterline {
    ACRX_DECLARE_MEMBERS(ElecCableTray)
  public:
    ElecCableTray();
};

class ElecConduit : public RacewayCenterline {
    ACRX_DECLARE_MEMBERS(ElecConduit)
  public:
    ElecConduit();
};
