// The project database object: one connection to a project (or standards) database file, the
// open table-type recordsets of the tables used so far (the first is the current table), the
// record, query and schema operations, and the last DAO error. No DAO failure leaves these
// operations as an exception: it is recorded (HasError, raw_GetLastError) and the result is false.
//
// Row forms (VARIANTs holding one-dimensional SAFEARRAYs of VARIANT, lower bound 0):
// - row transfer: field name (VT_BSTR), value, field name, value ...; read from the database every
//   field in field order with the engine's types (VT_BOOL for yes/no, VT_NULL for NULL);
// - row array: no rows -> VT_EMPTY; one column -> one bare value per row; otherwise per row
//   "*NewRecord*" then name, value for each column in the SELECT's order;
// - field-definition array: "*RTLB*", name, type word ["TEXT" size], required, default,
//   "*RTLE*" | index marker ["I" counter, "D" descending, other ascending] [unique [primary]]
//   ["*RTLE*"] ...
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"

// The database interface: every operation again, as status-code calls with out parameters, in
// this fixed order. Booleans travel as VARIANT_BOOL (-1 true, 0 false); every call returns 0
// except the reads by position (GetFieldCount, GetFieldName, GetFieldValueAt), which return 1
// after recording an engine failure.
class IProjectDatabase {
public:
    virtual HRESULT raw_IsOpen(VARIANT_BOOL* result) = 0;                                     // 0
    virtual HRESULT raw_GetName(BSTR* name) = 0;                                              // 1
    virtual HRESULT raw_IsStatusValid(VARIANT_BOOL* result) = 0;                              // 2
    virtual HRESULT raw_CloseTable(BSTR table) = 0;                                           // 3
    virtual HRESULT raw_GetCurrentRecord(VARIANT* row, VARIANT_BOOL* ok) = 0;                 // 4
    virtual HRESULT raw_IsTableCacheEmpty(VARIANT_BOOL* result) = 0;                          // 5
    virtual HRESULT raw_CloseCurrentTable(VARIANT_BOOL* ok) = 0;                              // 6
    virtual HRESULT raw_CloseAllTables(VARIANT_BOOL* ok) = 0;                                 // 7
    virtual HRESULT raw_Close(VARIANT_BOOL* ok) = 0;                                          // 8
    virtual HRESULT raw_CanUpdate(VARIANT_BOOL* result) = 0;                                  // 9
    virtual HRESULT raw_OpenChecked(BSTR path, VARIANT_BOOL bExclusive, VARIANT_BOOL bReadOnly,
                                    BSTR* result) = 0;                                        // 10
    virtual HRESULT raw_Open(BSTR path, VARIANT_BOOL* inUse, VARIANT_BOOL* ok) = 0;           // 11
    virtual HRESULT raw_HasError(VARIANT_BOOL* result) = 0;                                   // 12
    virtual HRESULT raw_MoveFirst(VARIANT* row, VARIANT_BOOL* ok) = 0;                        // 13
    virtual HRESULT raw_MoveLast(VARIANT* row, VARIANT_BOOL* ok) = 0;                         // 14
    virtual HRESULT raw_Move(long n, VARIANT* row, VARIANT_BOOL* ok) = 0;                     // 15
    virtual HRESULT raw_GetRecordCount(long* count, VARIANT_BOOL* ok) = 0;                    // 16
    virtual HRESULT raw_DeleteRecord(VARIANT_BOOL* ok) = 0;                                   // 17
    virtual HRESULT raw_TableExists(BSTR table, VARIANT_BOOL* exists, VARIANT_BOOL* ok) = 0;  // 18
    virtual HRESULT raw_AddNewRecord(VARIANT* values, VARIANT_BOOL bInitRequired, VARIANT* row,
                                     VARIANT_BOOL* ok) = 0;                                   // 19
    virtual HRESULT raw_EditRecord(VARIANT* values, VARIANT* row, VARIANT_BOOL* ok) = 0;      // 20
    virtual HRESULT raw_GetBlankRecord(VARIANT* row, VARIANT_BOOL* ok) = 0;                   // 21
    virtual HRESULT raw_GetIndexNames(VARIANT* names, VARIANT_BOOL* ok) = 0;                  // 22
    virtual HRESULT raw_AddFields(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) = 0;    // 23
    virtual HRESULT raw_RenameTable(BSTR oldName, BSTR newName, VARIANT_BOOL* ok) = 0;        // 24
    virtual HRESULT raw_GetCurrentIndex(BSTR* index) = 0;                                     // 25
    virtual HRESULT raw_GetCurrentTableName(BSTR* table) = 0;                                 // 26
    virtual HRESULT raw_Seek(VARIANT* key, VARIANT* row, VARIANT_BOOL* ok) = 0;               // 27
    virtual HRESULT raw_Seek2(VARIANT* key1, VARIANT* key2, VARIANT* row,
                              VARIANT_BOOL* ok) = 0;                                          // 28
    virtual HRESULT raw_Seek3(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* row,
                              VARIANT_BOOL* ok) = 0;                                          // 29
    virtual HRESULT raw_SeekN(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* key4,
                              VARIANT* key5, VARIANT* key6, VARIANT* key7, VARIANT* key8,
                              VARIANT* key9, VARIANT* key10, short count, VARIANT* row,
                              VARIANT_BOOL* ok) = 0;                                          // 30
    virtual HRESULT raw_CreateDatabase(BSTR path, VARIANT_BOOL* ok) = 0;                      // 31
    virtual HRESULT raw_CreateTable(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) = 0;  // 32
    virtual HRESULT raw_IsReadOnly(VARIANT_BOOL* result) = 0;                                 // 33
    virtual HRESULT raw_IsEOF(VARIANT_BOOL* result) = 0;                                      // 34
    virtual HRESULT raw_IsBOF(VARIANT_BOOL* result) = 0;                                      // 35
    virtual HRESULT raw_DeleteTable(BSTR table, VARIANT_BOOL bDeleteRelations,
                                    VARIANT_BOOL* ok) = 0;                                    // 36
    virtual HRESULT raw_GetTableNames(VARIANT* names, VARIANT_BOOL* ok) = 0;                  // 37
    virtual HRESULT raw_QueryRows(BSTR sql, VARIANT* rows, VARIANT_BOOL* ok) = 0;             // 38
    virtual HRESULT raw_Execute(BSTR sql, VARIANT_BOOL* ok) = 0;                              // 39
    virtual HRESULT raw_ExecuteCount(BSTR sql, long* count, VARIANT_BOOL* ok) = 0;            // 40
    virtual HRESULT raw_RelationExists(BSTR name, VARIANT_BOOL* exists, VARIANT_BOOL* ok) = 0;  // 41
    virtual HRESULT raw_DeleteRelations(BSTR table, BSTR foreignTable, VARIANT_BOOL* ok) = 0;   // 42
    virtual HRESULT raw_CompactDatabase(BSTR source, BSTR destination, VARIANT_BOOL* ok) = 0;   // 43
    virtual HRESULT raw_AttachTable(BSTR localName, BSTR path, BSTR sourceTable,
                                    VARIANT_BOOL* attached, VARIANT_BOOL* ok) = 0;            // 44
    virtual HRESULT raw_RunQueryDef(BSTR name, VARIANT* parameters, VARIANT* rows,
                                    VARIANT_BOOL* ok) = 0;                                    // 45
    virtual HRESULT raw_CreateIndex(BSTR table, BSTR field, VARIANT_BOOL bUnique,
                                    VARIANT_BOOL bPrimary, VARIANT_BOOL* ok) = 0;             // 46
    virtual HRESULT raw_SetQueryDefSQL(BSTR name, BSTR sql, VARIANT_BOOL* ok) = 0;            // 47
    virtual HRESULT raw_IsFieldRequired(BSTR table, BSTR field, VARIANT_BOOL* required,
                                        VARIANT_BOOL* ok) = 0;                                // 48
    virtual HRESULT raw_GetFieldInfo(BSTR field, VARIANT* info, VARIANT_BOOL* ok) = 0;        // 49
    virtual HRESULT raw_GetFieldValue(BSTR field, VARIANT* value, VARIANT_BOOL* ok) = 0;      // 50
    virtual HRESULT raw_Ping(VARIANT_BOOL* result) = 0;                                       // 51
    virtual HRESULT raw_GetFieldCount(short* count, VARIANT_BOOL* ok) = 0;                    // 52
    virtual HRESULT raw_GetFieldName(short position, BSTR* name, VARIANT_BOOL* ok) = 0;       // 53
    virtual HRESULT raw_GetFieldValueAt(short position, VARIANT* value, VARIANT_BOOL* ok) = 0;  // 54
    virtual HRESULT raw_GetLastError(long* code, BSTR* description) = 0;                      // 55

    // After the 56 operations, so that they keep their places 0 to 55 in the table.
    virtual ~IProjectDatabase() = default;
};

// Where a seek or move puts the record it reaches: a row transfer, or a visitor called with the
// record's values in field order (valid only during the call, CDaoRecordset::VisitRecord), for
// readers that load the fields into members of their own and need no transfer.
class RecordTarget {
public:
    RecordTarget(VARIANT& row) : row_(&row) {}  // NOLINT(google-explicit-constructor)
    RecordTarget(CDaoRecordset::RecordVisitor visit, void* context) : visit_(visit), context_(context) {}
    // Only positions the recordset: the record reached is not read.
    static RecordTarget none() { return RecordTarget(); }
    VARIANT* row() const { return row_; }
    CDaoRecordset::RecordVisitor visit() const { return visit_; }
    void* context() const { return context_; }

private:
    RecordTarget() = default;
    VARIANT* row_ = nullptr;
    CDaoRecordset::RecordVisitor visit_ = nullptr;
    void* context_ = nullptr;
};

// Without an open file every operation that needs one fails (false) and sets its out values
// (no rows, false, 0); nothing is recorded.
class CProjectDatabase : public IProjectDatabase {
public:
    CProjectDatabase();
    // Releases the connection object; owners call Close first (tables are not closed here).
    ~CProjectDatabase() override;
    CProjectDatabase(const CProjectDatabase&) = delete;
    CProjectDatabase& operator=(const CProjectDatabase&) = delete;

    // --- connection ---
    // Opens path shared and read-write. A file held exclusively elsewhere, or one that cannot be
    // written, gives true with inUse set and the object closed.
    bool Open(const CString& path, bool& inUse);
    // The database name on success, "" when even the read-only retry fails (error recorded),
    // "*REPAIR*" when the file cannot be opened for another reason (error recorded).
    CString OpenChecked(const CString& path, bool bExclusive, bool bReadOnly);
    bool Close();
    bool IsOpen();
    bool IsConnected();
    bool IsStatusValid();
    bool CanUpdate();
    bool IsReadOnly();
    CString GetName();
    bool CreateDatabase(const CString& path);
    bool CompactDatabase(const CString& source, const CString& destination);
    bool Ping();

    // --- tables and the current table ---
    bool OpenTable(const CString& table, const CString& index);
    // True when OpenTable(table, index) would find the table current already, with the index
    // current too unless index is NULL or empty; the last error is then cleared, as OpenTable
    // clears it. No name is copied: the row classes ask this before every step.
    bool IsTableCurrent(const char* table, const char* index);
    void CloseTable(const CString& table);
    bool CloseCurrentTable();
    bool CloseAllTables();
    bool HasCurrentTable();
    bool IsTableCacheEmpty();
    CString GetCurrentTableName();
    CString GetCurrentIndex();

    // --- positioning and reading the current table ---
    bool Seek(const VARIANT& key, RecordTarget row);
    bool Seek2(const VARIANT& key1, const VARIANT& key2, RecordTarget row);
    bool Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3, VARIANT& row);
    bool SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3, const VARIANT& key4,
               const VARIANT& key5, const VARIANT& key6, const VARIANT& key7, const VARIANT& key8,
               const VARIANT& key9, const VARIANT& key10, int count, VARIANT& row);
    bool MoveFirst(RecordTarget row);
    bool MoveLast(RecordTarget row);
    bool Move(long n, RecordTarget row);
    // True without a current table, so that a walk "while not IsEOF" always ends.
    bool IsEOF();
    bool IsBOF();
    bool GetCurrentRecord(VARIANT& row);
    bool GetFieldValue(const CString& field, VARIANT& value);
    bool GetRecordCount(long& count);

    // --- writing the current table (lock conflicts retried, at most 20 attempts) ---
    bool AddNewRecord(const VARIANT& values, bool bInitRequired, VARIANT& row);
    bool EditRecord(const VARIANT& values, VARIANT& row);
    bool DeleteRecord();

    // --- transactions ---
    // One transaction over a group of writes: every add, edit, delete and statement made until
    // CommitTransaction joins it, and RollbackTransaction undoes them all. Beginning waits out
    // another user's write lock by the lock-conflict rule (at most 20 attempts), and so does a
    // commit that other readers hold up; a commit that still cannot finish is rolled back. Each
    // returns false with the error recorded (a second begin while one is open fails too). Close
    // rolls an open transaction back. ProjectTransaction below is the usual way in.
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    bool InTransaction();

    // A few reads made as one read of the file (one lock round rather than one per seek) until
    // EndReads; outside a transaction only, and ended early by anything that writes. The file
    // stays locked for reading meanwhile: no call-back and no user input may come between.
    // BeginReads is false when nothing was begun (no open database, reads already together, a
    // transaction open). qv::projectdb::ReadsTogether below is the usual way in.
    bool BeginReads();
    void EndReads();

    // --- errors ---
    bool HasError();
    void ClearError();
    void RecordDaoError(const CDaoException& e);

    // --- queries, row arrays and statements ---
    // A statement text run again is not compiled again: the object keeps the compiled forms of
    // the last texts it ran (see kPreparedStatements).
    bool QueryRows(const CString& sql, VARIANT& rows);
    bool RunQueryDef(const CString& name, const VARIANT& parameters, VARIANT& rows);
    bool RecordsetToRows(CDaoRecordset& recordset, VARIANT& rows);
    bool Execute(const CString& sql);
    bool ExecuteCount(const CString& sql, long& count);
    // Values for the parameters a statement's text names as [name], bound to the compiled
    // statement and never written into its text.
    using Parameters = std::vector<std::pair<CString, COleVariant>>;
    bool QueryRows(const CString& sql, const Parameters& parameters, VARIANT& rows);
    bool Execute(const CString& sql, const Parameters& parameters);
    bool ExecuteCount(const CString& sql, const Parameters& parameters, long& count);
    bool SetQueryDefSQL(const CString& name, const CString& sql);
    bool GetBlankRecord(VARIANT& row);
    bool SetFieldValues(const VARIANT& values, CDaoRecordset& recordset);
    void InitRequiredTextFields(CDaoRecordset& recordset);

    // --- table definitions ---
    bool CreateTable(const CString& table, const VARIANT& definitions);
    bool AddFields(const CString& table, const VARIANT& definitions);
    bool AppendFieldDefinitions(CDaoTableDef& tableDef, const VARIANT& definitions);
    bool CreateIndex(const CString& table, const CString& field, bool bUnique, bool bPrimary);
    bool RenameTable(const CString& oldName, const CString& newName);
    bool DeleteTable(const CString& table, bool bDeleteRelations);
    bool DeleteRelations(const CString& table, const CString& foreignTable);
    bool RelationExists(const CString& name, bool& exists);
    bool AttachTable(const CString& localName, const CString& path, const CString& sourceTable,
                     bool& ok);
    bool TableExists(const CString& table, bool& exists);
    bool GetTableNames(VARIANT& names);
    bool GetIndexNames(VARIANT& names);
    bool GetFieldInfo(const CString& field, VARIANT& info);
    bool IsFieldRequired(const CString& table, const CString& field, bool& required);

    // --- the interface ---
    HRESULT raw_IsOpen(VARIANT_BOOL* result) override;
    HRESULT raw_GetName(BSTR* name) override;
    HRESULT raw_IsStatusValid(VARIANT_BOOL* result) override;
    HRESULT raw_CloseTable(BSTR table) override;
    HRESULT raw_GetCurrentRecord(VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_IsTableCacheEmpty(VARIANT_BOOL* result) override;
    HRESULT raw_CloseCurrentTable(VARIANT_BOOL* ok) override;
    HRESULT raw_CloseAllTables(VARIANT_BOOL* ok) override;
    HRESULT raw_Close(VARIANT_BOOL* ok) override;
    HRESULT raw_CanUpdate(VARIANT_BOOL* result) override;
    HRESULT raw_OpenChecked(BSTR path, VARIANT_BOOL bExclusive, VARIANT_BOOL bReadOnly,
                            BSTR* result) override;
    HRESULT raw_Open(BSTR path, VARIANT_BOOL* inUse, VARIANT_BOOL* ok) override;
    HRESULT raw_HasError(VARIANT_BOOL* result) override;
    HRESULT raw_MoveFirst(VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_MoveLast(VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_Move(long n, VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_GetRecordCount(long* count, VARIANT_BOOL* ok) override;
    HRESULT raw_DeleteRecord(VARIANT_BOOL* ok) override;
    HRESULT raw_TableExists(BSTR table, VARIANT_BOOL* exists, VARIANT_BOOL* ok) override;
    HRESULT raw_AddNewRecord(VARIANT* values, VARIANT_BOOL bInitRequired, VARIANT* row,
                             VARIANT_BOOL* ok) override;
    HRESULT raw_EditRecord(VARIANT* values, VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_GetBlankRecord(VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_GetIndexNames(VARIANT* names, VARIANT_BOOL* ok) override;
    HRESULT raw_AddFields(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) override;
    HRESULT raw_RenameTable(BSTR oldName, BSTR newName, VARIANT_BOOL* ok) override;
    HRESULT raw_GetCurrentIndex(BSTR* index) override;
    HRESULT raw_GetCurrentTableName(BSTR* table) override;
    HRESULT raw_Seek(VARIANT* key, VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_Seek2(VARIANT* key1, VARIANT* key2, VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_Seek3(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* row,
                      VARIANT_BOOL* ok) override;
    HRESULT raw_SeekN(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* key4, VARIANT* key5,
                      VARIANT* key6, VARIANT* key7, VARIANT* key8, VARIANT* key9, VARIANT* key10,
                      short count, VARIANT* row, VARIANT_BOOL* ok) override;
    HRESULT raw_CreateDatabase(BSTR path, VARIANT_BOOL* ok) override;
    HRESULT raw_CreateTable(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) override;
    HRESULT raw_IsReadOnly(VARIANT_BOOL* result) override;
    HRESULT raw_IsEOF(VARIANT_BOOL* result) override;
    HRESULT raw_IsBOF(VARIANT_BOOL* result) override;
    HRESULT raw_DeleteTable(BSTR table, VARIANT_BOOL bDeleteRelations, VARIANT_BOOL* ok) override;
    HRESULT raw_GetTableNames(VARIANT* names, VARIANT_BOOL* ok) override;
    HRESULT raw_QueryRows(BSTR sql, VARIANT* rows, VARIANT_BOOL* ok) override;
    HRESULT raw_Execute(BSTR sql, VARIANT_BOOL* ok) override;
    HRESULT raw_ExecuteCount(BSTR sql, long* count, VARIANT_BOOL* ok) override;
    HRESULT raw_RelationExists(BSTR name, VARIANT_BOOL* exists, VARIANT_BOOL* ok) override;
    HRESULT raw_DeleteRelations(BSTR table, BSTR foreignTable, VARIANT_BOOL* ok) override;
    HRESULT raw_CompactDatabase(BSTR source, BSTR destination, VARIANT_BOOL* ok) override;
    HRESULT raw_AttachTable(BSTR localName, BSTR path, BSTR sourceTable, VARIANT_BOOL* attached,
                            VARIANT_BOOL* ok) override;
    HRESULT raw_RunQueryDef(BSTR name, VARIANT* parameters, VARIANT* rows,
                            VARIANT_BOOL* ok) override;
    HRESULT raw_CreateIndex(BSTR table, BSTR field, VARIANT_BOOL bUnique, VARIANT_BOOL bPrimary,
                            VARIANT_BOOL* ok) override;
    HRESULT raw_SetQueryDefSQL(BSTR name, BSTR sql, VARIANT_BOOL* ok) override;
    HRESULT raw_IsFieldRequired(BSTR table, BSTR field, VARIANT_BOOL* required,
                                VARIANT_BOOL* ok) override;
    HRESULT raw_GetFieldInfo(BSTR field, VARIANT* info, VARIANT_BOOL* ok) override;
    HRESULT raw_GetFieldValue(BSTR field, VARIANT* value, VARIANT_BOOL* ok) override;
    HRESULT raw_Ping(VARIANT_BOOL* result) override;
    HRESULT raw_GetFieldCount(short* count, VARIANT_BOOL* ok) override;
    HRESULT raw_GetFieldName(short position, BSTR* name, VARIANT_BOOL* ok) override;
    HRESULT raw_GetFieldValueAt(short position, VARIANT* value, VARIANT_BOOL* ok) override;
    HRESULT raw_GetLastError(long* code, BSTR* description) override;

private:
    CDaoRecordset* currentRecordset();
    CDaoRecordset* findRecordsetToFront(const CString& table);
    bool makeTableCurrent(const CString& table);
    bool snapshotRows(CDaoQueryDef& query, VARIANT& rows);
    CDaoQueryDef& preparedQuery(const CString& sql, const Parameters& parameters);
    bool moveToEnd(bool first, RecordTarget row);
    bool seekKeys(COleVariant* keys, int count, RecordTarget row);
    bool readCurrent(RecordTarget row);
    // The record rs stands on into row; false at either end, and with the error recorded when
    // the record cannot be read.
    bool readRecord(CDaoRecordset& rs, RecordTarget row);
    template <typename Attempt>
    bool writeWithRetries(Attempt attempt, bool recordOtherErrors);
    void recordError(long code, const CString& description);

    CDaoDatabase database;
    std::vector<CDaoRecordset*> openRecordsets;  // the first entry is the current table
    // The temporary query definitions of the statement texts run last, with the parameter names
    // they were given, the most recently used last.
    static constexpr std::size_t kPreparedStatements = 16;
    struct Prepared {
        CString sql;
        std::vector<CString> names;
        std::unique_ptr<CDaoQueryDef> query;
    };
    std::vector<Prepared> prepared;
    long lLastErrorCode = 0;
    CString sLastErrorDescription;
    bool bError = false;
    // Set by a failed OpenTable: no table is current until the next successful OpenTable, so that
    // record operations cannot reach the table that was current before.
    bool bCurrentLost = false;
};

// True for a DAO lock conflict, after waiting 10 to 499 ms (Sleep, through its hook); false at once
// for any other error.
bool isRetryableDaoError(const CDaoException& e);
// The flag rule of field-definition arrays: VT_BOOL gives its own truth, VT_EMPTY false, anything
// else true. Clears v.
bool variantToBool(VARIANT v);
// The text "*RTLE*", exactly.
bool isListEndMarker(VARIANT v);

// A transaction scope: begins at construction (IsActive tells whether it did), rolls back at the
// end of the scope unless Commit ran. The rollback keeps the error that made the caller give up,
// so that it can still be reported.
class ProjectTransaction {
public:
    explicit ProjectTransaction(CProjectDatabase& db);
    ~ProjectTransaction();
    ProjectTransaction(const ProjectTransaction&) = delete;
    ProjectTransaction& operator=(const ProjectTransaction&) = delete;
    bool IsActive() const { return active; }
    // False (and rolled back) when the commit fails; the error stays recorded.
    bool Commit();

private:
    CProjectDatabase& database;
    bool active = false;
};

namespace qv::projectdb {
// The random source of the lock-conflict wait (default: the C runtime's rand()); tests replace it.
// Returns the previous source.
using RandomSource = std::function<int()>;
RandomSource setRandomSource(RandomSource source);
// Attempts a write makes before giving up.
constexpr int kMaxWriteAttempts = 20;
}  // namespace qv::projectdb

namespace qv::projectdb {

// Reads of the project database made together (CProjectDatabase::BeginReads) for the life of the
// object or until End. End ends the reads together of the database whoever began them, so that a
// call-back made after it never finds the file held, even inside another such object.
class ReadsTogether {
public:
    explicit ReadsTogether(CProjectDatabase* db) : db_(db) {
        if (db_ != nullptr) db_->BeginReads();
    }
    ~ReadsTogether() { End(); }
    ReadsTogether(const ReadsTogether&) = delete;
    ReadsTogether& operator=(const ReadsTogether&) = delete;
    void End() {
        if (db_ != nullptr) db_->EndReads();
        db_ = nullptr;
    }

private:
    CProjectDatabase* db_;
};

}  // namespace qv::projectdb
