// The project database object: connection, open tables, records, errors and the lock-conflict
// retry rule.
#include "database/ProjectDatabase.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "database/ProjectDatabaseRows.h"
#include "platform/win/winapi.h"

namespace {
// The DAO numbers that mean another user holds a lock the write needs.
constexpr long kLockConflicts[] = {3009, 3046, 3158, 3164, 3186, 3187, 3188, 3189, 3202,
                                   3211, 3212, 3218, 3225, 3260, 3261, 3262, 3624};

// A function-local static, so the source exists from the first call on, whatever the order in
// which the program's other statics are set up. An empty source is the normal state and stands for
// std::rand.
qv::projectdb::RandomSource& randomSource() {
    static qv::projectdb::RandomSource source;
    return source;
}
}  // namespace

namespace qv::projectdb {
// Installs the source of the retry waits and returns the one it replaces, so that a caller can put
// the old one back afterwards. An empty source switches back to std::rand.
RandomSource setRandomSource(RandomSource source) {
    RandomSource previous = std::move(randomSource());
    randomSource() = std::move(source);
    return previous;
}
}  // namespace qv::projectdb

// More than a test: when the code is in the lock-conflict list, the calling thread sleeps before
// true is returned, so a retry loop can go straight on to its next attempt. An exception without
// error information counts as code 0, which is not in the list, and is not retried.
bool isRetryableDaoError(const CDaoException& e) {
    long code = e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0;
    for (long conflict : kLockConflicts) {
        if (code == conflict) {
            int r = randomSource() ? randomSource()() : std::rand();
            if (r < 0) r = -r;
            // The wait is 10 to 499 milliseconds: a random 1000 gives 1000 % 490 = 20, so 30 ms.
            // The spread keeps two users who met on one lock from retrying in step.
            Sleep(static_cast<DWORD>(10 + r % 490));
            return true;
        }
    }
    return false;
}

CProjectDatabase::CProjectDatabase() = default;

// The list owns its recordsets: makeTableCurrent creates them with new, and they are deleted here
// or in one of the close methods.
CProjectDatabase::~CProjectDatabase() {
    // Owners close first; recordsets still listed are only released (the file is untouched).
    for (CDaoRecordset* rs : openRecordsets) delete rs;
    openRecordsets.clear();
}

// --- errors ------------------------------------------------------------------------------------

bool CProjectDatabase::HasError() { return bError; }

// Drops only the flag. The code and description of the last error stay until the next one is
// recorded, so they mean something only while HasError is true.
void CProjectDatabase::ClearError() { bError = false; }

// An error counts as informative when it has a code or a description; a code of 0 with a text is
// recorded as it stands. In every case the error flag ends up set, so a caught exception passed
// here cannot go unnoticed by HasError.
void CProjectDatabase::RecordDaoError(const CDaoException& e) {
    if (e.m_pErrorInfo && (e.m_pErrorInfo->m_lErrorCode != 0 || !e.m_pErrorInfo->m_strDescription.IsEmpty())) {
        recordError(e.m_pErrorInfo->m_lErrorCode, e.m_pErrorInfo->m_strDescription);
    } else {
        // A failure without DAO information is recorded as the engine's reserved error.
        recordError(3000, "Reserved error; there is no message for this error.");
    }
}

void CProjectDatabase::recordError(long code, const CString& description) {
    bError = true;
    lLastErrorCode = code;
    sLastErrorDescription = description;
}

// --- connection --------------------------------------------------------------------------------

bool CProjectDatabase::IsOpen() { return database.IsOpen() && IsStatusValid(); }

// Gives the same answer as IsOpen; nothing is sent to the database to find out.
bool CProjectDatabase::IsConnected() { return IsOpen(); }

bool CProjectDatabase::IsStatusValid() {
    int status = database.GetStatus();
    return status == 0 || status == 1;
}

bool CProjectDatabase::CanUpdate() { return IsOpen() && database.CanUpdate(); }

// A closed database counts as read-only too, so this is the exact opposite of CanUpdate.
bool CProjectDatabase::IsReadOnly() { return !IsOpen() || !database.CanUpdate(); }

CString CProjectDatabase::GetName() { return IsOpen() ? database.GetName() : CString(); }

bool CProjectDatabase::Ping() { return true; }

// True does not by itself mean that the database is open: a file in use also answers true, with
// inUse set, no error recorded and no connection made. The caller has to look at inUse before it
// uses the tables.
bool CProjectDatabase::Open(const CString& path, bool& inUse) {
    ClearError();
    // Recordsets never outlive the connection they were opened on.
    if (database.IsOpen()) {
        CloseAllTables();
        // What was prepared belongs to the old connection, so it is dropped before that connection
        // closes.
        prepared.clear();
        database.Close();
    }
    inUse = false;
    try {
        database.Open(path, FALSE, FALSE, _T(""));
    } catch (const CDaoException& e) {
        if (e.m_pErrorInfo->m_lErrorCode == daoerrors::kFileInUse) {
            inUse = true;
            return true;
        }
        RecordDaoError(e);
        return false;
    }
    return true;
}

// The result tells three outcomes apart: the database's name when it opened, an empty string when
// the file was in use and the read-only attempt failed too, and the text *REPAIR* for any other
// failure. In both failure cases the error is recorded.
CString CProjectDatabase::OpenChecked(const CString& path, bool bExclusive, bool bReadOnly) {
    ClearError();
    if (database.IsOpen()) {
        CloseAllTables();
        prepared.clear();
        database.Close();
    }
    try {
        database.Open(path, bExclusive, bReadOnly, _T(""));
        return database.GetName();
    } catch (const CDaoException& e) {
        if (e.m_pErrorInfo->m_lErrorCode == daoerrors::kFileInUse) {
            try {
                // The second attempt keeps the exclusive setting but forces read-only, whatever
                // the caller asked for. After a success here CanUpdate decides whether writes are
                // possible, not the bReadOnly that was passed in.
                database.Open(path, bExclusive, TRUE, _T(""));
                return database.GetName();
            } catch (const CDaoException& again) {
                RecordDaoError(again);
                return CString();
            }
        }
        database.Close();
        RecordDaoError(e);
        return CString("*REPAIR*");
    }
}

bool CProjectDatabase::Close() {
    // The error of a failed open stays pending through Close, so that the caller can still
    // report it after closing (the repair path closes before it reports).
    bool pending = bError;
    CloseAllTables();
    // CloseAllTables clears the error flag, so the saved value is put back right after it. The
    // code and description were not touched and still belong to that flag.
    bError = pending;
    prepared.clear();
    if (database.IsOpen()) {
        try {
            database.Close();
        } catch (const CDaoException&) {
            // The failure is told by the result alone; the error state keeps what was pending
            // before the close.
            return false;
        }
    }
    return true;
}

bool CProjectDatabase::CreateDatabase(const CString& path) {
    try {
        // The new file is made through a database object of its own, so the connection and open
        // tables of this object are left as they are.
        CDaoDatabase created;
        created.Create(path, dbLangGeneral, 0);
        created.Close();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

// Works on files by path and does not use this object's connection; only the error state is shared
// with it.
bool CProjectDatabase::CompactDatabase(const CString& source, const CString& destination) {
    ClearError();
    try {
        CDaoWorkspace::CompactDatabase(source, destination, dbLangGeneral, 0);
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

// --- tables ------------------------------------------------------------------------------------

namespace {
// A null or closed recordset gives an empty name, so searches by table name pass over it instead
// of asking a closed recordset for its name.
CString tableOf(CDaoRecordset* rs) { return rs && rs->IsOpen() ? rs->GetName() : CString(); }
}  // namespace

// The current table is by convention the front of openRecordsets. Null means that there is none:
// the last request for a table failed, the database is closed, the list is empty, or the front
// recordset is closed. Reads, moves and seeks go through here, so they share these conditions.
CDaoRecordset* CProjectDatabase::currentRecordset() {
    if (bCurrentLost || !database.IsOpen() || openRecordsets.empty()) return nullptr;
    CDaoRecordset* rs = openRecordsets.front();
    return rs->IsOpen() ? rs : nullptr;
}

bool CProjectDatabase::HasCurrentTable() { return currentRecordset() != nullptr; }

// Looks at the list alone, so it can be false while HasCurrentTable is false too, for example
// after a failed request for another table.
bool CProjectDatabase::IsTableCacheEmpty() { return openRecordsets.empty(); }

CString CProjectDatabase::GetCurrentTableName() {
    CDaoRecordset* rs = currentRecordset();
    return rs ? rs->GetName() : CString();
}

CString CProjectDatabase::GetCurrentIndex() {
    CDaoRecordset* rs = currentRecordset();
    return rs ? rs->GetCurrentIndex() : CString();
}

// Swaps the table found with the front one instead of shifting the list: with A, B, C open, a
// request for C leaves C, B, A. The recordsets stay open, each with its own index and position, so
// going back to a table needs no new open.
CDaoRecordset* CProjectDatabase::findRecordsetToFront(const CString& table) {
    if (openRecordsets.empty()) return nullptr;
    if (tableOf(openRecordsets.front()) == table) return openRecordsets.front();
    for (std::size_t i = 1; i < openRecordsets.size(); ++i) {
        if (tableOf(openRecordsets[i]) == table) {
            std::swap(openRecordsets[0], openRecordsets[i]);
            return openRecordsets.front();
        }
    }
    return nullptr;
}

// Reuses the open recordset of the table or opens one and puts it in front. The recordset enters
// the list only after it is open and its locking mode is set, so a failure leaves nothing
// half-open behind.
bool CProjectDatabase::makeTableCurrent(const CString& table) {
    if (findRecordsetToFront(table)) {
        // An earlier failed request may have set the flag while this table stayed in the list;
        // without the reset the table would be in front but still treated as lost.
        bCurrentLost = false;
        return true;
    }
    auto* rs = new CDaoRecordset(&database);
    try {
        rs->Open(dbOpenTable, table, database.CanUpdate() ? 0 : dbReadOnly);
        // TRUE is pessimistic locking: the lock is taken at Edit, not first at Update. A conflict
        // with another user therefore usually shows before any field has been set.
        rs->SetLockingMode(TRUE);
    } catch (const CDaoException& e) {
        delete rs;
        RecordDaoError(e);
        // The table that was current before is not current any more: a seek, edit or delete
        // meant for the requested table must not reach it.
        bCurrentLost = true;
        return false;
    }
    openRecordsets.insert(openRecordsets.begin(), rs);
    bCurrentLost = false;
    return true;
}

// Makes the table current and then selects the index. An empty index leaves the one already
// selected, which may come from an earlier use of the same recordset. When selecting the index
// fails, the table is nevertheless the current one.
bool CProjectDatabase::OpenTable(const CString& table, const CString& index) {
    ClearError();
    if (!IsOpen()) return false;
    if (!makeTableCurrent(table)) return false;
    if (index.IsEmpty()) return true;
    CDaoRecordset* rs = openRecordsets.front();
    try {
        if (rs->GetCurrentIndex() != index) rs->SetCurrentIndex(index);
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
    return true;
}

// Lets a caller skip OpenTable when table and index are already in place. A null or empty index
// accepts whichever is selected. On true the error is cleared, just as OpenTable would have done;
// on false it is left alone, since the caller still has to open the table.
bool CProjectDatabase::IsTableCurrent(const char* table, const char* index) {
    if (!IsOpen()) return false;
    CDaoRecordset* rs = currentRecordset();
    if (rs == nullptr || !rs->IsTableNamed(table)) return false;
    if (index != nullptr && *index != '\0' && !rs->IsCurrentIndex(index)) return false;
    ClearError();
    return true;
}

// A table that is not open is passed over without an error. When the closed table was the front
// one, the next in the list moves up and becomes current, so a caller that goes on working should
// open its table again.
void CProjectDatabase::CloseTable(const CString& table) {
    for (std::size_t i = 0; i < openRecordsets.size(); ++i) {
        CDaoRecordset* rs = openRecordsets[i];
        if (tableOf(rs) == table) {
            if (rs->IsOpen()) rs->Close();
            delete rs;
            openRecordsets.erase(openRecordsets.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// False without an error when there is no current table, which includes the state after a failed
// request: the front recordset is then another table and must not be closed in its place. After a
// close, the next recordset in the list is current.
bool CProjectDatabase::CloseCurrentTable() {
    ClearError();
    if (!HasCurrentTable()) return false;
    CDaoRecordset* rs = openRecordsets.front();
    if (rs->IsOpen()) rs->Close();
    delete rs;
    openRecordsets.erase(openRecordsets.begin());
    return true;
}

// Closes from the front and takes each recordset off the list only after it has closed. If one
// fails, it and those behind it stay listed and owned, and the result is false with no error
// recorded.
bool CProjectDatabase::CloseAllTables() {
    ClearError();
    while (!openRecordsets.empty()) {
        CDaoRecordset* rs = openRecordsets.front();
        try {
            if (rs->IsOpen()) rs->Close();
        } catch (const CDaoException&) {
            return false;
        }
        delete rs;
        openRecordsets.erase(openRecordsets.begin());
    }
    bCurrentLost = false;
    return true;
}

// --- positioning and reading -------------------------------------------------------------------

namespace {
// The elements of row when it is a row transfer as the database object makes them (a vector of
// VARIANTs from 0, unlocked, of name and value pairs); null otherwise.
std::vector<VARIANT>* transferPairs(VARIANT& row) {
    // A locked array is refused because its elements may be in use elsewhere. The even size is
    // needed because the elements are read as pairs: 6 elements are 3 fields, while 5 could not be
    // split.
    if (row.vt != (VT_ARRAY | VT_VARIANT) || !row.parray || row.parray->locks != 0 ||
        row.parray->bounds.size() != 1 || row.parray->bounds[0].lLbound != 0)
        return nullptr;
    std::vector<VARIANT>& data = row.parray->data;
    return data.empty() || data.size() % 2 != 0 ? nullptr : &data;
}
}  // namespace

bool CProjectDatabase::GetCurrentRecord(VARIANT& row) { return readCurrent(row); }

// Clears the error first, so after a false HasError tells a failed read from the plain lack of a
// current record.
bool CProjectDatabase::readCurrent(RecordTarget row) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    return rs && readRecord(*rs, row);
}

// Serves two kinds of target: a visitor that is called on the record, and a row that is filled
// with name and value pairs. A target may have either or both. Standing before the first or after
// the last record gives false without an error, which is how a walk ends. It clears no error
// itself; its callers do that.
bool CProjectDatabase::readRecord(CDaoRecordset& rs, RecordTarget row) {
    try {
        if (rs.IsBOF() || rs.IsEOF()) return false;
        if (row.visit()) rs.VisitRecord(row.visit(), row.context());
        if (!row.row()) return true;
        VARIANT& out = *row.row();
        // A walk passes the same row transfer again: when it holds this table's names, they
        // stay, and each value is read into its element, reusing the element's text buffer.
        std::vector<VARIANT>* pairs = transferPairs(out);
        // When the row comes from another table or has another shape, the names do not match and
        // the row is built anew below.
        if (pairs && rs.GetNamedFieldValues(pairs->data(), pairs->size() / 2)) return true;
        short n = rs.GetFieldCount();
        // Each name is written into its element in place (no VARIANT made and moved per field).
        std::vector<VARIANT> elements(static_cast<std::size_t>(n) * 2);
        for (short i = 0; i < n; ++i) {
            VARIANT& name = elements[static_cast<std::size_t>(i) * 2];
            name.vt = VT_BSTR;
            name.bstrVal = rs.GetFieldName(i);
        }
        // Starts at element 1 and steps by 2, so the values fall between the names: 3 fields give
        // 6 elements, names at 0, 2 and 4, values at 1, 3 and 5.
        if (n > 0) rs.GetFieldValues(&elements[1], 2);
        out = qv::projectdb::makeArray(std::move(elements));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

// The common end of all seeks: looks for an exact match on the selected index and reads the record
// found. No current table, no index and no match all give false without an error; only an engine
// failure sets one. The keys are changed in place, so callers pass copies of their own.
bool CProjectDatabase::seekKeys(COleVariant* keys, int count, RecordTarget row) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    // An empty text is stored as one blank (SetFieldValues): a seek for it looks for what was
    // stored, not for NULL.
    for (int i = 0; i < count; ++i)
        if (keys[i].vt == VT_BSTR && keys[i].bstrVal.IsEmpty()) keys[i] = COleVariant(" ");
    try {
        if (rs->GetCurrentIndex().IsEmpty()) return false;
        if (!rs->Seek(_T("="), keys, static_cast<WORD>(count))) return false;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
    return readCurrent(row);
}

bool CProjectDatabase::Seek(const VARIANT& key, RecordTarget row) {
    COleVariant keys[1] = {COleVariant(key)};
    return seekKeys(keys, 1, row);
}

bool CProjectDatabase::Seek2(const VARIANT& key1, const VARIANT& key2, RecordTarget row) {
    COleVariant keys[2] = {COleVariant(key1), COleVariant(key2)};
    return seekKeys(keys, 2, row);
}

bool CProjectDatabase::Seek3(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                             VARIANT& row) {
    COleVariant keys[3] = {COleVariant(key1), COleVariant(key2), COleVariant(key3)};
    return seekKeys(keys, 3, row);
}

// Only the first count keys are used; the others are ignored, whatever they hold. A count outside
// 1 to 10 gives false without an error.
bool CProjectDatabase::SeekN(const VARIANT& key1, const VARIANT& key2, const VARIANT& key3,
                             const VARIANT& key4, const VARIANT& key5, const VARIANT& key6,
                             const VARIANT& key7, const VARIANT& key8, const VARIANT& key9,
                             const VARIANT& key10, int count, VARIANT& row) {
    if (count < 1 || count > 10) {
        ClearError();
        return false;
    }
    const VARIANT* all[10] = {&key1, &key2, &key3, &key4, &key5, &key6, &key7, &key8, &key9, &key10};
    COleVariant keys[10];
    for (int i = 0; i < count; ++i) keys[i] = *all[i];
    return seekKeys(keys, count, row);
}

bool CProjectDatabase::moveToEnd(bool first, RecordTarget row) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        // Both ends at once means an empty table, where a move would raise an error. It is
        // answered by false with no error, so that a walk over no records simply does not start.
        if (rs->IsEOF() && rs->IsBOF()) return false;
        if (first)
            rs->MoveFirst();
        else
            rs->MoveLast();
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
    return readRecord(*rs, row);
}

bool CProjectDatabase::MoveFirst(RecordTarget row) { return moveToEnd(true, row); }

bool CProjectDatabase::MoveLast(RecordTarget row) { return moveToEnd(false, row); }

// Steps n records forward, or back when n is negative, and reads the one reached. A step of 0
// reads nothing and gives false. A step past the last record also gives false without an error,
// and a further step forward is then stopped before it reaches the engine.
bool CProjectDatabase::Move(long n, RecordTarget row) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        if (n == 0 || (n > 0 && rs->IsEOF()) || (n < 0 && rs->IsBOF())) return false;
        rs->Move(n);
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
    return readRecord(*rs, row);
}

// Without a current table both IsEOF and IsBOF are true, so a loop that runs until the end stops
// at once.
bool CProjectDatabase::IsEOF() {
    CDaoRecordset* rs = currentRecordset();
    return rs ? rs->IsEOF() != 0 : true;
}

bool CProjectDatabase::IsBOF() {
    CDaoRecordset* rs = currentRecordset();
    return rs ? rs->IsBOF() != 0 : true;
}

// The value is set to NULL before anything can fail, so the caller does not see a leftover from an
// earlier read. A stored NULL looks the same in value; only the result tells it from a failure.
bool CProjectDatabase::GetFieldValue(const CString& field, VARIANT& value) {
    ClearError();
    value.clear();
    value.vt = VT_NULL;
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        rs->GetFieldValue(field, value);
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        value.clear();
        value.vt = VT_NULL;
        return false;
    }
}

bool CProjectDatabase::GetRecordCount(long& count) {
    ClearError();
    count = 0;
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        count = rs->GetRecordCount();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        count = 0;
        return false;
    }
}

// --- writing -----------------------------------------------------------------------------------

template <typename Attempt>
bool CProjectDatabase::writeWithRetries(Attempt attempt, bool recordOtherErrors) {
    CDaoRecordset* rs = openRecordsets.front();
    // Kept outside the loop because the exception ends with its catch block, while the last
    // conflict is reported after all attempts.
    std::optional<CDaoException> conflict;
    for (int i = 0; i < qv::projectdb::kMaxWriteAttempts; ++i) {
        try {
            return attempt(rs);
        } catch (const CDaoException& e) {
            try {
                // Leaves the edit or add that the failed attempt began, so that the next attempt
                // starts with no pending update. A failure to cancel is ignored: the first
                // exception is the one that decides what happens next.
                if (rs->GetEditMode() != dbEditNone) rs->CancelUpdate();
            } catch (const CDaoException&) {
            }
            if (isRetryableDaoError(e)) {
                conflict = e;
                continue;
            }
            if (recordOtherErrors) RecordDaoError(e);
            return false;
        }
    }
    // Every attempt met a lock: the caller can report who held it.
    RecordDaoError(*conflict);
    return false;
}

// --- transactions ------------------------------------------------------------------------------

bool CProjectDatabase::BeginReads() {
    if (!database.IsOpen()) return false;
    try {
        return database.BeginReads();
    } catch (const CDaoException&) {
        // The reads then go one by one, each reporting its own failure.
        return false;
    }
}

void CProjectDatabase::EndReads() { database.EndReads(); }

// Retries on lock conflicts by the same rule as the record writes, with the wait taken inside
// isRetryableDaoError. After a false no transaction was begun here and the error is recorded.
bool CProjectDatabase::BeginTransaction() {
    ClearError();
    if (!IsOpen()) return false;
    std::optional<CDaoException> conflict;
    for (int i = 0; i < qv::projectdb::kMaxWriteAttempts; ++i) {
        try {
            database.BeginTrans();
            return true;
        } catch (const CDaoException& e) {
            if (isRetryableDaoError(e)) {
                conflict = e;
                continue;
            }
            RecordDaoError(e);
            return false;
        }
    }
    RecordDaoError(*conflict);
    return false;
}

// After a failed commit the transaction is not left open on purpose: when retries are used up, or
// the error is of another kind, it is rolled back here. The caller must therefore not roll back
// again.
bool CProjectDatabase::CommitTransaction() {
    ClearError();
    if (!IsOpen()) return false;
    std::optional<CDaoException> failure;
    for (int i = 0; i < qv::projectdb::kMaxWriteAttempts; ++i) {
        try {
            database.CommitTrans();
            return true;
        } catch (const CDaoException& e) {
            failure = e;
            // Readers held the commit up: the transaction is still open, so wait and try again.
            if (database.InTransaction() && isRetryableDaoError(e)) continue;
            // Once the transaction is no longer open there is nothing left to commit, so even a
            // lock conflict ends the loop.
            break;
        }
    }
    if (database.InTransaction()) {
        try {
            database.Rollback();
        } catch (const CDaoException&) {
        }
    }
    // Recorded after the rollback, and from the commit's own exception, so the caller learns why
    // the commit failed even if the rollback failed too.
    RecordDaoError(*failure);
    return false;
}

// Clears no error, so that the one that made the caller give up stays pending.
bool CProjectDatabase::RollbackTransaction() {
    if (!IsOpen()) return false;
    try {
        database.Rollback();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::InTransaction() { return IsOpen() && database.InTransaction(); }

// Holds the database by reference, so the database object must outlive this one. When the begin
// fails, active stays false, and both Commit and the destructor leave the database alone.
ProjectTransaction::ProjectTransaction(CProjectDatabase& db) : database(db) {
    active = database.BeginTransaction();
}

// Leaving the scope without Commit, by an early return or an exception, undoes the writes made
// since the constructor.
ProjectTransaction::~ProjectTransaction() {
    if (active) database.RollbackTransaction();
}

bool ProjectTransaction::Commit() {
    if (!active) return false;
    // Set before the commit, because CommitTransaction rolls back by itself on failure; the
    // destructor must not roll back a second time. It also makes a second Commit answer false.
    active = false;
    return database.CommitTransaction();
}

namespace {
// True means refused, with the read-only error recorded as if the engine had raised it. The
// writers call it before the first attempt, so nothing is begun on a database that cannot be
// updated.
bool refuseReadOnly(CProjectDatabase& db) {
    if (db.CanUpdate()) return false;
    CDaoException e(daoerrors::kReadOnly, "Cannot update. Database or object is read-only.");
    db.RecordDaoError(e);
    return true;
}
}  // namespace

bool CProjectDatabase::AddNewRecord(const VARIANT& values, bool bInitRequired, VARIANT& row) {
    ClearError();
    if (!HasCurrentTable() || refuseReadOnly(*this)) return false;
    return writeWithRetries(
        [&](CDaoRecordset* rs) {
            rs->AddNew();
            // Runs before the caller's values are set, so that these replace the fillers and only
            // the fields the caller left out keep them.
            if (bInitRequired) InitRequiredTextFields(*rs);
            if (!SetFieldValues(values, *rs)) {
                rs->CancelUpdate();
                return false;
            }
            rs->Update();
            // After an add, DAO does not stand on the new record. The bookmark moves there, so
            // that the read below returns the new row, including values the engine filled in.
            rs->SetBookmark(rs->GetLastModifiedBookmark());
            return GetCurrentRecord(row);
        },
        true);
}

// Changes the record the current table stands on, so a seek or move must have placed it first. On
// success row holds the record as read back after the update, not the values passed in.
bool CProjectDatabase::EditRecord(const VARIANT& values, VARIANT& row) {
    ClearError();
    if (!HasCurrentTable() || refuseReadOnly(*this)) return false;
    return writeWithRetries(
        [&](CDaoRecordset* rs) {
            rs->Edit();
            if (!SetFieldValues(values, *rs)) {
                rs->CancelUpdate();
                return false;
            }
            rs->Update();
            return GetCurrentRecord(row);
        },
        true);
}

// Deletes the record the table stands on and does not move on, so the caller has to seek or move
// before it reads again. A failure other than a lock conflict gives false with no error recorded.
bool CProjectDatabase::DeleteRecord() {
    ClearError();
    if (!HasCurrentTable() || refuseReadOnly(*this)) return false;
    return writeWithRetries(
        [](CDaoRecordset* rs) {
            rs->Delete();
            return true;
        },
        false);
}

// Fills each required text or memo field so that the engine does not reject the new record for a
// NULL. The field's default is preferred, then an empty text where the field allows one, then a
// single blank: a required field with no default that refuses empty text gets " ". Other field
// types are left as they are.
void CProjectDatabase::InitRequiredTextFields(CDaoRecordset& recordset) {
    try {
        short n = recordset.GetFieldCount();
        CDaoFieldInfo info;
        for (short i = 0; i < n; ++i) {
            // The full level of information is asked for because the default value is not part of
            // the lower levels.
            recordset.GetFieldInfo(i, info, AFX_DAO_ALL_INFO);
            if ((info.m_nType != dbText && info.m_nType != dbMemo) || !info.m_bRequired) continue;
            if (!info.m_strDefaultValue.IsEmpty())
                recordset.SetFieldValue(info.m_strName, COleVariant(info.m_strDefaultValue));
            else if (info.m_bAllowZeroLength)
                recordset.SetFieldValue(info.m_strName, COleVariant(""));
            else
                recordset.SetFieldValue(info.m_strName, COleVariant(" "));
        }
    } catch (const CDaoException&) {
        // The add goes on; the required-field rule of the engine decides.
    }
}
