/*
 * Holds a bent leader as three points, an arrow size and a block reference, and answers the host's
 * drawing, snapping, editing and filing calls from them. Point changes end in updateArrow, which
 * seats the arrow from the middle and end points, while size and block reach the arrow through
 * their own setters. Drawing, exploding, snapping, intersecting and measuring treat the two lines
 * first and add the arrow only when hasArrow allows it. The curve queries ignore the bend and work
 * on the straight segment from start to end. Reading a record restores the stored values and then
 * rebuilds the arrow from them.
 */
#include "entities/QVLeader.h"

#include <cstdlib>

#include "entities/id_field.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbfiler.h"

namespace {

AcRxClass* g_leaderDesc = nullptr;
bool g_leaderLooked = false;

// Adds what one part measures to the whole (the host's extents replace their output).
Acad::ErrorStatus addExtentsOf(const AcDbEntity& part, AcDbExtents& extents) {
    AcDbExtents own;
    Acad::ErrorStatus es = part.getGeomExtents(own);
    // A part that cannot be measured leaves the collected box as it was; the caller sees the
    // status and stops there.
    if (es == Acad::eOk)
        extents.addExt(own);
    return es;
}

}  // namespace

AcRxClass* QVLeader::desc() {
    // A null result is not kept as final: the dictionary is asked again on each call until the
    // class is found, so a class registered later is still picked up.
    if (!g_leaderLooked || g_leaderDesc == nullptr) {
        g_leaderDesc = acrxClassDictionary->classAt("QVLeader");
        g_leaderLooked = true;
    }
    return g_leaderDesc;
}

QVLeader* QVLeader::cast(const AcRxObject* object) {
    // The test uses the C++ type, not the host descriptor, so it works even while desc() is null.
    // Any other type, or a null object, gives null.
    return dynamic_cast<QVLeader*>(const_cast<AcRxObject*>(object));
}

AcRxClass* QVLeader::isA() const {
    if (AcRxClass* own = desc())
        return own;
    return AcDbCurve::desc();
}

QVLeader::QVLeader() {
    // The size is still 0 and the block id null here, so hasArrow stays false until both have been
    // set.
    updateArrow();
}

// --- points and arrow
// ------------------------------------------------------------------------------

void QVLeader::setPoints(const AcGePoint3d& start, const AcGePoint3d& middle,
                         const AcGePoint3d& end) {
    assertWriteEnabled();
    start_ = start;
    middle_ = middle;
    end_ = end;
    // Runs once after all three points are stored, so the angle is never taken from a mix of old
    // and new points.
    updateArrow();
}

void QVLeader::setStartPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    start_ = point;
    // updateArrow reads only the middle and end points, so a new start point leaves the arrow
    // where it was.
    updateArrow();
}

void QVLeader::setMiddlePoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    middle_ = point;
    // Moving the bend turns the arrow but does not shift it; its position comes from the end point
    // alone.
    updateArrow();
}

void QVLeader::setEndPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    end_ = point;
    updateArrow();
}

void QVLeader::getPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const {
    assertReadEnabled();
    start = start_;
    middle = middle_;
    end = end_;
}

void QVLeader::setArrowSize(double size) {
    assertWriteEnabled();
    arrowSize_ = size;
    // One factor on all axes. The same size sets the gap that arrowBasePoint leaves, so a block
    // one unit long from tip to base fills that gap exactly.
    arrow_.setScaleFactors(AcGeScale3d(size, size, size));
}

double QVLeader::arrowSize() const {
    assertReadEnabled();
    return arrowSize_;
}

void QVLeader::setArrowBlock(const CString& blockName) {
    assertWriteEnabled();
    AcDbObjectId blockId;
    if (!ensureBlockDefined(blockName, blockId))
        return;
    if (arrow_.setBlockTableRecord(blockId) != Acad::eOk)
        return;
    // Stored last: if the block is unavailable or the reference refuses it, the previous id stays
    // in force.
    arrowBlock_ = blockId;
}

AcDbObjectId QVLeader::arrowBlockId() const {
    assertReadEnabled();
    return arrowBlock_;
}

Acad::ErrorStatus QVLeader::setLayer(AcDbObjectId layerId, Adesk::Boolean doSubents) {
    Acad::ErrorStatus es = AcDbCurve::setLayer(layerId, doSubents);
    // The arrow follows only after the leader's own change succeeded, so a refused layer leaves
    // the arrow's layer alone too.
    if (es == Acad::eOk && doSubents)
        arrow_.setLayer(layerId, true);
    return es;
}

// Does not check for write access itself; the setters and edit operations do so before they change
// a point. Code that assigns the point fields directly must call this afterwards, or the arrow
// keeps its old place and angle.
void QVLeader::updateArrow() {
    arrow_.setPosition(end_);
    arrow_.setRotation(angleFromTo(middle_, end_));
}

AcGePoint3d QVLeader::arrowBasePoint() const {
    // The angle runs from tip to bend, opposite to the arrow's rotation. With the middle at (0,0),
    // the end at (10,0) and size 2 the result is (8,0). A size longer than that segment puts the
    // point beyond the middle.
    return polarPoint3d(end_, angleFromTo(end_, middle_), arrowSize_);
}

bool QVLeader::hasArrow() const {
    // The block can be erased after it was assigned while the id stays non-null, so the erased
    // state is asked on each call.
    return !arrowBlock_.isNull() && !arrowBlock_.isErased() && arrowSize_ != 0.0;
}

// --- curve queries
// ---------------------------------------------------------------------------------

namespace {
// The unit vector from start to end; zero for coincident points.
AcGeVector3d unitAlong(const AcGePoint3d& start, const AcGePoint3d& end) {
    AcGeVector3d v = end - start;
    double length = v.length();
    // Avoids a division by zero. With the zero vector, getPointAtParam gives the start point for
    // every parameter and getParamAtPoint gives 0.
    return length == 0.0 ? AcGeVector3d(0, 0, 0) : v / length;
}
}  // namespace

Acad::ErrorStatus QVLeader::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getEndParam(double& param) const {
    assertReadEnabled();
    // The parameter is the distance from the start along the straight segment. With start (0,0)
    // and end (3,4) it runs from 0 to 5, wherever the bend lies.
    param = start_.distanceTo(end_);
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = start_;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = end_;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    // The parameter is not limited to the segment: negative values or values past the end give
    // points on its extension. From (0,0) to (3,4), parameter 2.5 gives (1.5,2).
    point = start_ + unitAlong(start_, end_) * param;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getPointAtDist(double dist, AcGePoint3d& point) const {
    // Distance and parameter are the same measure here, so both queries share one calculation.
    return getPointAtParam(dist, point);
}

Acad::ErrorStatus QVLeader::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    // Projects the point onto the segment's direction. From (0,0) to (3,4), the point (3,0) gives
    // 3 x 0.6 = 1.8; a point behind the start gives a negative value.
    param = (point - start_).dotProduct(unitAlong(start_, end_));
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    assertReadEnabled();
    // Measured straight to the given point, without projection; for points on the segment it
    // equals getParamAtPoint.
    dist = start_.distanceTo(point);
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::getParamAtDist(double dist, double& param) const {
    return getDistAtParam(dist, param);
}

// --- host operations
// --------------------------------------------------------------------------------

Acad::ErrorStatus QVLeader::audit(AcDbAuditInfo* info) {
    return arrow_.audit(info);
}

Adesk::Boolean QVLeader::saveAs(AcGiWorldDraw* draw) {
    assertReadEnabled();
    return worldDraw(draw);
}

// Record: host entity fields; Int32 version 2; Point3d start, middle, end; Double arrow size;
// Bool arrow block present; hard pointer of the arrow block when present.
Acad::ErrorStatus QVLeader::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    AcDbCurve::dwgOutFields(filer);
    // The version comes before the leader's own fields, so the reader can choose the layout before
    // it touches them.
    if (Acad::ErrorStatus es = filer->writeInt32(kFormatVersion); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writePoint3d(start_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writePoint3d(middle_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writePoint3d(end_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeDouble(arrowSize_); es != Acad::eOk)
        return es;
    // An erased block is filed as absent, so no pointer to it is written. Unlike hasArrow, this
    // ignores the size: a leader of size 0 keeps its block through a save.
    bool present = !arrowBlock_.isNull() && !arrowBlock_.isErased();
    if (Acad::ErrorStatus es = filer->writeBool(present); es != Acad::eOk)
        return es;
    if (present) {
        if (Acad::ErrorStatus es = filer->writeHardPointerId(arrowBlock_); es != Acad::eOk)
            return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus QVLeader::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    (void)filer->filerType();
    AcDbCurve::dwgInFields(filer);
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    // Checked before anything further is read, because the layout of a newer record is unknown
    // here. The status is the host's signal to keep the object as a proxy.
    if (version > kFormatVersion)
        return Acad::eMakeMeProxy;
    if (version == 1)
        return dwgInFieldsV1(filer);
    if (version == 2)
        return dwgInFieldsV2(filer);
    // A version below 1 was never written: refuse it rather than read a default leader.
    filer->setFilerStatus(Acad::eFilerError);
    return Acad::eFilerError;
}

// Both versions share this layout and differ in what the size means, so the size is handed back
// for the caller to apply.
Acad::ErrorStatus QVLeader::readBody(AcDbDwgFiler* filer, double& size) {
    AcGePoint3d start, middle, end;
    if (Acad::ErrorStatus es = filer->readPoint3d(&start); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->readPoint3d(&middle); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->readPoint3d(&end); es != Acad::eOk)
        return es;
    // Taken over only once all three reads succeeded, so a record that ends among the points
    // leaves the old ones whole.
    start_ = start;
    middle_ = middle;
    end_ = end;
    if (Acad::ErrorStatus es = filer->readDouble(&size); es != Acad::eOk)
        return es;
    // Must consume what dwgOutFields put after the size: the presence flag and, when it is set,
    // the pointer. Otherwise the owner's following fields would be read from the wrong place.
    if (Acad::ErrorStatus es = readIdField(filer, arrowBlock_); es != Acad::eOk)
        return es;
    // With a null id the reference is left untouched; hasArrow then keeps it out of drawing and
    // geometry.
    if (!arrowBlock_.isNull())
        arrow_.setBlockTableRecord(arrowBlock_);
    updateArrow();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::dwgInFieldsV2(AcDbDwgFiler* filer) {
    double size = 0.0;
    if (Acad::ErrorStatus es = readBody(filer, size); es != Acad::eOk)
        return es;
    // Goes through the setter so that the arrow's scale follows the stored size.
    setArrowSize(size);
    // The arrow is not filed itself, so it takes the layer that the base class has just read for
    // the leader.
    arrow_.setLayer(layerId(), true);
    return filer->filerStatus();
}

// Version 1 stored the arrow size unscaled: it is scaled by the drawing scale of the database
// being read.
Acad::ErrorStatus QVLeader::dwgInFieldsV1(AcDbDwgFiler* filer) {
    double size = 0.0;
    if (Acad::ErrorStatus es = readBody(filer, size); es != Acad::eOk)
        return es;
    // A stored size of 0.125 at a drawing scale of 48 becomes 6. The next save writes version 2
    // with the scaled size, so it is not scaled a second time.
    setArrowSize(size * recordDrawingScale(filer));
    return filer->filerStatus();
}

// Exchange record: host entity fields; 100 "QVLeader"; 10, 11, 12 start, middle, end; 40 arrow
// size. The arrow block is not written.
Acad::ErrorStatus QVLeader::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    AcDbCurve::dxfOutFields(filer);
    // dxfInFields looks for this same marker; the two strings must stay equal.
    filer->writeItem(AcDb::kDxfSubclass, "QVLeader");
    filer->writePoint3d(10, start_);
    filer->writePoint3d(11, middle_);
    filer->writePoint3d(12, end_);
    filer->writeDouble(40, arrowSize_);
    return filer->filerStatus();
}

Acad::ErrorStatus QVLeader::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk)
        return es;
    // Without the marker the read ends before any of the leader's own fields has changed.
    if (!filer->atSubclassData("QVLeader"))
        return Acad::eBadDxfSequence;
    resbuf item;
    // The groups may come in any order, and one that is missing leaves its field at the current
    // value.
    while (filer->readItem(&item) == Acad::eOk) {
        switch (item.restype) {
            case 10:
                start_ = AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1],
                                     item.resval.rpoint[2]);
                break;
            case 11:
                middle_ = AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1],
                                      item.resval.rpoint[2]);
                break;
            case 12:
                end_ = AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1],
                                   item.resval.rpoint[2]);
                break;
            case 40:
                setArrowSize(item.resval.rreal);
                break;
            default:
                // The text of a string item belongs to this loop once it is read; skipping the
                // item without freeing it would leak it.
                if (rbValueKind(item.restype) == RbValueKind::String)
                    std::free(item.resval.rstring);
                break;
        }
    }
    // The points were assigned directly above, so the arrow is seated once here, after the last
    // group.
    updateArrow();
    // Running out of items is the normal end of the loop and counts as success; any other filer
    // status is passed on.
    return filer->filerStatus() == Acad::eEndOfFile ? Acad::eOk : filer->filerStatus();
}

// --- drawing and geometry
// ----------------------------------------------------------------------------

Adesk::Boolean QVLeader::subWorldDraw(AcGiWorldDraw* worldDraw) {
    AcGePoint3d first[2] = {start_, middle_};
    worldDraw->geometry().polyline(2, first, nullptr, -1);
    // Stops at the arrow's base instead of the tip, so the line does not run through the
    // arrowhead.
    AcGePoint3d second[2] = {middle_, arrowBasePoint()};
    worldDraw->geometry().polyline(2, second, nullptr, -1);
    if (!hasArrow())
        return Adesk::kTrue;
    // Remembered and put back after the arrow is drawn, so a colour change made meanwhile does not
    // carry over to what is drawn next.
    Adesk::UInt16 color = worldDraw->subEntityTraits().color();
    worldDraw->subEntityTraits().setLayer(layerId());
    Adesk::Boolean drawn = worldDraw->geometry().draw(&arrow_);
    worldDraw->subEntityTraits().setColor(color);
    return drawn;
}

Acad::ErrorStatus QVLeader::subExplode(AcDbVoidPtrArray& entitySet) const {
    // The new lines pass to the caller through the array; nothing here deletes them.
    entitySet.append(new AcDbLine(start_, middle_));
    entitySet.append(new AcDbLine(middle_, arrowBasePoint()));
    if (!hasArrow())
        return Acad::eOk;
    return arrow_.explode(entitySet);
}

void QVLeader::subList() const {
    AcDbCurve::list();
    acutPrintf("                   Starting point = %f, %f, %f\n", start_.x, start_.y, start_.z);
    acutPrintf("                   Middle point = %f, %f, %f\n", middle_.x, middle_.y, middle_.z);
    acutPrintf("                   End point = %f, %f, %f\n", end_.x, end_.y, end_.z);
    acutPrintf("%s", "\n\n");
    arrow_.list();
}

Acad::ErrorStatus QVLeader::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                              const AcGePoint3d& pick, const AcGePoint3d& last,
                                              const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                              AcDbIntArray& geomIds) const {
    // The lines are temporary objects built from the current points. Each part adds to the same
    // arrays, and the first failure stops the sequence with the points found so far left in place.
    AcDbLine first = firstLine();
    if (Acad::ErrorStatus es =
            first.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
        es != Acad::eOk)
        return es;
    AcDbLine second = secondLine();
    if (Acad::ErrorStatus es =
            second.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
        es != Acad::eOk)
        return es;
    if (!hasArrow())
        return Acad::eOk;
    return arrow_.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
}

Acad::ErrorStatus QVLeader::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
                                             AcDbIntArray&) const {
    // Grips are the stretch points in the same order, so a grip index can go unchanged to
    // moveStretchPointsAt. The two integer arrays receive nothing.
    return subGetStretchPoints(points);
}

Acad::ErrorStatus QVLeader::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    assertWriteEnabled();
    return moveStretchPointsAt(indices, offset);
}

Acad::ErrorStatus QVLeader::subGetStretchPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    // This order defines the indices that subMoveStretchPointsAt receives: 0 start, 1 middle, 2
    // end.
    points.append(start_);
    points.append(middle_);
    points.append(end_);
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                   const AcGeVector3d& offset) {
    assertWriteEnabled();
    // Each point moves at most once per call: indices {2, 2} with an offset of (5,0) shift the end
    // point by 5, not 10.
    bool moved[3] = {false, false, false};
    AcGePoint3d* points[3] = {&start_, &middle_, &end_};
    for (int i = 0; i < indices.length(); ++i) {
        int index = indices[i];
        // Indices outside 0 to 2 are skipped without an error, and the remaining ones still apply.
        if (index < 0 || index > 2 || moved[index])
            continue;
        *points[index] += offset;
        moved[index] = true;
    }
    updateArrow();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::subTransformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    start_.transformBy(transform);
    middle_.transformBy(transform);
    end_.transformBy(transform);
    // The arrow is seated anew from the moved points and is not transformed itself, so its size
    // stays the same when the transform scales the leader.
    updateArrow();
    return Acad::eOk;
}

Acad::ErrorStatus QVLeader::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                             const AcGePlane& plane, AcGePoint3dArray& points,
                                             Adesk::GsMarker a, Adesk::GsMarker b) const {
    // Crossings of both lines and the arrow collect in one array, in that order; the overload
    // without a plane works the same way.
    AcDbLine first = firstLine();
    if (Acad::ErrorStatus es = first.intersectWith(other, type, plane, points, a, b);
        es != Acad::eOk)
        return es;
    AcDbLine second = secondLine();
    if (Acad::ErrorStatus es = second.intersectWith(other, type, plane, points, a, b);
        es != Acad::eOk)
        return es;
    if (!hasArrow())
        return Acad::eOk;
    return arrow_.intersectWith(other, type, plane, points, a, b);
}

Acad::ErrorStatus QVLeader::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                             AcGePoint3dArray& points, Adesk::GsMarker a,
                                             Adesk::GsMarker b) const {
    AcDbLine first = firstLine();
    if (Acad::ErrorStatus es = first.intersectWith(other, type, points, a, b); es != Acad::eOk)
        return es;
    AcDbLine second = secondLine();
    if (Acad::ErrorStatus es = second.intersectWith(other, type, points, a, b); es != Acad::eOk)
        return es;
    if (!hasArrow())
        return Acad::eOk;
    return arrow_.intersectWith(other, type, points, a, b);
}

Acad::ErrorStatus QVLeader::subGetGeomExtents(AcDbExtents& extents) const {
    // The box is only enlarged, never reset, so whatever it holds on entry remains part of the
    // result.
    if (Acad::ErrorStatus es = addExtentsOf(firstLine(), extents); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = addExtentsOf(secondLine(), extents); es != Acad::eOk)
        return es;
    if (!hasArrow())
        return Acad::eOk;
    return addExtentsOf(arrow_, extents);
}
