/*
 * Implements the symbol tables of a drawing database (blocks, layers, linetypes, text styles,
 * registered applications), their records, and the iterators over tables and blocks. A record is
 * created and named outside the database; add() then has the database give it an id and links it
 * into three views of the table: an ordered list for iterators, a slot set for membership and an
 * upper-cased name index for lookup. Later name changes, by setName or by filing, pass through
 * renamed() to the owner table's qvRenamed, which keeps the index in step. Records file their base
 * class part first and read fields in the order they were written.
 */
#include "platform/host/dbsymtb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"

// The second argument is the parent class, so the order of parents here decides what cast() and
// isKindOf() accept: a layer record passes as an AcDbSymbolTableRecord, but not as a block record.
ACRX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, "BLOCK_RECORD", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, "BLOCK_TABLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, "LAYER", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, "LAYER_TABLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, "LTYPE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable, "LTYPE_TABLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, "STYLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbTextStyleTable, AcDbSymbolTable, "STYLE_TABLE", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, "APPID", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable, "APPID_TABLE", "")

namespace {
// Compares whole names without regard to case; a null on either side matches nothing, not even
// another null.
bool sameName(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    // The loop ends when either name ends, so both must be at their terminator here: "Wall"
    // against "WALLS" stops with '\0' against 'S' and gives false.
    return *a == *b;
}
// Reaches the object through its slot without opening it, so neither the open rules nor the reader
// count come into play. An erased object is still returned; callers that care test isErased()
// themselves.
AcDbObject* objectOf(AcDbObjectId id) { return id.isValid() ? id.slot()->object : nullptr; }
// Key of the name index: "Walls" and "WALLS" both become "WALLS". It must fold case just as
// sameName does, or getAt would look in the wrong list.
std::string nameKey(const char* name) {
    std::string key = name ? name : "";
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}
}  // namespace

// --- records ---------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(CString& name) const {
    assertReadEnabled();
    name = CString(name_);
    return Acad::eOk;
}

// An empty name, one over 255 characters or one with a reserved character is refused before name_
// is touched, so a failed call leaves the old name and its index entry in place.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* name) {
    assertWriteEnabled();
    if (name == nullptr || *name == '\0' || std::strlen(name) > 255) return Acad::eInvalidSymbolTableName;
    // "*" may only start the names of the host's own blocks (*Model_Space ...).
    for (const char* p = name; *p; ++p) {
        // The loop stops before the terminator, which matters because strchr would also find '\0'.
        // "*U1" passes, while "A*1" is refused for its star at the second place.
        if (std::strchr("<>/\\\":;?|,=`", *p) || (*p == '*' && p != name)) return Acad::eInvalidSymbolTableName;
    }
    // The old name is kept because the table's index can only be cleared of this record under the
    // key it was filed with.
    std::string before = std::move(name_);
    name_ = name;
    renamed(before);
    return Acad::eOk;
}

// Tells the owning table that the name changed. The comparison is exact, so a change of case alone
// also goes through. A record that has no owner yet has no table to tell; add() indexes it under
// the name it has by then.
void AcDbSymbolTableRecord::renamed(const std::string& before) {
    if (before == name_) return;
    if (auto* table = AcDbSymbolTable::cast(objectOf(ownerId()))) table->qvRenamed(objectId(), before, name_);
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk) return es;
    // Reading may replace the name of a record that is already linked, as when its data is filed
    // in again, so the index is updated here as in setName. This runs even if the read fails, to
    // follow whatever name_ then holds.
    std::string before = name_;
    Acad::ErrorStatus es = filer->readString(name_);
    renamed(before);
    return es;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer); es != Acad::eOk) return es;
    return filer->writeString(name_);
}

// --- tables ----------------------------------------------------------------------------------------

bool AcDbSymbolTable::has(const char* name) const {
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

// Membership goes by slot, not by name, so a renamed record is still found; an erased one counts
// as absent although its slot stays in the set.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
    return id.isValid() && slots_.count(id.slot()) != 0 && !id.isErased();
}

// Looks up the list for the folded name, then checks each candidate. A list can hold several ids,
// because add() ignores erased records when it tests for duplicates: erase "Walls", add a new
// "Walls", and both sit under "WALLS". On failure id is left unchanged.
Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbObjectId& id, bool getErased) const {
    if (name == nullptr) return Acad::eKeyNotFound;
    auto it = byName_.find(nameKey(name));
    if (it == byName_.end()) return Acad::eKeyNotFound;
    for (const AcDbObjectId& r : it->second) {
        auto* rec = static_cast<AcDbSymbolTableRecord*>(objectOf(r));
        if (rec && (getErased || !r.isErased()) && sameName(rec->getName(), name)) {
            id = r;
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// Moves an id from the list of its old name to that of the new one. From "Walls" to "Doors" it
// leaves "WALLS" and joins "DOORS"; from "Walls" to "WALLS" it goes back to the end of the same
// list.
void AcDbSymbolTable::qvRenamed(AcDbObjectId id, const std::string& before, const std::string& after) {
    // A record that has an owner but is not linked yet is left out here; qvLink will index it
    // under its current name, and indexing it now would enter it twice.
    if (!id.isValid() || slots_.count(id.slot()) == 0) return;
    if (auto it = byName_.find(nameKey(before.c_str())); it != byName_.end()) {
        auto& ids = it->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        // The iterator is used up by this erase, so the new name is looked up afresh below.
        // Dropping empty lists keeps the index from growing with each rename.
        if (ids.empty()) byName_.erase(it);
    }
    byName_[nameKey(after.c_str())].push_back(id);
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbSymbolTableRecord*& record,
                                         AcDb::OpenMode mode, bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    if (Acad::ErrorStatus es = getAt(name, id, openErased); es != Acad::eOk) return es;
    // openErased goes to the lookup and to the open alike; an erased record found by name would
    // otherwise be refused with eWasErased.
    return acdbOpenObject(record, id, mode, openErased);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
    AcDbObjectId id;
    return add(id, record);
}

// Takes a new, named record into the table. The table must be open for write and resident, the
// record must not be resident, and its class must be the one the table holds, so a layer cannot
// land among the blocks. All checks come before qvAdd, so a refused record still belongs to the
// caller.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    if (record == nullptr) return Acad::eNullObjectPointer;
    if (!isWriteEnabled() || database() == nullptr) return Acad::eNotOpenForWrite;
    if (!record->isNewObject()) return Acad::eAlreadyInDb;
    if (!record->isKindOf(qvRecordClass())) return Acad::eWrongObjectType;
    if (*record->getName() == '\0') return Acad::eInvalidSymbolTableName;
    if (has(record->getName())) return Acad::eDuplicateRecordName;
    id = database()->qvAdd(record, objectId());
    // Must follow qvAdd: linking reads the record's name through the slot behind the new id.
    qvLink(id);
    return Acad::eOk;
}

// Enters an id in all three views. It does not look for an earlier entry, so an id must be linked
// only once or iterators would return it twice.
void AcDbSymbolTable::qvLink(AcDbObjectId id) {
    records_.push_back(id);
    if (!id.isValid()) return;
    slots_.insert(id.slot());
    if (auto* rec = static_cast<AcDbSymbolTableRecord*>(objectOf(id))) byName_[nameKey(rec->getName())].push_back(id);
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
    assertReadEnabled();
    // The iterator gets its own copy of the id list, so records added during a walk neither
    // disturb it nor appear in it. The caller owns the iterator and must delete it.
    iterator = new AcDbSymbolTableIterator(records_, skipDeleted);
    if (!atBeginning) iterator->start(false, skipDeleted);
    return Acad::eOk;
}

// A table's records are linked from their owner ids when a drawing is read, so the table files
// nothing of its own beyond the object's part.
Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) { return AcDbObject::dwgInFields(filer); }
Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const { return AcDbObject::dwgOutFields(filer); }

AcDbSymbolTableIterator::AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool skipDeleted)
    : ids_(std::move(ids)), skipDeleted_(skipDeleted) {
    skip();
}

// Moves on to the next id that may be returned, or to the end. With ids A, B (erased), C, a step
// from A lands on B and this carries it to C.
void AcDbSymbolTableIterator::skip() {
    while (skipDeleted_ && pos_ < ids_.size() && ids_[pos_].isErased()) ++pos_;
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    skipDeleted_ = skipDeleted;
    pos_ = atBeginning ? 0 : ids_.size();
    skip();
}

// skipDeleted replaces the setting given at creation, so the value passed to the latest start or
// step decides. At the end the position stays put, and further steps are harmless.
void AcDbSymbolTableIterator::step(bool, bool skipDeleted) {
    skipDeleted_ = skipDeleted;
    if (pos_ < ids_.size()) ++pos_;
    skip();
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) return Acad::eInvalidIndex;
    id = ids_[pos_];
    return Acad::eOk;
}

// Opens the record under the normal open rules, so it can fail although the iterator is not done;
// record is then null. A record that was opened must be closed by the caller.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                                     bool openErased) const {
    record = nullptr;
    if (done()) return Acad::eInvalidIndex;
    return acdbOpenObject(record, ids_[pos_], mode, openErased);
}

// --- blocks ------------------------------------------------------------------------------------------

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

// Makes a new entity resident with this block as its owner. The block must itself be in a database
// and open for write; on refusal the entity stays with the caller.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    if (entity == nullptr) return Acad::eNullEntityPointer;
    if (database() == nullptr) return Acad::eNotInDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!entity->isNewObject()) return Acad::eAlreadyInDb;
    AcDbDatabase* db = database();
    // Missing properties are filled in before qvAdd, while the entity is not resident and
    // therefore counts as open for write. Values the caller has set are kept.
    if (entity->layerId().isNull()) entity->setLayer(db->clayer(), false);
    if (entity->linetypeId().isNull() && !db->byLayerLinetype().isNull()) entity->setLinetype(db->byLayerLinetype(), false);
    id = db->qvAdd(entity, objectId());
    // Order of appending is the order in which iterators return the entities.
    entities_.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const {
    assertReadEnabled();
    // As with tables, the iterator works on a copy of the list, so a loop may append to the block
    // while it walks it.
    iterator = new AcDbBlockTableRecordIterator(entities_, skipDeleted);
    if (!atBeginning) iterator->start(false, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    assertWriteEnabled();
    origin_ = origin;
    return Acad::eOk;
}

// Looks through the slots without opening, so it also works while an entity is open for write
// elsewhere. Erased definitions do not count.
bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
    for (const auto& id : entities_) {
        AcDbObject* o = objectOf(id);
        if (o && !id.isErased() && AcDbAttributeDefinition::cast(o)) return true;
    }
    return false;
}

bool AcDbBlockTableRecord::isLayout() const {
    return sameName(getName(), ACDB_MODEL_SPACE) || sameName(getName(), ACDB_PAPER_SPACE);
}

// Only the base part, origin and path are filed; the entity list is not part of this data and is
// left as it is.
Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
    filer->readPoint3d(&origin_);
    return filer->readString(path_);
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer); es != Acad::eOk) return es;
    filer->writePoint3d(origin_);
    return filer->writeString(path_);
}

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids, bool skipDeleted)
    : ids_(std::move(ids)), skipDeleted_(skipDeleted) {
    skip();
}

// Erasure is asked at the moment of moving, not when the list was copied, so an entity erased
// during the walk but not yet reached is skipped too.
void AcDbBlockTableRecordIterator::skip() {
    while (skipDeleted_ && pos_ < ids_.size() && ids_[pos_].isErased()) ++pos_;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    skipDeleted_ = skipDeleted;
    pos_ = atBeginning ? 0 : ids_.size();
    skip();
}

void AcDbBlockTableRecordIterator::step(bool, bool skipDeleted) {
    skipDeleted_ = skipDeleted;
    if (pos_ < ids_.size()) ++pos_;
    skip();
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    if (done()) return Acad::eInvalidIndex;
    id = ids_[pos_];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
    entity = nullptr;
    if (done()) return Acad::eInvalidIndex;
    return acdbOpenObject(entity, ids_[pos_], mode, openErased);
}

// Writes the typed getAt and the record class of one table. The lookup names its base class
// because the getAt declared in TABLE would otherwise hide it. qvRecordClass is what add() tests
// new records against.
#define QV_TYPED_GET_AT(TABLE, RECORD)                                                              \
    Acad::ErrorStatus TABLE::getAt(const char* name, RECORD*& record, AcDb::OpenMode mode,          \
                                   bool openErased) const {                                         \
        record = nullptr;                                                                           \
        AcDbObjectId id;                                                                            \
        if (Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, id, openErased); es != Acad::eOk)   \
            return es;                                                                              \
        return acdbOpenObject(record, id, mode, openErased);                                        \
    }                                                                                               \
    AcRxClass* TABLE::qvRecordClass() const { return RECORD::desc(); }

// The application table, last of this group, gets only its record class here.
QV_TYPED_GET_AT(AcDbBlockTable, AcDbBlockTableRecord)
QV_TYPED_GET_AT(AcDbLayerTable, AcDbLayerTableRecord)
QV_TYPED_GET_AT(AcDbLinetypeTable, AcDbLinetypeTableRecord)
QV_TYPED_GET_AT(AcDbTextStyleTable, AcDbTextStyleTableRecord)
AcRxClass* AcDbRegAppTable::qvRecordClass() const { return AcDbRegAppTableRecord::desc(); }

// --- layers ------------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(Adesk::UInt16 color) {
    assertWriteEnabled();
    // Index 0 (ByBlock) and 256 (ByLayer) have a meaning for entities only, since a layer is where
    // ByLayer gets its colour. A negative argument wraps to a large unsigned value, -1 to 65535,
    // and is refused too.
    if (color < 1 || color > 255) return Acad::eInvalidInput;
    color_ = color;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    assertWriteEnabled();
    linetype_ = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight) {
    assertWriteEnabled();
    weight_ = weight;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
    assertWriteEnabled();
    plottable_ = plottable;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setPlotStyleName(const char* name) {
    assertWriteEnabled();
    plotStyle_ = name ? name : "";
    return Acad::eOk;
}

void AcDbLayerTableRecord::setIsLocked(bool locked) {
    assertWriteEnabled();
    locked_ = locked;
}

void AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    assertWriteEnabled();
    frozen_ = frozen;
}

void AcDbLayerTableRecord::setIsOff(bool off) {
    assertWriteEnabled();
    off_ = off;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
    // Colour and weight are read into locals and reach the members only after the checks below;
    // the other fields are read straight into the record and may have changed even when an error
    // is returned.
    Adesk::Int16 color = 7, weight = -3;
    filer->readInt16(&color);
    filer->readHardPointerId(&linetype_);
    filer->readInt16(&weight);
    filer->readBool(&plottable_);
    filer->readString(plotStyle_);
    filer->readBool(&locked_);
    filer->readBool(&frozen_);
    filer->readBool(&off_);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // Checked before the cast to the enum: 211 passes, 212 is refused and leaves colour and weight
    // as they were.
    if (weight < AcDb::kLnWtByLwDefault || weight > 211) return Acad::eFilerError;  // 2.11 mm is the widest
    color_ = static_cast<Adesk::UInt16>(color);
    weight_ = static_cast<AcDb::LineWeight>(weight);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer); es != Acad::eOk) return es;
    filer->writeInt16(static_cast<Adesk::Int16>(color_));
    filer->writeHardPointerId(linetype_);
    filer->writeInt16(static_cast<Adesk::Int16>(weight_));
    filer->writeBool(plottable_);
    filer->writeString(plotStyle_);
    filer->writeBool(locked_);
    filer->writeBool(frozen_);
    filer->writeBool(off_);
    return filer->filerStatus();
}

// --- linetypes -------------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const char* text) {
    assertWriteEnabled();
    comments_ = text ? text : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashes(std::vector<double> dashes) {
    assertWriteEnabled();
    dashes_ = std::move(dashes);
    return Acad::eOk;
}

// Length of one repeat of the pattern. Gaps are stored as negative lengths and dots as zero, hence
// the absolute values: 0.5, -0.25, 0, -0.25 gives 1.0, where a plain sum would give 0.
double AcDbLinetypeTableRecord::patternLength() const {
    double total = 0;
    for (double d : dashes_) total += std::fabs(d);
    return total;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
    filer->readString(comments_);
    Adesk::Int32 n = 0;
    if (filer->readInt32(&n) != Acad::eOk) return filer->filerStatus();
    // The count comes from the file and sizes the vector below, so it is bounded first: -1 cast to
    // size_t would ask for an enormous allocation.
    if (n < 0 || n > 1000) return Acad::eFilerError;
    dashes_.assign(static_cast<std::size_t>(n), 0.0);
    for (double& d : dashes_) filer->readDouble(&d);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer); es != Acad::eOk) return es;
    filer->writeString(comments_);
    filer->writeInt32(static_cast<Adesk::Int32>(dashes_.size()));
    for (double d : dashes_) filer->writeDouble(d);
    return filer->filerStatus();
}

// --- text styles --------------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbTextStyleTableRecord::fileName(const char*& name) const {
    assertReadEnabled();
    // The pointer leads into font_ itself: it holds only until the font is set or read again, or
    // the record is destroyed. Copy the text to keep it longer.
    name = font_.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const char* name) {
    assertWriteEnabled();
    font_ = name ? name : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double height) {
    assertWriteEnabled();
    // Zero is allowed: in AutoCAD it marks a style without a fixed height, where each text brings
    // its own.
    if (height < 0) return Acad::eNegativeValueNotAllowed;
    height_ = height;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double factor) {
    assertWriteEnabled();
    // Zero is refused here, unlike in setTextSize, because a width factor of zero would flatten
    // the text to nothing.
    if (factor <= 0) return Acad::eInvalidInput;
    widthFactor_ = factor;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
    filer->readString(font_);
    filer->readDouble(&height_);
    filer->readDouble(&widthFactor_);
    return filer->filerStatus();
}

// Font, height and width factor must keep this order, as dwgInFields reads them back by position
// alone.
Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer); es != Acad::eOk) return es;
    filer->writeString(font_);
    filer->writeDouble(height_);
    filer->writeDouble(widthFactor_);
    return filer->filerStatus();
}
