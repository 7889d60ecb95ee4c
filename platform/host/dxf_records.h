// Pieces of the DXF reader and writer shared between their files: group values as the file
// holds them (texts encoded, reals parsed), and the module's entities as their own records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dbid.h"
#include "platform/host/dbkept.h"

class AcDbEntity;
class AcRxClass;

namespace qv::dxf {

// One group of a file: its code and its value line.
struct Group {
    int code;
    std::string value;
    double real() const;
    // Kept within +-INT_MAX, so a damaged number neither wraps nor breaks abs().
    int integer() const;
};

// Group codes whose values are texts (names, handles and comments included).
bool isTextCode(int code);
// A text as a DXF value line holds it: every control character in caret form ("^J" for a line
// feed, "^@" .. "^_"), and a caret itself as "^ ". decodeText gives the text back.
std::string encodeText(std::string_view text);
std::string decodeText(std::string_view value);
// MTEXT contents with each line break (LF, CR LF or CR) as the paragraph code \P.
std::string mtextLineBreaks(std::string_view contents);

// A handle as a file writes it (upper-case hexadecimal), and back; 0 for a value that is not one.
std::string handleText(std::uint64_t handle);
std::uint64_t parseHandle(const std::string& text);

// --- the module's entities, as saved by AcDbDatabase::qvDxfSaveAs ------------------------------

// Whether an entity is written as its own record: an entity of a class that an application
// registered (with a DXF name) and that the host can create again; proxies are not.
bool savedAsRecord(const AcDbEntity& entity);

// A group to write: a text (encoded by the writer) or a real (formatted by the writer).
struct OutGroup {
    int code;
    std::string text;
    bool isReal = false;
    double real = 0;
};

// The groups of an entity's record after 0, 5 and 330: the groups of its DXF filer (ids as
// handles), then its drawing-file record under the marker kRecordMarker, as 310 chunks of hex.
// False, with the reason, when the entity refuses to write itself.
bool recordGroups(const AcDbEntity& entity, std::vector<OutGroup>& out, std::string& error);
inline constexpr const char* kRecordMarker = "QvDrawingRecord";

// Reads a record made by recordGroups into a new entity of its class (open for write, in the
// database): the DXF groups through its dxfInFields, then its drawing-file record, ids through
// toId (a handle of the file to an id of the database read into). False with the reason when
// the entity refuses them.
bool readRecord(AcDbEntity& entity, const std::vector<Group>& groups,
                const std::function<AcDbObjectId(std::uint64_t)>& toId, std::string& error);

// Such a record kept whole (its class not registered when the file was read): the ids of its
// drawing-file record, handles of the file it came from, rewritten through map (0 for none) to
// the handles of the database it was read into, which the writers give the objects, so that the
// record names the same objects when it is written back. The record's DXF reference groups are
// translated as any kept record's. False, the record unchanged, when it has no drawing-file
// record or that record is damaged.
bool remapKeptRecord(qv::db::KeptRecord& record, const std::function<std::uint64_t(std::uint64_t)>& map);

}  // namespace qv::dxf
