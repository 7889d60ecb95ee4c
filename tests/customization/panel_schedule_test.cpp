// The schedule block dialog's tree: headings, sets and their parts by style, moves within a
// heading, New under the focus row's heading, and sets of a style the dialog does not know.
#include "customization/panel_schedule_dialog.h"
#include "fixture.h"

namespace {

using User = qv::ui::ScriptedUser;
using Dialog = CBlockCustomizationDialog;

class PanelSchedule : public CustomizationTest {
  protected:
    int run(std::function<void(User&, CDwgPanSchCustomization&)> user) {
        return runDialog("qv_elec-customizeDwgPanSch", "", [user](User& u, Dialog& d) {
            user(u, dynamic_cast<CDwgPanSchCustomization&>(d));
        });
    }
    static std::vector<std::string> names(CDwgPanSchCustomization& d) {
        std::vector<std::string> out;
        for (int row = 1; row < d.grid.GetRowCount(); ++row)
            out.push_back(std::string(d.grid.treeColumn().GetLevel(row), '>') +
                          d.grid.GetItemText(row, 2).str());
        return out;
    }
};

TEST_F(PanelSchedule, EmptyTableShowsTheFourHeadings) {
    run([](User& u, CDwgPanSchCustomization& d) {
        EXPECT_EQ(names(d), (std::vector<std::string>{">Odd on Left, Even on Right",
                                                      ">Odd on Top, Even on Bottom", ">Taps",
                                                      ">Old Style (Single Block)"}));
        EXPECT_EQ(d.grid.GetFocusRow(), 3);
        EXPECT_FALSE(d.btnMoveUp.IsWindowEnabled());
        EXPECT_FALSE(d.btnMoveDown.IsWindowEnabled());
        u.click("Delete");
        ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
        EXPECT_EQ(qv::ui::messageBoxes()[0].text, "Headers cannot be deleted.");
        u.click("Cancel");
    });
}

TEST_F(PanelSchedule, SetsLoadUnderTheirStyleAndSaveTheirParts) {
    exec(projectFile,
         {"insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle, sSinglePhaseBlockName, "
          "iDefaultPanelType) values ('Old', 1, 0, 'single', 0)",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle, sBody2Phase4) values "
          "('Top', 2, 2, 'div2')",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle, sHeader1Phase) values "
          "('Odd', 3, 7, 'keep')",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle) values ('Tap 1', 4, 3)",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle) values ('Tap 2', 5, "
          "3)"});
    run([](User& u, CDwgPanSchCustomization& d) {
        const std::vector<std::string> shown = names(d);
        // Heading 1, heading 2 with its 18-part set, Taps with two 12-part sets, Old Style with
        // its 2-part set, then the set of the unknown style under a heading of its own.
        ASSERT_EQ(shown.size(), 4u + 19 + 26 + 3 + 2);
        EXPECT_EQ(shown[2], ">>Top");
        EXPECT_EQ(shown[12], ">>>2-Pole Single Phase Circuit Divider");
        EXPECT_EQ(d.grid.GetItemText(13, 3), "div2");
        EXPECT_EQ(shown[21], ">Taps");
        EXPECT_EQ(shown[22], ">>Tap 1");
        EXPECT_EQ(shown[48], ">Old Style (Single Block)");
        EXPECT_EQ(shown[49], ">>Old");
        EXPECT_EQ(d.grid.GetItemText(50, 4), "Panel");
        EXPECT_EQ(shown[53], ">>Odd");
        // Moving the second tap set up swaps the two whole sets.
        EXPECT_TRUE(u.clickGridCell("1048", "40", "3"));
        EXPECT_TRUE(d.btnMoveUp.IsWindowEnabled());
        EXPECT_FALSE(d.btnMoveDown.IsWindowEnabled());
        u.click("Move Up");
        EXPECT_EQ(d.grid.GetItemText(23, 2), "Tap 2");
        EXPECT_EQ(d.grid.GetFocusRow(), 27);
        // New on a part row of the style 2 set adds a style 2 set after it.
        EXPECT_TRUE(u.clickGridCell("1048", "5", "3"));
        u.click("New");
        u.pressEnter();
        EXPECT_EQ(d.grid.GetItemText(22, 2), "New Panel Schedule Block");
        EXPECT_EQ(d.grid.GetItemText(22, 5), "2");
        // One default set per type.
        EXPECT_TRUE(u.editGridCell("1048", "3", "4", "Panel"));
        EXPECT_EQ(d.grid.GetItemText(69, 4), "");
        u.click("OK");
    });
    EXPECT_EQ(column(projectFile,
                     "select sDescription || ',' || iBlockStyle || ',' || iSortOrder || "
                     "',' || ifnull(iDefaultPanelType, 'NULL') from tblDwgPanSch order "
                     "by iSortOrder"),
              (std::vector<std::string>{"Top,2,1,0", "New Panel Schedule Block,2,2,NULL",
                                        "Tap 2,3,3,NULL", "Tap 1,3,4,NULL", "Old,0,5,NULL",
                                        "Odd,7,6,NULL"}));
    // The unknown style's stored names stay; the known sets' names come from their part rows.
    EXPECT_EQ(column(projectFile,
                     "select ifnull(sHeader1Phase, 'NULL') from tblDwgPanSch where "
                     "sDescription = 'Odd'"),
              (std::vector<std::string>{"keep"}));
    EXPECT_EQ(column(projectFile,
                     "select ifnull(sBody2Phase4, '') || ifnull(sSinglePhaseBlockName, "
                     "'') from tblDwgPanSch where sDescription in ('Top', 'Old') order "
                     "by iSortOrder"),
              (std::vector<std::string>{"div2", "single"}));
}

}  // namespace

namespace {

// A set of a style outside 0 to 3 has no part rows: it goes under a heading of its own after the
// four, where New adds nothing and a move passes only another such set, and keeps its style.
TEST_F(PanelSchedule, SetsOfUnknownStylesGetAHeadingOfTheirOwn) {
    exec(projectFile,
         {"insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle) values ('Odd', 1, 7)",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle) values ('Neg', 2, -1)",
          "insert into tblDwgPanSch (sDescription, iSortOrder, iBlockStyle) values ('One', 3, 1)"});
    run([](User& u, CDwgPanSchCustomization& d) {
        const std::vector<std::string> shown = names(d);
        ASSERT_EQ(shown.size(), 4u + 16 + 3);
        EXPECT_EQ(shown[1], ">>One");
        EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
                  (std::vector<std::string>{">Old Style (Single Block)", ">Other Styles", ">>Odd",
                                            ">>Neg"}));
        EXPECT_TRUE(u.clickGridCell("1048", "22", "2"));
        EXPECT_FALSE(d.btnMoveUp.IsWindowEnabled());
        EXPECT_TRUE(d.btnMoveDown.IsWindowEnabled());
        u.click("New");
        EXPECT_EQ(d.grid.GetRowCount(), 24);
        u.click("Move Down");
        EXPECT_EQ(d.grid.GetItemText(23, 2), "Odd");
        u.click("OK");
    });
    EXPECT_EQ(column(projectFile, "select sDescription || ',' || iBlockStyle || ',' || iSortOrder "
                                  "from tblDwgPanSch order by iSortOrder"),
              (std::vector<std::string>{"One,1,1", "Neg,-1,2", "Odd,7,3"}));
}

}  // namespace
