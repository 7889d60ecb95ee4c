// The module's entities as their own DXF records, for a drawing saved as DXF: the groups of the
// entity's DXF filer, then the entity's drawing-file record, so that opening the file with the
// module loaded gives back the same entity (its exchange reader alone keeps only the host's
// properties of several classes). Ids cross the file as handles both ways.
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dxf_records.h"

namespace qv::dxf {

namespace {

constexpr std::size_t kChunk = 127;  // bytes per 310 group (254 hex digits)

// Finds out whether the class can make an entity by creating one instance, casting it and deleting
// it again. The answer is cached by class pointer, so saving many entities of one class builds a
// single probe object.
bool creatable(const AcRxClass* cls) {
    static std::map<const AcRxClass*, bool> known;
    auto it = known.find(cls);
    if (it != known.end()) return it->second;
    AcRxObject* made = cls->create();
    const bool ok = AcDbEntity::cast(made) != nullptr;
    delete made;
    return known[cls] = ok;
}

// A handle of this database's live object; 0 for null, erased and foreign ids.
std::uint64_t handleOf(const AcDbEntity& entity, const AcDbObjectId& id) {
    return !id.isNull() && id.database() == entity.database() && !id.isErased() ? id.handle() : 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One 310 chunk's bytes appended to out; false when it is not hexadecimal.
bool decodeHex(const std::string& hex, std::vector<std::uint8_t>& out) {
    // Two digits make a byte, so an odd length is refused before anything is appended; "1F" gives
    // 1 * 16 + 15 = 31. A bad digit further on leaves the earlier bytes in out, so callers discard
    // out on false.
    if (hex.size() % 2 != 0) return false;
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int hi = hexDigit(hex[k]), lo = hexDigit(hex[k + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

std::string encodeHex(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

void append(resbuf*& head, resbuf*& tail, resbuf* item) {
    if (item == nullptr) return;
    if (head == nullptr) head = item;
    else tail->rbnext = item;
    tail = item;
}

}  // namespace

// Rules out proxies, classes without a DXF name to head the record, and classes that cannot be
// created, since readRecord needs an instance to fill. The cheap tests run first, so creatable
// makes its probe object only for classes that pass them.
bool savedAsRecord(const AcDbEntity& entity) {
    const AcRxClass* cls = entity.isA();
    // The host registers its own classes without an application's name.
    return cls != nullptr && AcDbProxyEntity::cast(&entity) == nullptr && *cls->dxfName() != '\0' &&
           *cls->appName() != '\0' && creatable(cls);
}

// Runs the entity's two filers in turn: DXF fields first, then the drawing-file bytes behind the
// marker. When the second is refused, out already holds the DXF groups, so a false result means
// that out is incomplete.
bool recordGroups(const AcDbEntity& entity, std::vector<OutGroup>& out, std::string& error) {
    const std::string what = std::string(entity.isA()->dxfName()) + " " + entity.handleText();
    AcDbDxfFiler filer;
    if (Acad::ErrorStatus es = entity.dxfOutFields(&filer); es != Acad::eOk) {
        error = "the " + what + " refused its DXF fields (error status " + std::to_string(static_cast<int>(es)) + ")";
        return false;
    }
    for (const resbuf* rb = filer.items(); rb != nullptr; rb = rb->rbnext) {
        const int code = rb->restype;
        switch (rbValueKind(code)) {
            case RbValueKind::Real: out.push_back({code, {}, true, rb->resval.rreal}); break;
            case RbValueKind::Point:
                for (int k = 0; k < 3; ++k) out.push_back({code + 10 * k, {}, true, rb->resval.rpoint[k]});
                break;
            case RbValueKind::Short: out.push_back({code, std::to_string(rb->resval.rint)}); break;
            case RbValueKind::Long: out.push_back({code, std::to_string(rb->resval.rlong)}); break;
            case RbValueKind::String: out.push_back({code, rb->resval.rstring ? rb->resval.rstring : ""}); break;
            case RbValueKind::Name: {
                AcDbObjectId id;
                acdbGetObjectId(id, rb->resval.rlname);
                out.push_back({code, handleText(handleOf(entity, id))});
                break;
            }
            default: break;
        }
    }
    // Only the outgoing direction is set, as this filer only writes; readRecord sets the other
    // one.
    qv::db::IdTranslation ids{[&entity](const AcDbObjectId& id) { return handleOf(entity, id); }, nullptr};
    qv::db::BinaryDwgFiler record(AcDb::kFileFiler, entity.database(), ids);
    if (Acad::ErrorStatus es = entity.dwgOutFields(&record); es != Acad::eOk) {
        error = "the " + what + " could not be written (error status " + std::to_string(static_cast<int>(es)) + ")";
        return false;
    }
    const auto& bytes = record.bytes();
    out.push_back({100, kRecordMarker});
    out.push_back({90, std::to_string(bytes.size())});
    // 300 bytes make chunks of 127, 127 and 46; an empty record writes a length of 0 and no 310
    // group.
    for (std::size_t at = 0; at < bytes.size(); at += kChunk)
        out.push_back({310, encodeHex(bytes.data() + at, std::min(kChunk, bytes.size() - at))});
    return true;
}

// Fills an entity that the caller has already created. The DXF groups ahead of the marker go
// through dxfInFields first, then the bytes behind it through dwgInFields. With a marker present
// the DXF status is ignored and the drawing-file record decides the result; without one the DXF
// status decides.
bool readRecord(AcDbEntity& entity, const std::vector<Group>& groups,
                const std::function<AcDbObjectId(std::uint64_t)>& toId, std::string& error) {
    const std::string what = std::string(entity.isA()->dxfName()) + " entity";
    // groups.size() stands for no marker; if the marker occurs more than once, the last one
    // counts.
    std::size_t marker = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code == 100 && groups[i].value == kRecordMarker) marker = i;
    }
    // The DXF groups, as the filer of the entity's class wrote them: after the record's handle
    // and owner.
    std::size_t first = 0;
    while (first < marker && (groups[first].code == 5 || groups[first].code == 330)) ++first;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (std::size_t i = first; i < marker; ++i) {
        const Group& g = groups[i];
        switch (rbValueKind(g.code)) {
            case RbValueKind::Real: append(head, tail, acutBuildList(g.code, g.real(), 0)); break;
            case RbValueKind::Point: {
                double p[3] = {g.real(), 0, 0};
                // y and z are taken only when they follow at once, with codes 10 and 20 higher,
                // and lie before the marker; a missing one stays 0. Advancing i here keeps the
                // outer loop from adding them again as separate items.
                for (int k = 1; k < 3 && i + 1 < marker && groups[i + 1].code == g.code + 10 * k; ++k) p[k] = groups[++i].real();
                append(head, tail, acutBuildList(g.code, p, 0));
                break;
            }
            case RbValueKind::Short: append(head, tail, acutBuildList(g.code, g.integer(), 0)); break;
            // acutBuildList takes variable arguments and cannot convert them, so a long kind must
            // be handed an actual long.
            case RbValueKind::Long: append(head, tail, acutBuildList(g.code, static_cast<long>(g.integer()), 0)); break;
            case RbValueKind::String: append(head, tail, acutBuildList(g.code, g.value.c_str(), 0)); break;
            case RbValueKind::Name: {
                ads_name name = {0, 0};
                const std::uint64_t handle = parseHandle(g.value);
                acdbGetAdsName(name, handle != 0 ? toId(handle) : AcDbObjectId::kNull);
                append(head, tail, acutBuildList(g.code, name, 0));
                break;
            }
            default: break;
        }
    }
    AcDbDxfFiler filer(head);
    acutRelRb(head);
    const Acad::ErrorStatus dxfStatus = entity.dxfInFields(&filer);
    if (marker == groups.size()) {
        if (dxfStatus == Acad::eOk) return true;
        error = "a " + what + " refused its DXF fields (error status " + std::to_string(static_cast<int>(dxfStatus)) + ")";
        return false;
    }
    // The drawing-file record: its length, then its bytes in hex.
    std::vector<std::uint8_t> bytes;
    // -1 means that no length has been read yet. Only the first 90 after the marker counts, and a
    // record without one is reported as damaged.
    long long length = -1;
    bool damaged = false;
    for (std::size_t i = marker + 1; i < groups.size() && !damaged; ++i) {
        const Group& g = groups[i];
        if (g.code == 90 && length < 0) {
            length = std::strtoll(g.value.c_str(), nullptr, 10);
        } else if (g.code == 310) {
            damaged = !decodeHex(g.value, bytes);
        }
    }
    // A length of 300 with chunks that decode to 254 bytes means a lost chunk. Checking here keeps
    // a short record away from the entity's filer.
    if (damaged || length < 0 || static_cast<std::size_t>(length) != bytes.size()) {
        error = "a " + what + " has a damaged record";
        return false;
    }
    qv::db::IdTranslation ids{nullptr, toId};
    qv::db::BinaryDwgFiler record(AcDb::kFileFiler, entity.database(), ids, std::move(bytes));
    const Acad::ErrorStatus es = entity.dwgInFields(&record);
    // Bytes left over mean that the class read less than the record holds, so eOk alone is not
    // enough.
    if (es == Acad::eOk && record.atEnd()) return true;
    error = "a " + what + " could not be read (" +
            (es == Acad::eMakeMeProxy ? std::string("its format is newer than the module")
                                      : "error status " + std::to_string(static_cast<int>(es))) +
            ")";
    return false;
}

// Changes the handles inside a record held as text groups, without creating its entity. The chunks
// are joined first because a handle may lie across a chunk boundary. Nothing is written back until
// decoding and remapping have both succeeded, so on false the groups are unchanged; a record
// without marker or chunks also gives false.
bool remapKeptRecord(qv::db::KeptRecord& record, const std::function<std::uint64_t(std::uint64_t)>& map) {
    auto& groups = record.groups;
    std::size_t marker = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code == 100 && groups[i].value == kRecordMarker) marker = i;
    }
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> chunks;
    for (std::size_t i = marker; i < groups.size(); ++i) {
        if (groups[i].code != 310) continue;
        if (!decodeHex(groups[i].value, bytes)) return false;
        chunks.push_back(i);
    }
    if (chunks.empty() || !qv::db::BinaryDwgFiler::remapHandles(bytes, map)) return false;
    // A handle is eight bytes either way: each chunk keeps its length.
    std::size_t at = 0;
    for (std::size_t i : chunks) {
        const std::size_t n = groups[i].value.size() / 2;
        groups[i].value = encodeHex(bytes.data() + at, n);
        at += n;
    }
    return true;
}

}  // namespace qv::dxf
