// The plain sqlite3 side of the row benchmarks: a SELECT of a table's columns, and a row read
// into values of their types as a caller of plain sqlite3 would keep it.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "database/tables/project_schema.h"

namespace bench {

// Throws with SQLite's message when a call of the plain side failed.
inline void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline std::string selectStatement(const char* table, const std::vector<qv::schema::Field>& fields) {
    std::string names;
    for (const qv::schema::Field& f : fields) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return "select " + names + " from " + table;
}

// Every column into a value of its type (texts right-trimmed, as the row classes keep them).
struct PlainRow {
    std::vector<long> longs;
    std::vector<double> doubles;
    std::vector<std::string> texts;
};

inline void readColumns(sqlite3_stmt* statement, const std::vector<qv::schema::Field>& fields,
                        PlainRow& row) {
    row.longs.resize(fields.size());
    row.doubles.resize(fields.size());
    row.texts.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int c = static_cast<int>(i);
        switch (fields[i].type) {
            case dbText: {
                const auto* text = sqlite3_column_text(statement, c);
                row.texts[i].assign(text ? reinterpret_cast<const char*>(text) : "");
                while (!row.texts[i].empty() && row.texts[i].back() == ' ') row.texts[i].pop_back();
                break;
            }
            case dbDouble:
                row.doubles[i] = sqlite3_column_double(statement, c);
                break;
            default:
                row.longs[i] = sqlite3_column_int(statement, c);
                break;
        }
    }
}

}  // namespace bench
