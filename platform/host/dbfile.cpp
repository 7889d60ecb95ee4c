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
#include <unistd.h>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"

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
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp;
            return false;
        }
        for (std::string_view piece : pieces) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    return true;
}

bool blockNestsInItself(const AcDbDatabase& database) {
    auto objectOf = [](AcDbObjectId id) { return id.isValid() ? id.slot()->object : nullptr; };
    auto* table = AcDbBlockTable::cast(objectOf(database.blockTableId()));
    if (table == nullptr) return false;
    std::map<const AcDbBlockTableRecord*, int> state;  // 1 while its contents are walked, 2 after
    struct Step {
        const AcDbBlockTableRecord* block;
        std::size_t next;
    };
    for (AcDbObjectId root : table->qvRecords()) {
        auto* first = AcDbBlockTableRecord::cast(objectOf(root));
        if (first == nullptr || state[first] != 0) continue;
        std::vector<Step> path{{first, 0}};
        state[first] = 1;
        while (!path.empty()) {
            Step& step = path.back();
            const auto& entities = step.block->qvEntities();
            if (step.next == entities.size()) {
                state[step.block] = 2;
                path.pop_back();
                continue;
            }
            auto* ref = AcDbBlockReference::cast(objectOf(entities[step.next++]));
            if (ref == nullptr) continue;
            auto* inner = AcDbBlockTableRecord::cast(objectOf(ref->blockTableRecord()));
            if (inner == nullptr || state[inner] == 2) continue;
            if (state[inner] == 1) return true;
            state[inner] = 1;
            path.push_back({inner, 0});
        }
    }
    return false;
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
    if (endsWith(name, ".dxf")) return dxfIn(fileName);
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        lastFileError_ = name + ": no such file";
        return Acad::eFileNotFound;
    }
    std::string file;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize > 0) {
        file.resize(static_cast<std::size_t>(fileSize));
        in.read(file.data(), fileSize);
        if (in.gcount() != fileSize) file.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.gcount(), 0)));
    }
    auto fail = [&](Acad::ErrorStatus es, const std::string& why) {
        qvClear();
        lastFileError_ = name + ": " + why;
        return es;
    };
    const std::size_t headerSize = sizeof kMagic + 4 + 8;
    if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return fail(Acad::eDwgNotRecoverable, "not a drawing file of this host");
    if (file.size() < headerSize) return fail(Acad::eDwgNotRecoverable, "the file is truncated");
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    std::memcpy(&version, file.data() + sizeof kMagic, 4);
    std::memcpy(&length, file.data() + sizeof kMagic + 4, 8);
    if (version > kVersion || version == 0)
        return fail(Acad::eInvalidDwgVersion, "drawing format " + std::to_string(version) + " is newer than this host");
    if (file.size() - headerSize < 4 || length != file.size() - headerSize - 4)
        return fail(Acad::eDwgNotRecoverable, "the file is truncated");
    const auto* bodyStart = reinterpret_cast<const std::uint8_t*>(file.data() + headerSize);
    std::uint32_t crc = 0;
    std::memcpy(&crc, file.data() + headerSize + length, 4);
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
    Adesk::Int32 nClasses = 0;
    body.readInt32(&nClasses);
    if (body.filerStatus() != Acad::eOk || seed.size() != 16 || nClasses < 0 ||
        static_cast<std::size_t>(nClasses) > length)
        return fail(Acad::eDwgNotRecoverable, "the file header is damaged");
    std::vector<std::pair<std::string, std::string>> classes(static_cast<std::size_t>(nClasses));
    for (auto& [cls, dxf] : classes) {
        body.readString(cls);
        body.readString(dxf);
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
    if (static_cast<std::size_t>(n) > length) return fail(Acad::eDwgNotRecoverable, "the object list is damaged");
    std::vector<Rec> recs(static_cast<std::size_t>(n));
    objects_.reserve(recs.size());
    byHandle_.reserve(recs.size());
    for (auto& r : recs) {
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
    if (qv::db::blockNestsInItself(*this)) return fail(Acad::eDwgNotRecoverable, "a block holds a reference to itself");
    for (auto& r : recs) r.object->close();
    qvApplySettings(s);
    fileName_ = name;
    lastFileError_.clear();
    return Acad::eOk;
}
