// Internals of the DAO stand-in: the SQLite connection, the one place that turns SQLite results
// into DAO errors, the catalog of Jet schema facts, and value conversion by declared type.
// Only platform/dao/*.cpp include this header.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/ui/text_bytes.h"

namespace qv::dao {

// What a statement was doing when SQLite answered busy; decides the lock-conflict number and how
// long the busy handler waits (reads and opens wait briefly, writes not at all).
enum class Op { Read, BeginWrite, Write, Commit, Open, Ddl };

// The busy handler of every connection: waits briefly for reads and opens, not for writes.
int busyHandler(void* connection, int count);

[[noreturn]] void raise(long code, const std::string& description = {});
std::string describe(long code);

struct Connection {
    sqlite3* db = nullptr;
    std::string path;
    bool readOnly = false;
    bool exclusive = false;
    Op waitOp = Op::Read;
    std::map<std::string, sqlite3_stmt*> cache;
    std::map<std::string, std::string> linkAliases;  // local table name (lower case) -> schema
    std::map<std::string, std::string> pathAliases;  // linked file -> schema (attached once)
    // The table definitions as last read, with the file's versions at that moment.
    std::vector<std::string> tableNames;
    long long tableNamesVersion = -1;
    long long tableNamesChanges = -1;
    bool tableNamesValid = false;
    // An outer transaction begun by CDaoDatabase::BeginTrans is open: every write transaction
    // becomes a savepoint inside it.
    bool outerTransaction = false;
    // Reads made together (CDaoDatabase::BeginReads): the connection's statements are one read
    // transaction of the file until endReads, which every other statement run through exec or
    // run, and every write, calls first.
    bool readsTogether = false;
    void endReads() noexcept;

    ~Connection();
    // The choke point: every SQLite failure becomes a CDaoException here.
    [[noreturn]] void fail(int rc, Op op) const;
    void check(int rc, Op op) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc, op);
    }
    // A cached prepared statement, reset and with no bindings.
    sqlite3_stmt* prepare(const std::string& sql, Op op);
    // Runs a statement without results (or ignoring them).
    void exec(const std::string& sql, Op op);
    // The same through a cached prepared statement (for the short statements run again and
    // again, such as the savepoints of the writes).
    void run(const std::string& sql, Op op);
};

// A count of the write transactions of this process that have ended (committed or rolled back,
// on any connection): rows read before it moved may no longer be what the file holds.
unsigned long long writeGeneration();
// Makes the connection's commits and rollbacks move the count above.
void watchWrites(Connection& c);

// Resets a statement when it goes out of scope, so that none stays part-way through its rows.
class StmtGuard {
public:
    StmtGuard(Connection& c, const std::string& sql, Op op) : conn_(c), op_(op) {
        c.waitOp = op;
        stmt_ = c.prepare(sql, op);
    }
    ~StmtGuard() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StmtGuard(const StmtGuard&) = delete;
    StmtGuard& operator=(const StmtGuard&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    // SQLITE_ROW -> true, SQLITE_DONE -> false, otherwise raises.
    bool step();
    void bindText(int i, const std::string& text);
    void bindInt(int i, sqlite3_int64 v);

private:
    Connection& conn_;
    Op op_;
    sqlite3_stmt* stmt_;
};

// One write transaction: BEGIN IMMEDIATE at construction (busy -> 3260), Commit() (busy -> 3218
// after rolling back), rollback in the destructor unless committed. Inside an outer transaction
// it is a savepoint instead: a failed write undoes only itself, and nothing is final before the
// outer commit.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& c);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool open_ = false;
    bool savepoint_ = false;
};

// Names -----------------------------------------------------------------------------------------
std::string lower(std::string_view s);
bool sameName(std::string_view a, std::string_view b);  // without case, as Jet compares names
// A Jet object name: 1 to 64 characters, no control characters, none of . ! ` [ ], no leading
// blank. Raises 3125 otherwise.
void checkName(std::string_view name);
std::string quoteIdent(std::string_view name);

// Schema ----------------------------------------------------------------------------------------
struct IndexDef {
    CDaoIndexInfo info;
    std::string sqlName;  // empty: the index is the table's rowid (a counter primary key)
    std::vector<int> fieldPos;  // position of each part's field in TableSchema::fields
};

struct TableSchema {
    std::string name;      // as stored in the catalog
    std::string schema;    // "main" or the alias of an attached (linked) file
    std::string sqlName;   // the table's name in that schema
    std::string connect;
    std::string source;
    long attributes = 0;
    std::vector<CDaoFieldInfo> fields;
    std::vector<IndexDef> indexes;
    int counterField = -1;

    std::string ref() const { return quoteIdent(schema) + "." + quoteIdent(sqlName); }
    int fieldIndex(std::string_view name) const;  // -1 when absent
    int indexIndex(std::string_view name) const;
    const CDaoFieldInfo& field(std::string_view name) const;  // 3265 when absent
};

// The catalog DDL of a new file.
void createCatalog(Connection& c);
bool hasCatalog(Connection& c, const std::string& schema);
// Loads a table's schema (3078 when the table does not exist).
std::shared_ptr<TableSchema> loadTable(Connection& c, std::string_view name);
std::optional<std::string> catalogTableName(Connection& c, std::string_view name);
// Attaches the files of the linked tables and makes a temporary view per link, so that SQL text
// finds them by their local names.
void attachLinks(Connection& c);
void attachLink(Connection& c, const std::string& local, const std::string& connect,
                const std::string& source);
// Schema changes, each inside the caller's write transaction.
void createTableInTx(Connection& c, const std::string& name, std::vector<CDaoFieldInfo> fields);
void addFieldInTx(Connection& c, const TableSchema& t, CDaoFieldInfo field);
void createIndexInTx(Connection& c, const TableSchema& t, const CDaoIndexInfo& info);

// Values ----------------------------------------------------------------------------------------
// Converts a value to the VARIANT form of a field type (VT_NULL for VT_EMPTY and VT_NULL). Raises
// 3421 for a value that cannot be converted, 3349 for a number out of range.
VARIANT toFieldValue(short type, const VARIANT& value);
void bindValue(Connection& c, sqlite3_stmt* s, int index, const VARIANT& value);
// Raises 3349 for a long field whose stored number does not fit in 32 bits.
[[noreturn]] void raiseLongOverflow(sqlite3_stmt* s, int column, sqlite3_int64 n);
// The value of a column by the field type it is read as.
VARIANT readValue(short type, sqlite3_stmt* s, int column);
// The same into an existing value, reusing its text buffer (inline: a walk's pages read every
// value of their rows through it).
[[gnu::always_inline]] inline void readValueInto(VARIANT& v, short type, sqlite3_stmt* s, int col) {
    // One look-up of the column, then the value calls, which skip the statement checks of the
    // column calls (connections have no mutex of their own, so the value is as good as protected).
    sqlite3_value* x = sqlite3_column_value(s, col);
    if (v.parray) v.clear();
    if (sqlite3_value_type(x) == SQLITE_NULL) {
        v.bstrVal.Empty();
        v.vt = VT_NULL;
        v.llVal = 0;
        return;
    }
    v.llVal = 0;
    switch (type) {
        case dbBoolean:
            v.vt = VT_BOOL;
            v.boolVal = sqlite3_value_int64(x) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case dbByte:
            v.vt = VT_UI1;
            v.bVal = static_cast<BYTE>(sqlite3_value_int(x));
            break;
        case dbInteger:
            v.vt = VT_I2;
            v.iVal = static_cast<SHORT>(sqlite3_value_int(x));
            break;
        case dbLong: {
            const sqlite3_int64 n = sqlite3_value_int64(x);
            if (n < INT32_MIN || n > INT32_MAX) raiseLongOverflow(s, col, n);
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(n);
            break;
        }
        case dbCurrency:
            v.vt = VT_CY;
            v.cyVal.int64 = std::llround(sqlite3_value_double(x) * 10000.0);
            break;
        case dbSingle:
            v.vt = VT_R4;
            v.fltVal = static_cast<float>(sqlite3_value_double(x));
            break;
        case dbDouble:
            v.vt = VT_R8;
            v.dblVal = sqlite3_value_double(x);
            break;
        case dbDate:
            v.vt = VT_DATE;
            v.date = sqlite3_value_double(x);
            break;
        default: {
            const unsigned char* t = sqlite3_value_text(x);
            v.vt = VT_BSTR;
            // Assigned in place, so that a reused value keeps its text buffer.
            qv::copyBytes(v.bstrVal.str(), t ? reinterpret_cast<const char*>(t) : "",
                          static_cast<std::size_t>(sqlite3_value_bytes(x)));
            return;
        }
    }
    v.bstrVal.Empty();
}

// A value read from a column with no declared field type (expressions of a query).
VARIANT readUntyped(sqlite3_stmt* s, int column);
void readUntypedInto(VARIANT& value, sqlite3_stmt* s, int column);

// Prepares Jet SQL with its parameters bound (not cached; the caller finalizes). order, when
// given, receives the parameter (by its place in params) of each bound position.
sqlite3_stmt* prepareQuery(Connection& c, const std::string& jetSql,
                           const std::vector<std::pair<CString, COleVariant>>& params, Op op,
                           std::vector<int>* order = nullptr);

// The statement of a query definition, kept from run to run (CDaoQueryDef::compiled_).
struct CompiledQuery {
    std::shared_ptr<Connection> conn;  // the connection it was compiled on
    std::vector<std::string> names;    // the parameters set then, in order
    std::vector<int> order;            // the parameter bound at each position
    sqlite3_stmt* stmt = nullptr;
    CompiledQuery() = default;
    CompiledQuery(const CompiledQuery&) = delete;
    CompiledQuery& operator=(const CompiledQuery&) = delete;
    ~CompiledQuery() { sqlite3_finalize(stmt); }
};
// The compiled statement in slot, compiled again when the connection, the SQL's parameter names
// or nothing yet is there; bound with the current values. The caller resets it after the run.
sqlite3_stmt* compiledQuery(std::shared_ptr<CompiledQuery>& slot, const std::shared_ptr<Connection>& c,
                            const std::string& jetSql,
                            const std::vector<std::pair<CString, COleVariant>>& params, Op op);
// Resets a statement and clears its bindings when it goes out of scope.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Jet SQL -> SQLite SQL: "text" literals become 'text', & concatenates, True/False are -1/0,
// LIKE patterns use * and ?, DISTINCTROW, SELECT TOP n, a PARAMETERS clause, and [name] of a
// known parameter becomes a bound parameter (its position in paramOrder).
std::string translateJetSql(std::string_view sql, const std::vector<std::string>& paramNames,
                            std::vector<int>* paramOrder);

}  // namespace qv::dao
