// The database interface: each operation converts its arguments, calls the member of the same
// name and converts the result (booleans to -1/0). Only the reads by position have no member.
#include "database/ProjectDatabase.h"

namespace {
// VARIANT_TRUE is -1, with all sixteen bits set, and not the 1 of a C++ true. Converting here
// keeps callers working that compare a result with VARIANT_TRUE.
VARIANT_BOOL vb(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// Results are optional: a null pointer drops the answer, while the operation that produced it has
// still run in full.
void put(VARIANT_BOOL* out, bool value) {
    if (out) *out = vb(value);
}
// An argument VARIANT the caller may leave null reads as VT_EMPTY.
const VARIANT& arg(const VARIANT* v) {
    // One shared constant serves each null argument. It is static because the function returns a
    // reference, which would dangle if it named a local.
    static const VARIANT empty;
    return v ? *v : empty;
}
// A row result goes into the caller's VARIANT; without one it is built and dropped.
struct Out {
    // The target stays the caller's and is not freed here. get() returns a reference to it or to
    // scratch_, which dies with this object, so the Out must outlive the member call that fills
    // it.
    explicit Out(VARIANT* target) : target_(target) {}
    VARIANT& get() { return target_ ? *target_ : scratch_; }
    VARIANT* target_;
    VARIANT scratch_;
};
}  // namespace

// S_OK says only that the call arrived, here and in the wrappers below. Whether the operation
// worked travels in the ok value; the reads by position are the exception, as an engine failure
// there changes the HRESULT.
HRESULT CProjectDatabase::raw_IsOpen(VARIANT_BOOL* result) {
    put(result, IsOpen());
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetName(BSTR* name) {
    CString text = GetName();
    if (name) *name = text;
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsStatusValid(VARIANT_BOOL* result) {
    put(result, IsStatusValid());
    return S_OK;
}
// There is no ok value, so the caller learns nothing of the outcome. CreateTable, AddFields,
// RenameTable and DeleteTable call this wrapper before they change a definition.
HRESULT CProjectDatabase::raw_CloseTable(BSTR table) {
    CloseTable(table);
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetCurrentRecord(VARIANT* row, VARIANT_BOOL* ok) {
    // With a null row the record is built in the scratch value, so ok still gives a true answer
    // and the caller can use the call as a plain test.
    Out out(row);
    put(ok, GetCurrentRecord(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsTableCacheEmpty(VARIANT_BOOL* result) {
    put(result, IsTableCacheEmpty());
    return S_OK;
}
HRESULT CProjectDatabase::raw_CloseCurrentTable(VARIANT_BOOL* ok) {
    put(ok, CloseCurrentTable());
    return S_OK;
}
HRESULT CProjectDatabase::raw_CloseAllTables(VARIANT_BOOL* ok) {
    put(ok, CloseAllTables());
    return S_OK;
}
HRESULT CProjectDatabase::raw_Close(VARIANT_BOOL* ok) {
    put(ok, Close());
    return S_OK;
}
HRESULT CProjectDatabase::raw_CanUpdate(VARIANT_BOOL* result) {
    put(result, CanUpdate());
    return S_OK;
}
HRESULT CProjectDatabase::raw_OpenChecked(BSTR path, VARIANT_BOOL bExclusive,
                                          VARIANT_BOOL bReadOnly, BSTR* result) {
    // Both flags are true for any non-zero value, so 1 works as well as -1. This is looser than
    // AddNewRecord and DeleteTable, which compare with VARIANT_TRUE.
    CString name = OpenChecked(path, bExclusive != 0, bReadOnly != 0);
    if (result) *result = name;
    return S_OK;
}
HRESULT CProjectDatabase::raw_Open(BSTR path, VARIANT_BOOL* inUse, VARIANT_BOOL* ok) {
    // Starts false so that inUse has a defined value even if Open returns without setting it. The
    // two answers stay separate: ok carries the return value and inUse this flag.
    bool busy = false;
    bool result = Open(path, busy);
    put(inUse, busy);
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_HasError(VARIANT_BOOL* result) {
    put(result, HasError());
    return S_OK;
}
HRESULT CProjectDatabase::raw_MoveFirst(VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, MoveFirst(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_MoveLast(VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, MoveLast(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_Move(long n, VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, Move(n, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetRecordCount(long* count, VARIANT_BOOL* ok) {
    // Starts at 0, which is what count receives if the member fails without writing to it.
    long n = 0;
    bool result = GetRecordCount(n);
    if (count) *count = n;
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_DeleteRecord(VARIANT_BOOL* ok) {
    put(ok, DeleteRecord());
    return S_OK;
}
HRESULT CProjectDatabase::raw_TableExists(BSTR table, VARIANT_BOOL* exists, VARIANT_BOOL* ok) {
    // TableExists leaves its out argument alone when no database is open. This false is then what
    // exists receives, together with ok false.
    bool found = false;
    bool result = TableExists(table, found);
    put(exists, found);
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_AddNewRecord(VARIANT* values, VARIANT_BOOL bInitRequired,
                                           VARIANT* row, VARIANT_BOOL* ok) {
    // A null values pointer reaches the member as VT_EMPTY. Because of the exact comparison below,
    // a flag of 1 counts as false.
    Out out(row);
    // Only the 16-bit true (-1) asks for the required text fields to be initialised.
    put(ok, AddNewRecord(arg(values), bInitRequired == VARIANT_TRUE, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_EditRecord(VARIANT* values, VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, EditRecord(arg(values), out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetBlankRecord(VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, GetBlankRecord(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetIndexNames(VARIANT* names, VARIANT_BOOL* ok) {
    Out out(names);
    put(ok, GetIndexNames(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_AddFields(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) {
    // Null definitions become VT_EMPTY, which AppendFieldDefinitions refuses because it is no
    // array; ok is then false, and the refusal itself records no engine error.
    put(ok, AddFields(table, arg(definitions)));
    return S_OK;
}
HRESULT CProjectDatabase::raw_RenameTable(BSTR oldName, BSTR newName, VARIANT_BOOL* ok) {
    put(ok, RenameTable(oldName, newName));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetCurrentIndex(BSTR* index) {
    CString text = GetCurrentIndex();
    if (index) *index = text;
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetCurrentTableName(BSTR* table) {
    CString text = GetCurrentTableName();
    if (table) *table = text;
    return S_OK;
}
HRESULT CProjectDatabase::raw_Seek(VARIANT* key, VARIANT* row, VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, Seek(arg(key), out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_Seek2(VARIANT* key1, VARIANT* key2, VARIANT* row,
                                    VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, Seek2(arg(key1), arg(key2), out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_Seek3(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* row,
                                    VARIANT_BOOL* ok) {
    Out out(row);
    put(ok, Seek3(arg(key1), arg(key2), arg(key3), out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_SeekN(VARIANT* key1, VARIANT* key2, VARIANT* key3, VARIANT* key4,
                                    VARIANT* key5, VARIANT* key6, VARIANT* key7, VARIANT* key8,
                                    VARIANT* key9, VARIANT* key10, short count, VARIANT* row,
                                    VARIANT_BOOL* ok) {
    // Null key pointers become VT_EMPTY, so a caller with fewer than ten keys can leave the rest
    // null. count is handed on unchanged, and no range check is made here.
    Out out(row);
    put(ok, SeekN(arg(key1), arg(key2), arg(key3), arg(key4), arg(key5), arg(key6), arg(key7),
                  arg(key8), arg(key9), arg(key10), count, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_CreateDatabase(BSTR path, VARIANT_BOOL* ok) {
    put(ok, CreateDatabase(path));
    return S_OK;
}
HRESULT CProjectDatabase::raw_CreateTable(BSTR table, VARIANT* definitions, VARIANT_BOOL* ok) {
    put(ok, CreateTable(table, arg(definitions)));
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsReadOnly(VARIANT_BOOL* result) {
    put(result, IsReadOnly());
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsEOF(VARIANT_BOOL* result) {
    put(result, IsEOF());
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsBOF(VARIANT_BOOL* result) {
    put(result, IsBOF());
    return S_OK;
}
HRESULT CProjectDatabase::raw_DeleteTable(BSTR table, VARIANT_BOOL bDeleteRelations,
                                          VARIANT_BOOL* ok) {
    // Only -1 removes the relations. A caller that passes 1 gets false, and the deletion is tried
    // with the relations still in place.
    put(ok, DeleteTable(table, bDeleteRelations == VARIANT_TRUE));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetTableNames(VARIANT* names, VARIANT_BOOL* ok) {
    Out out(names);
    put(ok, GetTableNames(out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_QueryRows(BSTR sql, VARIANT* rows, VARIANT_BOOL* ok) {
    // The query runs even when rows is null. A query without records gives ok true and a cleared
    // VARIANT rather than an empty array, so callers have to test the type before they index it.
    Out out(rows);
    put(ok, QueryRows(sql, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_Execute(BSTR sql, VARIANT_BOOL* ok) {
    // The number of affected records is dropped on this path; ExecuteCount runs the same statement
    // and reports it.
    put(ok, Execute(sql));
    return S_OK;
}
HRESULT CProjectDatabase::raw_ExecuteCount(BSTR sql, long* count, VARIANT_BOOL* ok) {
    // ExecuteCount writes 0 when the database is closed but leaves the count alone when the file
    // is read-only or the statement fails. Seeding n from the caller gives the value back in those
    // cases: 7 goes in, the statement is refused, 7 comes out.
    long n = count ? *count : 0;
    bool result = ExecuteCount(sql, n);
    if (count) *count = n;
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_RelationExists(BSTR name, VARIANT_BOOL* exists, VARIANT_BOOL* ok) {
    // ok true with exists false means that the lookup worked and found no such relation; ok false
    // means that the lookup itself could not be completed.
    bool found = false;
    bool result = RelationExists(name, found);
    put(exists, found);
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_DeleteRelations(BSTR table, BSTR foreignTable, VARIANT_BOOL* ok) {
    put(ok, DeleteRelations(table, foreignTable));
    return S_OK;
}
HRESULT CProjectDatabase::raw_CompactDatabase(BSTR source, BSTR destination, VARIANT_BOOL* ok) {
    put(ok, CompactDatabase(source, destination));
    return S_OK;
}
HRESULT CProjectDatabase::raw_AttachTable(BSTR localName, BSTR path, BSTR sourceTable,
                                          VARIANT_BOOL* attached, VARIANT_BOOL* ok) {
    // There are two levels of answer. Once a database is open the member returns true even when
    // linking fails, so a caller has to read attached, and not ok, to know whether the table was
    // linked.
    bool linked = false;
    bool result = AttachTable(localName, path, sourceTable, linked);
    put(attached, linked);
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_RunQueryDef(BSTR name, VARIANT* parameters, VARIANT* rows,
                                          VARIANT_BOOL* ok) {
    // Null parameters become VT_EMPTY, which is no array, so the stored query runs without any
    // parameter being set.
    Out out(rows);
    put(ok, RunQueryDef(name, arg(parameters), out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_CreateIndex(BSTR table, BSTR field, VARIANT_BOOL bUnique,
                                          VARIANT_BOOL bPrimary, VARIANT_BOOL* ok) {
    // As in OpenChecked, any non-zero flag is true here.
    put(ok, CreateIndex(table, field, bUnique != 0, bPrimary != 0));
    return S_OK;
}
HRESULT CProjectDatabase::raw_SetQueryDefSQL(BSTR name, BSTR sql, VARIANT_BOOL* ok) {
    put(ok, SetQueryDefSQL(name, sql));
    return S_OK;
}
HRESULT CProjectDatabase::raw_IsFieldRequired(BSTR table, BSTR field, VARIANT_BOOL* required,
                                              VARIANT_BOOL* ok) {
    bool answer = required && *required != 0;
    bool result = IsFieldRequired(table, field, answer);
    put(required, answer);
    put(ok, result);
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetFieldInfo(BSTR field, VARIANT* info, VARIANT_BOOL* ok) {
    // The result is one flat array, with names at even positions and their values at odd ones.
    Out out(info);
    put(ok, GetFieldInfo(field, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_GetFieldValue(BSTR field, VARIANT* value, VARIANT_BOOL* ok) {
    Out out(value);
    put(ok, GetFieldValue(field, out.get()));
    return S_OK;
}
HRESULT CProjectDatabase::raw_Ping(VARIANT_BOOL* result) {
    put(result, Ping());
    return S_OK;
}

// The reads by position do not clear the error flag; an engine failure is recorded and answered
// with 1, leaving the out values unset.
HRESULT CProjectDatabase::raw_GetFieldCount(short* count, VARIANT_BOOL* ok) {
    // Having no current recordset is an ordinary answer: ok false with S_OK. Since an engine
    // failure leaves ok unset, callers must look at the HRESULT before they read ok or the value.
    CDaoRecordset* rs = currentRecordset();
    if (!rs) {
        put(ok, false);
        return S_OK;
    }
    try {
        // The engine is asked before either out value is written, so a throw leaves both as the
        // caller had them.
        short n = rs->GetFieldCount();
        if (count) *count = n;
        put(ok, true);
        return S_OK;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return S_FALSE;
    }
}
HRESULT CProjectDatabase::raw_GetFieldName(short position, BSTR* name, VARIANT_BOOL* ok) {
    CDaoRecordset* rs = currentRecordset();
    if (!rs) {
        put(ok, false);
        return S_OK;
    }
    try {
        CDaoFieldInfo info;
        // The primary information already includes the name, so nothing more is requested.
        // Positions count from 0.
        rs->GetFieldInfo(position, info, AFX_DAO_PRIMARY_INFO);
        if (name) *name = info.m_strName;
        put(ok, true);
        return S_OK;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return S_FALSE;
    }
}
HRESULT CProjectDatabase::raw_GetFieldValueAt(short position, VARIANT* value, VARIANT_BOOL* ok) {
    CDaoRecordset* rs = currentRecordset();
    if (!rs) {
        put(ok, false);
        return S_OK;
    }
    try {
        // The cast selects the overload that takes a position, as GetFieldValue can also look a
        // field up by name. The value is held in v until the read has succeeded, so a failure
        // leaves the caller's VARIANT as it was.
        COleVariant v = rs->GetFieldValue(static_cast<int>(position));
        if (value) *value = v;
        put(ok, true);
        return S_OK;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return S_FALSE;
    }
}
HRESULT CProjectDatabase::raw_GetLastError(long* code, BSTR* description) {
    // Reads the stored error without clearing it, so repeated calls agree. Members such as
    // QueryRows and CreateTable call ClearError on entry; the error has to be fetched before the
    // next such operation. Either pointer may be null.
    if (code) *code = lLastErrorCode;
    if (description) *description = sLastErrorDescription;
    return S_OK;
}
