// 4x4 transformation matrices of the host's geometry library. Points and vectors are columns:
// the transform of p by M is M * p, so in A * B the transform B is applied first.
#pragma once

#include "platform/geom/point3d.h"
#include "platform/geom/tolerance.h"

class AcGeLine3d;
class AcGePlane;
class AcGeScale3d;

class AcGeMatrix3d {
public:
    // The identity. Constant, so that the library's own constants never wait on start-up order.
    constexpr AcGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

    static const AcGeMatrix3d kIdentity;

    // Building blocks. An axis or normal given as the zero vector leaves the identity.
    static AcGeMatrix3d translation(const AcGeVector3d& offset);
    // Rotation by angle (radians, right-hand rule) about the line through center along axis.
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(const AcGeScale3d& factors,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Point reflection through a point.
    static AcGeMatrix3d mirroring(const AcGePoint3d& point);
    // Reflection in a plane (a mirror: the determinant is -1).
    static AcGeMatrix3d mirroring(const AcGePlane& plane);
    // Reflection in a line: each point goes to the point opposite it across the line, which is
    // the half turn about the line. For a line in the x-y plane this flips plan geometry across
    // the line (and turns z and normals over); the determinant stays 1.
    static AcGeMatrix3d mirroring(const AcGeLine3d& line);
    // Maps the coordinate system (fromOrigin, fromX, fromY, fromZ) onto (toOrigin, toX, toY, toZ).
    static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                      const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                      const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                      const AcGeVector3d& toY, const AcGeVector3d& toZ);
    // From the plane coordinate system of a normal (the host's arbitrary-axis rule, as block
    // references and other planar entities use it) to world coordinates, and back.
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& offset);
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& point);
    AcGeMatrix3d& setToMirroring(const AcGePlane& plane);
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line);
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromX,
                                     const AcGeVector3d& fromY, const AcGeVector3d& fromZ,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toX,
                                     const AcGeVector3d& toY, const AcGeVector3d& toZ);
    AcGeMatrix3d& setToPlaneToWorld(const AcGeVector3d& normal);
    AcGeMatrix3d& setToWorldToPlane(const AcGeVector3d& normal);
    // The matrix whose columns are the axes and the origin.
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                 const AcGeVector3d& yAxis, const AcGeVector3d& zAxis);
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                        AcGeVector3d& zAxis) const;

    AcGeMatrix3d operator*(const AcGeMatrix3d& other) const;
    AcGeMatrix3d& operator*=(const AcGeMatrix3d& other);
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);    // this = left * this
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);  // this = this * right
    AcGeMatrix3d& setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b);

    double det() const;
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
    // The inverse; a singular matrix gives the identity. Use the bool form to learn which.
    AcGeMatrix3d inverse() const;
    bool inverse(AcGeMatrix3d& result, double tol = 1e-12) const;
    AcGeMatrix3d& invert();
    AcGeMatrix3d transpose() const;
    AcGeMatrix3d& transposeIt();

    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    // The largest scale of the three axes.
    double scale() const;
    // Columns of equal length at right angles (a rotation, mirror and uniform scale).
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeMatrix3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool operator==(const AcGeMatrix3d& other) const;

    double operator()(int row, int column) const { return entry[row][column]; }
    double& operator()(int row, int column) { return entry[row][column]; }

    double entry[4][4];
};

inline AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) {
    return AcGePoint3d(p).transformBy(m);
}
inline AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v) {
    return AcGeVector3d(v).transformBy(m);
}

// Scale factors along the three axes.
class AcGeScale3d {
public:
    constexpr AcGeScale3d() = default;
    constexpr explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    constexpr AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

    static const AcGeScale3d kIdentity;

    AcGeScale3d operator*(const AcGeScale3d& other) const {
        return {sx * other.sx, sy * other.sy, sz * other.sz};
    }
    AcGeScale3d operator*(double factor) const { return {sx * factor, sy * factor, sz * factor}; }
    AcGeScale3d& operator*=(double factor) {
        sx *= factor;
        sy *= factor;
        sz *= factor;
        return *this;
    }
    double operator[](int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
    double& operator[](int i) { return i == 0 ? sx : (i == 1 ? sy : sz); }
    AcGeScale3d& set(double x, double y, double z) {
        sx = x;
        sy = y;
        sz = z;
        return *this;
    }
    // The scaling matrix about the origin.
    AcGeMatrix3d& getMatrix(AcGeMatrix3d& matrix) const;
    // The lengths of the matrix's three axis columns (always positive, a mirror included).
    AcGeScale3d& extractScale(const AcGeMatrix3d& matrix);
    // All three factors equal (within tol).
    bool isProportional(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeScale3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool operator==(const AcGeScale3d& other) const = default;

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};
