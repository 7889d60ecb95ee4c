// MFC's DAO classes over SQLite: database, workspace (compaction), recordset (table-type with a
// current index, and snapshots), query definition, table definition and exception.
//
// How Jet maps onto SQLite:
// - Field types, sizes, required and zero-length flags, defaults, counters, the per-table index
//   names, relations, stored queries and linked tables live in catalog tables whose names begin
//   with "MSys" (MSysTables, MSysFields, MSysIndexes, MSysIndexFields, MSysRelations,
//   MSysRelationFields, MSysQueries). Values are converted by the field's declared type.
// - Yes/no is stored as -1/0 and read as VT_BOOL; text columns compare without case (NOCASE);
//   a counter is an INTEGER PRIMARY KEY AUTOINCREMENT column, so a deleted key is never reused.
// - A table-type recordset holds no statement open between calls: it remembers its position as
//   the current index's key values plus the rowid, and each seek or move is one short statement.
//   A walk reads the rows after that position in pages (one statement for up to 32 rows, or for
//   short rows as many as hold 2,048 values, growing from one while the walk uses them up) and
//   serves its next moves from the page. A page stands until any write of this process ends (its
//   rows are read again at once) and for at most 250 ms against other programs' writes (Jet's own pages stand for seconds). Edit and Delete
//   read a record served from a page again by its rowid first (3167 when it is gone).
// - Each Update and Delete is its own transaction, unless the database has begun an outer
//   transaction (BeginTrans), which every write of the connection then joins until CommitTrans
//   or Rollback. A lock held by another connection is raised at once as a DAO lock-conflict
//   number (see daoerrors below), so the caller's retry rule governs the waiting.
// - A statement that breaks a constraint raises the DAO error of its kind: a unique index or the
//   primary key 3022 (duplicate values), NOT NULL 3314 (a required field left empty), a foreign
//   key 3201 (a related record is required), and everything else the file enforces (CHECK
//   constraints, triggers that RAISE) 3317 (a validation rule); SQLite's own text follows the
//   engine's in parentheses, so the message names the field or the rule.
// - A long field holds 32 bits: a larger value in the file (written by another program) is not
//   cut to fit but raises 3349 (numeric field overflow) when the record is read.
// Failures are thrown as CDaoException (by value) carrying the DAO error number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"
#include "platform/win/wintypes.h"

// --- constants ---------------------------------------------------------------------------------

// Field types (DAO type codes).
constexpr short dbBoolean = 1;
constexpr short dbByte = 2;
constexpr short dbInteger = 3;
constexpr short dbLong = 4;
constexpr short dbCurrency = 5;
constexpr short dbSingle = 6;
constexpr short dbDouble = 7;
constexpr short dbDate = 8;
constexpr short dbBinary = 9;
constexpr short dbText = 10;
constexpr short dbLongBinary = 11;
constexpr short dbMemo = 12;

// Field attributes.
constexpr long dbFixedField = 1;
constexpr long dbVariableField = 2;
constexpr long dbAutoIncrField = 16;
constexpr long dbUpdatableField = 32;

// Recordset open types and options.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int AFX_DAO_USE_DEFAULT_TYPE = -1;
constexpr int dbDenyWrite = 1;
constexpr int dbReadOnly = 4;
constexpr int dbAppendOnly = 8;
constexpr int dbFailOnError = 128;

// Relation attributes.
constexpr long dbRelationUnique = 1;
constexpr long dbRelationDontEnforce = 2;

// Information levels of the Get...Info calls (a recordset's field information fills only the
// members of the level asked for).
constexpr DWORD AFX_DAO_PRIMARY_INFO = 1;
constexpr DWORD AFX_DAO_SECONDARY_INFO = 2;
constexpr DWORD AFX_DAO_ALL_INFO = 3;

// The general locale text of new files (accepted and kept; SQLite needs none).
#define dbLangGeneral _T(";LANGID=0x0409;CP=1252;COUNTRY=0")

// DAO error numbers raised by the stand-in.
namespace daoerrors {
constexpr long kInvalidArgument = 3001;
constexpr long kTableExists = 3010;
constexpr long kObjectNotFound = 3011;
constexpr long kObjectExists = 3012;
constexpr long kNoCurrentIndex = 3019;
constexpr long kUpdateWithoutEdit = 3020;
constexpr long kNoCurrentRecord = 3021;
constexpr long kDuplicateKey = 3022;
constexpr long kFileNotFound = 3024;
constexpr long kReadOnly = 3027;
constexpr long kDiskError = 3043;                 // disk full, I/O error
constexpr long kCannotOpenFile = 3049;            // damaged file
constexpr long kFileInUse = 3051;                 // cannot open as asked (exclusive elsewhere, no permission)
constexpr long kTooFewParameters = 3061;
constexpr long kSyntaxError = 3075;
constexpr long kInputTableNotFound = 3078;
constexpr long kFieldTooSmall = 3163;
constexpr long kRecordDeleted = 3167;
constexpr long kFieldDefinedTwice = 3191;
constexpr long kDatabaseExists = 3204;
constexpr long kInvalidOperation = 3219;
constexpr long kItemNotFound = 3265;
constexpr long kInRelationship = 3281;
constexpr long kPrimaryKeyExists = 3283;
constexpr long kIndexExists = 3284;
constexpr long kRelatedRecordRequired = 3201;
constexpr long kRequiredNull = 3314;
constexpr long kZeroLength = 3315;
constexpr long kValidationRule = 3317;
constexpr long kUnrecognizedFormat = 3343;       // not a database file
constexpr long kNumericOverflow = 3349;
constexpr long kObjectInvalid = 3420;
constexpr long kConversionError = 3421;
// Lock conflicts. 3260: a write could not start because another connection holds the file's
// write lock (SQLite busy on BEGIN IMMEDIATE). 3218: a commit could not finish because other
// connections are reading (busy on COMMIT; the transaction is rolled back). 3211: a read met
// another connection's exclusive lock after a short wait (busy on a read).
constexpr long kLockedByUser = 3260;
constexpr long kCommitLocked = 3218;
constexpr long kTableLocked = 3211;
}  // namespace daoerrors

// --- exception ---------------------------------------------------------------------------------

struct CDaoErrorInfo {
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    long m_lHelpContext = 0;
};

class CDaoException {
public:
    CDaoException();
    CDaoException(long errorCode, const CString& description);
    CDaoException(const CDaoException& other);
    CDaoException& operator=(const CDaoException& other);

    // The DAO error of this failure (never null for exceptions thrown by the stand-in).
    CDaoErrorInfo* m_pErrorInfo;
    HRESULT m_scode = 0;
    int m_nAfxDaoError = 0;

    short GetErrorCount() const { return m_pErrorInfo ? 1 : 0; }
    void GetErrorInfo(int index);  // kept for the MFC calling form; the info is always loaded

private:
    CDaoErrorInfo info_;
};

// --- information structures ---------------------------------------------------------------------

struct CDaoFieldInfo {
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    BOOL m_bRequired = FALSE;
    BOOL m_bAllowZeroLength = FALSE;
    long m_lCollatingOrder = 0;
    CString m_strForeignName;
    CString m_strSourceField;
    CString m_strSourceTable;
    CString m_strValidationRule;
    CString m_strValidationText;
    CString m_strDefaultValue;
};

struct CDaoIndexFieldInfo {
    CString m_strName;
    BOOL m_bDescending = FALSE;
};

struct CDaoIndexInfo {
    CString m_strName;
    // MFC gives a pointer and a count; here the parts are a vector (index it the same way).
    std::vector<CDaoIndexFieldInfo> m_pFieldInfos;
    short m_nFields = 0;
    BOOL m_bPrimary = FALSE;
    BOOL m_bUnique = FALSE;
    BOOL m_bClustered = FALSE;
    BOOL m_bIgnoreNulls = FALSE;
    BOOL m_bRequired = FALSE;
    BOOL m_bForeign = FALSE;
    long m_lDistinctCount = 0;
};

struct CDaoTableDefInfo {
    CString m_strName;
    BOOL m_bUpdatable = TRUE;
    long m_lAttributes = 0;
    CString m_strSrcTableName;
    CString m_strConnect;
    CString m_strValidationRule;
    CString m_strValidationText;
    long m_lRecordCount = 0;
};

struct CDaoRelationFieldInfo {
    CString m_strName;
    CString m_strForeignName;
};

struct CDaoRelationInfo {
    CString m_strName;
    CString m_strTable;
    CString m_strForeignTable;
    long m_lAttributes = 0;
    std::vector<CDaoRelationFieldInfo> m_pFieldInfos;
    short m_nFields = 0;
};

struct CDaoQueryDefInfo {
    CString m_strName;
    short m_nType = 0;
    CString m_strSQL;
    BOOL m_bUpdatable = TRUE;
};

// --- database ----------------------------------------------------------------------------------

namespace qv::dao {
struct Connection;     // the SQLite connection behind a CDaoDatabase (dao_internal.h)
struct CompiledQuery;  // the compiled statement of a query definition (dao_internal.h)
}

class CDaoWorkspace;

class CDaoDatabase {
public:
    explicit CDaoDatabase(CDaoWorkspace* workspace = nullptr);
    virtual ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens an existing file. Exclusive keeps every other connection out for as long as it is
    // open; read-only refuses all writes. Throws 3024 (missing), 3051 (held exclusively by another
    // connection, or read-write asked of a file that cannot be written), 3343 (not a database),
    // 3049 (damaged).
    virtual void Open(LPCTSTR name, BOOL exclusive = FALSE, BOOL readOnly = FALSE,
                      LPCTSTR connect = _T(""));
    // Creates a new empty file with its catalog; 3204 when the file exists.
    virtual void Create(LPCTSTR name, LPCTSTR locale = dbLangGeneral, int options = 0);
    virtual void Close();

    BOOL IsOpen() const;
    BOOL CanUpdate() const;
    CString GetName() const;
    CString GetConnect() const;
    // 0 while closed or open and sound; the stand-in has no other states.
    int GetStatus() const { return 0; }

    short GetTableDefCount();
    void GetTableDefInfo(int index, CDaoTableDefInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    void GetTableDefInfo(LPCTSTR name, CDaoTableDefInfo& info,
                         DWORD options = AFX_DAO_PRIMARY_INFO);
    void DeleteTableDef(LPCTSTR name);

    short GetRelationCount();
    void GetRelationInfo(int index, CDaoRelationInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    void GetRelationInfo(LPCTSTR name, CDaoRelationInfo& info,
                         DWORD options = AFX_DAO_PRIMARY_INFO);
    void CreateRelation(LPCTSTR name, LPCTSTR table, LPCTSTR foreignTable, long attributes,
                        LPCTSTR field, LPCTSTR foreignField);
    void DeleteRelation(LPCTSTR name);

    short GetQueryDefCount();
    void GetQueryDefInfo(int index, CDaoQueryDefInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    void GetQueryDefInfo(LPCTSTR name, CDaoQueryDefInfo& info,
                         DWORD options = AFX_DAO_PRIMARY_INFO);
    void DeleteQueryDef(LPCTSTR name);

    void Execute(LPCTSTR sql, int options = dbFailOnError);
    long GetRecordsAffected() const;

    // One outer transaction over many writes (MFC keeps these on the workspace; here each
    // database is its own connection). BeginTrans takes the file's write lock at once (3260 when
    // another connection holds it; 3219 when a transaction is already open, 3027 on a read-only
    // file). Every Update, Delete, Execute and table change of this database joins it; a write
    // that fails undoes only itself. CommitTrans makes them all final; when readers keep it from
    // finishing it throws 3218 and the transaction stays open, to be committed again or rolled
    // back. Rollback undoes every write since BeginTrans. Close rolls an open one back.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    BOOL InTransaction() const;
    // Reads together (an addition of this stand-in): while no transaction is open, the reads
    // that follow (seeks, moves, queries) are one read transaction of the file, one lock round
    // rather than one per statement, until EndReads, Close, or anything that writes or runs
    // another statement on the connection. The file stays locked for reading meanwhile, so the
    // caller keeps it to a few reads: no call-back, no waiting for the user. BeginReads is
    // false when reads already go together or a transaction is open.
    bool BeginReads();
    void EndReads();

    CDaoWorkspace* m_pWorkspace;
    qv::dao::Connection* connection() const { return conn_.get(); }

private:
    std::shared_ptr<qv::dao::Connection> conn_;
    long recordsAffected_ = 0;
    friend class CDaoQueryDef;
    friend class CDaoRecordset;
};

// The engine's workspace: here only compaction (VACUUM INTO a new file).
class CDaoWorkspace {
public:
    CDaoWorkspace() = default;
    // Copies source into a new, compacted destination; 3204 when destination exists, 3024 when
    // source is missing, 3343/3049 when source is not a sound database.
    static void CompactDatabase(LPCTSTR source, LPCTSTR destination,
                                LPCTSTR locale = dbLangGeneral, int options = 0);
    static void RepairDatabase(LPCTSTR name);
};

// --- query definition --------------------------------------------------------------------------

class CDaoQueryDef {
public:
    explicit CDaoQueryDef(CDaoDatabase* database);
    virtual ~CDaoQueryDef();
    CDaoQueryDef(const CDaoQueryDef&) = delete;
    CDaoQueryDef& operator=(const CDaoQueryDef&) = delete;

    // An empty or null name makes a temporary definition that is never stored.
    virtual void Create(LPCTSTR name = nullptr, LPCTSTR sql = nullptr);
    virtual void Open(LPCTSTR name);  // a stored definition; 3265 when none has that name
    virtual void Append();            // stores a created definition; 3012 when the name exists
    virtual void Close();
    BOOL IsOpen() const { return open_; }

    CString GetName() const { return name_; }
    CString GetSQL() const { return sql_; }
    void SetSQL(LPCTSTR sql);  // stored definitions keep the new text at once

    // Parameters are named in the SQL as [name]; values are bound, never pasted into the text.
    void SetParamValue(LPCTSTR name, const COleVariant& value);
    COleVariant GetParamValue(LPCTSTR name) const;

    // Runs an action statement in its own transaction; with dbFailOnError a failure changes
    // nothing (all the statement's changes are rolled back). The statement is compiled on the
    // first run (or recordset opened on the definition) and kept for the next ones while the SQL,
    // the names of the parameters set and the database stay the same; only the values are bound
    // again.
    virtual void Execute(int options = dbFailOnError);
    long GetRecordsAffected() const { return recordsAffected_; }

    CDaoDatabase* m_pDatabase;

private:
    friend class CDaoRecordset;
    bool open_ = false;
    bool stored_ = false;
    bool appended_ = false;
    CString name_;
    CString sql_;
    std::vector<std::pair<CString, COleVariant>> params_;
    long recordsAffected_ = 0;
    std::shared_ptr<qv::dao::CompiledQuery> compiled_;
};

// --- table definition --------------------------------------------------------------------------

class CDaoTableDef {
public:
    explicit CDaoTableDef(CDaoDatabase* database);
    virtual ~CDaoTableDef();
    CDaoTableDef(const CDaoTableDef&) = delete;
    CDaoTableDef& operator=(const CDaoTableDef&) = delete;

    // A new definition: its fields and indexes are collected until Append creates the table.
    // With a connect text (";DATABASE=path") and a source table, Append links that table.
    virtual void Create(LPCTSTR name, long attributes = 0, LPCTSTR sourceTable = nullptr,
                        LPCTSTR connect = nullptr);
    virtual void Open(LPCTSTR name);  // an existing table; 3265 when none has that name
    virtual void Append();
    virtual void Close();
    BOOL IsOpen() const { return open_; }

    CString GetName() const { return name_; }
    void SetName(LPCTSTR name);  // renames an existing table
    CString GetConnect() const { return connect_; }
    CString GetSourceTableName() const { return source_; }
    void RefreshLink();

    // On an existing table the field or index is added at once.
    void CreateField(CDaoFieldInfo& info);
    void CreateField(LPCTSTR name, short type, long size, long attributes = 0);
    void CreateIndex(CDaoIndexInfo& info);

    short GetFieldCount();
    void GetFieldInfo(int index, CDaoFieldInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    void GetFieldInfo(LPCTSTR name, CDaoFieldInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    short GetIndexCount();
    void GetIndexInfo(int index, CDaoIndexInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);
    void GetIndexInfo(LPCTSTR name, CDaoIndexInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO);

    CDaoDatabase* m_pDatabase;

private:
    bool open_ = false;
    bool appended_ = false;
    CString name_;
    CString connect_;
    CString source_;
    long attributes_ = 0;
    std::vector<CDaoFieldInfo> newFields_;
    std::vector<CDaoIndexInfo> newIndexes_;
};

// --- recordset ---------------------------------------------------------------------------------

class CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase* database = nullptr);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // dbOpenTable with a table name, or dbOpenSnapshot with a SELECT statement. A table-type
    // recordset on a table that does not exist throws 3078.
    virtual void Open(int openType = AFX_DAO_USE_DEFAULT_TYPE, LPCTSTR sql = nullptr,
                      int options = 0);
    // A snapshot of the rows of a query definition (its parameters bound).
    virtual void Open(CDaoQueryDef* queryDef, int openType = dbOpenSnapshot, int options = 0);
    virtual void Close();
    BOOL IsOpen() const;
    BOOL CanUpdate() const;
    CString GetName() const;  // a table-type recordset's table as given to Open, else the SQL
    // Whether this is an open table-type recordset on the table as given to Open, and whether
    // index is its current index: GetName and GetCurrentIndex compared without a copy.
    bool IsTableNamed(const char* table) const;
    bool IsCurrentIndex(const char* index) const;
    int GetType() const;

    void SetLockingMode(BOOL pessimistic);
    BOOL GetLockingMode() const;

    // Index of a table-type recordset; 3265 for a name the table has no index of.
    CString GetCurrentIndex() const;
    void SetCurrentIndex(LPCTSTR index);
    // Only the comparison "=" is supported. A key part that is VT_EMPTY, VT_NULL or an empty text
    // matches NULL. FALSE when no record matches (then there is no current record).
    BOOL Seek(LPCTSTR comparison, COleVariant* key1, COleVariant* key2 = nullptr,
              COleVariant* key3 = nullptr);
    BOOL Seek(LPCTSTR comparison, COleVariant* keys, WORD count);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrev();
    void Move(long rows);
    BOOL IsEOF() const;
    BOOL IsBOF() const;
    long GetRecordCount();

    short GetFieldCount() const;
    void GetFieldInfo(int index, CDaoFieldInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO) const;
    void GetFieldInfo(LPCTSTR name, CDaoFieldInfo& info,
                      DWORD options = AFX_DAO_PRIMARY_INFO) const;
    // The name of a field without copying its information (for readers of many rows).
    const CString& GetFieldName(int index) const;
    short GetIndexCount() const;
    void GetIndexInfo(int index, CDaoIndexInfo& info, DWORD options = AFX_DAO_PRIMARY_INFO) const;
    void GetIndexInfo(LPCTSTR name, CDaoIndexInfo& info,
                      DWORD options = AFX_DAO_PRIMARY_INFO) const;

    // Values of the current record (or of the record being added or edited), typed by the
    // field's declared type.
    COleVariant GetFieldValue(LPCTSTR name);
    COleVariant GetFieldValue(int index);
    void GetFieldValue(LPCTSTR name, COleVariant& value);
    void GetFieldValue(int index, COleVariant& value);
    // The same into a plain VARIANT, reusing its text buffer (for readers of many rows).
    void GetFieldValue(int index, VARIANT& value);
    void GetFieldValue(LPCTSTR name, VARIANT& value);
    // Every value of the current record, field after field, into values[0], values[stride],
    // values[2 * stride] ... (stride 2 fills the value places of a row transfer), each reusing
    // its text buffer. Nothing is written when the record cannot be read.
    void GetFieldValues(VARIANT* values, std::size_t stride);
    // The same into count (name, value) pairs laid out one after the other (a row transfer's
    // elements), when pairs[0], pairs[2] ... are texts that spell the fields' names exactly and
    // in order: each value goes into the place after its name and the answer is true. Otherwise
    // nothing is written and the answer is false (the caller builds its pairs anew).
    bool GetNamedFieldValues(VARIANT* pairs, std::size_t count);
    // The current record handed to visit at once: its values in field order where the recordset
    // keeps them (no copy; valid only during the call) and their count; the names are the
    // recordset's (GetFieldName). Nothing is visited when the record cannot be read. fields names
    // the recordset's list of fields: the same while the list stays, never the same for two
    // lists (of any recordset), never 0; a visitor may keep what it learnt of the names under it.
    using RecordVisitor = void (*)(void* context, const CDaoRecordset& recordset, std::uint64_t fields,
                                   const VARIANT* values, int count);
    void VisitRecord(RecordVisitor visit, void* context);
    // Only in AddNew or Edit mode (3020 otherwise). The value is converted to the field's type
    // (3421 when it cannot be); a text longer than a text field's size throws 3163.
    void SetFieldValue(LPCTSTR name, const COleVariant& value);
    void SetFieldValue(int index, const COleVariant& value);
    void SetFieldValue(LPCTSTR name, LPCTSTR value);
    void SetFieldValueNull(LPCTSTR name);

    void AddNew();
    void Edit();
    // Writes the pending record in its own transaction; 3314 for a required field left NULL,
    // 3315 for a zero-length text where none is allowed, 3022 for a duplicate in a unique index,
    // the lock-conflict numbers above when another connection holds the file.
    void Update();
    void CancelUpdate();
    void Delete();
    int GetEditMode() const;  // dbEditNone 0, dbEditInProgress 1, dbEditAdd 2

    COleVariant GetBookmark();
    void SetBookmark(COleVariant bookmark);
    COleVariant GetLastModifiedBookmark();

    CDaoDatabase* m_pDatabase;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

constexpr int dbEditNone = 0;
constexpr int dbEditInProgress = 1;
constexpr int dbEditAdd = 2;

namespace qv::dao {
// For tests: every statement that a connection opened from now on runs is handed to the
// observer, as the text the statement was prepared from (bound values stay "?"), so that a test
// can check that no outside text became part of a statement. Returns the previous observer.
using StatementObserver = std::function<void(const std::string& sql)>;
StatementObserver setStatementObserver(StatementObserver observer);

// Lengths and cuts of UTF-8 text in characters (field sizes count characters, and a cut never
// splits a character).
std::size_t utf8Length(std::string_view text);
std::string utf8Prefix(std::string_view text, std::size_t characters);
}  // namespace qv::dao
