/*
 * Implements the behaviour that cable tray and conduit runs share: curve queries, DWG and DXF
 * filing, drawing, snaps, grips and intersections, nearly all computed on demand from the two
 * stored end points. The host enters through the overrides, which check the open mode and then use
 * small plan-geometry helpers. Several methods work as pairs and must change together: the field
 * order of the DWG writer and reader, the group codes of the DXF pair, and the point order that
 * the grip and stretch getters hand out and their movers interpret. The two concrete classes at
 * the end add only a constant kind record and their runtime registration.
 */
#include "entities/raceway.h"

#include <cmath>
#include <cstdlib>

#include "entities/entity_class.h"
#include "host/constants.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbfiler.h"

namespace {

constexpr double kRiserCircleRadius = 3.0;  // drawing units; does not follow the drawing scale

// The null normal asks for no extrusion, and the marker -1 leaves the segment without a subentity
// marker.
void drawSegment(AcGiWorldDraw* worldDraw, const AcGePoint3d& a, const AcGePoint3d& b) {
    AcGePoint3d points[2] = {a, b};
    worldDraw->geometry().polyline(2, points, nullptr, -1);
}

// Keeps an end's elevation while its plan position changes: stored (1, 2, 8) with plan (5, 6, 0)
// gives (5, 6, 8).
AcGePoint3d withPlanOf(const AcGePoint3d& stored, const AcGePoint3d& plan) {
    return AcGePoint3d(plan.x, plan.y, stored.z);
}

// Grips and stretch points are offered at z = 0 whatever the elevation of the end they stand for.
AcGePoint3d atZeroElevation(const AcGePoint3d& point) {
    return AcGePoint3d(point.x, point.y, 0.0);
}

// Valid only for an item whose group code carries a point, because resval is a union.
AcGePoint3d pointOf(const resbuf& item) {
    return AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
}

// The intersection type seen from the other entity: extending this and extending the argument
// trade places.
AcDb::Intersect mirrored(AcDb::Intersect type) {
    // Types that treat both entities alike read the same from either side and pass through
    // unchanged.
    if (type == AcDb::kExtendThis)
        return AcDb::kExtendArg;
    if (type == AcDb::kExtendArg)
        return AcDb::kExtendThis;
    return type;
}

// The point of the segment a-b nearest to p measured in plan (along the z axis), the segment
// not extended.
AcGePoint3d closestInPlan(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& p) {
    // The fraction t is found from x and y only but applied to the 3D vector, so the result lies
    // on the sloped run. With a = (0, 0, 0), b = (10, 0, 5) and p = (4, 3, 99), t = 40 / 100 = 0.4
    // and the result is (4, 0, 2).
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double lengthSquared = dx * dx + dy * dy;
    // A vertical run has no plan length to divide by; t = 0 then picks point a.
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    // Clamping keeps the point on the segment: p.x = 12 in the example above gives t = 1.2, cut to
    // 1, which is b.
    if (t < 0)
        t = 0;
    if (t > 1)
        t = 1;
    return a + (b - a) * t;
}

}  // namespace

// --- properties
// -----------------------------------------------------------------------------------

AcGePoint3d RacewayCenterline::startPoint() const {
    assertReadEnabled();
    return start_;
}

AcGePoint3d RacewayCenterline::endPoint() const {
    assertReadEnabled();
    return end_;
}

void RacewayCenterline::setStartPoint(const AcGePoint3d& point, bool withElevation) {
    // Must come before the field changes: the host checks the open mode here and records the state
    // that undo returns to. The same order holds in every method that calls it.
    assertWriteEnabled();
    start_ = withElevation ? point : withPlanOf(start_, point);
}

void RacewayCenterline::setEndPoint(const AcGePoint3d& point, bool withElevation) {
    assertWriteEnabled();
    end_ = withElevation ? point : withPlanOf(end_, point);
}

int RacewayCenterline::index() const {
    assertReadEnabled();
    return index_;
}

void RacewayCenterline::setIndex(int index) {
    assertWriteEnabled();
    index_ = index;
}

void RacewayCenterline::clearHangerDistances() {
    assertWriteEnabled();
    hangers_.removeAll();
}

void RacewayCenterline::addHangerDistance(double distance) {
    assertWriteEnabled();
    hangers_.append(distance);
}

// Returns a reference to the run's own array, not a copy, so it is good only while the run stays
// open, and later clear or add calls show through it.
const AcGeDoubleArray& RacewayCenterline::hangerDistances() const {
    assertReadEnabled();
    return hangers_;
}

// Ignores elevation, so a vertical run of any height has plan length 0.
double RacewayCenterline::planLength() const {
    return distanceXY(start_, end_);
}

bool RacewayCenterline::isGripRiser() const {
    // Dropping z first makes two ends at one plan position equal however far apart their
    // elevations are.
    return start_.convert2d().isEqualTo(end_.convert2d());
}

AcGeVector3d RacewayCenterline::unitDirection() const {
    // The direction is three-dimensional and includes the slope. The length test avoids dividing
    // by zero when both ends coincide.
    AcGeVector3d along = end_ - start_;
    double length = along.length();
    return length > 0 ? along / length : AcGeVector3d(0, 0, 0);
}

void RacewayCenterline::moveStart(const AcGeVector3d& offset) {
    // z of the offset is dropped on purpose, so a drag in a 3D view cannot change the elevation.
    // There is no open-mode check here; callers make it before they move an end.
    start_.x += offset.x;
    start_.y += offset.y;
}

void RacewayCenterline::moveEnd(const AcGeVector3d& offset) {
    end_.x += offset.x;
    end_.y += offset.y;
}

// --- curve
// --------------------------------------------------------------------------------------------

Acad::ErrorStatus RacewayCenterline::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getEndParam(double& param) const {
    assertReadEnabled();
    // The length in space, not in plan: a run 3 long in plan that rises 4 ends at parameter 5.
    param = start_.distanceTo(end_);
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = start_;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    point = end_;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    // The parameter is not limited to the run. From (0, 0, 0) to (3, 4, 0) the direction is (0.6,
    // 0.8, 0), so parameter 10 gives (6, 8, 0), beyond the end at 5, and a negative one lies
    // before the start. When both ends coincide, every parameter gives the start.
    point = start_ + unitDirection() * param;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getPointAtDist(double dist, AcGePoint3d& point) const {
    return getPointAtParam(dist, point);
}

Acad::ErrorStatus RacewayCenterline::getParamAtPoint(const AcGePoint3d& point,
                                                     double& param) const {
    assertReadEnabled();
    // Projects the point onto the run's 3D line, so a point beside the run gets the parameter of
    // its perpendicular foot. The result is negative before the start and may exceed the end
    // parameter; it is not clamped.
    param = (point - start_).dotProduct(unitDirection());
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    // The parameter already is a distance from the start, so this conversion and its inverse below
    // pass the value through.
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    param = dist;
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    assertReadEnabled();
    dist = point.distanceTo(start_);
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::extend(Adesk::Boolean extendStart,
                                            const AcGePoint3d& toPoint) {
    assertWriteEnabled();
    // Only the chosen end moves, to the plan position of toPoint; the point is not checked for
    // lying on the line of the run.
    if (extendStart)
        start_ = withPlanOf(start_, toPoint);
    else
        end_ = withPlanOf(end_, toPoint);
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::extend(double newParam) {
    assertWriteEnabled();
    // The target is computed from the present direction before either end moves. A negative
    // parameter lies before the start and so moves the start; zero or more moves the end. On a
    // level run of length 5, newParam 8 puts the end 8 from the start, and -2 puts the start 2
    // further back.
    AcGePoint3d to = start_ + unitDirection() * newParam;
    return extend(newParam < 0, to);
}

// --- filing
// ---------------------------------------------------------------------------------------------

Acad::ErrorStatus RacewayCenterline::audit(AcDbAuditInfo*) {
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    AcDbCurve::dwgOutFields(filer);
    int count = hangers_.length();
    // The version depends on the hanger count alone: 100 hangers give version 1, 101 give version
    // 2. The fields and their order are the same in both, which is why the reader needs no branch
    // between them.
    Adesk::Int32 version = count > kMaxShortHangers ? kLongFormatVersion : kFormatVersion;
    if (Acad::ErrorStatus es = filer->writeInt32(version); es != Acad::eOk)
        return es;
    // From here on the order must match dwgInFields exactly, since DWG fields carry no tags to
    // find them by.
    if (Acad::ErrorStatus es = filer->writePoint3d(start_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writePoint3d(end_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(index_); es != Acad::eOk)
        return es;
    // The count goes ahead of the distances because the reader has no other way to know how many
    // follow.
    if (Acad::ErrorStatus es = filer->writeInt32(count); es != Acad::eOk)
        return es;
    for (int i = 0; i < count; ++i)
        if (Acad::ErrorStatus es = filer->writeDouble(hangers_[i]); es != Acad::eOk)
            return es;
    return filer->filerStatus();
}

Acad::ErrorStatus RacewayCenterline::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    AcDbCurve::dwgInFields(filer);
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    // A record newer than version 2 may have another layout. This status makes the host keep the
    // object as a proxy instead of reading it wrongly.
    if (version > kLongFormatVersion)
        return Acad::eMakeMeProxy;
    // Below version 1 no fields are read, and the run keeps the values it had.
    if (version < kFormatVersion)
        return filer->filerStatus();
    if (Acad::ErrorStatus es = filer->readPoint3d(&start_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->readPoint3d(&end_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->readInt32(&index_); es != Acad::eOk)
        return es;
    Adesk::Int32 count = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&count); es != Acad::eOk)
        return es;
    // Rejected before the array is cleared, so a negative count leaves the present hangers in
    // place.
    if (count < 0)
        return Acad::eFilerError;
    // The count is only trusted as far as the record holds distances: nothing is reserved for
    // it, and the first distance that is not there ends the read.
    hangers_.removeAll();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        double distance = 0.0;
        if (Acad::ErrorStatus es = filer->readDouble(&distance); es != Acad::eOk)
            return es;
        hangers_.append(distance);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus RacewayCenterline::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    AcDbCurve::dxfOutFields(filer);
    // The subclass marker must precede the run's own groups: dxfInFields looks for it right after
    // the base class data and fails without it.
    if (Acad::ErrorStatus es = filer->writeItem(100, kind_.className); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeItem(10, start_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeItem(11, end_); es != Acad::eOk)
        return es;
    return filer->writeInt32(90, index_);
}

Acad::ErrorStatus RacewayCenterline::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk)
        return es;
    // The base class must have consumed its groups first, so that the next item is this class's
    // marker.
    if (!filer->atSubclassData(kind_.className))
        return Acad::eBadDxfSequence;
    resbuf item;
    // Groups are taken in whatever order they come. One that is absent leaves its field unchanged,
    // and one that repeats overwrites the earlier value.
    while (filer->readItem(&item) == Acad::eOk) {
        switch (item.restype) {
            case 10:
                start_ = pointOf(item);
                break;
            case 11:
                end_ = pointOf(item);
                break;
            case 90:
                index_ = static_cast<Adesk::Int32>(item.resval.rlong);
                break;
            default:
                // The filer allocates string values and the caller owns them, so a skipped text
                // group must be freed here or it leaks.
                if (rbValueKind(item.restype) == RbValueKind::String)
                    std::free(item.resval.rstring);
                break;
        }
    }
    // Running out of items is the normal end of the loop, so end of file counts as success; any
    // other status is passed on.
    return filer->filerStatus() == Acad::eEndOfFile ? Acad::eOk : filer->filerStatus();
}

Adesk::Boolean RacewayCenterline::saveAs(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    drawSegment(worldDraw, start_, end_);
    return Adesk::kTrue;
}

// --- drawing and geometry
// ---------------------------------------------------------------------------

Adesk::Boolean RacewayCenterline::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    double length = planLength();
    // Beyond choosing the symbol, this test keeps the divisions by length below away from zero.
    if (length > kRiserDrawLength) {
        drawSegment(worldDraw, start_, end_);
        // The arrowhead follows the drawing scale but takes at most half of a short run: at scale
        // 48 the size is 6, and a run of plan length 4 cuts it to 2. The hanger ticks below get
        // the same reduced size.
        double size = getDrawingScale() * 0.125;
        if (length < size)
            size = length * 0.5;
        double angle = angleFromTo(start_, end_);
        // Elevation change over one arrow length, going back from the end. With plan length 10,
        // size 6, start z 0 and end z 5, rise is 0.6 * -5 = -3, so the tips lie at z = 2.
        double rise = size / length * (start_.z - end_.z);  // the arrowhead lies in the slope
        // Adding PI turns the direction back towards the start; PI / 8 opens each barb by 22.5
        // degrees to its side.
        for (double side : {angle + PI - PI / 8, angle + PI + PI / 8}) {
            AcGePoint3d tip = polarPoint3d(end_, side, size);
            tip.z += rise;
            drawSegment(worldDraw, end_, tip);
        }
        drawHangerTicks(worldDraw, hangers_, start_, end_, size);
        return Adesk::kTrue;
    }
    // Seen from above the two circles of a vertical run coincide. The segment between them shows
    // the height in other views.
    drawCirclePolyline(worldDraw, start_, kRiserCircleRadius);
    drawCirclePolyline(worldDraw, end_, kRiserCircleRadius);
    drawSegment(worldDraw, start_, end_);
    // The inner symbol tells the direction of flow in elevation. The rising loop draws radii of
    // about 1.0, 0.7, 0.4 and 0.1; equal elevations take the other branch.
    if (start_.z < end_.z) {
        // Rising: concentric circles at the start.
        for (double radius = 1.0; radius > 0; radius -= 0.3)
            drawCirclePolyline(worldDraw, start_, radius);
    } else {
        // Level or falling: a cross through the start.
        drawSegment(worldDraw, polarPoint3d(start_, ANGLE_45, kRiserCircleRadius),
                    polarPoint3d(start_, ANGLE_225, kRiserCircleRadius));
        drawSegment(worldDraw, polarPoint3d(start_, ANGLE_135, kRiserCircleRadius),
                    polarPoint3d(start_, ANGLE_315, kRiserCircleRadius));
    }
    return Adesk::kTrue;
}

Acad::ErrorStatus RacewayCenterline::subExplode(AcDbVoidPtrArray&) const {
    return Acad::eNotApplicable;
}

void RacewayCenterline::subList() const {
    assertReadEnabled();
    AcDbCurve::list();
    acutPrintf(kind_.listingIdLine, index_);
    acutPrintf("                   Starting elevation = %s\n",
               formatDecimal(start_.z, 2, true).GetString());
    acutPrintf("                   Ending elevation = %s\n",
               formatDecimal(end_.z, 2, true).GetString());
}

Acad::ErrorStatus RacewayCenterline::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker,
                                                       const AcGePoint3d& pick,
                                                       const AcGePoint3d& last, const AcGeMatrix3d&,
                                                       AcGePoint3dArray& points,
                                                       AcDbIntArray&) const {
    assertReadEnabled();
    // Decided once for all modes, so that a riser answers the end, centre, perpendicular and
    // nearest snaps with the same points.
    bool riser = isGripRiser();
    auto endPoints = [&] {
        points.append(start_);
        // Both ends of a riser share one plan position, so only the start is offered.
        if (!riser)
            points.append(end_);
        addHangerPoints(points, hangers_, start_, end_);
        return Acad::eOk;
    };
    switch (mode) {
        case AcDb::kOsModeEnd:
            return endPoints();
        case AcDb::kOsModeMid:
            // Halfway in space, so the snap point carries the mean of the two elevations.
            points.append(start_ + (end_ - start_) * 0.5);
            if (kind_.midpointSnapsHangers)
                addHangerPoints(points, hangers_, start_, end_);
            return Acad::eOk;
        case AcDb::kOsModeCen:
            // Only a riser, shown as circles, has a centre to snap to.
            return riser ? endPoints() : Acad::eInvalidInput;
        case AcDb::kOsModePerp:
        case AcDb::kOsModeNear:
            if (riser)
                return endPoints();
            // Perpendicular measures from the last point entered, nearest from the cursor. Both
            // stay within the run, so a perpendicular foot beyond an end snaps to that end.
            points.append(closestInPlan(start_, end_, mode == AcDb::kOsModePerp ? last : pick));
            return Acad::eOk;
        default:
            return Acad::eInvalidInput;
    }
}

Acad::ErrorStatus RacewayCenterline::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
                                                      AcDbIntArray&) const {
    assertReadEnabled();
    // The position in the array is the grip's index: 0 middle, 1 start, 2 end. subMoveGripPointsAt
    // relies on this order.
    points.append(AcGePoint3d((start_.x + end_.x) / 2, (start_.y + end_.y) / 2, 0.0));
    // A riser has only grip 0, which moves both ends together and so keeps it vertical.
    if (!isGripRiser()) {
        points.append(atZeroElevation(start_));
        points.append(atZeroElevation(end_));
    }
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                         const AcGeVector3d& offset) {
    // Leaves before the write check, so an empty move neither needs write access nor marks the run
    // as modified.
    if (indices.length() == 0)
        return Acad::eOk;
    assertWriteEnabled();
    // Flags are collected first so that each end moves at most once. With grips 0 and 1 both
    // selected, moving at once per index would shift the start by twice the offset.
    bool moveStartEnd = false;
    bool moveEndEnd = false;
    for (int i : indices) {
        if (i == 0 || i == 1)
            moveStartEnd = true;
        if (i == 0 || i == 2)
            moveEndEnd = true;
    }
    if (moveStartEnd)
        moveStart(offset);
    if (moveEndEnd)
        moveEnd(offset);
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::subGetStretchPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    // Indices differ from the grips: here 0 is the start and 1 the end, with no middle point.
    points.append(atZeroElevation(start_));
    if (!isGripRiser())
        points.append(atZeroElevation(end_));
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                            const AcGeVector3d& offset) {
    if (indices.length() == 0)
        return Acad::eOk;
    assertWriteEnabled();
    if (isGripRiser()) {
        // The single stretch point of a riser stands for both ends; moving only one would tilt it
        // into a plan run.
        if (indices[0] == 0) {
            moveStart(offset);
            moveEnd(offset);
        }
        return Acad::eOk;
    }
    for (int i : indices) {
        if (i == 0)
            moveStart(offset);
        if (i == 1)
            moveEnd(offset);
    }
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::subTransformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    AcGePoint3d start = start_;
    AcGePoint3d end = end_;
    // The full 3D points are transformed before z is put back, so the elevation still influences x
    // and y under a tilted transform. A move by (5, 0, 10) shifts x by 5 and leaves z alone.
    start.transformBy(transform);
    end.transformBy(transform);
    start_ = withPlanOf(start_, start);
    end_ = withPlanOf(end_, end);
    return Acad::eOk;
}

Acad::ErrorStatus RacewayCenterline::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                      const AcGePlane& plane,
                                                      AcGePoint3dArray& points, Adesk::GsMarker,
                                                      Adesk::GsMarker) const {
    assertReadEnabled();
    if (other == nullptr)
        return Acad::eNullEntityPointer;
    // A temporary line stands in for the run, so the other entity needs to know only ordinary
    // lines. The call goes the other way round, hence the mirrored type. If the other entity is
    // also a raceway, it mirrors again and the original meaning returns: kExtendThis, kExtendArg,
    // kExtendThis.
    AcDbLine line(start_, end_);
    line.setNormal(AcGeVector3d::kZAxis);
    return other->intersectWith(&line, mirrored(type), plane, points, 0, 0);
}

Acad::ErrorStatus RacewayCenterline::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                      AcGePoint3dArray& points, Adesk::GsMarker,
                                                      Adesk::GsMarker) const {
    assertReadEnabled();
    if (other == nullptr)
        return Acad::eNullEntityPointer;
    // Same exchange of roles as above, without a projection plane.
    AcDbLine line(start_, end_);
    line.setNormal(AcGeVector3d::kZAxis);
    return other->intersectWith(&line, mirrored(type), points, 0, 0);
}

Acad::ErrorStatus RacewayCenterline::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    extents.addPoint(start_);
    if (!isGripRiser())
        extents.addPoint(end_);
    return Acad::eOk;
}

// --- the two classes
// ----------------------------------------------------------------------------------

namespace {

// Runs hold a reference to their kind, not a copy, so these records must outlive every run; static
// storage ensures that.
const RacewayKind kCableTrayKind{"ElecCableTray", "                   Cable Tray ID = %d\n", true};
const RacewayKind kConduitKind{"ElecConduit", "                   Conduit ID = %d\n", false};

}  // namespace

// The runtime class members of a raceway class and its constructor with its kind.
#define QV_RACEWAY_CLASS(CLASS, KIND, DXFNAME, DESCRIPTION)                                       \
    static AcRxObject* qvCreate_##CLASS() {                                                       \
        return new CLASS();                                                                       \
    }                                                                                             \
    AcRxClass* CLASS::gpDesc = nullptr;                                                           \
    AcRxClass* CLASS::desc() {                                                                    \
        if (!gpDesc)                                                                              \
            gpDesc = acrxClassDictionary->classAt(#CLASS);                                        \
        return gpDesc;                                                                            \
    }                                                                                             \
    AcRxClass* CLASS::isA() const {                                                               \
        return CLASS::desc();                                                                     \
    }                                                                                             \
    void CLASS::rxInit() {                                                                        \
        registerEntityClass(gpDesc, #CLASS, "AcDbCurve", qvCreate_##CLASS, DXFNAME, DESCRIPTION); \
    }                                                                                             \
    void CLASS::rxUninit() {                                                                      \
        removeEntityClass(gpDesc, #CLASS);                                                        \
    }                                                                                             \
    CLASS::CLASS() : RacewayCenterline(KIND) {}

// Each use defines the creation function, descriptor, registration and constructor of one class.
// rxInit registers it as a child of AcDbCurve, and desc() looks the class up by name as long as
// its cached pointer is null. The DXF name identifies the entity in saved drawings, so changing it
// would cut off existing files.
QV_RACEWAY_CLASS(ElecCableTray, kCableTrayKind, "QVELECCABLETRAY",
                 "Electrical Cable Tray Centerline")
QV_RACEWAY_CLASS(ElecConduit, kConduitKind, "QVELECCONDUIT", "Electrical Conduit Centerline")
