// The cable tray and conduit group dialogs: renames, the chooser of New, refused deletions, the
// LISP layer's calls after OK and their order, and a save that fails.
#include "customization/group_dialogs.h"
#include "fixture.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/value.h"

namespace {

using User = qv::ui::ScriptedUser;
using Tray = CRacewayGroupDialog<tblCableTrayGroup>;

// Starts each test with three cable tray groups and stands in for the LISP layer: calls are
// recorded as text in calls, and the chooser of New is answered from mimics. The dialog's effects
// can therefore be checked both in the database and in the order of its LISP calls.
class Groups : public CustomizationTest {
  protected:
    void SetUp() override {
        CustomizationTest::SetUp();
        // Insertion gives the keys 1 to 3 and the grid follows iSortOrder, so at the start row n
        // holds key n. The row in tblCableTray makes Data, key 3, a group in use.
        exec(projectFile, {"insert into tblCableTrayGroup (sName, iSortOrder) values ('Main', 1)",
                           "insert into tblCableTrayGroup (sName, iSortOrder) values ('Power', 2)",
                           "insert into tblCableTrayGroup (sName, iSortOrder) values ('Data', 3)",
                           "insert into tblCableTray (ixCableTrayGroup) values (3)"});
        // The base class looks at otherCalls at the moment of each call, so setting it after the
        // base SetUp is early enough. Calls to util-deleteBlocks are answered there and don't
        // arrive here.
        otherCalls = [this](const std::string& name, const resbuf* args, resbuf** result) {
            std::string line = "(" + name;
            // Prints the arguments back as LISP text, so that a test can compare a whole call with
            // one string such as "(cableTray-newCableTrayGroup 4 1)".
            for (const auto& v : qv::lisp::fromResbufs(args)) line += " " + qv::lisp::prin1Text(v);
            calls.push_back(line + ")");
            if (name.find("chooseMimic") != std::string::npos) {
                // With no answer queued the chooser call fails, though it has already been
                // recorded.
                if (mimics.empty())
                    return RTERROR;
                const int m = mimics.front();
                mimics.pop_front();
                *result = m < 0 ? acutBuildList(RTNIL, 0) : acutBuildList(RTSHORT, m, 0);
            }
            return RTNORM;
        };
    }
    void run(const char* function, std::function<void(User&, Tray&)> user) {
        // A dialog of another type skips the script without failing the test, so a test of another
        // dialog needs its own driver and its own check that it ran.
        qv::ui::pushModalDriver([user](User& u) {
            if (auto* d = dynamic_cast<Tray*>(&u.dialog()))
                user(u, *d);
        });
        // The false sends no arguments, so the empty path isn't used.
        callFunction(function, "", false);
    }
    void runTray(std::function<void(User&, Tray&)> user) {
        run("qv_elec-customizeCableTrayGroup", std::move(user));
    }
    // One string per group in sort order, such as "1:Main", which shows key, name and position
    // together.
    std::vector<std::string> groups() {
        return column(projectFile,
                      "select ixCableTrayGroup || ':' || sName from tblCableTrayGroup order by "
                      "iSortOrder");
    }
    std::deque<int> mimics;  // the chooser's answers: a key, or -1 for nil
    std::vector<std::string> calls;
};

struct RenameCase {
    const char* name;
    const char* typed;
    bool refused;
    // Expected in the grid cell and in the database alike; for a refused name this is the old one.
    const char* stored;
};

class Renames : public Groups, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Renames, DuplicatesAreRefusedAfterTrailingBlanksGo) {
    const RenameCase& c = GetParam();
    runTray([&](User& u, Tray& d) {
        EXPECT_TRUE(u.editGridCell("1048", "1", "3", c.typed));
        // A refused edit stays open, so it is cancelled before the cell is read and OK is clicked.
        if (c.refused)
            u.cancelOpenEdit();
        EXPECT_EQ(d.grid.GetItemText(1, 3), c.stored);
        u.click("OK");
    });
    EXPECT_EQ(qv::ui::messageBoxes().size(), c.refused ? 1u : 0u);
    if (c.refused) {
        EXPECT_EQ(qv::ui::messageBoxes()[0].text, "Duplicate names are not allowed.");
    }
    EXPECT_EQ(groups().front(), std::string("1:") + c.stored);
}

// "Power  " loses its blanks and collides with row 2. "Main " collides too, although the row is
// being given its own name. "power" is accepted because the comparison heeds case, and "Trunk  "
// is stored without its blanks.
const RenameCase kRenames[] = {
    {"AnotherGroupsNameWithBlanks", "Power  ", true, "Main"},
    {"OwnNameWithBlanks", "Main ", true, "Main"},
    {"AnotherGroupsNameInOtherCase", "power", false, "power"},
    {"NewNameTrimmed", "Trunk  ", false, "Trunk"},
};
INSTANTIATE_TEST_SUITE_P(Cases, Renames, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Groups, NewAsksTheChooserAndNamesTheCopy) {
    // One answer for each click on New: nil, then the key of Main twice.
    mimics = {-1, 1, 1};
    runTray([](User& u, Tray& d) {
        u.click("New");  // nil: nothing added
        // The heading row counts, so three groups make four rows.
        EXPECT_EQ(d.grid.GetRowCount(), 4);
        u.click("New");
        u.pressEnter();
        EXPECT_EQ(d.grid.GetItemText(4, 3), "Main (Copy 1)");
        EXPECT_EQ(d.grid.GetItemText(4, 1), "NEW");
        u.click("New");
        // The number moves on to 2 because the first copy, still unsaved, already has the name
        // with 1.
        u.pressEnter();
        EXPECT_EQ(d.grid.GetItemText(5, 3), "Main (Copy 2)");
        u.click("OK");
    });
    // Stops the test here if calls are lacking, since the indexing and the iterator arithmetic
    // below need at least three.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0],
              "(cabletray-createCableTrayGroup-chooseMimic nil ((\"Main\" . 1) (\"Power\" . 2) "
              "(\"Data\" . 3) (\"New Cable Tray Group 1\" . 0)))");
    // The unsaved copy is offered with 1, the key of the group it was copied from, as it has no
    // key of its own yet. The final entry, with key 0, stands for a new group that copies none.
    EXPECT_EQ(calls[2],
              "(cabletray-createCableTrayGroup-chooseMimic nil ((\"Main\" . 1) (\"Power\" . 2) "
              "(\"Data\" . 3) (\"Main (Copy 1)\" . 1) (\"New Cable Tray Group 1\" . 0)))");
    EXPECT_EQ(groups(), (std::vector<std::string>{"1:Main", "2:Power", "3:Data", "4:Main (Copy 1)",
                                                  "5:Main (Copy 2)"}));
    // The three chooser calls come first, then one call per new row with its new key and its
    // source: 4 from 1 and 5 from 1. Those keys exist only once the rows are stored.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()),
              (std::vector<std::string>{"(cableTray-newCableTrayGroup 4 1)",
                                        "(cableTray-newCableTrayGroup 5 1)"}));
}

TEST_F(Groups, DeletionsAreRefusedForGroupsInUseCopiedOrLast) {
    mimics = {2};
    runTray([](User& u, Tray& d) {
        EXPECT_TRUE(u.clickGridCell("1048", "3", "3"));  // Data has a run
        u.click("Delete");
        u.click("New");  // a copy of Power
        u.pressEnter();
        EXPECT_TRUE(u.clickGridCell("1048", "2", "3"));
        u.click("Delete");  // Power is copied by the new row
        // Heading, three groups and the copy: both deletions so far were refused.
        EXPECT_EQ(d.grid.GetRowCount(), 5);
        EXPECT_TRUE(u.clickGridCell("1048", "4", "3"));
        u.click("Delete");  // the new row: gone, queued as key 0
        EXPECT_EQ(d.deletedGroups, (std::vector<long>{0}));
        EXPECT_TRUE(u.clickGridCell("1048", "2", "3"));
        u.click("Delete");  // now Power may go
        EXPECT_EQ(d.deletedGroups, (std::vector<long>{0, 2}));
        // The focus stays on row 2, where Data has moved up, so the next Delete acts on Data
        // without another click.
        EXPECT_EQ(d.grid.GetFocusRow(), 2);
        u.click("Delete");  // Data: still in use
        EXPECT_TRUE(u.clickGridCell("1048", "1", "3"));
        u.click("Delete");
        // Heading and Data only; Main was neither in use nor copied.
        EXPECT_EQ(d.grid.GetRowCount(), 2);
        u.click("Delete");  // the last group, and in use
        u.click("OK");
    });
    std::vector<std::string> texts;
    for (const auto& box : qv::ui::messageBoxes()) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Selected cable tray group is in use and cannot be deleted.",
                         "Selected cable tray group is in use and cannot be deleted.",
                         "Selected cable tray group is in use and cannot be deleted.",
                         "Selected cable tray group is in use and cannot be deleted."}));
    // The rows are written first (none for the new group deleted), then the LISP layer deletes
    // the groups in the order deleted, the new one as key 0.
    EXPECT_EQ(column(projectFile, "select count(*) from tblCableTrayGroup"),
              (std::vector<std::string>{"3"}));
    // Data is the one group left in the grid, so it is renumbered from 3 to 1. The rows of Main
    // and Power remain because the recorded LISP calls delete nothing here.
    EXPECT_EQ(column(projectFile, "select iSortOrder from tblCableTrayGroup where sName = 'Data'"),
              (std::vector<std::string>{"1"}));
    // Taken from the end because the chooser call of New stands at the front of the list.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"(cabletray-deleteCableTrayGroup 0)",
                                        "(cabletray-deleteCableTrayGroup 2)",
                                        "(cabletray-deleteCableTrayGroup 1)"}));
}

TEST_F(Groups, MovesAndTheirOrder) {
    runTray([](User& u, Tray& d) {
        EXPECT_TRUE(u.clickGridCell("1048", "1", "3"));
        // Already the first row, so nothing moves; the same goes for Move Down on the last row
        // below.
        u.click("Move Up");
        EXPECT_TRUE(u.clickGridCell("1048", "3", "3"));
        u.click("Move Down");
        u.click("Move Up");
        // Data has moved from row 3 to row 2 and the focus has gone with it.
        EXPECT_EQ(d.grid.GetFocusRow(), 2);
        u.click("OK");
    });
    EXPECT_EQ(groups(), (std::vector<std::string>{"1:Main", "3:Data", "2:Power"}));
}

TEST_F(Groups, CancelAndAFailedSaveLeaveEverythingAsItWas) {
    // Makes the save fail at the row renamed to "boom".
    refuseUpdate("tblCableTrayGroup", "sName", "boom");
    // Read after the trigger is installed, because creating it changes the file as well.
    const std::string before = bytesOf(projectFile);
    mimics = {2};
    bool stillOpen = false;
    runTray([&](User& u, Tray& d) {
        u.click("New");
        u.pressEnter();
        EXPECT_TRUE(u.clickGridCell("1048", "1", "3"));
        u.click("Delete");
        // With Main gone, row 2 is Data, an existing group, so saving it is an update and sets off
        // the trigger.
        EXPECT_TRUE(u.editGridCell("1048", "2", "3", "boom"));
        u.click("OK");
        stillOpen = qv::ui::runningDialog() == &d;
        // The failed save keeps the pending work: the deletion is still queued and the copy in row
        // 3 still reads NEW.
        EXPECT_EQ(d.deletedGroups, (std::vector<long>{1}));
        EXPECT_EQ(d.grid.GetItemText(3, 1), "NEW");
        u.click("Cancel");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos);
    EXPECT_TRUE(bytesOf(projectFile) == before) << "the file changed";
    // The LISP layer was asked neither to create nor to delete a group, since the save it follows
    // did not succeed.
    ASSERT_EQ(calls.size(), 1u);  // the chooser only
}

TEST_F(Groups, TheConduitTwinHasItsOwnTablesAndButtons) {
    exec(projectFile, {"insert into tblConduit3dGroup (sName, iSortOrder) values ('Riser', 1)"});
    bool ran = false;
    qv::ui::pushModalDriver([&](User& u) {
        // The two group dialogs are separate instances of one template, so the cast also proves
        // that the conduit function opens the conduit one.
        auto* d = dynamic_cast<CRacewayGroupDialog<tblConduit3dGroup>*>(&u.dialog());
        ASSERT_NE(d, nullptr);
        ran = true;
        EXPECT_EQ(d->GetDialogName(), "qv_elec:ConduitGroup");
        u.click("1108");  // Delete: the last group
        u.click("1023");
    });
    callFunction("qv_elec-customizeConduit3dGroup", "", false);
    EXPECT_TRUE(ran);
    // Nothing uses Riser, so the refusal comes from the rule about the last group and not from the
    // one about use.
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].text, "The last conduit group cannot be deleted.");
}

}  // namespace
