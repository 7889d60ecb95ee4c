/*
 * Builds affine transforms, combines them, inverts them and tests their shape. Rotations, scalings
 * and mirrorings first fill the 3x3 linear part and then pass through aboutCenter, which adds the
 * translation that holds the chosen point still. The in-place setters and products compute a
 * complete new matrix and assign it, so an operand may be the object itself. Inversion rests on
 * one elimination routine, which also decides singularity, while the scale queries read the
 * lengths of the first three columns.
 */
#include "platform/geom/matrix3d.h"

#include <cmath>
#include <utility>

#include "platform/geom/linear.h"
#include "platform/geom/plane.h"

const AcGeMatrix3d AcGeMatrix3d::kIdentity;
// The constexpr constructor gives this its value before any dynamic initialization, so
// constructors of other static objects can read it.
const AcGeScale3d AcGeScale3d::kIdentity;

namespace {
// The linear part L with the translation that keeps center fixed: p -> center + L (p - center).
AcGeMatrix3d aboutCenter(AcGeMatrix3d linear, const AcGePoint3d& center) {
    // Expanding the mapping gives L p + (c - L c), so the translation column is c - L c. Scaling
    // by 2 about x = 3 gives the offset 3 - 6 = -3, and x = 5 goes to 10 - 3 = 7, twice as far
    // from 3 as before.
    AcGeVector3d c = center.asVector();
    AcGeVector3d moved = c;
    moved.transformBy(linear);
    AcGeVector3d offset = c - moved;
    linear.entry[0][3] = offset.x;
    linear.entry[1][3] = offset.y;
    linear.entry[2][3] = offset.z;
    return linear;
}

// Takes the upper three entries only. Squaring drops their signs, so a mirrored axis has the same
// length as an unmirrored one.
double columnLength(const AcGeMatrix3d& m, int column) {
    return std::sqrt(m.entry[0][column] * m.entry[0][column] + m.entry[1][column] * m.entry[1][column] +
                     m.entry[2][column] * m.entry[2][column]);
}
}  // namespace

AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) entry[i][j] = i == j ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& offset) {
    AcGeMatrix3d m;
    m.entry[0][3] = offset.x;
    m.entry[1][3] = offset.y;
    m.entry[2][3] = offset.z;
    return m;
}

AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    double len = axis.length();
    // Without a direction there is nothing to divide by; center plays no part in this case.
    if (len == 0.0) return m;
    double ux = axis.x / len, uy = axis.y / len, uz = axis.z / len;
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // The axis-angle formula c I + t u u^T + s [u]x, which needs the unit axis computed above. For
    // a quarter turn about z, c = 0, s = 1 and t = 1 (up to rounding), so entry[1][0] is 1 and
    // entry[0][1] is -1: the x axis turns to y.
    m.entry[0][0] = t * ux * ux + c;
    m.entry[0][1] = t * ux * uy - s * uz;
    m.entry[0][2] = t * ux * uz + s * uy;
    m.entry[1][0] = t * ux * uy + s * uz;
    m.entry[1][1] = t * uy * uy + c;
    m.entry[1][2] = t * uy * uz - s * ux;
    m.entry[2][0] = t * ux * uz - s * uy;
    m.entry[2][1] = t * uy * uz + s * ux;
    m.entry[2][2] = t * uz * uz + c;
    return aboutCenter(m, center);
}

AcGeMatrix3d AcGeMatrix3d::scaling(double factor, const AcGePoint3d& center) {
    return scaling(AcGeScale3d(factor), center);
}

AcGeMatrix3d AcGeMatrix3d::scaling(const AcGeScale3d& factors, const AcGePoint3d& center) {
    AcGeMatrix3d m;
    factors.getMatrix(m);
    return aboutCenter(m, center);
}

// Scaling by -1 about the point sends p to 2 * point - p.
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& point) { return scaling(-1.0, point); }

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& plane) {
    AcGeVector3d n = plane.normal();
    AcGeMatrix3d m;
    // The reflection I - 2 n n^T, which holds only for a unit normal. With n = (0, 0, 1) just
    // entry[2][2] changes, from 1 to -1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.entry[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    return aboutCenter(m, plane.pointOnPlane());
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& line) {
    // The half turn about the unit direction u is 2 u u^T - I, written out so that it is exact.
    AcGeVector3d u = line.direction();
    // For a line along x, u = (1, 0, 0) gives the diagonal 1, -1, -1: x stays, y and z change
    // sign.
    AcGeMatrix3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.entry[i][j] = 2.0 * u[i] * u[j] - (i == j ? 1.0 : 0.0);
    return aboutCenter(m, line.pointOnLine());
}

AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                         const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                         const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                         const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    AcGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromX, fromY, fromZ);
    to.setCoordSystem(toOrigin, toX, toY, toZ);
    // The inverse, applied first, turns a world point into its coordinates in the from system; to
    // then places those coordinates in the target system. If the from axes are linearly dependent,
    // the inverse falls back to the identity and the result is just to.
    return to * from.inverse();
}

AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& normal) {
    AcGeMatrix3d m;
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength()) return m;
    AcGeVector3d xAxis = n.perpVector();
    // The order n x xAxis makes the system right-handed: for n = z and xAxis = x it gives y.
    AcGeVector3d yAxis = n.crossProduct(xAxis).normal();
    return m.setCoordSystem(AcGePoint3d::kOrigin, xAxis, yAxis, n);
}

AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& normal) {
    return planeToWorld(normal).inverse();
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& offset) {
    return *this = translation(offset);
}
AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
    return *this = rotation(angle, axis, center);
}
AcGeMatrix3d& AcGeMatrix3d::setToScaling(double factor, const AcGePoint3d& center) {
    return *this = scaling(factor, center);
}
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& point) { return *this = mirroring(point); }
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane) { return *this = mirroring(plane); }
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line) { return *this = mirroring(line); }
AcGeMatrix3d& AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                               const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                               const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                               const AcGeVector3d& toY, const AcGeVector3d& toZ) {
    return *this = alignCoordSys(fromOrigin, fromX, fromY, fromZ, toOrigin, toX, toY, toZ);
}
AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGeVector3d& normal) { return *this = planeToWorld(normal); }
AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGeVector3d& normal) { return *this = worldToPlane(normal); }

AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                           const AcGeVector3d& yAxis, const AcGeVector3d& zAxis) {
    // The loops below write only the upper three rows, so this is what restores the bottom row to
    // 0, 0, 0, 1.
    setToIdentity();
    const AcGeVector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
    // The axes are stored as given, neither normalized nor checked for right angles, so their
    // lengths become scale factors.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) entry[i][j] = (*axes[j])[i];
    for (int i = 0; i < 3; ++i) entry[i][3] = origin[i];
    return *this;
}

void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                                  AcGeVector3d& zAxis) const {
    origin.set(entry[0][3], entry[1][3], entry[2][3]);
    xAxis.set(entry[0][0], entry[1][0], entry[2][0]);
    yAxis.set(entry[0][1], entry[1][1], entry[2][1]);
    zAxis.set(entry[0][2], entry[1][2], entry[2][2]);
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& other) const {
    // The product is gathered in a separate matrix because the in-place products assign it back to
    // an operand; writing there directly would spoil entries still to be read.
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += entry[i][k] * other.entry[k][j];
            r.entry[i][j] = sum;
        }
    return r;
}

AcGeMatrix3d& AcGeMatrix3d::operator*=(const AcGeMatrix3d& other) { return *this = *this * other; }
// Here left acts after the existing transform, whereas postMultBy makes its argument act before
// it.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }
AcGeMatrix3d& AcGeMatrix3d::setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b) { return *this = a * b; }

double AcGeMatrix3d::det() const {
    // Laplace expansion along the first row over 3x3 minors.
    auto minor3 = [this](int skipColumn) {
        int c[3], n = 0;
        for (int j = 0; j < 4; ++j)
            if (j != skipColumn) c[n++] = j;
        const auto& e = entry;
        return e[1][c[0]] * (e[2][c[1]] * e[3][c[2]] - e[2][c[2]] * e[3][c[1]]) -
               e[1][c[1]] * (e[2][c[0]] * e[3][c[2]] - e[2][c[2]] * e[3][c[0]]) +
               e[1][c[2]] * (e[2][c[0]] * e[3][c[1]] - e[2][c[1]] * e[3][c[0]]);
    };
    double d = 0.0;
    for (int j = 0; j < 4; ++j) d += (j % 2 == 0 ? 1.0 : -1.0) * entry[0][j] * minor3(j);
    return d;
}

bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const {
    AcGeMatrix3d unused;
    // Uses the point tolerance as pivot limit, not the default of inverse, so the two can judge a
    // nearly singular matrix differently.
    return !inverse(unused, tol.equalPoint());
}

// Reduces the left half of [M | I] to the identity, which turns the right half into the inverse.
// The result is written only after success, so it keeps its old contents when false is returned.
bool AcGeMatrix3d::inverse(AcGeMatrix3d& result, double tol) const {
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = entry[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry left in the column limits rounding errors and copes with a zero
        // on the diagonal: a matrix that swaps x and y has entry[0][0] = 0, and row 1 is brought
        // up instead.
        int pivot = col;
        for (int i = col + 1; i < 4; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col])) pivot = i;
        // The limit is absolute, not relative to the matrix: a uniform scale of 1e-13 fails at the
        // default 1e-12.
        if (std::fabs(a[pivot][col]) <= tol) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        // Copied first, since the loop overwrites a[col][col] itself; f below is copied for the
        // same reason.
        double p = a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] /= p;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int i = 0; i < 4; ++i) {
            if (i == col || a[i][col] == 0.0) continue;
            double f = a[i][col];
            for (int j = 0; j < 8; ++j) a[i][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) result.entry[i][j] = a[i][j + 4];
    return true;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
    AcGeMatrix3d result;
    if (!inverse(result)) result.setToIdentity();
    return result;
}

AcGeMatrix3d& AcGeMatrix3d::invert() { return *this = inverse(); }

AcGeMatrix3d AcGeMatrix3d::transpose() const {
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.entry[i][j] = entry[j][i];
    return r;
}

AcGeMatrix3d& AcGeMatrix3d::transposeIt() { return *this = transpose(); }

double AcGeMatrix3d::scale() const {
    // Lengths carry no sign: factors -3, 1, 2 give 3.
    return std::fmax(columnLength(*this, 0), std::fmax(columnLength(*this, 1), columnLength(*this, 2)));
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
    AcGePoint3d origin;
    AcGeVector3d axes[3];
    getCoordSystem(origin, axes[0], axes[1], axes[2]);
    double len = axes[0].length();
    if (len <= tol.equalVector()) return false;
    for (int i = 0; i < 3; ++i) {
        // Lengths are compared relative to len and dot products relative to its square, so the
        // verdict does not depend on the size of the scale. The translation is not considered.
        if (std::fabs(axes[i].length() - len) > tol.equalVector() * len) return false;
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(axes[i].dotProduct(axes[j])) > tol.equalVector() * len * len) return false;
    }
    return true;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& other, const AcGeTol& tol) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(entry[i][j] - other.entry[i][j]) > tol.equalVector()) return false;
    return true;
}

// Exact comparison, so rounding in a product or inverse can make equivalent transforms differ;
// isEqualTo allows for that.
bool AcGeMatrix3d::operator==(const AcGeMatrix3d& other) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (entry[i][j] != other.entry[i][j]) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
AcGeMatrix3d& AcGeScale3d::getMatrix(AcGeMatrix3d& matrix) const {
    // Clears whatever the caller's matrix held, translation included. The returned reference is
    // that matrix, not this object.
    matrix.setToIdentity();
    matrix.entry[0][0] = sx;
    matrix.entry[1][1] = sy;
    matrix.entry[2][2] = sz;
    return matrix;
}

AcGeScale3d& AcGeScale3d::extractScale(const AcGeMatrix3d& matrix) {
    // Column lengths recover the factors when the scaling was applied before a rotation. With
    // factors 2, 1, 1 applied after a quarter turn about z, the result is 1, 2, 1.
    return set(columnLength(matrix, 0), columnLength(matrix, 1), columnLength(matrix, 2));
}

bool AcGeScale3d::isProportional(const AcGeTol& tol) const {
    // Both comparisons are against sx, so sy and sz may differ from each other by up to twice the
    // tolerance. Signs count: -1, 1, 1 is not proportional.
    return std::fabs(sx - sy) <= tol.equalVector() && std::fabs(sx - sz) <= tol.equalVector();
}

bool AcGeScale3d::isEqualTo(const AcGeScale3d& other, const AcGeTol& tol) const {
    return std::fabs(sx - other.sx) <= tol.equalVector() && std::fabs(sy - other.sy) <= tol.equalVector() &&
           std::fabs(sz - other.sz) <= tol.equalVector();
}
