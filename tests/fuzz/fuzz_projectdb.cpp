// The project database file: a valid project file (the schema and the demo's rows) changed, then
// opened and walked through the row classes of a few tables, as a drawing's workers would.
//
// Input: the first byte chooses the change. Even: the bytes of the file are patched page by page
// (each patch a page number, an offset in the page, a length and the bytes). Odd: rows of the
// catalog (MSys*) are changed or deleted (each change a table, a row, a column and a value), as
// a damaged or hand-edited file would have them. What cannot be opened must be refused with a
// database error, never crash or hang.
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"
#include "database/tables/project_schema.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblLayerKey.h"
#include "database/tables/tblPanel.h"
#include "platform/ui/variant.h"
#include "tests/fuzz/support.h"

namespace fs = std::filesystem;

namespace {

std::string g_pristine;
std::vector<char> g_image;
constexpr std::size_t kPage = 4096;
const char* const kCatalog[] = {"MSysTables",      "MSysFields",    "MSysIndexes",
                                "MSysIndexFields", "MSysRelations", "MSysRelationFields",
                                "MSysQueries"};

void addDemoRows(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return;
    std::vector<fs::path> scripts;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "examples/demo/data", ec))
        if (e.path().extension() == ".sql")
            scripts.push_back(e.path());
    // Directory order is unspecified; sorting makes the scripts run in the same order each time.
    std::sort(scripts.begin(), scripts.end());
    for (const auto& script : scripts) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Each patch has a four-byte header: page number low and high, the low offset byte, then a byte
// with the offset's top four bits in its low half and the length, 0 to 15, in its high half. Bytes
// 01 00 10 32 (hex) mean page 1, offset 0x210 = 528 and length 3, so image bytes 4624 to 4626
// change, given two or more pages and three more input bytes.
void patchPages(const std::string& file, const std::uint8_t* data, std::size_t size) {
    std::vector<char> image = g_image;
    std::size_t pages = image.size() / kPage;
    std::size_t pos = 0;
    while (pages > 0 && pos + 4 <= size) {
        std::size_t page = (data[pos] | data[pos + 1] << 8) % pages;
        std::size_t offset = (data[pos + 2] | (data[pos + 3] & 0x0F) << 8);
        std::size_t length = std::min<std::size_t>(data[pos + 3] >> 4, size - pos - 4);
        pos += 4;
        // A patch stops at the end of its page, but pos still moves past all its bytes, so the
        // next header is read from the right place.
        for (std::size_t i = 0; i < length && offset + i < kPage; ++i)
            image[page * kPage + offset + i] = static_cast<char>(data[pos + i]);
        pos += length;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(image.data(), static_cast<std::streamsize>(image.size()));
}

// Changes catalog rows through bound statements; table and column names come from the file.
void changeCatalog(const std::string& file, const std::uint8_t* data, std::size_t size) {
    // The temporary stream closes at the end of this statement, so the image is written out before
    // SQLite opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(g_image.data(), static_cast<std::streamsize>(g_image.size()));
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // One change takes five bytes: table, row low, row high, how and value; a shorter rest is
    // ignored.
    for (std::size_t pos = 0; pos + 5 <= size; pos += 5) {
        std::string table = kCatalog[data[pos] % (sizeof kCatalog / sizeof *kCatalog)];
        std::vector<std::string> columns;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &info,
                           nullptr);
        while (info && sqlite3_step(info) == SQLITE_ROW)
            columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        sqlite3_finalize(info);
        // Also keeps the modulo by columns.size() below from dividing by zero.
        if (columns.empty())
            continue;
        // Counted anew for each change, because an earlier one may have deleted rows; the modulo
        // below needs a count above zero.
        long long count = 0;
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &q, nullptr);
        if (q && sqlite3_step(q) == SQLITE_ROW)
            count = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        if (count == 0)
            continue;
        long long row = (data[pos + 1] | data[pos + 2] << 8) % count;
        // If the low three bits are all set the row is deleted; otherwise the byte modulo the
        // column count picks the column, and bits 3 and 4 pick the kind of value. With how = 10
        // and six columns, 10 % 8 = 2 means update, 10 % 6 = 4 the fifth column, and 10 >> 3 = 1 a
        // text; value 13 then gives kTexts[3], "ixPanel".
        std::uint8_t how = data[pos + 3];
        std::uint8_t value = data[pos + 4];
        std::string sql;
        if (how % 8 == 7) {
            // Using ?2 here as in the update lets both forms share the binds below; SQLite counts
            // parameters up to the highest number, so binding ?1 is harmless.
            sql = "DELETE FROM \"" + table + "\" WHERE rowid = (SELECT rowid FROM \"" + table +
                  "\" LIMIT 1 OFFSET ?2)";
        } else {
            const std::string& column = columns[how % columns.size()];
            sql = "UPDATE \"" + table + "\" SET \"" + column +
                  "\" = ?1 WHERE rowid = (SELECT rowid FROM \"" + table + "\" LIMIT 1 OFFSET ?2)";
        }
        sqlite3_stmt* change = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &change, nullptr) != SQLITE_OK) {
            sqlite3_finalize(change);
            continue;
        }
        // The modulo 10 in the text case is the length of this list; change the two together.
        static const char* const kTexts[] = {"",      "tblPanel",   "tblCircuit",  "ixPanel",
                                             "sName", "PrimaryKey", "tblLayerKey", "sKey",
                                             "x\"y",  "MSysFields"};
        switch ((how >> 3) % 4) {
            case 0:
                sqlite3_bind_int(change, 1, static_cast<int>(value) - 4);
                break;
            case 1:
                sqlite3_bind_text(change, 1, kTexts[value % 10], -1, SQLITE_STATIC);
                break;
            case 2:
                sqlite3_bind_null(change, 1);
                break;
            default:
                sqlite3_bind_int(change, 1, value * 1000003);
                break;
        }
        sqlite3_bind_int64(change, 2, row);
        sqlite3_step(change);
        sqlite3_finalize(change);
    }
    sqlite3_close(db);
}

// Walks a table in key order, at most limit rows, loading each into the row class.
template <typename Row>
void walk(CProjectDatabase& db, const char* table, const char* index, Row& rows, int limit) {
    if (!db.OpenTable(table, index))
        return;
    VARIANT row{};
    if (db.MoveFirst(row)) {
        // The limit ends the walk even if a damaged order makes Move go round without reaching the
        // end.
        for (int i = 0; i < limit && !db.IsEOF(); ++i) {
            rows.LoadRow(row);
            if (!db.Move(1, row))
                break;
        }
    }
    VariantClear(&row);
}

}  // namespace

// The order matters: the schema must exist before the demo rows go in, and the image is read last
// so that it holds both.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_pristine = qvfuzz::workDir() + "/pristine.qv";
    CString error;
    qv::schema::createProjectDatabase(g_pristine.c_str(), error);
    addDemoRows(g_pristine);
    std::ifstream in(g_pristine, std::ios::binary);
    g_image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string file = qvfuzz::workDir() + "/project.qv";
    std::error_code ec;
    // A journal left by an earlier input could be taken by SQLite as a pending rollback and played
    // back into the new file.
    fs::remove(file + "-journal", ec);
    if (data[0] % 2 == 0)
        patchPages(file, data + 1, size - 1);
    else
        changeCatalog(file, data + 1, size - 1);
    CProjectDatabase db;
    if (db.OpenChecked(file.c_str(), false, false) != file.c_str())
        return 0;
    {
        // The row objects are given the address of db, so this block ends their life before db is
        // closed.
        tblLayerKey keys(false, &db);
        walk(db, "tblLayerKey", "ixLayerKey", keys, 100);
        keys.FindByIx(1);
        keys.FindByIsxLayerSystemKey(1, "ROOM OUTLINES");
        tblPanel panels(&db);
        walk(db, "tblPanel", "ixPanel", panels, 100);
        panels.FindByIx(1);
        tblBreaker breakers(false, &db);
        walk(db, "tblBreaker", "ixBreaker", breakers, 100);
        tblCircuit circuits(&db);
        walk(db, "tblCircuit", "ixCircuit", circuits, 100);
        if (circuits.FindByIx(2))
            circuits.GetBreakerText(&breakers);
    }
    VARIANT rows{};
    db.QueryRows("SELECT ixPanel, sName FROM tblPanel", rows);
    VariantClear(&rows);
    db.Close();
    return 0;
}
