/*
 * Turns drawn entities into plan geometry and tests it against windows, fences and pick points to
 * build numbered lists of entity ids. A request goes from acedSSGet through parseFilter to collect
 * or interactive, and the ids found end in makeSet, which files them in a process-wide store. The
 * length, name, add, delete and free calls look that store up through findSet. Points given by
 * callers or scripts are in user coordinates and pass through worldOf before they meet a shape,
 * which is in world plan. A set stays in the store until acedSSFree erases it.
 */
#include "platform/host/selection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbkept.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/editor.h"
#include "platform/host/gi.h"
#include "platform/host/scripted_input.h"
#include "platform/host/ucs.h"

using qv::input::Answer;
using qv::input::AnswerKind;

namespace qv::selection {
namespace {

// Geometry closer than this touches.
constexpr double kTouch = 1e-8;
// A chord's middle lies inside the true circle by radius * (1 - cos(pi / 64)), about 0.0012 of the
// radius: 0.12 units at radius 100. Fewer sides would make picks and window edges near a large
// circle less exact.
constexpr int kCircleSides = 64;
// Selection-set names: {serial, kSetTag}; entity names never carry this tag.
constexpr long kSetTag = 0x53534554;

using Segment = std::pair<AcGePoint2d, AcGePoint2d>;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are in line. For o (0,0), a (1,0), b (0,1) it gives 1.
double cross(const AcGePoint2d& o, const AcGePoint2d& a, const AcGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Projects p on the segment's line and clamps the foot to the segment. For p (5,3) and the segment
// (0,0)-(4,0), t is 20/16 = 1.25, clamped to 1, so the distance is measured to (4,0): about 3.16.
double pointSegmentDistance(const AcGePoint2d& p, const Segment& s) {
    double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y;
    double len2 = dx * dx + dy * dy;
    // A zero-length segment, which shapeOf makes for a single point, has no direction; t = 0
    // avoids the division by zero and measures to that point.
    double t = len2 > 0.0 ? ((p.x - s.first.x) * dx + (p.y - s.first.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (s.first.x + t * dx), p.y - (s.first.y + t * dy));
}

// The sign test finds a true crossing, where the ends of either segment lie on opposite sides of
// the other. It is strict, so segments that meet at an end or overlap in line fall to the four
// end-to-segment distances below.
bool segmentsTouch(const Segment& a, const Segment& b) {
    double d1 = cross(a.first, a.second, b.first), d2 = cross(a.first, a.second, b.second);
    double d3 = cross(b.first, b.second, a.first), d4 = cross(b.first, b.second, a.second);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return pointSegmentDistance(b.first, a) <= kTouch ||
           pointSegmentDistance(b.second, a) <= kTouch ||
           pointSegmentDistance(a.first, b) <= kTouch ||
           pointSegmentDistance(a.second, b) <= kTouch;
}

// The modulo joins the last point back to the first, so an outline is stored without repeating its
// start. An empty outline gives no edges.
std::vector<Segment> edgesOf(const std::vector<AcGePoint2d>& outline) {
    std::vector<Segment> out;
    for (std::size_t i = 0; i < outline.size(); ++i)
        out.emplace_back(outline[i], outline[(i + 1) % outline.size()]);
    return out;
}

// Inside a closed outline, its edges included.
bool insideOutline(const AcGePoint2d& p, const std::vector<AcGePoint2d>& outline) {
    // Counts the edges crossed by a ray running from p towards larger x; an odd count means
    // inside. The boundary is tested first because the ray count alone gives no dependable answer
    // for a point on an edge.
    bool in = false;
    for (const auto& e : edgesOf(outline)) {
        if (pointSegmentDistance(p, e) <= kTouch)
            return true;
        const auto &a = e.first, &b = e.second;
        // The unequal comparisons leave out horizontal edges, so b.y - a.y is not zero here, and
        // they count a corner shared by two edges consistently. For the square (0,0)-(4,4) and p
        // (1,2), the edge at x = 4 flips the flag and the edge at x = 0 does not: inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Every segment of the shape, text boxes' edges included.
template <class F>
bool anySegment(const Shape& shape, F f) {
    // Stops at the first segment for which f returns true. distanceTo relies on the other side of
    // this: its f returns false so that the walk covers the whole shape.
    for (const auto& s : shape.segments)
        if (f(s))
            return true;
    for (const auto& area : shape.areas)
        for (const auto& e : edgesOf(area))
            if (f(e))
                return true;
    return false;
}

AcGePoint2d plan(const AcGePoint3d& p) {
    return {p.x, p.y};
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The host's wildcard match: "*" any run, "?" one character, "," between alternatives.
bool wildMatch(const char* pattern, const char* text) {
    if (*pattern == '\0')
        return *text == '\0';
    // The star is tried as an empty run first, then made to swallow one character and tried again.
    // It comes before the end-of-text test so that a trailing star still matches: "LINE*" accepts
    // "LINE".
    if (*pattern == '*')
        return wildMatch(pattern + 1, text) || (*text && wildMatch(pattern, text + 1));
    if (*text == '\0')
        return false;
    if (*pattern == '?' || *pattern == *text)
        return wildMatch(pattern + 1, text + 1);
    return false;
}

// Splits the list at its commas and accepts on the first alternative that matches. For "LINE,ARC"
// the pieces start at 0 and 5. Both arguments must be in upper case already, since wildMatch
// compares characters exactly.
bool nameMatches(const std::string& patterns, const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = patterns.find(',', start);
        std::string one =
            patterns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (wildMatch(one.c_str(), name.c_str()))
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

// A parsed filter: the DXF-name and layer-name patterns it asks for (empty: no condition). The
// answer for a class is remembered, so that a selection over a large drawing matches each class
// once; layers are matched once each too.
struct Filter {
    // One string per filter item, upper-cased by parseFilter. Commas inside a string mean "or",
    // separate strings mean "and": the items "L*" and "*E" together accept LINE but refuse CIRCLE.
    std::vector<std::string> names;
    std::vector<std::string> layers;
    // Mutable so that the const tests can fill them. The remembered answers hold for the patterns
    // in place at the time, so the pattern lists must be complete before the first entity is
    // tested.
    mutable std::unordered_map<const AcRxClass*, bool> byClass;
    mutable std::unordered_map<const qv::db::ObjectSlot*, bool> byLayer;

    static bool matchesAll(const std::vector<std::string>& patterns, const std::string& text) {
        std::string name = upper(text);
        for (const auto& n : patterns)
            if (!nameMatches(n, name))
                return false;
        return true;
    }
    bool typeAccepts(AcDbEntity* e) const {
        if (names.empty())
            return true;
        // A proxy answers with the type it stands for, so it is matched on its own.
        if (auto* proxy = AcDbProxyEntity::cast(e))
            return matchesAll(names, proxy->originalDxfName());
        if (auto* kept = AcDbKeptEntity::cast(e))
            return matchesAll(names, kept->qvType());
        // The cache is keyed by class, which works because the DXF name here comes from the class
        // alone. Proxies and kept entities are handled above it: two objects of one such class can
        // stand for different types.
        const AcRxClass* cls = e->isA();
        auto it = byClass.find(cls);
        if (it != byClass.end())
            return it->second;
        bool ok = matchesAll(names, cls ? cls->dxfName() : "");
        byClass.emplace(cls, ok);
        return ok;
    }
    bool layerAccepts(AcDbEntity* e) const {
        if (layers.empty())
            return true;
        // The layer's slot is the key, so the layer name is fetched and matched just for the first
        // entity met on that layer.
        const qv::db::ObjectSlot* layer = e->layerId().slot();
        auto it = byLayer.find(layer);
        if (it != byLayer.end())
            return it->second;
        bool ok = matchesAll(layers, e->layer());
        byLayer.emplace(layer, ok);
        return ok;
    }
    bool accepts(AcDbEntity* e) const { return typeAccepts(e) && layerAccepts(e); }
};

// A null filter leaves both lists empty, which accepts every entity. A group 0 or 8 item whose
// string is null is refused with the same message as an unknown group.
bool parseFilter(const resbuf* filter, Filter& out) {
    for (const resbuf* rb = filter; rb; rb = rb->rbnext) {
        if ((rb->restype == 0 || rb->restype == RTDXF0) && rb->resval.rstring) {
            out.names.push_back(upper(rb->resval.rstring));
            continue;
        }
        if (rb->restype == 8 && rb->resval.rstring) {
            out.layers.push_back(upper(rb->resval.rstring));
            continue;
        }
        qv::cmdline::write("\n; error: the selection filter group " + std::to_string(rb->restype) +
                           " is not supported (only the entity type, group 0, and the layer, group 8)\n");
        return false;
    }
    return true;
}

// The resident entity of an id, or NULL for an erased or missing one.
AcDbEntity* residentEntity(const AcDbObjectId& id) {
    // The order matters: the slot is dereferenced only after the id is known to be valid. Sets
    // hold ids, not pointers, so an entity may have been erased since its id was stored.
    if (!id.isValid() || id.isErased() || id.slot()->object == nullptr)
        return nullptr;
    return AcDbEntity::cast(id.slot()->object);
}

// Drawing needs the entity open for read. The shape is a copy and stays usable after the read
// ends.
Shape shapeWithRead(AcDbEntity* e) {
    e->qvBeginRead();
    Shape s = shapeOf(e);
    e->qvEndRead();
    return s;
}

struct SetStore {
    // Serial number to members, in selection order. Serials count up and are not reused, so the
    // name of a freed set does not come to mean a later set.
    std::map<long, std::vector<AcDbObjectId>> sets;
    long next = 1;
};
SetStore& store() {
    static SetStore s;
    return s;
}

// The pointer leads into the map itself: adding other sets leaves it valid, erasing this set does
// not. A null name, a foreign tag and a freed serial all give NULL, which the callers turn into
// RTERROR.
std::vector<AcDbObjectId>* findSet(const ads_name name) {
    if (name == nullptr || name[1] != kSetTag)
        return nullptr;
    auto it = store().sets.find(name[0]);
    return it == store().sets.end() ? nullptr : &it->second;
}

// A new set of the ids; an empty one only when asked (ssadd makes them, a selection does not).
int makeSet(std::vector<AcDbObjectId> ids, ads_name out, bool allowEmpty = false) {
    // Returns before a serial is taken or out is written, so a selection that found nothing leaves
    // the caller's name as it was and nothing to free.
    if (ids.empty() && !allowEmpty)
        return RTERROR;
    long serial = store().next++;
    store().sets.emplace(serial, std::move(ids));
    out[0] = serial;
    out[1] = kSetTag;
    return RTNORM;
}

AcGePoint3d worldOf(const AcGePoint3d& ucsPoint) {
    // transformBy changes the point it is called on, hence the copy.
    return AcGePoint3d(ucsPoint).transformBy(qv::ucs::current());
}

AcGePoint3d pointOf(const double* p) {
    return AcGePoint3d(p[0], p[1], p[2]);
}

// The fence of a result-buffer point list, in world plan; false when an item is not a point.
bool fenceOf(const resbuf* points, std::vector<AcGePoint2d>& fence) {
    for (const resbuf* rb = points; rb; rb = rb->rbnext) {
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT)
            return false;
        // An RTPOINT item carries no z of its own, so 0 is used. The z matters before plan drops
        // it: in a tilted user coordinate system it shifts the world x and y.
        AcGePoint3d p(rb->resval.rpoint[0], rb->resval.rpoint[1],
                      rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
        fence.push_back(plan(worldOf(p)));
    }
    return fence.size() >= 2;
}

// The entities of the candidates (newest first) that pass the filter and the geometric test.
template <class Test>
std::vector<AcDbObjectId> collect(AcDbDatabase* db, const Filter& filter, Test test) {
    std::vector<AcDbObjectId> out;
    for (const auto& id : layoutEntities(db)) {
        // The filter runs before the geometric test because the window and fence tests draw the
        // entity, the costly step.
        AcDbEntity* e = residentEntity(id);
        if (e && filter.accepts(e) && test(e))
            out.push_back(id);
    }
    return out;
}

// What one geometric selection answer (window, crossing, fence) selects.
bool selectByAnswer(AcDbDatabase* db, const Filter& filter, const Answer& a,
                    std::vector<AcDbObjectId>& found) {
    std::string how = upper(a.text);
    std::vector<AcGePoint2d> pts;
    // Pairs the numbers as x y points for the fence. An odd number left at the end is skipped here
    // and makes the fence check below fail.
    for (std::size_t i = 0; i + 1 < a.numbers.size(); i += 2)
        pts.push_back(plan(worldOf(AcGePoint3d(a.numbers[i], a.numbers[i + 1], 0.0))));
    if ((how == "W" || how == "C") && a.numbers.size() == 4) {
        // windowOf gets the untransformed corners because it has to complete the rectangle in user
        // coordinates first; passing points from pts would transform them twice.
        auto window = windowOf(AcGePoint3d(a.numbers[0], a.numbers[1], 0),
                               AcGePoint3d(a.numbers[2], a.numbers[3], 0));
        bool crossing = how == "C";
        found = collect(db, filter, [&](AcDbEntity* e) {
            Shape s = shapeWithRead(e);
            return crossing ? crosses(s, window) : inside(s, window);
        });
        return true;
    }
    if (how == "F" && a.numbers.size() >= 4 && a.numbers.size() % 2 == 0) {
        found =
            collect(db, filter, [&](AcDbEntity* e) { return meetsFence(shapeWithRead(e), pts); });
        return true;
    }
    qv::input::reportMismatch(
        "acedSSGet", "a selection \"W\" or \"C\" x1 y1 x2 y2, or \"F\" x1 y1 x2 y2 ...", a);
    return false;
}

// The interactive selection: answers until Enter. RTCAN drops everything.
int interactive(AcDbDatabase* db, const Filter& filter, const char* addPrompt,
                const char* removePrompt, bool single, std::vector<AcDbObjectId>& chosen) {
    // Stays in force across answers until a keyword changes it: after "R", later picks and windows
    // take entities out until "A" comes.
    bool removing = false;
    for (;;) {
        qv::input::recordPrompt(removing ? removePrompt : addPrompt);
        auto next = qv::input::pop();
        // An exhausted queue ends the loop here, so a script without a closing Enter gives RTCAN
        // rather than waiting for more. The caller then returns without making a set, and what was
        // chosen so far is dropped.
        if (!next || next->kind == AnswerKind::Cancel) {
            qv::editor::echo("*Cancel*");
            return RTCAN;
        }
        const Answer& a = *next;
        std::vector<AcDbObjectId> found;
        switch (a.kind) {
            case AnswerKind::Enter:
                // This is RTNORM even when nothing was chosen; makeSet then turns the empty list
                // into RTERROR.
                return RTNORM;
            case AnswerKind::Keyword: {
                std::string k = upper(a.text);
                if (k == "R" || k == "REMOVE")
                    removing = true;
                else if (k == "A" || k == "ADD")
                    removing = false;
                else
                    qv::cmdline::write("\n*Invalid selection*");
                // Goes straight to the next prompt, past the "found" line and the single-answer
                // exit, so a keyword does not use up the one answer of ":S".
                continue;
            }
            case AnswerKind::Entity:
            case AnswerKind::Point: {
                AcDbObjectId id;
                // A name takes precedence over coordinates. A name that does not resolve ends the
                // selection, while a point that hits nothing just reports "0 found".
                if (a.ename) {
                    long name[2] = {static_cast<long>((*a.ename)[0]),
                                    static_cast<long>((*a.ename)[1])};
                    if (acdbGetObjectId(id, name) != Acad::eOk || residentEntity(id) == nullptr) {
                        qv::cmdline::write(
                            "\n; bad scripted answer for acedSSGet: the entity name is not that of "
                            "an entity of the drawing\n");
                        return RTCAN;
                    }
                } else if (a.numbers.size() >= 2) {
                    AcGePoint3d w = worldOf(AcGePoint3d(a.numbers[0], a.numbers[1], 0.0));
                    id = entityAt(db, plan(w), qv::editor::pickAperture());
                }
                AcDbEntity* e = residentEntity(id);
                // The filter applies to direct picks too; an entity it refuses counts as not
                // found.
                if (e && filter.accepts(e))
                    found.push_back(id);
                break;
            }
            case AnswerKind::Selection:
                if (!selectByAnswer(db, filter, a, found))
                    return RTCAN;
                break;
            default:
                qv::input::reportMismatch("acedSSGet",
                                          "an entity pick, a selection, a keyword or Enter", a);
                return RTCAN;
        }
        // Keeps chosen free of duplicates and in the order of picking. With A, B chosen and B, C
        // found, adding gives A, B, C and removing gives A. The count printed below is of what was
        // found, so both cases print "2 found".
        for (const auto& id : found) {
            auto at = std::find(chosen.begin(), chosen.end(), id);
            if (removing && at != chosen.end())
                chosen.erase(at);
            if (!removing && at == chosen.end())
                chosen.push_back(id);
        }
        qv::cmdline::write("\n" + std::to_string(found.size()) + " found");
        // A miss also counts as the single answer: the list stays empty and acedSSGet ends with
        // RTERROR.
        if (single)
            return RTNORM;
    }
}

}  // namespace

Shape shapeOf(AcDbEntity* entity) {
    Shape shape;
    if (entity == nullptr)
        return shape;
    // The shape is built from the primitives the entity draws, not from its own data, so one
    // routine serves all entity types. An entity that draws nothing gives an empty shape, which no
    // window or fence selects.
    for (const auto& p : qv::gi::record(entity)) {
        switch (p.kind) {
            case qv::gi::Primitive::Kind::Polyline:
                if (p.filled)
                    break;  // a fill is selected by its outline, drawn too
                // A polyline of one point has no pieces for the loop below, so it becomes a
                // zero-length segment that can still be picked or windowed.
                if (p.points.size() == 1)
                    shape.segments.emplace_back(plan(p.points[0]), plan(p.points[0]));
                for (std::size_t i = 1; i < p.points.size(); ++i)
                    shape.segments.emplace_back(plan(p.points[i - 1]), plan(p.points[i]));
                break;
            case qv::gi::Primitive::Kind::Circle: {
                // Builds two unit axes in the circle's own plane, with z standing in for a missing
                // normal. A tilted circle therefore comes out as an ellipse in plan.
                AcGeVector3d n = p.normal.isZeroLength() ? AcGeVector3d::kZAxis : p.normal.normal();
                AcGeVector3d x = n.perpVector().normal();
                AcGeVector3d y = n.crossProduct(x);
                AcGePoint2d prev = plan(p.points[0] + x * p.radius);
                // Runs up to and including kCircleSides so that the last chord returns to the
                // starting point. Step 16 is a quarter turn, at the centre plus y times the
                // radius.
                for (int i = 1; i <= kCircleSides; ++i) {
                    double a = 2.0 * M_PI * i / kCircleSides;
                    AcGePoint2d next = plan(p.points[0] + x * (p.radius * std::cos(a)) +
                                            y * (p.radius * std::sin(a)));
                    shape.segments.emplace_back(prev, next);
                    prev = next;
                }
                break;
            }
            case qv::gi::Primitive::Kind::Text: {
                if (p.text.empty())
                    break;
                AcGeVector3d up = p.normal.crossProduct(p.direction);
                if (!up.isZeroLength())
                    up.normalize();
                // An estimate, with no font measured: 0.6 of the height per character. Four
                // characters of height 2.5 and width factor 1 give a box 6 wide.
                double w = p.height * 0.6 * p.widthFactor * static_cast<double>(p.text.size());
                const AcGePoint3d& at = p.points[0];
                // The corners go round the box in order, starting at the text position; edgesOf
                // and insideOutline need them in that order.
                shape.areas.push_back({plan(at), plan(at + p.direction * w),
                                       plan(at + p.direction * w + up * p.height),
                                       plan(at + up * p.height)});
                break;
            }
        }
    }
    return shape;
}

bool crosses(const Shape& shape, const std::vector<AcGePoint2d>& window) {
    auto edges = edgesOf(window);
    bool hit = anySegment(shape, [&](const Segment& s) {
        // An end inside the window settles most of it cheaply. A segment passing right through has
        // both ends outside, so the window's edges must be tested as well.
        if (insideOutline(s.first, window) || insideOutline(s.second, window))
            return true;
        for (const auto& e : edges)
            if (segmentsTouch(s, e))
                return true;
        return false;
    });
    if (hit)
        return true;
    // A window wholly inside a text box.
    for (const auto& area : shape.areas)
        if (insideOutline(window[0], area))
            return true;
    return false;
}

bool inside(const Shape& shape, const std::vector<AcGePoint2d>& window) {
    // Without this an entity that draws nothing would pass, since no segment of it lies outside.
    if (shape.empty())
        return false;
    // Testing the two ends is enough because the window is convex: a segment between two inside
    // points cannot leave it.
    return !anySegment(shape, [&](const Segment& s) {
        return !insideOutline(s.first, window) || !insideOutline(s.second, window);
    });
}

// The area test catches a fence piece lying wholly within a text box, where no edges meet. The
// last fence point needs no such test: if it alone is inside, the last piece crosses the box's
// edge.
bool meetsFence(const Shape& shape, const std::vector<AcGePoint2d>& fence) {
    for (std::size_t i = 1; i < fence.size(); ++i) {
        Segment f(fence[i - 1], fence[i]);
        if (anySegment(shape, [&](const Segment& s) { return segmentsTouch(s, f); }))
            return true;
        for (const auto& area : shape.areas)
            if (insideOutline(f.first, area))
                return true;
    }
    return false;
}

std::vector<AcGePoint2d> windowOf(const AcGePoint3d& c1, const AcGePoint3d& c2) {
    // The other two corners are completed in user coordinates, before the transform, so that the
    // window follows the user axes when they are rotated. (0,0) and (4,3) give (0,0), (4,0),
    // (4,3), (0,3), in order round the rectangle.
    AcGePoint3d corners[4] = {c1, AcGePoint3d(c2.x, c1.y, c1.z), c2, AcGePoint3d(c1.x, c2.y, c1.z)};
    std::vector<AcGePoint2d> out;
    for (const auto& c : corners) out.push_back(plan(worldOf(c)));
    return out;
}

double distanceTo(const Shape& shape, const AcGePoint2d& point) {
    // Areas come first: a point in the middle of a text box is a direct hit, although the box's
    // edges may be far away.
    for (const auto& area : shape.areas)
        if (insideOutline(point, area))
            return 0.0;
    double best = std::numeric_limits<double>::max();
    anySegment(shape, [&](const Segment& s) {
        best = std::min(best, pointSegmentDistance(point, s));
        return false;
    });
    return best;
}

std::vector<AcDbObjectId> layoutIds(AcDbDatabase* db) {
    std::vector<AcDbObjectId> layouts;
    if (db == nullptr || !db->qvHasDefaultDrawing())
        return layouts;
    // Goes to the resident table object through its slot; a table that is not there gives an empty
    // list, so callers see a drawing without layouts.
    auto* table = AcDbBlockTable::cast(db->blockTableId().slot() ? db->blockTableId().slot()->object
                                                                 : nullptr);
    if (table == nullptr)
        return layouts;
    layouts.push_back(db->modelSpaceId());
    AcDbObjectId paper;
    table->qvBeginRead();
    // The comparison keeps model space from being listed twice, which would make its entities
    // appear twice in a selection.
    if (table->getAt(ACDB_PAPER_SPACE, paper) == Acad::eOk && paper != layouts[0])
        layouts.push_back(paper);
    table->qvEndRead();
    return layouts;
}

std::vector<AcDbObjectId> layoutEntities(AcDbDatabase* db) {
    std::vector<AcDbObjectId> out;
    for (const auto& layoutId : layoutIds(db)) {
        if (!layoutId.isValid() || layoutId.slot()->object == nullptr)
            continue;
        auto* record = AcDbBlockTableRecord::cast(layoutId.slot()->object);
        if (record == nullptr)
            continue;
        const auto& ids = record->qvEntities();
        // Walks each record backwards for the newest-first order. Model space entities come before
        // those of paper space, whatever their age.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (!it->isErased())
                out.push_back(*it);
    }
    return out;
}

AcDbObjectId entityAt(AcDbDatabase* db, const AcGePoint2d& point, double aperture) {
    AcDbObjectId best;
    // Starting at the aperture makes it the limit for the first hit and the best distance the
    // limit afterwards.
    double bestDistance = aperture;
    if (db == nullptr)
        return best;
    AcDbObjectId model = db->modelSpaceId();
    for (const auto& id : layoutEntities(db)) {
        AcDbEntity* e = residentEntity(id);
        // layoutEntities also returns paper space, whose coordinates have nothing to do with a
        // pick in model space.
        if (e == nullptr || e->ownerId() != model)
            continue;
        double d = distanceTo(shapeWithRead(e), point);
        // The strict comparison leaves a tie with the entity met first, the newest. The second
        // condition admits a first hit exactly at the limit: with aperture 0.5 a distance of 0.5
        // is accepted once, and a later 0.5 does not replace it.
        if (d < bestDistance || (best.isNull() && d <= aperture)) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

int openSetCount() {
    return static_cast<int>(store().sets.size());
}

bool members(const ads_name set, std::vector<AcDbObjectId>& out) {
    auto* ids = findSet(set);
    if (ids == nullptr)
        return false;
    // A copy, so the caller's list is not affected by later changes to the set or by freeing it.
    out = *ids;
    return true;
}

}  // namespace qv::selection

int acedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter,
              ads_name set) {
    using namespace qv::selection;
    if (set == nullptr)
        return RTERROR;
    // The filter is parsed before the mode is looked at, so a refused filter takes no scripted
    // answers and prints no prompt.
    Filter parsed;
    if (!parseFilter(filter, parsed))
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // A null mode becomes the empty string and so the interactive selection. One leading
    // underscore is dropped and case is ignored: "_c" is read as "C".
    std::string m = mode ? mode : "";
    if (!m.empty() && m[0] == '_')
        m.erase(0, 1);
    m = upper(m);
    std::vector<AcDbObjectId> found;
    if (m == "X") {
        found = collect(db, parsed, [](AcDbEntity*) { return true; });
    } else if (m == "C" || m == "W") {
        if (pt1 == nullptr || pt2 == nullptr)
            return RTERROR;
        auto window = windowOf(pointOf(static_cast<const double*>(pt1)),
                               pointOf(static_cast<const double*>(pt2)));
        bool crossing = m == "C";
        found = collect(db, parsed, [&](AcDbEntity* e) {
            Shape s = shapeWithRead(e);
            return crossing ? crosses(s, window) : inside(s, window);
        });
    } else if (m == "F") {
        std::vector<AcGePoint2d> fence;
        if (!fenceOf(static_cast<const resbuf*>(pt1), fence)) {
            qv::cmdline::write("\n; error: a fence needs a list of at least two points\n");
            return RTERROR;
        }
        found =
            collect(db, parsed, [&](AcDbEntity* e) { return meetsFence(shapeWithRead(e), fence); });
    } else if (m.empty() || m == ":$" || m == ":S" || m == ":$:S" || m == ":S:$") {
        // ":$" gives the prompts, ":S" asks for a single selection; the two combine.
        const char* addPrompt = "\nSelect objects: ";
        const char* removePrompt = "\nRemove objects: ";
        const bool single = m.find(":S") != std::string::npos;
        if (m.find(":$") != std::string::npos) {
            // In this mode pt1 is not a point but an array of two strings. A null entry keeps the
            // default prompt; a null array is an error.
            auto prompts = static_cast<const char* const*>(pt1);
            if (prompts == nullptr)
                return RTERROR;
            if (prompts[0])
                addPrompt = prompts[0];
            if (prompts[1])
                removePrompt = prompts[1];
        }
        int rc = interactive(db, parsed, addPrompt, removePrompt, single, found);
        // RTCAN reaches the caller unchanged, so a cancel can be told from an empty selection,
        // which is RTERROR.
        if (rc != RTNORM)
            return rc;
    } else {
        qv::cmdline::write("\n; error: the selection mode \"" + m + "\" is not supported\n");
        return RTERROR;
    }
    return makeSet(std::move(found), set);
}

int acedSSLength(const ads_name set, long* length) {
    auto* ids = qv::selection::findSet(set);
    if (ids == nullptr || length == nullptr)
        return RTERROR;
    *length = static_cast<long>(ids->size());
    return RTNORM;
}

int acedSSName(const ads_name set, long index, ads_name entity) {
    auto* ids = qv::selection::findSet(set);
    // Indices run from 0 to length - 1. The range is checked while index is still signed, since a
    // negative one would turn into a huge position in the cast below.
    if (ids == nullptr || entity == nullptr || index < 0 || index >= static_cast<long>(ids->size()))
        return RTERROR;
    return acdbGetAdsName(entity, (*ids)[static_cast<std::size_t>(index)]) == Acad::eOk ? RTNORM
                                                                                        : RTERROR;
}

int acedSSFree(const ads_name set) {
    if (qv::selection::findSet(set) == nullptr)
        return RTERROR;
    // From here on the name is unknown to findSet, and freeing it a second time gives RTERROR.
    qv::selection::store().sets.erase(set[0]);
    return RTNORM;
}

int acedSSAdd(const ads_name entity, const ads_name set, ads_name result) {
    using namespace qv::selection;
    if (result == nullptr)
        return RTERROR;
    AcDbObjectId id;
    // Checked before a set is made or changed, so a bad entity name leaves no new set behind.
    if (entity != nullptr &&
        (acdbGetObjectId(id, entity) != Acad::eOk || residentEntity(id) == nullptr))
        return RTERROR;
    if (set == nullptr) {
        std::vector<AcDbObjectId> ids;
        if (entity != nullptr)
            ids.push_back(id);
        return makeSet(std::move(ids), result, true);
    }
    auto* ids = findSet(set);
    if (ids == nullptr)
        return RTERROR;
    // Adding a member again is not an error: the set keeps its order and length and the call still
    // returns RTNORM.
    if (entity != nullptr && std::find(ids->begin(), ids->end(), id) == ids->end())
        ids->push_back(id);
    result[0] = set[0];
    result[1] = set[1];
    return RTNORM;
}

// Unlike acedSSAdd, this makes no residentEntity check of its own; membership in the set decides.
int acedSSDel(const ads_name entity, const ads_name set) {
    auto* ids = qv::selection::findSet(set);
    AcDbObjectId id;
    if (ids == nullptr || entity == nullptr || acdbGetObjectId(id, entity) != Acad::eOk)
        return RTERROR;
    auto at = std::find(ids->begin(), ids->end(), id);
    if (at == ids->end())
        return RTERROR;
    // Later members move down one place: after B leaves A, B, C, index 1 names C. Taking out the
    // last member leaves an empty set that still exists and still has to be freed.
    ids->erase(at);
    return RTNORM;
}
