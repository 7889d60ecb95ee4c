/*
 * Keeps a drawing's objects resident through slots, listed in objects_ and indexed by handle, and
 * builds its symbol tables and default records. Objects enter through qvAdd or qvAddSubObject,
 * which give them a handle and a slot; ids point at slots, so an id can outlive its object's
 * presence in the slot. The table getters, the named lookups and the settings all work on those
 * ids. Inserting another drawing first creates empty copies and a map from source handles to
 * target ids, then streams the fields across through that map, and finally links the copies to
 * their owners.
 */
#include "platform/host/dbdatabase.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

#include "platform/host/dbents.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbkept.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/dxf_records.h"

namespace qv::db {

// The set is built on first use, so it exists before the first database constructor registers
// itself, whatever the order of static initialisation.
std::set<AcDbDatabase*>& liveDatabases() {
    static std::set<AcDbDatabase*> dbs;
    return dbs;
}

// Called by every database constructor, but the flag lets the registrations run just once per
// process. The general classes AcDbObject, AcDbEntity and AcDbCurve come ahead of the concrete
// entities.
void registerHostClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    AcDbObject::rxInit();
    AcDbEntity::rxInit();
    AcDbCurve::rxInit();
    AcDbSymbolTableRecord::rxInit();
    AcDbSymbolTable::rxInit();
    AcDbBlockTableRecord::rxInit();
    AcDbBlockTable::rxInit();
    AcDbLayerTableRecord::rxInit();
    AcDbLayerTable::rxInit();
    AcDbLinetypeTableRecord::rxInit();
    AcDbLinetypeTable::rxInit();
    AcDbTextStyleTableRecord::rxInit();
    AcDbTextStyleTable::rxInit();
    AcDbRegAppTableRecord::rxInit();
    AcDbRegAppTable::rxInit();
    AcDbLine::rxInit();
    AcDbCircle::rxInit();
    AcDbPolyline::rxInit();
    AcDb2dVertex::rxInit();
    AcDb2dPolyline::rxInit();
    AcDbText::rxInit();
    AcDbMText::rxInit();
    AcDbLeader::rxInit();
    AcDbAttributeDefinition::rxInit();
    AcDbAttribute::rxInit();
    AcDbBlockReference::rxInit();
    AcDbProxyEntity::rxInit();
    AcDbArc::rxInit();
    AcDbEllipse::rxInit();
    AcDbSpline::rxInit();
    AcDbPoint::rxInit();
    AcDbSolid::rxInit();
    AcDbHatch::rxInit();
    AcDbKeptEntity::rxInit();
    AcDbKeptObject::rxInit();
}

}  // namespace qv::db

namespace {
// Reaches an object straight through its slot, without opening it, so no close is due. Gives null
// for an invalid id, an emptied slot or an object of another class. The erased flag is not looked
// at, so callers that care test it themselves.
template <class T>
T* objectAs(AcDbObjectId id) {
    return id.isValid() && id.slot()->object ? T::cast(id.slot()->object) : nullptr;
}
}  // namespace

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool) {
    qv::db::registerHostClasses();
    qv::db::liveDatabases().insert(this);
    if (buildDefaultDrawing) qvBuildTables(true);
}

// The objects go first, while the database is still in the live set.
AcDbDatabase::~AcDbDatabase() {
    destroyObjects();
    qv::db::liveDatabases().erase(this);
}

void AcDbDatabase::destroyObjects() {
    // Owners delete their sub-objects, which clear their slots; so only owned entries go here.
    for (auto& e : objects_) {
        // The slot is emptied before the delete, so that nothing running in the destructor can
        // reach the half-destroyed object through its id.
        if (e.ownedHere && e.slot->object) {
            AcDbObject* o = e.slot->object;
            e.slot->object = nullptr;
            delete o;
        }
    }
    for (auto& e : objects_) e.slot->object = nullptr;
    // The entries hold slot pointers, so every use of them has to come before this release; the
    // list and the index are dropped right after.
    qv::db::releaseDatabaseSlots(this);
    objects_.clear();
    byHandle_.clear();
    blockTable_ = layerTable_ = linetypeTable_ = textStyleTable_ = regAppTable_ = AcDbObjectId::kNull;
    clayer_ = textstyle_ = AcDbObjectId::kNull;
}

// Handles restart at 1 as in a new database. The scales, text size and file name keep their
// values.
void AcDbDatabase::qvClear() {
    destroyObjects();
    nextHandle_ = 1;
}

// The database takes ownership and the object is left open for write, so the caller must close it.
// An explicit handle pushes the counter past itself: with nextHandle_ 5, adding handle 32 makes
// the next free one 33, while a later explicit 10 leaves it at 33.
AcDbObjectId AcDbDatabase::qvAdd(AcDbObject* object, AcDbObjectId owner, std::uint64_t handle) {
    if (handle == 0) handle = nextHandle_;
    nextHandle_ = std::max(nextHandle_, handle + 1);
    qv::db::ObjectSlot* slot = qv::db::newObjectSlot(this, object, handle);
    object->qvAttach(slot, owner);
    object->qvMarkOpenForWrite();
    // The index is taken before push_back, so it is the position the new entry is about to get.
    byHandle_[handle] = objects_.size();
    objects_.push_back(Entry{slot, true});
    // Parts the object already holds, if still new, become resident with it and take the handles
    // that follow: a parent given 33 by the counter, with two new parts, gives them 34 and 35.
    for (AcDbObject* sub : object->qvSubObjects()) {
        if (sub->isNewObject()) qvAddSubObject(sub, object);
    }
    return AcDbObjectId(slot);
}

// The parent must be resident already, because its id becomes the owner. The entry is marked as
// not owned here, which keeps destroyObjects from deleting what the parent deletes.
AcDbObjectId AcDbDatabase::qvAddSubObject(AcDbObject* object, AcDbObject* parent, bool open) {
    std::uint64_t handle = nextHandle_++;
    qv::db::ObjectSlot* slot = qv::db::newObjectSlot(this, object, handle);
    object->qvAttach(slot, parent->objectId());
    object->qvSetParent(parent);
    if (open) object->qvMarkOpenForWrite();
    byHandle_[handle] = objects_.size();
    objects_.push_back(Entry{slot, false});
    return AcDbObjectId(slot);
}

// Stored positions stay valid because entries are only appended until the whole list is cleared. A
// handle whose object has been dropped gives null, but an erased object is still found.
AcDbObjectId AcDbDatabase::qvIdFromHandle(std::uint64_t handle) const {
    auto it = byHandle_.find(handle);
    if (it == byHandle_.end()) return AcDbObjectId::kNull;
    const Entry& e = objects_[it->second];
    return e.slot->object ? AcDbObjectId(e.slot) : AcDbObjectId::kNull;
}

// Ids come in the order in which the objects were added.
std::vector<AcDbObjectId> AcDbDatabase::qvObjects() const {
    std::vector<AcDbObjectId> ids;
    for (const auto& e : objects_) {
        if (e.slot->object) ids.emplace_back(e.slot);
    }
    return ids;
}

// Counts objects, not openings: one with three readers adds 1.
int AcDbDatabase::numOpenObjects() const {
    int n = 0;
    for (const auto& e : objects_) {
        const AcDbObject* o = e.slot->object;
        if (o && (o->qvReaders() > 0 || o->qvWriter())) ++n;
    }
    return n;
}

// On either error the caller keeps the object; on success the database will delete it.
Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object) {
    if (object == nullptr) return Acad::eNullObjectPointer;
    if (!object->isNewObject()) return Acad::eAlreadyInDb;
    id = qvAdd(object, AcDbObjectId::kNull);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool, std::uint64_t handle) const {
    id = qvIdFromHandle(handle);
    return id.isNull() ? Acad::eUnknownHandle : Acad::eOk;
}

void AcDbDatabase::qvSetTableIds(AcDbObjectId blocks, AcDbObjectId layers, AcDbObjectId linetypes,
                                 AcDbObjectId styles, AcDbObjectId apps) {
    blockTable_ = blocks;
    layerTable_ = layers;
    linetypeTable_ = linetypes;
    textStyleTable_ = styles;
    regAppTable_ = apps;
}

void AcDbDatabase::qvBuildTables(bool defaults) {
    // Takes over the new table in both cases: it is deleted if the member is already set,
    // otherwise added and closed. This lets the function fill in only the tables that are absent.
    // In an empty database the block table gets handle 1.
    auto make = [&](AcDbObjectId& slot, AcDbObject* table) {
        if (!slot.isNull()) {
            delete table;
            return;
        }
        slot = qvAdd(table, AcDbObjectId::kNull);
        table->close();
    };
    make(blockTable_, new AcDbBlockTable());
    make(layerTable_, new AcDbLayerTable());
    make(linetypeTable_, new AcDbLinetypeTable());
    make(textStyleTable_, new AcDbTextStyleTable());
    make(regAppTable_, new AcDbRegAppTable());
    if (!defaults) return;
    // Takes over rec and returns the id of the record with that name, whether new or already
    // there. The record has to be added before it is linked, since the link needs its id, and is
    // closed because qvAdd leaves it open.
    auto addRecord = [&](AcDbObjectId tableId, AcDbSymbolTableRecord* rec, const char* name) {
        auto* table = objectAs<AcDbSymbolTable>(tableId);
        rec->setName(name);
        AcDbObjectId id;
        if (table->has(name)) {
            delete rec;
            table->getAt(name, id);
            return id;
        }
        id = qvAdd(rec, tableId);
        table->qvLink(id);
        rec->close();
        return id;
    };
    addRecord(linetypeTable_, new AcDbLinetypeTableRecord(), "ByBlock");
    addRecord(linetypeTable_, new AcDbLinetypeTableRecord(), "ByLayer");
    // Must precede layer "0", which refers to this linetype by id.
    AcDbObjectId continuous = addRecord(linetypeTable_, new AcDbLinetypeTableRecord(), "Continuous");
    auto* zero = new AcDbLayerTableRecord();
    zero->setLinetypeObjectId(continuous);
    addRecord(layerTable_, zero, "0");
    // The text style becomes current here, whereas clayer_ stays null and clayer() then falls back
    // to layer "0".
    textstyle_ = addRecord(textStyleTable_, new AcDbTextStyleTableRecord(), "Standard");
    addRecord(regAppTable_, new AcDbRegAppTableRecord(), "ACAD");
    addRecord(blockTable_, new AcDbBlockTableRecord(), ACDB_MODEL_SPACE);
    addRecord(blockTable_, new AcDbBlockTableRecord(), ACDB_PAPER_SPACE);
}

// Each getter nulls the caller's pointer first, so it is null when the table is missing. On
// success the table is open in the given mode and the caller has to close it.
#define QV_GET_TABLE(FN, TYPE, MEMBER)                                          \
    Acad::ErrorStatus AcDbDatabase::FN(TYPE*& table, AcDb::OpenMode mode) {     \
        table = nullptr;                                                        \
        if (MEMBER.isNull()) return Acad::eMissingSymbolTable;                  \
        return acdbOpenObject(table, MEMBER, mode);                             \
    }
QV_GET_TABLE(getBlockTable, AcDbBlockTable, blockTable_)
QV_GET_TABLE(getLayerTable, AcDbLayerTable, layerTable_)
QV_GET_TABLE(getLinetypeTable, AcDbLinetypeTable, linetypeTable_)
QV_GET_TABLE(getTextStyleTable, AcDbTextStyleTable, textStyleTable_)
QV_GET_TABLE(getRegAppTable, AcDbRegAppTable, regAppTable_)

namespace {
// Searches on each call instead of caching, so the answer follows changes to the table. A missing
// table or name gives a null id.
AcDbObjectId recordNamed(AcDbObjectId tableId, const char* name) {
    auto* table = objectAs<AcDbSymbolTable>(tableId);
    AcDbObjectId id;
    if (table) table->getAt(name, id);
    return id;
}
}  // namespace

AcDbObjectId AcDbDatabase::layerZero() const { return recordNamed(layerTable_, "0"); }
AcDbObjectId AcDbDatabase::modelSpaceId() const { return recordNamed(blockTable_, ACDB_MODEL_SPACE); }
AcDbObjectId AcDbDatabase::byLayerLinetype() const { return recordNamed(linetypeTable_, "ByLayer"); }
AcDbObjectId AcDbDatabase::continuousLinetype() const { return recordNamed(linetypeTable_, "Continuous"); }

// The layer must be a present layer record of this very database; a null id is refused too, and a
// refusal keeps the current layer. The class test comes first, so database() is asked only of a
// valid id.
Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layer) {
    if (!objectAs<AcDbLayerTableRecord>(layer) || layer.database() != this) return Acad::eInvalidInput;
    clayer_ = layer;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId style) {
    if (!objectAs<AcDbTextStyleTableRecord>(style) || style.database() != this) return Acad::eInvalidInput;
    textstyle_ = style;
    return Acad::eOk;
}

// Zero is accepted here, unlike for the linetype scale and text size below, which must be above
// zero.
Acad::ErrorStatus AcDbDatabase::setDimscale(double s) {
    if (s < 0) return Acad::eInvalidInput;
    dimscale_ = s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setLtscale(double s) {
    if (s <= 0) return Acad::eInvalidInput;
    ltscale_ = s;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbDatabase::setTextsize(double s) {
    if (s <= 0) return Acad::eInvalidInput;
    textsize_ = s;
    return Acad::eOk;
}

// Ids are saved as handles. The layer comes from clayer_ itself, not from clayer(), so the
// fallback to layer "0" is not recorded as a choice.
AcDbDatabase::Settings AcDbDatabase::qvSettings() const {
    return Settings{dimscale_, ltscale_, textsize_, clayer_.handle(), textstyle_.handle()};
}

// The objects must be resident before this runs, because the handles are looked up at once; an
// unknown one leaves the setting null. Values are taken without the range checks of the setters.
void AcDbDatabase::qvApplySettings(const Settings& s) {
    dimscale_ = s.dimscale;
    ltscale_ = s.ltscale;
    textsize_ = s.textsize;
    clayer_ = qvIdFromHandle(s.clayer);
    textstyle_ = qvIdFromHandle(s.textstyle);
}

// --- insert ----------------------------------------------------------------------------------------

namespace {

// Copies one object's fields from its source database into an object of another, translating
// ids through map (source handle -> target id; an id not in the map becomes null).
Acad::ErrorStatus copyFields(const AcDbObject* source, AcDbObject* target,
                             const std::map<std::uint64_t, AcDbObjectId>& map, AcDbDatabase* targetDb) {
    AcDbDatabase* sourceDb = source->database();
    // The first function turns ids into handles on writing, the second turns handles into target
    // ids on reading. If source layer 18 was copied to target handle 57, the stream carries 18 and
    // the target reads the id of 57.
    qv::db::IdTranslation ids{
        [sourceDb](const AcDbObjectId& id) { return id.database() == sourceDb ? id.handle() : 0; },
        [&map](std::uint64_t h) {
            auto it = map.find(h);
            return it == map.end() ? AcDbObjectId::kNull : it->second;
        }};
    auto* proxy = AcDbProxyEntity::cast(source);
    if (proxy) {
        auto* out = AcDbProxyEntity::cast(target);
        std::vector<std::uint8_t> bytes = proxy->qvRecord();
        // A proxy's record is kept as bytes, so the handles inside are rewritten in place; those
        // without a copy become 0.
        bool ok = qv::db::BinaryDwgFiler::remapHandles(bytes, [&](std::uint64_t h) {
            auto it = map.find(h);
            return it == map.end() ? 0 : it->second.handle();
        });
        if (!ok || out == nullptr) return Acad::eFilerError;
        // Reads the common entity fields from the unchanged record, because ids translates while
        // reading. The rewritten bytes would be translated twice: 18 became 57, and 57 would then
        // be looked up as a source handle.
        qv::db::BinaryDwgFiler header(AcDb::kDeepCloneFiler, targetDb, ids, proxy->qvRecord());
        out->AcDbEntity::dwgInFields(&header);
        out->qvSetOriginal(proxy->originalClassName(), proxy->originalDxfName(), 1, std::move(bytes));
        return Acad::eOk;
    }
    const_cast<AcDbObject*>(source)->qvBeginRead();
    qv::db::BinaryDwgFiler out(AcDb::kDeepCloneFiler, sourceDb, ids);
    Acad::ErrorStatus es = source->dwgOutFields(&out);
    // The read is ended before the status is tested, so a failed write does not leave the source
    // counted as open.
    const_cast<AcDbObject*>(source)->qvEndRead();
    if (es != Acad::eOk) return es;
    qv::db::BinaryDwgFiler in(AcDb::kDeepCloneFiler, targetDb, ids, out.takeBytes());
    es = target->dwgInFields(&in);
    // A module's entity kept whole names objects by handle in its drawing-file record too.
    if (auto* kept = AcDbKeptEntity::cast(target); kept && es == Acad::eOk) {
        qv::dxf::remapKeptRecord(kept->qvMutableRecord(), [&map](std::uint64_t h) -> std::uint64_t {
            auto it = map.find(h);
            return it == map.end() ? 0 : it->second.handle();
        });
    }
    return es;
}

// The CLASS records of the source's entities kept whole that the target has none for, so that
// the copies are written back with their classes.
void copyKeptClasses(const AcDbDatabase& source, AcDbDatabase& target) {
    auto classes = [](const AcDbDatabase& db) {
        std::map<std::string, const qv::db::KeptRecord*> out;
        for (const AcDbObjectId& id : db.qvObjects()) {
            auto* o = id.isErased() ? nullptr : objectAs<AcDbKeptObject>(id);
            if (!o) continue;
            o->qvBeginRead();
            const qv::db::KeptRecord& r = o->qvRecord();
            // Records without a class name are skipped, and emplace keeps the first of several
            // with the same name. The pointers refer to records inside resident objects, which
            // stay in place while the copies are added.
            if (std::string name = qv::db::classRecordName(r); !name.empty()) out.emplace(name, &r);
            o->qvEndRead();
        }
        return out;
    };
    const auto wanted = classes(source);
    if (wanted.empty()) return;
    const auto have = classes(target);
    for (const auto& [name, record] : wanted) {
        if (have.count(name)) continue;
        auto* o = new AcDbKeptObject(*record);
        target.qvAdd(o, AcDbObjectId::kNull);
        o->close();
    }
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const char* name, AcDbDatabase* source, bool) {
    blockId = AcDbObjectId::kNull;
    if (source == nullptr || source == this || name == nullptr) return Acad::eInvalidInput;
    auto* blocks = objectAs<AcDbBlockTable>(blockTable_);
    auto* sourceBlocks = objectAs<AcDbBlockTable>(source->blockTableId());
    if (blocks == nullptr || sourceBlocks == nullptr) return Acad::eMissingSymbolTable;
    if (blocks->has(name)) return Acad::eDuplicateRecordName;
    {
        // A scratch record tests the name before anything is added, so all refusals up to here
        // leave this database unchanged.
        AcDbBlockTableRecord probe;
        if (probe.setName(name) != Acad::eOk) return Acad::eInvalidBlockName;
    }
    AcDbObjectId sourceModel = source->modelSpaceId();
    if (sourceModel.isNull()) return Acad::eMissingSymbolTableRec;

    // Source handle to target id. It is filled completely before any fields are copied, since an
    // object may refer to one that is created later.
    std::map<std::uint64_t, AcDbObjectId> map;
    struct Clone {
        AcDbObject* source;
        AcDbObject* target;
        AcDbObjectId targetOwner;
        bool isRecord;
    };
    std::vector<Clone> clones;
    auto newLike = [](const AcDbObject* o) -> AcDbObject* {
        if (auto* p = AcDbProxyEntity::cast(o)) {
            (void)p;
            return new AcDbProxyEntity();
        }
        return AcDbObject::cast(o->isA()->create());
    };
    // The new block takes the place of the source's model space.
    auto* block = new AcDbBlockTableRecord();
    block->setName(name);
    block->qvSetPathName(source->filename());
    AcDbObjectId newBlock = qvAdd(block, blockTable_);
    // References to the source's model space now lead to the new block, and its entities find
    // their new owner through the same entry.
    map[sourceModel.handle()] = newBlock;

    // Records: the target's own where it has one of that name, else a copy.
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> tables = {
        {source->layerTableId(), layerTable_}, {source->linetypeTableId(), linetypeTable_},
        {source->textStyleTableId(), textStyleTable_}, {source->regAppTableId(), regAppTable_},
        {source->blockTableId(), blockTable_}};
    std::vector<AcDbObjectId> copiedBlocks;
    for (auto& [from, to] : tables) {
        auto* src = objectAs<AcDbSymbolTable>(from);
        auto* dst = objectAs<AcDbSymbolTable>(to);
        if (!src || !dst) continue;
        map[from.handle()] = to;
        for (const AcDbObjectId& rid : src->qvRecords()) {
            if (rid.isErased() || rid == sourceModel) continue;
            auto* rec = objectAs<AcDbSymbolTableRecord>(rid);
            if (!rec) continue;
            AcDbObjectId existing;
            // On a name clash the target's definition wins: a source layer "0" maps to the
            // target's "0" and its own properties are not carried over. A block matched this way
            // is not listed in copiedBlocks, so its entities are not copied either.
            if (dst->getAt(rec->getName(), existing) == Acad::eOk) {
                map[rid.handle()] = existing;
                continue;
            }
            AcDbObject* copy = newLike(rec);
            AcDbObjectId nid = qvAdd(copy, to);
            map[rid.handle()] = nid;
            clones.push_back({rec, copy, to, true});
            if (AcDbBlockTableRecord::cast(rec)) copiedBlocks.push_back(rid);
        }
    }
    // Entities: those of the source's model space and of every block copied.
    copiedBlocks.push_back(sourceModel);
    for (const AcDbObjectId& bid : copiedBlocks) {
        auto* rec = objectAs<AcDbBlockTableRecord>(bid);
        if (!rec) continue;
        for (const AcDbObjectId& eid : rec->qvEntities()) {
            if (eid.isErased() || !eid.slot()->object) continue;
            AcDbObject* copy = newLike(eid.slot()->object);
            if (!copy) continue;
            AcDbObjectId nid = qvAdd(copy, map[bid.handle()]);
            map[eid.handle()] = nid;
            clones.push_back({eid.slot()->object, copy, map[bid.handle()], false});
        }
    }
    Acad::ErrorStatus status = Acad::eOk;
    // After the first error the remaining copies keep their initial fields, and that error is what
    // the function returns.
    for (auto& c : clones) {
        if (status == Acad::eOk) status = copyFields(c.source, c.target, map, this);
    }
    // Runs after a failure as well, because every copy is still open for write from qvAdd and has
    // to be closed.
    for (auto& c : clones) {
        if (c.isRecord) {
            objectAs<AcDbSymbolTable>(c.targetOwner)->qvLink(c.target->objectId());
        } else if (auto* owner = objectAs<AcDbBlockTableRecord>(c.targetOwner)) {
            owner->qvLink(c.target->objectId());
        }
        c.target->close();
    }
    if (status != Acad::eOk) {
        // A failed copy leaves the block out of the table; its objects stay erased.
        for (auto& c : clones) c.target->slot()->erased = true;
        // Marked, not deleted: objects_ still holds these entries, and destroyObjects frees them
        // later.
        block->slot()->erased = true;
        block->close();
        return status;
    }
    // Linked last, so the name appears in the block table only once all fields have been copied.
    blocks->qvLink(newBlock);
    block->close();
    copyKeptClasses(*source, *this);
    blockId = newBlock;
    return Acad::eOk;
}
