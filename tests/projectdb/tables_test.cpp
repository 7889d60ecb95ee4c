// Tables, the current table, positioning, writing and the error record.
#include "fixture.h"
#include "platform/host/cmdline.h"

using namespace pdbtest;

namespace {
// Adds three empty tables built from one set of definitions, so that a test can switch between
// tables without preparing rows in them.
struct Things : ThingDatabase {
    Things() {
        db.CreateTable("tblA", thingDefinitions());
        db.CreateTable("tblB", thingDefinitions());
        db.CreateTable("tblC", thingDefinitions());
    }
};
}  // namespace

TEST(ProjectDatabaseTables, OneRecordsetPerTableAndItsIndex) {
    Things t;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    // The second open with the same name and index must reuse the recordset. The proof comes
    // below, where a single CloseCurrentTable empties the cache.
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    EXPECT_EQ(std::string(t.db.GetCurrentIndex()), "ixThing");
    ASSERT_TRUE(t.db.OpenTable("tblThing", "sName"));
    EXPECT_EQ(std::string(t.db.GetCurrentIndex()), "sName");
    // An empty index name keeps the index the recordset already has, here sName from the open
    // before.
    ASSERT_TRUE(t.db.OpenTable("tblThing", ""));
    EXPECT_EQ(std::string(t.db.GetCurrentIndex()), "sName");
    EXPECT_TRUE(t.db.CloseCurrentTable());
    EXPECT_TRUE(t.db.IsTableCacheEmpty());
    EXPECT_FALSE(t.db.CloseCurrentTable());
    // A name spelled in another case is found again under that spelling, not opened anew.
    ASSERT_TRUE(t.db.OpenTable("TBLTHING", "ixThing"));
    ASSERT_TRUE(t.db.OpenTable("TBLTHING", "ixThing"));
    EXPECT_EQ(std::string(t.db.GetCurrentTableName()), "TBLTHING");
    EXPECT_TRUE(t.db.CloseCurrentTable());
    EXPECT_TRUE(t.db.IsTableCacheEmpty());
}

// IsTableCurrent tells a caller whether OpenTable can be skipped, so it may answer true only if
// the call would change nothing.
TEST(ProjectDatabaseTables, TableIsCurrentOnlyAsOpenTableLeftIt) {
    Things t;
    EXPECT_FALSE(t.db.IsTableCurrent("tblA", nullptr)) << "never opened";
    ASSERT_TRUE(t.db.OpenTable("tblA", ""));
    ASSERT_TRUE(t.db.OpenTable("tblThing", "sName"));
    struct Case {
        const char* table;
        const char* index;
        bool current;
    };
    // A null or empty index asks about the table alone, while a named index must be the one set
    // last. The table name is compared with its case, so TBLTHING is not current although tblThing
    // is. tblA has an open recordset but lost its place to tblThing.
    for (const Case& c : {Case{"tblThing", nullptr, true}, Case{"tblThing", "", true},
                          Case{"tblThing", "sName", true}, Case{"tblThing", "ixThing", false},
                          Case{"TBLTHING", nullptr, false}, Case{"tblA", nullptr, false}})
        EXPECT_EQ(t.db.IsTableCurrent(c.table, c.index), c.current) << c.table << " " << (c.index ? c.index : "-");
    // The answer clears the last error, as OpenTable does.
    t.db.RecordDaoError(CDaoException(3021, "No current record."));
    // Makes sure the flag is up first, since otherwise finding it clear after IsTableCurrent would
    // prove nothing.
    ASSERT_TRUE(t.db.HasError());
    EXPECT_TRUE(t.db.IsTableCurrent("tblThing", "sName"));
    EXPECT_FALSE(t.db.HasError());
    // Another table made current, a closed table or a closed file: OpenTable has work to do.
    ASSERT_TRUE(t.db.OpenTable("tblA", ""));
    EXPECT_FALSE(t.db.IsTableCurrent("tblThing", nullptr));
    ASSERT_TRUE(t.db.CloseCurrentTable());
    EXPECT_FALSE(t.db.IsTableCurrent("tblA", nullptr));
    ASSERT_TRUE(t.db.OpenTable("tblThing", "sName"));
    t.db.Close();
    EXPECT_FALSE(t.db.IsTableCurrent("tblThing", nullptr));
}

TEST(ProjectDatabaseTables, FoundRecordsetSwapsToTheFront) {
    Things t;
    // A newly opened table goes to the front, and the front is the current table, so this loop
    // leaves [C B A].
    for (const char* table : {"tblA", "tblB", "tblC"}) ASSERT_TRUE(t.db.OpenTable(table, ""));
    ASSERT_TRUE(t.db.OpenTable("tblA", ""));  // [A B C] after the swap with C
    EXPECT_EQ(std::string(t.db.GetCurrentTableName()), "tblA");
    // Closing a table that is not in front leaves the current one alone: [A B C] becomes [A C].
    // Closing the current tblA then makes tblC current.
    t.db.CloseTable("tblB");  // only B
    ASSERT_TRUE(t.db.CloseCurrentTable());
    EXPECT_EQ(std::string(t.db.GetCurrentTableName()), "tblC");
    ASSERT_TRUE(t.db.CloseCurrentTable());
    EXPECT_TRUE(t.db.IsTableCacheEmpty());
    t.db.CloseTable("tblNone");  // nothing open of it: nothing happens
}

TEST(ProjectDatabaseTables, FailedOpenLeavesNoTableCurrent) {
    Things t;
    addThing(t.db, "keep", 1, 1.0);
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(t.db.Seek(L(1), r));
    // The failed open must also give up tblThing. If it stayed current, a caller that ignored the
    // result would edit or delete record 1 of the wrong table.
    EXPECT_FALSE(t.db.OpenTable("tblMissing", "ixMissing"));
    EXPECT_TRUE(t.db.HasError());
    EXPECT_EQ(lastErrorCode(t.db), daoerrors::kInputTableNotFound);
    // Nothing meant for tblMissing reaches tblThing.
    EXPECT_FALSE(t.db.HasCurrentTable());
    EXPECT_TRUE(t.db.IsEOF());
    EXPECT_TRUE(t.db.IsBOF());
    EXPECT_FALSE(t.db.Seek(L(1), r));
    EXPECT_FALSE(t.db.EditRecord(row({{"sName", T("wrong")}}), r));
    EXPECT_FALSE(t.db.DeleteRecord());
    EXPECT_FALSE(t.db.GetCurrentRecord(r));
    // A walk "while not IsEOF" ends at once.
    int steps = 0;
    // The limit of 5 turns an endless walk into a failed check instead of a test that hangs.
    for (t.db.MoveFirst(r); !t.db.IsEOF() && steps < 5; t.db.Move(1, r)) ++steps;
    EXPECT_EQ(steps, 0);
    // Opening a table that exists recovers from the failure, and the name "keep" shows that the
    // refused edit and delete left the record untouched.
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(t.db.Seek(L(1), r));
    EXPECT_EQ(textOf(field(r, "sName")), "keep");
}

TEST(ProjectDatabaseTables, SeeksAndMoves) {
    Things t;
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblThing", ""));
    // Finding no record returns false without an error, so callers need HasError to tell a miss
    // from a failure.
    EXPECT_FALSE(t.db.MoveFirst(r));  // empty table
    EXPECT_FALSE(t.db.HasError());
    // dValue equals i, so the descending dValue index used below gives n3, n2, n1.
    for (int i = 1; i <= 3; ++i) addThing(t.db, ("n" + std::to_string(i)).c_str(), i, i);
    // tblA's recordset never had an index.
    ASSERT_TRUE(t.db.OpenTable("tblA", ""));
    // Without an index there is nothing to seek in, and this counts as a miss, not as an error.
    EXPECT_FALSE(t.db.Seek(L(1), r));
    EXPECT_FALSE(t.db.HasError());
    ASSERT_TRUE(t.db.OpenTable("tblThing", "dValue"));  // descending
    ASSERT_TRUE(t.db.MoveFirst(r));
    EXPECT_EQ(textOf(field(r, "sName")), "n3");
    EXPECT_FALSE(t.db.Move(0, r));
    ASSERT_TRUE(t.db.MoveLast(r));
    EXPECT_EQ(textOf(field(r, "sName")), "n1");
    EXPECT_FALSE(t.db.Move(1, r));
    EXPECT_TRUE(t.db.IsEOF());
    // The position is past the last row, n1. One step back reaches n1 and the second reaches n2.
    ASSERT_TRUE(t.db.Move(-2, r));
    EXPECT_EQ(textOf(field(r, "sName")), "n2");
    long count = 0;
    ASSERT_TRUE(t.db.GetRecordCount(count));
    EXPECT_EQ(count, 3);
    VARIANT v;
    // GetFieldValue reads from the current record, which is still n2 with iGroup 2; no row has to
    // be passed in.
    EXPECT_TRUE(t.db.GetFieldValue("iGroup", v));
    EXPECT_EQ(longOf(v), 2);
    EXPECT_FALSE(t.db.GetFieldValue("nope", v));
    // The failed lookup overwrites the 2 left from the call before, so a caller cannot take the
    // old value for the answer.
    EXPECT_EQ(v.vt, VT_NULL);
    EXPECT_EQ(lastErrorCode(t.db), daoerrors::kItemNotFound);
    // A key of the wrong type is an error, not a miss.
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    EXPECT_FALSE(t.db.Seek(T("not a number"), r));
    EXPECT_TRUE(t.db.HasError());
    // After a success the flag is clear, the last error kept.
    ASSERT_TRUE(t.db.Seek(L(3), r));
    EXPECT_FALSE(t.db.HasError());
    EXPECT_NE(lastErrorCode(t.db), 0);
}

TEST(ProjectDatabaseTables, SeekWithSeveralKeyParts) {
    Things t;
    ASSERT_TRUE(t.db.CreateIndex("tblThing", "bFlag", false, false));
    // The table already has an index for iGroup, so a second one is refused, unlike the one for
    // bFlag above.
    EXPECT_FALSE(t.db.CreateIndex("tblThing", "iGroup", false, false));
    EXPECT_EQ(lastErrorCode(t.db), daoerrors::kIndexExists);
    CDaoDatabase dao;
    // CreateIndex takes a single field name, so the two-part index is made through a DAO
    // connection of its own. The project database is closed before that and opened again
    // afterwards.
    t.db.Close();
    dao.Open(t.path.c_str());
    {
        // The table definition holds a pointer to dao, so this inner scope ends its life before
        // dao is closed.
        CDaoTableDef def(&dao);
        def.Open("tblThing");
        CDaoIndexInfo info;
        info.m_strName = "GroupName";
        CDaoIndexFieldInfo a, b;
        a.m_strName = "iGroup";
        b.m_strName = "sName";
        // The order of the parts decides the order of the rows: first by iGroup, then by sName
        // within a group.
        info.m_pFieldInfos = {a, b};
        info.m_nFields = 2;
        def.CreateIndex(info);
    }
    dao.Close();
    bool inUse = false;
    ASSERT_TRUE(t.db.Open(t.path.c_str(), inUse));
    // The rows get the keys 1 for (1, "b"), 2 for (1, "a") and 3 for (2, "a").
    addThing(t.db, "b", 1, 0);
    addThing(t.db, "a", 1, 0);
    addThing(t.db, "a", 2, 0);
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "GroupName"));
    // Text keys match without regard to case: "A" finds the stored "a" in group 2.
    ASSERT_TRUE(t.db.Seek2(L(2), T("A"), r));
    EXPECT_EQ(longOf(field(r, "ixThing")), 3);
    // Fewer parts than the index has are allowed. The seek then stops at the first row whose
    // leading part matches.
    ASSERT_TRUE(t.db.Seek(L(1), r));
    EXPECT_EQ(longOf(field(r, "ixThing")), 2);  // "a" before "b"
    VARIANT e;
    ASSERT_TRUE(t.db.SeekN(L(1), T("b"), e, e, e, e, e, e, e, e, 2, r));
    EXPECT_EQ(longOf(field(r, "ixThing")), 1);
    // The parameter list carries ten key parts, so a count of 11 is refused.
    EXPECT_FALSE(t.db.SeekN(L(1), T("b"), e, e, e, e, e, e, e, e, 11, r));
    EXPECT_FALSE(t.db.Seek3(L(1), T("b"), L(0), r));  // more parts than the index
    EXPECT_TRUE(t.db.HasError());
}

TEST(ProjectDatabaseWrite, AddEditDeleteAndTheStoredForms) {
    Things t;
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    // The counter key from the row is ignored; an empty text becomes one blank; text is cut to
    // the field size in characters.
    std::string sixty;
    // Each round adds two characters in three bytes, so the text has 60 characters in 90 bytes.
    // Cut to 50 characters it keeps 25 rounds, which are 75 bytes. A cut counted in bytes would
    // give another length and could split a character.
    for (int i = 0; i < 30; ++i) sixty += "\xc3\xa9z";
    ASSERT_TRUE(t.db.AddNewRecord(row({{"ixThing", L(77)}, {"sName", T(sixty.c_str())}, {"sNote", T("")},
                                       {"bFlag", I2(-1)}, {"dValue", N()}}),
                                  false, r));
    EXPECT_EQ(longOf(field(r, "ixThing")), 1);
    EXPECT_EQ(qv::dao::utf8Length(textOf(field(r, "sName"))), 50u);
    EXPECT_EQ(textOf(field(r, "sName")), sixty.substr(0, 75));
    EXPECT_EQ(textOf(field(r, "sNote")), " ");
    // The 16-bit -1 comes back as a Boolean, because the type of the field decides the type of the
    // value, not the type passed in.
    EXPECT_EQ(field(r, "bFlag").vt, VT_BOOL);
    EXPECT_EQ(field(r, "bFlag").boolVal, VARIANT_TRUE);
    EXPECT_EQ(field(r, "dValue").vt, VT_NULL);
    // cCost was not in the row at all and reads back as NULL, just like dValue, which was passed
    // as NULL.
    EXPECT_EQ(field(r, "cCost").vt, VT_NULL);
    ASSERT_TRUE(t.db.EditRecord(row({{"sName", T("")}, {"bFlag", I2(0)}}), r));
    EXPECT_EQ(textOf(field(r, "sName")), " ");
    EXPECT_EQ(field(r, "bFlag").boolVal, VARIANT_FALSE);
    // A field the table does not have: the write is cancelled with a message.
    qv::cmdline::clear();
    // sName stands before the unknown sNope in the row, yet it must not be stored either: a row is
    // written whole or not at all.
    EXPECT_FALSE(t.db.EditRecord(row({{"sName", T("lost")}, {"sNope", L(1)}}), r));
    EXPECT_NE(qv::cmdline::text().find("\nAppend error: sNope"), std::string::npos);
    // The unknown field is reported through the message only; the error flag stays clear, so
    // callers must look at the return value.
    EXPECT_FALSE(t.db.HasError());
    ASSERT_TRUE(t.db.Seek(L(1), r));
    EXPECT_EQ(textOf(field(r, "sName")), " ");
    // A malformed row transfer fails without a message.
    EXPECT_FALSE(t.db.EditRecord(arr({L(1), L(2)}), r));
    // The refused edits leave record 1 current, so the delete reaches it without another Seek.
    ASSERT_TRUE(t.db.DeleteRecord());
    EXPECT_FALSE(t.db.Seek(L(1), r));
}

TEST(ProjectDatabaseWrite, InitRequiredTextFieldsOnlyWhenAsked) {
    Things t;
    // Each field is a run of values between the markers *RTLB* and *RTLE*. Both text fields are
    // required, and only sDefault carries a default text.
    VARIANT defs = arr({T("*RTLB*"), T("ix"), T("LONG"), B(false), E(), T("I"), B(true), B(true), T("*RTLE*"),
                        T("*RTLB*"), T("sDefault"), T("TEXT"), L(20), B(true), T("dflt"), T("*RTLE*"),
                        T("*RTLB*"), T("sEmpty"), T("TEXT"), L(20), B(true), E(), T("*RTLE*")});
    ASSERT_TRUE(t.db.CreateTable("tblReq", defs));
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblReq", "ix"));
    EXPECT_FALSE(t.db.AddNewRecord(row({}), false, r));
    EXPECT_EQ(lastErrorCode(t.db), daoerrors::kRequiredNull);
    // The same empty row succeeds once filling is asked for: sDefault takes its default and sEmpty
    // an empty text. That text stays empty, while one passed in a row is stored as a blank.
    ASSERT_TRUE(t.db.AddNewRecord(row({}), true, r));
    EXPECT_EQ(textOf(field(r, "sDefault")), "dflt");
    EXPECT_EQ(textOf(field(r, "sEmpty")), "");
    // The interface asks only with the 16-bit true.
    VARIANT values = row({});
    VARIANT_BOOL ok = 0;
    // VARIANT_TRUE is -1, so a plain 1 does not ask for the filling and the required fields stay
    // NULL, which makes the add fail.
    t.db.raw_AddNewRecord(&values, 1, &r, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    t.db.raw_AddNewRecord(&values, VARIANT_TRUE, &r, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST(ProjectDatabaseConnection, WithoutAFileNothingSucceeds) {
    CProjectDatabase db;
    VARIANT r, rows;
    // The results start with values no failed call should leave behind (5, 42 and true), so the
    // checks below can see that each was reset.
    rows = L(5);
    long count = 42;
    bool flag = true;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_FALSE(db.CanUpdate());
    EXPECT_EQ(std::string(db.GetName()), "");
    EXPECT_FALSE(db.OpenTable("tblThing", "ixThing"));
    EXPECT_FALSE(db.Execute("DELETE FROM tblThing"));
    EXPECT_FALSE(db.ExecuteCount("DELETE FROM tblThing", count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(db.RunQueryDef("q", VARIANT(), rows));
    EXPECT_EQ(rows.vt, VT_EMPTY);
    EXPECT_FALSE(db.RelationExists("r", flag));
    EXPECT_FALSE(flag);
    // The call before cleared the flag, so it is raised again to show that the next one clears it
    // too.
    flag = true;
    EXPECT_FALSE(db.IsFieldRequired("t", "f", flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(db.AttachTable("l", "/tmp/x.qv", "s", flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(db.SetQueryDefSQL("q", "SELECT 1"));
    EXPECT_FALSE(db.CreateIndex("t", "f", false, false));
    EXPECT_FALSE(db.RenameTable("a", "b"));
    EXPECT_FALSE(db.DeleteTable("a", true));
    EXPECT_FALSE(db.DeleteRelations("a", "b"));
    EXPECT_FALSE(db.AddFields("a", thingDefinitions()));
    EXPECT_FALSE(db.CreateTable("a", thingDefinitions()));
    EXPECT_FALSE(db.QueryRows("SELECT 1", rows));
    EXPECT_FALSE(db.TableExists("a", flag));
    EXPECT_FALSE(db.GetTableNames(rows));
    EXPECT_FALSE(db.MoveFirst(r));
    EXPECT_FALSE(db.GetBlankRecord(r));
    EXPECT_TRUE(db.IsEOF());
    // Calls made without a file fail by their return value alone and record no error.
    EXPECT_FALSE(db.HasError());
    EXPECT_TRUE(db.Ping());
    EXPECT_TRUE(db.Close());
}

TEST(ProjectDatabaseConnection, ReopeningClosesTheTablesFirst) {
    Things t;
    addThing(t.db, "a", 1, 1);
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    bool inUse = false;
    // Opening again replaces the connection, so recordsets cached for the old one must go first.
    // The same holds for OpenChecked below.
    ASSERT_TRUE(t.db.Open(t.path.c_str(), inUse));
    EXPECT_TRUE(t.db.IsTableCacheEmpty());
    VARIANT r;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    EXPECT_TRUE(t.db.Seek(L(1), r));
    // OpenChecked returns the path of the file it opened, not a Boolean.
    EXPECT_EQ(std::string(t.db.OpenChecked(t.path.c_str(), false, false)), t.path);
    EXPECT_TRUE(t.db.IsTableCacheEmpty());
}

TEST(ProjectDatabaseConnection, CreateAndCompact) {
    TempDir dir;
    CProjectDatabase db;
    EXPECT_TRUE(db.CreateDatabase(dir.file("a.qv").c_str()));
    // Creating a file does not open it; a caller has to call Open as well.
    EXPECT_FALSE(db.IsOpen());
    // An existing file is refused, not overwritten.
    EXPECT_FALSE(db.CreateDatabase(dir.file("a.qv").c_str()));
    EXPECT_EQ(lastErrorCode(db), daoerrors::kDatabaseExists);
    EXPECT_TRUE(db.CompactDatabase(dir.file("a.qv").c_str(), dir.file("b.qv").c_str()));
    bool inUse = false;
    EXPECT_TRUE(db.Open(dir.file("b.qv").c_str(), inUse));
    EXPECT_TRUE(db.CanUpdate());
    EXPECT_FALSE(db.CompactDatabase(dir.file("missing.qv").c_str(), dir.file("c.qv").c_str()));
    EXPECT_EQ(lastErrorCode(db), daoerrors::kFileNotFound);
    db.Close();
}

TEST(ProjectDatabaseTables, IndexMadeWhileTheTableIsOpen) {
    Things t;
    addThing(t.db, "b", 2, 0);
    addThing(t.db, "a", 1, 0);
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    // The recordset was opened before this index existed, so the later OpenTable must still find
    // the index by name.
    ASSERT_TRUE(t.db.CreateIndex("tblThing", "bFlag", false, false));  // the recordset stays open
    ASSERT_TRUE(t.db.OpenTable("tblThing", "bFlag"));
    VARIANT r;
    EXPECT_TRUE(t.db.Seek(E(), r));  // bFlag was never set: NULL
    bool exists = false;
    // Each round asks before and after the create. A list of tables kept from the first question
    // would give a wrong answer to the second.
    for (int i = 0; i < 3; ++i) {
        // The table list follows tables made in between.
        ASSERT_TRUE(t.db.TableExists(("tblNew" + std::to_string(i)).c_str(), exists));
        EXPECT_FALSE(exists);
        ASSERT_TRUE(t.db.CreateTable(("tblNew" + std::to_string(i)).c_str(), thingDefinitions()));
        ASSERT_TRUE(t.db.TableExists(("tblNew" + std::to_string(i)).c_str(), exists));
        EXPECT_TRUE(exists);
    }
}

namespace {
// The same names and values in the same order, and no array left among the values.
void expectSameTransfer(const VARIANT& got, const VARIANT& expected) {
    auto a = elements(got), b = elements(expected);
    // The loop indexes both lists by the size of the first, so unequal sizes must end the check
    // here.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].vt, b[i].vt);
        // Text and number are compared whatever the type of the value, so remains of an earlier
        // value in an unused member are noticed as well.
        EXPECT_EQ(a[i].bstrVal.str(), b[i].bstrVal.str());
        EXPECT_EQ(a[i].llVal, b[i].llVal);
        EXPECT_EQ(a[i].parray, nullptr);
    }
}
}  // namespace

TEST(ProjectDatabaseTables, ARowPassedAgainHoldsOnlyTheNewRecord) {
    Things t;
    addThing(t.db, "a name longer than any short-string buffer holds", 1, 1.5);
    addThing(t.db, "n2", 2, 2.5);
    VARIANT stored;
    ASSERT_TRUE(t.db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(t.db.Seek(L(1), stored));
    // Record 1 now has a note where record 2 has NULL, so moving between them must change the type
    // of a value and not only its content.
    ASSERT_TRUE(t.db.EditRecord(row({{"sNote", T("a note")}, {"bFlag", B(true)}}), stored));
    VARIANT first, second;
    // Both expected transfers are read into new values, so nothing left from an earlier read can
    // be in them.
    ASSERT_TRUE(t.db.MoveFirst(first));
    ASSERT_TRUE(t.db.Move(1, second));
    // What the caller's value holds before the read: the other record (a walk), the names in
    // another order, one pair fewer, or the right names with an array and a text as values.
    auto reordered = [&] {
        // Names stand at even places and their values at the odd places after them. Swapping 0
        // with 2 and 1 with 3 reorders two pairs and keeps each name with its value.
        auto e = elements(first);
        std::swap(e[0], e[2]);
        std::swap(e[1], e[3]);
        return arr(e);
    };
    auto shorter = [&] {
        auto e = elements(first);
        e.resize(e.size() - 2);
        return arr(e);
    };
    auto oddValues = [&] {
        auto e = elements(first);
        // Only values are replaced here. The names still match, so a check of the names alone
        // would not notice what has to be released.
        e[1] = arr({L(1), L(2)});
        e[3] = T("a text the new record must not keep, long enough for its own buffer");
        return arr(e);
    };
    // One name changed in place: another letter at either end, another case, not a text.
    auto renamed = [&](std::size_t pair, VARIANT name) {
        auto e = elements(first);
        // Pair 7, for example, has its name at place 14 and its value at 15.
        e[pair * 2] = name;
        return arr(e);
    };
    struct Case {
        const char* name;
        VARIANT before;
    };
    const Case cases[] = {{"the other record", first},
                          {"reordered names", reordered()},
                          {"one pair fewer", shorter()},
                          {"an array and a text as values", oddValues()},
                          {"the first name's last letter", renamed(0, T("ixThinG"))},
                          {"the last name's first letter", renamed(7, T("xWhen"))},
                          {"a name in capitals", renamed(1, T("SNAME"))},
                          {"a number for a name", renamed(2, L(3))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each starting value is refilled from both records, so a refill that merely left the old
        // content in place would fail for at least one of them.
        for (long key : {1L, 2L}) {
            VARIANT r = c.before;
            ASSERT_TRUE(t.db.Seek(L(key), r));
            expectSameTransfer(r, key == 1 ? first : second);
        }
        // The steps of a walk refill the value they are given by the same rule.
        VARIANT r = c.before;
        ASSERT_TRUE(t.db.MoveFirst(r));
        expectSameTransfer(r, first);
        r = c.before;
        ASSERT_TRUE(t.db.Move(1, r));
        expectSameTransfer(r, second);
    }
    // A walk with one value: each step holds exactly what a fresh read gives.
    VARIANT r;
    ASSERT_TRUE(t.db.MoveLast(r));
    expectSameTransfer(r, second);
    ASSERT_TRUE(t.db.Move(-1, r));
    expectSameTransfer(r, first);
    EXPECT_EQ(field(r, "sNote").vt, VT_BSTR);
    ASSERT_TRUE(t.db.Move(1, r));
    EXPECT_EQ(field(r, "sNote").vt, VT_NULL);
    // A record that cannot be read leaves the value as it was.
    ASSERT_TRUE(t.db.DeleteRecord());
    VARIANT kept = r;
    EXPECT_FALSE(t.db.GetCurrentRecord(r));
    expectSameTransfer(r, kept);
}
