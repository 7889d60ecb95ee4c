// Unbounded planes of the host's geometry library: a point on the plane and a unit normal.
#pragma once

#include "platform/geom/point3d.h"
#include "platform/geom/tolerance.h"

class AcGeLinearEnt3d;
class AcGeMatrix3d;

class AcGePlane {
public:
    AcGePlane() = default;  // the x-y plane
    // A zero normal leaves the z axis.
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) { set(origin, normal); }
    // The plane through origin spanned by two axes.
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
        : AcGePlane(origin, uAxis.crossProduct(vAxis)) {}

    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePoint3d pointOnPlane() const { return origin_; }
    AcGeVector3d normal() const { return normal_; }
    // Distance along the normal: positive on the side the normal points to.
    double signedDistanceTo(const AcGePoint3d& point) const { return (point - origin_).dotProduct(normal_); }
    double distanceTo(const AcGePoint3d& point) const;
    AcGePoint3d closestPointTo(const AcGePoint3d& point) const { return point - normal_ * signedDistanceTo(point); }
    bool isOn(const AcGePoint3d& point, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(point) <= tol.equalPoint();
    }
    bool intersectWith(const AcGeLinearEnt3d& linear, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // a x + b y + c z + d = 0 with (a, b, c) the unit normal.
    void getCoefficients(double& a, double& b, double& c, double& d) const;
    AcGePlane& transformBy(const AcGeMatrix3d& matrix);

private:
    AcGePoint3d origin_;
    AcGeVector3d normal_{0.0, 0.0, 1.0};
};
