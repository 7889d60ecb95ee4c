/*
 * Gives the drawing entities (lines, circles, polylines, text, leaders, attributes and block
 * references) their values, drawing, grips, snaps, transforms and filing. Getters and setters
 * check that the object is open before they use its members. Drawing, measuring and exploding
 * share helpers such as qvPath, qvLines and blockTransform, so a change there shows in several
 * results. A 2D polyline owns its vertices and a block reference its attributes: they are filed
 * inside the parent and deleted with it. Rotations are measured in the plane that planeAxes
 * derives from the normal. dwgInFields must read what dwgOutFields writes, in the same order.
 */
#include "platform/host/dbents.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbLine, AcDbCurve, "LINE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, "CIRCLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, "LWPOLYLINE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDb2dVertex, AcDbEntity, "VERTEX", "")
ACRX_DXF_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, "POLYLINE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbText, AcDbEntity, "TEXT", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbMText, AcDbEntity, "MTEXT", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbLeader, AcDbCurve, "LEADER", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, "ATTDEF", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbAttribute, AcDbText, "ATTRIB", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, "INSERT", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbProxyEntity, AcDbEntity, "ACAD_PROXY_ENTITY", "")

namespace qv::db {

// Builds a right-handed pair of axes for the plane of normal, by the arbitrary axis rule of DXF.
// For (0,0,1) the result is X and Y; for (1,0,0) it is Y and Z. A zero normal counts as Z. Stored
// rotations are measured from xAxis, so a change here would turn existing text and block
// references.
void planeAxes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis) {
    AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
    // Close to Z the product of Z with n would shrink towards zero length and give no usable
    // direction, so the world Y axis takes its place when both x and y are under 1/64.
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
        xAxis = AcGeVector3d::kYAxis.crossProduct(n).normal();
    else
        xAxis = AcGeVector3d::kZAxis.crossProduct(n).normal();
    yAxis = n.crossProduct(xAxis).normal();
}

}  // namespace qv::db

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPolylineArcSteps = 32;  // points of a whole turn of a polyline's bulge arcs
// Shared with AcDbMText so that single-line and multi-line text are measured alike.
constexpr double kCharWidth = AcDbMText::kCharWidth;

// --- sub-entities that their parent holds (the vertices of a polyline, the attributes of a
// reference) -----------------------------------------------------------------------------------

// Deletes a sub-entity; its id, if it had one, reads as erased from then on.
void destroySubEntity(AcDbEntity* entity) {
    // The slot stays after the entity is gone. It is emptied before the delete, so that an id
    // still held elsewhere finds a null object and not freed memory.
    if (entity->slot()) {
        entity->slot()->object = nullptr;
        entity->slot()->erased = true;
    }
    delete entity;
}

// Empties the list as well, so no pointer to a deleted entity stays behind and a second call finds
// nothing to do.
template <typename T>
void destroySubEntities(std::vector<T*>& entities) {
    for (auto* e : entities) destroySubEntity(e);
    entities.clear();
}

template <typename T>
std::vector<AcDbObject*> asObjects(const std::vector<T*>& entities) {
    return std::vector<AcDbObject*>(entities.begin(), entities.end());
}

// Reads count sub-entities of type T, each from its own fields, into the parent's list (which
// the caller has emptied); in the parent's database they become resident too.
template <typename T>
Acad::ErrorStatus readSubEntities(AcDbDwgFiler* f, Adesk::Int32 count, std::vector<T*>& entities,
                                  AcDbEntity* parent) {
    for (Adesk::Int32 i = 0; i < count; ++i) {
        auto* e = new T();
        // The entity that failed is not in the list yet, so it is deleted here; those read before
        // it stay in the list and go with the parent.
        if (Acad::ErrorStatus es = e->dwgInFields(f); es != Acad::eOk) {
            delete e;
            return es;
        }
        entities.push_back(e);
        if (parent->database()) parent->database()->qvAddSubObject(e, parent);
    }
    // A count of 0 comes straight to this line and returns the filer's own state.
    return f->filerStatus();
}

using qv::db::planeAxes;

// Unit vector at an angle in radians from the plane's x axis. With normal Z, rotation 0 gives
// (1,0,0) and kPi / 2 gives (0,1,0). rotationOf is the inverse.
AcGeVector3d directionOf(double rotation, const AcGeVector3d& normal) {
    AcGeVector3d x, y;
    planeAxes(normal, x, y);
    return x * std::cos(rotation) + y * std::sin(rotation);
}

// The rotation in the plane of normal of a direction.
double rotationOf(const AcGeVector3d& dir, const AcGeVector3d& normal) {
    AcGeVector3d x, y;
    planeAxes(normal, x, y);
    double a = std::atan2(dir.dotProduct(y), dir.dotProduct(x));
    // Negative angles from atan2 are raised by a whole turn, so -kPi / 2 comes out as 3 * kPi / 2.
    // A negative angle very close to zero can round to 2 * kPi itself, which is why several
    // callers compare the result with a whole turn.
    return a < 0 ? a + 2 * kPi : a;
}

// Fewer than two points make no line, so an empty or single-vertex curve draws nothing.
void drawPoints(AcGiWorldDraw* w, const std::vector<AcGePoint3d>& pts, const AcGeVector3d* normal = nullptr) {
    if (pts.size() >= 2) w->geometry().polyline(static_cast<Adesk::UInt32>(pts.size()), pts.data(), normal);
}

// The downcast is unchecked: it relies on qvCopy giving an object of the source's own class.
template <class T>
T* newOf(const T& source) {
    AcDbEntity* copy = source.qvCopy();
    return static_cast<T*>(copy);
}

// Resolves an id to its block record, or to null when the id is invalid, its object is not
// resident or the object is of another class. Callers test the result, so a null id is a normal
// input.
AcDbBlockTableRecord* blockOf(AcDbObjectId id) {
    if (!id.isValid() || !id.slot()->object) return nullptr;
    return AcDbBlockTableRecord::cast(id.slot()->object);
}

}  // namespace

// Past the end this gives the null id, so item() is not asked for a position that does not exist.
AcDbObjectId AcDbObjectIterator::objectId() const {
    return done() ? AcDbObjectId::kNull : item(pos_)->objectId();
}

namespace {
// The memory of the iterator a thread deleted last. Sanitizer builds always allocate, so that a
// use after delete is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseIterators = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseIterators = false;
#else
constexpr bool kReuseIterators = true;
#endif
#else
constexpr bool kReuseIterators = true;
#endif
// Initial-exec: the library is loaded with the program, and a walk asks for it per reference.
// The spare of a thread that ends is not given back (one iterator's memory).
[[gnu::tls_model("initial-exec")]] thread_local void* spareIterator = nullptr;
}  // namespace

// Takes the thread's kept block when there is one and leaves the pointer empty, so a second
// iterator alive at the same time gets memory of its own. The size test keeps a derived class of
// another size away from a block cut for this one.
void* AcDbObjectIterator::operator new(std::size_t size) {
    if (kReuseIterators && size == sizeof(AcDbObjectIterator) && spareIterator != nullptr)
        return std::exchange(spareIterator, nullptr);
    return ::operator new(size);
}

// Keeps the block if the thread holds none, else gives it back to the heap, so a thread holds at
// most one. An iterator deleted on another thread than the one that made it leaves its block
// there, which works because blocks come from the global operator new.
void AcDbObjectIterator::operator delete(void* memory, std::size_t size) noexcept {
    if (kReuseIterators && size == sizeof(AcDbObjectIterator) && spareIterator == nullptr)
        spareIterator = memory;
    else
        ::operator delete(memory);
}

// ===== line =====================================================================================

AcGePoint3d AcDbLine::startPoint() const { assertReadEnabled(); return start_; }
AcGePoint3d AcDbLine::endPoint() const { assertReadEnabled(); return end_; }
AcGeVector3d AcDbLine::normal() const { assertReadEnabled(); return normal_; }

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) { assertWriteEnabled(); start_ = p; return Acad::eOk; }
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) { assertWriteEnabled(); end_ = p; return Acad::eOk; }
// Stores the normal at unit length and keeps the old one when the input has no direction. The
// other setNormal methods follow the same rule.
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

Adesk::Boolean AcDbLine::worldDraw(AcGiWorldDraw* w) {
    AcGePoint3d pts[2] = {start_, end_};
    w->geometry().polyline(2, pts, &normal_);
    return true;
}

void AcDbLine::list() const {
    AcDbEntity::list();
    acutPrintf("%18sfrom point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", start_.x, start_.y, start_.z);
    acutPrintf("%18s  to point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", end_.x, end_.y, end_.z);
    acutPrintf("%18sLength =%10.4f\n", "", start_.distanceTo(end_));
}

// The order start, middle, end is what moveGripPointsAt counts on: its indices are positions in
// this list.
Acad::ErrorStatus AcDbLine::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    points.append(start_);
    points.append(start_ + (end_ - start_) * 0.5);
    points.append(end_);
    return Acad::eOk;
}

// The middle grip carries the whole line, an end grip just its own end: for a line from (0,0) to
// (4,0), index 2 with offset (0,3) leaves the start and puts the end at (4,3). Indices outside 0
// to 2 are passed over.
Acad::ErrorStatus AcDbLine::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i : indices) {
        if (i == 0) start_ += offset;
        else if (i == 1) { start_ += offset; end_ += offset; }
        else if (i == 2) end_ += offset;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getStretchPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    points.append(start_);
    points.append(end_);
    return Acad::eOk;
}

// Index 0 is the start and 1 the end, as getStretchPoints lists them. With both given the line
// moves and keeps its length; contains() makes a repeated index count once.
Acad::ErrorStatus AcDbLine::moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    if (indices.contains(0)) start_ += offset;
    if (indices.contains(1)) end_ += offset;
    return Acad::eOk;
}

// Modes other than end, middle and nearest add no point and still return eOk, so a caller has to
// look at the array to know whether a snap was found.
Acad::ErrorStatus AcDbLine::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d& pick,
                                           const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                           AcDbIntArray&) const {
    assertReadEnabled();
    if (mode == AcDb::kOsModeEnd) { points.append(start_); points.append(end_); }
    else if (mode == AcDb::kOsModeMid) points.append(start_ + (end_ - start_) * 0.5);
    else if (mode == AcDb::kOsModeNear) {
        AcGePoint3d c;
        getClosestPointTo(pick, c);
        points.append(c);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    start_.transformBy(m);
    end_.transformBy(m);
    // transformBy changes the vector in place, so a copy is turned. If the matrix flattens the
    // normal to nothing the old one stays, since a zero vector would define no plane.
    AcGeVector3d n = AcGeVector3d(normal_).transformBy(m);
    if (!n.isZeroLength()) normal_ = n.normal();
    return Acad::eOk;
}

// A line has no simpler parts, so the set gets one copy of the line itself, which then belongs to
// the holder of the set.
Acad::ErrorStatus AcDbLine::explode(AcDbVoidPtrArray& set) const {
    assertReadEnabled();
    set.append(newOf(*this));
    return Acad::eOk;
}

// The base class fields come first, then the line's own in the order dwgOutFields writes them. No
// field names are filed, so the two methods have to change together.
Acad::ErrorStatus AcDbLine::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&start_);
    f->readPoint3d(&end_);
    return f->readVector3d(&normal_);
}

Acad::ErrorStatus AcDbLine::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(start_);
    f->writePoint3d(end_);
    return f->writeVector3d(normal_);
}

// ===== circle ===================================================================================

AcGePoint3d AcDbCircle::center() const { assertReadEnabled(); return center_; }
double AcDbCircle::radius() const { assertReadEnabled(); return radius_; }
AcGeVector3d AcDbCircle::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& c) { assertWriteEnabled(); center_ = c; return Acad::eOk; }
// Zero and negative radii are refused and the old radius stays.
Acad::ErrorStatus AcDbCircle::setRadius(double r) {
    assertWriteEnabled();
    if (r <= 0) return Acad::eInvalidInput;
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

Adesk::Boolean AcDbCircle::worldDraw(AcGiWorldDraw* w) {
    w->geometry().circle(center_, radius_, normal_);
    return true;
}

void AcDbCircle::list() const {
    AcDbEntity::list();
    acutPrintf("%18scenter point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", center_.x, center_.y, center_.z);
    acutPrintf("%18sradius%10.4f\n", "", radius_);
}

// The circle as 48 chords: 49 points, the last falling on the first to close it. 48 is a multiple
// of four, so steps 0, 12, 24 and 36 land on the ends of the plane's two axes.
std::vector<AcGePoint3d> AcDbCircle::qvPath() const {
    AcGeVector3d x, y;
    planeAxes(normal_, x, y);
    std::vector<AcGePoint3d> pts;
    for (int i = 0; i <= 48; ++i) {
        double a = 2 * kPi * i / 48;
        pts.push_back(center_ + x * (radius_ * std::cos(a)) + y * (radius_ * std::sin(a)));
    }
    return pts;
}

// The box is taken from the points of qvPath. A circle in the XY plane with centre (0,0) and
// radius 5 has (5,0), (0,5), (-5,0) and (0,-5) among them, so the box runs from -5 to 5 both ways,
// apart from rounding.
Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& e) const {
    assertReadEnabled();
    AcDbExtents box;
    for (const auto& p : qvPath()) box.addPoint(p);
    e = box;
    return Acad::eOk;
}

// Index 0 is the centre; 1 to 4 are the points at 0, 90, 180 and 270 degrees in the circle's
// plane. moveGripPointsAt and the quadrant snaps rely on these positions.
Acad::ErrorStatus AcDbCircle::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    AcGeVector3d x, y;
    planeAxes(normal_, x, y);
    points.append(center_);
    points.append(center_ + x * radius_);
    points.append(center_ + y * radius_);
    points.append(center_ - x * radius_);
    points.append(center_ - y * radius_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    AcGePoint3dArray grips;
    AcDbIntArray a, b;
    // The grips are read before the loop, so that a centre moved by index 0 does not change the
    // starting places of the others.
    getGripPoints(grips, a, b);
    for (int i : indices) {
        // A rim grip sets the radius to the distance from the centre to where the grip is dragged:
        // with centre (0,0) and radius 5, grip 1 moved by (0,12) lands on (5,12) and gives 13. The
        // floor of 1e-9 keeps the radius above zero when the grip is dropped on the centre.
        if (i == 0) center_ += offset;
        else if (i > 0 && i < grips.length()) radius_ = std::max(1e-9, center_.distanceTo(grips[i] + offset));
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d&,
                                             const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                             AcDbIntArray&) const {
    assertReadEnabled();
    AcGePoint3dArray grips;
    AcDbIntArray a, b;
    getGripPoints(grips, a, b);
    // The quadrants are grips 1 to 4, so the loop below leaves out the centre at index 0.
    if (mode == AcDb::kOsModeCen) points.append(center_);
    else if (mode == AcDb::kOsModeQuad) for (int i = 1; i < grips.length(); ++i) points.append(grips[i]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    AcGeVector3d x, y;
    planeAxes(normal_, x, y);
    // A point on the rim is carried along with the centre, and their new distance is the new
    // radius. Centre (1,0) with radius 3 has its rim at (4,0); scaled by 2 they go to (2,0) and
    // (8,0), radius 6. The rim has to be taken before the centre moves.
    AcGePoint3d rim = center_ + x * radius_;
    center_.transformBy(m);
    rim.transformBy(m);
    radius_ = center_.distanceTo(rim);
    AcGeVector3d n = AcGeVector3d(normal_).transformBy(m);
    if (!n.isZeroLength()) normal_ = n.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
    assertReadEnabled();
    area = kPi * radius_ * radius_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&center_);
    f->readDouble(&radius_);
    return f->readVector3d(&normal_);
}

Acad::ErrorStatus AcDbCircle::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(center_);
    f->writeDouble(radius_);
    return f->writeVector3d(normal_);
}

// ===== lightweight polyline =====================================================================

unsigned int AcDbPolyline::numVerts() const { assertReadEnabled(); return static_cast<unsigned int>(vertices_.size()); }

// An index equal to the vertex count appends; a larger one is refused. Vertices from index on move
// up by one. Negative widths are stored as 0.
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth) {
    assertWriteEnabled();
    if (index > vertices_.size()) return Acad::eInvalidIndex;
    Vertex v{point, bulge, startWidth < 0 ? 0.0 : startWidth, endWidth < 0 ? 0.0 : endWidth};
    vertices_.insert(vertices_.begin() + index, v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    assertWriteEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    vertices_.erase(vertices_.begin() + index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
    assertReadEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    point = vertices_[index].point;
    return Acad::eOk;
}

// The 2D overload makes the open and range checks; this one adds the elevation as z and leaves
// point alone when the index is bad.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
    AcGePoint2d p;
    if (Acad::ErrorStatus es = getPointAt(index, p); es != Acad::eOk) return es;
    point = AcGePoint3d(p.x, p.y, elevation_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& point) {
    assertWriteEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    vertices_[index].point = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    assertReadEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}

// A bulge belongs to the segment that starts at its vertex. It is the tangent of a quarter of the
// arc's angle, negative for a clockwise arc: 0 is straight and 1 a half circle. The bulge of the
// last vertex has a segment when the polyline is closed.
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    assertWriteEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    vertices_[index].bulge = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& s, double& e) const {
    assertReadEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    s = vertices_[index].startWidth;
    e = vertices_[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double s, double e) {
    assertWriteEnabled();
    if (index >= vertices_.size()) return Acad::eInvalidIndex;
    vertices_[index].startWidth = s;
    vertices_[index].endWidth = e;
    return Acad::eOk;
}

void AcDbPolyline::setClosed(Adesk::Boolean closed) { assertWriteEnabled(); closed_ = closed; }
Adesk::Boolean AcDbPolyline::isClosed() const { assertReadEnabled(); return closed_; }
double AcDbPolyline::elevation() const { assertReadEnabled(); return elevation_; }
void AcDbPolyline::setElevation(double e) { assertWriteEnabled(); elevation_ = e; }
AcGeVector3d AcDbPolyline::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

// With reuse off the list is emptied; with it on, the first n vertices are kept and the rest cut
// off. The list does not grow: 3 vertices with n at 5 stay 3.
void AcDbPolyline::reset(bool reuse, unsigned int n) {
    assertWriteEnabled();
    if (!reuse) vertices_.clear();
    else if (n < vertices_.size()) vertices_.resize(n);
}

std::vector<AcGePoint3d> AcDbPolyline::qvPath() const {
    std::vector<AcGePoint3d> out;
    std::size_t n = vertices_.size();
    if (n == 0) return out;
    // A closed polyline has one segment more, from the last vertex back to the first, and the
    // modulo makes that step. Four vertices give 4 segments closed and 3 open. The test for n == 0
    // above has to stay, as n - 1 would wrap round on an unsigned zero.
    std::size_t segs = closed_ ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        qv::db::appendBulge(out, vertices_[i].point, vertices_[(i + 1) % n].point, vertices_[i].bulge, elevation_,
                            kPolylineArcSteps);
    }
    // The end of the final segment is added once, after the loop: the first vertex again when
    // closed, else the last one.
    const AcGePoint2d& last = closed_ ? vertices_[0].point : vertices_[n - 1].point;
    out.emplace_back(last.x, last.y, elevation_);
    return out;
}

Adesk::Boolean AcDbPolyline::worldDraw(AcGiWorldDraw* w) {
    drawPoints(w, qvPath(), &normal_);
    return true;
}

void AcDbPolyline::list() const {
    AcDbEntity::list();
    acutPrintf("%18s%s\n", "", closed_ ? "Closed" : "Open");
    for (const auto& v : vertices_) acutPrintf("%10sat point  X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", v.point.x, v.point.y, elevation_);
}

Acad::ErrorStatus AcDbPolyline::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    for (const auto& v : vertices_) points.append(AcGePoint3d(v.point.x, v.point.y, elevation_));
    return Acad::eOk;
}

// Grip indices are vertex indices, and those out of range are skipped. Vertices move within the
// plane: offset.z is not used, because one elevation serves the whole polyline.
Acad::ErrorStatus AcDbPolyline::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i : indices) {
        if (i >= 0 && static_cast<std::size_t>(i) < vertices_.size()) {
            vertices_[i].point.x += offset.x;
            vertices_[i].point.y += offset.y;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d&,
                                               const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                               AcDbIntArray&) const {
    assertReadEnabled();
    std::size_t n = vertices_.size();
    if (mode == AcDb::kOsModeEnd) {
        for (const auto& v : vertices_) points.append(AcGePoint3d(v.point.x, v.point.y, elevation_));
    } else if (mode == AcDb::kOsModeMid && n > 1) {
        // Middles are taken halfway between neighbouring vertices, so (0,0) and (4,2) give (2,1).
        // The closing pair is included when the polyline is closed.
        std::size_t segs = closed_ ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            const auto& a = vertices_[i].point;
            const auto& b = vertices_[(i + 1) % n].point;
            points.append(AcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, elevation_));
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    // A plan polyline stays plan: vertices are transformed and flattened to the new elevation.
    double z = 0;
    bool first = true;
    // A negative determinant means a mirroring; one within the plane turns counter-clockwise arcs
    // into clockwise ones, so the bulges change sign with it. Mirrored about the Y axis, a vertex
    // (2,1) with bulge 0.5 becomes (-2,1) with bulge -0.5.
    bool mirrored = m.det() < 0;
    for (auto& v : vertices_) {
        // Each vertex is lifted to the old elevation. The new one is taken from the first vertex
        // and stored after the loop, so it does not enter the transform of later vertices.
        AcGePoint3d p = AcGePoint3d(v.point.x, v.point.y, elevation_).transformBy(m);
        v.point = AcGePoint2d(p.x, p.y);
        if (first) { z = p.z; first = false; }
        if (mirrored) v.bulge = -v.bulge;
    }
    elevation_ = z;
    return Acad::eOk;
}

// Makes a line per segment, the closing one included, with this polyline's properties. The new
// lines belong to the holder of set. Fewer than two vertices add nothing and count as success.
Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& set) const {
    assertReadEnabled();
    std::size_t n = vertices_.size();
    if (n < 2) return Acad::eOk;
    std::size_t segs = closed_ ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const auto& a = vertices_[i].point;
        const auto& b = vertices_[(i + 1) % n].point;
        auto* line = new AcDbLine(AcGePoint3d(a.x, a.y, elevation_), AcGePoint3d(b.x, b.y, elevation_));
        line->setPropertiesFrom(this);
        set.append(line);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartParam(double& p) const { assertReadEnabled(); p = 0; return Acad::eOk; }

// The parameter is the vertex number plus the share of the way to the next vertex, so the end
// equals the segment count: 4 vertices give 3 when open and 4 when closed. An empty polyline gives
// 0.
Acad::ErrorStatus AcDbPolyline::getEndParam(double& p) const {
    assertReadEnabled();
    std::size_t n = vertices_.size();
    p = n == 0 ? 0 : static_cast<double>(closed_ ? n : n - 1);
    return Acad::eOk;
}

// Splits param into a segment number and a fraction t. With vertices (0,0), (4,0) and (4,2), param
// 1.5 is segment 1 at t = 0.5, the point (4,1). Values up to 1e-9 outside the range pass as
// rounding; others are refused, as is an empty polyline.
Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
    assertReadEnabled();
    double end = 0;
    getEndParam(end);
    if (vertices_.empty() || param < -1e-9 || param > end + 1e-9) return Acad::eInvalidInput;
    std::size_t i = static_cast<std::size_t>(std::floor(std::clamp(param, 0.0, end)));
    // At the very end floor gives a segment that does not exist, so the last one is used instead:
    // for end 3 that is segment 2 with t = 1.
    if (i >= static_cast<std::size_t>(end) && end > 0) i = static_cast<std::size_t>(end) - 1;
    double t = param - static_cast<double>(i);
    const auto& a = vertices_[i % vertices_.size()].point;
    const auto& b = vertices_[(i + 1) % vertices_.size()].point;
    point = AcGePoint3d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, elevation_);
    return Acad::eOk;
}

// Finds the first segment that passes within 1e-6 of the point and gives its number plus the share
// along it. At a shared vertex the earlier segment wins with t = 1, the same number as the later
// one with t = 0. The start of a closed polyline gives 0 and not the end parameter.
Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    assertReadEnabled();
    std::size_t n = vertices_.size();
    if (n == 0) return Acad::eInvalidInput;
    std::size_t segs = closed_ ? n : n - 1;
    // A single open vertex has no segment to test, so the point is compared with the vertex
    // itself.
    if (segs == 0 && point.distanceTo(AcGePoint3d(vertices_[0].point.x, vertices_[0].point.y, elevation_)) < 1e-6) {
        param = 0;
        return Acad::eOk;
    }
    for (std::size_t i = 0; i < segs; ++i) {
        AcGePoint3d a(vertices_[i].point.x, vertices_[i].point.y, elevation_);
        AcGePoint3d b(vertices_[(i + 1) % n].point.x, vertices_[(i + 1) % n].point.y, elevation_);
        AcGeVector3d ab = b - a;
        double len2 = ab.lengthSqrd();
        // The point is projected on the segment and held between its ends. A segment of zero
        // length takes t = 0, which avoids a division by zero.
        double t = len2 > 0 ? std::clamp((point - a).dotProduct(ab) / len2, 0.0, 1.0) : 0.0;
        if ((a + ab * t).distanceTo(point) < 1e-6) {
            param = static_cast<double>(i) + t;
            return Acad::eOk;
        }
    }
    return Acad::eInvalidInput;
}

// Adds the whole segments before param and a share of the one it falls in. With segments of 3 and
// 4 units, param 1.5 gives 3 + 0.5 * 4 = 5.
Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    double end = 0;
    getEndParam(end);
    if (param < -1e-9 || param > end + 1e-9) return Acad::eInvalidInput;
    std::size_t n = vertices_.size();
    dist = 0;
    for (std::size_t i = 0; static_cast<double>(i) < param && i + 1 <= static_cast<std::size_t>(end); ++i) {
        double len = vertices_[i].point.distanceTo(vertices_[(i + 1) % n].point);
        dist += len * std::min(1.0, param - static_cast<double>(i));
    }
    return Acad::eOk;
}

// Walks the segments until the distance falls in one. With segments of 3 and 4 units and dist 5,
// the first ends at 3 and the second at 7, so the result is 1 + (5 - 3) / 4 = 1.5. A distance past
// the end by more than 1e-9 is refused, and so is a polyline without segments.
Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const {
    assertReadEnabled();
    double end = 0;
    getEndParam(end);
    std::size_t n = vertices_.size();
    double walked = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(end); ++i) {
        double len = vertices_[i].point.distanceTo(vertices_[(i + 1) % n].point);
        if (dist <= walked + len + 1e-9) {
            param = static_cast<double>(i) + (len > 0 ? std::clamp((dist - walked) / len, 0.0, 1.0) : 0.0);
            return Acad::eOk;
        }
        walked += len;
    }
    return Acad::eInvalidInput;
}

// Takes the polygon of the vertices first, from signed cross products, then corrects it for the
// arcs. An open polyline is measured as if a straight line closed it. Signs are kept to the end: a
// positive bulge adds to a counter-clockwise outline and takes from a clockwise one. The final
// fabs drops the direction.
Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
    assertReadEnabled();
    std::size_t n = vertices_.size();
    double twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = vertices_[i].point;
        const auto& b = vertices_[(i + 1) % n].point;
        twice += a.x * b.y - b.x * a.y;
    }
    double total = twice / 2;
    // Each bulged segment adds (or removes) its circular segment.
    for (std::size_t i = 0; i < n; ++i) {
        double bulge = vertices_[i].bulge;
        // A straight segment has nothing to add, and the last bulge of an open polyline belongs to
        // no segment.
        if (std::fabs(bulge) < 1e-12 || (!closed_ && i == n - 1)) continue;
        double chord = vertices_[i].point.distanceTo(vertices_[(i + 1) % n].point);
        // Take (0,0) and (2,0), closed, both with bulge 1. The polygon gives 0; theta is kPi, r is
        // 2 / (2 * 1) = 1, and each arc adds kPi / 2. The total is kPi, the area of a circle of
        // radius 1.
        double theta = 4 * std::atan(std::fabs(bulge));
        double r = chord / (2 * std::sin(theta / 2));
        double seg = r * r * (theta - std::sin(theta)) / 2;
        total += bulge > 0 ? seg : -seg;
    }
    area = std::fabs(total);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::convertTo(AcDb2dPolyline*& result, Adesk::Boolean transferId) {
    assertReadEnabled();
    result = nullptr;
    auto* poly = new AcDb2dPolyline();
    poly->setPropertiesFrom(this);
    for (const auto& v : vertices_) {
        poly->appendVertex(new AcDb2dVertex(AcGePoint3d(v.point.x, v.point.y, elevation_), v.bulge, v.startWidth, v.endWidth));
    }
    if (closed_) poly->makeClosed();
    // Has to follow the appends: appendVertex puts a vertex at the elevation the new polyline has
    // at that moment, and setElevation then takes them to this one's elevation together.
    poly->setElevation(elevation_);
    poly->setNormal(normal_);
    // xData hands over a chain that has to be released here after it has been passed on; null
    // means there is none.
    resbuf* xd = xData();
    if (xd) {
        poly->setXData(xd);
        acutRelRb(xd);
    }
    if (transferId && !isNewObject()) {
        // The new polyline takes over this one's slot; this one leaves the database.
        AcDbDatabase* db = database();
        (void)db;
        delete poly;
        return Acad::eNotImplementedYet;
    }
    result = poly;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int32 n = 0;
    f->readBool(&closed_);
    f->readDouble(&elevation_);
    f->readVector3d(&normal_);
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    // dwgOutFields writes a size, so a negative count means damaged data. It is refused before the
    // old vertices are cleared.
    if (n < 0) return Acad::eFilerError;
    vertices_.clear();
    // The status test ends the loop at a failed read, so a count larger than the data does not go
    // on adding vertices.
    for (Adesk::Int32 i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
        Vertex v;
        f->readPoint2d(&v.point);
        f->readDouble(&v.bulge);
        f->readDouble(&v.startWidth);
        f->readDouble(&v.endWidth);
        vertices_.push_back(v);
    }
    return f->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeBool(closed_);
    f->writeDouble(elevation_);
    f->writeVector3d(normal_);
    f->writeInt32(static_cast<Adesk::Int32>(vertices_.size()));
    for (const auto& v : vertices_) {
        f->writePoint2d(v.point);
        f->writeDouble(v.bulge);
        f->writeDouble(v.startWidth);
        f->writeDouble(v.endWidth);
    }
    return f->filerStatus();
}

// ===== 2D vertex ================================================================================

AcDb::Vertex2dType AcDb2dVertex::vertexType() const { assertReadEnabled(); return type_; }
AcGePoint3d AcDb2dVertex::position() const { assertReadEnabled(); return position_; }
Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& p) { assertWriteEnabled(); position_ = p; return Acad::eOk; }
double AcDb2dVertex::bulge() const { assertReadEnabled(); return bulge_; }
Acad::ErrorStatus AcDb2dVertex::setBulge(double b) { assertWriteEnabled(); bulge_ = b; return Acad::eOk; }
double AcDb2dVertex::startWidth() const { assertReadEnabled(); return startWidth_; }
double AcDb2dVertex::endWidth() const { assertReadEnabled(); return endWidth_; }
Acad::ErrorStatus AcDb2dVertex::setStartWidth(double w) { assertWriteEnabled(); startWidth_ = w; return Acad::eOk; }
Acad::ErrorStatus AcDb2dVertex::setEndWidth(double w) { assertWriteEnabled(); endWidth_ = w; return Acad::eOk; }
Acad::ErrorStatus AcDb2dVertex::transformBy(const AcGeMatrix3d& m) { assertWriteEnabled(); position_.transformBy(m); return Acad::eOk; }

Acad::ErrorStatus AcDb2dVertex::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int16 type = 0;
    f->readPoint3d(&position_);
    f->readDouble(&bulge_);
    f->readDouble(&startWidth_);
    f->readDouble(&endWidth_);
    f->readInt16(&type);
    // The number becomes an enumeration, so values outside 0 to 3 are refused before the cast and
    // type_ keeps its old value.
    if (type < 0 || type > 3) return Acad::eFilerError;
    type_ = static_cast<AcDb::Vertex2dType>(type);
    return f->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(position_);
    f->writeDouble(bulge_);
    f->writeDouble(startWidth_);
    f->writeDouble(endWidth_);
    return f->writeInt16(static_cast<Adesk::Int16>(type_));
}

// ===== 2D polyline ==============================================================================
// The polyline reaches its vertices' fields directly: they are part of it, and it is what the
// caller has opened.

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation,
                               Adesk::Boolean closed, double defaultStartWidth, double defaultEndWidth,
                               const AcGeDoubleArray* bulges)
    : closed_(closed), elevation_(elevation), startWidth_(defaultStartWidth), endWidth_(defaultEndWidth) {
    // The vertices are new objects owned by this polyline, put at elevation whatever z was given.
    // Where the bulges list is absent or shorter than the points, the segments are straight.
    for (int i = 0; i < vertices.length(); ++i) {
        double bulge = (bulges && i < bulges->length()) ? (*bulges)[i] : 0.0;
        AcGePoint3d p = vertices[i];
        p.z = elevation;
        vertices_.push_back(new AcDb2dVertex(p, bulge, defaultStartWidth, defaultEndWidth));
    }
    // Fitting needs the control vertices in place, so it comes last. With fewer than three points
    // splineFit refuses and the vertices stay as built.
    if (type == AcDb::k2dQuadSplinePoly || type == AcDb::k2dCubicSplinePoly) splineFit(type, 8);
}

// Vertices are deleted with the polyline, so a caller must not delete one it has appended.
AcDb2dPolyline::~AcDb2dPolyline() { clearVertices(); }

void AcDb2dPolyline::clearVertices() { destroySubEntities(vertices_); }

// Deletes the fitted vertices and marks those that remain with keptType. The survivors go into a
// new list that replaces the old one, so vertices_ holds no deleted pointer and their order is
// unchanged.
void AcDb2dPolyline::dropFitVertices(AcDb::Vertex2dType keptType) {
    std::vector<AcDb2dVertex*> keep;
    for (auto* v : vertices_) {
        if (v->type_ == AcDb::k2dSplineFitVertex) {
            destroySubEntity(v);
        } else {
            v->type_ = keptType;
            keep.push_back(v);
        }
    }
    vertices_ = keep;
}

AcDb::Poly2dType AcDb2dPolyline::polyType() const { assertReadEnabled(); return type_; }

// Simple and spline types go through straighten and splineFit, which adapt the vertices and set
// type_ themselves. Setting type_ alone for a spline would leave qvPath looking for fitted
// vertices that are not there.
Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type) {
    assertWriteEnabled();
    if (type == AcDb::k2dSimplePoly) return straighten();
    if (type == AcDb::k2dQuadSplinePoly || type == AcDb::k2dCubicSplinePoly) return splineFit(type, 8);
    type_ = type;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::makeClosed() { assertWriteEnabled(); closed_ = true; return Acad::eOk; }
Acad::ErrorStatus AcDb2dPolyline::makeOpen() { assertWriteEnabled(); closed_ = false; return Acad::eOk; }
Adesk::Boolean AcDb2dPolyline::isClosed() const { assertReadEnabled(); return closed_; }
double AcDb2dPolyline::elevation() const { assertReadEnabled(); return elevation_; }

// The height is held in the polyline and in each vertex, and both are set here so that they agree.
Acad::ErrorStatus AcDb2dPolyline::setElevation(double e) {
    assertWriteEnabled();
    elevation_ = e;
    for (auto* v : vertices_) v->position_.z = e;
    return Acad::eOk;
}

AcGeVector3d AcDb2dPolyline::normal() const { assertReadEnabled(); return normal_; }

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

// On success the polyline owns the vertex; on an error it still belongs to the caller. A vertex
// that is already in a database is refused. Its z is replaced by the polyline's elevation. id is
// set when the polyline is in a database and otherwise left as it came.
Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
    assertWriteEnabled();
    if (vertex == nullptr) return Acad::eNullEntityPointer;
    if (!vertex->isNewObject()) return Acad::eAlreadyInDb;
    vertex->position_.z = elevation_;
    vertices_.push_back(vertex);
    if (database()) {
        vertex->setPropertiesFrom(this, false);
        id = database()->qvAddSubObject(vertex, this, true);
    }
    return Acad::eOk;
}

// The caller gets a new iterator and has to delete it. Control and fitted vertices both come up,
// as the filter lets everything through.
AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    assertReadEnabled();
    auto* it = new AcDbObjectIterator();
    it->qvFill(vertices_.begin(), vertices_.end(), [](const AcDbEntity*) { return true; });
    return it;
}

Acad::ErrorStatus AcDb2dPolyline::splineFit() { return splineFit(AcDb::k2dCubicSplinePoly, 8); }

// A uniform B-spline (quadratic or cubic) over the control vertices; an open curve is clamped
// at its ends (the end vertices repeated), a closed one wraps around. Fitted vertices of an
// earlier fit are dropped first.
Acad::ErrorStatus AcDb2dPolyline::splineFit(AcDb::Poly2dType type, Adesk::Int16 segs) {
    assertWriteEnabled();
    if (type != AcDb::k2dQuadSplinePoly && type != AcDb::k2dCubicSplinePoly) return Acad::eInvalidInput;
    if (segs < 1) segs = 8;
    std::vector<AcGePoint3d> ctl;
    for (auto* v : vertices_) {
        // Fitted vertices are the result of an earlier fit and must not shape the new one.
        if (v->type_ != AcDb::k2dSplineFitVertex) ctl.push_back(v->position_);
    }
    // Tested before anything is changed, so a refused call leaves vertices and type as they are.
    if (ctl.size() < 3) return Acad::eInvalidInput;
    int degree = type == AcDb::k2dQuadSplinePoly ? 2 : 3;
    std::vector<AcGePoint3d> frame;
    // The first vertices are repeated after the last, as many as the degree, so that the curve
    // runs back into its own start. Controls A B C D give the frame A B C D A B C for a cubic, and
    // 7 - 3 = 4 spans.
    if (closed_) {
        frame = ctl;
        for (int i = 0; i < degree; ++i) frame.push_back(ctl[static_cast<std::size_t>(i) % ctl.size()]);
    } else {
        // With the end vertex in the frame as many times as the degree, the weights at t = 0 fall
        // on it alone and the curve starts there. A cubic over A B C D has the frame A A A B C D D
        // D, and its first point is (1 + 4 + 1) / 6 of A.
        for (int i = 0; i < degree - 1; ++i) frame.push_back(ctl.front());
        frame.insert(frame.end(), ctl.begin(), ctl.end());
        for (int i = 0; i < degree - 1; ++i) frame.push_back(ctl.back());
    }
    // One point of span k, for t from 0 to 1, as the weighted sum of degree + 1 frame points from
    // k on. The weights add up to 1: at t = 0.5 the quadratic ones are 1/8, 6/8 and 1/8. The z is
    // the polyline's elevation.
    auto eval = [&](std::size_t k, double t) {
        double bx = 0, by = 0;
        if (degree == 3) {
            double b[4] = {(1 - t) * (1 - t) * (1 - t) / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                           (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
            for (int j = 0; j < 4; ++j) { bx += b[j] * frame[k + j].x; by += b[j] * frame[k + j].y; }
        } else {
            double b[3] = {(1 - t) * (1 - t) / 2, (-2 * t * t + 2 * t + 1) / 2, t * t / 2};
            for (int j = 0; j < 3; ++j) { bx += b[j] * frame[k + j].x; by += b[j] * frame[k + j].y; }
        }
        return AcGePoint3d(bx, by, elevation_);
    };
    std::vector<AcGePoint3d> fitted;
    // Neighbouring spans share degree points, so there are degree fewer spans than frame points.
    // Four controls, open and cubic, give a frame of 8 and 5 spans; with segs at 8 that makes 40
    // points plus the end, 41 in all.
    std::size_t spans = frame.size() - static_cast<std::size_t>(degree);
    for (std::size_t k = 0; k < spans; ++k) {
        // s stops short of segs because t = 1 of one span is t = 0 of the next.
        for (int s = 0; s < segs; ++s) fitted.push_back(eval(k, static_cast<double>(s) / segs));
    }
    // The last span has no next one, so an open curve gets its end point here; a closed one joins
    // its first point again.
    if (!closed_) fitted.push_back(ctl.back());
    // Has to come before the new vertices are added, because it would delete those too. The kept
    // vertices are marked as controls of the curve.
    dropFitVertices(AcDb::k2dSplineCtlVertex);
    for (const auto& p : fitted) {
        auto* v = new AcDb2dVertex(p);
        v->type_ = AcDb::k2dSplineFitVertex;
        vertices_.push_back(v);
        if (database()) {
            v->setPropertiesFrom(this, false);
            database()->qvAddSubObject(v, this);
        }
    }
    type_ = type;
    return Acad::eOk;
}

// The fit did not move the control vertices, so dropping the fitted ones brings back the polygon
// they describe.
Acad::ErrorStatus AcDb2dPolyline::straighten() {
    assertWriteEnabled();
    dropFitVertices(AcDb::k2dVertex);
    type_ = AcDb::k2dSimplePoly;
    return Acad::eOk;
}

// Picks the vertices to draw by type: a spline is drawn through its fitted vertices, other types
// through those that are not fitted. The control vertices of a spline stay in the list but are
// left out of the path.
std::vector<AcGePoint3d> AcDb2dPolyline::qvPath() const {
    bool spline = type_ == AcDb::k2dQuadSplinePoly || type_ == AcDb::k2dCubicSplinePoly;
    std::vector<const AcDb2dVertex*> drawn;
    for (auto* v : vertices_) {
        bool fit = v->type_ == AcDb::k2dSplineFitVertex;
        if (spline ? fit : !fit) drawn.push_back(v);
    }
    std::vector<AcGePoint3d> out;
    std::size_t n = drawn.size();
    if (n == 0) return out;
    std::size_t segs = closed_ ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const AcGePoint3d& a = drawn[i]->position_;
        const AcGePoint3d& b = drawn[(i + 1) % n]->position_;
        qv::db::appendBulge(out, a.convert2d(), b.convert2d(), spline ? 0.0 : drawn[i]->bulge_, elevation_,
                            kPolylineArcSteps);
    }
    const AcGePoint3d& last = closed_ ? drawn[0]->position_ : drawn[n - 1]->position_;
    out.emplace_back(last.x, last.y, elevation_);
    return out;
}

Adesk::Boolean AcDb2dPolyline::worldDraw(AcGiWorldDraw* w) {
    drawPoints(w, qvPath(), &normal_);
    return true;
}

void AcDb2dPolyline::list() const {
    AcDbEntity::list();
    acutPrintf("%18s%s\n", "", closed_ ? "Closed" : "Open");
    for (auto* v : vertices_) {
        acutPrintf("%10sat point  X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", v->position_.x, v->position_.y, v->position_.z);
    }
}

// Grip indices count the vertices that are not fitted, in the same order as the list
// moveGripPointsAt builds.
Acad::ErrorStatus AcDb2dPolyline::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    for (auto* v : vertices_) {
        if (v->type_ != AcDb::k2dSplineFitVertex) points.append(v->position_);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    std::vector<AcDb2dVertex*> ctl;
    for (auto* v : vertices_) {
        if (v->type_ != AcDb::k2dSplineFitVertex) ctl.push_back(v);
    }
    for (int i : indices) {
        if (i >= 0 && static_cast<std::size_t>(i) < ctl.size()) {
            ctl[i]->position_.x += offset.x;
            ctl[i]->position_.y += offset.y;
        }
    }
    // The fitted vertices were computed from the old control positions, so the curve is fitted
    // again with the same type. This waits until the moves are done, so that one fit covers them
    // all.
    if (type_ == AcDb::k2dQuadSplinePoly || type_ == AcDb::k2dCubicSplinePoly) splineFit(type_, 8);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    bool first = true;
    for (auto* v : vertices_) {
        AcGePoint3d p = v->position_;
        p.z = elevation_;
        p.transformBy(m);
        if (first) {
            elevation_ = p.z;
            first = false;
        }
        v->position_ = AcGePoint3d(p.x, p.y, elevation_);
    }
    return Acad::eOk;
}

// The lines follow the drawn path, so curves come out as short chords. A path of n points gives n
// - 1 lines, owned by the holder of set; an empty path gives none.
Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& set) const {
    assertReadEnabled();
    auto path = qvPath();
    for (std::size_t i = 1; i < path.size(); ++i) {
        auto* line = new AcDbLine(path[i - 1], path[i]);
        line->setPropertiesFrom(this);
        set.append(line);
    }
    return Acad::eOk;
}

// Measures the drawn path as a polygon, so arcs and splines count by their chords. The modulo
// closes an open path with a straight line; on a closed one the last point repeats the first and
// that step adds 0.
Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const {
    assertReadEnabled();
    auto path = qvPath();
    double twice = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto& a = path[i];
        const auto& b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    area = std::fabs(twice) / 2;
    return Acad::eOk;
}

std::vector<AcDbObject*> AcDb2dPolyline::qvSubObjects() const { return asObjects(vertices_); }

// Fitted vertices are visited too. The loop runs over the list itself, so f must not add or remove
// vertices.
void AcDb2dPolyline::qvForEachSubEntity(const std::function<void(AcDbEntity*)>& f) {
    for (auto* v : vertices_) f(v);
}

// The vertices are filed inside the polyline: a count, then each vertex's own fields.
Acad::ErrorStatus AcDb2dPolyline::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int16 type = 0;
    Adesk::Int32 n = 0;
    f->readInt16(&type);
    f->readBool(&closed_);
    f->readDouble(&elevation_);
    f->readDouble(&startWidth_);
    f->readDouble(&endWidth_);
    f->readVector3d(&normal_);
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    // Tested before the old vertices are deleted, so a bad type or count leaves them in place.
    if (type < 0 || type > 3 || n < 0) return Acad::eFilerError;
    type_ = static_cast<AcDb::Poly2dType>(type);
    // readSubEntities appends, so the list has to be empty first.
    clearVertices();
    return readSubEntities(f, n, vertices_, this);
}

Acad::ErrorStatus AcDb2dPolyline::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeInt16(static_cast<Adesk::Int16>(type_));
    f->writeBool(closed_);
    f->writeDouble(elevation_);
    f->writeDouble(startWidth_);
    f->writeDouble(endWidth_);
    f->writeVector3d(normal_);
    // The count takes in fitted vertices: they are filed like the rest and not computed again on
    // reading.
    f->writeInt32(static_cast<Adesk::Int32>(vertices_.size()));
    for (auto* v : vertices_) v->dwgOutFields(f);
    return f->filerStatus();
}

// ===== text =====================================================================================

AcDbText::AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style, double height, double rotation)
    : position_(position), alignment_(position), text_(text ? text : ""), style_(style), rotation_(rotation) {
    // A height of zero or less is ignored and the class default stays. alignment_ starts at the
    // position, so that a later change of justification has a point to work from.
    if (height > 0) height_ = height;
}

AcGePoint3d AcDbText::position() const { assertReadEnabled(); return position_; }
// Unless the text is left and baseline justified, the position is a derived value, and the next
// setter that calls adjustAlignment replaces what is stored here.
Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p) { assertWriteEnabled(); position_ = p; return Acad::eOk; }
AcGePoint3d AcDbText::alignmentPoint() const { assertReadEnabled(); return alignment_; }
Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& p) {
    assertWriteEnabled();
    alignment_ = p;
    // Left baseline text is placed by position_, so for it the point is stored without moving the
    // text. Other text is placed anew from this point.
    if (!isDefaultAlignment()) adjustAlignment();
    return Acad::eOk;
}
// Tells which point places the text: position_ when true, alignment_ when false.
bool AcDbText::isDefaultAlignment() const { return horz_ == AcDb::kTextLeft && vert_ == AcDb::kTextBase; }
AcDb::TextHorzMode AcDbText::horizontalMode() const { assertReadEnabled(); return horz_; }
Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode m) { assertWriteEnabled(); horz_ = m; adjustAlignment(); return Acad::eOk; }
AcDb::TextVertMode AcDbText::verticalMode() const { assertReadEnabled(); return vert_; }
Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode m) { assertWriteEnabled(); vert_ = m; adjustAlignment(); return Acad::eOk; }
const char* AcDbText::textString() const { assertReadEnabled(); return text_.c_str(); }
// The width depends on the string, so centred or right-justified text has to be placed again.
Acad::ErrorStatus AcDbText::setTextString(const char* t) { assertWriteEnabled(); text_ = t ? t : ""; adjustAlignment(); return Acad::eOk; }
AcDbObjectId AcDbText::textStyle() const { assertReadEnabled(); return style_; }
Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId s) { assertWriteEnabled(); style_ = s; return Acad::eOk; }
double AcDbText::height() const { assertReadEnabled(); return height_; }
Acad::ErrorStatus AcDbText::setHeight(double h) {
    assertWriteEnabled();
    if (h <= 0) return Acad::eInvalidInput;
    height_ = h;
    adjustAlignment();
    return Acad::eOk;
}
double AcDbText::rotation() const { assertReadEnabled(); return rotation_; }
Acad::ErrorStatus AcDbText::setRotation(double r) { assertWriteEnabled(); rotation_ = r; adjustAlignment(); return Acad::eOk; }
double AcDbText::widthFactor() const { assertReadEnabled(); return widthFactor_; }
Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
    assertWriteEnabled();
    if (f <= 0) return Acad::eInvalidInput;
    widthFactor_ = f;
    return Acad::eOk;
}
double AcDbText::oblique() const { assertReadEnabled(); return oblique_; }
Acad::ErrorStatus AcDbText::setOblique(double a) { assertWriteEnabled(); oblique_ = a; return Acad::eOk; }
AcGeVector3d AcDbText::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

// The position follows from the alignment point, the text's width (characters of 0.6 heights)
// and its justification.
Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase*) {
    if (isDefaultAlignment()) return Acad::eOk;
    AcGeVector3d dir = directionOf(rotation_, normal_);
    AcGeVector3d up = normal_.crossProduct(dir).normal();
    // The width is an estimate from the number of bytes, not from a font. Height 10, width factor
    // 1 and the text ABCD give 10 * 0.6 * 4 = 24.
    double w = height_ * kCharWidth * widthFactor_ * static_cast<double>(text_.size());
    double dx = 0, dy = 0;
    // dx goes against the reading direction: with a width of 24, centred text starts 12 before the
    // alignment point and right-justified text 24 before it.
    switch (horz_) {
        case AcDb::kTextCenter: case AcDb::kTextMid: dx = -w / 2; break;
        case AcDb::kTextRight: dx = -w; break;
        default: break;
    }
    // dy is measured along up from the alignment point to the baseline. With height 10, top puts
    // the baseline 10 below the point, middle 5 below, and bottom 2 above it, which leaves room
    // for letters that hang under the line.
    switch (vert_) {
        case AcDb::kTextBottom: dy = height_ * 0.2; break;
        case AcDb::kTextVertMid: dy = -height_ / 2; break;
        case AcDb::kTextTop: dy = -height_; break;
        default: break;
    }
    // kTextMid centres both ways, so in the baseline mode it gets the half height that the switch
    // above did not give.
    if (horz_ == AcDb::kTextMid && vert_ == AcDb::kTextBase) dy = -height_ / 2;
    position_ = alignment_ + dir * dx + up * dy;
    return Acad::eOk;
}

// Corners in order round the box: baseline start, baseline end, top end, top start. The width is
// figured as in adjustAlignment; the two have to change together, or the box would not match the
// justified position.
std::vector<AcGePoint3d> AcDbText::qvBox() const {
    AcGeVector3d dir = directionOf(rotation_, normal_);
    AcGeVector3d up = normal_.crossProduct(dir).normal();
    double w = height_ * kCharWidth * widthFactor_ * static_cast<double>(text_.size());
    return {position_, position_ + dir * w, position_ + dir * w + up * height_, position_ + up * height_};
}

Adesk::Boolean AcDbText::worldDraw(AcGiWorldDraw* w) {
    w->geometry().text(position_, normal_, directionOf(rotation_, normal_), height_, widthFactor_, oblique_, text_.c_str());
    return true;
}

void AcDbText::list() const {
    AcDbEntity::list();
    acutPrintf("%18sText: \"%s\"\n", "", text_.c_str());
    acutPrintf("%18sPosition: X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", position_.x, position_.y, position_.z);
    acutPrintf("%18sHeight %10.4f\n", "", height_);
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& e) const {
    assertReadEnabled();
    AcDbExtents box;
    for (const auto& p : qvBox()) box.addPoint(p);
    e = box;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    points.append(position_);
    if (!isDefaultAlignment()) points.append(alignment_);
    return Acad::eOk;
}

// The text moves as a whole whichever grip is dragged, so both points take the offset once,
// however many indices come in. Moving one alone would break the relation that adjustAlignment
// keeps between them.
Acad::ErrorStatus AcDbText::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    if (!indices.isEmpty()) {
        position_ += offset;
        alignment_ += offset;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d&,
                                           const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                           AcDbIntArray&) const {
    assertReadEnabled();
    if (mode == AcDb::kOsModeIns) points.append(isDefaultAlignment() ? position_ : alignment_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    AcGeVector3d dir = directionOf(rotation_, normal_);
    // dir and up describe the old text, so they are taken before the normal changes. up carries
    // the height as its length: height 2 under a scaling by 3 gives a vector of length 6, which
    // becomes the new height.
    AcGeVector3d up = normal_.crossProduct(dir).normal() * height_;
    position_.transformBy(m);
    alignment_.transformBy(m);
    dir.transformBy(m);
    up.transformBy(m);
    AcGeVector3d n = AcGeVector3d(normal_).transformBy(m);
    if (!n.isZeroLength()) normal_ = n.normal();
    height_ = up.length();
    // Measured against the new normal, since the plane's x axis can change with it. Text at 30
    // degrees, turned by 90 about Z, comes out at 120 degrees, stored in radians.
    rotation_ = rotationOf(dir, normal_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int16 h = 0, v = 0;
    f->readPoint3d(&position_);
    f->readPoint3d(&alignment_);
    f->readString(text_);
    f->readHardPointerId(&style_);
    f->readDouble(&height_);
    f->readDouble(&rotation_);
    f->readDouble(&widthFactor_);
    f->readDouble(&oblique_);
    f->readVector3d(&normal_);
    f->readInt16(&h);
    f->readInt16(&v);
    // The status is tested first, because after a failed read h and v could still hold their
    // initial 0 and pass the range test below.
    if (f->filerStatus() != Acad::eOk) return f->filerStatus();
    // Both numbers become enumerations, so values outside their ranges are refused. position_ is
    // taken as filed, with no new alignment.
    if (h < 0 || h > 5 || v < 0 || v > 3) return Acad::eFilerError;
    horz_ = static_cast<AcDb::TextHorzMode>(h);
    vert_ = static_cast<AcDb::TextVertMode>(v);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writePoint3d(position_);
    f->writePoint3d(alignment_);
    f->writeString(text_);
    f->writeHardPointerId(style_);
    f->writeDouble(height_);
    f->writeDouble(rotation_);
    f->writeDouble(widthFactor_);
    f->writeDouble(oblique_);
    f->writeVector3d(normal_);
    f->writeInt16(static_cast<Adesk::Int16>(horz_));
    return f->writeInt16(static_cast<Adesk::Int16>(vert_));
}

// ===== multi-line text ===========================================================================

const char* AcDbMText::contents() const { assertReadEnabled(); return contents_.c_str(); }
Acad::ErrorStatus AcDbMText::setContents(const char* t) { assertWriteEnabled(); contents_ = t ? t : ""; return Acad::eOk; }
AcGePoint3d AcDbMText::location() const { assertReadEnabled(); return location_; }
Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p) { assertWriteEnabled(); location_ = p; return Acad::eOk; }
double AcDbMText::width() const { assertReadEnabled(); return width_; }
// 0 is a valid width and turns wrapping off in qvLines.
Acad::ErrorStatus AcDbMText::setWidth(double w) {
    assertWriteEnabled();
    if (w < 0) return Acad::eNegativeValueNotAllowed;
    width_ = w;
    return Acad::eOk;
}
double AcDbMText::textHeight() const { assertReadEnabled(); return height_; }
Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
    assertWriteEnabled();
    if (h <= 0) return Acad::eInvalidInput;
    height_ = h;
    return Acad::eOk;
}
double AcDbMText::rotation() const { assertReadEnabled(); return rotation_; }
Acad::ErrorStatus AcDbMText::setRotation(double r) { assertWriteEnabled(); rotation_ = r; return Acad::eOk; }
AcGeVector3d AcDbMText::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    // The text keeps its direction in space where it can: the rotation is measured anew.
    AcGeVector3d dir = directionOf(rotation_, normal_);
    normal_ = n.normal();
    // The old direction is flattened into the new plane by taking away its part along the normal.
    // If it points along the new normal nothing is left, and the rotation falls back to 0.
    AcGeVector3d inPlane = dir - normal_ * dir.dotProduct(normal_);
    rotation_ = inPlane.isZeroLength() ? 0.0 : rotationOf(inPlane, normal_);
    // A tiny negative angle can come back from rotationOf as a whole turn; it is stored as 0.
    if (std::fabs(rotation_ - 2 * kPi) < 1e-12) rotation_ = 0.0;
    return Acad::eOk;
}
AcGeVector3d AcDbMText::direction() const { assertReadEnabled(); return directionOf(rotation_, normal_); }
AcDbObjectId AcDbMText::textStyle() const { assertReadEnabled(); return style_; }
Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId s) { assertWriteEnabled(); style_ = s; return Acad::eOk; }
AcDbMText::AttachmentPoint AcDbMText::attachment() const { assertReadEnabled(); return attachment_; }
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
    assertWriteEnabled();
    if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
    attachment_ = a;
    return Acad::eOk;
}

// Paragraphs come from "\P"; the other format codes the module writes ("\~" hard space, "\\"
// backslash, "{" "}" groups) are resolved; a wrap at the defined width breaks between words.
std::vector<std::string> AcDbMText::qvLines() const {
    std::vector<std::string> paragraphs(1);
    for (std::size_t i = 0; i < contents_.size(); ++i) {
        char c = contents_[i];
        // A backslash is looked at together with the next character, and ++i then skips both.
        // Codes not listed here stay in the text with their backslash, as does a single backslash
        // at the very end.
        if (c == '\\' && i + 1 < contents_.size()) {
            char n = contents_[i + 1];
            if (n == 'P') { paragraphs.emplace_back(); ++i; continue; }
            if (n == '~') { paragraphs.back() += ' '; ++i; continue; }
            if (n == '\\' || n == '{' || n == '}') { paragraphs.back() += n; ++i; continue; }
        }
        // Bare braces are dropped; the escaped ones were taken above and do not get here.
        if (c == '{' || c == '}') continue;
        paragraphs.back() += c;
    }
    if (width_ <= 0) return paragraphs;
    // Characters per line, at least one. The 1e-9 keeps a quotient that rounds to just under a
    // whole number from losing a character: width 6 at height 1 is 6 / 0.6 = 10 characters and not
    // 9.
    std::size_t perLine = std::max<std::size_t>(1, static_cast<std::size_t>(width_ / (height_ * kCharWidth) + 1e-9));
    std::vector<std::string> lines;
    for (const auto& para : paragraphs) {
        std::string line;
        std::size_t start = 0;
        while (start <= para.size()) {
            std::size_t end = para.find(' ', start);
            if (end == std::string::npos) end = para.size();
            std::string word = para.substr(start, end - start);
            // The 1 is the space before the word. With 10 characters per line, hello and big fit
            // together (5 + 1 + 3 = 9), while world would make 15 and starts a new line. A word
            // longer than the line is not split; it gets a line of its own.
            if (!line.empty() && line.size() + 1 + word.size() > perLine) {
                lines.push_back(line);
                line = word;
            } else {
                line = line.empty() ? word : line + " " + word;
            }
            start = end + 1;
        }
        // Adds what is left of the paragraph. An empty paragraph arrives here with an empty line,
        // so blank lines keep their place.
        lines.push_back(line);
    }
    return lines;
}

// Gives the text as laid out: a line end stands for a wrap as well as for a new paragraph.
std::string AcDbMText::text() const {
    assertReadEnabled();
    std::string out;
    auto lines = qvLines();
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// Follows the longest line, so the result can be less than width_, or more when a single word is
// wider.
double AcDbMText::actualWidth() const {
    assertReadEnabled();
    std::size_t longest = 0;
    for (const auto& l : qvLines()) longest = std::max(longest, l.size());
    return static_cast<double>(longest) * height_ * kCharWidth;
}

double AcDbMText::actualHeight() const {
    assertReadEnabled();
    if (contents_.empty()) return 0.0;  // no line is laid out
    std::size_t n = qvLines().size();
    // The first line takes one text height and each further line one step: height 2 and three
    // lines give 2 + 2 * 2 * kLineSpacing. qvLines returns at least one line, so n - 1 does not
    // wrap round.
    return height_ + static_cast<double>(n - 1) * height_ * kLineSpacing;
}

// Appends the corners as top left, top right, bottom left, bottom right. worldDraw starts from the
// first, and moveGripPointsAt counts its grips in this order.
void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    AcGeVector3d dir = directionOf(rotation_, normal_);
    AcGeVector3d up = normal_.crossProduct(dir).normal();
    double w = actualWidth(), h = actualHeight();
    int col = (attachment_ - 1) % 3;  // 0 left, 1 centre, 2 right
    int row = (attachment_ - 1) / 3;  // 0 top, 1 middle, 2 bottom
    // location_ is the attachment point, so the box is shifted from it by none, half or all of its
    // width to the left and of its height upwards. Attachment 5 gives col 1 and row 1: half of
    // each, with the location in the middle of the box.
    AcGePoint3d topLeft = location_ - dir * (w * col / 2.0) + up * (h * row / 2.0);
    points.append(topLeft);
    points.append(topLeft + dir * w);
    points.append(topLeft - up * h);
    points.append(topLeft + dir * w - up * h);
}

Adesk::Boolean AcDbMText::worldDraw(AcGiWorldDraw* w) {
    AcGePoint3dArray box;
    getBoundingPoints(box);
    AcGeVector3d dir = directionOf(rotation_, normal_);
    AcGeVector3d up = normal_.crossProduct(dir).normal();
    auto lines = qvLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first baseline lies one text height below the top edge, and the others follow at the
        // line step.
        AcGePoint3d base = box[0] - up * (height_ + static_cast<double>(i) * height_ * kLineSpacing);
        w->geometry().text(base, normal_, dir, height_, 1.0, 0.0, lines[i].c_str());
    }
    return true;
}

void AcDbMText::list() const {
    AcDbEntity::list();
    acutPrintf("%18sLocation: X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", location_.x, location_.y, location_.z);
    acutPrintf("%18sWidth: %10.4f\n", "", width_);
    acutPrintf("%18sContents: %s\n", "", contents_.c_str());
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& e) const {
    AcGePoint3dArray box;
    getBoundingPoints(box);
    AcDbExtents out;
    for (const auto& p : box) out.addPoint(p);
    e = out;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    AcGePoint3dArray box;
    getBoundingPoints(box);
    points.append(box);
    return Acad::eOk;
}

// Grips 0 and 2 move the text; 1 and 3 change its width by the part of the offset that runs along
// the text. With width 10, rotation 0 and normal Z, an offset of (3,4) gives width 13.
Acad::ErrorStatus AcDbMText::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    AcGeVector3d dir = directionOf(rotation_, normal_);
    for (int i : indices) {
        if (i == 0 || i == 2) {
            location_ += offset;
        } else if (i == 1 || i == 3) {
            double grow = offset.dotProduct(dir);
            // Width 0 stands for no wrapping, so there the drag starts from the laid-out width.
            // The result is held at 0 or above.
            width_ = std::max(0.0, (width_ > 0 ? width_ : actualWidth()) + grow);
        } else {
            return Acad::eInvalidIndex;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d&,
                                            const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                            AcDbIntArray&) const {
    assertReadEnabled();
    if (mode == AcDb::kOsModeIns) points.append(location_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    AcGeVector3d dir = directionOf(rotation_, normal_);
    AcGeVector3d up = normal_.crossProduct(dir).normal();
    AcGeVector3d d = AcGeVector3d(dir).transformBy(m);
    AcGeVector3d u = AcGeVector3d(up).transformBy(m);
    // dir had length 1, so the length of its image is the scale, used for height and width alike.
    double scale = d.length();
    location_.transformBy(m);
    // The normal comes from the two transformed text axes, so a mirroring turns it over: about the
    // Y axis, (1,0,0) and (0,1,0) become (-1,0,0) and (0,1,0), whose product is (0,0,-1).
    AcGeVector3d n = d.crossProduct(u);
    if (!n.isZeroLength()) normal_ = n.normal();
    rotation_ = rotationOf(d, normal_);
    if (std::fabs(rotation_ - 2 * kPi) < 1e-12) rotation_ = 0.0;
    height_ *= scale;
    width_ *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::explode(AcDbVoidPtrArray& set) const {
    assertReadEnabled();
    // Records what worldDraw draws, one text per laid-out line, and makes a single-line text from
    // each piece. Line breaks and justification thus follow the drawing. record takes a pointer to
    // a non-const object, hence the cast.
    auto prims = qv::gi::record(const_cast<AcDbMText*>(this));
    for (const auto& p : prims) {
        auto* t = new AcDbText(p.points[0], p.text.c_str(), style_, p.height, rotation_);
        // The rotation was measured in this plane, so the new text needs the same normal to keep
        // its direction.
        t->setNormal(normal_);
        t->setPropertiesFrom(this);
        set.append(t);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int16 a = 1;
    f->readString(contents_);
    f->readPoint3d(&location_);
    f->readDouble(&width_);
    f->readDouble(&height_);
    f->readDouble(&rotation_);
    f->readVector3d(&normal_);
    f->readHardPointerId(&style_);
    f->readInt16(&a);
    if (f->filerStatus() != Acad::eOk) return f->filerStatus();
    if (a < kTopLeft || a > kBottomRight) return Acad::eFilerError;
    attachment_ = static_cast<AttachmentPoint>(a);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeString(contents_);
    f->writePoint3d(location_);
    f->writeDouble(width_);
    f->writeDouble(height_);
    f->writeDouble(rotation_);
    f->writeVector3d(normal_);
    f->writeHardPointerId(style_);
    return f->writeInt16(static_cast<Adesk::Int16>(attachment_));
}

// ===== leader ===================================================================================

int AcDbLeader::numVertices() const { assertReadEnabled(); return static_cast<int>(vertices_.size()); }
// An index out of range gives the origin and no error, so a caller has to compare with numVertices
// to tell it from a real vertex there.
AcGePoint3d AcDbLeader::vertexAt(int i) const {
    assertReadEnabled();
    return (i >= 0 && i < static_cast<int>(vertices_.size())) ? vertices_[i] : AcGePoint3d::kOrigin;
}
Adesk::Boolean AcDbLeader::appendVertex(const AcGePoint3d& p) { assertWriteEnabled(); vertices_.push_back(p); return true; }
Adesk::Boolean AcDbLeader::setVertexAt(int i, const AcGePoint3d& p) {
    assertWriteEnabled();
    if (i < 0 || i >= static_cast<int>(vertices_.size())) return false;
    vertices_[i] = p;
    return true;
}
bool AcDbLeader::hasArrowHead() const { assertReadEnabled(); return arrow_; }
void AcDbLeader::enableArrowHead() { assertWriteEnabled(); arrow_ = true; }
void AcDbLeader::disableArrowHead() { assertWriteEnabled(); arrow_ = false; }
AcGeVector3d AcDbLeader::normal() const { assertReadEnabled(); return normal_; }

Adesk::Boolean AcDbLeader::worldDraw(AcGiWorldDraw* w) {
    drawPoints(w, vertices_, &normal_);
    return true;
}

Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    for (auto& p : vertices_) p.transformBy(m);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int32 n = 0;
    f->readBool(&arrow_);
    f->readVector3d(&normal_);
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    if (n < 0) return Acad::eFilerError;
    vertices_.clear();
    // As in the lightweight polyline, the filer's status ends the loop when a read fails before
    // the count is reached.
    for (Adesk::Int32 i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
        AcGePoint3d p;
        f->readPoint3d(&p);
        vertices_.push_back(p);
    }
    return f->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeBool(arrow_);
    f->writeVector3d(normal_);
    f->writeInt32(static_cast<Adesk::Int32>(vertices_.size()));
    for (const auto& p : vertices_) f->writePoint3d(p);
    return f->filerStatus();
}

// ===== attribute definitions and attributes =======================================================

AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const char* text, const char* tag,
                                                 const char* prompt, AcDbObjectId style)
    : AcDbText(position, text, style), tag_(tag ? tag : ""), prompt_(prompt ? prompt : "") {}

const char* AcDbAttributeDefinition::tag() const { assertReadEnabled(); return tag_.c_str(); }
Acad::ErrorStatus AcDbAttributeDefinition::setTag(const char* t) { assertWriteEnabled(); tag_ = t ? t : ""; return Acad::eOk; }
const char* AcDbAttributeDefinition::prompt() const { assertReadEnabled(); return prompt_.c_str(); }
Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const char* p) { assertWriteEnabled(); prompt_ = p ? p : ""; return Acad::eOk; }
bool AcDbAttributeDefinition::isConstant() const { assertReadEnabled(); return constant_; }
Acad::ErrorStatus AcDbAttributeDefinition::setConstant(bool c) { assertWriteEnabled(); constant_ = c; return Acad::eOk; }
bool AcDbAttributeDefinition::isInvisible() const { assertReadEnabled(); return invisible_; }
Acad::ErrorStatus AcDbAttributeDefinition::setInvisible(bool i) { assertWriteEnabled(); invisible_ = i; return Acad::eOk; }
bool AcDbAttributeDefinition::isPreset() const { assertReadEnabled(); return preset_; }
Acad::ErrorStatus AcDbAttributeDefinition::setPreset(bool p) { assertWriteEnabled(); preset_ = p; return Acad::eOk; }

// The text fields come first, then those of the definition. AcDbAttribute files a shorter tail,
// without prompt and preset, so the data of one cannot be read as the other.
Acad::ErrorStatus AcDbAttributeDefinition::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbText::dwgInFields(f); es != Acad::eOk) return es;
    f->readString(tag_);
    f->readString(prompt_);
    f->readBool(&constant_);
    f->readBool(&invisible_);
    return f->readBool(&preset_);
}

Acad::ErrorStatus AcDbAttributeDefinition::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbText::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeString(tag_);
    f->writeString(prompt_);
    f->writeBool(constant_);
    f->writeBool(invisible_);
    return f->writeBool(preset_);
}

const char* AcDbAttribute::tag() const { assertReadEnabled(); return tag_.c_str(); }
Acad::ErrorStatus AcDbAttribute::setTag(const char* t) { assertWriteEnabled(); tag_ = t ? t : ""; return Acad::eOk; }
bool AcDbAttribute::isConstant() const { assertReadEnabled(); return constant_; }
bool AcDbAttribute::isInvisible() const { assertReadEnabled(); return invisible_; }
Acad::ErrorStatus AcDbAttribute::setInvisible(bool i) { assertWriteEnabled(); invisible_ = i; return Acad::eOk; }

// Makes this attribute look like its definition placed through xform. The geometry comes from a
// transformed copy of the definition's text; string, tag, style and flags are taken over as they
// are. The definition itself is not changed.
Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* def, const AcGeMatrix3d& xform) {
    assertWriteEnabled();
    if (def == nullptr) return Acad::eNullObjectPointer;
    // The definition's text part, copied field by field through its own filing.
    qv::db::BinaryDwgFiler out(AcDb::kCopyFiler, nullptr, {});
    // The qualified call writes the text fields alone. The override in AcDbAttributeDefinition
    // would add the tag and what follows it, which tmp does not read.
    def->AcDbText::dwgOutFields(&out);
    AcDbText tmp;
    qv::db::BinaryDwgFiler in(AcDb::kCopyFiler, nullptr, {}, out.takeBytes());
    tmp.AcDbText::dwgInFields(&in);
    AcDbObjectId layer = def->layerId(), style = def->textStyle();
    tmp.transformBy(xform);
    setPosition(tmp.position());
    setTextString(def->textString());
    setHeight(tmp.height());
    setRotation(tmp.rotation());
    setWidthFactor(def->widthFactor());
    setNormal(tmp.normal());
    setTextStyle(style);
    // String, height and rotation are in place by now, so the alignment that these calls set off
    // works from the new values.
    AcDbText::setHorizontalMode(def->horizontalMode());
    AcDbText::setVerticalMode(def->verticalMode());
    // The alignment point follows the justification modes: setAlignmentPoint looks at them to
    // decide whether the position has to be derived from it.
    AcGePoint3d align = def->alignmentPoint();
    align.transformBy(xform);
    setAlignmentPoint(align);
    // Left baseline text is placed by position_ alone. The setters above may have moved it while
    // this attribute still had an earlier justification, so it is set once more.
    if (def->isDefaultAlignment()) setPosition(tmp.position());
    if (layer.isValid()) setLayer(layer, false);
    setColorIndex(def->colorIndex(), false);
    tag_ = def->tag();
    constant_ = def->isConstant();
    invisible_ = def->isInvisible();
    return Acad::eOk;
}

Adesk::Boolean AcDbAttribute::worldDraw(AcGiWorldDraw* w) {
    // An invisible attribute counts as drawn: nothing is sent and the result is true.
    if (invisible_) return true;
    return AcDbText::worldDraw(w);
}

Acad::ErrorStatus AcDbAttribute::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbText::dwgInFields(f); es != Acad::eOk) return es;
    f->readString(tag_);
    f->readBool(&constant_);
    return f->readBool(&invisible_);
}

Acad::ErrorStatus AcDbAttribute::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbText::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeString(tag_);
    f->writeBool(constant_);
    return f->writeBool(invisible_);
}

// ===== block references ===========================================================================

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId block)
    : block_(blockOf(block) ? block : AcDbObjectId::kNull), position_(position) {}

AcDbBlockReference::~AcDbBlockReference() { clearAttributes(); }

void AcDbBlockReference::clearAttributes() { destroySubEntities(attributes_); }

AcDbObjectId AcDbBlockReference::blockTableRecord() const { assertReadEnabled(); return block_; }

// A null id and the id of something other than a resident block get different errors; in both
// cases the old block stays.
Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
    assertWriteEnabled();
    if (id.isNull()) return Acad::eNullObjectId;
    if (blockOf(id) == nullptr) return Acad::eInvalidInput;
    block_ = id;
    return Acad::eOk;
}

AcGePoint3d AcDbBlockReference::position() const { assertReadEnabled(); return position_; }
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p) { assertWriteEnabled(); position_ = p; return Acad::eOk; }
double AcDbBlockReference::rotation() const { assertReadEnabled(); return rotation_; }
Acad::ErrorStatus AcDbBlockReference::setRotation(double r) { assertWriteEnabled(); rotation_ = r; return Acad::eOk; }
AcGeScale3d AcDbBlockReference::scaleFactors() const { assertReadEnabled(); return scale_; }
// A zero factor would flatten the block and leave a transform that cannot be inverted, so it is
// refused. Negative factors are accepted and mirror the block.
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
    assertWriteEnabled();
    if (s.sx == 0 || s.sy == 0 || s.sz == 0) return Acad::eInvalidInput;
    scale_ = s;
    return Acad::eOk;
}
AcGeVector3d AcDbBlockReference::normal() const { assertReadEnabled(); return normal_; }
Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& n) {
    assertWriteEnabled();
    if (n.isZeroLength()) return Acad::eInvalidInput;
    normal_ = n.normal();
    return Acad::eOk;
}

// The product works from right to left: the block's origin goes to zero, then scale, rotation, the
// tilt into the normal's plane and the move to the position apply. With origin (1,0), scale 2,
// rotation 90 degrees and position (10,0), the block point (2,0) becomes (1,0), (2,0), (0,2) and
// at last (10,2). In another order the block would turn or scale about the wrong point.
AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    AcGePoint3d origin = AcGePoint3d::kOrigin;
    if (AcDbBlockTableRecord* rec = blockOf(block_)) origin = rec->origin();
    AcGeMatrix3d plane;
    if (!normal_.isEqualTo(AcGeVector3d::kZAxis)) plane = AcGeMatrix3d::planeToWorld(normal_);
    return AcGeMatrix3d::translation(position_.asVector()) * plane *
           AcGeMatrix3d::rotation(rotation_, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(scale_) *
           AcGeMatrix3d::translation(-origin.asVector());
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attribute) {
    AcDbObjectId id;
    return appendAttribute(id, attribute);
}

// With eOk the reference owns the attribute; on an error the caller keeps it. id is set when the
// reference is in a database and otherwise left as it came.
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute) {
    assertWriteEnabled();
    if (attribute == nullptr) return Acad::eNullObjectPointer;
    if (!attribute->isNewObject()) return Acad::eAlreadyInDb;
    attributes_.push_back(attribute);
    if (database()) id = database()->qvAddSubObject(attribute, this, true);
    return Acad::eOk;
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
    assertReadEnabled();
    auto* it = new AcDbObjectIterator();
    // Erased attributes are passed over, as they are in drawing, exploding and filing. The caller
    // has to delete the iterator.
    it->qvFill(attributes_.begin(), attributes_.end(),
               [](const AcDbAttribute* a) { return !a->isErased(); });
    return it;
}

// Contents are drawn with the block transform; an entity on layer "0" takes the reference's
// layer through the traits, as the host shows it.
Adesk::Boolean AcDbBlockReference::worldDraw(AcGiWorldDraw* w) {
    // References nested deeper than the host draws (only a drawing built by a program can hold
    // them: files with them are refused) draw their attributes but not their block.
    static thread_local std::size_t nesting = 0;
    // Counts the references being drawn on this thread, this one included. The destructor lowers
    // the count on each way out, an exception included, so one failed draw does not use up depth
    // for later ones.
    struct Level {
        Level() { ++nesting; }
        ~Level() { --nesting; }
    } level;
    AcDbBlockTableRecord* rec = nesting <= qv::db::kMaxBlockNesting ? blockOf(block_) : nullptr;
    if (rec) {
        AcDbObjectId zero = database() ? database()->layerZero() : AcDbObjectId::kNull;
        w->geometry().pushModelTransform(blockTransform());
        for (const auto& id : rec->qvEntities()) {
            if (id.isErased() || !id.slot()->object) continue;
            auto* e = AcDbEntity::cast(id.slot()->object);
            // Attribute definitions are left out because the reference shows its own attributes,
            // which are drawn further down.
            if (!e || AcDbAttributeDefinition::cast(e)) continue;
            AcDbObjectId layer = e->layerId();
            w->subEntityTraits().setLayer((layer == zero || layer.isNull()) ? layerId() : layer);
            // Colour index 0 is ByBlock, so the entity takes the colour of the reference.
            w->subEntityTraits().setColor(e->colorIndex() == 0 ? colorIndex() : e->colorIndex());
            e->qvBeginRead();
            w->geometry().draw(e);
            e->qvEndRead();
        }
        w->geometry().popModelTransform();
    }
    // Attributes hold their final coordinates, since transformBy moves them along with the
    // reference. They are drawn after the block transform has been popped; inside it they would be
    // displaced a second time.
    for (auto* a : attributes_) {
        if (a->isErased()) continue;
        w->subEntityTraits().setLayer(a->layerId());
        w->subEntityTraits().setColor(a->colorIndex());
        w->geometry().draw(a);
    }
    return true;
}

void AcDbBlockReference::list() const {
    AcDbEntity::list();
    AcDbBlockTableRecord* rec = blockOf(block_);
    acutPrintf("%18sBlock Name: \"%s\"\n", "", rec ? rec->getName() : "");
    acutPrintf("%15sat point, X=%10.4f  Y=%10.4f  Z=%10.4f\n", "", position_.x, position_.y, position_.z);
    acutPrintf("%18sX scale factor: %10.4f\n", "", scale_.sx);
    acutPrintf("%18sY scale factor: %10.4f\n", "", scale_.sy);
    acutPrintf("%18srotation angle: %10.4f\n", "", rotation_);
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& e) const {
    Acad::ErrorStatus es = AcDbEntity::getGeomExtents(e);
    // When the base class finds no extents, the box shrinks to the position, so that the reference
    // still has a place in the drawing. Other errors are passed on.
    if (es == Acad::eInvalidExtents) {
        AcDbExtents box;
        box.addPoint(position_);
        e = box;
        return Acad::eOk;
    }
    return es;
}

Acad::ErrorStatus AcDbBlockReference::getGripPoints(AcGePoint3dArray& points, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    points.append(position_);
    return Acad::eOk;
}

// Goes through transformBy so that the attributes move along; a change of position_ alone would
// leave them behind.
Acad::ErrorStatus AcDbBlockReference::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    assertWriteEnabled();
    if (indices.contains(0)) transformBy(AcGeMatrix3d::translation(offset));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker, const AcGePoint3d&,
                                                     const AcGePoint3d&, const AcGeMatrix3d&, AcGePoint3dArray& points,
                                                     AcDbIntArray&) const {
    assertReadEnabled();
    if (mode == AcDb::kOsModeIns) points.append(position_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    // The three axes carry the scale factors as their lengths. After the transform their lengths
    // give the new factors, and their directions the new normal and rotation, so they have to be
    // taken before those members change.
    AcGeVector3d x = directionOf(rotation_, normal_) * scale_.sx;
    AcGeVector3d y = normal_.crossProduct(directionOf(rotation_, normal_)).normal() * scale_.sy;
    AcGeVector3d z = normal_ * scale_.sz;
    position_.transformBy(m);
    x.transformBy(m);
    y.transformBy(m);
    z.transformBy(m);
    AcGeVector3d n = x.crossProduct(y);
    // Lengths have no sign, so a mirroring shows in the handedness: if x cross y points against z,
    // the z factor goes negative. Scale (1,1,1) mirrored about the Y axis gives x = (-1,0,0), y =
    // (0,1,0) and n = (0,0,-1), hence normal (0,0,-1), rotation 0 and scale (1,1,-1).
    bool mirrored = n.dotProduct(z) < 0;
    if (!n.isZeroLength()) normal_ = n.normal();
    rotation_ = rotationOf(x, normal_);
    if (std::fabs(rotation_ - 2 * kPi) < 1e-12) rotation_ = 0.0;
    scale_ = AcGeScale3d(x.length(), y.length(), mirrored ? -z.length() : z.length());
    for (auto* a : attributes_) a->AcDbText::transformBy(m);
    return Acad::eOk;
}

// Adds copies of the block's entities, placed by the block transform, and turns the visible
// attributes into plain text. The block is not changed, and the new entities belong to the holder
// of set. Without a resident block the call fails and the attributes are not added either.
Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& set) const {
    assertReadEnabled();
    AcDbBlockTableRecord* rec = blockOf(block_);
    if (rec == nullptr) return Acad::eInvalidInput;
    AcGeMatrix3d xform = blockTransform();
    for (const auto& id : rec->qvEntities()) {
        if (id.isErased() || !id.slot()->object) continue;
        auto* e = AcDbEntity::cast(id.slot()->object);
        if (!e || AcDbAttributeDefinition::cast(e)) continue;
        e->qvBeginRead();
        AcDbEntity* copy = nullptr;
        Acad::ErrorStatus es = e->getTransformedCopy(xform, copy);
        e->qvEndRead();
        // An entity that cannot be copied through this transform is left out, and the loop goes on
        // with the rest.
        if (es == Acad::eOk && copy) set.append(copy);
    }
    for (auto* a : attributes_) {
        if (a->isErased() || a->invisible_) continue;
        auto* t = new AcDbText(a->position(), a->textString(), a->textStyle(), a->height(), a->rotation());
        t->setPropertiesFrom(a);
        set.append(t);
    }
    return Acad::eOk;
}

std::vector<AcDbObject*> AcDbBlockReference::qvSubObjects() const { return asObjects(attributes_); }

// Erased attributes are visited too, unlike in attributeIterator.
void AcDbBlockReference::qvForEachSubEntity(const std::function<void(AcDbEntity*)>& f) {
    for (auto* a : attributes_) f(a);
}

// The attributes are filed inside the reference: a count, then each attribute's fields.
Acad::ErrorStatus AcDbBlockReference::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    Adesk::Int32 n = 0;
    f->readHardPointerId(&block_);
    f->readPoint3d(&position_);
    f->readDouble(&rotation_);
    f->readScale3d(&scale_);
    f->readVector3d(&normal_);
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    // A bad count is refused before the old attributes are deleted, which readSubEntities then
    // needs done.
    if (n < 0) return Acad::eFilerError;
    clearAttributes();
    return readSubEntities(f, n, attributes_, this);
}

Acad::ErrorStatus AcDbBlockReference::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    f->writeHardPointerId(block_);
    f->writePoint3d(position_);
    f->writeDouble(rotation_);
    f->writeScale3d(scale_);
    f->writeVector3d(normal_);
    Adesk::Int32 n = 0;
    // Erased attributes are not filed, so they must not be counted: three attributes with one
    // erased are filed as the number 2 and two sets of fields. A count of 3 would make the reader
    // run on past the reference's own data.
    for (auto* a : attributes_) n += a->isErased() ? 0 : 1;
    f->writeInt32(n);
    for (auto* a : attributes_) {
        if (!a->isErased()) a->dwgOutFields(f);
    }
    return f->filerStatus();
}

// ===== proxy ======================================================================================

Acad::ErrorStatus AcDbProxyEntity::subErase(Adesk::Boolean) {
    // The lowest bit of the flags permits erasing; without it the proxy refuses.
    return (proxyFlags_ & 1) ? Acad::eOk : Acad::eCannotBeErasedByCaller;
}
