// The four families of the module's custom entities and how the host's operations reach them.
//
// A family declares, after all the host's virtual operations, its own virtual operations named
// after the host operation with the prefix "sub", in the order below. The host operation does
// nothing but call the own operation (through the virtual table, so a derived class's override
// runs) and return its result. Derived classes override the own operations, never the host's.
// Each own operation's default is the host's behaviour, so a class overrides only what it needs.
#pragma once

#include "platform/host/dbentity.h"

// Cable trays, conduits and leaders.
class CurveFamilyEntity : public AcDbCurve {
public:
    // The host's call is sent on to subWorldDraw through the virtual table, so a derived class
    // changes its drawing by overriding the own operation; because of final, overriding worldDraw
    // itself does not compile. The result goes back unchanged, and the host reads it to decide
    // whether to ask for viewport-dependent graphics too: true means the drawing is complete.
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) final { return subWorldDraw(w); }
    // The pieces are appended to set as new entities that the caller takes over. The operation is
    // const, so an override builds them without changing this entity.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& set) const final { return subExplode(set); }
    void list() const final { subList(); }
    // The snap mode arrives unfiltered, so an override has to test mode itself and append only the
    // points that fit it. pick and last are forwarded in that order; both have the same type, so
    // swapping them would compile without a warning.
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                     AcDbIntArray& geomIds) const final {
        return subGetOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
    // The order in which an override appends its points fixes the numbering that moveGripPointsAt
    // receives later, so subGetGripPoints and subMoveGripPointsAt have to be changed together.
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const final {
        return subGetGripPoints(points, modes, ids);
    }
    // The indices are positions in the array that getGripPoints filled, counted from 0: with
    // indices {0, 2} and offset (5, 0, 0) the first and third grips move 5 along x. One offset
    // serves all the listed grips.
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveGripPointsAt(indices, offset);
    }
    // Stretch points are numbered separately from grips. Their order here is what the indices of
    // moveStretchPointsAt refer to, even where a class offers the same locations as grips.
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& points) const final { return subGetStretchPoints(points); }
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveStretchPointsAt(indices, offset);
    }
    // Changes the entity in place. The status goes back to the host as it is, so an override can
    // refuse a matrix, for example one with unequal scaling, by returning an error before it
    // touches its data.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) final { return subTransformBy(m); }
    // The two overloads stay apart all the way down: this one, with a plane, reaches the own
    // operation that takes a plane, and the next one reaches the other. A class that computes its
    // own intersections has to override both, or one kind of call still gets the host's result.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, const AcGePlane& plane,
                                    AcGePoint3dArray& points, Adesk::GsMarker a = 0, Adesk::GsMarker b = 0) const final {
        return subIntersectWith(other, type, plane, points, a, b);
    }
    // The default markers exist on the host signatures only. The own operations declare none, so a
    // call without markers arrives at subIntersectWith with a = 0 and b = 0.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                    Adesk::GsMarker a = 0, Adesk::GsMarker b = 0) const final {
        return subIntersectWith(other, type, points, a, b);
    }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const final { return subGetGeomExtents(extents); }

    // The defaults name AcDbCurve explicitly, which switches off virtual dispatch for the call. A
    // plain worldDraw(w) here would run the final operation above, which calls subWorldDraw again,
    // and the recursion would not end. The same holds for the other defaults in these families.
    virtual Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) { return AcDbCurve::worldDraw(w); }
    virtual Acad::ErrorStatus subExplode(AcDbVoidPtrArray& set) const { return AcDbCurve::explode(set); }
    virtual void subList() const { AcDbCurve::list(); }
    virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                                const AcGePoint3d& last, const AcGeMatrix3d& view,
                                                AcGePoint3dArray& points, AcDbIntArray& geomIds) const {
        return AcDbCurve::getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
    // This declaration and its neighbours each take a virtual table slot in the order written.
    // Moving one or inserting another between them shifts the slots, so all code built against
    // this header must then be rebuilt together.
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const {
        return AcDbCurve::getGripPoints(points, modes, ids);
    }
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbCurve::moveGripPointsAt(indices, offset);
    }
    virtual Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const {
        return AcDbCurve::getStretchPoints(points);
    }
    virtual Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbCurve::moveStretchPointsAt(indices, offset);
    }
    virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) { return AcDbCurve::transformBy(m); }
    // An override of just one subIntersectWith hides the other overload by name inside the derived
    // class; calls through the base class still find both.
    virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type, const AcGePlane& plane,
                                               AcGePoint3dArray& points, Adesk::GsMarker a, Adesk::GsMarker b) const {
        return AcDbCurve::intersectWith(other, type, plane, points, a, b);
    }
    virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                               Adesk::GsMarker a, Adesk::GsMarker b) const {
        return AcDbCurve::intersectWith(other, type, points, a, b);
    }
    virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const { return AcDbCurve::getGeomExtents(extents); }
};

// Rooms and lighting groups. The family keeps the host's list, explode, intersections and
// transformed copy; it overrides stretch and transform directly in its classes.
class AreaFamilyEntity : public AcDbEntity {
public:
    // Unlike the one-line and feeder families, this one adds no host drawing after the own
    // operation: what subWorldDraw draws and returns is the whole answer.
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) final { return subWorldDraw(w); }
    // The box is passed by reference and filled by the own operation; the caller should use it
    // only when the status is eOk.
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const final { return subGetGeomExtents(extents); }
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const final {
        return subGetGripPoints(points, modes, ids);
    }
    // As in the curve family, the indices count the points from getGripPoints, so an override must
    // read them in the order in which it produced them.
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveGripPointsAt(indices, offset);
    }
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                     AcDbIntArray& geomIds) const final {
        return subGetOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }

    virtual Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) { return AcDbEntity::worldDraw(w); }
    // An override that only widens the host's box can call this default first and then add its own
    // points to extents.
    virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const { return AcDbEntity::getGeomExtents(extents); }
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const {
        return AcDbEntity::getGripPoints(points, modes, ids);
    }
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbEntity::moveGripPointsAt(indices, offset);
    }
    virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                                const AcGePoint3d& last, const AcGeMatrix3d& view,
                                                AcGePoint3dArray& points, AcDbIntArray& geomIds) const {
        return AcDbEntity::getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
};

// One-line devices, blocks and panels. worldDraw runs the own drawing and then the host's.
// The device class declares its further own operations (connection points, block scale) after
// these, and the block and panel classes add their intersections and snaps after those.
class OneLineSymbolFamilyEntity : public AcDbEntity {
public:
    // The own drawing comes first and its result is dropped; the host's drawing follows, and its
    // result alone is returned. An override of subWorldDraw therefore cannot stop the host's
    // drawing, nor influence the returned value.
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) final {
        subWorldDraw(w);
        return AcDbEntity::worldDraw(w);
    }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const final { return subGetGeomExtents(extents); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) final { return subTransformBy(m); }
    // On success copy points to a new entity that the caller takes over, while this entity stays
    // as it was. It is forwarded separately from transformBy, so a class with special transform
    // rules has to consider both own operations.
    Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const final {
        return subGetTransformedCopy(m, copy);
    }
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const final {
        return subGetGripPoints(points, modes, ids);
    }
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveGripPointsAt(indices, offset);
    }
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& points) const final { return subGetStretchPoints(points); }
    // The indices refer to the points from getStretchPoints, not to grips, so they must not be
    // looked up in the grip array.
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveStretchPointsAt(indices, offset);
    }
    void list() const final { subList(); }

    virtual Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) { return AcDbEntity::worldDraw(w); }
    // The explicit AcDbEntity is needed here as well: an unqualified call would return to the
    // final operation and loop.
    virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const { return AcDbEntity::getGeomExtents(extents); }
    virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) { return AcDbEntity::transformBy(m); }
    // The reference to the pointer is handed on, so the host's code writes the new entity directly
    // into the caller's variable.
    virtual Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& m, AcDbEntity*& copy) const {
        return AcDbEntity::getTransformedCopy(m, copy);
    }
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const {
        return AcDbEntity::getGripPoints(points, modes, ids);
    }
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbEntity::moveGripPointsAt(indices, offset);
    }
    virtual Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const {
        return AcDbEntity::getStretchPoints(points);
    }
    virtual Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbEntity::moveStretchPointsAt(indices, offset);
    }
    virtual void subList() const { AcDbEntity::list(); }
};

// Feeders. worldDraw runs the own drawing and then the host's; the feeder class itself adds
// its explode.
class FeederFamilyEntity : public AcDbEntity {
public:
    // The same order as for one-line symbols: own graphics, then the host's, whose result is
    // returned. The value an override gives back is ignored.
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) final {
        subWorldDraw(w);
        return AcDbEntity::worldDraw(w);
    }
    // Extents, listing and intersections are not forwarded in this family, so a feeder class that
    // changes those overrides the host's operation itself.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) final { return subTransformBy(m); }
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const final {
        return subGetGripPoints(points, modes, ids);
    }
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveGripPointsAt(indices, offset);
    }
    // Snap points are forwarded here, which the one-line family leaves to its classes. An override
    // receives each requested mode and returns eOk with nothing appended when it has no point for
    // it.
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                     AcDbIntArray& geomIds) const final {
        return subGetOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& points) const final { return subGetStretchPoints(points); }
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) final {
        return subMoveStretchPointsAt(indices, offset);
    }

    virtual Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) { return AcDbEntity::worldDraw(w); }
    virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) { return AcDbEntity::transformBy(m); }
    virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes, AcDbIntArray& ids) const {
        return AcDbEntity::getGripPoints(points, modes, ids);
    }
    virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbEntity::moveGripPointsAt(indices, offset);
    }
    virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                                const AcGePoint3d& last, const AcGeMatrix3d& view,
                                                AcGePoint3dArray& points, AcDbIntArray& geomIds) const {
        return AcDbEntity::getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
    virtual Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const {
        return AcDbEntity::getStretchPoints(points);
    }
    // The default hands indices and offset to the host unchanged. A class that supplies its own
    // stretch points needs a matching override here, since the numbering is its own.
    virtual Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
        return AcDbEntity::moveStretchPointsAt(indices, offset);
    }
};
