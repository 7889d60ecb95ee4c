#include "platform/host/dbents_curves.h"

#include <algorithm>
#include <cmath>

#include "platform/host/cmdline.h"
#include "platform/host/dbfiler.h"
#include "platform/host/gi.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbArc, AcDbCurve, "ARC", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, "ELLIPSE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, "SPLINE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, "POINT", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbSolid, AcDbEntity, "SOLID", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbHatch, AcDbEntity, "HATCH", "")

using qv::db::planeAxes;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr int kArcSteps = 64;  // points of a whole turn

// How far counterclockwise from start to end (a whole turn when they meet).
double sweep(double start, double end) {
    double s = std::fmod(end - start, kTwoPi);
    if (s <= 1e-12) s += kTwoPi;
    return s;
}

// Points for an arc of the angle: up to a whole turn's (a number that is not finite gets two).
int stepsFor(double angle, int stepsPerTurn = kArcSteps) {
    if (!std::isfinite(angle)) return 2;
    return static_cast<int>(std::clamp(std::ceil(angle / kTwoPi * stepsPerTurn), 2.0, double(stepsPerTurn)));
}

// The angle of a direction in the plane of normal.
double angleIn(const AcGeVector3d& dir, const AcGeVector3d& normal) {
    AcGeVector3d x, y;
    planeAxes(normal, x, y);
    return std::atan2(dir.dotProduct(y), dir.dotProduct(x));
}

AcGeVector3d unitOr(const AcGeVector3d& v, const AcGeVector3d& fallback) {
    return v.isZeroLength() ? fallback : v.normal();
}

// Whether a transform turns the plane of normal over (a mirror).
bool mirrors(const AcGeMatrix3d& m, const AcGeVector3d& normal) {
    AcGeVector3d x, y;
    planeAxes(normal, x, y);
    AcGeVector3d n2 = AcGeVector3d(normal).transformBy(m);
    return AcGeVector3d(x).transformBy(m).crossProduct(AcGeVector3d(y).transformBy(m)).dotProduct(n2) < 0;
}

void drawPath(AcGiWorldDraw* w, const std::vector<AcGePoint3d>& pts) {
    if (!pts.empty()) w->geometry().polyline(static_cast<Adesk::UInt32>(pts.size()), pts.data());
}

template <class T>
Acad::ErrorStatus readList(AcDbDwgFiler* f, std::vector<T>& out, Acad::ErrorStatus (*one)(AcDbDwgFiler*, T&)) {
    Adesk::Int32 n = 0;
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    if (n < 0) return Acad::eFilerError;
    out.clear();
    for (Adesk::Int32 i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
        T v{};
        if (one(f, v) != Acad::eOk) break;
        out.push_back(std::move(v));
    }
    return f->filerStatus();
}
Acad::ErrorStatus readOne(AcDbDwgFiler* f, double& v) { return f->readDouble(&v); }
Acad::ErrorStatus readOne(AcDbDwgFiler* f, AcGePoint3d& v) { return f->readPoint3d(&v); }
Acad::ErrorStatus readOne(AcDbDwgFiler* f, AcGePoint2d& v) { return f->readPoint2d(&v); }
template <class T>
Acad::ErrorStatus readAll(AcDbDwgFiler* f, std::vector<T>& out) {
    return readList<T>(f, out, [](AcDbDwgFiler* g, T& v) { return readOne(g, v); });
}
void writeOne(AcDbDwgFiler* f, double v) { f->writeDouble(v); }
void writeOne(AcDbDwgFiler* f, const AcGePoint3d& v) { f->writePoint3d(v); }
void writeOne(AcDbDwgFiler* f, const AcGePoint2d& v) { f->writePoint2d(v); }
template <class T>
void writeAll(AcDbDwgFiler* f, const std::vector<T>& items) {
    f->writeInt32(static_cast<Adesk::Int32>(items.size()));
    for (const auto& v : items) writeOne(f, v);
}

Adesk::Int32 readInt(AcDbDwgFiler* f) {
    Adesk::Int32 v = 0;
    f->readInt32(&v);
    return v;
}
bool readFlag(AcDbDwgFiler* f) {
    Adesk::Boolean v = false;
    f->readBool(&v);
    return v;
}

}  // namespace

namespace qv::db {

std::vector<AcGePoint3d> splinePoints(int degree, const std::vector<double>& knots,
                                      const std::vector<AcGePoint3d>& ctrl, const std::vector<double>& weights,
                                      int stepsPerSpan) {
    const std::size_t n = ctrl.size();
    const std::size_t p = static_cast<std::size_t>(std::max(1, degree));
    if (n < 2 || knots.size() != n + p + 1) return ctrl;
    const bool rational = weights.size() == n;
    std::vector<AcGePoint3d> out;
    std::vector<double> wx(p + 1), wy(p + 1), wz(p + 1), ww(p + 1);
    auto eval = [&](std::size_t span, double t) {
        // de Boor on homogeneous coordinates.
        for (std::size_t j = 0; j <= p; ++j) {
            const std::size_t i = span - p + j;
            const double w = rational ? weights[i] : 1.0;
            wx[j] = ctrl[i].x * w, wy[j] = ctrl[i].y * w, wz[j] = ctrl[i].z * w, ww[j] = w;
        }
        for (std::size_t r = 1; r <= p; ++r) {
            for (std::size_t j = p; j >= r; --j) {
                const std::size_t i = span - p + j;
                const double d = knots[i + p + 1 - r] - knots[i];
                const double a = d > 0 ? (t - knots[i]) / d : 0.0;
                wx[j] = (1 - a) * wx[j - 1] + a * wx[j];
                wy[j] = (1 - a) * wy[j - 1] + a * wy[j];
                wz[j] = (1 - a) * wz[j - 1] + a * wz[j];
                ww[j] = (1 - a) * ww[j - 1] + a * ww[j];
            }
        }
        const double w = ww[p] != 0 ? ww[p] : 1.0;
        return AcGePoint3d(wx[p] / w, wy[p] / w, wz[p] / w);
    };
    for (std::size_t span = p; span < n; ++span) {
        const double a = knots[span], b = knots[span + 1];
        if (!(b > a)) continue;
        for (int s = out.empty() ? 0 : 1; s <= stepsPerSpan; ++s) out.push_back(eval(span, a + (b - a) * s / stepsPerSpan));
    }
    return out.size() >= 2 ? out : ctrl;
}

void appendBulge(std::vector<AcGePoint3d>& out, const AcGePoint2d& a, const AcGePoint2d& b, double bulge,
                 double z, int stepsPerTurn) {
    out.emplace_back(a.x, a.y, z);
    if (std::fabs(bulge) < 1e-12) return;
    const double chord = a.distanceTo(b);
    if (chord < 1e-12) return;
    const double theta = 4 * std::atan(bulge);
    const double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
    const AcGeVector2d ab = b - a;
    const AcGePoint2d mid = a + ab * 0.5;
    const AcGeVector2d perp(-ab.y / chord, ab.x / chord);
    // The center lies on the bulge's side of the chord for arcs up to a half turn, beyond it on
    // the other side.
    const double toCenter = radius * std::cos(theta / 2) * (bulge > 0 ? 1 : -1);
    const AcGePoint2d center = mid + perp * toCenter * (std::fabs(theta) > kPi ? -1 : 1);
    const double start = std::atan2(a.y - center.y, a.x - center.x);
    const int steps = stepsFor(std::fabs(theta), stepsPerTurn);
    for (int i = 1; i < steps; ++i) {
        const double t = start + theta * i / steps;
        out.emplace_back(center.x + radius * std::cos(t), center.y + radius * std::sin(t), z);
    }
}

}  // namespace qv::db

// ===== arc ======================================================================================

AcGePoint3d AcDbArc::center() const { assertReadEnabled(); return center_; }
double AcDbArc::radius() const { assertReadEnabled(); return radius_; }
double AcDbArc::startAngle() const { assertReadEnabled(); return start_; }
double AcDbArc::endAngle() const { assertReadEnabled(); return end_; }
AcGeVector3d AcDbArc::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& c) { assertWriteEnabled(); center_ = c; return Acad::eOk; }
Acad::ErrorStatus AcDbArc::setRadius(double r) {
    assertWriteEnabled();
    if (!(r > 0)) return Acad::eInvalidInput;
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setStartAngle(double a) { assertWriteEnabled(); start_ = a; return Acad::eOk; }
Acad::ErrorStatus AcDbArc::setEndAngle(double a) { assertWriteEnabled(); end_ = a; return Acad::eOk; }
Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

std::vector<AcGePoint3d> AcDbArc::qvPath() const {
    AcGeVector3d x, y;
    planeAxes(normal_, x, y);
    const double total = sweep(start_, end_);
    const int steps = stepsFor(total);
    std::vector<AcGePoint3d> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = start_ + total * i / steps;
        pts.push_back(center_ + x * (radius_ * std::cos(a)) + y * (radius_ * std::sin(a)));
    }
    return pts;
}

Adesk::Boolean AcDbArc::worldDraw(AcGiWorldDraw* w) {
    drawPath(w, qvPath());
    return true;
}

void AcDbArc::list() const {
    AcDbEntity::list();
    acutPrintf("%18scenter point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", center_.x, center_.y, center_.z);
    acutPrintf("%18sradius%10.4f\n", "", radius_);
    acutPrintf("%18s start angle%10.4f\n%18s   end angle%10.4f\n", "", start_ * 180 / kPi, "", end_ * 180 / kPi);
}

Acad::ErrorStatus AcDbArc::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    auto path = qvPath();
    points.append(center_);
    points.append(path.front());
    points.append(path[path.size() / 2]);
    points.append(path.back());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    AcGeVector3d x, y;
    planeAxes(normal_, x, y);
    const bool flip = mirrors(m, normal_);
    AcGePoint3d s = center_ + x * (radius_ * std::cos(start_)) + y * (radius_ * std::sin(start_));
    AcGePoint3d e = center_ + x * (radius_ * std::cos(end_)) + y * (radius_ * std::sin(end_));
    center_.transformBy(m);
    s.transformBy(m);
    e.transformBy(m);
    normal_ = unitOr(AcGeVector3d(normal_).transformBy(m), normal_);
    if (flip) std::swap(s, e);  // a mirror runs the arc the other way round
    radius_ = std::max(1e-12, center_.distanceTo(s));
    start_ = angleIn(s - center_, normal_);
    end_ = angleIn(e - center_, normal_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&center_);
    f->readDouble(&radius_);
    f->readDouble(&start_);
    f->readDouble(&end_);
    return f->readVector3d(&normal_);
}

Acad::ErrorStatus AcDbArc::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(center_);
    f->writeDouble(radius_);
    f->writeDouble(start_);
    f->writeDouble(end_);
    return f->writeVector3d(normal_);
}

// ===== ellipse ==================================================================================

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startParam, double endParam)
    : center_(center), normal_(unitOr(normal, AcGeVector3d::kZAxis)), major_(majorAxis),
      ratio_(radiusRatio), start_(startParam), end_(endParam) {}

AcGePoint3d AcDbEllipse::center() const { assertReadEnabled(); return center_; }
AcGeVector3d AcDbEllipse::normal() const { assertReadEnabled(); return normal_; }
AcGeVector3d AcDbEllipse::majorAxis() const { assertReadEnabled(); return major_; }
AcGeVector3d AcDbEllipse::minorAxis() const {
    assertReadEnabled();
    return normal_.crossProduct(major_) * ratio_;
}
double AcDbEllipse::radiusRatio() const { assertReadEnabled(); return ratio_; }
double AcDbEllipse::startParam() const { assertReadEnabled(); return start_; }
double AcDbEllipse::endParam() const { assertReadEnabled(); return end_; }

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                                   double radiusRatio, double startParam, double endParam) {
    assertWriteEnabled();
    if (normal.isZeroLength() || majorAxis.isZeroLength() || !(radiusRatio > 0) || radiusRatio > 1)
        return Acad::eInvalidInput;
    center_ = center;
    normal_ = normal.normal();
    major_ = majorAxis;
    ratio_ = radiusRatio;
    start_ = startParam;
    end_ = endParam;
    return Acad::eOk;
}

Adesk::Boolean AcDbEllipse::isClosed() const {
    assertReadEnabled();
    return std::fabs(sweep(start_, end_) - kTwoPi) < 1e-9;
}

std::vector<AcGePoint3d> AcDbEllipse::qvPath() const {
    const AcGeVector3d minor = normal_.crossProduct(major_) * ratio_;
    const double total = sweep(start_, end_);
    const int steps = stepsFor(total);
    std::vector<AcGePoint3d> pts;
    for (int i = 0; i <= steps; ++i) {
        const double t = start_ + total * i / steps;
        pts.push_back(center_ + major_ * std::cos(t) + minor * std::sin(t));
    }
    return pts;
}

Adesk::Boolean AcDbEllipse::worldDraw(AcGiWorldDraw* w) {
    drawPath(w, qvPath());
    return true;
}

void AcDbEllipse::list() const {
    AcDbEntity::list();
    acutPrintf("%18scenter point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", center_.x, center_.y, center_.z);
    acutPrintf("%18smajor radius%10.4f  radius ratio%10.4f\n", "", major_.length(), ratio_);
}

Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    AcGeVector3d minor = normal_.crossProduct(major_) * ratio_;
    center_.transformBy(m);
    major_.transformBy(m);
    minor.transformBy(m);
    AcGeVector3d n = major_.crossProduct(minor);
    if (!n.isZeroLength()) normal_ = n.normal();  // a mirror turns the normal over, the parameters stay
    const double a = major_.length();
    if (a > 0) ratio_ = std::clamp(minor.length() / a, 1e-12, 1.0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&center_);
    f->readVector3d(&normal_);
    f->readVector3d(&major_);
    f->readDouble(&ratio_);
    f->readDouble(&start_);
    return f->readDouble(&end_);
}

Acad::ErrorStatus AcDbEllipse::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(center_);
    f->writeVector3d(normal_);
    f->writeVector3d(major_);
    f->writeDouble(ratio_);
    f->writeDouble(start_);
    return f->writeDouble(end_);
}

// ===== spline ===================================================================================

bool AcDbSpline::isValid(const Data& d) {
    if (d.degree < 1 || d.degree > 10) return false;
    if (d.controlPoints.empty()) return d.fitPoints.size() >= 2 && d.knots.empty() && d.weights.empty();
    if (d.knots.size() != d.controlPoints.size() + static_cast<std::size_t>(d.degree) + 1) return false;
    return d.weights.empty() || d.weights.size() == d.controlPoints.size();
}

const AcDbSpline::Data& AcDbSpline::data() const { assertReadEnabled(); return data_; }
Acad::ErrorStatus AcDbSpline::setData(Data d) {
    assertWriteEnabled();
    if (!isValid(d)) return Acad::eInvalidInput;
    data_ = std::move(d);
    return Acad::eOk;
}
int AcDbSpline::degree() const { assertReadEnabled(); return data_.degree; }
int AcDbSpline::numControlPoints() const { assertReadEnabled(); return static_cast<int>(data_.controlPoints.size()); }
int AcDbSpline::numFitPoints() const { assertReadEnabled(); return static_cast<int>(data_.fitPoints.size()); }
Adesk::Boolean AcDbSpline::isClosed() const { assertReadEnabled(); return data_.flags & 1; }

std::vector<AcGePoint3d> AcDbSpline::qvPath() const {
    if (data_.controlPoints.empty()) return data_.fitPoints;
    return qv::db::splinePoints(data_.degree, data_.knots, data_.controlPoints, data_.weights);
}

Adesk::Boolean AcDbSpline::worldDraw(AcGiWorldDraw* w) {
    drawPath(w, qvPath());
    return true;
}

void AcDbSpline::list() const {
    AcDbEntity::list();
    acutPrintf("%18sdegree %d, %d control points, %d fit points\n", "", data_.degree,
               static_cast<int>(data_.controlPoints.size()), static_cast<int>(data_.fitPoints.size()));
}

Acad::ErrorStatus AcDbSpline::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    for (const auto& p : data_.controlPoints.empty() ? data_.fitPoints : data_.controlPoints) points.append(p);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    for (auto& p : data_.controlPoints) p.transformBy(m);
    for (auto& p : data_.fitPoints) p.transformBy(m);
    data_.startTangent.transformBy(m);
    data_.endTangent.transformBy(m);
    data_.normal = unitOr(AcGeVector3d(data_.normal).transformBy(m), data_.normal);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Data d;
    d.flags = readInt(f);
    d.degree = readInt(f);
    f->readVector3d(&d.normal);
    readAll(f, d.knots);
    readAll(f, d.controlPoints);
    readAll(f, d.weights);
    readAll(f, d.fitPoints);
    f->readVector3d(&d.startTangent);
    f->readVector3d(&d.endTangent);
    f->readDouble(&d.knotTolerance);
    f->readDouble(&d.controlTolerance);
    f->readDouble(&d.fitTolerance);
    if (f->filerStatus() != Acad::eOk) return f->filerStatus();
    if (!isValid(d)) return Acad::eFilerError;
    data_ = std::move(d);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeInt32(data_.flags);
    f->writeInt32(data_.degree);
    f->writeVector3d(data_.normal);
    writeAll(f, data_.knots);
    writeAll(f, data_.controlPoints);
    writeAll(f, data_.weights);
    writeAll(f, data_.fitPoints);
    f->writeVector3d(data_.startTangent);
    f->writeVector3d(data_.endTangent);
    f->writeDouble(data_.knotTolerance);
    f->writeDouble(data_.controlTolerance);
    return f->writeDouble(data_.fitTolerance);
}

// ===== point ====================================================================================

AcGePoint3d AcDbPoint::position() const { assertReadEnabled(); return position_; }
Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& p) { assertWriteEnabled(); position_ = p; return Acad::eOk; }
AcGeVector3d AcDbPoint::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

Adesk::Boolean AcDbPoint::worldDraw(AcGiWorldDraw* w) {
    w->geometry().polyline(1, &position_);
    return true;
}

void AcDbPoint::list() const {
    AcDbEntity::list();
    acutPrintf("%18sat point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", position_.x, position_.y, position_.z);
}

Acad::ErrorStatus AcDbPoint::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    points.append(position_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    position_.transformBy(m);
    normal_ = unitOr(AcGeVector3d(normal_).transformBy(m), normal_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&position_);
    return f->readVector3d(&normal_);
}

Acad::ErrorStatus AcDbPoint::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(position_);
    return f->writeVector3d(normal_);
}

// ===== 2D solid =================================================================================

AcDbSolid::AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3)
    : points_{p0, p1, p2, p3} {}

Acad::ErrorStatus AcDbSolid::getPointAt(Adesk::UInt16 i, AcGePoint3d& p) const {
    assertReadEnabled();
    if (i > 3) return Acad::eInvalidIndex;
    p = points_[i];
    return Acad::eOk;
}
Acad::ErrorStatus AcDbSolid::setPointAt(Adesk::UInt16 i, const AcGePoint3d& p) {
    assertWriteEnabled();
    if (i > 3) return Acad::eInvalidIndex;
    points_[i] = p;
    return Acad::eOk;
}
AcGeVector3d AcDbSolid::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbSolid::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}
double AcDbSolid::thickness() const { assertReadEnabled(); return thickness_; }
Acad::ErrorStatus AcDbSolid::setThickness(double t) { assertWriteEnabled(); thickness_ = t; return Acad::eOk; }

Adesk::Boolean AcDbSolid::worldDraw(AcGiWorldDraw* w) {
    // Around the outline: first, second, fourth, third.
    std::vector<AcGePoint3d> ring{points_[0], points_[1], points_[3], points_[2]};
    if (points_[3].isEqualTo(points_[2])) ring.pop_back();
    w->geometry().polygon(static_cast<Adesk::UInt32>(ring.size()), ring.data());
    ring.push_back(ring.front());
    drawPath(w, ring);
    return true;
}

void AcDbSolid::list() const {
    AcDbEntity::list();
    for (const auto& p : points_) acutPrintf("%18s   point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", p.x, p.y, p.z);
}

Acad::ErrorStatus AcDbSolid::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    for (const auto& p : points_) points.append(p);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    for (auto& p : points_) p.transformBy(m);
    normal_ = unitOr(AcGeVector3d(normal_).transformBy(m), normal_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    for (auto& p : points_) f->readPoint3d(&p);
    f->readVector3d(&normal_);
    return f->readDouble(&thickness_);
}

Acad::ErrorStatus AcDbSolid::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    for (const auto& p : points_) f->writePoint3d(p);
    f->writeVector3d(normal_);
    return f->writeDouble(thickness_);
}

// ===== hatch ====================================================================================

namespace {

// Plane coordinates of a hatch to world and back.
struct Plane {
    AcGeVector3d x, y, n;
    double elevation;
    Plane(const AcGeVector3d& normal, double elev) : n(unitOr(normal, AcGeVector3d::kZAxis)), elevation(elev) {
        planeAxes(n, x, y);
    }
    AcGePoint3d world(double u, double v) const {
        return AcGePoint3d::kOrigin + x * u + y * v + n * elevation;
    }
    AcGePoint3d world(const AcGePoint2d& p) const { return world(p.x, p.y); }
    AcGePoint2d plane(const AcGePoint3d& p) const {
        const AcGeVector3d v = p.asVector();
        return {v.dotProduct(x), v.dotProduct(y)};
    }
    AcGeVector3d worldVector(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    AcGeVector2d planeVector(const AcGeVector3d& v) const { return {v.dotProduct(x), v.dotProduct(y)}; }
};

// The points of one edge in plane coordinates, from its start (its end left out).
void edgePoints(const AcDbHatch::Edge& e, std::vector<AcGePoint2d>& out) {
    switch (e.type) {
        case AcDbHatch::Edge::kLine:
            out.push_back(e.a);
            break;
        case AcDbHatch::Edge::kCircArc:
        case AcDbHatch::Edge::kEllipArc: {
            // A clockwise edge keeps its angles negated: it runs from -start to -end.
            const double total = sweep(e.start, e.end);
            const int steps = stepsFor(total);
            const AcGeVector2d major = e.type == AcDbHatch::Edge::kCircArc ? AcGeVector2d(e.radius, 0) : e.b.asVector();
            const double ratio = e.type == AcDbHatch::Edge::kCircArc ? 1.0 : e.radius;
            const AcGeVector2d minor(-major.y * ratio, major.x * ratio);
            for (int i = 0; i < steps; ++i) {
                double t = e.start + total * i / steps;
                if (!e.ccw) t = -t;
                out.push_back(e.a + major * std::cos(t) + minor * std::sin(t));
            }
            break;
        }
        case AcDbHatch::Edge::kSpline: {
            std::vector<AcGePoint3d> ctrl;
            for (const auto& p : e.controlPoints) ctrl.emplace_back(p.x, p.y, 0);
            if (ctrl.empty())
                for (const auto& p : e.fitPoints) ctrl.emplace_back(p.x, p.y, 0);
            auto pts = e.controlPoints.empty()
                           ? ctrl
                           : qv::db::splinePoints(e.degree, e.knots, ctrl, e.rational ? e.weights : std::vector<double>{});
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.emplace_back(pts[i].x, pts[i].y);
            break;
        }
        default:
            break;
    }
}

Acad::ErrorStatus readEdge(AcDbDwgFiler* f, AcDbHatch::Edge& e) {
    e.type = readInt(f);
    f->readPoint2d(&e.a);
    f->readPoint2d(&e.b);
    f->readDouble(&e.radius);
    f->readDouble(&e.start);
    f->readDouble(&e.end);
    e.ccw = readFlag(f);
    e.degree = readInt(f);
    e.rational = readFlag(f);
    e.periodic = readFlag(f);
    readAll(f, e.knots);
    readAll(f, e.controlPoints);
    readAll(f, e.weights);
    readAll(f, e.fitPoints);
    f->readPoint2d(&e.startTangent);
    return f->readPoint2d(&e.endTangent);
}

void writeEdge(AcDbDwgFiler* f, const AcDbHatch::Edge& e) {
    f->writeInt32(e.type);
    f->writePoint2d(e.a);
    f->writePoint2d(e.b);
    f->writeDouble(e.radius);
    f->writeDouble(e.start);
    f->writeDouble(e.end);
    f->writeBool(e.ccw);
    f->writeInt32(e.degree);
    f->writeBool(e.rational);
    f->writeBool(e.periodic);
    writeAll(f, e.knots);
    writeAll(f, e.controlPoints);
    writeAll(f, e.weights);
    writeAll(f, e.fitPoints);
    f->writePoint2d(e.startTangent);
    f->writePoint2d(e.endTangent);
}

Acad::ErrorStatus readPath(AcDbDwgFiler* f, AcDbHatch::Path& p) {
    p.flags = readInt(f);
    p.closed = readFlag(f);
    readAll(f, p.vertices);
    return readList<AcDbHatch::Edge>(f, p.edges, readEdge);
}

Acad::ErrorStatus readPatternLine(AcDbDwgFiler* f, AcDbHatch::PatternLine& l) {
    AcGePoint2d offset;
    f->readDouble(&l.angle);
    f->readPoint2d(&l.base);
    f->readPoint2d(&offset);
    l.offset = offset.asVector();
    return readAll(f, l.dashes);
}

}  // namespace

const AcDbHatch::Data& AcDbHatch::data() const { assertReadEnabled(); return data_; }
Acad::ErrorStatus AcDbHatch::setData(Data d) {
    assertWriteEnabled();
    if (d.normal.isZeroLength()) return Acad::eInvalidInput;
    data_ = std::move(d);
    return Acad::eOk;
}
bool AcDbHatch::isSolidFill() const { assertReadEnabled(); return data_.solidFill; }
int AcDbHatch::numLoops() const { assertReadEnabled(); return static_cast<int>(data_.paths.size()); }

std::vector<std::vector<AcGePoint3d>> AcDbHatch::loops() const {
    assertReadEnabled();
    const Plane plane(data_.normal, data_.elevation);
    std::vector<std::vector<AcGePoint3d>> out;
    for (const auto& path : data_.paths) {
        std::vector<AcGePoint3d> loop;
        if (path.isPolyline()) {
            const std::size_t n = path.vertices.size();
            std::vector<AcGePoint3d> planar;
            for (std::size_t i = 0; i < n; ++i) {
                const auto& a = path.vertices[i];
                const auto& b = path.vertices[(i + 1) % n];
                const bool lastOfOpen = i + 1 == n && !path.closed;
                qv::db::appendBulge(planar, AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, b.y), lastOfOpen ? 0.0 : a.z, 0,
                                    kArcSteps);
            }
            for (const auto& q : planar) loop.push_back(plane.world(q.x, q.y));
        } else {
            std::vector<AcGePoint2d> planar;
            for (const auto& e : path.edges) edgePoints(e, planar);
            for (const auto& q : planar) loop.push_back(plane.world(q));
        }
        if (!loop.empty()) {
            loop.push_back(loop.front());
            out.push_back(std::move(loop));
        }
    }
    return out;
}

Adesk::Boolean AcDbHatch::worldDraw(AcGiWorldDraw* w) {
    auto rings = loops();
    if (data_.solidFill && !rings.empty()) {
        // One polygon of every loop, each joined to the first point and back: filled by the
        // even-odd rule, islands stay open and the joins cancel out.
        std::vector<AcGePoint3d> all = rings.front();
        for (std::size_t i = 1; i < rings.size(); ++i) {
            all.insert(all.end(), rings[i].begin(), rings[i].end());
            all.push_back(rings.front().front());
        }
        w->geometry().polygon(static_cast<Adesk::UInt32>(all.size()), all.data());
    }
    for (const auto& r : rings) drawPath(w, r);
    return true;
}

void AcDbHatch::list() const {
    AcDbEntity::list();
    acutPrintf("%18spattern %s, %d boundary paths\n", "", data_.patternName.c_str(), static_cast<int>(data_.paths.size()));
}

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    const Plane from(data_.normal, data_.elevation);
    const bool flip = mirrors(m, from.n);
    const AcGeVector3d n2 = unitOr(AcGeVector3d(from.n).transformBy(m), from.n);
    const AcGePoint3d origin = AcGePoint3d(from.world(0, 0)).transformBy(m);
    const Plane to(n2, origin.asVector().dotProduct(n2));
    auto point = [&](const AcGePoint2d& p) { return to.plane(AcGePoint3d(from.world(p)).transformBy(m)); };
    auto vector = [&](const AcGeVector2d& v) { return to.planeVector(from.worldVector(v).transformBy(m)); };
    const AcGeVector2d xDir = vector(AcGeVector2d(1, 0));
    const double scale = xDir.length();
    const double turn = std::atan2(xDir.y, xDir.x);
    for (auto& path : data_.paths) {
        for (auto& v : path.vertices) {
            const AcGePoint2d q = point(AcGePoint2d(v.x, v.y));
            v = AcGePoint3d(q.x, q.y, flip ? -v.z : v.z);
        }
        for (auto& e : path.edges) {
            if (e.type == Edge::kEllipArc) {
                e.a = point(e.a);
                e.b = AcGePoint2d::kOrigin + vector(e.b.asVector());
                e.ccw = e.ccw != flip;
            } else if (e.type == Edge::kCircArc) {
                e.a = point(e.a);
                e.radius *= scale;
                const double d = e.ccw != flip ? turn : -turn;
                e.start += d;
                e.end += d;
                e.ccw = e.ccw != flip;
            } else {
                e.a = point(e.a);
                e.b = point(e.b);
                for (auto& p : e.controlPoints) p = point(p);
                for (auto& p : e.fitPoints) p = point(p);
                e.startTangent = AcGePoint2d::kOrigin + vector(e.startTangent.asVector());
                e.endTangent = AcGePoint2d::kOrigin + vector(e.endTangent.asVector());
            }
        }
    }
    for (auto& l : data_.patternLines) {
        l.angle = flip ? turn - l.angle : l.angle + turn;
        l.base = point(l.base);
        l.offset = vector(l.offset);
        for (auto& d : l.dashes) d *= scale;
    }
    for (auto& s : data_.seeds) s = point(s);
    data_.patternAngle = flip ? turn - data_.patternAngle : data_.patternAngle + turn;
    if (scale > 0) data_.patternScale *= scale;
    data_.normal = n2;
    data_.elevation = to.elevation;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Data d;
    f->readString(d.patternName);
    d.solidFill = readFlag(f);
    d.style = readInt(f);
    d.patternType = readInt(f);
    f->readDouble(&d.patternAngle);
    f->readDouble(&d.patternScale);
    d.patternDouble = readFlag(f);
    f->readDouble(&d.elevation);
    f->readVector3d(&d.normal);
    readList<Path>(f, d.paths, readPath);
    readList<PatternLine>(f, d.patternLines, readPatternLine);
    readAll(f, d.seeds);
    if (f->filerStatus() != Acad::eOk) return f->filerStatus();
    data_ = std::move(d);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeString(data_.patternName);
    f->writeBool(data_.solidFill);
    f->writeInt32(data_.style);
    f->writeInt32(data_.patternType);
    f->writeDouble(data_.patternAngle);
    f->writeDouble(data_.patternScale);
    f->writeBool(data_.patternDouble);
    f->writeDouble(data_.elevation);
    f->writeVector3d(data_.normal);
    f->writeInt32(static_cast<Adesk::Int32>(data_.paths.size()));
    for (const auto& p : data_.paths) {
        f->writeInt32(p.flags);
        f->writeBool(p.closed);
        writeAll(f, p.vertices);
        f->writeInt32(static_cast<Adesk::Int32>(p.edges.size()));
        for (const auto& e : p.edges) writeEdge(f, e);
    }
    f->writeInt32(static_cast<Adesk::Int32>(data_.patternLines.size()));
    for (const auto& l : data_.patternLines) {
        f->writeDouble(l.angle);
        f->writePoint2d(l.base);
        f->writePoint2d(AcGePoint2d::kOrigin + l.offset);
        writeAll(f, l.dashes);
    }
    writeAll(f, data_.seeds);
    return f->filerStatus();
}
