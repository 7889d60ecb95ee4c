// Shared helpers of the project database tests: temporary folders, VARIANT builders and a small
// fixture schema created through the field-definition array.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"

namespace pdbtest {

// Owns one folder from construction to destruction, so a path from file() is usable only while the
// object lives. Pass it by reference: the destructor of a copy would already delete the folder.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the unique suffix over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qvpdb-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal in ec instead of throwing out of the
        // destructor; the result is dropped.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline VARIANT T(const char* s) { return qv::projectdb::textVariant(s); }
inline VARIANT L(long n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(n);
    return v;
}
inline VARIANT I2(short n) {
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = n;
    return v;
}
inline VARIANT R(double d) {
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}
inline VARIANT B(bool b) {
    VARIANT v;
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so the bool is mapped and not cast, which would give 1.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
inline VARIANT E() { return VARIANT(); }
inline VARIANT N() {
    VARIANT v;
    v.vt = VT_NULL;
    return v;
}

inline VARIANT arr(std::vector<VARIANT> elements) {
    return qv::projectdb::makeArray(std::move(elements));
}

// A row transfer of (name, value) pairs.
inline VARIANT row(std::initializer_list<std::pair<const char*, VARIANT>> pairs) {
    std::vector<VARIANT> e;
    for (const auto& [name, value] : pairs) {
        e.push_back(T(name));
        e.push_back(value);
    }
    return arr(std::move(e));
}

// Copies the elements from the lower to the upper bound, both included, whatever the base of the
// array. A VARIANT that holds no valid array gives an empty vector, so check the size before
// indexing.
inline std::vector<VARIANT> elements(const VARIANT& v) {
    qv::projectdb::ArrayView a(v);
    std::vector<VARIANT> out;
    if (!a.valid()) return out;
    for (LONG i = a.lower(); i <= a.upper(); ++i) out.push_back(a.at(i));
    return out;
}

// The value of a named field in a row transfer; VT_ERROR when the name is absent.
inline VARIANT field(const VARIANT& rowTransfer, const char* name) {
    auto e = elements(rowTransfer);
    // Names sit at even places with their value right behind. Testing i + 1 < size() skips a name
    // without a value and, unlike size() - 1, can't wrap around when the array is empty.
    for (std::size_t i = 0; i + 1 < e.size(); i += 2)
        if (e[i].vt == VT_BSTR && e[i].bstrVal == name) return e[i + 1];
    VARIANT missing;
    missing.vt = VT_ERROR;
    return missing;
}

// The odd number marks a wrong type, so a comparison fails instead of reading an unrelated union
// member.
inline long longOf(const VARIANT& v) { return v.vt == VT_I4 ? v.lVal : -999999; }
inline std::string textOf(const VARIANT& v) { return v.vt == VT_BSTR ? v.bstrVal.str() : "<not text>"; }

// tblThing: a counter key, an ascending text index, a descending double index, and plain fields.
inline VARIANT thingDefinitions() {
    // Between the two markers come name, type word, a size for TEXT, required, default, and
    // optionally an index letter with its flags. Tests count on eight fields and four indexes
    // (ixThing, sName, iGroup, dValue).
    return arr({T("*RTLB*"), T("ixThing"), T("LONG"), B(false), E(), T("I"), B(true), B(true), T("*RTLE*"),
                T("*RTLB*"), T("sName"), T("TEXT"), L(50), B(false), E(), T("A"), B(false), T("*RTLE*"),
                T("*RTLB*"), T("iGroup"), T("LONG"), B(false), E(), T("A"), T("*RTLE*"),
                T("*RTLB*"), T("dValue"), T("REAL"), B(false), E(), T("D"), T("*RTLE*"),
                T("*RTLB*"), T("bFlag"), T("BOOL"), B(false), E(), T("*RTLE*"),
                T("*RTLB*"), T("sNote"), T("MEMO"), B(false), E(), T("*RTLE*"),
                T("*RTLB*"), T("cCost"), T("CURRENCY"), B(false), E(), T("*RTLE*"),
                T("*RTLB*"), T("tWhen"), T("DATE"), B(false), E(), T("*RTLE*")});
}

// A new database file with tblThing, open in db.
inline void createThingDatabase(CProjectDatabase& db, const std::string& path) {
    // A failed ASSERT returns from this function only; the caller goes on with a database that may
    // not be open.
    ASSERT_TRUE(db.CreateDatabase(path.c_str()));
    // Starts as true so that the false expected below must have been written by Open.
    bool inUse = true;
    ASSERT_TRUE(db.Open(path.c_str(), inUse));
    ASSERT_FALSE(inUse);
    ASSERT_TRUE(db.CreateTable("tblThing", thingDefinitions()));
    ASSERT_FALSE(db.HasError());
}

// Makes tblThing the current table as a side effect and returns the counter key read back from the
// stored row, or -999999 when there is none.
inline long addThing(CProjectDatabase& db, const char* name, long group, double value) {
    VARIANT stored;
    EXPECT_TRUE(db.OpenTable("tblThing", "ixThing"));
    EXPECT_TRUE(db.AddNewRecord(row({{"sName", T(name)}, {"iGroup", L(group)}, {"dValue", R(value)}}),
                                false, stored));
    return longOf(field(stored, "ixThing"));
}

inline long lastErrorCode(CProjectDatabase& db) {
    long code = 0;
    BSTR text;
    db.raw_GetLastError(&code, &text);
    return code;
}

// A temporary folder with a new project database holding tblThing, open in db.
struct ThingDatabase {
    // The order of the members matters: dir must exist before path is derived from it, and it is
    // destroyed after db.
    TempDir dir;
    std::string path = dir.file("qv_elec.qv");
    CProjectDatabase db;
    ThingDatabase() { createThingDatabase(db, path); }
    // Runs before the members are destroyed, so the file is closed by the time dir deletes the
    // folder.
    ~ThingDatabase() { db.Close(); }
};

}  // namespace pdbtest
