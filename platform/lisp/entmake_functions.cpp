// The host's (entmake LIST) and (regapp "NAME"):
//
//   (entmake '((0 . "LINE") (8 . "LAYER") (10 x y z) (11 x y z)))
//   (entmake '((0 . "CIRCLE") (10 x y z) (40 . r)))
//   (entmake '((0 . "INSERT") (2 . "BLOCK") (10 x y z) (41 . sx) (42 . sy) (43 . sz) (50 . angle)
//              (-3 ("APP" (1000 . "text") (1070 . 1) (1071 . 1) (1040 . 1.0) (1010 x y z)))))
//   (entmake '((0 . "BLOCK") (2 . "NAME") (10 x y z)))  ... entities ...  (entmake '((0 .
//   "ENDBLK")))
//
// As in the host, an entity goes to model space of the working drawing, or into the block being
// defined between BLOCK and ENDBLK; a layer that the drawing lacks is made; an INSERT needs its
// block in the drawing, and extended data needs its application registered (regapp). entmake
// answers its list (the block's name for ENDBLK), nil when the host refuses the data.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbhostapp.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/lisp/host_functions.h"

namespace qv::lisp {
namespace {

// The block between (0 . "BLOCK") and (0 . "ENDBLK"), with the database it belongs to.
struct PendingBlock {
    AcDbDatabase* database = nullptr;
    // Kept as an id because the record is closed when the BLOCK call ends; place() opens it again
    // by this id for an entity that goes into the block.
    AcDbObjectId id;
    std::string name;
};
// The definition in progress, carried from one entmake call to the next: BLOCK fills it, place()
// reads it to choose the owner of a new entity, and ENDBLK empties it. While it is set, a further
// BLOCK is answered nil, so definitions do not nest.
std::optional<PendingBlock> g_pending;

// The working drawing's document locked for one change.
class DocumentLock {
  public:
    explicit DocumentLock(AcDbDatabase* db) : document_(acDocManager->document(db)) {
        // A database without a document counts as locked, since there is nothing to lock for it.
        // The destructor tests the same two conditions and so unlocks just what was locked here.
        locked_ = document_ == nullptr || acDocManager->lockDocument(document_) == Acad::eOk;
    }
    ~DocumentLock() {
        if (document_ != nullptr && locked_)
            acDocManager->unlockDocument(document_);
    }
    // A refused lock does not throw, so the caller has to ask here before it opens or changes
    // anything in the drawing.
    bool locked() const { return locked_; }

  private:
    AcApDocument* document_;
    bool locked_ = false;
};

// The groups of an entity list by code (the first of each), and its extended data.
struct Groups {
    std::map<int, Value> values;
    // The tail of the -3 group, kept apart from the plain groups. It is nil when the list has
    // none, and makeEntity then leaves extended data alone.
    Value xdata;
    // The pointer leads into the map, so it holds only while the groups do. A group without a
    // value, such as (8), gives a pointer to nil and not NULL, which is why the readers below
    // check the type as well.
    const Value* find(int code) const {
        auto it = values.find(code);
        return it == values.end() ? nullptr : &it->second;
    }
    // An absent group and one of another type both give an empty string: (8 . 5) reads as no layer
    // at all.
    std::string text(int code) const {
        const Value* v = find(code);
        return v && is(*v, Kind::String) ? (*v)->text : std::string();
    }
    // A value that is not a number counts as absent, so the defaults in makeEntity apply to it:
    // (41 . "2") leaves the scale at 1.0.
    std::optional<double> number(int code) const {
        const Value* v = find(code);
        if (v && isNumber(*v))
            return numberOf(*v);
        return std::nullopt;
    }
    // The value of (10 1.0 2.0) is its tail, the list (1.0 2.0), which gives the point 1, 2, 0.
    std::optional<AcGePoint3d> point(int code) const {
        const Value* v = find(code);
        if (!v || !isCons(*v))
            return std::nullopt;
        std::vector<Value> xyz = items(*v);
        if (xyz.size() < 2 || xyz.size() > 3)
            return std::nullopt;
        for (const Value& n : xyz)
            if (!isNumber(n))
                return std::nullopt;
        return AcGePoint3d(numberOf(xyz[0]), numberOf(xyz[1]),
                           xyz.size() > 2 ? numberOf(xyz[2]) : 0.0);
    }
};

// One item that is not a pair with an integer code spoils the whole list, and entmake then answers
// nil.
std::optional<Groups> groupsOf(const Value& list) {
    Groups groups;
    for (const Value& item : items(list)) {
        if (!isCons(item) || !is(item->car, Kind::Int))
            return std::nullopt;
        int code = item->car->integer;
        // A later -3 group replaces an earlier one, while emplace keeps the first of a repeated
        // code: (10 0 0) followed by (10 5 5) leaves the point at 0, 0.
        if (code == -3)
            groups.xdata = item->cdr;
        else
            groups.values.emplace(code, item->cdr);
    }
    return groups;
}

// Allocated with malloc because the buffer becomes part of a result-buffer chain, which acutRelRb
// frees. The extra byte takes the closing zero, so "AB" needs three.
char* copyText(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// (("APP" (code . value) ...) ...) as the host's extended-data chain; NULL when malformed.
resbuf* xdataChain(const Value& apps) {
    // A dummy node on the stack, so that the first push needs no case of its own. The real chain
    // starts at head.rbnext, and that is what gets released or returned.
    resbuf head{};
    resbuf* tail = &head;
    auto push = [&](resbuf* rb) {
        tail->rbnext = rb;
        tail = rb;
    };
    bool ok = true;
    for (const Value& app : items(apps)) {
        if (!isCons(app) || !is(app->car, Kind::String)) {
            ok = false;
            break;
        }
        // The nesting is flattened: (("APP" (1000 . "x") (1070 . 1))) becomes three nodes, the
        // application name and then its two items.
        resbuf* name = acutNewRb(AcDb::kDxfRegAppName);
        name->resval.rstring = copyText(app->car->text);
        push(name);
        for (const Value& item : items(app->cdr)) {
            if (!isCons(item) || !is(item->car, Kind::Int)) {
                ok = false;
                break;
            }
            int code = item->car->integer;
            const Value& v = item->cdr;
            resbuf* rb = acutNewRb(code);
            // Linked before its value is filled in, so that a node whose value is refused below is
            // still released with the rest of the chain.
            push(rb);
            switch (rbValueKind(code)) {
                case RbValueKind::String:
                    ok = is(v, Kind::String);
                    if (ok)
                        rb->resval.rstring = copyText(v->text);
                    break;
                case RbValueKind::Short:
                    ok = is(v, Kind::Int);
                    if (ok)
                        rb->resval.rint = static_cast<short>(v->integer);
                    break;
                case RbValueKind::Long:
                    ok = is(v, Kind::Int);
                    if (ok)
                        rb->resval.rlong = v->integer;
                    break;
                case RbValueKind::Real:
                    ok = isNumber(v);
                    if (ok)
                        rb->resval.rreal = numberOf(v);
                    break;
                case RbValueKind::Point: {
                    std::vector<Value> xyz = isCons(v) ? items(v) : std::vector<Value>{};
                    ok = xyz.size() >= 2 && xyz.size() <= 3;
                    for (std::size_t k = 0; ok && k < 3; ++k)
                        rb->resval.rpoint[k] = k < xyz.size() ? numberOf(xyz[k]) : 0.0;
                    break;
                }
                default:
                    ok = false;
                    break;
            }
            // The breaks above leave only the switch; this test ends the item loop, and the one
            // after it ends the loop over the applications.
            if (!ok)
                break;
        }
        if (!ok)
            break;
    }
    if (!ok) {
        acutRelRb(head.rbnext);
        return nullptr;
    }
    return head.rbnext;
}

// The layer of the name, made when the drawing lacks it.
bool ensureLayer(AcDbDatabase* db, const std::string& name, AcDbObjectId& id) {
    AcDbLayerTable* layers = nullptr;
    // Opened for writing from the start, as the name may have to be added.
    if (db->getLayerTable(layers, AcDb::kForWrite) != Acad::eOk)
        return false;
    bool ok = layers->getAt(name.c_str(), id) == Acad::eOk;
    if (!ok) {
        // Until add succeeds the new record belongs to this function and must be deleted;
        // afterwards it belongs to the database and may only be closed.
        auto* record = new AcDbLayerTableRecord();
        ok = record->setName(name.c_str()) == Acad::eOk && layers->add(id, record) == Acad::eOk;
        if (ok)
            record->close();
        else
            delete record;
    }
    layers->close();
    return ok;
}

// The new entity of the groups; NULL for a type or data the host refuses.
AcDbEntity* makeEntity(AcDbDatabase* db, const std::string& type, const Groups& g) {
    // Owns the entity through the refusals below, each of which returns NULL; the release at the
    // end hands it to the caller, and place() then takes it over.
    std::unique_ptr<AcDbEntity> entity;
    if (type == "LINE") {
        auto start = g.point(10), end = g.point(11);
        if (!start || !end)
            return nullptr;
        entity = std::make_unique<AcDbLine>(*start, *end);
    } else if (type == "CIRCLE") {
        auto center = g.point(10);
        auto radius = g.number(40);
        if (!center || !radius || *radius <= 0)
            return nullptr;
        entity = std::make_unique<AcDbCircle>(*center, AcGeVector3d::kZAxis, *radius);
    } else if (type == "INSERT") {
        auto at = g.point(10);
        AcDbBlockTable* blocks = nullptr;
        AcDbObjectId block;
        // The point is tested first, so a list without one returns before the block table is
        // opened and nothing is left to close.
        if (!at || db->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk)
            return nullptr;
        bool found = blocks->getAt(g.text(2).c_str(), block) == Acad::eOk;
        blocks->close();
        if (!found)
            return nullptr;
        // Missing factors default to 1 and a missing angle to 0, so an INSERT with just a name and
        // a point shows the block at its defined size, unrotated.
        auto ref = std::make_unique<AcDbBlockReference>(*at, block);
        ref->setScaleFactors(AcGeScale3d(g.number(41).value_or(1.0), g.number(42).value_or(1.0),
                                         g.number(43).value_or(1.0)));
        ref->setRotation(g.number(50).value_or(0.0));
        entity = std::move(ref);
    } else {
        return nullptr;
    }
    // Comes after the geometry is accepted, so a LINE that lacks an end point does not add its
    // layer to the drawing.
    if (!g.text(8).empty()) {
        AcDbObjectId layer;
        if (!ensureLayer(db, g.text(8), layer) || entity->setLayer(layer) != Acad::eOk)
            return nullptr;
    }
    if (auto color = g.number(62))
        entity->setColorIndex(static_cast<Adesk::UInt16>(*color));
    if (g.xdata) {
        resbuf* xdata = xdataChain(g.xdata);
        bool ok = xdata != nullptr && entity->setXData(xdata) == Acad::eOk;
        // The chain stays this function's own, so it is released whether or not the entity took
        // the data.
        acutRelRb(xdata);
        if (!ok)
            return nullptr;
    }
    return entity.release();
}

// Appends to the pending block, else to model space; the entity is deleted when refused.
bool place(AcDbDatabase* db, AcDbEntity* entity) {
    AcDbBlockTableRecord* owner = nullptr;
    Acad::ErrorStatus es = Acad::eOk;
    // A definition begun in another drawing does not capture this entity; it then goes to the
    // model space of its own database.
    if (g_pending && g_pending->database == db) {
        es = acdbOpenObject(owner, g_pending->id, AcDb::kForWrite);
    } else {
        AcDbBlockTable* blocks = nullptr;
        es = db->getBlockTable(blocks, AcDb::kForRead);
        if (es == Acad::eOk) {
            es = blocks->getAt(ACDB_MODEL_SPACE, owner, AcDb::kForWrite);
            blocks->close();
        }
    }
    if (es == Acad::eOk)
        es = owner->appendAcDbEntity(entity);
    if (owner)
        owner->close();
    // An entity that was not appended has no other owner and is deleted here. Once appended it
    // belongs to the database, so it is closed instead.
    if (es != Acad::eOk) {
        delete entity;
        return false;
    }
    entity->close();
    return true;
}

Value entmake(const Args& a) {
    a.expectCount(1);
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // An argument that is not a list gives nil here and not a type error.
    auto groups = isCons(a[0]) ? groupsOf(a[0]) : std::nullopt;
    if (db == nullptr || !groups)
        return nullptr;
    // Declared before any object is opened, so the document is unlocked after the records and
    // tables used below are closed.
    DocumentLock lock(db);
    if (!lock.locked())
        return nullptr;
    std::string type = upperCase(groups->text(0));
    if (type == "BLOCK") {
        std::string name = groups->text(2);
        AcDbBlockTable* blocks = nullptr;
        // Opening the table is the last test, so the earlier refusals have nothing to close.
        if (g_pending || name.empty() || db->getBlockTable(blocks, AcDb::kForWrite) != Acad::eOk)
            return nullptr;
        auto* record = new AcDbBlockTableRecord();
        AcDbObjectId id;
        // An existing block of the name is refused, not redefined. The steps run in order and stop
        // at the first failure, with the record still unowned and deleted below.
        bool ok = !blocks->has(name.c_str()) && record->setName(name.c_str()) == Acad::eOk;
        if (ok)
            record->setOrigin(groups->point(10).value_or(AcGePoint3d::kOrigin));
        ok = ok && blocks->add(id, record) == Acad::eOk;
        blocks->close();
        if (!ok) {
            delete record;
            return nullptr;
        }
        record->close();
        g_pending = PendingBlock{db, id, name};
        return a[0];
    }
    if (type == "ENDBLK") {
        if (!g_pending)
            return nullptr;
        // Copied before the reset destroys it. The answer is the name given at BLOCK, whatever the
        // ENDBLK list itself holds.
        std::string name = g_pending->name;
        g_pending.reset();
        return makeString(name);
    }
    AcDbEntity* entity = makeEntity(db, type, *groups);
    if (entity == nullptr || !place(db, entity))
        return nullptr;
    return a[0];
}

// Answers the name only when it was added now; a name that is already registered gives nil, as a
// refused one does.
Value regapp(const Args& a) {
    a.expectCount(1);
    const std::string& name = a.string(0);
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return nullptr;
    DocumentLock lock(db);
    AcDbRegAppTable* apps = nullptr;
    // The lock is tested first, so the table is not opened for writing in a document that could
    // not be locked.
    if (!lock.locked() || db->getRegAppTable(apps, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    bool added = false;
    if (!apps->has(name.c_str())) {
        auto* record = new AcDbRegAppTableRecord();
        added = record->setName(name.c_str()) == Acad::eOk && apps->add(record) == Acad::eOk;
        if (added)
            record->close();
        else
            delete record;
    }
    apps->close();
    return added ? makeString(name) : nullptr;
}

HostFunctionRegistrar entmakeFn("entmake", entmake);
HostFunctionRegistrar regappFn("regapp", regapp);

}  // namespace
}  // namespace qv::lisp
