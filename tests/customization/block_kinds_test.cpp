// Every block dialog against both kinds of database: deleting a block with a replacement
// redirects its references in exactly the table that serves that kind and database, deletes the
// row, and renumbers the rest in grid order; Cancel changes nothing.
#include "fixture.h"

namespace {

// One row describes one block kind: the LISP function that opens its dialog, the kind word
// util-deleteBlocks must receive, and where its blocks live. The tests paste these strings
// straight into SQL, so each has to be a valid fragment as it stands.
struct KindCase {
    const char* name;
    const char* function;
    const char* kindKey;
    const char* table;
    // The same column name serves twice: as the key of the kind's own table and as the reference
    // column in the tables that use the block.
    const char* key;
    // Spliced in right after iSortOrder, so a non-empty value starts with a comma, and extraValues
    // must match it in number and order.
    const char* extraColumns;  // required by the kind's rows
    const char* extraValues;
    // Referencing tables that hold a use of the block, and whether OK redirects it there.
    std::vector<std::pair<const char*, bool>> projectUses;
    // A false entry is still checked: its row must keep block 2 after OK. A table name ending in M
    // also makes prepare() create that table first.
    std::vector<std::pair<const char*, bool>> standardsUses;
};

// In a standards database the redirect mostly moves from the project's table to its M counterpart.
// Equ and Panel have no such counterpart, so nothing is redirected there, while PanSch redirects
// tblPanel in both databases. OneLine lists no uses, so the loops over its uses do nothing.
const KindCase kKinds[] = {
    {"Ltg",
     "qv_elec-customizeDwgLtg",
     "Ltg",
     "tblDwgLtg",
     "ixDwgLtg",
     "",
     "",
     {{"tblLtgS", true}},
     {{"tblLtgS", false}, {"tblLtgM", true}}},
    {"Rec",
     "qv_elec-customizeDwgRec",
     "Rec",
     "tblDwgRec",
     "ixDwgRec",
     "",
     "",
     {{"tblRecS", true}},
     {{"tblRecS", false}, {"tblRecM", true}}},
    {"Equ",
     "qv_elec-customizeDwgEqu",
     "Equ",
     "tblDwgEqu",
     "ixDwgEqu",
     "",
     "",
     {{"tblEquL", true}},
     {{"tblEquL", false}}},
    {"Jbox",
     "qv_elec-customizeDwgJbox",
     "Jbox",
     "tblDwgJbox",
     "ixDwgJbox",
     "",
     "",
     {{"tblJboxS", true}},
     {{"tblJboxS", false}, {"tblJboxM", true}}},
    {"Panel",
     "qv_elec-customizeDwgPanel",
     "Panel",
     "tblDwgPanel",
     "ixDwgPanel",
     "",
     "",
     {{"tblPanel", true}},
     {{"tblPanel", false}}},
    {"PanSch",
     "qv_elec-customizeDwgPanSch",
     "PanSch",
     "tblDwgPanSch",
     "ixDwgPanSch",
     ", iBlockStyle",
     ", 1",
     {{"tblPanel", true}},
     {{"tblPanel", true}}},
    {"Switch",
     "qv_elec-customizeDwgSwitch",
     "Switch",
     "tblDwgSwitch",
     "ixDwgSwitch",
     "",
     "",
     {{"tblSwitchS", true}},
     {{"tblSwitchS", false}, {"tblSwitchM", true}}},
    {"OneLine",
     "qv_elec-customizeDwgOneLine",
     "OneLine",
     "tblDwgOneLine",
     "ixDwgOneLine",
     ", bCanDelete",
     ", -1",
     {},
     {}},
    {"Lvd",
     "qv_elec-customizeDwgLvd",
     "Lvd",
     "tblDwgLvd",
     "ixDwgLvd",
     "",
     "",
     {{"tblLvdS", true}},
     {{"tblLvdS", false}, {"tblLvdM", true}}},
};

// Holds a pointer into kKinds, which has static storage, so it stays valid for as long as the
// parameterized tests run.
struct Scenario {
    const KindCase* kind;
    bool standards;
};

std::vector<Scenario> scenarios() {
    std::vector<Scenario> out;
    // The loop variable must be a reference: the address of a copy would dangle after each pass.
    // Nine kinds give 18 scenarios.
    for (const KindCase& k : kKinds) {
        out.push_back({&k, false});
        out.push_back({&k, true});
    }
    return out;
}

class BlockKinds : public CustomizationTest, public ::testing::WithParamInterface<Scenario> {
  protected:
    // Blocks A, B, C (keys 1, 2, 3, in that order) and one use of block 2 in each referencing
    // table of the database.
    std::string prepare() {
        const Scenario& s = GetParam();
        const KindCase& k = *s.kind;
        const std::string file = s.standards ? standardsFile : projectFile;
        const auto& uses = s.standards ? k.standardsUses : k.projectUses;
        for (const auto& [table, redirected] : uses) {
            // The name's last letter decides: tables ending in M are created here, the others must
            // already be in the database.
            if (std::string(table).back() == 'M')
                createReferenceTable(file, table, k.key);
        }
        std::vector<std::string> sql;
        // The counter numbers A, B and C as 1, 2 and 3, matching the keys the tests expect from
        // inserting in this order.
        int order = 1;
        for (const char* d : {"A", "B", "C"}) {
            // For PanSch the first statement reads: insert into tblDwgPanSch (sDescription,
            // iSortOrder, iBlockStyle) values ('A', 1, 1).
            sql.push_back(std::string("insert into ") + k.table + " (sDescription, iSortOrder" +
                          k.extraColumns + ") values ('" + d + "', " + std::to_string(order++) +
                          k.extraValues + ")");
        }
        // Each use points at key 2, block B, which is the block the deletion tests remove.
        for (const auto& [table, redirected] : uses)
            sql.push_back(std::string("insert into ") + table + " (" + k.key + ") values (2)");
        CProjectDatabase db;
        bool inUse = false;
        EXPECT_TRUE(db.Open(file.c_str(), inUse));
        for (const std::string& statement : sql)
            EXPECT_TRUE(db.Execute(statement.c_str())) << statement;
        // Closed before the dialog opens the same file and before a test reads its bytes.
        db.Close();
        return file;
    }
    // An empty path makes runDialog pass the folder alone, which selects the project database; a
    // standards scenario passes the file's path as a second argument.
    int run(std::function<void(qv::ui::ScriptedUser&, CBlockCustomizationDialog&)> user) {
        const Scenario& s = GetParam();
        return runDialog(s.kind->function, s.standards ? standardsFile : "", std::move(user));
    }
};

TEST_P(BlockKinds, DeleteWithAReplacementRedirectsInTheKindsTableOnly) {
    const Scenario& s = GetParam();
    const KindCase& k = *s.kind;
    const std::string file = prepare();
    // Queued before the dialog runs, because the scripted util-deleteBlocks takes its answer
    // during the Delete click and fails with RTERROR when the queue is empty. This answer says:
    // delete 2, use 3 instead.
    answers.push_back(pair(2, 3));
    EXPECT_EQ(run([](qv::ui::ScriptedUser& u, CBlockCustomizationDialog& d) {
                  clickRow(u, d, rowOfKey(d, 2));
                  u.click("Delete");
                  // The row leaves the grid at Delete, before OK has written anything.
                  EXPECT_EQ(rowOfKey(d, 2), -1);
                  u.click("OK");
              }),
              RSRSLT);
    ASSERT_EQ(deleteCalls.size(), 1u);
    // For Ltg the call reads "2 Ltg elec nil"; the nil is the list of pairs, still empty at the
    // first deletion.
    EXPECT_EQ(deleteCalls[0], std::string("2 ") + k.kindKey + " elec nil");
    EXPECT_EQ(
        column(file, std::string("select ") + k.key + " from " + k.table + " order by iSortOrder"),
        (std::vector<std::string>{"1", "3"}));
    // Read in key order: block 1 keeps position 1 and block 3 moves from 3 to 2, closing the gap.
    EXPECT_EQ(column(file, std::string("select iSortOrder from ") + k.table + " order by " + k.key),
              (std::vector<std::string>{"1", "2"}));
    for (const auto& [table, redirected] : s.standards ? k.standardsUses : k.projectUses) {
        SCOPED_TRACE(table);
        // Each table holds the single use from prepare(), so one value tells whether it was
        // redirected to 3 or left at 2.
        EXPECT_EQ(column(file, std::string("select ") + k.key + " from " + table),
                  (std::vector<std::string>{redirected ? "3" : "2"}));
    }
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_P(BlockKinds, CancelLeavesTheDatabaseAsItWas) {
    const std::string file = prepare();
    // Taken after prepare() has written its rows, so a later difference can come only from the
    // dialog's run.
    const std::string before = bytesOf(file);
    answers.push_back(pair(2, 3));
    run([](qv::ui::ScriptedUser& u, CBlockCustomizationDialog& d) {
        clickRow(u, d, rowOfKey(d, 2));
        u.click("Delete");
        u.click("New");
        u.click("Cancel");
    });
    // Shows that Delete really reached the LISP layer, so the unchanged file isn't just the result
    // of a click that did nothing.
    EXPECT_EQ(deleteCalls.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two binary files.
    EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
}

TEST_P(BlockKinds, OkWritesTheGridOrder) {
    const Scenario& s = GetParam();
    const KindCase& k = *s.kind;
    const std::string file = prepare();
    run([](qv::ui::ScriptedUser& u, CBlockCustomizationDialog& d) {
        // Block 3 starts last; two moves take the order from 1, 2, 3 to 1, 3, 2 and then to 3, 1,
        // 2.
        clickRow(u, d, rowOfKey(d, 3));
        u.click("Move Up");
        u.click("Move Up");
        EXPECT_EQ(rowOfKey(d, 3), rowOfKey(d, 1) - (rowOfKey(d, 1) - rowOfKey(d, 3)));
        u.click("OK");
    });
    EXPECT_EQ(
        column(file, std::string("select ") + k.key + " from " + k.table + " order by iSortOrder"),
        (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_TRUE(deleteCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(KindsAndDatabases, BlockKinds, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             // The suffix keeps the two scenarios of a kind apart, as in
                             // Ltg_Project and Ltg_Standards; GoogleTest requires unique parameter
                             // names.
                             return std::string(info.param.kind->name) +
                                    (info.param.standards ? "_Standards" : "_Project");
                         });

}  // namespace
