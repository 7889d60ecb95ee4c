// What every table-row class shares: reading a row transfer into members by column, building the
// row transfer of an Update, and the cursor steps on the project database. The row classes
// (tblXxx.h, generated from tables.py) hold the members; everything that talks to the database
// goes through the functions here, so that each step checks that its own table is the current
// one before it seeks, moves, reads or writes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/ui/cstring.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/variant.h"

class CProjectDatabase;

namespace qv::rows {

// A row class's table and its primary-key index (always named after the key column).
struct TableRef {
    const char* table;
    const char* keyIndex;
};

// The column names of a row class in column order. Maps the fields of a row transfer to column
// positions: exact names (case included); names that match no column map to -1. Transfers read
// from the database come in the table's field order, so the map remembers, per position, the
// column it found there last time and checks that one first. Under a recordset's id of its list
// of fields (fields, not 0), a position checked once under that id is not checked again.
class ColumnMap {
public:
    ColumnMap(std::initializer_list<const char*> names);

    int find(std::size_t position, const CString& name, std::uint64_t fields = 0) const {
        if (position < lastSeen_.size()) {
            if (fields != 0 && seenIn_[position] == fields) return lastSeen_[position];
            const int last = lastSeen_[position];
            if (last >= 0 && qv::sameBytes(names_[static_cast<std::size_t>(last)], name.str())) {
                seenIn_[position] = fields;
                return last;
            }
        }
        return check(position, name, fields);
    }
    // The columns of a whole list of count fields (-1 for a field of no column), by position;
    // nameAt(position) gives a field's name. Under the id of a list (fields, not 0) seen whole
    // before, no name is looked at. Valid until the map is asked again.
    template <class NameAt>
    const int* columnsOf(std::uint64_t fields, std::size_t count, NameAt&& nameAt) const {
        if (fields == 0 || fields != wholeList_ || lastSeen_.size() < count) {
            wholeList_ = 0;
            for (std::size_t i = 0; i < count; ++i) find(i, nameAt(i), fields);
            wholeList_ = fields;
        }
        return lastSeen_.data();
    }
    std::size_t size() const { return names_.size(); }
    const char* name(std::size_t column) const { return names_[column].data(); }

private:
    int check(std::size_t position, const CString& name, std::uint64_t fields) const;
    std::vector<std::string_view> names_;
    mutable std::vector<int> lastSeen_;  // -1: the name was no column (kept in unknown_); -2: none yet
    mutable std::vector<std::uint64_t> seenIn_;  // the list of fields of lastSeen_, or 0
    mutable std::uint64_t wholeList_ = 0;        // a list whose every position is in lastSeen_
    mutable std::vector<std::string> unknown_;   // the name of no column last seen at a position
};

// Calls f(column, value) for every (name, value) pair of a row transfer whose name is a column of
// the map. A VARIANT that holds no array gives no pairs.
template <class F>
void forEachField(const VARIANT& row, const ColumnMap& columns, F&& f) {
    if (!(row.vt & VT_ARRAY) || row.parray == nullptr || row.parray->bounds.empty()) return;
    const std::vector<VARIANT>& data = row.parray->data;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data[i].vt != VT_BSTR) continue;
        const int column = columns.find(i / 2, data[i].bstrVal);
        if (column >= 0) f(column, data[i + 1]);
    }
}

// Where a find or move loads the record it reaches: straight into a row class's members, with no
// row transfer built. columns maps the table's fields to the class's columns (a field of no
// column is skipped); visit (given the loader as its context) sets the member of each field's
// column from its value. A row class makes its loader with of<>, so that its loadColumn is
// called from the visitor's own loop over the record.
struct RowLoader {
    const ColumnMap& columns;
    void* self;
    CDaoRecordset::RecordVisitor visit;

    template <class Row, void (Row::*Load)(int column, const VARIANT& value)>
    static RowLoader of(const ColumnMap& columns, Row* self);
};

template <class Row, void (Row::*Load)(int column, const VARIANT& value)>
void loadRecordInto(void* context, const CDaoRecordset& recordset, std::uint64_t fields,
                    const VARIANT* values, int count) {
    const RowLoader& loader = *static_cast<const RowLoader*>(context);
    const int* columns = loader.columns.columnsOf(
        fields, static_cast<std::size_t>(count), [&recordset](std::size_t position) -> const CString& {
            return recordset.GetFieldName(static_cast<int>(position));
        });
    Row* row = static_cast<Row*>(loader.self);
    for (int i = 0; i < count; ++i)
        if (columns[i] >= 0) (row->*Load)(columns[i], values[i]);
}

template <class Row, void (Row::*Load)(int column, const VARIANT& value)>
RowLoader RowLoader::of(const ColumnMap& columns, Row* self) {
    return {columns, self, &loadRecordInto<Row, Load>};
}

// Loading one value into a member, converted by the member's type whatever type the value has.
// The nullable forms set the NULL flag (and store 0, false or an empty text) for an empty or
// NULL value; the plain forms load a NULL as 0, false or an empty text. Texts are right-trimmed;
// a yes/no is true only for -1. The value of the member's own type (as the database object reads
// a field of that type) is taken inline.
long longOf(const VARIANT& value);      // variantToLong
double doubleOf(const VARIANT& value);  // variantToDouble
inline bool isAbsentValue(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_NULL; }
inline void loadLong(long& member, const VARIANT& value) {
    member = value.vt == VT_I4 ? static_cast<long>(value.lVal) : longOf(value);
}
inline void loadLong(long& member, bool& isNull, const VARIANT& value) {
    isNull = isAbsentValue(value);
    if (isNull)
        member = 0;
    else
        loadLong(member, value);
}
inline void loadDouble(double& member, const VARIANT& value) {
    member = value.vt == VT_R8 ? value.dblVal : doubleOf(value);
}
inline void loadDouble(double& member, bool& isNull, const VARIANT& value) {
    isNull = isAbsentValue(value);
    if (isNull)
        member = 0.0;
    else
        loadDouble(member, value);
}
void loadText(CString& member, const VARIANT& value);
void loadText(CString& member, bool& isNull, const VARIANT& value);
inline void loadYesNo(bool& member, const VARIANT& value) {
    member = value.vt == VT_BOOL ? value.boolVal != 0 : longOf(value) == -1;
}
inline void loadYesNo(bool& member, bool& isNull, const VARIANT& value) {
    isNull = isAbsentValue(value);
    member = false;
    if (!isNull)
        loadYesNo(member, value);
}

// The (name, value) pairs of an Update: long as VT_I4, double as VT_R8, text as VT_BSTR, yes/no
// as VT_I2 -1 or 0, and a column whose NULL flag is set as VT_NULL.
class RowWriter {
public:
    void addLong(const char* name, long value);
    void addLong(const char* name, long value, bool isNull);
    void addDouble(const char* name, double value);
    void addDouble(const char* name, double value, bool isNull);
    void addText(const char* name, const CString& value);
    void addText(const char* name, const CString& value, bool isNull);
    void addYesNo(const char* name, bool value);
    void addYesNo(const char* name, bool value, bool isNull);

    bool empty() const { return pairs_.empty(); }
    // The pairs as a row transfer (a one-dimensional array from 0).
    VARIANT transfer() const;

private:
    void add(const char* name, VARIANT value);
    std::vector<VARIANT> pairs_;
};

// The key of a seek.
VARIANT longKey(long value);
VARIANT textKey(const CString& value);

// Makes the table current (with the index when one is named) and checks that it is; false when
// there is no database or the table did not become current. With recordFailure, a failure that
// the database object did not record itself is recorded.
bool openTable(CProjectDatabase* db, const TableRef& table, const char* index, bool recordFailure);

// How many finds and moves have failed for a reason of the database (not a missing row) since
// the program started; each such failure is reported on the command line as it happens. A caller
// compares the count before and after it reads a table to learn whether every row could be read.
unsigned long readFailureCount();

// Seek "=" on an index with one or two key parts; the found record loaded by the loader.
bool findRow(CProjectDatabase* db, const TableRef& table, const char* index, const VARIANT& key,
             const RowLoader& row);
bool findRow(CProjectDatabase* db, const TableRef& table, const char* index, const VARIANT& key1,
             const VARIANT& key2, const RowLoader& row);

void setIndex(CProjectDatabase* db, const TableRef& table, const CString& index);

enum class Move { First, Next, Last };
// Moves on the table in its current index and loads the record reached; false at the end, on an
// empty table, without a database or when the table could not be made current. A move that fails
// for a reason of the database ends the walk: atEOF answers true until the table moves again.
bool moveRow(CProjectDatabase* db, const TableRef& table, Move move, const RowLoader& row);
// True without a database or when the table cannot be made current, so that every walk ends.
bool atEOF(CProjectDatabase* db, const TableRef& table);
bool atBOF(CProjectDatabase* db, const TableRef& table);

// Writes the pairs: in add mode a new record, in edit mode the record of key ixEdit (a record
// that has vanished is an error, recorded in the database object). The record as stored is
// returned in stored. False when nothing was written.
bool writeRow(CProjectDatabase* db, const TableRef& table, bool addNew, bool edit, long ixEdit,
              const RowWriter& values, VARIANT& stored);
// Deletes the record of the key; false when it is not there or the delete failed.
bool deleteRow(CProjectDatabase* db, const TableRef& table, long key);
// One column of the object's own record (found again by its key), straight from the database;
// VT_NULL when the object holds no row or the read fails. Without a database out is untouched.
void fieldValue(CProjectDatabase* db, const TableRef& table, bool loaded, long key,
                const CString& column, VARIANT* out);

// Test hook: called with the table and the row transfer of every write that Update sends.
using WriteObserver = void (*)(const char* table, const VARIANT& values, void* context);
void setWriteObserver(WriteObserver observer, void* context);

}  // namespace qv::rows
