// Entities: database objects with a layer, a colour and geometry, and the curve base class.
//
// The virtual operations below are the host's; a custom entity overrides the ones it needs.
// Every one has a working default so that a class may keep the host's behaviour:
// extents, intersections and closest points come from what the entity draws (its world draw,
// recorded), stretch points are the grip points, and a transformed copy is a copy transformed.
#pragma once

#include "platform/geom/acarray.h"
#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbextents.h"
#include "platform/host/dbobject.h"

class AcGePlane;
using AcDbIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;

class AcDbEntity : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbEntity)
public:
    AcDbEntity();
    ~AcDbEntity() override;

    // --- properties -------------------------------------------------------------------------------
    // The owning block table record (model space for most entities).
    AcDbObjectId blockId() const { return ownerId(); }
    // The layer's name; "0" while the entity has no layer.
    const char* layer() const;
    AcDbObjectId layerId() const;
    // A layer of the entity's database (the working database for a new entity); eKeyNotFound
    // when there is no such layer. doSubents applies it to attributes and vertices too.
    virtual Acad::ErrorStatus setLayer(const char* name, Adesk::Boolean doSubents = true);
    virtual Acad::ErrorStatus setLayer(AcDbObjectId layerId, Adesk::Boolean doSubents = true);
    // Colour index: 0 by block, 1-255, 256 by layer.
    Adesk::UInt16 colorIndex() const;
    virtual Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, Adesk::Boolean doSubents = true);
    AcDbObjectId linetypeId() const;
    virtual Acad::ErrorStatus setLinetype(AcDbObjectId linetypeId, Adesk::Boolean doSubents = true);
    AcDb::LineWeight lineWeight() const;
    virtual Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, Adesk::Boolean doSubents = true);
    AcDb::Visibility visibility() const;
    virtual Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, Adesk::Boolean doSubents = true);
    // Copies layer, colour, linetype, lineweight and visibility from another entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* other, Adesk::Boolean doSubents = true);

    // --- the host's virtual operations -------------------------------------------------------
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    // Writes the entity's description to the command line.
    virtual void list() const;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    virtual Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                            AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);
    virtual Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& stretchPoints) const;
    virtual Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices,
                                                  const AcGeVector3d& offset);
    virtual Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                             const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                             const AcGeMatrix3d& viewTransform,
                                             AcGePoint3dArray& snapPoints, AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform);
    virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& transform, AcDbEntity*& copy) const;
    // Points where this entity meets another (in 3D; the projection-plane form projects both
    // onto the plane first).
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points, Adesk::GsMarker thisMarker = 0,
                                            Adesk::GsMarker otherMarker = 0) const;
    virtual Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            const AcGePlane& projectionPlane, AcGePoint3dArray& points,
                                            Adesk::GsMarker thisMarker = 0,
                                            Adesk::GsMarker otherMarker = 0) const;
    // New entities (not in a database) that together look like this one; the caller owns them.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    // Draws the entity now (the host redraws it on screen; here nothing is shown).
    Acad::ErrorStatus draw();

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // --- host side --------------------------------------------------------------------------------
    // A copy made through the copy filer (same class, same fields, not in a database).
    AcDbEntity* qvCopy() const;
    // The entity's world-draw primitives as line pieces (circles as 48-gons), in world terms.
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> qvSegments() const;

protected:
    Acad::ErrorStatus qvCanOpenForWrite() const override;
    // Lets sub-entities (attributes, vertices) follow a property change.
    virtual void qvForEachSubEntity(const std::function<void(AcDbEntity*)>&) {}

private:
    AcDbObjectId layer_;
    AcDbObjectId linetype_;
    Adesk::UInt16 color_ = 256;
    AcDb::LineWeight weight_ = AcDb::kLnWtByLayer;
    AcDb::Visibility visibility_ = AcDb::kVisible;
};

// Curves: entities with a start, an end and a parameter along them. The defaults answer for a
// curve drawn as connected line pieces, with the distance along it as parameter.
class AcDbCurve : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbCurve)
public:
    virtual Adesk::Boolean isClosed() const;
    virtual Adesk::Boolean isPeriodic() const { return false; }
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& derivative) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& closest,
                                                Adesk::Boolean extend = false) const;
    virtual Acad::ErrorStatus getArea(double& area) const;
    virtual Acad::ErrorStatus extend(double newParam);
    virtual Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint);

protected:
    // The curve as connected points (the default queries walk them).
    virtual std::vector<AcGePoint3d> qvPath() const;
};
