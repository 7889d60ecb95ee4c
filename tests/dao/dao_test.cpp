// The DAO stand-in against small fixture files: values by declared type, seeks and walks in index
// order, the error numbers, and that no statement is left part-way through its rows.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dao/dao.h"
#include "platform/dao/dao_internal.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/qvdao-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const char* name) const { return path + "/" + name; }
};

COleVariant text(const char* s) { return COleVariant(s); }
COleVariant null() {
    VARIANT v;
    v.vt = VT_NULL;
    return COleVariant(v);
}

CDaoFieldInfo fieldInfo(const char* name, short type, long size = 0, bool required = false,
                        long attributes = 0) {
    CDaoFieldInfo f;
    f.m_strName = name;
    f.m_nType = type;
    f.m_lSize = size;
    f.m_bRequired = required;
    f.m_lAttributes = attributes;
    f.m_bAllowZeroLength = type == dbText || type == dbMemo;
    return f;
}

CDaoIndexInfo indexInfo(const char* name, std::vector<std::pair<const char*, bool>> parts,
                        bool unique = false, bool primary = false) {
    CDaoIndexInfo i;
    i.m_strName = name;
    for (auto& [field, desc] : parts) {
        CDaoIndexFieldInfo p;
        p.m_strName = field;
        p.m_bDescending = desc;
        i.m_pFieldInfos.push_back(p);
    }
    i.m_nFields = static_cast<short>(i.m_pFieldInfos.size());
    i.m_bUnique = unique;
    i.m_bPrimary = primary;
    return i;
}

double numeric(const VARIANT& v) {
    switch (v.vt) {
        case VT_BOOL: return v.boolVal;
        case VT_UI1: return v.bVal;
        case VT_I2: return v.iVal;
        case VT_I4: return v.lVal;
        case VT_CY: return static_cast<double>(v.cyVal.int64);
        case VT_R4: return v.fltVal;
        case VT_R8: return v.dblVal;
        case VT_DATE: return v.date;
        default: return -12345;
    }
}

long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CDaoException& e) {
        return e.m_pErrorInfo->m_lErrorCode;
    }
    return 0;
}

// tblAll: one field of every type, a counter key, and indexes for the walks.
struct AllTypes {
    TempDir dir;
    std::string path = dir.file("fixture.qv");
    CDaoDatabase db;
    AllTypes() {
        db.Create(path.c_str());
        CDaoTableDef t(&db);
        t.Create("tblAll");
        CDaoFieldInfo fields[] = {
            fieldInfo("ix", dbLong, 0, false, dbAutoIncrField), fieldInfo("b", dbBoolean),
            fieldInfo("y", dbByte), fieldInfo("i", dbInteger), fieldInfo("l", dbLong),
            fieldInfo("c", dbCurrency), fieldInfo("f", dbSingle), fieldInfo("d", dbDouble),
            fieldInfo("t", dbDate), fieldInfo("s", dbText, 10), fieldInfo("m", dbMemo),
            fieldInfo("k", dbText, 20), fieldInfo("n", dbLong)};
        for (CDaoFieldInfo& f : fields) t.CreateField(f);
        CDaoIndexInfo indexes[] = {indexInfo("ix", {{"ix", false}}, true, true),
                                   indexInfo("k", {{"k", false}}),
                                   indexInfo("kn", {{"k", false}, {"n", true}}),
                                   indexInfo("nDesc", {{"n", true}})};
        for (CDaoIndexInfo& i : indexes) t.CreateIndex(i);
        t.Append();
    }
    void add(std::vector<std::pair<const char*, COleVariant>> values) {
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "tblAll");
        rs.AddNew();
        for (auto& [name, value] : values) rs.SetFieldValue(name, value);
        rs.Update();
    }
};

}  // namespace

TEST(DaoValues, ConvertedByTheDeclaredType) {
    struct Case {
        const char* field;
        COleVariant in;
        VARTYPE vt;
        double value;  // numeric value read back, or ignored for text
        const char* textValue;
    };
    COleVariant date;
    date.vt = VT_DATE;
    date.date = 45000.5;
    const Case cases[] = {
        {"b", COleVariant(short(-1)), VT_BOOL, -1, nullptr},
        {"b", COleVariant(5L), VT_BOOL, -1, nullptr},
        {"b", COleVariant(0L), VT_BOOL, 0, nullptr},
        {"y", COleVariant(200L), VT_UI1, 200, nullptr},
        {"i", text("123"), VT_I2, 123, nullptr},
        {"l", COleVariant(41.6), VT_I4, 42, nullptr},
        {"c", COleVariant(12.3456), VT_CY, 123456, nullptr},
        {"f", COleVariant(1.5), VT_R4, 1.5, nullptr},
        {"d", text("2.25"), VT_R8, 2.25, nullptr},
        {"t", date, VT_DATE, 45000.5, nullptr},
        {"s", COleVariant(17L), VT_BSTR, 0, "17"},
        {"m", text("a memo"), VT_BSTR, 0, "a memo"},
        {"l", null(), VT_NULL, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + qvVarTypeName(c.in.vt));
        AllTypes f;
        f.add({{c.field, c.in}});
        auto expectRead = [&](const VARIANT& v) {
            ASSERT_EQ(v.vt, c.vt);
            EXPECT_EQ(v.parray, nullptr);
            if (c.textValue) {
                EXPECT_EQ(v.bstrVal.str(), c.textValue);
            } else {
                EXPECT_TRUE(v.bstrVal.IsEmpty());
                if (c.vt != VT_NULL) {
                    EXPECT_DOUBLE_EQ(numeric(v), c.value);
                }
            }
        };
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        expectRead(rs.GetFieldValue(c.field));
        // A snapshot keeps the same value, and a value read into one that held a long text or an
        // array leaves nothing of them.
        CDaoRecordset snap(&f.db);
        snap.Open(dbOpenSnapshot, ("SELECT s, " + std::string(c.field) + ", m FROM tblAll").c_str());
        expectRead(snap.GetFieldValue(c.field));
        for (CDaoRecordset* from : {&rs, &snap}) {
            int index = 0;
            CDaoFieldInfo info;
            for (from->GetFieldInfo(index, info); info.m_strName != c.field;) from->GetFieldInfo(++index, info);
            VARIANT reused;
            reused.vt = VT_BSTR;
            reused.bstrVal = "a text longer than any short-string buffer holds";
            from->GetFieldValue(index, reused);
            expectRead(reused);
            COleVariant holder;
            holder.vt = VT_ARRAY | VT_VARIANT;
            holder.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
            from->GetFieldValue(c.field, holder);
            expectRead(holder);
        }
    }
}

TEST(DaoValues, YesNoIsStoredAsMinusOneAndStorageClassDoesNotDecideTheType) {
    AllTypes f;
    f.add({{"b", COleVariant(short(1))}, {"l", COleVariant(7L)}});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT b FROM tblAll", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), -1);
    sqlite3_finalize(s);
    // Another program stores a long as text: it still reads as a long.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE tblAll SET l = '42'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    COleVariant v = rs.GetFieldValue("l");
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 42);
}

TEST(DaoErrors, NumbersOfTheEngine) {
    AllTypes f;
    f.add({{"k", text("a")}, {"n", COleVariant(1L)}});
    TempDir other;
    std::string garbage = other.file("garbage.qv");
    FILE* g = fopen(garbage.c_str(), "w");
    fputs("not a database at all, not a database at all, not a database at all", g);
    fclose(g);
    struct Case {
        const char* name;
        std::function<void(CDaoRecordset&)> op;
        long code;
    };
    const Case cases[] = {
        {"edit past the end", [](CDaoRecordset& rs) { rs.MoveLast(); rs.MoveNext(); rs.Edit(); },
         daoerrors::kNoCurrentRecord},
        {"unknown field", [](CDaoRecordset& rs) { rs.GetFieldValue("nope"); }, daoerrors::kItemNotFound},
        {"unknown index", [](CDaoRecordset& rs) { rs.SetCurrentIndex("nope"); }, daoerrors::kItemNotFound},
        {"update without edit", [](CDaoRecordset& rs) { rs.Update(); }, daoerrors::kUpdateWithoutEdit},
        {"text longer than the field",
         [](CDaoRecordset& rs) { rs.AddNew(); rs.SetFieldValue("s", text("12345678901")); },
         daoerrors::kFieldTooSmall},
        {"text into a long", [](CDaoRecordset& rs) { rs.AddNew(); rs.SetFieldValue("l", text("abc")); },
         daoerrors::kConversionError},
        {"counter written", [](CDaoRecordset& rs) { rs.AddNew(); rs.SetFieldValue("ix", COleVariant(9L)); },
         3164},
        {"seek without an index", [](CDaoRecordset& rs) { COleVariant k(1L); rs.Seek("=", &k); },
         daoerrors::kNoCurrentIndex},
        {"seek with too many parts",
         [](CDaoRecordset& rs) {
             rs.SetCurrentIndex("k");
             COleVariant a("a"), b(1L);
             rs.Seek("=", &a, &b);
         },
         daoerrors::kInvalidArgument},
        {"zero-length text where none is allowed",
         [](CDaoRecordset&) {},  // replaced below by a table whose text refuses zero length
         0},
    };
    for (const Case& c : cases) {
        if (c.code == 0) continue;
        SCOPED_TRACE(c.name);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        EXPECT_EQ(errorOf([&] { c.op(rs); }), c.code);
    }
    struct OpenCase {
        const char* name;
        std::function<void()> op;
        long code;
    };
    const OpenCase opens[] = {
        {"missing table", [&] { CDaoRecordset rs(&f.db); rs.Open(dbOpenTable, "tblNope"); },
         daoerrors::kInputTableNotFound},
        {"missing file", [&] { CDaoDatabase d; d.Open(other.file("none.qv").c_str()); }, daoerrors::kFileNotFound},
        {"not a database", [&] { CDaoDatabase d; d.Open(garbage.c_str()); }, daoerrors::kUnrecognizedFormat},
        {"create over a file", [&] { CDaoDatabase d; d.Create(f.path.c_str()); }, daoerrors::kDatabaseExists},
        {"bad SQL", [&] { CDaoRecordset rs(&f.db); rs.Open(dbOpenSnapshot, "SELEKT * FROM tblAll"); },
         daoerrors::kSyntaxError},
        {"unknown table in SQL", [&] { CDaoRecordset rs(&f.db); rs.Open(dbOpenSnapshot, "SELECT * FROM tblNope"); },
         daoerrors::kInputTableNotFound},
        {"unknown column in SQL", [&] { CDaoRecordset rs(&f.db); rs.Open(dbOpenSnapshot, "SELECT zz FROM tblAll"); },
         daoerrors::kTooFewParameters},
        {"select executed", [&] { f.db.Execute("SELECT * FROM tblAll"); }, 3065},
        {"invalid table name", [&] { CDaoTableDef t(&f.db); t.Create("bad\"; DROP TABLE tblAll; --"); }, 3125},
        {"table defined twice", [&] {
             CDaoTableDef t(&f.db);
             t.Create("tblAll");
             CDaoFieldInfo x = fieldInfo("x", dbLong);
             t.CreateField(x);
             t.Append();
         },
         daoerrors::kTableExists},
    };
    for (const OpenCase& c : opens) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.op), c.code);
    }
    // The refused names changed nothing.
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST(DaoErrors, RequiredAndZeroLengthRules) {
    TempDir dir;
    CDaoDatabase db;
    db.Create(dir.file("rules.qv").c_str());
    CDaoTableDef t(&db);
    t.Create("tblRules");
    CDaoFieldInfo need = fieldInfo("sNeed", dbText, 10, true);
    CDaoFieldInfo strict = fieldInfo("sStrict", dbText, 10);
    strict.m_bAllowZeroLength = FALSE;
    t.CreateField(need);
    t.CreateField(strict);
    t.Append();
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "tblRules");
    rs.AddNew();
    EXPECT_EQ(errorOf([&] { rs.Update(); }), daoerrors::kRequiredNull);
    rs.AddNew();
    rs.SetFieldValue("sNeed", text("x"));
    rs.SetFieldValue("sStrict", text(""));
    EXPECT_EQ(errorOf([&] { rs.Update(); }), daoerrors::kZeroLength);
    rs.CancelUpdate();
    EXPECT_EQ(rs.GetRecordCount(), 0);
}

// What the file itself enforces (a unique index, NOT NULL, CHECK, a trigger that refuses) comes
// back as the DAO error of its kind, with SQLite's words naming the field or the rule.
TEST(DaoErrors, EachKindOfConstraintHasItsOwnNumber) {
    AllTypes f;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE tblRaw (a INTEGER UNIQUE, b TEXT NOT NULL, "
                           "c INTEGER CONSTRAINT positive CHECK (c > 0));"
                           "INSERT INTO tblRaw VALUES (1, 'x', 1);"
                           "CREATE TRIGGER refuse BEFORE UPDATE ON tblRaw WHEN NEW.b = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'bad is not allowed'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    struct Case {
        const char* sql;
        long code;
        const char* named;  // a part of the description
    };
    const Case cases[] = {
        {"INSERT INTO tblRaw VALUES (1, 'y', 2)", daoerrors::kDuplicateKey, "duplicate values"},
        {"INSERT INTO tblRaw VALUES (2, NULL, 2)", daoerrors::kRequiredNull, "tblRaw.b"},
        {"INSERT INTO tblRaw VALUES (3, 'z', 0)", daoerrors::kValidationRule, "positive"},
        {"UPDATE tblRaw SET b = 'bad'", daoerrors::kValidationRule, "bad is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        long code = 0;
        std::string description;
        try {
            f.db.Execute(c.sql);
        } catch (const CDaoException& e) {
            code = e.m_pErrorInfo->m_lErrorCode;
            description = e.m_pErrorInfo->m_strDescription.str();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_NE(description.find(c.named), std::string::npos) << description;
    }
}

// A long field holding more than 32 bits (another program wrote it) is an error when the record
// is read, never a value cut to fit; the walk ends there.
TEST(DaoValues, ALongBeyondThirtyTwoBitsIsAnOverflowWhenRead) {
    AllTypes f;
    for (long n : {1L, 2L, 3L}) f.add({{"n", COleVariant(n)}});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE tblAll SET l = 5000000000 WHERE n = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto overflow = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const CDaoException& e) {
            return e.m_pErrorInfo->m_lErrorCode == daoerrors::kNumericOverflow &&
                   e.m_pErrorInfo->m_strDescription.str().find("'l' holds 5000000000") != std::string::npos;
        }
        return false;
    };
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    rs.SetCurrentIndex("ix");
    rs.MoveFirst();
    EXPECT_EQ(rs.GetFieldValue("n").lVal, 1);
    EXPECT_TRUE(overflow([&] { rs.MoveNext(); }));
    EXPECT_TRUE(rs.IsEOF());
    COleVariant key(2L);
    EXPECT_TRUE(overflow([&] { rs.Seek("=", &key); }));
    CDaoRecordset snap(&f.db);
    EXPECT_TRUE(overflow([&] { snap.Open(dbOpenSnapshot, "SELECT l FROM tblAll"); }));
    // The largest long still reads as itself.
    ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE tblAll SET l = -2147483648 WHERE n = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    rs.Seek("=", &key);
    EXPECT_EQ(rs.GetFieldValue("l").lVal, INT32_MIN);
}

// MoveFirst and MoveLast that cannot read the record at their end leave the recordset where a
// walk from that end stops, as Move does, never on the row it was on before.
TEST(DaoValues, AnEndThatCannotBeReadEndsTheWalkFromIt) {
    struct Case {
        long unreadable;
        bool first;
    };
    for (const Case c : {Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.first ? "MoveFirst" : "MoveLast");
        AllTypes f;
        for (long n : {1L, 2L, 3L}) f.add({{"n", COleVariant(n)}});
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        rs.SetCurrentIndex("ix");
        COleVariant key(2L);
        ASSERT_TRUE(rs.Seek("=", &key));
        // Another program writes what cannot be read into the record at that end.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
        const std::string damage = "UPDATE tblAll SET l = 5000000000 WHERE n = " + std::to_string(c.unreadable);
        ASSERT_EQ(sqlite3_exec(raw, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        long code = 0;
        try {
            if (c.first)
                rs.MoveFirst();
            else
                rs.MoveLast();
        } catch (const CDaoException& e) {
            code = e.m_pErrorInfo->m_lErrorCode;
        }
        EXPECT_EQ(code, daoerrors::kNumericOverflow);
        EXPECT_EQ(static_cast<bool>(rs.IsEOF()), c.first);
        EXPECT_EQ(static_cast<bool>(rs.IsBOF()), !c.first);
        // The record that can be read is still found.
        EXPECT_TRUE(rs.Seek("=", &key));
        EXPECT_EQ(rs.GetFieldValue("n").lVal, 2);
    }
}

TEST(DaoSeek, KeysMatchWithoutCaseAndEmptyMatchesNull) {
    AllTypes f;
    f.add({{"k", text("Alpha")}, {"n", COleVariant(1L)}});
    f.add({{"k", text("alpha")}, {"n", COleVariant(5L)}});
    f.add({{"n", COleVariant(2L)}});  // k is NULL
    f.add({{"k", text("beta")}, {"n", COleVariant(3L)}});
    struct Case {
        const char* name;
        const char* index;
        std::vector<COleVariant> keys;
        bool found;
        long n;  // n of the record found
    };
    const Case cases[] = {
        {"text without case", "k", {text("ALPHA")}, true, 1},
        {"two parts: n descending within k", "kn", {text("alpha"), COleVariant(5L)}, true, 5},
        {"first part only: the first in index order", "kn", {text("ALPHA")}, true, 5},
        {"NULL key", "k", {null()}, true, 2},
        {"empty key", "k", {COleVariant()}, true, 2},
        {"empty text key", "k", {text("")}, true, 2},
        {"no match", "k", {text("gamma")}, false, 0},
        {"number converted to the key type", "nDesc", {text("3")}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        rs.SetCurrentIndex(c.index);
        std::vector<COleVariant> keys = c.keys;
        EXPECT_EQ(rs.Seek("=", keys.data(), static_cast<WORD>(keys.size())) != 0, c.found);
        if (c.found) {
            EXPECT_EQ(rs.GetFieldValue("n").lVal, c.n);
        } else {
            EXPECT_EQ(errorOf([&] { rs.GetFieldValue("n"); }), daoerrors::kNoCurrentRecord);
        }
    }
}

// A catalog that lacks the fields of an index (a damaged file) refuses that index with a
// database error and leaves the recordset on the index it had: seeks go on working, none crashes.
TEST(DaoSeek, AnIndexWhoseFieldsTheCatalogLacksIsRefusedWhole) {
    AllTypes f;
    f.add({{"k", text("alpha")}, {"n", COleVariant(1L)}});
    f.db.Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM MSysFields WHERE tbl = 'tblAll' AND name = 'n'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    f.db.Open(f.path.c_str());
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    rs.SetCurrentIndex("k");
    for (const char* index : {"nDesc", "kn"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(errorOf([&] { rs.SetCurrentIndex(index); }), daoerrors::kItemNotFound);
        EXPECT_EQ(rs.GetCurrentIndex(), "k");
        COleVariant keys[2] = {text("ALPHA"), COleVariant(1L)};
        EXPECT_TRUE(rs.Seek("=", keys, 1));
        EXPECT_EQ(errorOf([&] { rs.Seek("=", keys, 2); }), daoerrors::kInvalidArgument);
    }
}

namespace {
// The n values in index order, forward from MoveFirst and backward from MoveLast.
std::vector<long> walk(CDaoRecordset& rs, bool forward) {
    std::vector<long> out;
    if (rs.IsEOF() && rs.IsBOF()) return out;
    forward ? rs.MoveFirst() : rs.MoveLast();
    while (forward ? !rs.IsEOF() : !rs.IsBOF()) {
        out.push_back(rs.GetFieldValue("n").lVal);
        forward ? rs.MoveNext() : rs.MovePrev();
    }
    return out;
}
}  // namespace

TEST(DaoWalk, IndexOrderWithNullsDuplicatesAndDescendingParts) {
    AllTypes f;
    // k (text, NULL first, without case), then n descending, then insertion order.
    const std::pair<const char*, long> rows[] = {{"b", 1}, {nullptr, 2}, {"A", 3}, {"a", 4},
                                                 {nullptr, 5}, {"b", 6}, {"a", 4}, {"C", 7}};
    for (auto& [k, n] : rows) {
        if (k)
            f.add({{"k", text(k)}, {"n", COleVariant(n)}});
        else
            f.add({{"n", COleVariant(n)}});
    }
    sqlite3* raw = nullptr;
    sqlite3_open(f.path.c_str(), &raw);
    struct Case {
        const char* index;
        const char* orderBy;
    };
    const Case cases[] = {{"k", "k COLLATE NOCASE, rowid"},
                          {"kn", "k COLLATE NOCASE, n DESC, rowid"},
                          {"nDesc", "n DESC, rowid"},
                          {"ix", "ix"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<long> expected;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, (std::string("SELECT n FROM tblAll ORDER BY ") + c.orderBy).c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) expected.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        rs.SetCurrentIndex(c.index);
        EXPECT_EQ(walk(rs, true), expected);
        std::vector<long> backward(expected.rbegin(), expected.rend());
        EXPECT_EQ(walk(rs, false), backward);
    }
    sqlite3_close(raw);
}

TEST(DaoWalk, DeletingTheCurrentRecordKeepsThePlace) {
    AllTypes f;
    for (long n = 1; n <= 4; ++n) f.add({{"n", COleVariant(n)}});
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    rs.SetCurrentIndex("nDesc");
    rs.MoveFirst();
    rs.MoveNext();  // n = 3
    rs.Delete();
    EXPECT_EQ(errorOf([&] { rs.GetFieldValue("n"); }), daoerrors::kRecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValue("n").lVal, 2);
    EXPECT_EQ(rs.GetRecordCount(), 3);
}

TEST(DaoWrite, CounterKeysAreNeverReused) {
    AllTypes f;
    for (int i = 0; i < 3; ++i) f.add({{"n", COleVariant(1L)}});
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    rs.MoveLast();
    rs.Delete();
    rs.AddNew();
    rs.Update();
    rs.SetBookmark(rs.GetLastModifiedBookmark());
    EXPECT_EQ(rs.GetFieldValue("ix").lVal, 4);
}

TEST(DaoStatements, NoneIsLeftPartWayThroughItsRows) {
    AllTypes f;
    for (long n = 0; n < 20; ++n) f.add({{"k", text("x")}, {"n", COleVariant(n)}});
    CDaoRecordset rs(&f.db);
    rs.Open(dbOpenTable, "tblAll");
    rs.SetCurrentIndex("k");
    rs.MoveFirst();
    rs.MoveNext();
    COleVariant key("x");
    rs.Seek("=", &key);
    CDaoRecordset snap(&f.db);
    snap.Open(dbOpenSnapshot, "SELECT n FROM tblAll");
    snap.MoveNext();
    sqlite3* db = f.db.connection()->db;
    int busy = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s)) ++busy;
    EXPECT_EQ(busy, 0);
    // And the other connection can write at once.
    sqlite3* raw = nullptr;
    sqlite3_open(f.path.c_str(), &raw);
    EXPECT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

TEST(DaoText, CutsCountCharactersAndNeverSplitOne) {
    struct Case {
        const char* in;
        std::size_t chars;
        const char* out;
    };
    const Case cases[] = {{"abcdef", 3, "abc"}, {"h\xc3\xa9llo", 2, "h\xc3\xa9"},
                          {"\xe2\x82\xac\xe2\x82\xac", 1, "\xe2\x82\xac"}, {"ab", 5, "ab"},
                          {"\xf0\x9f\x98\x80x", 1, "\xf0\x9f\x98\x80"}};
    for (const Case& c : cases) {
        EXPECT_EQ(qv::dao::utf8Prefix(c.in, c.chars), c.out);
    }
    EXPECT_EQ(qv::dao::utf8Length("h\xc3\xa9llo"), 5u);
}

TEST(DaoSql, JetStatementsRunAsTheyAre) {
    AllTypes f;
    f.add({{"k", text("Alpha")}, {"n", COleVariant(1L)}, {"b", COleVariant(short(-1))}});
    f.add({{"k", text("alpine")}, {"n", COleVariant(2L)}, {"b", COleVariant(short(0))}});
    f.add({{"k", text("beta")}, {"n", COleVariant(3L)}, {"b", COleVariant(short(-1))}});
    struct Case {
        const char* sql;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"SELECT k FROM tblAll WHERE k = \"ALPHA\"", {"Alpha"}},
        {"SELECT k & \"-\" & n FROM tblAll WHERE n = 2", {"alpine-2"}},
        {"SELECT k FROM tblAll WHERE b = True ORDER BY n", {"Alpha", "beta"}},
        {"SELECT k FROM tblAll WHERE b = -1 AND k LIKE \"al*\"", {"Alpha"}},
        {"SELECT TOP 2 k FROM tblAll ORDER BY n DESC", {"beta", "alpine"}},
        {"SELECT DISTINCTROW [k] FROM [tblAll] WHERE tblAll.n=3", {"beta"}},
        {"SELECT k FROM tblAll WHERE k = 'it''s'", {}},
        {"SELECT k FROM tblAll WHERE k Is Null", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenSnapshot, c.sql);
        std::vector<std::string> got;
        while (!rs.IsEOF()) {
            got.push_back(rs.GetFieldValue(0).bstrVal.str());
            rs.MoveNext();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DaoQueryDef, StoredParameterQueriesBindTheirValues) {
    AllTypes f;
    f.add({{"k", text("a'b")}, {"n", COleVariant(1L)}});
    f.add({{"k", text("c")}, {"n", COleVariant(2L)}});
    {
        CDaoQueryDef q(&f.db);
        q.Create("qByKey", "PARAMETERS pKey Text; SELECT n FROM tblAll WHERE k = [pKey]");
        q.Append();
    }
    CDaoQueryDef q(&f.db);
    q.Open("qByKey");
    q.SetParamValue("pKey", text("a'b"));
    CDaoRecordset rs(&f.db);
    rs.Open(&q);
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue("n").lVal, 1);
    // Unbound parameters are missing parameters.
    CDaoQueryDef open(&f.db);
    open.Open("qByKey");
    CDaoRecordset again(&f.db);
    EXPECT_EQ(errorOf([&] { again.Open(&open); }), daoerrors::kTooFewParameters);
    EXPECT_EQ(errorOf([&] { CDaoQueryDef m(&f.db); m.Open("qMissing"); }), daoerrors::kItemNotFound);
    // An action statement reports the records it changed and fails whole.
    CDaoQueryDef up(&f.db);
    up.Create(nullptr, "UPDATE tblAll SET n = n + 10");
    up.Execute();
    EXPECT_EQ(up.GetRecordsAffected(), 2);
}

TEST(DaoFiles, CompactionAndLinkedTables) {
    AllTypes f;
    f.add({{"k", text("linked")}, {"n", COleVariant(5L)}});
    std::string copy = f.dir.file("copy.qv");
    CDaoWorkspace::CompactDatabase(f.path.c_str(), copy.c_str());
    EXPECT_EQ(errorOf([&] { CDaoWorkspace::CompactDatabase(f.path.c_str(), copy.c_str()); }),
              daoerrors::kDatabaseExists);
    CDaoDatabase other;
    other.Create(f.dir.file("other.qv").c_str());
    CDaoTableDef link(&other);
    link.Create("tblLocal", 0, "tblAll", (";DATABASE=" + copy).c_str());
    link.Append();
    CDaoRecordset snap(&other);
    snap.Open(dbOpenSnapshot, "SELECT k FROM tblLocal WHERE n = 5");
    ASSERT_FALSE(snap.IsEOF());
    EXPECT_EQ(snap.GetFieldValue(0).bstrVal.str(), "linked");
    CDaoRecordset table(&other);
    table.Open(dbOpenTable, "tblLocal");
    table.SetCurrentIndex("nDesc");
    COleVariant five(5L);
    EXPECT_TRUE(table.Seek("=", &five));
    EXPECT_EQ(table.GetFieldValue("k").bstrVal.str(), "linked");
    CDaoTableDef bad(&other);
    bad.Create("tblBad", 0, "tblNope", (";DATABASE=" + copy).c_str());
    EXPECT_EQ(errorOf([&] { bad.Append(); }), daoerrors::kObjectNotFound);
}

// Walks read the rows ahead in pages: the order stays the index's, and what other connections
// change is seen as the comments below say.
namespace {
struct Plain {
    sqlite3* db = nullptr;
    explicit Plain(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~Plain() { sqlite3_close(db); }
    int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::vector<long> column(const std::string& sql) {
        std::vector<long> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        return out;
    }
};

// Rows n = 1 .. 40 in key order (s = "mine"), and a recordset walked on the key index to n = 10.
struct WalkedToTen {
    AllTypes f;
    CDaoRecordset rs{&f.db};
    WalkedToTen() {
        {
            Plain raw(f.path);
            raw.exec("BEGIN");
            for (int n = 1; n <= 40; ++n)
                raw.exec("INSERT INTO tblAll (n, s) VALUES (" + std::to_string(n) + ", 'mine')");
            raw.exec("COMMIT");
        }
        rs.Open(dbOpenTable, "tblAll");
        rs.SetCurrentIndex("ix");
        rs.MoveFirst();
        while (rs.GetFieldValue("n").lVal < 10) rs.MoveNext();
    }
};
}  // namespace

TEST(DaoPages, LongWalksKeepTheIndexOrderBothWaysAndWhenTurning) {
    AllTypes f;
    {
        Plain raw(f.path);
        raw.exec("BEGIN");
        const char* keys[] = {"'a'", "'B'", "NULL", "'c'", "'A'"};
        for (int i = 0; i < 150; ++i)
            raw.exec(std::string("INSERT INTO tblAll (k, n) VALUES (") + keys[(i * 7) % 5] + ", " +
                     std::to_string((i * 11) % 6) + ")");
        raw.exec("COMMIT");
    }
    Plain raw(f.path);
    const std::pair<const char*, const char*> cases[] = {{"k", "k COLLATE NOCASE, rowid"},
                                                         {"kn", "k COLLATE NOCASE, n DESC, rowid"},
                                                         {"nDesc", "n DESC, rowid"},
                                                         {"ix", "ix"}};
    for (const auto& [index, orderBy] : cases) {
        SCOPED_TRACE(index);
        const std::vector<long> order = raw.column(std::string("SELECT ix FROM tblAll ORDER BY ") + orderBy);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblAll");
        rs.SetCurrentIndex(index);
        std::vector<long> seen;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) seen.push_back(rs.GetFieldValue("ix").lVal);
        EXPECT_EQ(seen, order);
        seen.clear();
        for (rs.MoveLast(); !rs.IsBOF(); rs.MovePrev()) seen.push_back(rs.GetFieldValue("ix").lVal);
        EXPECT_EQ(seen, std::vector<long>(order.rbegin(), order.rend()));
        // Forward 70 rows, back 25, forward to the end: each step lands where the order says.
        rs.MoveFirst();
        std::size_t at = 0;
        for (int step : {69, -25, 200}) {
            for (int k = 0; k < std::abs(step) && !rs.IsEOF(); ++k) {
                step > 0 ? rs.MoveNext() : rs.MovePrev();
                at += step > 0 ? 1 : -1;
                if (at < order.size()) {
                    ASSERT_EQ(rs.GetFieldValue("ix").lVal, order[at]) << at;
                }
            }
        }
        EXPECT_TRUE(rs.IsEOF());
    }
}

TEST(DaoPages, ChangesOfOtherConnectionsReachTheWalk) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;  // sets s of the row n = 12
    };
    const Case cases[] = {
        // Any write that ends in this process drops the pages of every connection at once.
        {"another connection of this program",
         [](const std::string& path) {
             CDaoDatabase other;
             other.Open(path.c_str());
             other.Execute("UPDATE tblAll SET s = 'theirs' WHERE n = 12");
         }},
        // Another program's write is seen once the page has stood its short while.
        {"another program",
         [](const std::string& path) {
             Plain(path).exec("UPDATE tblAll SET s = 'theirs' WHERE n = 12");
             usleep(300 * 1000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkedToTen w;
        CDaoRecordset& rs = w.rs;
        c.change(w.f.path);
        rs.MoveNext();
        rs.MoveNext();
        ASSERT_EQ(rs.GetFieldValue("n").lVal, 12);
        EXPECT_EQ(rs.GetFieldValue("s").bstrVal.str(), "theirs");
    }
}

TEST(DaoPages, EditAndDeleteReadTheRowAgainFirst) {
    // Another program changes or deletes the row n = 12 while the page that holds it stands.
    struct Case {
        const char* name;
        const char* change;
        long editError;
    };
    const Case cases[] = {{"changed", "UPDATE tblAll SET s = 'theirs' WHERE n = 12", 0},
                          {"deleted", "DELETE FROM tblAll WHERE n = 12", daoerrors::kRecordDeleted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkedToTen w;
        CDaoRecordset& rs = w.rs;
        Plain raw(w.f.path);
        ASSERT_EQ(raw.exec(c.change), SQLITE_OK);
        std::vector<long> seen;
        for (rs.MoveNext(); !rs.IsEOF(); rs.MoveNext()) {
            const long n = rs.GetFieldValue("n").lVal;
            if (n != 12) {
                seen.push_back(n);
                continue;
            }
            EXPECT_EQ(errorOf([&] { rs.Edit(); }), c.editError);
            if (c.editError) {
                // Gone: neither call brings it back, and the walk goes on after it.
                EXPECT_EQ(errorOf([&] { rs.Delete(); }), daoerrors::kRecordDeleted);
                EXPECT_EQ(errorOf([&] { rs.GetFieldValue("s"); }), daoerrors::kRecordDeleted);
                continue;
            }
            seen.push_back(n);
            EXPECT_EQ(rs.GetFieldValue("s").bstrVal.str(), "theirs");
            rs.SetFieldValue("l", COleVariant(120L));
            rs.Update();
        }
        std::vector<long> expected;
        for (long n = 11; n <= 40; ++n)
            if (n != 12 || !c.editError) expected.push_back(n);
        EXPECT_EQ(seen, expected);  // every row once
        // The edit kept the other program's text and wrote its own value; nothing came back.
        EXPECT_EQ(raw.column("SELECT count(*) FROM tblAll WHERE n = 12 AND s = 'theirs' AND l = 120"),
                  std::vector<long>{c.editError ? 0L : 1L});
        EXPECT_EQ(raw.column("SELECT count(*) FROM tblAll"), std::vector<long>{c.editError ? 39L : 40L});
    }
}

// A page that one group of its index leaves short goes on with the groups after it. tblG holds
// groups of g (NULL and numbers, some of one row, some longer than a page, and gaps) with h in
// each group (NULLs and ties), inserted out of order so that rowids cross the groups.
namespace {
struct Groups {
    TempDir dir;
    std::string path = dir.file("groups.qv");
    CDaoDatabase db;
    // The group value (or NULL) and its number of rows.
    explicit Groups(const std::vector<std::pair<const char*, int>>& layout) {
        db.Create(path.c_str());
        CDaoTableDef t(&db);
        t.Create("tblG");
        for (CDaoFieldInfo f : {fieldInfo("ix", dbLong, 0, false, dbAutoIncrField), fieldInfo("g", dbLong),
                                fieldInfo("h", dbLong), fieldInfo("v", dbLong)})
            t.CreateField(f);
        for (CDaoIndexInfo i : {indexInfo("ix", {{"ix", false}}, true, true), indexInfo("g", {{"g", false}}),
                                indexInfo("gDesc", {{"g", true}}), indexInfo("gh", {{"g", false}, {"h", true}}),
                                indexInfo("hg", {{"h", true}, {"g", false}})})
            t.CreateIndex(i);
        t.Append();
        std::vector<std::string> rows;
        for (const auto& [g, size] : layout)
            for (int j = 0; j < size; ++j)
                rows.push_back(std::string(g) + ", " + (j % 4 == 3 ? "NULL" : std::to_string((j * 7) % 5)));
        Plain raw(path);
        raw.exec("BEGIN");
        for (std::size_t i = 0; i < rows.size(); ++i)
            raw.exec("INSERT INTO tblG (g, h, v) VALUES (" + rows[(i * 37) % rows.size()] + ", 0)");
        raw.exec("COMMIT");
    }
};

const std::vector<std::pair<const char*, int>> kLayout = {
    {"NULL", 7}, {"1", 1}, {"3", 45}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 600}, {"8", 2}, {"10", 100}, {"-2", 3}};

// The index orders as SQL states them.
const std::pair<const char*, const char*> kGroupOrders[] = {
    {"g", "g, rowid"}, {"gDesc", "g DESC, rowid"}, {"gh", "g, h DESC, rowid"}, {"hg", "h DESC, g, rowid"}};

std::vector<long> ixInOrder(CDaoRecordset& rs, bool forward, std::size_t limit = SIZE_MAX) {
    std::vector<long> seen;
    forward ? rs.MoveFirst() : rs.MoveLast();
    while (seen.size() < limit && !(forward ? rs.IsEOF() : rs.IsBOF())) {
        seen.push_back(rs.GetFieldValue("ix").lVal);
        forward ? rs.MoveNext() : rs.MovePrev();
    }
    return seen;
}
}  // namespace

TEST(DaoPages, PagesGoOnAcrossGroupsInIndexOrder) {
    // 0 rows, all in one group, every group of one row, and the mixed layout (groups longer and
    // shorter than a page, gaps between the values, NULL groups).
    const std::vector<std::vector<std::pair<const char*, int>>> layouts = {
        {}, {{"5", 700}}, {{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"NULL", 1}, {"6", 1}, {"7", 1}}, kLayout};
    for (const auto& layout : layouts) {
        Groups f(layout);
        Plain raw(f.path);
        for (const auto& [index, orderBy] : kGroupOrders) {
            SCOPED_TRACE(std::string(index) + " over " + std::to_string(layout.size()) + " groups");
            const std::vector<long> order = raw.column(std::string("SELECT ix FROM tblG ORDER BY ") + orderBy);
            CDaoRecordset rs(&f.db);
            rs.Open(dbOpenTable, "tblG");
            rs.SetCurrentIndex(index);
            if (order.empty()) {
                EXPECT_TRUE(rs.IsEOF() && rs.IsBOF());
                continue;
            }
            EXPECT_EQ(ixInOrder(rs, true), order);
            EXPECT_EQ(ixInOrder(rs, false), std::vector<long>(order.rbegin(), order.rend()));
            // Turning inside pages that cross groups: forward 300, back 120, forward to the end.
            rs.MoveFirst();
            std::size_t at = 0;
            for (int step : {300, -120, 2000}) {
                for (int k = 0; k < std::abs(step) && !rs.IsEOF() && !(at == 0 && step < 0); ++k) {
                    step > 0 ? rs.MoveNext() : rs.MovePrev();
                    at += step > 0 ? 1 : -1;
                    if (at < order.size()) {
                        ASSERT_EQ(rs.GetFieldValue("ix").lVal, order[at]) << at;
                    }
                }
            }
            EXPECT_TRUE(rs.IsEOF());
            // Each page's read of the file has ended.
            EXPECT_TRUE(sqlite3_get_autocommit(f.db.connection()->db));
        }
    }
}

TEST(DaoPages, RowsOtherProgramsAddOrDeleteBetweenPagesAreSeenOnce) {
    // The walk stands inside a group; another program then adds rows to the rest of that group,
    // to the next group, to a new group and before the walk's place, and deletes the next
    // group's first row and a row further on. Once the page has stood its while, the walk goes on
    // exactly as the index now orders the rows after its place.
    for (const auto& [index, orderBy] : kGroupOrders) {
        SCOPED_TRACE(index);
        Groups f(kLayout);
        Plain raw(f.path);
        const std::string order = std::string("SELECT ix FROM tblG ORDER BY ") + orderBy;
        const std::vector<long> before = raw.column(order);
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblG");
        rs.SetCurrentIndex(index);
        // Pages of 1, 2, 4, 8 and 16 rows: the walk stands on row 25, inside the fifth.
        std::vector<long> seen = ixInOrder(rs, true, 25);
        ASSERT_EQ(seen, std::vector<long>(before.begin(), before.begin() + 25));
        const long here = rs.GetFieldValue("ix").lVal;
        ASSERT_EQ(here, before[25]);
        const std::string g = raw.column("SELECT ifnull(g, -99) FROM tblG WHERE ix = " + std::to_string(here))[0] == -99
                                  ? "NULL"
                                  : "(SELECT g FROM tblG WHERE ix = " + std::to_string(here) + ")";
        ASSERT_EQ(raw.exec("INSERT INTO tblG (g, h, v) SELECT " + g + ", 4, 0"), SQLITE_OK);
        ASSERT_EQ(raw.exec("INSERT INTO tblG (g, h, v) VALUES (4, NULL, 0), (9, 2, 0), (-5, 0, 0), (NULL, 1, 0)"),
                  SQLITE_OK);
        const long next = before[26];
        ASSERT_EQ(raw.exec("DELETE FROM tblG WHERE ix IN (" + std::to_string(next) + ", " +
                           std::to_string(before[200]) + ")"),
                  SQLITE_OK);
        usleep(300 * 1000);
        for (rs.MoveNext(); !rs.IsEOF(); rs.MoveNext()) seen.push_back(rs.GetFieldValue("ix").lVal);
        // What the walk must show: the rows up to its place, then every row now after it.
        std::vector<long> now = raw.column(order);
        auto place = std::find(now.begin(), now.end(), here);
        ASSERT_NE(place, now.end());
        seen.insert(seen.begin() + 25, here);
        std::vector<long> expected(before.begin(), before.begin() + 26);
        expected.insert(expected.end(), place + 1, now.end());
        EXPECT_EQ(seen, expected);
    }
}

TEST(DaoPages, APageEndsBeforeARowItCannotReadInALaterGroup) {
    // A long beyond 32 bits in a row of a group (its first row, or one inside it): the page that
    // reaches it stops before it and goes on with no later group, the rows ahead of it are all
    // shown, and the step that reaches it reports the overflow.
    const std::pair<const char*, int> cases[] = {{"4", 0}, {"7", 0}, {"10", 0}, {"3", 19}, {"7", 300}};
    for (const auto& [badGroup, place] : cases) {
        SCOPED_TRACE(std::string(badGroup) + " " + std::to_string(place));
        Groups f(kLayout);
        Plain raw(f.path);
        ASSERT_EQ(raw.exec(std::string("UPDATE tblG SET v = 5000000000 WHERE ix = (SELECT ix FROM tblG WHERE g = ") +
                           badGroup + " ORDER BY ix LIMIT 1 OFFSET " + std::to_string(place) + ")"),
                  SQLITE_OK);
        const std::vector<long> order = raw.column("SELECT ix FROM tblG ORDER BY g, rowid");
        const long bad = raw.column("SELECT ix FROM tblG WHERE v <> 0")[0];
        const std::size_t ahead = static_cast<std::size_t>(std::find(order.begin(), order.end(), bad) - order.begin());
        CDaoRecordset rs(&f.db);
        rs.Open(dbOpenTable, "tblG");
        rs.SetCurrentIndex("g");
        std::vector<long> seen;
        rs.MoveFirst();
        long error = 0;
        while (!rs.IsEOF() && error == 0) {
            seen.push_back(rs.GetFieldValue("ix").lVal);
            error = errorOf([&] { rs.MoveNext(); });
        }
        EXPECT_EQ(error, daoerrors::kNumericOverflow);
        EXPECT_EQ(seen, std::vector<long>(order.begin(), order.begin() + static_cast<long>(ahead)));
    }
}

TEST(DaoPages, WalksFindEachRecordByItsRowidWhereverTheTableKeepsIt) {
    // The rowid is the counter where SQLite keeps the counter as the rowid; a table without a
    // counter, and a catalog that calls a plain field a counter (a damaged file), keep it apart
    // from every field. Each walk goes both ways through pages over rows whose rowids are not in
    // the order of the index, and an edit of a record served from a page changes that record.
    struct Case {
        const char* name;
        bool counter;           // ix is made a counter
        bool catalogCounter;    // the catalog alone calls ix a counter
    };
    const Case cases[] = {{"a counter", true, false},
                          {"no counter", false, false},
                          {"a plain field the catalog calls a counter", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("rowid.qv");
        {
            CDaoDatabase db;
            db.Create(path.c_str());
            CDaoTableDef t(&db);
            t.Create("tblR");
            for (CDaoFieldInfo f : {fieldInfo("ix", dbLong, 0, false, c.counter ? dbAutoIncrField : 0),
                                    fieldInfo("n", dbLong), fieldInfo("s", dbText, 20)})
                t.CreateField(f);
            CDaoIndexInfo byN = indexInfo("n", {{"n", false}});
            t.CreateIndex(byN);
            t.Append();
        }
        {
            Plain raw(path);
            raw.exec("BEGIN");
            // n runs against the rowids; a plain ix holds numbers that are no rowid.
            for (int i = 0; i < 300; ++i)
                raw.exec("INSERT INTO tblR (" + std::string(c.counter ? "" : "ix, ") + "n, s) VALUES (" +
                         (c.counter ? "" : std::to_string(5000 - (i * 13) % 300) + ", ") +
                         std::to_string((i * 7) % 300) + ", 'row')");
            if (c.catalogCounter) {
                ASSERT_EQ(raw.exec("UPDATE MSysFields SET attributes = " + std::to_string(dbAutoIncrField) +
                                   " WHERE tbl = 'tblR' AND name = 'ix'"),
                          SQLITE_OK);
            }
            raw.exec("COMMIT");
        }
        CDaoDatabase db;
        db.Open(path.c_str());
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "tblR");
        rs.SetCurrentIndex("n");
        // (At most 400 steps each: a walk that lost its place could go round for ever.)
        std::vector<long> forward, backward;
        for (rs.MoveFirst(); !rs.IsEOF() && forward.size() < 400; rs.MoveNext())
            forward.push_back(rs.GetFieldValue("n").lVal);
        for (rs.MoveLast(); !rs.IsBOF() && backward.size() < 400; rs.MovePrev())
            backward.push_back(rs.GetFieldValue("n").lVal);
        std::vector<long> expected(300);
        for (long n = 0; n < 300; ++n) expected[static_cast<std::size_t>(n)] = n;
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, std::vector<long>(expected.rbegin(), expected.rend()));
        // The record of n = 150 comes from a page; its edit reaches that record alone.
        rs.MoveFirst();
        for (int k = 0; k < 400 && !rs.IsEOF() && rs.GetFieldValue("n").lVal < 150; ++k) rs.MoveNext();
        ASSERT_EQ(rs.GetFieldValue("n").lVal, 150);
        rs.Edit();
        rs.SetFieldValue("s", text("edited"));
        rs.Update();
        rs.MoveNext();
        EXPECT_EQ(rs.GetFieldValue("n").lVal, 151);
        Plain raw(path);
        EXPECT_EQ(raw.column("SELECT n FROM tblR WHERE s = 'edited'"), std::vector<long>{150});
    }
}
