/*
 * Intersects lines with planes, maps both through matrices, and maintains axis-aligned boxes. A
 * plane hands its intersection to the linear entity, which alone knows its parameter bounds, and
 * keeps its normal at unit length by passing changes through set. A box is empty while a minimum
 * exceeds its maximum; the box operations test for that state so that its huge marker values never
 * enter a result.
 */
#include <cmath>
#include <limits>

#include "platform/geom/extents.h"
#include "platform/geom/linear.h"
#include "platform/geom/matrix3d.h"
#include "platform/geom/plane.h"

bool AcGeLinearEnt3d::intersectWith(const AcGePlane& plane, AcGePoint3d& result, const AcGeTol& tol) const {
    if (degenerate(tol)) return false;
    AcGeVector3d n = plane.normal();
    double along = vector_.dotProduct(n);
    // The dot product grows with the length of vector_, so the limit is scaled by that length. The
    // test then depends on the angle to the plane alone.
    if (std::fabs(along) <= tol.equalVector() * vector_.length()) return false;
    // t counts lengths of vector_ from origin_. From (0,0,5) along (0,0,-10) to the x-y plane, -5
    // / -10 gives 0.5.
    double t = (plane.pointOnPlane() - origin_).dotProduct(n) / along;
    if (!withinBounds(t, tol)) return false;
    result = evalPoint(clampParam(t));
    return true;
}

AcGeLinearEnt3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& matrix) {
    // The end is taken before origin_ moves and mapped as a point, so a translation cancels out
    // when the new vector is formed.
    AcGePoint3d end = origin_ + vector_;
    origin_.transformBy(matrix);
    vector_ = end.transformBy(matrix) - origin_;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Literals rather than the axis constants: this start-up code must not depend on another file's.
const AcGePlane AcGePlane::kXYPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));
const AcGePlane AcGePlane::kYZPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0));
const AcGePlane AcGePlane::kZXPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0));

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& normal) {
    origin_ = origin;
    // The test is for exactly zero, not within a tolerance, so a very short normal still gives its
    // direction.
    normal_ = normal.length() == 0.0 ? AcGeVector3d(0, 0, 1) : normal / normal.length();
    return *this;
}

double AcGePlane::distanceTo(const AcGePoint3d& point) const { return std::fabs(signedDistanceTo(point)); }

bool AcGePlane::intersectWith(const AcGeLinearEnt3d& linear, AcGePoint3d& result, const AcGeTol& tol) const {
    return linear.intersectWith(*this, result, tol);
}

void AcGePlane::getCoefficients(double& a, double& b, double& c, double& d) const {
    a = normal_.x;
    b = normal_.y;
    c = normal_.z;
    // The plane z = 5 gives (0, 0, 1) and d = -5.
    d = -normal_.dotProduct(origin_.asVector());
}

AcGePlane& AcGePlane::transformBy(const AcGeMatrix3d& matrix) {
    // The normal maps by the inverse transpose, which keeps it normal under uneven scaling.
    AcGeVector3d n = normal_;
    n.transformBy(matrix.inverse().transpose());
    origin_.transformBy(matrix);
    // The mapped normal may have any length; set scales it back to one.
    return set(origin_, n);
}

// ---------------------------------------------------------------------------------------------
namespace {
constexpr double kHuge = std::numeric_limits<double>::max();
}

// Minimum above maximum marks the box as empty, and the first added point replaces both ends.
AcDbExtents::AcDbExtents() : min_(kHuge, kHuge, kHuge), max_(-kHuge, -kHuge, -kHuge) {}

// Starting empty means that a reversed range, which set refuses, leaves an empty box.
AcDbExtents::AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : AcDbExtents() { set(min, max); }

bool AcDbExtents::isEmpty() const { return min_.x > max_.x || min_.y > max_.y || min_.z > max_.z; }

Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& min, const AcGePoint3d& max) {
    // Equal ends are accepted, so a single point is a valid box. A refusal leaves the old box
    // unchanged.
    if (min.x > max.x || min.y > max.y || min.z > max.z) return Acad::eInvalidExtents;
    min_ = min;
    max_ = max;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& point) {
    for (int i = 0; i < 3; ++i) {
        min_[i] = std::fmin(min_[i], point[i]);
        max_[i] = std::fmax(max_[i], point[i]);
    }
}

void AcDbExtents::addExt(const AcDbExtents& other) {
    // The corners of an empty box are the huge markers and would stretch this box over the whole
    // range.
    if (other.isEmpty()) return;
    addPoint(other.min_);
    addPoint(other.max_);
}

void AcDbExtents::expandBy(const AcGeVector3d& vector) {
    if (isEmpty()) return;
    for (int i = 0; i < 3; ++i) {
        // Each component moves one side only: (-2, 3, 0) lowers the minimum x by 2 and raises the
        // maximum y by 3.
        if (vector[i] < 0.0) min_[i] += vector[i];
        else max_[i] += vector[i];
    }
}

void AcDbExtents::transformBy(const AcGeMatrix3d& matrix) {
    if (isEmpty()) return;
    AcDbExtents result;
    // Each bit of corner picks an end for one axis: 5 is binary 101, so maximum x, minimum y,
    // maximum z. A rotation can make any of the eight corners the outermost one, so all are
    // mapped.
    for (int corner = 0; corner < 8; ++corner) {
        AcGePoint3d p((corner & 1) ? max_.x : min_.x, (corner & 2) ? max_.y : min_.y,
                      (corner & 4) ? max_.z : min_.z);
        result.addPoint(p.transformBy(matrix));
    }
    *this = result;
}
