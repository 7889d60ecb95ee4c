// Lines and line segments of the host's geometry library, in two and three dimensions.
//
// A linear entity is origin + t * vector. For a line, origin and vector are the point and the
// direction it was given; for a segment, origin is the start point and vector runs to the end
// point, so the segment covers the parameters 0 to 1. Intersections of parallel entities
// (coincident ones included) are reported as none.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/geom/tolerance.h"

class AcGeMatrix3d;
class AcGePlane;

namespace qv::geom {
template <typename Point, typename Vector>
class Linear {
public:
    bool isBounded() const { return bounded_; }
    Point pointOnLine() const { return origin_; }
    // The unit direction.
    Vector direction() const { return vector_.normal(); }
    Point evalPoint(double param) const { return origin_ + vector_ * param; }
    // The parameter of the point's foot on the unbounded line.
    double paramOf(const Point& point) const {
        double lengthSqrd = vector_.lengthSqrd();
        return lengthSqrd == 0.0 ? 0.0 : (point - origin_).dotProduct(vector_) / lengthSqrd;
    }
    // The nearest point of the entity (a segment's nearest end when the foot lies outside it).
    Point closestPointTo(const Point& point) const { return evalPoint(clampParam(paramOf(point))); }
    double distanceTo(const Point& point) const { return closestPointTo(point).distanceTo(point); }
    bool isOn(const Point& point, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(point) <= tol.equalPoint();
    }
    bool isParallelTo(const Linear& other, const AcGeTol& tol = AcGeContext::gTol) const {
        return vector_.isParallelTo(other.vector_, tol);
    }
    bool isPerpendicularTo(const Linear& other, const AcGeTol& tol = AcGeContext::gTol) const {
        return vector_.isPerpendicularTo(other.vector_, tol);
    }
    bool isColinearTo(const Linear& other, const AcGeTol& tol = AcGeContext::gTol) const {
        return isParallelTo(other, tol) && lineDistanceTo(other.origin_) <= tol.equalPoint();
    }

    // The point where the two entities meet within tol.equalPoint(), each within its bounds.
    bool intersectWith(const Linear& other, Point& result, const AcGeTol& tol = AcGeContext::gTol) const {
        if (degenerate(tol) || other.degenerate(tol) || isParallelTo(other, tol)) return false;
        // Parameters of the mutually nearest points of the two unbounded lines.
        double a = vector_.dotProduct(vector_), b = vector_.dotProduct(other.vector_);
        double c = other.vector_.dotProduct(other.vector_);
        Vector w = origin_ - other.origin_;
        double d = vector_.dotProduct(w), e = other.vector_.dotProduct(w);
        double denominator = a * c - b * b;
        if (denominator == 0.0) return false;
        double s = (b * e - c * d) / denominator;
        double t = (a * e - b * d) / denominator;
        if (!withinBounds(s, tol) || !other.withinBounds(t, tol)) return false;
        Point here = evalPoint(clampParam(s));
        Point there = other.evalPoint(other.clampParam(t));
        if (here.distanceTo(there) > tol.equalPoint()) return false;
        result = here;
        return true;
    }

protected:
    Linear() = default;
    Linear(const Point& origin, const Vector& vector, bool bounded)
        : origin_(origin), vector_(vector), bounded_(bounded) {}

    bool degenerate(const AcGeTol& tol) const { return vector_.length() <= tol.equalPoint(); }
    double clampParam(double param) const { return bounded_ ? std::clamp(param, 0.0, 1.0) : param; }
    // A segment accepts parameters that lie within tol.equalPoint() of its ends.
    bool withinBounds(double param, const AcGeTol& tol) const {
        if (!bounded_) return true;
        double slack = tol.equalPoint() / vector_.length();
        return param >= -slack && param <= 1.0 + slack;
    }
    double lineDistanceTo(const Point& point) const { return evalPoint(paramOf(point)).distanceTo(point); }

    Point origin_{};
    Vector vector_{};
    bool bounded_ = false;
};

// What the two segment classes add: their end points.
template <typename Base, typename Point>
class Segment : public Base {
public:
    Point startPoint() const { return this->origin_; }
    Point endPoint() const { return this->origin_ + this->vector_; }
    Point midPoint() const { return this->origin_ + this->vector_ * 0.5; }
    double length() const { return this->vector_.length(); }
    Segment& set(const Point& start, const Point& end) {
        this->origin_ = start;
        this->vector_ = end - start;
        return *this;
    }

protected:
    Segment() { this->bounded_ = true; }
    Segment(const Point& start, const Point& end) { set(start, end).bounded_ = true; }
};
}  // namespace qv::geom

class AcGeLinearEnt2d : public qv::geom::Linear<AcGePoint2d, AcGeVector2d> {
protected:
    AcGeLinearEnt2d() { vector_ = AcGeVector2d(1, 0); }
    AcGeLinearEnt2d(const AcGePoint2d& origin, const AcGeVector2d& vector, bool bounded)
        : Linear(origin, vector, bounded) {}
};

class AcGeLinearEnt3d : public qv::geom::Linear<AcGePoint3d, AcGeVector3d> {
public:
    using Linear::intersectWith;
    // The point where the entity crosses the plane; false when it runs parallel to the plane or
    // (for a segment) ends before reaching it.
    bool intersectWith(const AcGePlane& plane, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeLinearEnt3d& transformBy(const AcGeMatrix3d& matrix);

protected:
    AcGeLinearEnt3d() { vector_ = AcGeVector3d(1, 0, 0); }
    AcGeLinearEnt3d(const AcGePoint3d& origin, const AcGeVector3d& vector, bool bounded)
        : Linear(origin, vector, bounded) {}
};

// Unbounded lines through a point along a direction (the x axis by default).
class AcGeLine2d : public AcGeLinearEnt2d {
public:
    AcGeLine2d() = default;
    AcGeLine2d(const AcGePoint2d& point, const AcGeVector2d& vector) : AcGeLinearEnt2d(point, vector, false) {}
    AcGeLine2d& set(const AcGePoint2d& point, const AcGeVector2d& vector) {
        origin_ = point;
        vector_ = vector;
        return *this;
    }
};

class AcGeLine3d : public AcGeLinearEnt3d {
public:
    AcGeLine3d() = default;
    AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& vector) : AcGeLinearEnt3d(point, vector, false) {}
    // The line through two points.
    AcGeLine3d(const AcGePoint3d& point1, const AcGePoint3d& point2)
        : AcGeLinearEnt3d(point1, point2 - point1, false) {}
    AcGeLine3d& set(const AcGePoint3d& point, const AcGeVector3d& vector) {
        origin_ = point;
        vector_ = vector;
        return *this;
    }
};

class AcGeLineSeg2d : public qv::geom::Segment<AcGeLinearEnt2d, AcGePoint2d> {
public:
    AcGeLineSeg2d() = default;
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : Segment(start, end) {}
};

class AcGeLineSeg3d : public qv::geom::Segment<AcGeLinearEnt3d, AcGePoint3d> {
public:
    AcGeLineSeg3d() = default;
    AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end) : Segment(start, end) {}
};
