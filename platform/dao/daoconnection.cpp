// The SQLite connection behind CDaoDatabase, the mapping of SQLite results to DAO errors, names,
// value conversion by field type and the Jet SQL translation.
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "platform/dao/dao_internal.h"

namespace qv::dao {

namespace {
// One DAO error number with its message. The rows are not sorted throughout (3201 comes after
// 3284), so describe() has to scan them and a binary search would miss entries.
struct ErrorText {
    long code;
    const char* text;
};
// The engine's texts for the numbers the stand-in raises.
constexpr ErrorText kErrorTexts[] = {
    {7, "Out of memory."},
    {3000, "Reserved error; there is no message for this error."},
    {3001, "Invalid argument."},
    {3010, "Table already exists."},
    {3011, "The Microsoft Jet database engine could not find the object."},
    {3012, "Object already exists."},
    {3019, "Operation invalid without a current index."},
    {3020, "Update or CancelUpdate without AddNew or Edit."},
    {3021, "No current record."},
    {3022,
     "The changes you requested to the table were not successful because they would create "
     "duplicate values in the index, primary key, or relationship."},
    {3024, "Could not find file."},
    {3027, "Cannot update. Database or object is read-only."},
    {3043, "Disk or network error."},
    {3049,
     "Cannot open database. It may not be a database that your application recognizes, or the "
     "file may be corrupt."},
    {3051,
     "The Microsoft Jet database engine cannot open the file. It is already opened exclusively "
     "by another user, or you need permission to view its data."},
    {3061, "Too few parameters."},
    {3075, "Syntax error in query expression."},
    {3078, "The Microsoft Jet database engine cannot find the input table or query."},
    {3125, "Not a valid name."},
    {3159, "Not a valid bookmark."},
    {3163, "The field is too small to accept the amount of data you attempted to add."},
    {3164, "Field cannot be updated."},
    {3167, "Record is deleted."},
    {3191, "Cannot define field more than once."},
    {3204, "Database already exists."},
    {3211,
     "The database engine could not lock table because it is already in use by another person "
     "or process."},
    {3218, "Could not update; currently locked."},
    {3219, "Invalid operation."},
    {3251, "Operation is not supported for this type of object."},
    {3260, "Could not update; currently locked by another user."},
    {3265, "Item not found in this collection."},
    {3281, "Cannot delete this index or table. It is either the current index or is used in a "
           "relationship."},
    {3283, "Primary key already exists."},
    {3284, "Index already exists."},
    {3201, "You cannot add or change a record because a related record is required."},
    {3314, "The field cannot contain a Null value because the Required property for this field "
           "is set to True."},
    {3315, "Field cannot be a zero-length string."},
    {3317, "One or more values are prohibited by the validation rule set for the table. Enter a "
           "value that the expression for this field can accept."},
    {3343, "Unrecognized database format."},
    {3349, "Numeric field overflow."},
    {3420, "Object invalid or no longer set."},
    {3421, "Data type conversion error."},
    {3464, "Data type mismatch in criteria expression."},
};

}  // namespace

namespace {
// Shared by the connections passed to watchWrites(), so a write ended on one of them is seen by
// code working on another. Relaxed order is enough for the number itself, but it orders no other
// memory between threads.
std::atomic<unsigned long long> g_writesEnded{0};
// SQLite calls this while the commit is still under way. A nonzero return would turn the commit
// into a rollback.
int onCommit(void*) {
    g_writesEnded.fetch_add(1, std::memory_order_relaxed);
    return 0;  // the commit goes ahead
}
// Rollbacks count too, because data read inside the undone transaction no longer matches the
// database.
void onRollback(void*) { g_writesEnded.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

// The number is a mark of change, not a tally of successful commits: rollbacks raise it as well,
// and so does a commit that is begun and then fails.
unsigned long long writeGeneration() { return g_writesEnded.load(std::memory_order_relaxed); }

// SQLite keeps one commit hook and one rollback hook per connection, so setting another one later
// on c.db would replace these and stop the count for it.
void watchWrites(Connection& c) {
    sqlite3_commit_hook(c.db, onCommit, nullptr);
    sqlite3_rollback_hook(c.db, onRollback, nullptr);
}

// SQLite passes the number of earlier calls for the same lock in count. Returning 1 makes it try
// again, and returning 0 makes the blocked call give up with a busy error, which fail() then maps.
// The wait depends on c->waitOp, so that field must be set before the SQLite call that may block.
int busyHandler(void* arg, int count) {
    const Connection* c = static_cast<const Connection*>(arg);
    // Grace periods in 5 ms steps. Writes get none: the caller's retry rule decides.
    int limit = 0;
    switch (c->waitOp) {
        case Op::Read: limit = 200; break;    // about 1 s
        case Op::Open: limit = 50; break;     // about 250 ms
        case Op::Commit: limit = 10; break;   // about 50 ms, for readers between two statements
        case Op::Ddl: limit = 200; break;
        case Op::BeginWrite:
        case Op::Write: limit = 0; break;
    }
    // With a limit of 10, the counts 0 to 9 each sleep 5 ms and the count 10 gives up. A limit of
    // 0 gives up on the first call without sleeping.
    if (count >= limit) return 0;
    sqlite3_sleep(5);
    return 1;
}

std::string describe(long code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    // An unlisted number gets the same text as 3000, so callers need not check for an empty
    // result.
    return "Reserved error; there is no message for this error.";
}

// Throws on each call. The switches in fail() depend on that: their cases have no break and would
// otherwise run on into the next one. An empty description selects the text from the table.
void raise(long code, const std::string& description) {
    throw CDaoException(code, description.empty() ? describe(code) : description);
}

// The cached statements belong to the connection and are finalized first. With statements left
// over, sqlite3_close_v2 would keep the database handle alive until the last of them was gone.
Connection::~Connection() {
    for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
    if (db) sqlite3_close_v2(db);
}

// Turns an SQLite result into a DAO exception and does not return. The result code picks the
// error, op refines it for locks, and the connection's last message supplies the detail, so call
// it before another SQLite call replaces that message.
void Connection::fail(int rc, Op op) const {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string detail = msg ? msg : "";
    // The low byte is the primary code and the higher bits tell the kind. SQLITE_CONSTRAINT_UNIQUE
    // is 2067, which is 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
    int primary = rc & 0xff;
    long code = 3000;
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // The same lock has a different DAO number depending on what was being tried, and
            // callers can tell from it which step to repeat.
            code = op == Op::BeginWrite ? daoerrors::kLockedByUser
                 : op == Op::Commit     ? daoerrors::kCommitLocked
                 : op == Op::Open       ? daoerrors::kFileInUse
                                        : daoerrors::kTableLocked;
            raise(code);
        case SQLITE_CONSTRAINT:
            // Each kind of constraint as its own DAO error (see the table at the top of dao.h).
            switch (rc) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    raise(daoerrors::kDuplicateKey);
                case SQLITE_CONSTRAINT_NOTNULL:
                    raise(daoerrors::kRequiredNull, describe(daoerrors::kRequiredNull) + " (" + detail + ")");
                case SQLITE_CONSTRAINT_FOREIGNKEY:
                    raise(daoerrors::kRelatedRecordRequired,
                          describe(daoerrors::kRelatedRecordRequired) + " (" + detail + ")");
                default:
                    raise(daoerrors::kValidationRule, describe(daoerrors::kValidationRule) + " (" + detail + ")");
            }
        case SQLITE_IOERR:
        case SQLITE_FULL:
            raise(daoerrors::kDiskError);
        case SQLITE_READONLY:
            raise(daoerrors::kReadOnly);
        case SQLITE_NOTADB:
            raise(daoerrors::kUnrecognizedFormat);
        case SQLITE_CORRUPT:
            raise(daoerrors::kCannotOpenFile);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            raise(daoerrors::kFileInUse);
        case SQLITE_TOOBIG:
            raise(daoerrors::kFieldTooSmall);
        case SQLITE_MISMATCH:
            raise(daoerrors::kConversionError);
        case SQLITE_NOMEM:
            raise(7);
        // SQLITE_ERROR covers many causes, so the message text has to tell them apart. What
        // matches none of the phrases is reported as a syntax error.
        case SQLITE_ERROR:
            if (detail.find("no such table") != std::string::npos)
                raise(daoerrors::kInputTableNotFound, describe(3078) + " (" + detail + ")");
            // Jet takes a name it cannot resolve for a parameter without a value, so an unknown
            // column becomes 3061: "Too few parameters. (no such column: Foo)".
            if (detail.find("no such column") != std::string::npos)
                raise(daoerrors::kTooFewParameters, describe(3061) + " (" + detail + ")");
            if (detail.find("already exists") != std::string::npos)
                raise(daoerrors::kObjectExists, describe(3012) + " (" + detail + ")");
            raise(daoerrors::kSyntaxError, describe(3075) + " (" + detail + ")");
        default:
            raise(code, describe(code) + " (" + detail + ")");
    }
}

// Returns the one statement kept for this exact text, compiling it on first use. Two loops over
// the same text at the same time would share one cursor and disturb each other. The caller must
// not finalize the result.
sqlite3_stmt* Connection::prepare(const std::string& sql, Op op) {
    auto it = cache.find(sql);
    if (it != cache.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // Compiling may have to read the schema and meet a lock, so the busy handler needs the
    // operation before the call.
    waitOp = op;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, op);
    }
    // A text of blanks or comments compiles without an error but yields no statement. It is
    // refused here so that null never enters the cache.
    if (!stmt) raise(daoerrors::kSyntaxError, describe(3075) + " (empty statement)");
    // Kept for the life of the connection: a caller may hold a cached statement while it prepares
    // another, so none is finalized before the connection closes. The texts come from a bounded
    // set (catalog reads, and each table's write shapes).
    cache.emplace(sql, stmt);
    return stmt;
}

// Ends the read transaction that readsTogether marks as open, and does nothing if there is none.
// exec(), run() and WriteTransaction call it first, since SQLite refuses a BEGIN inside an open
// transaction.
void Connection::endReads() noexcept {
    if (!readsTogether) return;
    readsTogether = false;
    sqlite3_stmt* commit = nullptr;
    try {
        // prepare() reports failure by throwing, which must not leave a noexcept function, hence
        // the catch and the fallback to sqlite3_exec.
        commit = prepare("COMMIT", Op::Read);
    } catch (const CDaoException&) {
        // Not even a statement could be made: the text form below ends the read all the same.
    }
    // A successful step gives SQLITE_DONE and a successful sqlite3_exec gives SQLITE_OK, so the
    // check further down accepts both.
    const int rc = commit != nullptr ? sqlite3_step(commit)
                                     : sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The statement stays in the cache and has to be reset before it can be run again.
    if (commit != nullptr) sqlite3_reset(commit);
    // Ending a read does not fail; should it, the rollback still leaves no transaction open.
    if (rc != SQLITE_DONE && rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Runs the text without caching it, and accepts several statements in one string. Use run() for a
// single statement that comes back often.
void Connection::exec(const std::string& sql, Op op) {
    endReads();
    waitOp = op;
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The separate message copy is not needed, because fail() reads the message from the
    // connection. It is freed before fail() throws, or it would leak.
    sqlite3_free(err);
    if (rc != SQLITE_OK) fail(rc, op);
}

// Goes through the statement cache. Rows are stepped over and dropped, so the statement runs to
// its end even if it returns some.
void Connection::run(const std::string& sql, Op op) {
    endReads();
    StmtGuard q(*this, sql, op);
    while (q.step()) {
    }
}

// True means a row is ready to read, false means the statement has finished. Errors leave through
// fail(), which throws, so no return follows it.
bool StmtGuard::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    conn_.fail(rc, op_);
}

// Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
// string may be gone before the statement is stepped.
void StmtGuard::bindText(int i, const std::string& text) {
    sqlite3_bind_text(stmt_, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void StmtGuard::bindInt(int i, sqlite3_int64 v) { sqlite3_bind_int64(stmt_, i, v); }

// Starts a transaction of its own, or a savepoint when the connection already has an outer one,
// since SQLite does not nest BEGIN. Without a later commit() the destructor undoes the work.
WriteTransaction::WriteTransaction(Connection& c) : conn_(c) {
    c.endReads();
    if (c.readOnly) raise(daoerrors::kReadOnly);
    if (c.outerTransaction) {
        c.run("SAVEPOINT qv_write", Op::Write);
        savepoint_ = true;
    } else {
        // IMMEDIATE takes the write lock at once. A conflict with another writer therefore shows
        // up here, as kLockedByUser, before any change has been made.
        c.exec("BEGIN IMMEDIATE", Op::BeginWrite);
    }
    open_ = true;
    // From here on, a blocked statement is not retried by the busy handler.
    c.waitOp = Op::Write;
}

// Undoes the work unless commit() cleared open_. Results are ignored because the destructor may
// run while an exception is already on its way.
WriteTransaction::~WriteTransaction() {
    if (!open_) return;
    if (savepoint_) {
        // A savepoint that SQLite already dropped (it rolls the whole transaction back after a
        // full disk or an I/O error) makes these fail; the outer commit then reports it.
        sqlite3_exec(conn_.db, "ROLLBACK TO qv_write", nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so it has to be
        // released as well.
        sqlite3_exec(conn_.db, "RELEASE qv_write", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(conn_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// For a savepoint this only merges the changes into the outer transaction. They become permanent
// when that one commits, and are lost if it rolls back.
void WriteTransaction::commit() {
    if (savepoint_) {
        open_ = false;
        conn_.run("RELEASE qv_write", Op::Write);
        return;
    }
    // The commit may wait briefly for readers to finish, which the zero limit for writes would not
    // allow.
    conn_.waitOp = Op::Commit;
    int rc = sqlite3_exec(conn_.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A commit that cannot finish is undone whole, so no partial record is ever left.
        sqlite3_exec(conn_.db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Cleared before fail() throws, so the destructor does not send a second ROLLBACK.
        open_ = false;
        conn_.fail(rc, Op::Commit);
    }
    open_ = false;
}

// --- names -------------------------------------------------------------------------------------

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Gives the same answer as comparing two lower() results, but without building strings. The length
// check also keeps b[i] in range.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void checkName(std::string_view name) {
    // The limit is 64 characters, not bytes, so accented names may be longer in bytes. The empty
    // test comes first because front() on an empty view is undefined.
    bool ok = !name.empty() && utf8Length(name) <= 64 && name.front() != ' ';
    for (char ch : name) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u < 32 || ch == '.' || ch == '!' || ch == '`' || ch == '[' || ch == ']' || ch == '"')
            ok = false;
    }
    if (!ok) raise(3125, "'" + std::string(name) + "' is not a valid name.");
}

// Doubling an inner quote keeps it from ending the identifier: a"b becomes "a""b".
std::string quoteIdent(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

// --- values ------------------------------------------------------------------------------------

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts just before the first byte of the character that would exceed the limit, so no character is
// split. For "aéb" and 2, the b at byte 3 is met with count 2, and the first three bytes, "aé",
// are returned. Shorter text comes back whole.
std::string utf8Prefix(std::string_view text, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == characters) return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

namespace {
VARTYPE fieldVarType(short type) {
    switch (type) {
        case dbBoolean: return VT_BOOL;
        case dbByte: return VT_UI1;
        case dbInteger: return VT_I2;
        case dbLong: return VT_I4;
        case dbCurrency: return VT_CY;
        case dbSingle: return VT_R4;
        case dbDouble: return VT_R8;
        case dbDate: return VT_DATE;
        // Types not listed above are handled as text.
        default: return VT_BSTR;
    }
}

// Reads the numeric variants as a double. Strings and other types return false and leave *out
// untouched, so the caller has to deal with them first.
bool numberOf(const VARIANT& v, double* out) {
    switch (v.vt) {
        // True is -1, as in VARIANT_TRUE and in Jet, and not 1.
        case VT_BOOL: *out = v.boolVal ? -1 : 0; return true;
        case VT_I2: *out = v.iVal; return true;
        case VT_I4: case VT_INT: *out = v.lVal; return true;
        case VT_UI1: *out = v.bVal; return true;
        case VT_I8: *out = static_cast<double>(v.llVal); return true;
        case VT_R4: *out = v.fltVal; return true;
        case VT_R8: *out = v.dblVal; return true;
        case VT_DATE: *out = v.date; return true;
        // A currency value is an integer counting ten-thousandths: 12346 stands for 1.2346.
        case VT_CY: *out = static_cast<double>(v.cyVal.int64) / 10000.0; return true;
        default: return false;
    }
}
}  // namespace

// Converts a value to the variant type of the field, or raises. Empty and Null both become Null
// whatever the field type; whether the field accepts Null is not decided here.
VARIANT toFieldValue(short type, const VARIANT& value) {
    VARIANT out;
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        out.vt = VT_NULL;
        return out;
    }
    // VT_ARRAY is a flag combined with the element type, so it is tested as a bit.
    if (value.vt & VT_ARRAY) raise(daoerrors::kConversionError);
    if (type == dbBoolean) {
        double d = 0;
        if (value.vt == VT_BSTR) {
            VARIANT b;
            if (FAILED(VariantChangeType(&b, &value, 0, VT_BOOL))) raise(daoerrors::kConversionError);
            d = b.boolVal;
        } else if (!numberOf(value, &d)) {
            raise(daoerrors::kConversionError);
        }
        out.vt = VT_BOOL;
        // Any nonzero number is true, so 0.5 gives VARIANT_TRUE.
        out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return out;
    }
    if (type == dbCurrency) {
        double d = 0;
        if (value.vt == VT_BSTR) {
            VARIANT r;
            if (FAILED(VariantChangeType(&r, &value, 0, VT_R8))) raise(daoerrors::kConversionError);
            d = r.dblVal;
        } else if (!numberOf(value, &d)) {
            raise(daoerrors::kConversionError);
        }
        // The scaled value must fit in 64 bits, whose limit is about 9.22e18. At 9.2e14 the
        // product is 9.2e18, which still fits; beyond that llround could overflow.
        if (std::fabs(d) > 9.2e14) raise(3349);
        out.vt = VT_CY;
        // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, which is 1.2346.
        out.cyVal.int64 = static_cast<std::int64_t>(std::llround(d * 10000.0));
        return out;
    }
    VARTYPE vt = fieldVarType(type);
    HRESULT hr = VariantChangeType(&out, &value, 0, vt);
    // A value too large for the field has its own error: 70000 into a dbInteger field, which ends
    // at 32767, raises 3349. Other failures, such as letters for a number, are conversion errors.
    if (hr == DISP_E_OVERFLOW) raise(3349);
    if (FAILED(hr)) raise(daoerrors::kConversionError);
    return out;
}

void bindValue(Connection&, sqlite3_stmt* s, int i, const VARIANT& v) {
    switch (v.vt) {
        case VT_EMPTY: case VT_NULL: sqlite3_bind_null(s, i); break;
        // Stored as -1 so that it equals the -1 that translateJetSql() writes for TRUE.
        case VT_BOOL: sqlite3_bind_int(s, i, v.boolVal ? -1 : 0); break;
        case VT_I2: sqlite3_bind_int(s, i, v.iVal); break;
        case VT_I4: case VT_INT: sqlite3_bind_int(s, i, v.lVal); break;
        case VT_UI1: sqlite3_bind_int(s, i, v.bVal); break;
        case VT_I8: sqlite3_bind_int64(s, i, v.llVal); break;
        case VT_R4: sqlite3_bind_double(s, i, v.fltVal); break;
        case VT_R8: sqlite3_bind_double(s, i, v.dblVal); break;
        case VT_DATE: sqlite3_bind_double(s, i, v.date); break;
        // Bound as the plain amount and not the scaled integer, so SQL comparisons with ordinary
        // numbers work.
        case VT_CY: sqlite3_bind_double(s, i, static_cast<double>(v.cyVal.int64) / 10000.0); break;
        case VT_BSTR: {
            const std::string& t = v.bstrVal.str();
            sqlite3_bind_text(s, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: raise(daoerrors::kConversionError);
    }
}

void raiseLongOverflow(sqlite3_stmt* s, int col, sqlite3_int64 n) {
    // SQLite may return null for the name when memory runs out, and building a string from null is
    // undefined, hence the check below.
    const char* field = sqlite3_column_name(s, col);
    raise(daoerrors::kNumericOverflow, describe(daoerrors::kNumericOverflow) + " (the long field '" +
                                           (field ? field : "") + "' holds " + std::to_string(n) + ")");
}

VARIANT readValue(short type, sqlite3_stmt* s, int col) {
    VARIANT v;
    readValueInto(v, type, s, col);
    return v;
}

// Takes the type from the stored value instead of a field definition, for results that have none.
// NULL goes through the dbDouble reader along with floats; text and blobs go through the text
// reader.
void readUntypedInto(VARIANT& v, sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_NULL:
        case SQLITE_FLOAT:
            readValueInto(v, dbDouble, s, col);
            return;
        case SQLITE_INTEGER: {
            sqlite3_int64 n = sqlite3_column_int64(s, col);
            // v may be reused from an earlier row, so an old array or string is dropped before the
            // number is set.
            if (v.parray) v.clear();
            v.bstrVal.Empty();
            v.llVal = 0;
            // Integers that fit in 32 bits stay integers. A larger one, such as 3000000000,
            // becomes a double, which is exact up to 2^53.
            if (n >= INT32_MIN && n <= INT32_MAX) {
                v.vt = VT_I4;
                v.lVal = static_cast<LONG>(n);
            } else {
                v.vt = VT_R8;
                v.dblVal = static_cast<double>(n);
            }
            return;
        }
        default:
            readValueInto(v, dbText, s, col);
            return;
    }
}

VARIANT readUntyped(sqlite3_stmt* s, int col) {
    VARIANT v;
    readUntypedInto(v, s, col);
    return v;
}

// --- Jet SQL ------------------------------------------------------------------------------------

namespace {
// Bytes from 0x80 up count as part of a word, so names with UTF-8 letters are not broken apart.
bool isWordChar(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' ||
           (static_cast<unsigned char>(ch) & 0x80);
}
// Writes an SQLite literal, doubling quotes inside: O'Neil becomes 'O''Neil'.
std::string sqlString(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}
// Jet LIKE wildcards (* and ?) in a pattern literal become SQLite's (% and _).
std::string likePattern(std::string_view text) {
    std::string out;
    for (char ch : text) out += ch == '*' ? '%' : ch == '?' ? '_' : ch;
    return out;
}
}  // namespace

// Copies the text in one pass from left to right, rewriting what SQLite spells differently.
// paramOrder receives one index into paramNames per "?" written, in order, so a parameter used
// twice appears twice. With the names A and B, "[B] > [A]" becomes "? > ?" and the order is 1, 0.
std::string translateJetSql(std::string_view sql, const std::vector<std::string>& paramNames,
                            std::vector<int>* paramOrder) {
    std::string out;
    out.reserve(sql.size() + 16);
    std::string lastWord;  // upper case, the last keyword or name seen
    std::string top;       // SELECT TOP n, moved to a LIMIT at the end
    std::size_t i = 0;
    // A leading PARAMETERS clause declares the parameters; SQLite needs no declaration.
    {
        std::size_t p = 0;
        while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
        if (sql.size() - p > 10 && lower(sql.substr(p, 10)) == "parameters") {
            // Skips to just after the first semicolon. If there is none, the text is translated
            // from its start.
            std::size_t semi = sql.find(';', p);
            if (semi != std::string_view::npos) i = semi + 1;
        }
    }
    while (i < sql.size()) {
        char ch = sql[i];
        // Jet allows either quote for strings, but SQLite reads double quotes as a name. Both
        // forms therefore leave as single-quoted literals, and handling them first keeps the rules
        // below from touching their contents.
        if (ch == '\'' || ch == '"') {
            // A string literal, with its quote doubled inside.
            std::string text;
            std::size_t j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] == ch) {
                    if (j + 1 < sql.size() && sql[j + 1] == ch) {
                        text += ch;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            // Wildcards change only in a literal right after LIKE: LIKE "a*" becomes LIKE 'a%',
            // while = "a*" keeps its star.
            out += sqlString(lastWord == "LIKE" ? likePattern(text) : text);
            lastWord.clear();
            i = j + 1;
            continue;
        }
        if (ch == '[') {
            std::size_t j = sql.find(']', i);
            // Without a closing bracket the rest of the text is taken as the name, and i then
            // passes the end, which stops the loop.
            if (j == std::string_view::npos) j = sql.size();
            std::string name(sql.substr(i + 1, j - i - 1));
            int param = -1;
            for (std::size_t k = 0; k < paramNames.size(); ++k)
                if (sameName(paramNames[k], name)) param = static_cast<int>(k);
            if (param >= 0 && paramOrder) {
                paramOrder->push_back(param);
                out += "?";
            } else {
                // Bracketed names never turn into strings, whatever they name.
                out += "[" + name + "]";
            }
            // A placeholder that matches no keyword tested here, so a column named [Like] does not
            // make the next literal a pattern.
            lastWord = "NAME";
            i = j + 1;
            continue;
        }
        if (ch == '&') {
            out += "||";
            ++i;
            continue;
        }
        if (isWordChar(ch) && !std::isdigit(static_cast<unsigned char>(ch))) {
            std::size_t j = i;
            while (j < sql.size() && isWordChar(sql[j])) ++j;
            std::string word(sql.substr(i, j - i));
            std::string up = word;
            for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // A word right after a dot is a column name, so T.True stays as it is while a bare
            // True becomes -1.
            bool afterDot = !out.empty() && out.back() == '.';
            if (!afterDot && up == "TRUE") {
                out += "-1";
            } else if (!afterDot && up == "FALSE") {
                out += "0";
            } else if (!afterDot && up == "DISTINCTROW") {
                out += "DISTINCT";
            } else if (!afterDot && up == "TOP" && (lastWord == "SELECT" || lastWord == "DISTINCT")) {
                std::size_t k = j;
                while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
                std::size_t d = k;
                while (d < sql.size() && std::isdigit(static_cast<unsigned char>(sql[d]))) ++d;
                // TOP is a keyword only when a number follows; otherwise it is copied as a name.
                // The number is left out here and kept for the LIMIT.
                if (d > k) {
                    top = std::string(sql.substr(k, d - k));
                    j = d;
                } else {
                    out += word;
                }
            } else {
                out += word;
            }
            lastWord = up;
            i = j;
            continue;
        }
        // Punctuation ends the context of the last word but blanks do not, so LIKE still applies
        // to a literal after several spaces.
        if (!std::isspace(static_cast<unsigned char>(ch))) lastWord.clear();
        out += ch;
        ++i;
    }
    if (!top.empty()) {
        // A closing semicolon has to go first, or the LIMIT would stand after the end of the
        // statement. "SELECT TOP 5 * FROM T;" ends as "SELECT  * FROM T LIMIT 5".
        while (!out.empty() && (std::isspace(static_cast<unsigned char>(out.back())) || out.back() == ';'))
            out.pop_back();
        out += " LIMIT " + top;
    }
    return out;
}

}  // namespace qv::dao
