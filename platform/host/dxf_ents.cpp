/*
 * Translates arcs, ellipses, splines, points, solids and hatches between DXF groups and the host's
 * entity objects, and holds other records as plain groups that can be written out again. Most
 * types are read by looking groups up by code, in whatever order they come. A hatch reuses the
 * same codes for different things, so its body is read with a cursor, and the writer has to emit
 * its groups in exactly the order the reader takes them. For kept records, keptRecord strips the
 * handle and an entity's owner, and writeKept supplies them again on saving.
 */
#include "platform/host/dxf_ents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents_curves.h"

namespace qv::dxf {

namespace {

// Arc and hatch angles are degrees in the file and radians in the entities: reading multiplies by
// this, writing divides.
constexpr double kDegree = 3.14159265358979323846 / 180;

double toReal(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
// The clamp makes the cast to int fit whatever the file says: "5000000000" becomes 1000000000.
// Text that is no number gives 0.
int toInt(const std::string& s) {
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, -1000000000L, 1000000000L));
}

// The groups of one record, in order, with a cursor for the records whose meaning hangs on the
// order (hatch paths).
class Groups {
public:
    // Only a reference is kept, so the vector must outlive this object. The lookups by code search
    // from the first group and leave the cursor alone; skipTo and the take methods move it.
    explicit Groups(const std::vector<Group>& g) : g_(g) {}
    const Group* find(int code) const {
        for (const auto& p : g_)
            if (p.code == code) return &p;
        return nullptr;
    }
    double real(int code, double fallback = 0) const { auto* p = find(code); return p ? toReal(p->value) : fallback; }
    int integer(int code, int fallback = 0) const { auto* p = find(code); return p ? toInt(p->value) : fallback; }
    std::string text(int code) const { auto* p = find(code); return p ? p->value : ""; }
    // Ordinates that are absent read as 0, so a point with only x and y lies at z = 0.
    AcGePoint3d point(int code) const { return {real(code), real(code + 10), real(code + 20)}; }
    // Gives a unit vector in every case where the file holds a usable one; an absent or
    // zero-length vector yields the fallback, so a normal read this way can be used for plane
    // axes.
    AcGeVector3d vector(int code, const AcGeVector3d& fallback) const {
        if (!find(code)) return fallback;
        AcGeVector3d v(real(code), real(code + 10), real(code + 20));
        return v.isZeroLength() ? fallback : v.normal();
    }
    std::vector<double> reals(int code) const {
        std::vector<double> out;
        for (const auto& p : g_)
            if (p.code == code) out.push_back(toReal(p.value));
        return out;
    }
    // Every point that starts with code (its y and z the groups after it).
    std::vector<AcGePoint3d> points(int code) const {
        std::vector<AcGePoint3d> out;
        for (std::size_t i = 0; i < g_.size(); ++i) {
            if (g_[i].code != code) continue;
            AcGePoint3d p(toReal(g_[i].value), 0, 0);
            // The ordinates are consumed with ++i only when they follow directly; otherwise they
            // stay 0 and the scan goes on from the next group.
            if (i + 1 < g_.size() && g_[i + 1].code == code + 10) p.y = toReal(g_[++i].value);
            if (i + 1 < g_.size() && g_[i + 1].code == code + 20) p.z = toReal(g_[++i].value);
            out.push_back(p);
        }
        return out;
    }

    // The cursor.
    bool done() const { return at_ >= g_.size(); }
    // Past the end this gives -1, so a loop that waits for a particular group code stops there
    // without its own bounds check.
    int peek(std::size_t ahead = 0) const { return at_ + ahead < g_.size() ? g_[at_ + ahead].code : -1; }
    // Moves forward only. When the code is not found the cursor ends up past the last group, and
    // the take methods then return their fallbacks.
    bool skipTo(int code) {
        while (!done() && g_[at_].code != code) ++at_;
        return !done();
    }
    // The value of the group at the cursor when it has code (and moves on), else fallback.
    std::string take(int code, const std::string& fallback = "") {
        if (peek() != code) return fallback;
        return g_[at_++].value;
    }
    double takeReal(int code, double fallback = 0) { return peek() == code ? toReal(g_[at_++].value) : fallback; }
    int takeInt(int code, int fallback = 0) { return peek() == code ? toInt(g_[at_++].value) : fallback; }
    AcGePoint2d take2d(int code) {
        // x has to be taken before y, because takeReal matches only the group at the cursor; two
        // separate statements fix that order.
        double x = takeReal(code);
        double y = takeReal(code + 10);
        return {x, y};
    }
    // A count read from the file, bounded by the groups left.
    std::size_t takeCount(int code) {
        // With 12 groups left, a count of 1000000 becomes 12 and a negative one 0, so a damaged
        // count cannot drive a huge loop. The count's own group is already consumed when the rest
        // is measured.
        const int n = takeInt(code);
        return static_cast<std::size_t>(std::clamp<long>(n, 0, static_cast<long>(g_.size() - std::min(at_, g_.size()))));
    }

private:
    const std::vector<Group>& g_;
    std::size_t at_ = 0;
};

// A point of a plane entity's file coordinates (its normal's plane) in world coordinates, and back.
AcGePoint3d fromPlane(const AcGePoint3d& p, const AcGeVector3d& n) {
    AcGeVector3d x, y;
    qv::db::planeAxes(n, x, y);
    return AcGePoint3d::kOrigin + x * p.x + y * p.y + n * p.z;
}
// The dot products undo fromPlane as long as both get their axes from planeAxes for the same
// normal. For an entity in the world plane's normal direction, p.z is the height along that
// normal.
AcGePoint3d toPlane(const AcGePoint3d& p, const AcGeVector3d& n) {
    AcGeVector3d x, y;
    qv::db::planeAxes(n, x, y);
    const AcGeVector3d v = p.asVector();
    return {v.dotProduct(x), v.dotProduct(y), v.dotProduct(n)};
}
// A normal of -Z must not pass as the default, hence the sign test on z: it would mirror the
// entity's plane.
bool isZ(const AcGeVector3d& n) { return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0; }

// Takes one boundary edge at the cursor, its groups in the fixed order that writeHatchEdge uses. A
// missing group leaves its fallback and does not move the cursor. For an unknown type only the 72
// is consumed, so the callers' loops end at the first group that they do not expect.
AcDbHatch::Edge readEdge(Groups& g) {
    AcDbHatch::Edge e;
    e.type = g.takeInt(72, 1);
    switch (e.type) {
        case AcDbHatch::Edge::kLine:
            e.a = g.take2d(10);
            e.b = g.take2d(11);
            break;
        case AcDbHatch::Edge::kCircArc:
            e.a = g.take2d(10);
            e.radius = g.takeReal(40);
            e.start = g.takeReal(50) * kDegree;
            e.end = g.takeReal(51) * kDegree;
            e.ccw = g.takeInt(73, 1) != 0;
            break;
        case AcDbHatch::Edge::kEllipArc:
            e.a = g.take2d(10);
            e.b = g.take2d(11);
            e.radius = g.takeReal(40, 1);
            e.start = g.takeReal(50) * kDegree;
            e.end = g.takeReal(51) * kDegree;
            e.ccw = g.takeInt(73, 1) != 0;
            break;
        case AcDbHatch::Edge::kSpline: {
            e.degree = g.takeInt(94, 3);
            e.rational = g.takeInt(73) != 0;
            e.periodic = g.takeInt(74) != 0;
            const std::size_t knots = g.takeCount(95);
            const std::size_t ctrl = g.takeCount(96);
            // The count and the code are both tested: the loop stops at the stated number of
            // knots, or earlier if the knots run out.
            for (std::size_t i = 0; i < knots && g.peek() == 40; ++i) e.knots.push_back(g.takeReal(40));
            for (std::size_t i = 0; i < ctrl && g.peek() == 10; ++i) {
                e.controlPoints.push_back(g.take2d(10));
                // A weight follows its own control point (10, 20, 42), so it has to be taken
                // inside this loop.
                if (g.peek() == 42) e.weights.push_back(g.takeReal(42));
            }
            // Fit data follows in newer files: a 97 count that goes with 11 points (or none and
            // then tangents or the path's own 97).
            if (g.peek() == 97 && (g.peek(1) == 11 || g.peek(1) == 12 || g.peek(1) == 97)) {
                // In the run 97 0, 97 0 the first is an empty fit count and the second the path's
                // count of source objects. A 97 followed by 330, 92 or 75 is the path's own and
                // stays for readHatch.
                const std::size_t fit = g.takeCount(97);
                for (std::size_t i = 0; i < fit && g.peek() == 11; ++i) e.fitPoints.push_back(g.take2d(11));
                if (g.peek() == 12) e.startTangent = g.take2d(12);
                if (g.peek() == 13) e.endTangent = g.take2d(13);
            }
            break;
        }
        default:
            break;
    }
    return e;
}

// Reads the header by code, then walks from the path count at 91 to the seed points with the
// cursor. The repeated codes make that necessary: 10 is a vertex, an arc centre, a control point
// or a seed, depending on where it stands.
AcDbEntity* readHatch(const std::vector<Group>& groups) {
    Groups g(groups);
    AcDbHatch::Data d;
    d.patternName = g.text(2);
    d.solidFill = g.integer(70) & 1;
    d.elevation = g.real(30);
    d.normal = g.vector(210, AcGeVector3d::kZAxis);
    // Jumping to 91 passes the header groups already read by code. If there is no 91, the cursor
    // is at the end and the style and pattern type keep the defaults of Data.
    if (g.skipTo(91)) {
        const std::size_t paths = g.takeCount(91);
        for (std::size_t k = 0; k < paths && g.peek() == 92; ++k) {
            AcDbHatch::Path p;
            // The flags must be stored first, as isPolyline decides from them how the rest of the
            // path is read.
            p.flags = g.takeInt(92);
            if (p.isPolyline()) {
                const bool bulges = g.takeInt(72) != 0;
                p.closed = g.takeInt(73, 1) != 0;
                const std::size_t n = g.takeCount(93);
                for (std::size_t i = 0; i < n && g.peek() == 10; ++i) {
                    const AcGePoint2d q = g.take2d(10);
                    const double bulge = bulges ? g.takeReal(42) : 0.0;
                    // The vertex is a 3d point whose z holds the bulge of the segment, not a
                    // height; writeHatch relies on the same use.
                    p.vertices.emplace_back(q.x, q.y, bulge);
                }
            } else {
                const std::size_t n = g.takeCount(93);
                for (std::size_t i = 0; i < n && g.peek() == 72; ++i) p.edges.push_back(readEdge(g));
            }
            // The source boundary objects are not kept: the hatch comes in unassociated.
            const std::size_t sources = g.takeCount(97);
            // The handles still have to be taken, or the next path's 92 would not be at the
            // cursor.
            for (std::size_t i = 0; i < sources && g.peek() == 330; ++i) g.take(330);
            d.paths.push_back(std::move(p));
        }
    }
    d.style = g.takeInt(75, d.style);
    d.patternType = g.takeInt(76, d.patternType);
    // A solid fill has no pattern groups, and writeHatch leaves them out under the same condition.
    if (!d.solidFill) {
        d.patternAngle = g.takeReal(52) * kDegree;
        d.patternScale = g.takeReal(41, 1);
        d.patternDouble = g.takeInt(77) != 0;
        const std::size_t lines = g.takeCount(78);
        for (std::size_t k = 0; k < lines && g.peek() == 53; ++k) {
            AcDbHatch::PatternLine l;
            l.angle = g.takeReal(53) * kDegree;
            l.base = AcGePoint2d(g.takeReal(43), g.takeReal(44));
            l.offset = AcGeVector2d(g.takeReal(45), g.takeReal(46));
            const std::size_t dashes = g.takeCount(79);
            for (std::size_t i = 0; i < dashes && g.peek() == 49; ++i) l.dashes.push_back(g.takeReal(49));
            d.patternLines.push_back(std::move(l));
        }
    }
    // Searching for 98 passes over groups between the pattern and the seeds that are not read
    // here.
    if (g.skipTo(98)) {
        const std::size_t seeds = g.takeCount(98);
        for (std::size_t i = 0; i < seeds && g.peek() == 10; ++i) d.seeds.push_back(g.take2d(10));
    }
    return new AcDbHatch(std::move(d));
}

// Has to write the groups in the order in which readEdge takes them; a group moved here would be
// read as its fallback, and what follows it would be lost.
void writeHatchEdge(const AcDbHatch::Edge& e, Out& out) {
    auto pt = [&](int code, const AcGePoint2d& p) {
        out.real(code, p.x);
        out.real(code + 10, p.y);
    };
    out.integer(72, e.type);
    switch (e.type) {
        case AcDbHatch::Edge::kLine:
            pt(10, e.a);
            pt(11, e.b);
            break;
        case AcDbHatch::Edge::kCircArc:
        case AcDbHatch::Edge::kEllipArc:
            pt(10, e.a);
            if (e.type == AcDbHatch::Edge::kEllipArc) pt(11, e.b);
            out.real(40, e.radius);
            out.real(50, e.start / kDegree);
            out.real(51, e.end / kDegree);
            out.integer(73, e.ccw ? 1 : 0);
            break;
        case AcDbHatch::Edge::kSpline:
            out.integer(94, e.degree);
            out.integer(73, e.rational ? 1 : 0);
            out.integer(74, e.periodic ? 1 : 0);
            out.integer(95, static_cast<int>(e.knots.size()));
            out.integer(96, static_cast<int>(e.controlPoints.size()));
            for (double k : e.knots) out.real(40, k);
            for (std::size_t i = 0; i < e.controlPoints.size(); ++i) {
                pt(10, e.controlPoints[i]);
                // Weights may be fewer than control points, so each is written only if it exists,
                // straight after its point.
                if (i < e.weights.size()) out.real(42, e.weights[i]);
            }
            // Without fit points no 97 is written here, so the next 97 is the path's own. With
            // them both tangents follow, which readEdge expects in this order.
            if (!e.fitPoints.empty()) {
                out.integer(97, static_cast<int>(e.fitPoints.size()));
                for (const auto& p : e.fitPoints) pt(11, p);
                pt(12, e.startTangent);
                pt(13, e.endTangent);
            }
            break;
        default:
            break;
    }
}

// Writes the counterpart of readHatch. The header must come before 91: readHatch looks up 2, 30
// and 70 by their first occurrence, and the elevation is the z of the point written first.
void writeHatch(const AcDbHatch& h, Out& out) {
    const auto& d = h.data();
    out.item(100, "AcDbHatch");
    out.real(10, 0);
    out.real(20, 0);
    out.real(30, d.elevation);
    out.real(210, d.normal.x);
    out.real(220, d.normal.y);
    out.real(230, d.normal.z);
    out.item(2, d.patternName);
    out.integer(70, d.solidFill ? 1 : 0);
    // Not associative, which agrees with the count of 0 source objects after each path.
    out.integer(71, 0);
    out.integer(91, static_cast<int>(d.paths.size()));
    for (const auto& p : d.paths) {
        out.integer(92, p.flags);
        if (p.isPolyline()) {
            // One curved segment is enough to give every vertex a 42. Without any, 72 is 0 and
            // readHatch does not look for bulges.
            const bool bulges = std::any_of(p.vertices.begin(), p.vertices.end(), [](const AcGePoint3d& v) { return v.z != 0; });
            out.integer(72, bulges ? 1 : 0);
            out.integer(73, p.closed ? 1 : 0);
            out.integer(93, static_cast<int>(p.vertices.size()));
            for (const auto& v : p.vertices) {
                out.real(10, v.x);
                out.real(20, v.y);
                if (bulges) out.real(42, v.z);
            }
        } else {
            out.integer(93, static_cast<int>(p.edges.size()));
            for (const auto& e : p.edges) writeHatchEdge(e, out);
        }
        out.integer(97, 0);
    }
    out.integer(75, d.style);
    out.integer(76, d.patternType);
    if (!d.solidFill) {
        out.real(52, d.patternAngle / kDegree);
        out.real(41, d.patternScale);
        out.integer(77, d.patternDouble ? 1 : 0);
        out.integer(78, static_cast<int>(d.patternLines.size()));
        for (const auto& l : d.patternLines) {
            out.real(53, l.angle / kDegree);
            out.real(43, l.base.x);
            out.real(44, l.base.y);
            out.real(45, l.offset.x);
            out.real(46, l.offset.y);
            out.integer(79, static_cast<int>(l.dashes.size()));
            for (double dash : l.dashes) out.real(49, dash);
        }
    }
    out.integer(98, static_cast<int>(d.seeds.size()));
    for (const auto& s : d.seeds) {
        out.real(10, s.x);
        out.real(20, s.y);
    }
}

void point(Out& out, int code, const AcGePoint3d& p) {
    out.real(code, p.x);
    out.real(code + 10, p.y);
    out.real(code + 20, p.z);
}
void vector(Out& out, int code, const AcGeVector3d& v) { point(out, code, AcGePoint3d(v.x, v.y, v.z)); }
// The default normal is left out, since readEntity assumes +Z when there is no 210.
void normalOf(Out& out, const AcGeVector3d& n) {
    if (!isZ(n)) vector(out, 210, n);
}

}  // namespace

// Returns a new entity that the caller takes over. Null with error set means a known type with
// unusable values; null with error untouched means a type that is not read here.
AcDbEntity* readEntity(const std::string& type, const std::vector<Group>& groups, std::string& error) {
    Groups g(groups);
    const AcGeVector3d n = g.vector(210, AcGeVector3d::kZAxis);
    if (type == "ARC") {
        const double r = g.real(40);
        // Written as a negated test so that a radius that is not a number is refused along with
        // zero and negative ones.
        if (!(r > 0)) {
            error = "an arc of no radius";
            return nullptr;
        }
        return new AcDbArc(fromPlane(g.point(10), n), n, r, g.real(50) * kDegree, g.real(51) * kDegree);
    }
    if (type == "ELLIPSE") {
        const AcGeVector3d major = g.point(11).asVector();
        const double ratio = g.real(40, 1);
        if (major.isZeroLength() || !(ratio > 0) || ratio > 1) {
            error = "an ellipse without axes";
            return nullptr;
        }
        // Centre and major axis are world coordinates, unlike an arc's centre, so fromPlane is not
        // applied. The parameters are already radians; without them the ellipse is full, from 0 to
        // 2 pi.
        return new AcDbEllipse(g.point(10), n, major, ratio, g.real(41), g.real(42, 2 * 180 * kDegree));
    }
    if (type == "POINT") {
        auto* p = new AcDbPoint(g.point(10));
        p->setNormal(n);
        return p;
    }
    if (type == "SOLID") {
        auto* s = new AcDbSolid(fromPlane(g.point(10), n), fromPlane(g.point(11), n), fromPlane(g.point(12), n),
                                fromPlane(g.find(13) ? g.point(13) : g.point(12), n));
        s->setNormal(n);
        s->setThickness(g.real(39));
        return s;
    }
    if (type == "SPLINE") {
        AcDbSpline::Data d;
        d.flags = g.integer(70);
        d.degree = g.integer(71, 3);
        d.normal = n;
        d.knots = g.reals(40);
        d.weights = g.reals(41);
        d.controlPoints = g.points(10);
        d.fitPoints = g.points(11);
        if (g.find(12)) d.startTangent = g.point(12).asVector();
        if (g.find(13)) d.endTangent = g.point(13).asVector();
        d.knotTolerance = g.real(42, d.knotTolerance);
        d.controlTolerance = g.real(43, d.controlTolerance);
        d.fitTolerance = g.real(44, d.fitTolerance);
        // Weights that are all 1 say nothing, so a list of the wrong length can be dropped: 2
        // weights of 1 for 4 control points are cleared. If one of them is not 1, the list stays
        // and isValid judges it.
        if (std::all_of(d.weights.begin(), d.weights.end(), [](double w) { return w == 1.0; }) && d.weights.size() != d.controlPoints.size())
            d.weights.clear();
        if (!AcDbSpline::isValid(d)) {
            error = "a spline whose knots do not fit its control points";
            return nullptr;
        }
        return new AcDbSpline(std::move(d));
    }
    if (type == "HATCH") return readHatch(groups);
    return nullptr;
}

// Compares the exact class, so an entity of a derived class gives null, although the casts in
// writeEntity would accept it.
const char* typeOf(const AcDbEntity& e) {
    for (AcRxClass* c : {AcDbArc::desc(), AcDbEllipse::desc(), AcDbSpline::desc(), AcDbPoint::desc(),
                         AcDbSolid::desc(), AcDbHatch::desc()}) {
        if (e.isA() == c) return c->dxfName();
    }
    return nullptr;
}

// Writes only the groups of the entity's own classes, from the first subclass marker on; an entity
// that matches no branch writes nothing. Whatever readEntity passes through fromPlane goes through
// toPlane here, with the same normal.
void writeEntity(const AcDbEntity& e, Out& out) {
    if (auto* a = AcDbArc::cast(&e)) {
        out.item(100, "AcDbCircle");
        point(out, 10, toPlane(a->center(), a->normal()));
        out.real(40, a->radius());
        normalOf(out, a->normal());
        out.item(100, "AcDbArc");
        out.real(50, a->startAngle() / kDegree);
        out.real(51, a->endAngle() / kDegree);
    } else if (auto* el = AcDbEllipse::cast(&e)) {
        out.item(100, "AcDbEllipse");
        point(out, 10, el->center());
        vector(out, 11, el->majorAxis());
        vector(out, 210, el->normal());
        out.real(40, el->radiusRatio());
        out.real(41, el->startParam());
        out.real(42, el->endParam());
    } else if (auto* p = AcDbPoint::cast(&e)) {
        out.item(100, "AcDbPoint");
        point(out, 10, p->position());
        normalOf(out, p->normal());
    } else if (auto* s = AcDbSolid::cast(&e)) {
        out.item(100, "AcDbTrace");
        for (Adesk::UInt16 i = 0; i < 4; ++i) {
            AcGePoint3d q;
            s->getPointAt(i, q);
            // Corner i uses codes 10 + i, 20 + i and 30 + i, so the third corner is 12, 22 and 32.
            point(out, 10 + i, toPlane(q, s->normal()));
        }
        if (s->thickness() != 0) out.real(39, s->thickness());
        normalOf(out, s->normal());
    } else if (auto* sp = AcDbSpline::cast(&e)) {
        const auto& d = sp->data();
        out.item(100, "AcDbSpline");
        vector(out, 210, d.normal);
        out.integer(70, d.flags);
        out.integer(71, d.degree);
        out.integer(72, static_cast<int>(d.knots.size()));
        out.integer(73, static_cast<int>(d.controlPoints.size()));
        out.integer(74, static_cast<int>(d.fitPoints.size()));
        out.real(42, d.knotTolerance);
        out.real(43, d.controlTolerance);
        out.real(44, d.fitTolerance);
        // A zero tangent means that none is set. It is left out, and readEntity then keeps the
        // default of Data.
        if (!d.startTangent.isZeroLength()) vector(out, 12, d.startTangent);
        if (!d.endTangent.isZeroLength()) vector(out, 13, d.endTangent);
        for (double k : d.knots) out.real(40, k);
        for (double w : d.weights) out.real(41, w);
        for (const auto& c : d.controlPoints) point(out, 10, c);
        for (const auto& f : d.fitPoints) point(out, 11, f);
    } else if (auto* h = AcDbHatch::cast(&e)) {
        writeHatch(*h, out);
    }
}

// The record's handle and, for an entity, its owner are dropped because writeKept supplies both.
// The owner is the first 330 outside a 102 section; a 330 inside one is another reference and is
// kept. Other records keep their owner among the groups. Each ref starts out null.
qv::db::KeptRecord keptRecord(const std::string& type, const std::vector<Group>& groups, bool forEntity) {
    qv::db::KeptRecord r;
    r.type = type;
    int depth = 0;  // inside a 102 section
    bool ownerSeen = !forEntity;
    for (const auto& g : groups) {
        // A 102 whose value begins with a brace opens a section and any other closes one; a stray
        // closing group cannot take the depth below 0.
        if (g.code == 102) depth = !g.value.empty() && g.value[0] == '{' ? depth + 1 : std::max(0, depth - 1);
        if (g.code == 5) continue;
        if (g.code == 330 && depth == 0 && !ownerSeen) {
            ownerSeen = true;
            continue;
        }
        r.groups.push_back({g.code, g.value, AcDbObjectId::kNull});
    }
    return r;
}

// With owner set, the given owner is written after the leading 102 sections. Without it, the first
// 330 outside a section is the owner, and root replaces it if its object is gone. With entity set,
// layer and colour come from the live entity, so edits made since loading are saved.
void writeKept(const qv::db::KeptRecord& r, std::uint64_t handle, const std::uint64_t* owner, const AcDbEntity* entity,
               const AcDbDatabase& database, Out& out, std::uint64_t root) {
    out.item(0, r.type);
    out.handle(5, handle);
    std::size_t i = 0;
    if (owner) {
        // The 102 sections come before the owner.
        for (int d = 0; i < r.groups.size() && (r.groups[i].code == 102 || d > 0); ++i) {
            const auto& g = r.groups[i];
            if (g.code == 102) d = !g.value.empty() && g.value[0] == '{' ? d + 1 : std::max(0, d - 1);
            if (g.code == 102) out.item(102, g.value);
            else out.handle(g.code, g.ref.isValid() && g.ref.database() == &database && !g.ref.isErased() ? g.ref.handle() : 0);
        }
        out.handle(330, *owner);
    }
    bool colourWritten = false;
    int depth = 0;  // inside a 102 section
    // When the owner has been written above, no later 330 may count as one, and a dead reference
    // then becomes 0 and not root.
    bool ownerSeen = owner != nullptr;
    for (; i < r.groups.size(); ++i) {
        const auto& g = r.groups[i];
        if (g.code == 102) depth = !g.value.empty() && g.value[0] == '{' ? depth + 1 : std::max(0, depth - 1);
        if (qv::db::isReferenceCode(g.code)) {
            const bool live = g.ref.isValid() && g.ref.database() == &database && !g.ref.isErased();
            const bool isOwner = g.code == 330 && depth == 0 && !ownerSeen;
            ownerSeen = ownerSeen || isOwner;
            out.handle(g.code, live ? g.ref.handle() : isOwner ? root : 0);
        } else if (entity && g.code == 8) {
            out.item(8, entity->layer());
            // 256 means by layer, which is expressed by writing no 62. The flag keeps the colour
            // to one group whichever of 8 and 62 comes first: with 8 first, the colour goes out
            // here and the kept 62 is skipped.
            if (entity->colorIndex() != 256 && !colourWritten) {
                out.integer(62, entity->colorIndex());
                colourWritten = true;
            }
        } else if (entity && g.code == 62) {
            // The stored value is never copied: an entity that is now by layer loses its old 62.
            if (!colourWritten && entity->colorIndex() != 256) out.integer(62, entity->colorIndex());
            colourWritten = true;
        } else {
            out.item(g.code, g.value);
        }
    }
}

}  // namespace qv::dxf
