#include "database/tables/row_support.h"

#include <algorithm>
#include <cstring>

#include "database/ProjectDatabase.h"
#include "host/db_errors.h"
#include "host/geometry_utils.h"

namespace qv::rows {

namespace {

WriteObserver writeObserver = nullptr;
void* writeObserverContext = nullptr;

// Records an error of our own unless the database object already recorded the failure.
void recordFailure(CProjectDatabase* db, long code, const CString& description) {
    if (db->HasError()) return;
    db->RecordDaoError(CDaoException(code, description));
}

}  // namespace

ColumnMap::ColumnMap(std::initializer_list<const char*> names) {
    names_.reserve(names.size());
    for (const char* name : names) names_.emplace_back(name);
}

int ColumnMap::check(std::size_t position, const CString& name, std::uint64_t fields) const {
    if (position >= lastSeen_.size()) {
        lastSeen_.resize(position + 1, -2);
        seenIn_.resize(position + 1, 0);
        unknown_.resize(position + 1);
    }
    const std::string& text = name.str();
    int found = lastSeen_[position];
    // A name that was no column at this position last time is none now (a table's own fields
    // that the class does not hold come in every row transfer of a walk).
    if (found == -1 && qv::sameBytes(unknown_[position], text)) {
        seenIn_[position] = fields;
        return -1;
    }
    found = -1;
    for (std::size_t column = 0; column < names_.size(); ++column) {
        if (names_[column] == text) {
            found = static_cast<int>(column);
            break;
        }
    }
    if (found < 0) unknown_[position] = text;
    lastSeen_[position] = found;
    seenIn_[position] = fields;
    wholeList_ = 0;  // columnsOf checks the whole list again
    return found;
}

long longOf(const VARIANT& value) { return variantToLong(value); }

double doubleOf(const VARIANT& value) { return variantToDouble(value); }

void loadText(CString& member, const VARIANT& value) {
    variantToString(member, value);
    member.TrimRight();
}

void loadText(CString& member, bool& isNull, const VARIANT& value) {
    isNull = isAbsentValue(value);
    if (isNull) {
        member.Empty();
        return;
    }
    loadText(member, value);
}


void RowWriter::add(const char* name, VARIANT value) {
    pairs_.push_back(COleVariant(name));
    pairs_.push_back(std::move(value));
}

void RowWriter::addLong(const char* name, long value) { add(name, makeLongVariant(value)); }
void RowWriter::addDouble(const char* name, double value) { add(name, COleVariant(value)); }
void RowWriter::addText(const char* name, const CString& value) { add(name, COleVariant(value)); }
void RowWriter::addYesNo(const char* name, bool value) {
    add(name, COleVariant(static_cast<short>(value ? -1 : 0), VT_I2));
}

namespace {
VARIANT nullValue() {
    VARIANT v;
    v.vt = VT_NULL;
    return v;
}
}  // namespace

void RowWriter::addLong(const char* name, long value, bool isNull) {
    isNull ? add(name, nullValue()) : addLong(name, value);
}
void RowWriter::addDouble(const char* name, double value, bool isNull) {
    isNull ? add(name, nullValue()) : addDouble(name, value);
}
void RowWriter::addText(const char* name, const CString& value, bool isNull) {
    isNull ? add(name, nullValue()) : addText(name, value);
}
void RowWriter::addYesNo(const char* name, bool value, bool isNull) {
    isNull ? add(name, nullValue()) : addYesNo(name, value);
}

VARIANT RowWriter::transfer() const {
    VARIANT result;
    result.vt = VT_ARRAY | VT_VARIANT;
    result.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(pairs_.size()));
    std::copy(pairs_.begin(), pairs_.end(), result.parray->data.begin());
    return result;
}

VARIANT longKey(long value) { return makeLongVariant(value); }
VARIANT textKey(const CString& value) { return makeTextVariant(value); }

bool openTable(CProjectDatabase* db, const TableRef& table, const char* index,
               bool recordFailureToo) {
    if (db == nullptr) return false;
    if (db->IsTableCurrent(table.table, index)) return true;
    const bool opened = db->OpenTable(table.table, index ? index : "");
    if (opened && db->GetCurrentTableName() == table.table) return true;
    if (recordFailureToo) {
        recordFailure(db, daoerrors::kObjectNotFound,
                      CString("The table '") + table.table + "' could not be opened.");
    }
    return false;
}

namespace {
// The failure last reported, so that the same failure met again by the next find of one caller
// (a key, then its default) is printed once; a find or move that works forgets it.
struct Reported {
    CProjectDatabase* db = nullptr;
    long code = 0;
    CString description;
} lastReported;

unsigned long readFailures = 0;

// A find or move that failed because the database did (a damaged catalog, a dropped table or
// column, a lock held too long), not because there is no such row, is reported here, so that a
// user can tell a missing row from a broken file; the caller's own message follows.
bool reportFailure(CProjectDatabase* db, bool succeeded) {
    if (succeeded) {
        lastReported = Reported{};
        return true;
    }
    DatabaseError error;
    if (db == nullptr || !recordDatabaseError(db, &error) || error.code == daoerrors::kNoCurrentRecord)
        return false;
    ++readFailures;
    if (lastReported.db == db && lastReported.code == error.code && lastReported.description == error.description)
        return false;
    lastReported = Reported{db, error.code, error.description};
    reportDatabaseError(db);
    return false;
}

RecordTarget target(const RowLoader& loader) {
    return RecordTarget(loader.visit, const_cast<RowLoader*>(&loader));
}
}  // namespace

unsigned long readFailureCount() { return readFailures; }

bool findRow(CProjectDatabase* db, const TableRef& table, const char* index, const VARIANT& key,
             const RowLoader& row) {
    const bool found =
        reportFailure(db, openTable(db, table, index, false) && db->Seek(key, target(row)));
    return found;
}

bool findRow(CProjectDatabase* db, const TableRef& table, const char* index, const VARIANT& key1,
             const VARIANT& key2, const RowLoader& row) {
    const bool found =
        reportFailure(db, openTable(db, table, index, false) && db->Seek2(key1, key2, target(row)));
    return found;
}

void setIndex(CProjectDatabase* db, const TableRef& table, const CString& index) {
    openTable(db, table, index, false);
}

bool moveRow(CProjectDatabase* db, const TableRef& table, Move move, const RowLoader& loader) {
    if (!openTable(db, table, nullptr, false)) return false;
    const RecordTarget row = target(loader);
    bool moved = false;
    switch (move) {
        case Move::First:
            moved = db->MoveFirst(row);
            break;
        case Move::Next:
            moved = db->Move(1, row);
            break;
        case Move::Last:
            moved = db->MoveLast(row);
            break;
    }
    // A move that failed for a reason other than the end of the table (a lock held too long, a
    // damaged file, a record that cannot be read) is reported, once; the recordset is left at the
    // end of the walk.
    return reportFailure(db, moved);
}

bool atEOF(CProjectDatabase* db, const TableRef& table) {
    return !openTable(db, table, nullptr, false) || db->IsEOF();
}

bool atBOF(CProjectDatabase* db, const TableRef& table) {
    return !openTable(db, table, nullptr, false) || db->IsBOF();
}

bool writeRow(CProjectDatabase* db, const TableRef& table, bool addNew, bool edit, long ixEdit,
              const RowWriter& values, VARIANT& stored) {
    if (db == nullptr || (!addNew && !edit)) return false;
    if (!openTable(db, table, table.keyIndex, true)) return false;
    const VARIANT transfer = values.transfer();
    if (writeObserver) writeObserver(table.table, transfer, writeObserverContext);
    if (addNew) return db->AddNewRecord(transfer, false, stored);
    if (!db->Seek(longKey(ixEdit), RecordTarget::none())) {
        recordFailure(db, daoerrors::kRecordDeleted,
                      CString("The record being edited in '") + table.table +
                          "' no longer exists.");
        return false;
    }
    return db->EditRecord(transfer, stored);
}

bool deleteRow(CProjectDatabase* db, const TableRef& table, long key) {
    if (db == nullptr) return false;
    if (!openTable(db, table, table.keyIndex, true)) return false;
    return db->Seek(longKey(key), RecordTarget::none()) && db->DeleteRecord();
}

void fieldValue(CProjectDatabase* db, const TableRef& table, bool loaded, long key,
                const CString& column, VARIANT* out) {
    if (db == nullptr || out == nullptr) return;
    out->clear();
    out->vt = VT_NULL;
    if (!loaded || !openTable(db, table, nullptr, false)) return;
    // The recordset is shared with every object of this table: read from this object's own
    // record, seeking it again when another object moved the table elsewhere.
    VARIANT currentKey;
    if (!db->GetFieldValue(table.keyIndex, currentKey) || variantToLong(currentKey) != key ||
        currentKey.vt == VT_NULL) {
        if (!openTable(db, table, table.keyIndex, false) ||
            !db->Seek(longKey(key), RecordTarget::none()))
            return;
    }
    if (!db->GetFieldValue(column, *out)) {
        out->clear();
        out->vt = VT_NULL;
    }
}

void setWriteObserver(WriteObserver observer, void* context) {
    writeObserver = observer;
    writeObserverContext = context;
}

}  // namespace qv::rows
