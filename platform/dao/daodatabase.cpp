// CDaoException, CDaoDatabase, CDaoWorkspace, CDaoQueryDef and CDaoTableDef over SQLite.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/dao/dao_internal.h"
#include "platform/dao/daoengine.h"
#include "platform/dao/select.h"

using namespace qv::dao;

namespace {
// Any path that stat can reach counts as existing, a directory included. A path that cannot be
// examined, for instance for lack of rights to its folder, counts as missing.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A null pointer becomes an empty string, so callers can pass optional arguments straight through
// and test only for emptiness.
std::string text(LPCTSTR s) { return s ? std::string(s) : std::string(); }

// SQL NULL comes back as an empty string. The length is asked for after the text, because fetching
// the text may convert the value and change its byte count; using the length also keeps embedded
// zero bytes.
std::string columnText(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, col)) : "";
}

// The gate to the connection for most methods here. It tests the handle as well as the pointer:
// CDaoDatabase::Close sets db to null, so an object that still shares the Connection is refused
// here instead of using a closed handle.
Connection& live(const std::shared_ptr<Connection>& c) {
    if (!c || !c->db) raise(daoerrors::kObjectInvalid);
    return *c;
}

// Settings of every connection: extended result codes, the busy handler, and no double-quoted
// string literals (a quoted name that does not exist is an error, never a text).
qv::dao::StatementObserver& statementObserver() {
    // One observer for the whole process, built on first use and shared by all connections.
    static qv::dao::StatementObserver observer;
    return observer;
}

// Looks the observer up at each call, so replacing or clearing it takes effect at once on
// connections that already carry the hook.
int traceStatement(unsigned, void*, void* statement, void*) {
    const qv::dao::StatementObserver& observer = statementObserver();
    if (observer) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        observer(sql ? sql : "");
    }
    return 0;
}

void configure(Connection& c) {
    sqlite3_extended_result_codes(c.db, 1);
    // The hook is installed only if an observer is set when the connection is opened. An observer
    // set later does not reach connections opened without one.
    if (statementObserver()) sqlite3_trace_v2(c.db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    // The handler gets the address of this Connection, so the object must stay at that address for
    // as long as the handle is in use. Both places that open a file create it with make_shared for
    // that.
    sqlite3_busy_handler(c.db, busyHandler, &c);
    watchWrites(c);
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

// The database classes start the engine on first use, as MFC's do.
void ensureEngine() {
    // Cheap when the engine already runs, so each path that opens or creates a file can call it
    // first. A failed start is turned into error 3000, so callers see a DAO error and not the
    // engine's own exception type.
    if (engineRunning()) return;
    try {
        AfxDaoInit();
    } catch (const EngineStartError& e) {
        raise(3000, std::string("The database engine could not be started: ") + e.what());
    }
}

// Opens a file and checks that it is one of our databases. Failures are raised as DAO numbers:
// 3024 missing, 3051 not openable as asked, 3343 not a database, 3049 damaged.
std::shared_ptr<Connection> openConnection(const std::string& path, bool exclusive, bool readOnly) {
    ensureEngine();
    // Tested before SQLite is asked, because sqlite3_open_v2 would report a missing file only as
    // one that cannot be opened, and the caller is to get the separate number for it.
    if (!fileExists(path)) raise(daoerrors::kFileNotFound, "Could not find file '" + path + "'.");
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->readOnly = readOnly;
    c->exclusive = exclusive;
    // NOMUTEX leaves out SQLite's own locking of the handle, so two threads must not use one
    // connection at the same time. Without the CREATE flag a missing file is never made here.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK) c->fail(rc, Op::Open);
    configure(*c);
    // Read-write asked of a file that cannot be written: the engine's "cannot open as asked".
    if (!readOnly && sqlite3_db_readonly(c->db, "main") == 1) raise(daoerrors::kFileInUse);
    c->waitOp = Op::Open;
    try {
        // Reading the schema tells a database from anything else, and meets another
        // connection's exclusive hold.
        c->exec("SELECT count(*) FROM main.sqlite_master", Op::Open);
        // A sound SQLite file that lacks the catalog tables is refused as an unknown format,
        // because everything else here relies on those tables.
        if (!hasCatalog(*c, "main")) raise(daoerrors::kUnrecognizedFormat);
        {
            // The argument 1 stops the check at the first problem. A sound file gives one row with
            // the text "ok"; any other text, or no row, counts as damage.
            StmtGuard q(*c, "PRAGMA main.quick_check(1)", Op::Open);
            if (!q.step() || columnText(q.get(), 0) != "ok") raise(daoerrors::kCannotOpenFile);
        }
        if (exclusive) {
            // Locking mode EXCLUSIVE keeps the lock taken by the first write transaction until
            // the connection closes; a read-only connection keeps its shared lock instead.
            c->exec("PRAGMA main.locking_mode=EXCLUSIVE", Op::Open);
            // The locking mode takes no lock by itself; the next access does. A read-only
            // connection therefore reads once, and its shared lock then keeps others from
            // committing. A writable one runs an empty exclusive transaction, and the lock
            // outlives its COMMIT.
            if (readOnly) {
                c->exec("SELECT count(*) FROM main.sqlite_master", Op::Open);
            } else {
                c->exec("BEGIN EXCLUSIVE", Op::Open);
                c->exec("COMMIT", Op::Open);
            }
        }
    } catch (const CDaoException& e) {
        // A lock met while opening means the file is held elsewhere.
        long code = e.m_pErrorInfo->m_lErrorCode;
        // For example, a BEGIN EXCLUSIVE that ends in kTableLocked because another program is
        // using the file reaches the caller as kFileInUse. Other errors are thrown on unchanged,
        // with their own number.
        if (code == daoerrors::kTableLocked || code == daoerrors::kLockedByUser ||
            code == daoerrors::kCommitLocked)
            raise(daoerrors::kFileInUse);
        throw;
    }
    // Runs after the try block, so an error raised while attaching links keeps its number and is
    // not turned into "file in use".
    attachLinks(*c);
    c->waitOp = Op::Read;
    return c;
}
}  // namespace

// --- CDaoException -------------------------------------------------------------------------------

CDaoException::CDaoException() : m_pErrorInfo(&info_) {}

CDaoException::CDaoException(long errorCode, const CString& description) : m_pErrorInfo(&info_) {
    info_.m_lErrorCode = errorCode;
    info_.m_strDescription = description;
    info_.m_strSource = "DAO.Database";
}

// m_pErrorInfo must point at the info_ of the new object. A member-by-member copy would keep the
// address inside the other exception, which dangles once that one is destroyed, as can happen when
// an exception is copied on throw or catch.
CDaoException::CDaoException(const CDaoException& other)
    : m_pErrorInfo(&info_), m_scode(other.m_scode), m_nAfxDaoError(other.m_nAfxDaoError),
      info_(other.info_) {}

// Copies the contents and keeps the pointer on this object's own info_, for the same reason as in
// the copy constructor.
CDaoException& CDaoException::operator=(const CDaoException& other) {
    info_ = other.info_;
    m_scode = other.m_scode;
    m_nAfxDaoError = other.m_nAfxDaoError;
    m_pErrorInfo = &info_;
    return *this;
}

// Nothing has to be fetched: the single error record is filled when the exception is built and is
// reached through m_pErrorInfo. The index is ignored.
void CDaoException::GetErrorInfo(int) {}

// --- CDaoDatabase ----------------------------------------------------------------------------------

CDaoDatabase::CDaoDatabase(CDaoWorkspace* workspace) : m_pWorkspace(workspace) {}

CDaoDatabase::~CDaoDatabase() { Close(); }

// The old connection is closed first and conn_ is set only on success, so a failed Open leaves the
// object closed, not on its former file. The last argument is ignored.
void CDaoDatabase::Open(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR) {
    Close();
    conn_ = openConnection(text(name), exclusive != 0, readOnly != 0);
}

void CDaoDatabase::Create(LPCTSTR name, LPCTSTR, int) {
    Close();
    std::string path = text(name);
    if (path.empty()) raise(daoerrors::kInvalidArgument);
    // Without this test the CREATE flag below would simply open an existing file, and the catalog
    // would be written into it.
    if (fileExists(path)) raise(daoerrors::kDatabaseExists);
    ensureEngine();
    auto c = std::make_shared<Connection>();
    c->path = path;
    int rc = sqlite3_open_v2(path.c_str(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) c->fail(rc, Op::Open);
    configure(*c);
    // The rollback journal works on shared folders, where WAL's shared memory does not.
    c->exec("PRAGMA journal_mode=DELETE", Op::Ddl);
    {
        // The catalog is built in one transaction, and conn_ is set only after its commit. If a
        // step raises, the database object stays closed.
        WriteTransaction tx(*c);
        createCatalog(*c);
        tx.commit();
    }
    conn_ = c;
}

// Can be called repeatedly; a closed object is left alone. The cached statements are finalized
// before the handle they belong to is closed, and the cache is emptied so that no pointer to them
// remains.
void CDaoDatabase::Close() {
    if (!conn_) return;
    for (auto& [sql, stmt] : conn_->cache) sqlite3_finalize(stmt);
    conn_->cache.clear();
    // The v2 form accepts statements that are still held elsewhere, such as a compiled query:
    // SQLite keeps the handle alive internally until the last of them is finalized.
    if (conn_->db) sqlite3_close_v2(conn_->db);
    // Cleared in the shared Connection and not just here, so that every other holder fails the
    // test in live().
    conn_->db = nullptr;
    conn_.reset();
}

BOOL CDaoDatabase::IsOpen() const { return conn_ && conn_->db; }

BOOL CDaoDatabase::CanUpdate() const { return IsOpen() && !conn_->readOnly; }

CString CDaoDatabase::GetName() const { return IsOpen() ? CString(conn_->path) : CString(); }

CString CDaoDatabase::GetConnect() const { return CString(); }

namespace {
// The table definitions in the engine's order (by name), read again only when this connection
// or another has changed the file since the last read (a walk of the collection by position
// would otherwise read the catalog once per step).
const std::vector<std::string>& tableDefNames(Connection& c) {
    // Two counters are needed. data_version moves when another connection commits a change, but
    // not for this connection's own writes; total_changes64 counts just those. If either differs
    // from the stored pair, the list is read again. The returned reference belongs to the
    // Connection and its contents change at the next refresh.
    long long version = -1;
    {
        StmtGuard v(c, "PRAGMA main.data_version", Op::Read);
        if (v.step()) version = sqlite3_column_int64(v.get(), 0);
    }
    long long changes = sqlite3_total_changes64(c.db);
    if (c.tableNamesValid && c.tableNamesVersion == version && c.tableNamesChanges == changes)
        return c.tableNames;
    // The system tables are added by hand to the names read from MSysTables, so they take part in
    // positions and in the count: a file with two tables of its own gives nine names.
    std::vector<std::string> names = {"MSysFields", "MSysIndexFields", "MSysIndexes", "MSysQueries",
                                      "MSysRelationFields", "MSysRelations", "MSysTables"};
    {
        StmtGuard q(c, "SELECT name FROM main.MSysTables", Op::Read);
        while (q.step()) names.push_back(columnText(q.get(), 0));
    }
    // Compares lower-case forms, so "customers" comes before "Orders"; a plain byte comparison
    // would put every capital first. The positions accepted by GetTableDefInfo follow from this
    // order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    c.tableNames = std::move(names);
    c.tableNamesVersion = version;
    c.tableNamesChanges = changes;
    c.tableNamesValid = true;
    return c.tableNames;
}

void fillTableDefInfo(Connection& c, const std::string& name, CDaoTableDefInfo& info,
                      DWORD options) {
    info = CDaoTableDefInfo();
    info.m_strName = name;
    // This test is case-sensitive, so callers must pass the name as it is listed, not as a user
    // typed it. System tables are answered without reading the catalog.
    if (name.compare(0, 4, "MSys") == 0) {
        info.m_lAttributes = static_cast<long>(0x80000002);  // dbSystemObject
        info.m_bUpdatable = FALSE;
        return;
    }
    StmtGuard q(c, "SELECT attributes, connect, source FROM main.MSysTables WHERE name = ?",
                Op::Read);
    q.bindText(1, name);
    if (!q.step()) raise(daoerrors::kItemNotFound);
    info.m_lAttributes = sqlite3_column_int(q.get(), 0);
    info.m_strConnect = columnText(q.get(), 1);
    info.m_strSrcTableName = columnText(q.get(), 2);
    // The linked flag is derived from the connect text and added to the stored attributes: stored
    // 0 with a connect text gives 0x40000000.
    if (!info.m_strConnect.IsEmpty()) info.m_lAttributes |= 0x40000000;  // dbAttachedTable
    // Counting reads through the table, so it is done only on request. Without the option
    // m_lRecordCount keeps its default value.
    if (options & AFX_DAO_SECONDARY_INFO) {
        auto t = loadTable(c, name);
        StmtGuard n(c, "SELECT count(*) FROM " + t->ref(), Op::Read);
        if (n.step()) info.m_lRecordCount = sqlite3_column_int(n.get(), 0);
    }
}
}  // namespace

short CDaoDatabase::GetTableDefCount() {
    return static_cast<short>(tableDefNames(live(conn_)).size());
}

void CDaoDatabase::GetTableDefInfo(int index, CDaoTableDefInfo& info, DWORD options) {
    std::string name;
    {
        const auto& names = tableDefNames(live(conn_));
        // With nine names the valid positions are 0 to 8; 9 and -1 both raise. The sign is tested
        // first, because a negative index cast to size_t would become a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= names.size()) raise(daoerrors::kItemNotFound);
        // Copied out of the cached list, so that the name does not depend on that list while
        // further statements run.
        name = names[static_cast<std::size_t>(index)];
    }
    fillTableDefInfo(*conn_, name, info, options);
}

void CDaoDatabase::GetTableDefInfo(LPCTSTR name, CDaoTableDefInfo& info, DWORD options) {
    // Finds the name in the list and passes on the listed spelling, which the "MSys" test in
    // fillTableDefInfo needs.
    std::vector<std::string> names = tableDefNames(live(conn_));
    for (const std::string& n : names)
        if (sameName(n, text(name))) return fillTableDefInfo(*conn_, n, info, options);
    raise(daoerrors::kItemNotFound);
}

void CDaoDatabase::DeleteTableDef(LPCTSTR name) {
    Connection& c = live(conn_);
    // From here on the stored spelling is used, so that the catalog rows, the view or table and
    // the alias are all addressed by the same name.
    auto stored = catalogTableName(c, text(name));
    if (!stored) raise(daoerrors::kItemNotFound);
    {
        // A table on either side of a relation cannot be deleted; the relation has to be deleted
        // first. Otherwise its rows would name a table that no longer exists.
        StmtGuard q(c, "SELECT 1 FROM main.MSysRelations WHERE tbl = ? OR foreignTable = ?", Op::Read);
        q.bindText(1, *stored);
        q.bindText(2, *stored);
        if (q.step()) raise(daoerrors::kInRelationship);
    }
    WriteTransaction tx(c);
    bool linked = false;
    {
        // The connect text decides what is dropped below. The block ends this query first, since
        // SQLite refuses to drop a table while statements are still reading.
        StmtGuard link(c, "SELECT connect FROM main.MSysTables WHERE name = ?", Op::Read);
        link.bindText(1, *stored);
        linked = link.step() && !columnText(link.get(), 0).empty();
    }
    if (linked) {
        // A linked table is present here only as a temporary view, so dropping it leaves the data
        // in the other file untouched.
        c.exec("DROP VIEW IF EXISTS temp." + quoteIdent(*stored), Op::Ddl);
    } else {
        c.exec("DROP TABLE main." + quoteIdent(*stored), Op::Ddl);
    }
    // Removes everything the catalog holds about the table, in the same transaction as the drop,
    // so that the catalog and the real tables cannot drift apart.
    for (const char* sql : {"DELETE FROM main.MSysTables WHERE name = ?",
                            "DELETE FROM main.MSysFields WHERE tbl = ?",
                            "DELETE FROM main.MSysIndexes WHERE tbl = ?",
                            "DELETE FROM main.MSysIndexFields WHERE tbl = ?"}) {
        StmtGuard d(c, sql, Op::Write);
        d.bindText(1, *stored);
        d.step();
    }
    tx.commit();
    // Done after the commit, so a failed delete leaves the alias in place. The keys are lower-case
    // names, and for a table that was not linked there is nothing to erase.
    c.linkAliases.erase(lower(*stored));
}

namespace {
std::vector<std::string> relationNames(Connection& c) {
    std::vector<std::string> names;
    // The order fixes what a relation's position means, so GetRelationCount and GetRelationInfo
    // must both go through this list.
    StmtGuard q(c, "SELECT name FROM main.MSysRelations ORDER BY name COLLATE NOCASE", Op::Read);
    while (q.step()) names.push_back(columnText(q.get(), 0));
    return names;
}

// Reads the relation row first and raises if there is none, then adds its field pairs in the order
// of pos. By the time it raises, info has already been reset to defaults.
void fillRelationInfo(Connection& c, const std::string& name, CDaoRelationInfo& info) {
    info = CDaoRelationInfo();
    StmtGuard q(c, "SELECT name, tbl, foreignTable, attributes FROM main.MSysRelations WHERE name = ?",
                Op::Read);
    q.bindText(1, name);
    if (!q.step()) raise(daoerrors::kItemNotFound);
    info.m_strName = columnText(q.get(), 0);
    info.m_strTable = columnText(q.get(), 1);
    info.m_strForeignTable = columnText(q.get(), 2);
    info.m_lAttributes = sqlite3_column_int(q.get(), 3);
    StmtGuard f(c, "SELECT field, foreignField FROM main.MSysRelationFields WHERE rel = ? ORDER BY pos",
                Op::Read);
    f.bindText(1, name);
    while (f.step()) {
        CDaoRelationFieldInfo part;
        part.m_strName = columnText(f.get(), 0);
        part.m_strForeignName = columnText(f.get(), 1);
        info.m_pFieldInfos.push_back(part);
    }
    info.m_nFields = static_cast<short>(info.m_pFieldInfos.size());
}
}  // namespace

short CDaoDatabase::GetRelationCount() {
    return static_cast<short>(relationNames(live(conn_)).size());
}

void CDaoDatabase::GetRelationInfo(int index, CDaoRelationInfo& info, DWORD) {
    auto names = relationNames(live(conn_));
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) raise(daoerrors::kItemNotFound);
    fillRelationInfo(*conn_, names[static_cast<std::size_t>(index)], info);
}

void CDaoDatabase::GetRelationInfo(LPCTSTR name, CDaoRelationInfo& info, DWORD) {
    fillRelationInfo(live(conn_), text(name), info);
}

void CDaoDatabase::CreateRelation(LPCTSTR name, LPCTSTR table, LPCTSTR foreignTable,
                                  long attributes, LPCTSTR field, LPCTSTR foreignField) {
    Connection& c = live(conn_);
    checkName(text(name));
    auto primary = loadTable(c, text(table));
    auto foreign = loadTable(c, text(foreignTable));
    // The results of these two calls are dropped. They are made so that a field name unknown to
    // its table stops the work before anything is written.
    primary->field(text(field));
    foreign->field(text(foreignField));
    WriteTransaction tx(c);
    {
        // Tested inside the transaction that also inserts, so no other connection can add the same
        // name between the test and the insert.
        StmtGuard q(c, "SELECT 1 FROM main.MSysRelations WHERE name = ?", Op::Read);
        q.bindText(1, text(name));
        if (q.step()) raise(daoerrors::kObjectExists);
    }
    {
        StmtGuard q(c, "INSERT INTO main.MSysRelations(name, tbl, foreignTable, attributes) VALUES "
                       "(?,?,?,?)",
                    Op::Write);
        q.bindText(1, text(name));
        // The table names come from the loaded schemas, not from the arguments, so the row holds
        // the spelling that DeleteTableDef and SetName look for.
        q.bindText(2, primary->name);
        q.bindText(3, foreign->name);
        q.bindInt(4, attributes);
        q.step();
    }
    {
        // Takes a single field pair, always at position 0. fillRelationInfo can return several
        // pairs per relation, but this method writes one.
        StmtGuard q(c, "INSERT INTO main.MSysRelationFields(rel, pos, field, foreignField) VALUES "
                       "(?,0,?,?)",
                    Op::Write);
        q.bindText(1, text(name));
        q.bindText(2, text(field));
        q.bindText(3, text(foreignField));
        q.step();
    }
    tx.commit();
}

void CDaoDatabase::DeleteRelation(LPCTSTR name) {
    Connection& c = live(conn_);
    WriteTransaction tx(c);
    StmtGuard q(c, "DELETE FROM main.MSysRelations WHERE name = ?", Op::Write);
    q.bindText(1, text(name));
    q.step();
    // The change count belongs to the latest DELETE, so it must be read before the second one
    // runs. Zero means that no relation had this name, and the raise leaves without a commit.
    if (sqlite3_changes(c.db) == 0) raise(daoerrors::kItemNotFound);
    StmtGuard f(c, "DELETE FROM main.MSysRelationFields WHERE rel = ?", Op::Write);
    f.bindText(1, text(name));
    f.step();
    tx.commit();
}

namespace {
std::vector<std::string> queryNames(Connection& c) {
    std::vector<std::string> names;
    StmtGuard q(c, "SELECT name FROM main.MSysQueries ORDER BY name COLLATE NOCASE", Op::Read);
    while (q.step()) names.push_back(columnText(q.get(), 0));
    return names;
}

// Either output pointer may be null; Append passes two nulls just to learn whether a name is
// taken. When the query is not found the outputs are left untouched.
bool storedQuery(Connection& c, const std::string& name, std::string* storedName, std::string* sql) {
    StmtGuard q(c, "SELECT name, sql FROM main.MSysQueries WHERE name = ?", Op::Read);
    q.bindText(1, name);
    if (!q.step()) return false;
    if (storedName) *storedName = columnText(q.get(), 0);
    if (sql) *sql = columnText(q.get(), 1);
    return true;
}
}  // namespace

short CDaoDatabase::GetQueryDefCount() { return static_cast<short>(queryNames(live(conn_)).size()); }

void CDaoDatabase::GetQueryDefInfo(int index, CDaoQueryDefInfo& info, DWORD options) {
    auto names = queryNames(live(conn_));
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) raise(daoerrors::kItemNotFound);
    // The list and the details are read by separate statements, so a query deleted by another
    // connection in between raises kItemNotFound.
    GetQueryDefInfo(names[static_cast<std::size_t>(index)].c_str(), info, options);
}

void CDaoDatabase::GetQueryDefInfo(LPCTSTR name, CDaoQueryDefInfo& info, DWORD) {
    std::string stored, sql;
    if (!storedQuery(live(conn_), text(name), &stored, &sql)) raise(daoerrors::kItemNotFound);
    // Info is overwritten only after the query has been found, so a failed lookup leaves the
    // caller's structure as it was.
    info = CDaoQueryDefInfo();
    info.m_strName = stored;
    info.m_strSQL = sql;
}

void CDaoDatabase::DeleteQueryDef(LPCTSTR name) {
    Connection& c = live(conn_);
    WriteTransaction tx(c);
    StmtGuard q(c, "DELETE FROM main.MSysQueries WHERE name = ?", Op::Write);
    q.bindText(1, text(name));
    q.step();
    // Reads the count of the DELETE just run; zero means the name was unknown, and the raise comes
    // before the commit.
    if (sqlite3_changes(c.db) == 0) raise(daoerrors::kItemNotFound);
    tx.commit();
}

void CDaoDatabase::Execute(LPCTSTR sql, int options) {
    // Runs the SQL through a temporary unnamed definition, so it gets the same translation, checks
    // and transaction as a stored query. If it raises, the former count of affected records stays.
    CDaoQueryDef q(this);
    q.Create(nullptr, sql);
    q.Execute(options);
    recordsAffected_ = q.GetRecordsAffected();
}

long CDaoDatabase::GetRecordsAffected() const { return recordsAffected_; }

void CDaoDatabase::BeginTrans() {
    Connection& c = live(conn_);
    if (c.readOnly) raise(daoerrors::kReadOnly);
    // Transactions do not nest: a second BeginTrans before CommitTrans or Rollback raises.
    if (c.outerTransaction) raise(daoerrors::kInvalidOperation, "A transaction is already open.");
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows up here and not
    // halfway through the caller's changes. The flag is set only once this has succeeded.
    c.exec("BEGIN IMMEDIATE", Op::BeginWrite);
    c.outerTransaction = true;
}

void CDaoDatabase::CommitTrans() {
    Connection& c = live(conn_);
    if (!c.outerTransaction) raise(daoerrors::kInvalidOperation, "No transaction is open.");
    if (sqlite3_get_autocommit(c.db)) {
        // SQLite rolled the whole transaction back after a failed write (a full disk, an I/O
        // error): nothing of it is in the file, and the caller must hear it.
        c.outerTransaction = false;
        raise(daoerrors::kDiskError,
              describe(daoerrors::kDiskError) + " (the transaction was rolled back)");
    }
    c.waitOp = Op::Commit;
    // Run directly and not through c.exec, because the flag has to be settled before the error is
    // raised. After a busy error the transaction is still open and the flag stays set, so the
    // caller can commit again or roll back; if SQLite has already ended it, the flag is cleared.
    int rc = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(c.db)) c.outerTransaction = false;
        c.fail(rc, Op::Commit);
    }
    c.outerTransaction = false;
}

void CDaoDatabase::Rollback() {
    Connection& c = live(conn_);
    if (!c.outerTransaction) raise(daoerrors::kInvalidOperation, "No transaction is open.");
    // Cleared first, so the object does not stay in a transaction if ROLLBACK fails. The statement
    // is skipped when SQLite has already rolled back by itself, as ROLLBACK without a transaction
    // is an error.
    c.outerTransaction = false;
    if (!sqlite3_get_autocommit(c.db)) c.exec("ROLLBACK", Op::Write);
}

BOOL CDaoDatabase::InTransaction() const { return IsOpen() && conn_->outerTransaction; }

// Groups the following reads in one transaction, so that they all see the same state of the file.
// True means that this call opened the group and its caller should end it with EndReads; false
// means that a group or transaction was already open and belongs to someone else.
bool CDaoDatabase::BeginReads() {
    Connection& c = live(conn_);
    if (c.readsTogether || !sqlite3_get_autocommit(c.db)) return false;
    // A plain BEGIN takes no lock yet; the first read after it does, and fixes the state that the
    // group sees.
    sqlite3_stmt* begin = c.prepare("BEGIN", Op::Read);
    const int rc = sqlite3_step(begin);
    // Reset before the result is examined, so the statement is not left running if fail raises. It
    // is not finalized, because it can be used again.
    sqlite3_reset(begin);
    if (rc != SQLITE_DONE) c.fail(rc, Op::Read);
    c.readsTogether = true;
    return true;
}

void CDaoDatabase::EndReads() {
    // A closed database is ignored and raises nothing, so this can be called from clean-up code.
    if (IsOpen()) conn_->endReads();
}

// --- CDaoWorkspace -------------------------------------------------------------------------------

void CDaoWorkspace::CompactDatabase(LPCTSTR source, LPCTSTR destination, LPCTSTR, int) {
    std::string dst = text(destination);
    if (dst.empty()) raise(daoerrors::kInvalidArgument);
    if (fileExists(dst)) raise(daoerrors::kDatabaseExists);
    auto c = openConnection(text(source), false, true);
    // VACUUM INTO writes a compacted copy and does not change the source, so a read-only
    // connection is enough. The destination was tested above so that an existing file gives its
    // own DAO error.
    StmtGuard q(*c, "VACUUM main INTO ?", Op::Read);
    q.bindText(1, dst);
    q.step();
}

void CDaoWorkspace::RepairDatabase(LPCTSTR name) {
    // Opened exclusively, so nobody uses the indexes while they are rebuilt. The checks in
    // openConnection run first and raise for damage they find; quick_check does not compare index
    // contents with the rows, and that is what REINDEX puts right.
    auto c = openConnection(text(name), true, false);
    c->exec("REINDEX", Op::Ddl);
}

// --- CDaoQueryDef --------------------------------------------------------------------------------

CDaoQueryDef::CDaoQueryDef(CDaoDatabase* database) : m_pDatabase(database) {}

CDaoQueryDef::~CDaoQueryDef() = default;

// Only fills the object; the SQL is not parsed until it is executed. With an empty name the query
// is temporary: Execute works, Append refuses. Old parameters and the compiled statement are
// dropped because they belong to the former SQL.
void CDaoQueryDef::Create(LPCTSTR name, LPCTSTR sql) {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    name_ = text(name);
    if (!name_.IsEmpty()) checkName(name_.str());
    sql_ = text(sql);
    stored_ = !name_.IsEmpty();
    appended_ = false;
    params_.clear();
    compiled_.reset();
    open_ = true;
}

void CDaoQueryDef::Open(LPCTSTR name) {
    if (!m_pDatabase) raise(daoerrors::kObjectInvalid);
    Connection& c = live(m_pDatabase->conn_);
    std::string stored, sql;
    if (!storedQuery(c, text(name), &stored, &sql)) raise(daoerrors::kItemNotFound);
    name_ = stored;
    sql_ = sql;
    // Marked as already saved, so Append refuses and SetSQL writes its change through to the file.
    stored_ = appended_ = true;
    params_.clear();
    compiled_.reset();
    open_ = true;
}

void CDaoQueryDef::Append() {
    // Refuses a closed definition, an unnamed one and one that is already in the catalog.
    if (!open_ || !stored_ || appended_) raise(daoerrors::kInvalidOperation);
    Connection& c = live(m_pDatabase->conn_);
    WriteTransaction tx(c);
    if (storedQuery(c, name_.str(), nullptr, nullptr)) raise(daoerrors::kObjectExists);
    StmtGuard q(c, "INSERT INTO main.MSysQueries(name, sql) VALUES (?, ?)", Op::Write);
    q.bindText(1, name_.str());
    q.bindText(2, sql_.str());
    q.step();
    tx.commit();
    appended_ = true;
}

// Also lets go of the compiled statement, so a closed definition no longer holds one on the
// connection.
void CDaoQueryDef::Close() {
    open_ = false;
    params_.clear();
    compiled_.reset();
}

void CDaoQueryDef::SetSQL(LPCTSTR sql) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    // For a saved query the file is changed first and the object afterwards, so a failed write
    // leaves the old SQL in both. A definition not yet appended changes only in memory.
    if (stored_ && appended_) {
        Connection& c = live(m_pDatabase->conn_);
        WriteTransaction tx(c);
        StmtGuard q(c, "UPDATE main.MSysQueries SET sql = ? WHERE name = ?", Op::Write);
        q.bindText(1, text(sql));
        q.bindText(2, name_.str());
        q.step();
        tx.commit();
    }
    sql_ = text(sql);
    // Required: compiledQuery does not compare the SQL, so without this the statement of the old
    // text would run again. Parameter values are kept.
    compiled_.reset();
}

void CDaoQueryDef::SetParamValue(LPCTSTR name, const COleVariant& value) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    // A name that is already set just gets the new value, so the compiled statement can be kept. A
    // new name lengthens the list, and compiledQuery then prepares again.
    for (auto& [n, v] : params_)
        if (sameName(n.str(), text(name))) {
            v = value;
            return;
        }
    // Only names the SQL uses as [name] are parameters.
    std::string probe = "[" + lower(text(name)) + "]";
    if (lower(sql_.str()).find(probe) == std::string::npos) raise(daoerrors::kItemNotFound);
    params_.emplace_back(CString(text(name)), value);
}

COleVariant CDaoQueryDef::GetParamValue(LPCTSTR name) const {
    for (auto& [n, v] : params_)
        if (sameName(n.str(), text(name))) return v;
    raise(daoerrors::kItemNotFound);
}

namespace qv::dao {
// Prepares the SQL of a query definition with its parameters bound; the caller finalizes.
sqlite3_stmt* prepareQuery(Connection& c, const std::string& jetSql,
                           const std::vector<std::pair<CString, COleVariant>>& params, Op op,
                           std::vector<int>* bound) {
    // The names go to the translator in the order of params, and it fills order with one entry per
    // placeholder, each an index into params. With params a, b and order 1, 0, 1, placeholders 1,
    // 2 and 3 receive b, a and b; SQLite counts placeholders from 1.
    std::vector<std::string> names;
    for (auto& p : params) names.push_back(p.first.str());
    std::vector<int> order;
    std::string sql = translateJetSql(jetSql, names, &order);
    sqlite3_stmt* stmt = nullptr;
    c.waitOp = op;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(c.db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        c.fail(rc, op);
    }
    // SQLite reports success but gives no statement when the text is empty or holds only comments.
    if (!stmt) raise(daoerrors::kSyntaxError, "Invalid SQL statement.");
    while (tail && *tail && (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';')) ++tail;
    // Blanks and semicolons after the statement have been skipped, so "SELECT 1; " passes, while a
    // second statement after the semicolon raises. SQLite prepares only the first statement, and
    // the rest would otherwise be dropped without notice.
    if (tail && *tail) {
        sqlite3_finalize(stmt);
        raise(3142, "Characters found after end of SQL statement.");
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        bindValue(c, stmt, static_cast<int>(i + 1), params[static_cast<std::size_t>(order[i])].second);
    // Handed over only after binding, because the loop above still needs it. The caller keeps it
    // to bind the same statement again later.
    if (bound) *bound = std::move(order);
    return stmt;
}

sqlite3_stmt* compiledQuery(std::shared_ptr<CompiledQuery>& slot, const std::shared_ptr<Connection>& c,
                            const std::string& jetSql,
                            const std::vector<std::pair<CString, COleVariant>>& params, Op op) {
    // Returns a statement that is ready to step. The slot owns it, so the caller must reset it
    // after use and not finalize it.
    Connection& cn = live(c);
    // Reuse needs the same Connection and the same parameter names in the same order, since the
    // stored order holds positions: names a, b do not match b, a. The SQL is not compared, so
    // whoever changes it must empty the slot.
    bool same = slot && slot->conn == c && slot->names.size() == params.size();
    for (std::size_t i = 0; same && i < params.size(); ++i) same = slot->names[i] == params[i].first.str();
    if (same) {
        sqlite3_stmt* stmt = slot->stmt;
        // SQLite refuses to bind to a statement that has been stepped and not reset. Clearing the
        // bindings makes sure no value of the former run survives.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < slot->order.size(); ++i)
            bindValue(cn, stmt, static_cast<int>(i + 1),
                      params[static_cast<std::size_t>(slot->order[i])].second);
        cn.waitOp = op;
        return stmt;
    }
    // Emptied before preparing, so that a failure leaves no statement behind that would fit
    // neither the connection nor the names.
    slot.reset();
    auto compiled = std::make_shared<CompiledQuery>();
    compiled->stmt = prepareQuery(cn, jetSql, params, op, &compiled->order);
    compiled->conn = c;
    for (auto& p : params) compiled->names.push_back(p.first.str());
    slot = std::move(compiled);
    return slot->stmt;
}
}  // namespace qv::dao

void CDaoQueryDef::Execute(int) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    Connection& c = live(m_pDatabase->conn_);
    if (c.readOnly) raise(daoerrors::kReadOnly);
    // One statement, one transaction: it changes every record it matches or none.
    WriteTransaction tx(c);
    sqlite3_stmt* stmt = compiledQuery(compiled_, m_pDatabase->conn_, sql_.str(), params_, Op::Write);
    // Covers the exits by exception: the statement stays in compiled_ for the next run and must
    // not remain active there.
    ResetOnExit reset{stmt};
    // Asked before the first step, so nothing has run yet. It refuses whatever SQLite classes as
    // read-only, which besides queries includes BEGIN and COMMIT.
    if (sqlite3_stmt_readonly(stmt)) raise(3065, "Cannot execute a select query.");
    c.waitOp = Op::Write;
    int rc = sqlite3_step(stmt);
    // A row is accepted too: a writing statement with RETURNING hands out rows, and SQLite has
    // made all its changes by the time the first one arrives.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) c.fail(rc, Op::Write);
    recordsAffected_ = sqlite3_changes(c.db);
    // Must come before the commit, because SQLite refuses to commit while a writing statement is
    // still active.
    sqlite3_reset(stmt);
    tx.commit();
    m_pDatabase->recordsAffected_ = recordsAffected_;
}

// --- CDaoTableDef --------------------------------------------------------------------------------

CDaoTableDef::CDaoTableDef(CDaoDatabase* database) : m_pDatabase(database) {}

CDaoTableDef::~CDaoTableDef() = default;

// Writes nothing to the file. Fields and indexes are collected in the object until Append; a
// connect text makes it a link instead of a table of this file.
void CDaoTableDef::Create(LPCTSTR name, long attributes, LPCTSTR sourceTable, LPCTSTR connect) {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    checkName(text(name));
    name_ = text(name);
    attributes_ = attributes;
    source_ = text(sourceTable);
    connect_ = text(connect);
    newFields_.clear();
    newIndexes_.clear();
    appended_ = false;
    open_ = true;
}

void CDaoTableDef::Open(LPCTSTR name) {
    if (!m_pDatabase) raise(daoerrors::kObjectInvalid);
    Connection& c = *m_pDatabase->connection();
    if (!m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    auto stored = catalogTableName(c, text(name));
    if (!stored) raise(daoerrors::kItemNotFound);
    auto t = loadTable(c, *stored);
    name_ = t->name;
    connect_ = t->connect;
    source_ = t->source;
    attributes_ = t->attributes;
    // Marked as appended, so that later calls of CreateField, CreateIndex and SetName go to the
    // file at once.
    appended_ = open_ = true;
}

void CDaoTableDef::Append() {
    if (!open_ || appended_) raise(daoerrors::kInvalidOperation);
    Connection& c = *m_pDatabase->connection();
    if (!m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    if (!connect_.IsEmpty()) {
        if (source_.IsEmpty()) raise(daoerrors::kInvalidArgument);
        if (catalogTableName(c, name_.str())) raise(daoerrors::kTableExists);
        {
            // The link's row is committed in a transaction of its own before the link is tried, so
            // a link that fails has to be taken out again by the handler below.
            WriteTransaction tx(c);
            StmtGuard q(c, "INSERT INTO main.MSysTables(name, attributes, connect, source) VALUES "
                           "(?,?,?,?)",
                        Op::Write);
            q.bindText(1, name_.str());
            q.bindInt(2, attributes_);
            q.bindText(3, connect_.str());
            q.bindText(4, source_.str());
            q.step();
            tx.commit();
        }
        try {
            attachLink(c, name_.str(), connect_.str(), source_.str());
            // Loading the fields proves that the link leads somewhere; a table without any field
            // counts as not found.
            if (loadTable(c, name_.str())->fields.empty()) raise(daoerrors::kObjectNotFound);
        } catch (const CDaoException&) {
            // A link to a file or table that cannot be reached is not kept.
            WriteTransaction tx(c);
            StmtGuard d(c, "DELETE FROM main.MSysTables WHERE name = ?", Op::Write);
            d.bindText(1, name_.str());
            d.step();
            tx.commit();
            c.linkAliases.erase(lower(name_.str()));
            // The result is ignored on purpose, so that trouble with the view cannot replace the
            // error that made the link fail. That first error is thrown on below.
            sqlite3_exec(c.db, ("DROP VIEW IF EXISTS temp." + quoteIdent(name_.str())).c_str(),
                         nullptr, nullptr, nullptr);
            throw;
        }
        appended_ = true;
        return;
    }
    WriteTransaction tx(c);
    // The table must exist before its indexes. All of it shares one transaction, so if the third
    // index fails, neither the table nor the first two indexes remain.
    createTableInTx(c, name_.str(), newFields_);
    for (const CDaoIndexInfo& info : newIndexes_) createIndexInTx(c, *loadTable(c, name_.str()), info);
    tx.commit();
    // The lists are emptied only after the commit, so a failed Append keeps the collected fields
    // and indexes.
    newFields_.clear();
    newIndexes_.clear();
    appended_ = true;
}

void CDaoTableDef::Close() {
    open_ = false;
    newFields_.clear();
    newIndexes_.clear();
}

void CDaoTableDef::SetName(LPCTSTR name) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    std::string newName = text(name);
    checkName(newName);
    // Before Append there is nothing in the file to rename, so only the name in the object
    // changes.
    if (!appended_) {
        name_ = newName;
        return;
    }
    Connection& c = *m_pDatabase->connection();
    if (!m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    if (!sameName(newName, name_.str()) && catalogTableName(c, newName))
        raise(daoerrors::kObjectExists);
    std::string old = name_.str();
    WriteTransaction tx(c);
    // A table of this file is renamed in the database itself. A link's view is only dropped here;
    // attachLink sets it up under the new name after the commit.
    if (connect_.IsEmpty()) {
        c.exec("ALTER TABLE main." + quoteIdent(old) + " RENAME TO " + quoteIdent(newName), Op::Ddl);
    } else {
        c.exec("DROP VIEW IF EXISTS temp." + quoteIdent(old), Op::Ddl);
    }
    // The numbered parameters let one pair of bindings serve all six statements: ?1 is the new
    // name, ?2 the old one. MSysRelationFields needs no update, because its rows refer to the
    // relation's name and not to a table.
    for (const char* sql : {"UPDATE main.MSysTables SET name = ?1 WHERE name = ?2",
                            "UPDATE main.MSysFields SET tbl = ?1 WHERE tbl = ?2",
                            "UPDATE main.MSysIndexes SET tbl = ?1 WHERE tbl = ?2",
                            "UPDATE main.MSysIndexFields SET tbl = ?1 WHERE tbl = ?2",
                            "UPDATE main.MSysRelations SET tbl = ?1 WHERE tbl = ?2",
                            "UPDATE main.MSysRelations SET foreignTable = ?1 WHERE foreignTable = ?2"}) {
        // For a link only three of the six statements run: the one for MSysTables and the two for
        // MSysRelations.
        if (!connect_.IsEmpty() && std::string(sql).find("MSysTables") == std::string::npos &&
            std::string(sql).find("MSysRelations") == std::string::npos)
            continue;  // a link's fields are described in its own file
        StmtGuard u(c, sql, Op::Write);
        u.bindText(1, newName);
        u.bindText(2, old);
        u.step();
    }
    tx.commit();
    if (!connect_.IsEmpty()) {
        c.linkAliases.erase(lower(old));
        attachLink(c, newName, connect_.str(), source_.str());
    }
    name_ = newName;
}

void CDaoTableDef::RefreshLink() {
    // Only a link can be refreshed; a table of this file has no connect text and is refused.
    if (!open_ || connect_.IsEmpty()) raise(daoerrors::kInvalidOperation);
    attachLink(*m_pDatabase->connection(), name_.str(), connect_.str(), source_.str());
}

void CDaoTableDef::CreateField(CDaoFieldInfo& info) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    // Two modes: before Append the field is only collected, with a check for duplicates among the
    // collected ones; afterwards it is added to the existing table in a transaction of its own.
    if (!appended_) {
        checkName(info.m_strName.str());
        for (const CDaoFieldInfo& f : newFields_)
            if (sameName(f.m_strName.str(), info.m_strName.str())) raise(daoerrors::kFieldDefinedTwice);
        newFields_.push_back(info);
        return;
    }
    Connection& c = *m_pDatabase->connection();
    if (!m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    WriteTransaction tx(c);
    addFieldInTx(c, *loadTable(c, name_.str()), info);
    tx.commit();
}

void CDaoTableDef::CreateField(LPCTSTR name, short type, long size, long attributes) {
    CDaoFieldInfo info;
    info.m_strName = text(name);
    info.m_nType = type;
    info.m_lSize = size;
    info.m_lAttributes = attributes;
    // Empty strings are allowed by default for text and memo fields only; for the other types the
    // flag is false.
    info.m_bAllowZeroLength = type == dbText || type == dbMemo;
    CreateField(info);
}

void CDaoTableDef::CreateIndex(CDaoIndexInfo& info) {
    if (!open_) raise(daoerrors::kObjectInvalid);
    // As with fields, an index is collected until Append and created at once afterwards. The
    // duplicate check here covers just the collected indexes.
    if (!appended_) {
        for (const CDaoIndexInfo& i : newIndexes_)
            if (sameName(i.m_strName.str(), info.m_strName.str())) raise(daoerrors::kIndexExists);
        newIndexes_.push_back(info);
        return;
    }
    Connection& c = *m_pDatabase->connection();
    if (!m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    WriteTransaction tx(c);
    createIndexInTx(c, *loadTable(c, name_.str()), info);
    tx.commit();
}

namespace {
std::shared_ptr<TableSchema> schemaOf(CDaoDatabase* db, const CString& name, bool appended) {
    // A definition not yet appended has no schema in the file, so it is refused. The shared
    // pointer keeps the schema alive while the caller reads from it.
    if (!appended || !db || !db->IsOpen()) raise(daoerrors::kObjectInvalid);
    return loadTable(*db->connection(), name.str());
}
}  // namespace

short CDaoTableDef::GetFieldCount() {
    // Before Append the collected fields are counted. GetFieldInfo has no such case and raises
    // until the table is in the file.
    if (open_ && !appended_) return static_cast<short>(newFields_.size());
    return static_cast<short>(schemaOf(m_pDatabase, name_, appended_)->fields.size());
}

void CDaoTableDef::GetFieldInfo(int index, CDaoFieldInfo& info, DWORD) {
    auto t = schemaOf(m_pDatabase, name_, appended_);
    if (index < 0 || static_cast<std::size_t>(index) >= t->fields.size()) raise(daoerrors::kItemNotFound);
    info = t->fields[static_cast<std::size_t>(index)];
}

void CDaoTableDef::GetFieldInfo(LPCTSTR name, CDaoFieldInfo& info, DWORD) {
    // The temporary schema pointer lives until the end of this statement, so the field is copied
    // out before the schema can go away.
    info = schemaOf(m_pDatabase, name_, appended_)->field(text(name));
}

short CDaoTableDef::GetIndexCount() {
    return static_cast<short>(schemaOf(m_pDatabase, name_, appended_)->indexes.size());
}

void CDaoTableDef::GetIndexInfo(int index, CDaoIndexInfo& info, DWORD) {
    auto t = schemaOf(m_pDatabase, name_, appended_);
    if (index < 0 || static_cast<std::size_t>(index) >= t->indexes.size()) raise(daoerrors::kItemNotFound);
    info = t->indexes[static_cast<std::size_t>(index)].info;
}

void CDaoTableDef::GetIndexInfo(LPCTSTR name, CDaoIndexInfo& info, DWORD) {
    auto t = schemaOf(m_pDatabase, name_, appended_);
    int i = t->indexIndex(text(name));
    // indexIndex reports an unknown name with a negative number, which must be caught before the
    // cast to size_t.
    if (i < 0) raise(daoerrors::kItemNotFound);
    info = t->indexes[static_cast<std::size_t>(i)].info;
}

namespace qv::dao {
// Hands back the former observer, so a caller can put it back afterwards. An empty observer turns
// reporting off.
StatementObserver setStatementObserver(StatementObserver observer) {
    StatementObserver previous = std::move(statementObserver());
    statementObserver() = std::move(observer);
    return previous;
}
}  // namespace qv::dao

namespace qv::dao {

namespace {

// The statement's first word, after blanks and comments, in capitals.
std::string firstWord(const std::string& sql) {
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (sql.compare(i, 2, "--") == 0) {
            i = sql.find('\n', i);
            if (i == std::string::npos) return {};
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) return {};
            i += 2;
        } else {
            break;
        }
    }
    std::string word;
    // Stops at the first character that is not a letter, so "select*" also gives SELECT, while an
    // opening bracket in front gives an empty word.
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

}  // namespace

// Only the part after the last dot counts: "Orders.Id" looks for "Id". The first matching column
// wins. When none matches, the number of columns is returned, and the caller must test for it
// before using it as an index.
std::size_t columnIndex(const SelectResult& result, const std::string& wanted) {
    const std::size_t dot = wanted.rfind('.');
    const std::string name = wanted.substr(dot == std::string::npos ? 0 : dot + 1);
    for (std::size_t i = 0; i < result.columns.size(); ++i)
        if (sameName(result.columns[i], name))
            return i;
    return result.columns.size();
}

namespace {

// Sorts values into three groups: 0 for whatever is neither number nor text, such as null, 1 for
// numbers and 2 for text.
int rankOf(const VARIANT& v) {
    return v.vt == VT_BSTR ? 2 : v.vt == VT_I4 || v.vt == VT_R8 ? 1 : 0;
}
// The group decides first, so numbers come before text whatever their value. Within group 0 all
// values are equal. Integers and doubles are compared as doubles: 7 against 7.5 gives -1.
int compareValues(const VARIANT& a, const VARIANT& b) {
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        const double x = a.vt == VT_I4 ? a.lVal : a.dblVal, y = b.vt == VT_I4 ? b.lVal : b.dblVal;
        return (x > y) - (x < y);
    }
    // Ignores case, so "Rome" and "ROME" are the same value, for sorting and also for finding
    // duplicates.
    const int c = strcasecmp(a.bstrVal.GetString(), b.bstrVal.GetString());
    return (c > 0) - (c < 0);
}

}  // namespace

// Both field and order must be valid column positions. columnIndex's answer for "not found" is one
// past the end and is not tested here.
std::vector<std::size_t> distinctRowsInOrder(const SelectResult& result, std::size_t field, std::size_t order) {
    std::vector<std::size_t> rows;
    rows.reserve(result.rows.size());
    // Rows whose field is neither number nor text are left out. The result holds row numbers, not
    // copies of rows.
    for (std::size_t i = 0; i < result.rows.size(); ++i)
        if (rankOf(result.rows[i][field]) != 0)
            rows.push_back(i);
    // Stable, so rows with equal order values keep the sequence in which the query returned them;
    // that decides which of several duplicates is kept.
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t x, std::size_t y) {
        return compareValues(result.rows[x][order], result.rows[y][order]) < 0;
    });
    auto less = [&](std::size_t x, std::size_t y) {
        return compareValues(result.rows[x][field], result.rows[y][field]) < 0;
    };
    // Holds row numbers but compares the field values behind them, so inserting a second row with
    // an equal value fails. With rows (Rome, 2), (Oslo, 1), (ROME, 0), ordered by the number, the
    // result is 2, 1: ROME comes first, and Rome is dropped as its duplicate.
    std::set<std::size_t, decltype(less)> seen(less);
    std::vector<std::size_t> out;
    for (std::size_t i : rows)
        if (seen.insert(i).second)
            out.push_back(i);
    return out;
}

SelectResult selectReadOnly(const std::string& path, const std::string& jetSql) {
    // Uses a connection of its own, so changes that another connection has not yet committed are
    // not seen.
    std::shared_ptr<Connection> c = openConnection(path, false, true);
    std::string word = firstWord(jetSql);
    if (word != "SELECT" && word != "WITH")
        raise(daoerrors::kInvalidOperation, "Only a single SELECT statement can be run here.");
    // One statement only (the text after it is refused), and one that writes nothing.
    sqlite3_stmt* stmt = prepareQuery(*c, jetSql, {}, Op::Read);
    // Finalizes the statement on every way out, also when fail raises. It is declared after c, so
    // it is destroyed first, while the connection still exists.
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    if (!sqlite3_stmt_readonly(stmt))
        raise(daoerrors::kInvalidOperation, "Only a single SELECT statement can be run here.");
    SelectResult result;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        // SQLite gives no name when it runs out of memory; an empty one then keeps the columns in
        // step with the values. The names are filled in even if no row follows.
        const char* name = sqlite3_column_name(stmt, i);
        result.columns.emplace_back(name ? name : "");
    }
    c->waitOp = Op::Read;
    // Reads the whole result into memory. Each row gets exactly n values, so a position found by
    // columnIndex fits every row.
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) c->fail(rc, Op::Read);
        auto& row = result.rows.emplace_back(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) readUntypedInto(row[static_cast<std::size_t>(i)], stmt, i);
    }
    return result;
}

}  // namespace qv::dao
