// The host's drawing file (.qvd).
//
//   magic      12 bytes  "QVDRAWING\r\n\x1a"  (with a NUL: 13 bytes written)
//   version    uint32    1
//   length     uint64    bytes of the body
//   body       DWG-filer items:
//     settings: Double DIMSCALE, Double LTSCALE, Double TEXTSIZE, hard pointer CLAYER,
//               hard pointer TEXTSTYLE; the five table ids as hard ownership ids;
//               Bytes reserved (16 bytes, zero)
//     classes:  Int32 n, then n x (String class name, String DXF name)
//     objects:  Int32 n, then n x (Int32 class index, Bytes header = handle and owner
//               handle, 8 bytes each, Bytes record = the object's dwgOutFields)
//   crc        uint32    CRC-32 of the body
//
// Objects are written in handle order, so a block's entities come back in their order.
// Reading checks magic, version, length and CRC before it makes a single object, and a record
// that does not read back stops the whole read: the database is then left empty.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"
#include "platform/win/files.h"

namespace {

constexpr char kMagic[13] = "QVDRAWING\r\n\x1a";
constexpr std::uint32_t kVersion = 1;

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool endsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    }
    return true;
}

std::vector<std::uint8_t> u64Bytes(std::uint64_t a, std::uint64_t b) {
    std::vector<std::uint8_t> out(16);
    std::memcpy(out.data(), &a, 8);
    std::memcpy(out.data() + 8, &b, 8);
    return out;
}

}  // namespace

namespace qv::db {

bool writeFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces,
                         std::string& error) {
    return qv::files::replaceFile(path, pieces, error);
}

std::string blockNestingFault(const AcDbDatabase& database) {
    auto objectOf = [](AcDbObjectId id) { return id.isValid() ? id.slot()->object : nullptr; };
    auto* table = AcDbBlockTable::cast(objectOf(database.blockTableId()));
    if (table == nullptr) return {};
    // Per block: 1 while its contents are walked, 2 after; then how deep its references nest and
    // how many entities one reference to it draws (capped, so that the sums cannot overflow).
    struct Facts {
        int state = 0;
        std::size_t depth = 0;
        std::uint64_t drawn = 0;
    };
    std::map<const AcDbBlockTableRecord*, Facts> facts;
    struct Step {
        const AcDbBlockTableRecord* block;
        std::size_t next;
    };
    const std::uint64_t cap = kMaxDrawnEntities + 1;
    for (AcDbObjectId root : table->qvRecords()) {
        auto* first = AcDbBlockTableRecord::cast(objectOf(root));
        if (first == nullptr || facts[first].state != 0) continue;
        std::vector<Step> path{{first, 0}};
        facts[first].state = 1;
        while (!path.empty()) {
            Step& step = path.back();
            Facts& own = facts[step.block];
            const auto& entities = step.block->qvEntities();
            if (step.next == entities.size()) {
                own.state = 2;
                path.pop_back();
                continue;
            }
            AcDbObject* object = objectOf(entities[step.next++]);
            auto* ref = AcDbBlockReference::cast(object);
            auto* inner = ref ? AcDbBlockTableRecord::cast(objectOf(ref->blockTableRecord())) : nullptr;
            if (inner == nullptr) {
                if (object != nullptr) own.drawn = std::min(cap, own.drawn + 1);
                continue;
            }
            Facts& theirs = facts[inner];
            if (theirs.state == 1) return "a block holds a reference to itself";
            if (theirs.state == 0) {
                --step.next;  // counted when the inner block is done
                theirs.state = 1;
                path.push_back({inner, 0});
                continue;
            }
            own.depth = std::max(own.depth, theirs.depth + 1);
            own.drawn = std::min(cap, own.drawn + 1 + theirs.drawn);
            if (own.depth > kMaxBlockNesting)
                return "blocks are nested more than " + std::to_string(kMaxBlockNesting) + " levels deep";
        }
    }
    for (const auto& [block, f] : facts) {
        if (f.drawn > kMaxDrawnEntities)
            return "the blocks of the drawing expand to more than " + std::to_string(kMaxDrawnEntities) +
                   " entities";
    }
    return {};
}

}  // namespace qv::db

Acad::ErrorStatus AcDbDatabase::saveAs(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return Acad::eInvalidInput;
    qv::db::IdTranslation ids{[this](const AcDbObjectId& id) {
                                  return id.database() == this && !id.isErased() ? id.handle() : 0;
                              },
                              nullptr};
    qv::db::BinaryDwgFiler body(AcDb::kFileFiler, this, ids);
    Settings s = qvSettings();
    body.writeDouble(s.dimscale);
    body.writeDouble(s.ltscale);
    body.writeDouble(s.textsize);
    body.writeHardPointerId(clayer_);
    body.writeHardPointerId(textstyle_);
    for (const AcDbObjectId& t : {blockTable_, layerTable_, linetypeTable_, textStyleTable_, regAppTable_})
        body.writeHardOwnershipId(t);
    body.writeBytes(u64Bytes(0, 0));  // reserved
    if (body.metNonFinite()) {
        lastFileError_ = std::string(fileName) + ": the drawing's settings hold a number that is not finite";
        return Acad::eInvalidInput;
    }

    // First the classes of the objects to write (the table comes before the records), then each
    // record with the object's fields written straight into the body.
    std::vector<std::size_t> written;  // indices into objects_
    std::vector<int> classOfRecord;
    std::vector<std::pair<std::string, std::string>> classes;
    std::map<std::string, int> classIndex;
    auto classOf = [&](const std::string& name, const std::string& dxf) {
        auto it = classIndex.find(name);
        if (it != classIndex.end()) return it->second;
        int i = static_cast<int>(classes.size());
        classes.emplace_back(name, dxf);
        classIndex[name] = i;
        return i;
    };
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const Entry& e = objects_[i];
        AcDbObject* o = e.slot->object;
        if (!e.ownedHere || o == nullptr || e.slot->erased) continue;
        written.push_back(i);
        auto* proxy = AcDbProxyEntity::cast(o);
        classOfRecord.push_back(proxy ? classOf(proxy->originalClassName(), proxy->originalDxfName())
                                      : classOf(o->isA()->name(), o->isA()->dxfName()));
    }
    body.writeInt32(static_cast<Adesk::Int32>(classes.size()));
    for (auto& [name, dxf] : classes) {
        body.writeString(name);
        body.writeString(dxf);
    }
    body.writeInt32(static_cast<Adesk::Int32>(written.size()));
    for (std::size_t i = 0; i < written.size(); ++i) {
        const qv::db::ObjectSlot* slot = objects_[written[i]].slot;
        AcDbObject* o = slot->object;
        body.writeInt32(classOfRecord[i]);
        body.writeBytes(u64Bytes(slot->handle, o->ownerId().isErased() ? 0 : o->ownerId().handle()));
        Acad::ErrorStatus es = Acad::eOk;
        if (auto* proxy = AcDbProxyEntity::cast(o)) {
            es = body.writeBytes(proxy->qvRecord());
        } else {
            std::size_t mark = body.beginBytes();
            o->qvBeginRead();
            es = o->dwgOutFields(&body);
            o->qvEndRead();
            if (es == Acad::eOk) es = body.endBytes(mark);
        }
        if (body.metNonFinite()) {
            lastFileError_ = std::string(fileName) + ": object " + o->handleText() +
                             " holds a number that is not finite";
            return Acad::eInvalidInput;
        }
        if (es != Acad::eOk) {
            lastFileError_ = std::string("object ") + o->handleText() + " could not be written";
            return es;
        }
    }
    const auto& b = body.bytes();
    std::uint32_t version = kVersion;
    std::uint64_t length = b.size();
    std::uint32_t crc = crc32(b.data(), b.size());
    auto piece = [](const void* data, std::size_t size) {
        return std::string_view(static_cast<const char*>(data), size);
    };
    std::string error;
    if (!qv::db::writeFileAtomically(fileName,
                                     {piece(kMagic, sizeof kMagic), piece(&version, 4), piece(&length, 8),
                                      piece(b.data(), b.size()), piece(&crc, 4)},
                                     error)) {
        lastFileError_ = error;
        return Acad::eFileAccessErr;
    }
    fileName_ = fileName;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::save() {
    if (fileName_.empty()) return Acad::eNoInputFiler;
    return saveAs(fileName_.c_str());
}

Acad::ErrorStatus AcDbDatabase::readDwgFile(const char* fileName, int, bool, const char*) {
    if (fileName == nullptr) return Acad::eInvalidInput;
    if (!objects_.empty()) return Acad::eNotApplicable;  // only into an empty database
    std::string name = fileName;
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {  // a folder opens as a stream of no sensible size
        lastFileError_ = name + ": is a folder, not a drawing file";
        return Acad::eFileAccessErr;
    }
    qv::files::removeStaleTemporaries(name);
    if (endsWith(name, ".dxf")) return dxfIn(fileName);
    auto fail = [&](Acad::ErrorStatus es, const std::string& why) {
        qvClear();
        lastFileError_ = name + ": " + why;
        return es;
    };
    std::string error;
    int fd = qv::files::openForReading(name, error);
    if (fd < 0) {
        lastFileError_ = error;
        return errno == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
    }
    // The magic and the header are checked before the body is read, and the body's length must
    // be the file's: a foreign or damaged file costs no more than its first bytes.
    const std::size_t headerSize = sizeof kMagic + 4 + 8;
    char header[sizeof kMagic + 4 + 8];
    ssize_t got = ::read(fd, header, headerSize);
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (got < 0 || !stated) {
        lastFileError_ = name + ": " + qv::files::reason(errno);
        ::close(fd);
        return Acad::eFileAccessErr;
    }
    if (static_cast<std::size_t>(got) < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        ::close(fd);
        return fail(Acad::eDwgNotRecoverable, "not a drawing file of this host");
    }
    if (static_cast<std::size_t>(got) < headerSize) {
        ::close(fd);
        return fail(Acad::eDwgNotRecoverable, "the file is truncated");
    }
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    std::memcpy(&version, header + sizeof kMagic, 4);
    std::memcpy(&length, header + sizeof kMagic + 4, 8);
    if (version > kVersion || version == 0) {
        ::close(fd);
        return fail(Acad::eInvalidDwgVersion, "drawing format " + std::to_string(version) + " is newer than this host");
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    if (fileSize < headerSize + 4 || length != fileSize - headerSize - 4) {
        ::close(fd);
        return fail(Acad::eDwgNotRecoverable, "the file is truncated");
    }
    // The body is held in memory with the drawing made from it: a file larger than the machine's
    // memory cannot be opened.
    const std::uint64_t memory = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::string file;
    bool read = false;
    try {
        read = qv::files::readRest(fd, file, static_cast<std::size_t>(std::min<std::uint64_t>(memory / 2, SIZE_MAX)),
                                   name, error);
    } catch (const std::bad_alloc&) {
        error = name + ": the file is too large to open (" + std::to_string(fileSize) + " bytes)";
    }
    ::close(fd);
    if (!read) {
        qvClear();
        lastFileError_ = error;
        return Acad::eFileAccessErr;
    }
    if (file.size() != length + 4) return fail(Acad::eDwgNotRecoverable, "the file is truncated");
    const auto* bodyStart = reinterpret_cast<const std::uint8_t*>(file.data());
    std::uint32_t crc = 0;
    std::memcpy(&crc, file.data() + length, 4);
    if (crc32(bodyStart, length) != crc) return fail(Acad::eDwgCRCDoesNotMatch, "the file is damaged (checksum)");

    qv::db::IdTranslation ids{nullptr, [this](std::uint64_t h) { return qvIdFromHandle(h); }};
    qv::db::BinaryDwgFiler body(AcDb::kFileFiler, this, ids, bodyStart, length);
    Settings s;
    std::uint64_t tableHandles[5] = {};
    std::vector<std::uint8_t> seed;
    body.readDouble(&s.dimscale);
    body.readDouble(&s.ltscale);
    body.readDouble(&s.textsize);
    // Ids are read as raw handles here: nothing exists yet to translate them into.
    qv::db::IdTranslation raw{nullptr, nullptr};
    (void)raw;
    std::vector<std::uint8_t> dummy;
    auto readHandle = [&](auto readFn) {
        AcDbObjectId unused;
        std::size_t before = body.position();
        (body.*readFn)(&unused);
        std::uint64_t h = 0;
        if (body.filerStatus() == Acad::eOk) std::memcpy(&h, bodyStart + before + 1, 8);
        return h;
    };
    s.clayer = readHandle(&qv::db::BinaryDwgFiler::readHardPointerId);
    s.textstyle = readHandle(&qv::db::BinaryDwgFiler::readHardPointerId);
    for (auto& t : tableHandles) t = readHandle(&qv::db::BinaryDwgFiler::readHardOwnershipId);
    body.readBytes(seed);
    if (body.metNonFinite()) return fail(Acad::eDwgNotRecoverable, "a number that is not finite in the drawing's settings");
    Adesk::Int32 nClasses = 0;
    body.readInt32(&nClasses);
    // Counts are bounded by what the bytes left can hold (a class record is two strings of at
    // least kMinString bytes, an object record at least kMinRecord), and containers grow as the
    // records are read, so a false count costs nothing before it is refused.
    constexpr std::size_t kMinString = 1 + 4;
    constexpr std::size_t kMinRecord = (1 + 4) + (1 + 4 + 16) + (1 + 4);
    auto left = [&] { return length - body.position(); };
    if (body.filerStatus() != Acad::eOk || seed.size() != 16 || nClasses < 0 ||
        static_cast<std::uint64_t>(nClasses) > left() / (2 * kMinString))
        return fail(Acad::eDwgNotRecoverable, "the file header is damaged");
    std::vector<std::pair<std::string, std::string>> classes;
    for (Adesk::Int32 k = 0; k < nClasses; ++k) {
        auto& [cls, dxf] = classes.emplace_back();
        body.readString(cls);
        body.readString(dxf);
        if (body.filerStatus() != Acad::eOk) return fail(Acad::eDwgNotRecoverable, "the class list is damaged");
    }
    Adesk::Int32 n = 0;
    body.readInt32(&n);
    if (body.filerStatus() != Acad::eOk || n < 0) return fail(Acad::eDwgNotRecoverable, "the class list is damaged");
    // The records' fields are read in place, from the file's bytes.
    struct Rec {
        int cls;
        std::uint64_t handle, owner;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        AcDbObject* object = nullptr;
    };
    if (static_cast<std::uint64_t>(n) > left() / kMinRecord)
        return fail(Acad::eDwgNotRecoverable, "the object list is damaged");
    // The database's own lists are sized once for the bounded count (a few bytes per byte of the
    // file at worst); the records themselves are kept as they are read.
    std::vector<Rec> recs;
    objects_.reserve(static_cast<std::size_t>(n));
    byHandle_.reserve(static_cast<std::size_t>(n));
    for (Adesk::Int32 k = 0; k < n; ++k) {
        Rec& r = recs.emplace_back();
        const std::uint8_t* header = nullptr;
        std::size_t headerSize = 0;
        Adesk::Int32 cls = -1;
        body.readInt32(&cls);
        body.readBytesInPlace(header, headerSize);
        body.readBytesInPlace(r.data, r.size);
        if (body.filerStatus() != Acad::eOk || headerSize != 16 || cls < 0 || cls >= nClasses)
            return fail(Acad::eDwgNotRecoverable, "an object record is damaged");
        r.cls = cls;
        std::memcpy(&r.handle, header, 8);
        std::memcpy(&r.owner, header + 8, 8);
        if (r.handle == 0 || byHandle_.count(r.handle)) return fail(Acad::eDwgNotRecoverable, "an object handle is damaged");
        // Pass 1: every object exists (with its handle) before any reads its ids.
        AcRxClass* c = acrxClassDictionary->classAt(classes[r.cls].first);
        AcDbObject* o = nullptr;
        if (c) {
            AcRxObject* made = c->create();
            o = AcDbObject::cast(made);
            if (!o) delete made;
        }
        if (!o) o = new AcDbProxyEntity();
        r.object = o;
        qvAdd(o, AcDbObjectId::kNull, r.handle);
    }
    // Pass 2: fields, ids translated through the handles just made.
    for (auto& r : recs) {
        AcDbObject* o = r.object;
        o->qvSetOwner(qvIdFromHandle(r.owner));
        auto* proxy = AcDbProxyEntity::cast(o);
        Acad::ErrorStatus es = Acad::eMakeMeProxy;
        if (!proxy) {
            qv::db::BinaryDwgFiler rec(AcDb::kFileFiler, this, ids, r.data, r.size);
            es = o->dwgInFields(&rec);
            if (rec.metNonFinite())
                return fail(Acad::eDwgNotRecoverable, "a number that is not finite in object " + o->handleText());
        }
        if (es == Acad::eMakeMeProxy) {
            if (!proxy) {
                // The class's own reader refused a newer format: a proxy takes its slot.
                qv::db::ObjectSlot* slot = o->slot();
                AcDbObjectId owner = o->ownerId();
                for (AcDbObject* sub : o->qvSubObjects()) {
                    if (sub->slot()) sub->slot()->object = nullptr;
                }
                delete o;
                proxy = new AcDbProxyEntity();
                proxy->qvAttach(slot, owner);
                proxy->qvMarkOpenForWrite();
                slot->object = proxy;
                r.object = proxy;
            }
            qv::db::BinaryDwgFiler header(AcDb::kFileFiler, this, ids, r.data, r.size);
            proxy->AcDbEntity::dwgInFields(&header);
            proxy->qvSetOriginal(classes[r.cls].first, classes[r.cls].second, 1,
                                 std::vector<std::uint8_t>(r.data, r.data + r.size));
            es = Acad::eOk;
        }
        if (es != Acad::eOk)
            return fail(Acad::eDwgNotRecoverable, std::string("object of class ") + classes[r.cls].first + " could not be read");
    }
    qvSetTableIds(qvIdFromHandle(tableHandles[0]), qvIdFromHandle(tableHandles[1]), qvIdFromHandle(tableHandles[2]),
                  qvIdFromHandle(tableHandles[3]), qvIdFromHandle(tableHandles[4]));
    auto isA = [](AcDbObjectId id, AcRxClass* cls) {
        return !id.isNull() && id.slot()->object && id.slot()->object->isKindOf(cls);
    };
    if (!isA(blockTable_, AcDbBlockTable::desc()) || !isA(layerTable_, AcDbLayerTable::desc()) ||
        !isA(linetypeTable_, AcDbLinetypeTable::desc()) || !isA(textStyleTable_, AcDbTextStyleTable::desc()) ||
        !isA(regAppTable_, AcDbRegAppTable::desc()))
        return fail(Acad::eDwgNotRecoverable, "a symbol table is missing");
    // A table holds only records of its kind and a block only entities: the rest of the host
    // relies on that.
    for (auto& r : recs) {
        AcDbObjectId owner = qvIdFromHandle(r.owner);
        if (!owner.isNull()) {
            AcDbObject* ownerObject = owner.slot()->object;
            if (auto* table = AcDbSymbolTable::cast(ownerObject)) {
                if (!r.object->isKindOf(table->qvRecordClass()))
                    return fail(Acad::eDwgNotRecoverable, "a symbol table holds a foreign object");
                table->qvLink(r.object->objectId());
            } else if (auto* block = AcDbBlockTableRecord::cast(ownerObject)) {
                if (!AcDbEntity::cast(r.object)) return fail(Acad::eDwgNotRecoverable, "a block holds a foreign object");
                block->qvLink(r.object->objectId());
            }
        }
    }
    if (std::string fault = qv::db::blockNestingFault(*this); !fault.empty())
        return fail(Acad::eDwgNotRecoverable, fault);
    for (auto& r : recs) r.object->close();
    qvApplySettings(s);
    fileName_ = name;
    lastFileError_.clear();
    return Acad::eOk;
}
