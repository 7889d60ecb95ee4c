/*
 * Supplies the default behaviour of entities and curves by treating whatever worldDraw emits as
 * geometry. Recorded primitives are cut into straight segments, and extents, intersections and
 * curve queries are computed from those, so a class that only draws itself still gets answers.
 * Curve queries join the segments into a path and measure distance along it, rebuilding it on each
 * call because nothing is cached. Property setters check their input and then pass the value to
 * sub-entities on request. The filing methods store the same properties, and copying is a write
 * and read through them, so the order of fields must agree on both sides.
 */
#include "platform/host/dbentity.h"

#include <cmath>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

ACRX_DEFINE_MEMBERS(AcDbEntity, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbCurve, AcDbEntity)

namespace {

// Serves both as a floor on squared segment lengths and as a relative bound in the parallel test
// of meet.
constexpr double kTol = 1e-9;
constexpr int kCircleSides = 48;

using Segment = std::pair<AcGePoint3d, AcGePoint3d>;

// Where two segments (or their lines, when extended) meet in 3D, within a small distance.
bool meet(const Segment& a, bool extendA, const Segment& b, bool extendB, AcGePoint3d& at) {
    // Solves for the closest points of the two carrier lines, as fractions s along a and t along
    // b. For (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0): aa = cc = 4, bb = 0, dd = -2, ee = 2, den = 16,
    // so s = t = 0.5 and both points are (1,0,0).
    AcGeVector3d u = a.second - a.first;
    AcGeVector3d v = b.second - b.first;
    AcGeVector3d w = a.first - b.first;
    double aa = u.dotProduct(u), bb = u.dotProduct(v), cc = v.dotProduct(v);
    double dd = u.dotProduct(w), ee = v.dotProduct(w);
    double den = aa * cc - bb * bb;
    // den / (aa * cc) is the squared sine of the angle between the lines, so the test does not
    // depend on segment length. Segments shorter than about 3e-5 are rejected too, which keeps the
    // divisions below well defined. Collinear segments that overlap therefore yield no point.
    if (aa < kTol || cc < kTol || std::fabs(den) < kTol * aa * cc) return false;  // parallel
    double s = (bb * ee - cc * dd) / den;
    double t = (aa * ee - bb * dd) / den;
    const double eps = 1e-9;
    // s and t are fractions, so 0 to 1 covers the segment itself; the small margin keeps hits
    // exactly on an end from being lost to rounding.
    if (!extendA && (s < -eps || s > 1 + eps)) return false;
    if (!extendB && (t < -eps || t > 1 + eps)) return false;
    AcGePoint3d p = a.first + u * s;
    AcGePoint3d q = b.first + v * t;
    double scale = std::max(1.0, std::sqrt(std::max(aa, cc)));
    // In 3D the closest points of skew lines differ, so they count as a meeting only when they
    // nearly coincide. The allowance grows with the longer segment, since rounding does too.
    if (p.distanceTo(q) > 1e-7 * scale) return false;
    at = p;
    return true;
}

// A crossing at a shared vertex is found once for each adjoining segment; the first copy is kept.
// Points the caller already had in the array take part in the comparison as well.
void addUnique(AcGePoint3dArray& points, const AcGePoint3d& p) {
    for (const auto& q : points) {
        if (q.distanceTo(p) < 1e-9) return;
    }
    points.append(p);
}

// Filled polylines and text contribute nothing here, and a polyline with a single point gives no
// segment.
std::vector<Segment> segmentsOf(const std::vector<qv::gi::Primitive>& prims) {
    std::vector<Segment> out;
    for (const auto& p : prims) {
        if (p.kind == qv::gi::Primitive::Kind::Polyline && !p.filled) {
            for (std::size_t i = 1; i < p.points.size(); ++i) out.emplace_back(p.points[i - 1], p.points[i]);
        } else if (p.kind == qv::gi::Primitive::Kind::Circle) {
            // x and y span the circle's plane: x is a unit vector perpendicular to the normal, and
            // y becomes normal cross x. Both must be unit length for the radius to scale them
            // correctly.
            AcGeVector3d x = p.normal.perpVector().normal();
            AcGeVector3d y = AcGeVector3d(p.normal).normal();
            y = AcGeVector3d(y.y * x.z - y.z * x.y, y.z * x.x - y.x * x.z, y.x * x.y - y.y * x.x);
            AcGePoint3d prev = p.points[0] + x * p.radius;
            // Each step turns 7.5 degrees and the last returns to the start, closing the ring
            // within rounding. Vertices lie on the circle and chords run inside it, at most about
            // 0.2% of the radius away.
            for (int i = 1; i <= kCircleSides; ++i) {
                double a = 2 * M_PI * i / kCircleSides;
                AcGePoint3d next = p.points[0] + x * (p.radius * std::cos(a)) + y * (p.radius * std::sin(a));
                out.emplace_back(prev, next);
                prev = next;
            }
        }
    }
    return out;
}

// Gives null for an invalid id, for a slot without a loaded object and for an object of another
// class, so callers need just one test.
AcDbLayerTableRecord* layerRecord(AcDbObjectId id) {
    if (!id.isValid() || id.slot()->object == nullptr) return nullptr;
    return AcDbLayerTableRecord::cast(id.slot()->object);
}

}  // namespace

AcDbEntity::AcDbEntity() = default;
AcDbEntity::~AcDbEntity() = default;

// --- properties -------------------------------------------------------------------------------------

const char* AcDbEntity::layer() const {
    AcDbLayerTableRecord* rec = layerRecord(layer_);
    return rec ? rec->getName() : "0";
}

AcDbObjectId AcDbEntity::layerId() const { return layer_; }

Acad::ErrorStatus AcDbEntity::setLayer(const char* name, Adesk::Boolean doSubents) {
    // An entity not yet in a database resolves the name in the working database. Only the lookup
    // happens here; the overload taking an id does the write check and the assignment.
    AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || name == nullptr) return Acad::eKeyNotFound;
    AcDbObjectId tableId = db->layerTableId();
    if (!tableId.isValid()) return Acad::eKeyNotFound;
    AcDbObjectId id;
    auto* table = static_cast<AcDbSymbolTable*>(tableId.slot()->object);
    if (table->getAt(name, id) != Acad::eOk) return Acad::eKeyNotFound;
    return setLayer(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId id, Adesk::Boolean doSubents) {
    assertWriteEnabled();
    // Checked before anything is assigned, so a rejected id leaves the entity and its sub-entities
    // as they were.
    if (layerRecord(id) == nullptr) return Acad::eInvalidLayer;
    layer_ = id;
    // Sub-entities have the field written directly rather than through their own setLayer, so
    // overrides and write checks on them do not run. The other property setters work the same way.
    if (doSubents) qvForEachSubEntity([&](AcDbEntity* e) { e->layer_ = id; });
    return Acad::eOk;
}

Adesk::UInt16 AcDbEntity::colorIndex() const { return color_; }

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, Adesk::Boolean doSubents) {
    assertWriteEnabled();
    // The type is unsigned, so only the upper bound needs a test: 256 (by layer) passes and 257 is
    // refused.
    if (color > 256) return Acad::eInvalidInput;
    color_ = color;
    if (doSubents) qvForEachSubEntity([&](AcDbEntity* e) { e->color_ = color; });
    return Acad::eOk;
}

AcDbObjectId AcDbEntity::linetypeId() const { return linetype_; }

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId id, Adesk::Boolean doSubents) {
    assertWriteEnabled();
    if (!id.isValid() || !id.slot()->object || !AcDbLinetypeTableRecord::cast(id.slot()->object))
        return Acad::eInvalidInput;
    linetype_ = id;
    if (doSubents) qvForEachSubEntity([&](AcDbEntity* e) { e->linetype_ = id; });
    return Acad::eOk;
}

AcDb::LineWeight AcDbEntity::lineWeight() const { return weight_; }

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, Adesk::Boolean doSubents) {
    assertWriteEnabled();
    weight_ = weight;
    if (doSubents) qvForEachSubEntity([&](AcDbEntity* e) { e->weight_ = weight; });
    return Acad::eOk;
}

AcDb::Visibility AcDbEntity::visibility() const { return visibility_; }

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, Adesk::Boolean doSubents) {
    assertWriteEnabled();
    visibility_ = visibility;
    if (doSubents) qvForEachSubEntity([&](AcDbEntity* e) { e->visibility_ = visibility; });
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* other, Adesk::Boolean doSubents) {
    if (other == nullptr) return Acad::eNullEntityPointer;
    assertWriteEnabled();
    layer_ = other->layer_;
    linetype_ = other->linetype_;
    color_ = other->color_;
    weight_ = other->weight_;
    visibility_ = other->visibility_;
    if (doSubents) {
        // The lambda reads this entity's fields, which were assigned just above, so the
        // sub-entities must be visited after those assignments.
        qvForEachSubEntity([&](AcDbEntity* e) {
            e->layer_ = layer_;
            e->linetype_ = linetype_;
            e->color_ = color_;
            e->weight_ = weight_;
            e->visibility_ = visibility_;
        });
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::qvCanOpenForWrite() const {
    // An entity whose layer does not resolve to a record counts as unlocked and can be opened.
    AcDbLayerTableRecord* rec = layerRecord(layer_);
    if (rec && rec->isLocked()) return Acad::eOnLockedLayer;
    return Acad::eOk;
}

// --- the host's operations ------------------------------------------------------------------------

Adesk::Boolean AcDbEntity::worldDraw(AcGiWorldDraw*) { return true; }

void AcDbEntity::list() const {
    assertReadEnabled();
    const char* name = isA() ? isA()->dxfName() : "";
    // Classes without a DXF name are listed under their runtime class name.
    if (name == nullptr || *name == '\0') name = isA() ? isA()->name() : "ENTITY";
    acutPrintf("\n%18s  Layer: \"%s\"\n", name, layer());
    const char* space = "";
    // Any owner other than model space prints as "Block"; an entity outside a database leaves the
    // text empty and the line is skipped.
    if (AcDbDatabase* db = database()) space = ownerId() == db->modelSpaceId() ? "Model space" : "Block";
    if (*space) acutPrintf("%26sSpace: %s\n", "", space);
    acutPrintf("%19sHandle = %s\n", "", handleText().c_str());
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const {
    // worldDraw is not const, hence the cast. The drawing code of the entity runs on each extents
    // query.
    auto prims = qv::gi::record(const_cast<AcDbEntity*>(this));
    AcDbExtents box;
    for (const auto& p : prims) {
        switch (p.kind) {
            case qv::gi::Primitive::Kind::Polyline:
                for (const auto& q : p.points) box.addPoint(q);
                break;
            case qv::gi::Primitive::Kind::Circle:
                // The start of each piece is enough, because the end of one is the start of the
                // next around the ring.
                for (const auto& s : segmentsOf({p})) box.addPoint(s.first);
                break;
            case qv::gi::Primitive::Kind::Text: {
                AcGePoint3d at = p.points[0];
                // up is normal cross direction, the way the letters rise from the baseline.
                AcGeVector3d up = AcGeVector3d(p.normal.y * p.direction.z - p.normal.z * p.direction.y,
                                               p.normal.z * p.direction.x - p.normal.x * p.direction.z,
                                               p.normal.x * p.direction.y - p.normal.y * p.direction.x);
                // The width is an estimate of 0.6 of the height per character, without font
                // metrics: height 2.5, factor 1 and four characters give 6.0.
                double w = p.height * 0.6 * p.widthFactor * static_cast<double>(p.text.size());
                box.addPoint(at);
                box.addPoint(at + p.direction * w);
                box.addPoint(at + up * p.height);
                box.addPoint(at + p.direction * w + up * p.height);
                break;
            }
        }
    }
    if (box.isEmpty()) return Acad::eInvalidExtents;
    // The caller's box is replaced, not enlarged, and is left untouched when nothing drawable was
    // recorded.
    extents = box;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::getGripPoints(AcGePoint3dArray&, AcDbIntArray&, AcDbIntArray&) const {
    assertReadEnabled();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d&) {
    assertWriteEnabled();
    // The default reports no grips, so a non-empty index list cannot refer to one.
    return indices.isEmpty() ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getStretchPoints(AcGePoint3dArray& points) const {
    // Goes through the virtual getGripPoints, so a class that overrides the grips gets matching
    // stretch points. Their indices are then valid for moveStretchPointsAt, which forwards to
    // moveGripPointsAt.
    AcDbIntArray modes, ids;
    return getGripPoints(points, modes, ids);
}

Acad::ErrorStatus AcDbEntity::moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    return moveGripPointsAt(indices, offset);
}

Acad::ErrorStatus AcDbEntity::getOsnapPoints(AcDb::OsnapMode, Adesk::GsMarker, const AcGePoint3d&,
                                             const AcGePoint3d&, const AcGeMatrix3d&,
                                             AcGePoint3dArray&, AcDbIntArray&) const {
    assertReadEnabled();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) {
    assertWriteEnabled();
    // While a class keeps this default, getTransformedCopy fails for it as well; overriding
    // transformBy enables both.
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& transform, AcDbEntity*& copy) const {
    assertReadEnabled();
    // The output stays null unless every step succeeds. A copy that cannot be transformed is
    // deleted here; a finished one belongs to the caller.
    copy = nullptr;
    AcDbEntity* made = qvCopy();
    if (made == nullptr) return Acad::eNotApplicable;
    Acad::ErrorStatus es = made->transformBy(transform);
    if (es != Acad::eOk) {
        delete made;
        return es;
    }
    copy = made;
    return Acad::eOk;
}

std::vector<std::pair<AcGePoint3d, AcGePoint3d>> AcDbEntity::qvSegments() const {
    return segmentsOf(qv::gi::record(const_cast<AcDbEntity*>(this)));
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            AcGePoint3dArray& points, Adesk::GsMarker,
                                            Adesk::GsMarker) const {
    assertReadEnabled();
    if (other == nullptr) return Acad::eNullEntityPointer;
    auto mine = qvSegments();
    auto theirs = other->qvSegments();
    // Only a single straight piece (a line) can be extended.
    bool extendThis = (type == AcDb::kExtendThis || type == AcDb::kExtendBoth) && mine.size() == 1;
    bool extendArg = (type == AcDb::kExtendArg || type == AcDb::kExtendBoth) && theirs.size() == 1;
    // Every pair of pieces is tested, so two circles cost 48 * 48 = 2304 tests. Hits are appended
    // to the caller's array, and finding none still returns eOk.
    for (const auto& a : mine) {
        for (const auto& b : theirs) {
            AcGePoint3d at;
            if (meet(a, extendThis, b, extendArg, at)) addUnique(points, at);
        }
    }
    return Acad::eOk;
}

// Without the plane type the projection is onto the drawing's x-y plane: the pieces are
// flattened to z = 0 and intersected there.
Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                            const AcGePlane&, AcGePoint3dArray& points,
                                            Adesk::GsMarker, Adesk::GsMarker) const {
    assertReadEnabled();
    if (other == nullptr) return Acad::eNullEntityPointer;
    // Takes the segments by value so they can be changed in place. A segment parallel to the z
    // axis shrinks to a point and meet then rejects it; points that are found have z = 0.
    auto flat = [](std::vector<Segment> s) {
        for (auto& seg : s) {
            seg.first.z = 0;
            seg.second.z = 0;
        }
        return s;
    };
    auto mine = flat(qvSegments());
    auto theirs = flat(other->qvSegments());
    bool extendThis = (type == AcDb::kExtendThis || type == AcDb::kExtendBoth) && mine.size() == 1;
    bool extendArg = (type == AcDb::kExtendArg || type == AcDb::kExtendBoth) && theirs.size() == 1;
    for (const auto& a : mine) {
        for (const auto& b : theirs) {
            AcGePoint3d at;
            if (meet(a, extendThis, b, extendArg, at)) addUnique(points, at);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const {
    assertReadEnabled();
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::draw() {
    assertReadEnabled();
    qv::gi::RecordingWorldDraw w;
    // Runs the entity's own drawing code into a local recorder, which is discarded on return.
    worldDraw(&w);
    return Acad::eOk;
}

// --- filing ---------------------------------------------------------------------------------------------

// Entity fields, after the object's: layer (hard pointer), colour (Int16), linetype (hard
// pointer), lineweight (Int16), visibility (Int16).
Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk) return es;
    // Colour, weight and visibility are read into locals so that they reach the members only after
    // the filer status and the ranges have been checked.
    Adesk::Int16 color = 256, weight = -1, vis = 0;
    filer->readHardPointerId(&layer_);
    filer->readInt16(&color);
    filer->readHardPointerId(&linetype_);
    filer->readInt16(&weight);
    filer->readInt16(&vis);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (color < 0 || color > 256) return Acad::eFilerError;
    if (weight < AcDb::kLnWtByLwDefault || weight > 211) return Acad::eFilerError;  // 2.11 mm is the widest
    color_ = static_cast<Adesk::UInt16>(color);
    weight_ = static_cast<AcDb::LineWeight>(weight);
    visibility_ = vis ? AcDb::kInvisible : AcDb::kVisible;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    // The base fields go first and the rest follow in the exact order dwgInFields reads them; a
    // change to one side needs the same change in the other.
    if (Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer); es != Acad::eOk) return es;
    filer->writeHardPointerId(layer_);
    filer->writeInt16(static_cast<Adesk::Int16>(color_));
    filer->writeHardPointerId(linetype_);
    filer->writeInt16(static_cast<Adesk::Int16>(weight_));
    filer->writeInt16(visibility_ == AcDb::kInvisible ? 1 : 0);
    return filer->filerStatus();
}

// DXF: subclass marker AcDbEntity, 8 layer, 62 colour (when not by layer), 6 linetype (when
// not by layer), 370 lineweight, 60 visibility (when invisible).
Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbObject::dxfInFields(filer); es != Acad::eOk) return es;
    if (!filer->atSubclassData("AcDbEntity")) return Acad::eBadDxfSequence;
    resbuf rb;
    while (filer->readItem(&rb) == Acad::eOk) {
        bool mine = true;
        switch (rb.restype) {
            // An unknown layer name leaves the current layer in place. Sub-entities are not
            // touched while loading.
            case 8: setLayer(rb.resval.rstring, false); break;
            case 62: color_ = static_cast<Adesk::UInt16>(rb.resval.rint); break;
            case 370:
                // Weights outside the range are skipped without failing the read.
                if (rb.resval.rint >= AcDb::kLnWtByLwDefault && rb.resval.rint <= 211)
                    weight_ = static_cast<AcDb::LineWeight>(rb.resval.rint);
                break;
            case 60: visibility_ = rb.resval.rint ? AcDb::kInvisible : AcDb::kVisible; break;
            case 6: break;
            default: mine = false; break;
        }
        // Strings returned by readItem are released here, after the switch, because setLayer still
        // needs the name above.
        if (rbValueKind(rb.restype) == RbValueKind::String) std::free(rb.resval.rstring);
        if (!mine) {
            // The first group that does not belong to the entity goes back to the filer, where the
            // reader of a derived class can pick it up.
            filer->pushBackItem();
            break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer); es != Acad::eOk) return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbEntity");
    filer->writeItem(AcDb::kDxfLayerName, layer());
    // Values equal to the member defaults are left out, so an entity with default properties
    // writes just the marker and its layer.
    if (color_ != 256) filer->writeInt16(AcDb::kDxfColor, static_cast<Adesk::Int16>(color_));
    if (weight_ != AcDb::kLnWtByLayer) filer->writeInt16(370, static_cast<Adesk::Int16>(weight_));
    if (visibility_ == AcDb::kInvisible) filer->writeInt16(60, 1);
    return filer->filerStatus();
}

AcDbEntity* AcDbEntity::qvCopy() const {
    // Creating through the runtime class gives an object of the most derived type, whose virtual
    // filing methods then carry its own fields. A field that a class does not file is missing from
    // its copies.
    AcRxObject* made = isA() ? isA()->create() : nullptr;
    AcDbEntity* copy = AcDbEntity::cast(made);
    if (copy == nullptr) {
        delete made;
        return nullptr;
    }
    // Ids cross the copy as positions in a table of this copy.
    auto table = std::make_shared<std::vector<AcDbObjectId>>();
    qv::db::IdTranslation ids{
        [table](const AcDbObjectId& id) {
            table->push_back(id);
            return static_cast<std::uint64_t>(table->size());
        },
        [table](std::uint64_t h) { return h <= table->size() ? (*table)[h - 1] : AcDbObjectId::kNull; }};
    qv::db::BinaryDwgFiler out(AcDb::kCopyFiler, database(), ids);
    if (dwgOutFields(&out) != Acad::eOk) {
        delete copy;
        return nullptr;
    }
    qv::db::BinaryDwgFiler in(AcDb::kCopyFiler, database(), ids, out.takeBytes());
    if (copy->dwgInFields(&in) != Acad::eOk) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// --- curves ---------------------------------------------------------------------------------------------

namespace {

double pathLength(const std::vector<AcGePoint3d>& path) {
    double d = 0;
    for (std::size_t i = 1; i < path.size(); ++i) d += path[i - 1].distanceTo(path[i]);
    return d;
}

// The point at distance d along the path; false beyond its ends.
bool pointAtDistance(const std::vector<AcGePoint3d>& path, double d, AcGePoint3d& out) {
    if (path.empty() || d < -1e-9) return false;
    double walked = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        double len = path[i - 1].distanceTo(path[i]);
        // On (0,0), (3,0), (3,4) with d = 5, the first piece ends at 3 and is passed; in the
        // second t = (5 - 3) / 4 = 0.5, giving (3,2). The tolerance admits a d just past the end,
        // and the clamp below keeps the point on the piece.
        if (d <= walked + len + 1e-9) {
            double t = len > 0 ? (d - walked) / len : 0;
            t = std::clamp(t, 0.0, 1.0);
            out = path[i - 1] + (path[i] - path[i - 1]) * t;
            return true;
        }
        walked += len;
    }
    // A path of one point has no pieces to walk, so only distance 0 is on it.
    if (path.size() == 1 && std::fabs(d) < 1e-9) {
        out = path[0];
        return true;
    }
    return false;
}

// The closest point of the path and its distance along it.
AcGePoint3d closestOnPath(const std::vector<AcGePoint3d>& path, const AcGePoint3d& p, double& along) {
    // An empty path returns p itself at distance 0, so callers must test for emptiness separately.
    AcGePoint3d best = path.empty() ? p : path[0];
    double bestDist = path.empty() ? 0 : p.distanceTo(best);
    along = 0;
    double walked = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        AcGeVector3d seg = path[i] - path[i - 1];
        double len2 = seg.lengthSqrd();
        // Projects p onto the piece and clamps to its ends. On (0,0), (4,0), (4,4) with p = (5,3),
        // the first piece clamps to (4,0); the second gives t = 12 / 16 = 0.75, so the result is
        // (4,3) with along = 4 + 3 = 7.
        double t = len2 > 0 ? std::clamp((p - path[i - 1]).dotProduct(seg) / len2, 0.0, 1.0) : 0.0;
        AcGePoint3d q = path[i - 1] + seg * t;
        double dist = p.distanceTo(q);
        // Requiring a real improvement makes the earliest of equal candidates win, so the seam of
        // a closed path reports distance 0 rather than the full length.
        if (dist < bestDist - 1e-12) {
            best = q;
            bestDist = dist;
            along = walked + std::sqrt(len2) * t;
        }
        walked += std::sqrt(len2);
    }
    return best;
}

}  // namespace

std::vector<AcGePoint3d> AcDbCurve::qvPath() const {
    std::vector<AcGePoint3d> path;
    for (const auto& s : qvSegments()) {
        // A start that equals the previous end is dropped, so two joined pieces give three points.
        // Where pieces do not touch, both points stay and the gap counts as a straight stretch in
        // length and distance queries.
        if (path.empty() || !path.back().isEqualTo(s.first)) path.push_back(s.first);
        path.push_back(s.second);
    }
    return path;
}

Adesk::Boolean AcDbCurve::isClosed() const {
    auto path = qvPath();
    // More than two points are required, so a single piece never counts as closed, even with equal
    // ends.
    return path.size() > 2 && path.front().isEqualTo(path.back());
}

Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
    assertReadEnabled();
    // The parameter is the distance along the path, running from 0 to its length. A class with
    // another parameter must override the start, end, point, distance and derivative queries
    // together, since these defaults assume the two are equal.
    param = pathLength(qvPath());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    auto path = qvPath();
    if (path.empty()) return Acad::eInvalidInput;
    point = path.front();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    assertReadEnabled();
    auto path = qvPath();
    if (path.empty()) return Acad::eInvalidInput;
    point = path.back();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const {
    return getPointAtDist(param, point);
}

Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    return getDistAtPoint(point, param);
}

Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const {
    assertReadEnabled();
    // An empty path has length 0, so parameter 0 is still accepted for it.
    if (param < -1e-9 || param > pathLength(qvPath()) + 1e-9) return Acad::eInvalidInput;
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const {
    // Works in both directions only because parameter and distance are the same number; a class
    // that overrides getDistAtParam needs its own inverse here.
    return getDistAtParam(dist, param);
}

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    assertReadEnabled();
    auto path = qvPath();
    double along = 0;
    AcGePoint3d q = closestOnPath(path, point, along);
    // The nearest point always exists on a non-empty path, so the 1e-6 limit is what decides
    // whether the given point lies on the curve.
    if (path.empty() || q.distanceTo(point) > 1e-6) return Acad::eInvalidInput;
    dist = along;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
    assertReadEnabled();
    auto path = qvPath();
    if (dist > pathLength(path) + 1e-9 || !pointAtDistance(path, dist, point)) return Acad::eInvalidInput;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& derivative) const {
    assertReadEnabled();
    auto path = qvPath();
    double walked = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        double len = path[i - 1].distanceTo(path[i]);
        // The result is a unit vector because the parameter is a length. At a vertex the earlier
        // piece wins: on (0,0), (3,0), (3,4), parameter 3 gives (1,0) and 3.5 gives (0,1).
        // Zero-length pieces have no direction and are passed over.
        if (param <= walked + len + 1e-9 && len > 0) {
            derivative = (path[i] - path[i - 1]) / len;
            return Acad::eOk;
        }
        walked += len;
    }
    return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& closest,
                                               Adesk::Boolean extend) const {
    assertReadEnabled();
    auto path = qvPath();
    if (path.empty()) return Acad::eInvalidInput;
    // Only a path of one straight, non-degenerate piece can be extended. Its projection is not
    // clamped: for (0,0)-(4,0) and the point (6,2) the answer is (6,0), against (4,0) without
    // extend.
    if (extend && path.size() == 2 && !path[0].isEqualTo(path[1])) {
        AcGeVector3d dir = (path[1] - path[0]).normal();
        closest = path[0] + dir * (given - path[0]).dotProduct(dir);
        return Acad::eOk;
    }
    double along = 0;
    closest = closestOnPath(path, given, along);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
    assertReadEnabled();
    auto path = qvPath();
    double twice = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const AcGePoint3d& a = path[i];
        // The wrap-around joins the last point to the first, so an open curve is measured as if
        // closed by a straight edge. Only x and y enter the sum, giving the area of the projection
        // onto the x-y plane. A 2 by 2 square sums to 8, hence area 4; fabs removes the effect of
        // direction.
        const AcGePoint3d& b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    area = std::fabs(twice) / 2;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::extend(double) {
    assertWriteEnabled();
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbCurve::extend(Adesk::Boolean, const AcGePoint3d&) {
    assertWriteEnabled();
    return Acad::eNotApplicable;
}
