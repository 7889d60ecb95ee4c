// More of the host's standard entities, those drawings from other programs are full of: arc,
// ellipse, spline, point, 2D solid and hatch.
#pragma once

#include <string>
#include <vector>

#include "platform/geom/point3d.h"
#include "platform/host/dbentity.h"

namespace qv::db {
// The plane axes of a normal (the host's arbitrary-axis rule): the x axis that angles in the
// plane are measured from, and the y axis.
void planeAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis);
// Points of a B-spline (degree, knots, control points, weights empty or one a point), stepsPerSpan
// points on each non-empty knot span; the fit points when there are no control points.
std::vector<AcGePoint3d> splinePoints(int degree, const std::vector<double>& knots,
                                      const std::vector<AcGePoint3d>& controlPoints,
                                      const std::vector<double>& weights, int stepsPerSpan = 16);
// Appends the points from a towards b of the arc of a bulge (b excluded; a alone when the bulge
// is zero or the two points meet), at elevation z, stepsPerTurn points for a whole turn.
void appendBulge(std::vector<AcGePoint3d>& out, const AcGePoint2d& a, const AcGePoint2d& b, double bulge,
                 double z, int stepsPerTurn);
}  // namespace qv::db

// A circular arc, counterclockwise about its normal from the start angle to the end angle
// (radians, measured from the x axis of the normal's plane).
class AcDbArc : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbArc)
public:
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle)
        : center_(center), normal_(normal), radius_(radius), start_(startAngle), end_(endAngle) {}
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    double startAngle() const;
    double endAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    std::vector<AcGePoint3d> qvPath() const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double radius_ = 1.0;
    double start_ = 0.0;
    double end_ = 0.0;
};

// An ellipse or elliptical arc: centre, major axis (a vector from the centre), the minor axis's
// ratio to it, and the parameters (radians) it runs between; 0 to 2 pi is the whole ellipse.
class AcDbEllipse : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbEllipse)
public:
    AcDbEllipse() = default;
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                double radiusRatio, double startParam = 0.0, double endParam = 6.283185307179586);
    AcGePoint3d center() const;
    AcGeVector3d normal() const;
    AcGeVector3d majorAxis() const;
    AcGeVector3d minorAxis() const;
    double radiusRatio() const;
    double startParam() const;
    double endParam() const;
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                          double radiusRatio, double startParam = 0.0, double endParam = 6.283185307179586);

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    std::vector<AcGePoint3d> qvPath() const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    AcGeVector3d major_ = AcGeVector3d::kXAxis;
    double ratio_ = 1.0;
    double start_ = 0.0;
    double end_ = 6.283185307179586;
};

// A NURBS curve by its control points (knots and weights with them), or by its fit points only.
// It is drawn as a fine polyline.
class AcDbSpline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbSpline)
public:
    // Flags as the file format has them: 1 closed, 2 periodic, 4 rational, 8 planar, 16 linear.
    struct Data {
        int flags = 8;
        int degree = 3;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        std::vector<double> knots;
        std::vector<AcGePoint3d> controlPoints;
        std::vector<double> weights;  // empty, or one a control point
        std::vector<AcGePoint3d> fitPoints;
        AcGeVector3d startTangent, endTangent;  // zero when not given
        double knotTolerance = 1e-10, controlTolerance = 1e-10, fitTolerance = 1e-10;
    };
    AcDbSpline() = default;
    explicit AcDbSpline(Data data) : data_(std::move(data)) {}
    const Data& data() const;
    // eInvalidInput for a degree outside 1..10, a knot count that is not points + degree + 1, or
    // weights that are not one a control point.
    Acad::ErrorStatus setData(Data data);
    int degree() const;
    int numControlPoints() const;
    int numFitPoints() const;

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    static bool isValid(const Data& data);

protected:
    std::vector<AcGePoint3d> qvPath() const override;

private:
    Data data_;
};

class AcDbPoint : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbPoint)
public:
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& position) : position_(position) {}
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    AcGePoint3d position_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A filled triangle or quadrilateral. Its corners come in the file's order: the fourth is
// across from the first, so a square is 0,0 1,0 0,1 1,1; a triangle repeats the third.
class AcDbSolid : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbSolid)
public:
    AcDbSolid() = default;
    AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);
    Acad::ErrorStatus getPointAt(Adesk::UInt16 index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(Adesk::UInt16 index, const AcGePoint3d& point);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    AcGePoint3d points_[4];
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double thickness_ = 0.0;
};

// A hatch: boundary paths in the plane of its normal (plane coordinates at an elevation), and
// a solid fill or a pattern. Both draw their boundaries, a solid one filled inside them; a
// pattern's lines are kept for the file, not drawn.
class AcDbHatch : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbHatch)
public:
    struct Edge {
        enum Type { kLine = 1, kCircArc = 2, kEllipArc = 3, kSpline = 4 };
        int type = kLine;
        AcGePoint2d a, b;          // line start and end; arc or ellipse centre and (ellipse) major axis end
        double radius = 0.0;       // arc radius; ellipse minor to major ratio
        double start = 0.0, end = 0.0;  // arc angles, ellipse parameters (radians)
        bool ccw = true;
        // Spline edges.
        int degree = 3;
        bool rational = false, periodic = false;
        std::vector<double> knots;
        std::vector<AcGePoint2d> controlPoints;
        std::vector<double> weights;
        std::vector<AcGePoint2d> fitPoints;
        AcGePoint2d startTangent, endTangent;
    };
    struct Path {
        int flags = 1;  // 1 external, 2 polyline, 4 derived, 16 outermost
        // A polyline path: its vertices (bulge in z) and whether it is closed.
        std::vector<AcGePoint3d> vertices;
        bool closed = true;
        std::vector<Edge> edges;  // the other kind of path
        bool isPolyline() const { return flags & 2; }
    };
    struct PatternLine {
        double angle = 0.0;
        AcGePoint2d base;
        AcGeVector2d offset;
        std::vector<double> dashes;
    };
    struct Data {
        std::string patternName = "SOLID";
        bool solidFill = true;
        int style = 0;        // 0 odd parity, 1 outermost, 2 whole area
        int patternType = 1;  // 0 user, 1 predefined, 2 custom
        double patternAngle = 0.0, patternScale = 1.0;
        bool patternDouble = false;
        double elevation = 0.0;
        AcGeVector3d normal = AcGeVector3d::kZAxis;
        std::vector<Path> paths;
        std::vector<PatternLine> patternLines;
        std::vector<AcGePoint2d> seeds;
    };
    AcDbHatch() = default;
    explicit AcDbHatch(Data data) : data_(std::move(data)) {}
    const Data& data() const;
    Acad::ErrorStatus setData(Data data);
    bool isSolidFill() const;
    int numLoops() const;
    // The loops as closed point lists in world coordinates (arcs and splines as fine polylines).
    std::vector<std::vector<AcGePoint3d>> loops() const;

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    Data data_;
};
