// Row arrays, statements, stored queries, the blank record, field-definition arrays and the schema
// operations.
#include "fixture.h"

using namespace pdbtest;

namespace {
// Three records with known keys: the counter numbers them 1, 2 and 3 in this order. Group 1 holds
// two of them and group 2 one, which the row counts in the tests below depend on. tblThing is left
// open as the current table.
struct Filled : ThingDatabase {
    Filled() {
        addThing(db, "one", 1, 1.5);
        addThing(db, "two", 1, 2.5);
        addThing(db, "three", 2, 3.5);
    }
};
}  // namespace

TEST(ProjectDatabaseQueries, RowArrayShapes) {
    Filled f;
    VARIANT rows;
    // No rows means success with VT_EMPTY and not an array of size 0. The type is checked directly
    // because elements() would return an empty vector for both.
    ASSERT_TRUE(f.db.QueryRows("SELECT ixThing FROM tblThing WHERE iGroup = 9", rows));
    EXPECT_EQ(rows.vt, VT_EMPTY);
    ASSERT_TRUE(f.db.QueryRows("SELECT ixThing FROM tblThing ORDER BY ixThing", rows));
    auto one = elements(rows);
    // A single column gives a flat array of bare values without markers or names, one per row.
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(longOf(one[2]), 3);
    ASSERT_TRUE(f.db.Execute("UPDATE tblThing SET dValue = NULL WHERE ixThing = 2"));
    ASSERT_TRUE(f.db.QueryRows("SELECT sName, dValue FROM tblThing WHERE iGroup = 1 ORDER BY ixThing", rows));
    auto two = elements(rows);
    // With several columns a row is a marker followed by name and value pairs. Two columns make 1
    // + 2 * 2 = 5 elements, so two rows make 10, and the second row starts at index 5.
    ASSERT_EQ(two.size(), 10u);
    EXPECT_EQ(textOf(two[0]), "*NewRecord*");
    EXPECT_EQ(textOf(two[1]), "sName");
    EXPECT_EQ(textOf(two[2]), "one");
    EXPECT_EQ(textOf(two[3]), "dValue");
    EXPECT_EQ(two[4].vt, VT_R8);
    EXPECT_EQ(textOf(two[5]), "*NewRecord*");
    // The last value is dValue of record 2, set to NULL above: the name stays in the row and the
    // value is VT_NULL.
    EXPECT_EQ(two[9].vt, VT_NULL);
    // The current table and its position survive a query.
    VARIANT r;
    ASSERT_TRUE(f.db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(f.db.Seek(L(2), r));
    ASSERT_TRUE(f.db.QueryRows("SELECT count(*) FROM tblThing", rows));
    ASSERT_TRUE(f.db.GetCurrentRecord(r));
    EXPECT_EQ(textOf(field(r, "sName")), "two");
    // A failing query is recorded and leaves the out value alone.
    rows = L(7);
    EXPECT_FALSE(f.db.QueryRows("SELECT nope FROM tblThing", rows));
    EXPECT_EQ(longOf(rows), 7);
    EXPECT_TRUE(f.db.HasError());
}

TEST(ProjectDatabaseQueries, StatementsAndCounts) {
    Filled f;
    // Starts at -1, so the 0 below was written by the call; a statement that matches no record
    // still succeeds.
    long count = -1;
    ASSERT_TRUE(f.db.ExecuteCount("DELETE FROM tblThing WHERE iGroup = 9", count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(f.db.ExecuteCount("UPDATE tblThing SET bFlag = -1 WHERE iGroup = 1", count));
    EXPECT_EQ(count, 2);
    VARIANT rows;
    ASSERT_TRUE(f.db.QueryRows("SELECT bFlag FROM tblThing WHERE ixThing = 1", rows));
    // The -1 written by the statement comes back typed by its column, as VT_BOOL and not as a
    // number.
    EXPECT_EQ(elements(rows)[0].vt, VT_BOOL);
    // A statement that fails on one record changes none.
    ASSERT_TRUE(f.db.CreateIndex("tblThing", "sNote", true, false));
    EXPECT_FALSE(f.db.ExecuteCount("UPDATE tblThing SET sNote = 'same'", count));
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kDuplicateKey);
    ASSERT_TRUE(f.db.QueryRows("SELECT count(*) FROM tblThing WHERE sNote = 'same'", rows));
    EXPECT_EQ(longOf(elements(rows)[0]), 0);
    // Outside text reaches SQL as a literal of the caller's making only; a quote cannot escape.
    ASSERT_TRUE(f.db.QueryRows("SELECT count(*) FROM tblThing WHERE sName = 'x'' OR ''1''=''1'", rows));
    EXPECT_EQ(longOf(elements(rows)[0]), 0);
}

// A statement text run again keeps its compiled form; only the bound values change.
TEST(ProjectDatabaseQueries, BoundStatementsRunAgainWithTheirNewValues) {
    Filled f;
    // Both texts are kept in variables because a compiled statement is found again by its text;
    // the bracketed names are its parameters.
    const CString rename = "UPDATE tblThing SET sName = [pName] WHERE ixThing = [pKey]";
    const CString byGroup = "SELECT sName FROM tblThing WHERE iGroup = [pGroup] ORDER BY ixThing";
    long count = -1;
    // A value is never part of the text: a quote and a parameter's name stay what they are.
    ASSERT_TRUE(f.db.ExecuteCount(rename, {{"pName", T("it's [pKey]")}, {"pKey", L(1)}}, count));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(f.db.Execute(rename, {{"pName", T("zwei")}, {"pKey", L(2)}}));
    VARIANT rows;
    ASSERT_TRUE(f.db.QueryRows(byGroup, {{"pGroup", L(1)}}, rows));
    auto one = elements(rows);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(textOf(one[0]), "it's [pKey]");
    EXPECT_EQ(textOf(one[1]), "zwei");
    // Same text with a new value: the single row shows that neither the value nor the rows of the
    // run before remain.
    ASSERT_TRUE(f.db.QueryRows(byGroup, {{"pGroup", L(2)}}, rows));
    auto two = elements(rows);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(textOf(two[0]), "three");
    // Run without its values, the text fails: no value of the last run stays bound.
    EXPECT_FALSE(f.db.QueryRows(byGroup, rows));
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kTooFewParameters);
    // More texts than the object keeps, then the first again.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(f.db.QueryRows(CString("SELECT ") + std::to_string(i).c_str() + " FROM tblThing", rows));
    ASSERT_TRUE(f.db.Execute(rename, {{"pName", T("uno")}, {"pKey", L(1)}}));
    // Another file opened on the same object: the text runs there, never on the closed one.
    Filled other;
    f.db.Close();
    bool inUse = false;
    ASSERT_TRUE(f.db.Open(other.path.c_str(), inUse));
    ASSERT_TRUE(f.db.Execute(rename, {{"pName", T("elsewhere")}, {"pKey", L(3)}}));
    ASSERT_TRUE(other.db.QueryRows("SELECT sName FROM tblThing WHERE ixThing = 3", rows));
    EXPECT_EQ(textOf(elements(rows)[0]), "elsewhere");
    f.db.Close();
    ASSERT_TRUE(f.db.Open(f.path.c_str(), inUse));
    ASSERT_TRUE(f.db.QueryRows("SELECT sName FROM tblThing ORDER BY ixThing", rows));
    auto mine = elements(rows);
    ASSERT_EQ(mine.size(), 3u);
    // "uno" is the rename made before the switch, and "three" shows that the update of key 3 went
    // to the other file only.
    EXPECT_EQ(textOf(mine[0]), "uno");
    EXPECT_EQ(textOf(mine[2]), "three");
}

TEST(ProjectDatabaseQueries, StoredQueries) {
    Filled f;
    // The name is looked up first and the query is created when it isn't found. The call succeeds,
    // yet the error of the lookup remains, so HasError alone doesn't tell whether it worked.
    ASSERT_TRUE(f.db.SetQueryDefSQL("qByGroup", "SELECT sName FROM tblThing WHERE iGroup = [pGroup] ORDER BY ixThing"));
    EXPECT_TRUE(f.db.HasError());  // the failed open stays recorded
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kItemNotFound);
    VARIANT rows;
    ASSERT_TRUE(f.db.RunQueryDef("qByGroup", row({{"pGroup", L(1)}}), rows));
    auto e = elements(rows);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(textOf(e[1]), "two");
    // The query exists now, so its text is replaced and no error is recorded. With pGroup = 1 the
    // condition becomes group 2, which holds only "three".
    ASSERT_TRUE(f.db.SetQueryDefSQL("qByGroup", "SELECT sName FROM tblThing WHERE iGroup = [pGroup] + 1"));
    EXPECT_FALSE(f.db.HasError());
    ASSERT_TRUE(f.db.RunQueryDef("qByGroup", row({{"pGroup", L(1)}}), rows));
    EXPECT_EQ(textOf(elements(rows)[0]), "three");
    // The parameters must be pairs with a text as the name. The number 1 in that place makes the
    // call fail without recording an error, so callers have to check the return value; a missing
    // query, below, does record one.
    EXPECT_FALSE(f.db.RunQueryDef("qByGroup", arr({L(1), L(2)}), rows));
    EXPECT_FALSE(f.db.HasError());
    EXPECT_FALSE(f.db.RunQueryDef("qMissing", VARIANT(), rows));
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kItemNotFound);
}

TEST(ProjectDatabaseQueries, BlankRecordByFieldType) {
    Filled f;
    VARIANT r;
    // Filled leaves tblThing open, so it has to be closed first to show that a blank record needs
    // a current table.
    f.db.CloseAllTables();
    EXPECT_FALSE(f.db.GetBlankRecord(r));
    ASSERT_TRUE(f.db.OpenTable("tblThing", ""));
    ASSERT_TRUE(f.db.GetBlankRecord(r));
    // Eight fields, each a name and a value.
    EXPECT_EQ(elements(r).size(), 16u);
    EXPECT_EQ(longOf(field(r, "ixThing")), 0);
    // longOf accepts VT_I4 only, so the blank value of the BOOL field is a long 0 and not a
    // VT_BOOL.
    EXPECT_EQ(longOf(field(r, "bFlag")), 0);
    EXPECT_EQ(field(r, "dValue").vt, VT_R8);
    // Date and memo fields start as empty text.
    EXPECT_EQ(textOf(field(r, "tWhen")), "");
    EXPECT_EQ(textOf(field(r, "sNote")), "");
    // Currency has no starting value. A missing name would give VT_ERROR, so VT_EMPTY also shows
    // that the field is in the record.
    EXPECT_EQ(field(r, "cCost").vt, VT_EMPTY);
}

namespace {
struct FieldFacts {
    long type;
    long size;
    long attributes;
    bool required;
    bool allowZero;
    std::string defaultValue;
};

// Opens the table and leaves it current, which the index check in the loop below relies on. A
// field that isn't there gives type -1, the same value the cases use to say that it must be
// absent.
FieldFacts facts(CProjectDatabase& db, const char* table, const char* name) {
    FieldFacts f{};
    VARIANT info;
    EXPECT_TRUE(db.OpenTable(table, ""));
    if (!db.GetFieldInfo(name, info)) return {-1, 0, 0, false, false, ""};
    auto e = elements(info);
    // Eight pairs, of which the six compared by the cases are read below.
    EXPECT_EQ(e.size(), 16u);
    f.type = field(info, "nType").iVal;
    f.size = field(info, "lSize").lVal;
    f.attributes = field(info, "lAttributes").lVal;
    // The flags arrive as the short 1, not as VARIANT_TRUE, which is -1.
    f.required = field(info, "bRequired").iVal == 1;
    f.allowZero = field(info, "bAllowZeroLength").iVal == 1;
    f.defaultValue = textOf(field(info, "strDefaultValue"));
    return f;
}
}  // namespace

TEST(ProjectDatabaseSchema, FieldDefinitionArrays) {
    Filled f;
    struct Case {
        const char* name;
        VARIANT defs;
        bool ok;
        const char* field;
        FieldFacts expected;
        const char* index;  // expected index of that name, or nullptr
    };
    const Case cases[] = {
        {"counter with a unique primary key",
         arr({T("*RTLB*"), T("ixThing"), T("LONG"), B(false), E(), T("I"), B(true), B(true), T("*RTLE*")}), true,
         "ixThing", {dbLong, 4, dbAutoIncrField, false, false, ""}, "ixThing"},
        {"required text with a default, lower-case type word",
         arr({T("*RTLB*"), T("sLabel"), T("text"), L(50), B(true), T("none"), T("*RTLE*")}), true, "sLabel",
         {dbText, 50, 0, true, true, "none"}, nullptr},
        {"descending double",
         arr({T("*RTLB*"), T("dValue"), T("REAL"), B(false), E(), T("D"), T("*RTLE*")}), true, "dValue",
         {dbDouble, 8, 0, false, false, ""}, "dValue"},
        {"required given as the integer 0",
         arr({T("*RTLE*"), T("*RTLB*"), T("*RTLB*"), T("iZero"), T("INT"), L(0), E(), T("*RTLE*")}), true, "iZero",
         {dbInteger, 2, 0, true, false, ""}, nullptr},
        {"text size given as a text",
         arr({T("*RTLB*"), T("sBad"), T("TEXT"), T("50"), B(false), E(), T("*RTLE*")}), false, "sBad",
         {-1, 0, 0, false, false, ""}, nullptr},
        {"unknown type word",
         arr({T("*RTLB*"), T("sBad"), T("STRING"), B(false), E(), T("*RTLE*")}), false, "sBad",
         {-1, 0, 0, false, false, ""}, nullptr},
        {"cut short", arr({T("*RTLB*"), T("sShort"), T("MEMO")}), false, "sShort", {-1, 0, 0, false, false, ""},
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table of its own for each case, so that what one leaves behind can't affect the next.
        std::string table = "tblDef" + std::to_string(n++);
        // A table needs a field before it can be appended: give each one a plain first field.
        std::vector<VARIANT> defs = {T("*RTLB*"), T("iFirst"), T("LONG"), B(false), E(), T("*RTLE*")};
        for (auto& e : elements(c.defs)) defs.push_back(e);
        EXPECT_EQ(f.db.CreateTable(table.c_str(), arr(defs)), c.ok);
        // Rejected cases are looked up too. CreateTable answers false for them, but the table with
        // iFirst is still there to be opened, and only the bad field is missing.
        if (c.ok || c.expected.type < 0) {
            FieldFacts got = facts(f.db, table.c_str(), c.field);
            EXPECT_EQ(got.type, c.expected.type);
            // For an absent field the type says everything; the other facts are not compared.
            if (c.expected.type >= 0) {
                EXPECT_EQ(got.size, c.expected.size);
                EXPECT_EQ(got.attributes, c.expected.attributes);
                EXPECT_EQ(got.required, c.expected.required);
                EXPECT_EQ(got.allowZero, c.expected.allowZero);
                EXPECT_EQ(got.defaultValue, c.expected.defaultValue);
            }
        }
        if (c.index) {
            VARIANT names;
            // Reads the indexes of the current table, the one facts() has just opened.
            ASSERT_TRUE(f.db.GetIndexNames(names));
            bool found = false;
            for (auto& e : elements(names)) found = found || textOf(e) == c.index;
            EXPECT_TRUE(found);
        }
    }
    // Fields added to an existing table.
    ASSERT_TRUE(f.db.AddFields("tblThing", arr({T("*RTLB*"), T("sExtra"), T("TEXT"), L(5), B(false), T("n/a"),
                                                T("A"), T("*RTLE*")})));
    EXPECT_EQ(facts(f.db, "tblThing", "sExtra").size, 5);
    VARIANT extra;
    // Record 1 was added before the field existed, so the default is also filled into existing
    // records.
    ASSERT_TRUE(f.db.QueryRows("SELECT sExtra FROM tblThing WHERE ixThing = 1", extra));
    EXPECT_EQ(textOf(elements(extra)[0]), "n/a");
    // A counter key in a new table is its primary key.
    VARIANT counter = arr({T("*RTLB*"), T("ixNew"), T("LONG"), B(false), E(), T("I"), B(true), B(true)});
    ASSERT_TRUE(f.db.CreateTable("tblCounter", counter));
    VARIANT r;
    ASSERT_TRUE(f.db.OpenTable("tblCounter", "ixNew"));
    // An empty row is enough, since the counter supplies the only field; numbering starts at 1.
    ASSERT_TRUE(f.db.AddNewRecord(row({}), false, r));
    EXPECT_EQ(longOf(field(r, "ixNew")), 1);
}

TEST(ProjectDatabaseSchema, TablesRelationsAndLinks) {
    Filled f;
    VARIANT names;
    // The lower-case "ms" is deliberate: the list below leaves out MSysTables, which TableExists
    // does find, but must keep a table whose name merely starts in a similar way.
    ASSERT_TRUE(f.db.CreateTable("msLower", arr({T("*RTLB*"), T("x"), T("LONG"), B(false), E(), T("*RTLE*")})));
    ASSERT_TRUE(f.db.GetTableNames(names));
    std::vector<std::string> list;
    for (auto& e : elements(names)) list.push_back(textOf(e));
    // Compared in order: msLower comes first although it was created after tblThing.
    EXPECT_EQ(list, (std::vector<std::string>{"msLower", "tblThing"}));
    bool exists = false;
    ASSERT_TRUE(f.db.TableExists("MSysTables", exists));
    EXPECT_TRUE(exists);
    ASSERT_TRUE(f.db.TableExists("tblthing", exists));
    EXPECT_FALSE(exists);  // exactly, case included
    // Starts as true so that the false below must come from the call.
    bool required = true;
    ASSERT_TRUE(f.db.IsFieldRequired("tblThing", "sName", required));
    EXPECT_FALSE(required);
    EXPECT_EQ(std::string(f.db.GetCurrentTableName()), "tblThing");

    // A relation that doesn't exist is a plain answer and records no error, unlike a stored query
    // that doesn't exist.
    ASSERT_TRUE(f.db.RelationExists("relNone", exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(f.db.HasError());
    ASSERT_TRUE(f.db.CreateTable("tblChild", arr({T("*RTLB*"), T("ixThing"), T("LONG"), B(false), E(), T("*RTLE*")})));
    // The interface can test and delete relations but not create them, so they are made through a
    // CDaoDatabase. The block ends that connection before the project database is opened again.
    f.db.Close();
    {
        CDaoDatabase dao;
        dao.Open(f.path.c_str());
        dao.CreateRelation("relOne", "tblThing", "tblChild", 0, "ixThing", "ixThing");
        // tblChild now takes part in two relations with different tables, so deleting it has to
        // deal with both.
        dao.CreateRelation("relTwo", "msLower", "tblChild", 0, "x", "ixThing");
    }
    bool inUse = false;
    ASSERT_TRUE(f.db.Open(f.path.c_str(), inUse));
    ASSERT_TRUE(f.db.RelationExists("relOne", exists));
    EXPECT_TRUE(exists);
    // With false a table that is part of a relation is refused and stays. With true its relations
    // are removed along with it, which the check of relTwo confirms.
    EXPECT_FALSE(f.db.DeleteTable("tblChild", false));
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kInRelationship);
    ASSERT_TRUE(f.db.DeleteTable("tblChild", true)) << lastErrorCode(f.db);
    ASSERT_TRUE(f.db.RelationExists("relTwo", exists));
    EXPECT_FALSE(exists);
    ASSERT_TRUE(f.db.TableExists("tblChild", exists));
    EXPECT_FALSE(exists);

    ASSERT_TRUE(f.db.RenameTable("msLower", "tblRenamed"));
    ASSERT_TRUE(f.db.TableExists("tblRenamed", exists));
    EXPECT_TRUE(exists);
    // The new name is already taken, so the rename is refused.
    EXPECT_FALSE(f.db.RenameTable("tblRenamed", "tblThing"));

    // A table of another file linked in under a local name.
    TempDir other;
    // The source has its own tblThing with one record, so reading "standard" through tblStd shows
    // that the rows come from the other file and not from the local table of the same name.
    std::string source = other.file("standards.qv");
    {
        CProjectDatabase s;
        createThingDatabase(s, source);
        addThing(s, "standard", 5, 5.5);
        s.Close();
    }
    bool ok = false;
    ASSERT_TRUE(f.db.AttachTable("tblStd", source.c_str(), "tblThing", ok));
    EXPECT_TRUE(ok);
    VARIANT rows;
    ASSERT_TRUE(f.db.QueryRows("SELECT sName FROM tblStd", rows));
    EXPECT_EQ(textOf(elements(rows)[0]), "standard");
    // The call returns true even though the source file is missing; the failure shows in ok, which
    // was true before, and in the recorded error. Callers need to check ok and not just the return
    // value.
    ASSERT_TRUE(f.db.AttachTable("tblGone", other.file("missing.qv").c_str(), "tblThing", ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastErrorCode(f.db), daoerrors::kFileNotFound);
}
