// The cursor and write rules of the row classes where they are easy to get wrong: a table that
// does not open, a row that vanished, a key left behind, an edit without a row, values of the
// wrong type, and the shared recordset of one table.
#include <gtest/gtest.h>

#include "database/tables/row_support.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblDwgPanel.h"
#include "database/tables/tblLayerKey.h"
#include "database/tables/tblPanel.h"
#include "database/tables/tblWireSize.h"
#include "database/tables/tblWireSizingOption.h"
#include "database/tables/tblWireSizingStandard.h"
#include "platform/dao/dao.h"
#include "table_fixture.h"

namespace qv::tabletest {
namespace {

VARIANT textValue(const char* text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

// A row transfer from (name, value) pairs.
VARIANT transfer(std::vector<std::pair<const char*, VARIANT>> pairs) {
    VARIANT row;
    row.vt = VT_ARRAY | VT_VARIANT;
    // Each column takes two neighbouring elements, the name at 2i and the value at 2i + 1, so two
    // columns give an array of four.
    row.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(pairs.size() * 2));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        row.parray->data[2 * i] = textValue(pairs[i].first);
        row.parray->data[2 * i + 1] = pairs[i].second;
    }
    return row;
}

// Takes a double for each type so that a table of cases stays short; integer types cut off the
// fraction. Any value but 0 becomes VARIANT_TRUE, which is -1. VT_NULL and VT_EMPTY carry only
// their type, and the number passed with them is ignored.
VARIANT typed(VARTYPE vt, double value) {
    VARIANT v;
    v.vt = vt;
    switch (vt) {
        case VT_I2:
            v.iVal = static_cast<SHORT>(value);
            break;
        case VT_I4:
            v.lVal = static_cast<LONG>(value);
            break;
        case VT_R8:
            v.dblVal = value;
            break;
        case VT_BOOL:
            v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default:
            break;
    }
    return v;
}

class RowFaults : public ProjectDatabaseTest {
protected:
    void SetUp() override {
        ProjectDatabaseTest::SetUp();
        exec("insert into tblPanel (ixPanel, sDescription, sLocation) values (1, 'P1', 'Roof')");
        exec("insert into tblPanel (ixPanel, sDescription, sLocation) values (2, 'P2', 'Cellar')");
        // The areas run against the keys: by dArea the order is key 2, 1, 3. A walk that ignored
        // the index would show at once.
        exec("insert into tblWireSize (ixWireSize, dArea, sDescription) values (1, 3.0, '#12')");
        exec("insert into tblWireSize (ixWireSize, dArea, sDescription) values (2, 1.0, '#14')");
        exec("insert into tblWireSize (ixWireSize, dArea, sDescription) values (3, 5.0, '#10')");
    }
    // Answers -1 when the query gives no row, which no expected count can match.
    long count(const char* table) {
        const std::vector<VARIANT> n = column(std::string("select count(*) from ") + table);
        return n.empty() ? -1 : variantToLongForTest(n[0]);
    }
    // The engine may give a count as a long, a short or a double, so all three are read; any type
    // but the two integers is taken as a double.
    static long variantToLongForTest(const VARIANT& v) {
        return v.vt == VT_I4 ? v.lVal : v.vt == VT_I2 ? v.iVal : static_cast<long>(v.dblVal);
    }
};

// The row objects of one database share its current recordset. If an object whose own table failed
// to open carried on regardless, it would read, delete or add in tblPanel, which is why the panels
// are counted after each write.
TEST_F(RowFaults, ATableThatDoesNotOpenIsNeverConfusedWithTheCurrentOne) {
    // The table is no longer there under its name.
    ASSERT_TRUE(db.RenameTable("tblWireSize", "tblWireSizeGone")) << lastError();
    tblWireSize sizes(false, &db);
    // Fills the members without opening the table, so a later change to them by a failed find or
    // move would be seen.
    sizes.LoadRow(transfer({{"ixWireSize", typed(VT_I4, 2)}, {"sDescription", textValue("#14")}}));
    tblPanel panels(&db);
    ASSERT_TRUE(panels.FindByIx(1));  // tblPanel is now current

    // The failed find and the failed move both leave the loaded values alone; only the return
    // value and IsEOF tell the caller.
    EXPECT_FALSE(sizes.FindByIx(1));
    EXPECT_EQ(sizes.GetSDescription().str(), "#14");
    sizes.SetCurrentIndex("dArea");
    sizes.MoveFirst();
    EXPECT_TRUE(sizes.IsEOF());
    EXPECT_EQ(sizes.GetIxWireSize(), 2);

    // The failed opens above may have recorded an error already; clearing it proves that the next
    // one comes from Delete.
    db.ClearError();
    EXPECT_FALSE(sizes.Delete());
    EXPECT_TRUE(db.HasError());
    EXPECT_EQ(count("tblPanel"), 2);

    db.ClearError();
    sizes.AddNew();
    sizes.SetSDescription("#8");
    EXPECT_FALSE(sizes.Update());
    EXPECT_TRUE(db.HasError());
    EXPECT_EQ(count("tblPanel"), 2);
    // A new object reads panel 2 back, to show that the description "#8" did not land in that row.
    tblPanel again(&db);
    EXPECT_TRUE(again.FindByIx(2));
    EXPECT_EQ(again.GetSDescription().str(), "P2");
}

// Finds on a database that was never opened fail with a plain false, but a refused write must also
// leave an error on the database object.
TEST_F(RowFaults, ADatabaseWithNoFileOpenRecordsTheRefusedWrite) {
    CProjectDatabase closed;
    tblWireSizingOption options(false, &closed);
    EXPECT_FALSE(options.FindByIx(1));
    EXPECT_TRUE(options.IsEOF());
    options.AddNew();
    options.SetSDescription("Copper");
    EXPECT_FALSE(options.Update());
    EXPECT_TRUE(closed.HasError());
}

TEST_F(RowFaults, WithoutADatabaseEveryOperationIsANoOp) {
    tblWireSize sizes(false, nullptr);
    EXPECT_FALSE(sizes.FindByIx(1));
    EXPECT_TRUE(sizes.IsEOF());
    sizes.MoveFirst();
    sizes.MoveLast();
    sizes.AddNew();
    sizes.SetSDescription("x");
    EXPECT_FALSE(sizes.Update());
    EXPECT_FALSE(sizes.Delete());
    tblPanel panels(nullptr);
    // With no database the caller's VARIANT is not touched at all. With a database but no loaded
    // row it is set to VT_NULL instead, so callers should not rely on the output being
    // overwritten.
    VARIANT untouched = typed(VT_I4, 5);
    panels.GetFieldValue("sDescription", &untouched);
    EXPECT_EQ(untouched.vt, VT_I4);
}

// The row is deleted by a separate statement between Edit and Update, as another user of the file
// could do. Update must report kRecordDeleted and must not add the row again, so two of the three
// wire sizes remain.
TEST_F(RowFaults, AnEditWhoseRowVanishedIsAnError) {
    tblWireSize sizes(false, &db);
    ASSERT_TRUE(sizes.FindByIx(1));
    ASSERT_TRUE(sizes.Edit());
    exec("delete from tblWireSize where ixWireSize = 1");
    sizes.SetSDescription("#12 THHN");
    WriteLog log;
    EXPECT_FALSE(sizes.Update());
    EXPECT_TRUE(db.HasError());
    EXPECT_EQ(lastErrorCode(), daoerrors::kRecordDeleted);
    EXPECT_EQ(count("tblWireSize"), 2);
    // The edit is over; the members keep what was set.
    EXPECT_EQ(sizes.GetSDescription().str(), "#12 THHN");
    EXPECT_TRUE(sizes.Update());  // nothing dirty any more
}

// Update with nothing set is a success and leaves the edit open, so SetDArea needs no second Edit.
// After Delete the object no longer has a row, and both Delete and Edit answer false.
TEST_F(RowFaults, UpdateAndDeleteReportTheirResult) {
    tblWireSize sizes(false, &db);
    ASSERT_TRUE(sizes.FindByIx(3));
    ASSERT_TRUE(sizes.Edit());
    EXPECT_TRUE(sizes.Update());  // nothing set: nothing written, still editing
    sizes.SetDArea(6.5);
    EXPECT_TRUE(sizes.Update());
    EXPECT_DOUBLE_EQ(sizes.GetDArea(), 6.5);
    EXPECT_TRUE(sizes.Delete());
    EXPECT_EQ(count("tblWireSize"), 2);
    EXPECT_FALSE(sizes.Delete());  // already gone
    EXPECT_FALSE(sizes.Edit());    // no row loaded
}

// A key that survived AddNew would still name row 3 after a failed add, and a caller using it
// would link to or edit the wrong row. It is 0 from AddNew until Update succeeds, and Edit refuses
// on 0.
TEST_F(RowFaults, AddNewClearsTheKeySoAFailedAddLeavesNoneBehind) {
    tblWireSize sizes(false, &db);
    ASSERT_TRUE(sizes.FindByIx(3));
    sizes.AddNew();
    EXPECT_EQ(sizes.GetIxWireSize(), 0);
    EXPECT_FALSE(sizes.Edit());

    CProjectDatabase readOnly;
    // OpenChecked gives a text that is not empty when it succeeds. The find below works on this
    // database while the write is refused.
    ASSERT_FALSE(readOnly.OpenChecked(path, false, true).IsEmpty());
    tblWireSize refused(false, &readOnly);
    ASSERT_TRUE(refused.FindByIx(3));
    refused.AddNew();
    refused.SetSDescription("#6");
    EXPECT_FALSE(refused.Update());
    EXPECT_EQ(refused.GetIxWireSize(), 0);
    readOnly.Close();
    EXPECT_EQ(count("tblWireSize"), 3);
}

// A set value with no row to take it makes Update answer false, unlike an Update with nothing set.
// The empty log shows that no write was even tried.
TEST_F(RowFaults, EditRefusesWithoutALoadedRow) {
    tblWireSizingOption options(false, &db);
    EXPECT_FALSE(options.Edit());
    options.SetSDescription("Aluminium");
    WriteLog log;
    EXPECT_FALSE(options.Update());
    EXPECT_TRUE(log.writes.empty());
    EXPECT_EQ(count("tblWireSizingOption"), 0);
}

// Conversion goes by the member, not by the incoming type: 20.7 is cut to 20 and 7.9 to 7, a true
// boolean becomes -1, and the integer 3 becomes 3.0. Text is not parsed, so "12" gives the long 0.
TEST_F(RowFaults, LoadRowConvertsByTheMemberType) {
    tblBreaker breaker(false, &db);
    breaker.LoadRow(transfer({
        {"ixBreaker", typed(VT_I2, 4)},
        {"iAmps", typed(VT_R8, 20.7)},
        {"ixWireSize", textValue("12")},
        {"iParallelRuns", typed(VT_BOOL, 1)},
        {"dX", typed(VT_I4, 3)},
        {"dR", typed(VT_NULL, 0)},
        {"sDescription", typed(VT_I4, 5)},
        {"ixWireServiceGround", typed(VT_EMPTY, 0)},
        {"ixWireEquipmentGround", typed(VT_R8, 7.9)},
        {"iSortOrder", typed(VT_NULL, 0)},
        {"iamps", typed(VT_I4, 99)},  // names match exactly, case included
        {"sUnknown", typed(VT_I4, 1)},
    }));
    EXPECT_EQ(breaker.GetIxBreaker(), 4);
    EXPECT_EQ(breaker.GetIAmps(), 20);
    EXPECT_EQ(breaker.GetIxWireSize(), 0);
    EXPECT_EQ(breaker.GetIParallelRuns(), -1);
    EXPECT_DOUBLE_EQ(breaker.GetDX(), 3.0);
    EXPECT_DOUBLE_EQ(breaker.GetDR(), 0.0);
    // A number given to a text member leaves it empty but not NULL, so the getter answers true and
    // clears the "x".
    CString description = "x";
    EXPECT_TRUE(breaker.GetSDescription(description));
    EXPECT_TRUE(description.IsEmpty());
    // VT_EMPTY counts as NULL for a nullable member: the getter answers false and sets the output
    // to 0.
    long ground = 1;
    EXPECT_FALSE(breaker.GetIxWireServiceGround(ground));
    EXPECT_EQ(ground, 0);
    EXPECT_TRUE(breaker.GetIxWireEquipmentGround(ground));
    EXPECT_EQ(ground, 7);

    // In an integer only -1 means yes; 1 does not, and neither does the text "-1".
    tblWireSizingStandard standard(&db);
    struct Case {
        VARIANT value;
        bool yes;
    } cases[] = {{typed(VT_BOOL, 1), true}, {typed(VT_I2, -1), true}, {typed(VT_I4, -1), true},
                 {typed(VT_I4, 1), false},  {typed(VT_I2, 1), false}, {typed(VT_NULL, 0), false},
                 {textValue("-1"), false}};
    // One object takes all the cases in turn. The three yes values come first, so a flag left over
    // from them would fail the later ones.
    for (const Case& c : cases) {
        standard.LoadRow(transfer({{"bStandardBranch", c.value}}));
        EXPECT_EQ(standard.GetBStandardBranch(), c.yes) << qvVarTypeName(c.value.vt);
    }
}

// A find loads the record through what the class's map learnt of the table's fields; a row
// transfer of other names at the same positions, loaded in between, must not leave the map
// answering for the table with the transfer's columns.
TEST_F(RowFaults, FindsAroundATransferOfOtherNamesLoadByName) {
    tblPanel panel(&db);
    ASSERT_TRUE(panel.FindByIx(1));
    panel.LoadRow(transfer({{"sLocation", textValue("Shed")}, {"ixPanel", typed(VT_I4, 9)},
                            {"sDescription", textValue("T")}}));
    EXPECT_EQ(panel.GetIxPanel(), 9);
    EXPECT_EQ(panel.GetSLocation().str(), "Shed");
    // Key 2 comes first because row 1 was loaded before the transfer, and stale values of that row
    // would otherwise look right.
    for (long key : {2L, 1L}) {
        ASSERT_TRUE(panel.FindByIx(key));
        EXPECT_EQ(panel.GetIxPanel(), key);
        EXPECT_EQ(panel.GetSDescription().str(), key == 1 ? "P1" : "P2");
        EXPECT_EQ(panel.GetSLocation().str(), key == 1 ? "Roof" : "Cellar");
    }
}

// Both objects work on one recordset, so GetFieldValue has to return to the object's own key
// before it reads. Without that, the first object would answer "Cellar" once the second one had
// moved to panel 2.
TEST_F(RowFaults, GetFieldValueReadsTheObjectsOwnRow) {
    tblPanel first(&db);
    tblPanel second(&db);
    VARIANT value;
    first.GetFieldValue("sLocation", &value);
    EXPECT_EQ(value.vt, VT_NULL);  // no row loaded yet
    ASSERT_TRUE(first.FindByIx(1));
    ASSERT_TRUE(second.FindByIx(2));  // moves the shared recordset to panel 2
    first.GetFieldValue("sLocation", &value);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(value.bstrVal.str(), "Roof");
    second.GetFieldValue("sLocation", &value);
    EXPECT_EQ(value.bstrVal.str(), "Cellar");
    first.GetFieldValue("bFeeder1", &value);
    EXPECT_EQ(value.vt, VT_BOOL);  // the engine's own type
    // An unknown column overwrites the earlier boolean with VT_NULL, so the caller cannot tell it
    // from a column that is NULL.
    first.GetFieldValue("noSuchColumn", &value);
    EXPECT_EQ(value.vt, VT_NULL);

    exec("insert into tblCircuit (ixCircuit, ixPanel, iOddEven) values (1, 1, 2)");
    tblCircuit circuit(&db);
    ASSERT_TRUE(circuit.FindByIx(1));
    circuit.GetFieldValue("iOddEven", &value);  // a column the class does not hold
    ASSERT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 2);
}

// One object's finds, moves and updates refill the same row transfer: each must load its own row
// whole, with no text, NULL flag or value left over from the row before.
TEST_F(RowFaults, EachFindLoadsItsOwnRowWhole) {
    exec("insert into tblBreaker (ixBreaker, iAmps, sDescription, ixWireServiceGround, iSortOrder) "
         "values (1, 400, 'Main breaker of the service entrance', 7, 2)");
    exec("insert into tblBreaker (ixBreaker, iAmps, sDescription, ixWireServiceGround, iSortOrder) "
         "values (2, 20, 'B2', NULL, 1)");
    exec("insert into tblBreaker (ixBreaker, iAmps, sDescription, ixWireServiceGround, iSortOrder) "
         "values (3, 30, NULL, 9, 3)");
    struct Expected {
        long key, amps;
        const char* description;  // nullptr: NULL
        long ground;              // -1: NULL
    };
    // A long text is followed by a short one, then by NULL, then by the long one again. An
    // uncleared tail such as "B2in breaker" would show in the second row, an uncleared text in the
    // third, and a stale NULL flag in the third or the fourth.
    const Expected rows[] = {{1, 400, "Main breaker of the service entrance", 7},
                             {2, 20, "B2", -1},
                             {3, 30, nullptr, 9},
                             {1, 400, "Main breaker of the service entrance", 7}};
    // Checks the getters' two answers together: the return value tells whether the column holds a
    // value, and the output is emptied or set to 0 when it does not. The trace adds the key to a
    // failure message.
    auto check = [](const tblBreaker& breaker, const Expected& e) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(breaker.GetIxBreaker(), e.key);
        EXPECT_EQ(breaker.GetIAmps(), e.amps);
        CString description;
        EXPECT_EQ(breaker.GetSDescription(description), e.description != nullptr);
        EXPECT_EQ(description.str(), e.description ? e.description : "");
        long ground = 0;
        EXPECT_EQ(breaker.GetIxWireServiceGround(ground), e.ground >= 0);
        EXPECT_EQ(ground, e.ground >= 0 ? e.ground : 0);
    };
    tblBreaker breaker(false, &db);
    for (const Expected& e : rows) {
        ASSERT_TRUE(breaker.FindByIx(e.key));
        check(breaker, e);
    }
    EXPECT_FALSE(breaker.FindByIx(99));  // a missing row leaves the loaded one as it was
    check(breaker, rows[0]);

    // By iSortOrder the rows come as key 2, 1, 3, so the first move loads rows[1] and the next one
    // rows[0]. The edit below then works on the row the walk has loaded, with no find in between.
    breaker.SetCurrentIndex("iSortOrder");
    breaker.MoveFirst();
    check(breaker, rows[1]);
    breaker.MoveNext();
    check(breaker, rows[0]);
    ASSERT_TRUE(breaker.Edit());
    breaker.SetNullIxWireServiceGround();
    breaker.SetSDescription("Main");
    ASSERT_TRUE(breaker.Update());
    // After Update the members must match the new row: the shorter text, the NULL ground wire, and
    // the amps that were not touched.
    check(breaker, {1, 400, "Main", -1});
    // Row 3 has no description, so the "Main" just written must not show up here, nor the NULL
    // flag just set on the ground wire.
    ASSERT_TRUE(breaker.FindByIx(3));
    check(breaker, rows[2]);
}

// A find keeps, per table class, where each field of the record goes; a file whose table has
// its fields in another order (or another table of the same class) must be read by its own order.
TEST_F(RowFaults, FindsInFilesOfAnotherFieldOrderReadEachFileByItsOwn) {
    exec("insert into tblBreaker (ixBreaker, iAmps, sDescription) values (1, 400, 'Main')");
    const std::string other = folder + "/other.qv";
    {
        // The block ends this object's life before the project database opens the same file. The
        // table is built by hand because its fields must stand in a chosen order, with the key
        // last.
        CDaoDatabase file;
        file.Create(other.c_str());
        CDaoTableDef table(&file);
        table.Create("tblBreaker");
        const std::pair<const char*, short> fields[] = {
            {"sDescription", dbText}, {"iAmps", dbLong}, {"ixBreaker", dbLong}};
        for (const auto& [name, type] : fields) {
            CDaoFieldInfo f;
            f.m_strName = name;
            f.m_nType = type;
            f.m_lSize = type == dbText ? 50 : 0;
            f.m_bAllowZeroLength = type == dbText;
            table.CreateField(f);
        }
        CDaoIndexInfo key;
        key.m_strName = "ixBreaker";
        CDaoIndexFieldInfo part;
        part.m_strName = "ixBreaker";
        key.m_pFieldInfos.push_back(part);
        key.m_nFields = 1;
        key.m_bUnique = key.m_bPrimary = TRUE;
        table.CreateIndex(key);
        // The fields and the index are described first; Append then puts the table into the file,
        // and only after that can the insert find it.
        table.Append();
        file.Execute(
            "insert into tblBreaker (sDescription, iAmps, ixBreaker) values ('Other', 60, 1)");
    }
    CProjectDatabase otherDb;
    bool inUse = false;
    ASSERT_TRUE(otherDb.Open(other.c_str(), inUse));
    // Both files use key 1, so only the amps and the description tell which file a find has read.
    tblBreaker here(false, &db);
    tblBreaker there(false, &otherDb);
    // Finds alternate between the files, and the rounds repeat so that what one find has learnt
    // about the field order is there when the next one reads the other file.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(here.FindByIx(1));
        ASSERT_TRUE(there.FindByIx(1));
        CString description;
        EXPECT_EQ(here.GetIAmps(), 400);
        EXPECT_TRUE(here.GetSDescription(description));
        EXPECT_EQ(description.str(), "Main");
        EXPECT_EQ(there.GetIAmps(), 60);
        EXPECT_TRUE(there.GetSDescription(description));
        EXPECT_EQ(description.str(), "Other");
        EXPECT_EQ(there.GetIxBreaker(), 1);
        // A row transfer of yet another order, loaded in between.
        VARIANT row = transfer({{"iAmps", typed(VT_I4, 30)}, {"ixBreaker", typed(VT_I4, 2)}});
        here.LoadRow(row);
        EXPECT_EQ(here.GetIAmps(), 30);
    }
    otherDb.Close();
}

// The areas 1.0, 3.0 and 5.0 give "#14", "#12", "#10". MoveLast works from behind the end and
// loads key 3, the largest area.
TEST_F(RowFaults, WalksFollowTheIndexAndStopAtTheEnd) {
    tblWireSize sizes(false, &db);
    sizes.SetCurrentIndex("dArea");
    std::vector<std::string> order;
    for (sizes.MoveFirst(); !sizes.IsEOF(); sizes.MoveNext())
        order.push_back(sizes.GetSDescription().str());
    EXPECT_EQ(order, (std::vector<std::string>{"#14", "#12", "#10"}));
    EXPECT_EQ(sizes.GetSDescription().str(), "#10");  // the last row stays loaded
    sizes.MoveLast();
    EXPECT_EQ(sizes.GetIxWireSize(), 3);

    exec("delete from tblWireSize");
    // A new object is needed because a walk leaves its last row loaded. Here the key 0 proves that
    // MoveFirst on an empty table loads nothing.
    tblWireSize empty(false, &db);
    empty.SetCurrentIndex("dArea");
    empty.MoveFirst();
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_EQ(empty.GetIxWireSize(), 0);
}

TEST_F(RowFaults, CustomSizeIsReadAsNullableAndAlwaysWrittenAsANumber) {
    exec("insert into tblDwgPanel (ixDwgPanel, sDescription, iCustomSize) values (1, 'Box', NULL)");
    tblDwgPanel blocks(false, &db);
    ASSERT_TRUE(blocks.FindByIx(1));
    // Starts at 5 to show that the getter sets the output to 0 for NULL, and so only its return
    // value tells NULL from a real 0.
    long size = 5;
    EXPECT_FALSE(blocks.GetICustomSize(size));
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(blocks.Edit());
    blocks.SetSDescription("Box 2");
    ASSERT_TRUE(blocks.Update());
    EXPECT_FALSE(blocks.GetICustomSize(size));  // other columns changed: still NULL
    ASSERT_TRUE(blocks.Edit());
    // The new value equals the 0 that NULL reads as, yet it must count as a change and be written
    // as a long. Skipping it as unchanged would leave the column NULL.
    blocks.SetICustomSize(0);
    // Created after the first Update, so the single write it holds is the one that sets the size.
    WriteLog log;
    ASSERT_TRUE(blocks.Update());
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0].find("iCustomSize")->vt, VT_I4);
    EXPECT_TRUE(blocks.GetICustomSize(size));
    EXPECT_EQ(size, 0);
}

// System 0 stands for a NULL ixLayerSystem. It does not match keys of other systems, and a search
// in system 3 does not fall back to keys that have no system.
TEST_F(RowFaults, LayerKeysOfNoLayerSystemAreFoundOnlyWithSystemZero) {
    exec("insert into tblLayerKey (ixLayerKey, ixLayerSystem, ixLayer, sKey) "
         "values (1, NULL, 11, 'ROOM OUTLINES')");
    exec("insert into tblLayerKey (ixLayerKey, ixLayerSystem, ixLayer, sKey) "
         "values (2, 3, 33, 'ROOM LABELS')");
    tblLayerKey keys(true, &db);
    ASSERT_TRUE(keys.FindByIsxLayerSystemKey(0, "ROOM OUTLINES"));
    EXPECT_EQ(keys.GetIxLayer(), 11);
    EXPECT_FALSE(keys.FindByIsxLayerSystemKey(3, "ROOM OUTLINES"));
    EXPECT_FALSE(keys.FindByIsxLayerSystemKey(0, "ROOM LABELS"));
    ASSERT_TRUE(keys.FindByIsxLayerSystemKey(3, "room labels"));  // text keys ignore case
    EXPECT_EQ(keys.GetIxLayer(), 33);
}

// The log must hold two pairs, the description and the sort order, so neither a link column nor
// the key is written. The key comes from the database, and Update stores it in the object, ready
// for the find below.
TEST_F(RowFaults, AStandardsObjectAddsWithoutMasterLinksAndHoldsTheNewKey) {
    tblWireSizingOption options(true, &db);
    options.AddNew();
    options.SetSDescription("Copper THHN");
    options.SetISortOrder(2);
    WriteLog log;
    ASSERT_TRUE(options.Update());
    EXPECT_GT(options.GetIxWireSizingOption(), 0);
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0].pairs.size(), 2u);
    tblWireSizingOption again(false, &db);
    ASSERT_TRUE(again.FindByIx(options.GetIxWireSizingOption()));
    EXPECT_EQ(again.GetSDescription().str(), "Copper THHN");
}

// A map of columns answers each position of a row transfer by its name as given now, whatever
// that position held before: another column, a name of no column, a name that differs from the
// last one in a single byte at either end.
TEST(ColumnMapLookUps, EachPositionIsAnsweredByTheNameItHoldsNow) {
    // The position of a name in this list is the column number that find gives, so "iPoles" is 2;
    // a name not in the list gives -1.
    const qv::rows::ColumnMap columns{"ixCircuit", "sDescription", "iPoles", "dVA"};
    struct Step {
        std::size_t position;
        const char* name;
        std::uint64_t fields;
        int column;
    };
    // The steps share one map and depend on their order, since each one meets what the step before
    // it left at its position. With fields 0 the name decides each time. With a list number such
    // as 7, the first answer for a position is kept without looking at the name again, so "iPoles"
    // still gives 3 until the number changes to 8. A caller must therefore use a new number for a
    // different list of fields. Position 5 shows that a position may lie beyond the number of
    // columns.
    const Step steps[] = {
        {0, "ixCircuit", 0, 0},     {1, "iOddEven", 0, -1},     {1, "iOddEven", 0, -1},
        {1, "iPoles", 0, 2},        {1, "iOddEvem", 0, -1},     {1, "sDescription", 0, 1},
        {1, "sDescriptioN", 0, -1}, {1, "SDescription", 0, -1}, {1, "sDescription", 0, 1},
        {2, "dVA", 0, 3},           {2, "dVa", 0, -1},          {2, "", 0, -1},
        {2, "dVA", 7, 3},           {2, "iPoles", 7, 3},  // under a list of fields, the answer stays
        {2, "iPoles", 8, 2},        {5, "ixCircuit", 0, 0},     {0, "iPoles", 0, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.position) + " " + s.name);
        EXPECT_EQ(columns.find(s.position, CString(s.name), s.fields), s.column);
    }
}

}  // namespace
}  // namespace qv::tabletest
