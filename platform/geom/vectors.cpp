/*
 * Implements measuring, comparing, turning and mapping for the 2D and 3D vectors and points.
 * Angles come from atan2 of the cross and dot products, which needs no unit vectors. Direction
 * tests first reject vectors of zero length, then compare normalized copies, so the tolerance acts
 * on the sine or cosine of the angle, or on the difference of unit vectors, and not on the input
 * lengths. Vectors are measured against equalVector() and points against equalPoint().
 */
#include <cmath>
#include <numbers>

#include "platform/geom/matrix3d.h"
#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/geom/tolerance.h"

// Shared and changeable: a new value affects later calls that rely on the default argument.
AcGeTol AcGeContext::gTol;

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An angle from atan2 brought into [0, 2 pi). A tiny negative angle would round to 2 pi itself,
// which the range excludes, so it becomes 0.
double wrapAngle(double angle) {
    if (angle < 0.0) angle += kTwoPi;
    if (angle >= kTwoPi) angle = 0.0;
    return angle;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
const AcGeVector2d AcGeVector2d::kIdentity(0.0, 0.0);
const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);

double AcGeVector2d::length() const { return std::hypot(x, y); }

double AcGeVector2d::angle() const {
    // atan2 can return pi for zeros with a negative sign, so the zero vector is answered here.
    if (x == 0.0 && y == 0.0) return 0.0;
    return wrapAngle(std::atan2(y, x));
}

double AcGeVector2d::angleTo(const AcGeVector2d& other) const {
    double cross = x * other.y - y * other.x;
    // The arguments are the sine and cosine of the angle, both multiplied by the two lengths, so
    // the lengths cancel. Unlike acos, this stays accurate near 0 and pi. For (1,0) and (0,2) it
    // is atan2(2, 0), a right angle.
    return std::atan2(std::fabs(cross), dotProduct(other));
}

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const { return AcGeVector2d(*this).normalize(tol); }

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) {
    double len = length();
    // The strict comparison is the exact opposite of isZeroLength, so a vector that passed that
    // test is certain to be scaled to unit length.
    if (len > tol.equalVector()) *this /= len;
    return *this;
}

AcGeVector2d& AcGeVector2d::rotateBy(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    // Both results use the old x and y. A quarter turn takes (1,0) to (0,1), up to rounding.
    return set(c * x - s * y, s * x + c * y);
}

AcGeVector2d& AcGeVector2d::negate() { return set(-x, -y); }

bool AcGeVector2d::isZeroLength(const AcGeTol& tol) const { return length() <= tol.equalVector(); }

bool AcGeVector2d::isUnitLength(const AcGeTol& tol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    AcGeVector2d a = normal(tol), b = other.normal(tol);
    // For unit vectors the cross product is the sine of the angle. Taking its absolute value
    // accepts opposite directions as well.
    return std::fabs(a.x * b.y - a.y * b.x) <= tol.equalVector();
}

bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    // Opposite unit vectors differ by a vector of length 2, so they fail here although
    // isParallelTo accepts them.
    return normal(tol).isEqualTo(other.normal(tol), tol);
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    // The dot product of unit vectors is the cosine of the angle, which is zero at a right angle.
    return std::fabs(normal(tol).dotProduct(other.normal(tol))) <= tol.equalVector();
}

bool AcGeVector2d::isEqualTo(const AcGeVector2d& other, const AcGeTol& tol) const {
    return (*this - other).length() <= tol.equalVector();
}

// ---------------------------------------------------------------------------------------------
const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);

double AcGePoint2d::distanceTo(const AcGePoint2d& other) const { return (*this - other).length(); }

bool AcGePoint2d::isEqualTo(const AcGePoint2d& other, const AcGeTol& tol) const {
    return distanceTo(other) <= tol.equalPoint();
}

AcGePoint3d AcGePoint2d::convert3d(double z) const { return {x, y, z}; }

AcGePoint2d& AcGePoint2d::rotateBy(double angle, const AcGePoint2d& wrtPoint) {
    // Only the offset from the centre is turned, then it is added back to the centre.
    AcGeVector2d v = (*this - wrtPoint).rotateBy(angle);
    return *this = wrtPoint + v;
}

AcGePoint2d& AcGePoint2d::scaleBy(double factor, const AcGePoint2d& wrtPoint) {
    // The right side is complete before the assignment, so wrtPoint may be this same point.
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}

// ---------------------------------------------------------------------------------------------
const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);

double AcGeVector3d::length() const { return std::sqrt(lengthSqrd()); }

double AcGeVector3d::angleTo(const AcGeVector3d& other) const {
    // The length of the cross product is never negative, which keeps the result in [0, pi].
    return std::atan2(crossProduct(other).length(), dotProduct(other));
}

double AcGeVector3d::angleTo(const AcGeVector3d& other, const AcGeVector3d& reference) const {
    double angle = angleTo(other);
    // A negative triple product means the turn runs clockwise as seen from the tip of reference,
    // so the long way round is taken. From the y axis to the x axis about z, pi/2 becomes 3 pi/2.
    if (crossProduct(other).dotProduct(reference) < 0.0) angle = kTwoPi - angle;
    // Subtracting a tiny angle can round to the full turn, which the range excludes.
    return angle >= kTwoPi ? 0.0 : angle;
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const { return AcGeVector3d(*this).normalize(tol); }

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) {
    double len = length();
    if (len > tol.equalVector()) *this /= len;
    return *this;
}

AcGeVector3d AcGeVector3d::perpVector() const {
    constexpr double kLimit = 1.0 / 64.0;
    AcGeVector3d n = normal();
    // The z axis serves unless the vector lies close to it, where the cross product would nearly
    // vanish; then the y axis takes over. (0,0,1) gives (1,0,0), and (1,0,0) gives (0,1,0).
    AcGeVector3d axis = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? kYAxis : kZAxis;
    // Crossing axis with n is not of unit length unless the two are perpendicular, hence the final
    // normal(). A zero vector yields zero.
    return axis.crossProduct(n).normal();
}

AcGeVector3d& AcGeVector3d::rotateBy(double angle, const AcGeVector3d& axis) {
    // No centre is needed, since a direction is unaffected by where the rotation axis lies.
    return transformBy(AcGeMatrix3d::rotation(angle, axis));
}

// Uses the upper left 3 by 3 entries only, so a translation leaves a vector unchanged.
// AcGePoint3d::transformBy adds the fourth column.
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    const auto& e = m.entry;
    return set(e[0][0] * x + e[0][1] * y + e[0][2] * z, e[1][0] * x + e[1][1] * y + e[1][2] * z,
               e[2][0] * x + e[2][1] * y + e[2][2] * z);
}

AcGeVector3d& AcGeVector3d::negate() { return set(-x, -y, -z); }

AcGeVector3d AcGeVector3d::orthoProject(const AcGeVector3d& planeNormal) const {
    AcGeVector3d n = planeNormal.normal();
    // Removes the component along the unit normal: (1,2,3) projected along z becomes (1,2,0). A
    // zero normal removes nothing.
    return *this - n * dotProduct(n);
}

bool AcGeVector3d::isZeroLength(const AcGeTol& tol) const { return length() <= tol.equalVector(); }

bool AcGeVector3d::isUnitLength(const AcGeTol& tol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    // The length of the cross product of unit vectors is the sine of the angle, so parallel and
    // opposite vectors both come close to zero.
    return normal(tol).crossProduct(other.normal(tol)).length() <= tol.equalVector();
}

bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    return normal(tol).isEqualTo(other.normal(tol), tol);
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& other, const AcGeTol& tol) const {
    if (isZeroLength(tol) || other.isZeroLength(tol)) return false;
    return std::fabs(normal(tol).dotProduct(other.normal(tol))) <= tol.equalVector();
}

bool AcGeVector3d::isEqualTo(const AcGeVector3d& other, const AcGeTol& tol) const {
    return (*this - other).length() <= tol.equalVector();
}

// ---------------------------------------------------------------------------------------------
const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

double AcGePoint3d::distanceTo(const AcGePoint3d& other) const { return (*this - other).length(); }

bool AcGePoint3d::isEqualTo(const AcGePoint3d& other, const AcGeTol& tol) const {
    return distanceTo(other) <= tol.equalPoint();
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    const auto& e = m.entry;
    // The results go into locals because each row, including the one for w, needs the old x, y and
    // z.
    double nx = e[0][0] * x + e[0][1] * y + e[0][2] * z + e[0][3];
    double ny = e[1][0] * x + e[1][1] * y + e[1][2] * z + e[1][3];
    double nz = e[2][0] * x + e[2][1] * y + e[2][2] * z + e[2][3];
    double w = e[3][0] * x + e[3][1] * y + e[3][2] * z + e[3][3];
    // w is 1 for matrices without perspective, so the division is skipped. With w = 0 there is no
    // finite image, and the undivided values are kept.
    if (w != 1.0 && w != 0.0) {
        nx /= w;
        ny /= w;
        nz /= w;
    }
    return set(nx, ny, nz);
}

AcGePoint3d& AcGePoint3d::rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& wrtPoint) {
    // The matrix turns about an axis through wrtPoint, so that point stays in place.
    return transformBy(AcGeMatrix3d::rotation(angle, axis, wrtPoint));
}

AcGePoint3d& AcGePoint3d::scaleBy(double factor, const AcGePoint3d& wrtPoint) {
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}
