// The fill helpers of the one-line dialogs on the fixture's feed tree and block table, and the
// block previews over a support folder of slides and drawings.
#include <fstream>

#include "fixture.h"
#include "platform/host/docman.h"

namespace {

struct TreeCase {
    const char* name;
    // Panels are wanted by their positive ixPanel and equipment by its negative ixEquL, so -31
    // means EF-1. A number that is not in the tree, such as 999, selects the first top item.
    long select;
    bool withEquipment;
    // Leaves out panels not shown on the diagram, but not what they feed: without PNL-HIDDEN, its
    // panel LP-H and its equipment HE move up to the top level. When false, LP-H hangs under
    // PNL-HIDDEN.
    bool onlyShown;
    const char* tree;
};

class PanelTree : public OneLineDialogTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(PanelTree, FillsAndSelects) {
    const TreeCase& c = GetParam();
    CTreeCtrl tree;
    // Panel 0 with TVI_ROOT asks for the whole tree from the top.
    fillPanelTree(tree, 0, TVI_ROOT, c.select, c.withEquipment, c.onlyShown);
    EXPECT_EQ(render(tree), c.tree);
}

// LV and LV-B feed each other: each is listed once. PNL-HIDDEN sorts after MSB, so the panel it
// feeds (LP-H) comes after LP1 at the top level: the wanted LP1 stays selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelTree,
    ::testing::Values(TreeCase{"ShownWithEquipment", 4, true, true,
                               "LV (Low Voltage Panel)\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 "
                               "(Panel)*\n  AHU-1 (Equipment)\n"
                               "LP-H (Panel)\nHE (Equipment)\nEF-1 (Equipment)\n"},
                      TreeCase{"NoMatchSelectsFirstTop", 999, true, true,
                               "LV (Low Voltage Panel)*\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 "
                               "(Panel)\n  AHU-1 (Equipment)\n"
                               "LP-H (Panel)\nHE (Equipment)\nEF-1 (Equipment)\n"},
                      TreeCase{"EquipmentByNegativeIdentity", -31, true, true,
                               "LV (Low Voltage Panel)\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 "
                               "(Panel)\n  AHU-1 (Equipment)\n"
                               "LP-H (Panel)\nHE (Equipment)\nEF-1 (Equipment)*\n"},
                      TreeCase{"AllPanelsNoEquipment", 3, false, false,
                               "LV (Low Voltage Panel)\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 "
                               "(Panel)\nPNL-HIDDEN (Panel)\n"
                               "  LP-H (Panel)*\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A deleted row stays out; a row whose deleted mark is NULL was never deleted and is listed,
// fed or unfed.
TEST_F(OneLineDialogTest, EquipmentOfAPanelLeavesOutDeletedAndHiddenRows) {
    // The two added rows have NULL as their deleted mark. In SQL a comparison of NULL with 0 is
    // not true, so a plain test for 0 would drop them along with the deleted ones.
    execute("insert into tblEquL (ixEquL, ixCircuit1, EQU_CALLOUT, bShowOnOneLine, bDeleted) "
            "values (35, 11, 'NUL', -1, NULL), (36, NULL, 'NUL-UNFED', -1, NULL)");
    CTreeCtrl tree;
    addOneLineEquipmentToTree(tree, 1, TVI_ROOT, -30);
    EXPECT_EQ(render(tree), "AHU-1 (Equipment)*\nNUL (Equipment)\n");
    // The item carries the negated ixEquL, which keeps equipment 30 apart from a panel 30 in the
    // same tree.
    EXPECT_EQ(static_cast<long>(tree.GetItemData(tree.GetRootItem())), -30);
    CTreeCtrl unfed;
    // Panel 0 stands for equipment without a circuit. The wanted identity 0 matches nothing, and
    // unlike fillPanelTree this helper then selects nothing, so no star is expected.
    addOneLineEquipmentToTree(unfed, 0, TVI_ROOT, 0);
    EXPECT_EQ(render(unfed), "EF-1 (Equipment)\nNUL-UNFED (Equipment)\n");
}

// A Low Voltage Panel fed from a circuit of MSB is listed among the tops and under MSB, whatever
// its name; the first top is the default selection. Fed from the loop LV -> LV-B, it is listed
// under LV-B too, but not again under itself.
TEST_F(OneLineDialogTest, LowVoltagePanelFedFromAPanelIsListedInBothPlaces) {
    // Circuit 11 belongs to MSB and circuit 80 to LV-B. The names ZZLV and AALV sort after and
    // before the other tops, which shows that the place at the top level does not depend on
    // sorting behind the feeding panel.
    const struct {
        const char* name;
        long feedingCircuit;
        const char* tree;
    } cases[] = {
        {"ZZLV", 11,
         "LV (Low Voltage Panel)*\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 (Panel)\n"
         "  ZZLV (Low Voltage Panel)\nLP-H (Panel)\nZZLV (Low Voltage Panel)\n"},
        {"AALV", 11,
         "AALV (Low Voltage Panel)*\nLV (Low Voltage Panel)\n  LV-B (Panel)\n"
         "MSB (Transformer)\n  AALV (Low Voltage Panel)\n  LP1 (Panel)\nLP-H (Panel)\n"},
        {"ZZLV", 80,
         "LV (Low Voltage Panel)*\n  LV-B (Panel)\n    ZZLV (Low Voltage Panel)\n"
         "MSB (Transformer)\n  LP1 (Panel)\nLP-H (Panel)\nZZLV (Low Voltage Panel)\n"},
    };
    for (const auto& c : cases) {
        execute((std::string("insert into tblPanel (ixPanel, sDescription, iPanelType, iSubType, "
                             "bFeeder1, ixUpCircuit1, bShowInOneLineDiagram) values (9, '") +
                 c.name + "', 10, NULL, -1, " + std::to_string(c.feedingCircuit) + ", -1)")
                    .c_str());
        CTreeCtrl tree;
        // The wanted identity 0 matches no panel, so the star shows which item is the first top:
        // AALV when it sorts ahead of LV, otherwise LV.
        fillPanelTree(tree, 0, TVI_ROOT, 0, false, true);
        EXPECT_EQ(render(tree), c.tree) << c.name << " on circuit " << c.feedingCircuit;
        // The cases share one database and reuse number 9, so the row has to go before the next
        // insert.
        execute("delete from tblPanel where ixPanel = 9");
    }
}

TEST_F(OneLineDialogTest, PanelListNamesEveryPanelAndSelectsTheWantedOne) {
    CListBox list;
    fillPanelList(list, 4);
    // The rows are grouped by panel type, then by name: the type 0 panels from LP-H to PNL-HIDDEN,
    // then MSB with type 1 and LV with type 10. PNL-HIDDEN is listed although the diagram does not
    // show it.
    EXPECT_EQ(render(list),
              "LP-H (Panel)=3|LP1 (Panel)=4*|LV-B (Panel)=8|PNL-HIDDEN (Panel)=2|"
              "MSB (Transformer)=1|LV (Low Voltage Panel)=7");
    list.ModifyStyle(0, LBS_SORT);
    fillPanelList(list, 404);
    EXPECT_EQ(list.GetCurSel(), 0) << "an unknown panel selects row 0";
    // LV is added last, as row 5, but a sorted list moves it ahead of MSB. An index kept from the
    // unsorted order would select PNL-HIDDEN, so the row has to be found again after sorting.
    fillPanelList(list, 7);
    CString text;
    list.GetText(list.GetCurSel(), text);
    EXPECT_EQ(text, "LV (Low Voltage Panel)") << "the selection follows its row in a sorted list";
}

struct BlockListCase {
    const char* name;
    // 0 lists device blocks, 1 branch-circuit blocks and 2 wire blocks. Another number gives an
    // empty list.
    int kind;
    // Compared with iOneLineDeviceDefault for device blocks: 0 fits Switchboard and Breaker, and 3
    // fits none of the fixture's rows.
    long typeCode;
    const char* branchDefault;
    const char* showBus;  // the "OLD-SHOWBUS" option; nullptr: none
    const char* rows;
};

class BlockList : public OneLineDialogTest, public ::testing::WithParamInterface<BlockListCase> {};

TEST_P(BlockList, ListsTheKindAndPreselectsTheDefault) {
    const BlockListCase& c = GetParam();
    if (c.showBus) {
        const std::string sql = std::string(
                                    "insert into tblGlobal (sKey, bNumeric, sText) values "
                                    "('OLD-SHOWBUS', 0, '") +
                                c.showBus + "')";
        execute(sql.c_str());
    }
    CListBox list;
    // A leftover row that must be gone afterwards, because the helper has to empty the list before
    // it fills it.
    list.AddString("stale");
    fillOneLineBlockList(list, c.kind, c.typeCode, c.branchDefault);
    EXPECT_EQ(render(list), c.rows);
}

// With type 0 both Switchboard and Breaker are defaults, and Breaker wins as the later one in sort
// order. Without a default, Panel Box (-2) is selected, or Panel Box and Bus (-1) if the option is
// exactly YES. BranchWithoutDefault shows that the option counts for device blocks only: it is YES
// there, and -2 is still selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockList,
    ::testing::Values(
        BlockListCase{"LastDefaultOfTheTypeWins", 0, 0, "", nullptr,
                      "Panel Box and Bus=-1|Panel Box=-2|Switchboard=2|Breaker=1*|Transformer=5"},
        BlockListCase{"NoDefaultNoOption", 0, 3, "", nullptr,
                      "Panel Box and Bus=-1|Panel Box=-2*|Switchboard=2|Breaker=1|Transformer=5"},
        BlockListCase{"NoDefaultShowBusYes", 0, 3, "", "YES",
                      "Panel Box and Bus=-1*|Panel Box=-2|Switchboard=2|Breaker=1|Transformer=5"},
        BlockListCase{"NoDefaultShowBusLowerCase", 0, 3, "", "yes",
                      "Panel Box and Bus=-1|Panel Box=-2*|Switchboard=2|Breaker=1|Transformer=5"},
        BlockListCase{"BranchDefaultIsCaseSensitive", 1, 0, "EQU", nullptr,
                      "Panel Box and Bus=-1|Panel Box=-2|Motor=3*|Motor lower=4"},
        BlockListCase{"BranchWithoutDefault", 1, 0, "Equ", "YES",
                      "Panel Box and Bus=-1|Panel Box=-2*|Motor=3|Motor lower=4"},
        BlockListCase{"WireBlocksHaveNoSelection", 2, 0, "", nullptr, "Fuse=6|Wire breaker=9"},
        BlockListCase{"UnknownKindIsEmpty", 7, 0, "", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The two panel box rows are added by the helper and do not come from the table, so a device can
// still get a symbol when the table is empty.
TEST_F(OneLineDialogTest, EmptyBlockTableStillOffersThePanelBoxRows) {
    execute("delete from tblDwgOneLine");
    CListBox list;
    fillOneLineBlockList(list, 0, 0, "");
    EXPECT_EQ(render(list), "Panel Box and Bus=-1|Panel Box=-2*");
}

// The second argument adds <No Block> and the third <No Change>. Their numbers -1 and -2 mean the
// panel box rows in a device list, so a row's number can only be read together with the kind of
// list it came from.
TEST_F(OneLineDialogTest, WireBlockListPutsNoChangeThenNoBlockOnTop) {
    CListBox list;
    fillWireBlockList(list, true, true);
    EXPECT_EQ(render(list), "<No Change>=-2|<No Block>=-1|Fuse=6|Wire breaker=9");
    fillWireBlockList(list, true, false);
    EXPECT_EQ(render(list), "<No Block>=-1|Fuse=6|Wire breaker=9");
}

class BlockPreview : public OneLineDialogTest {
  protected:
    void SetUp() override {
        OneLineDialogTest::SetUp();
        support = path("support");
        std::filesystem::create_directories(support);
        // The files hold one letter, so these tests judge which path is picked and not a picture.
        // Some are left out on purpose: there is no slide for the image "missing" or for Panel
        // Box, and OLD-MTR has only a drawing.
        for (const char* name : {"brk.sld", "OLD-SWB.sld", "OLD-MTR.dxf", "OLD-FUSE.sld",
                                 "qv_elec-old-panelWithBus.sld"})
            std::ofstream(support + "/" + name) << "x";
        acdbHostApplicationServices()->setSupportPath({support});
        preview.setControlSite(
            std::make_unique<qv::ui::OleControlSite>(qv::ui::kPreviewControlClassId));
    }
    void TearDown() override {
        // The support path belongs to the host services, which outlive the test. Clearing it keeps
        // later tests from searching this folder.
        acdbHostApplicationServices()->setSupportPath({});
        OneLineDialogTest::TearDown();
    }
    // Selects the row of the block choice and shows its preview.
    void choose(CListBox& list, long data, bool deviceList) {
        // If no row has the number, the earlier selection stays and its preview is shown again.
        for (int row = 0; row < list.GetCount(); ++row)
            if (static_cast<long>(list.GetItemData(row)) == data)
                list.SetCurSel(row);
        if (deviceList)
            showOneLineDeviceBlockPreview(list, preview);
        else
            showOneLineBlockPreview(list, preview);
    }
    std::string shown() const { return qv::ui::previewPath(preview); }
    std::string support;
    CSlide preview;
};

TEST_F(BlockPreview, ShowsTheSlideOfEachChoiceAndClearsWhenThereIsNone) {
    CListBox devices;
    fillOneLineBlockList(devices, 0, 0, "");
    choose(devices, 1, true);
    EXPECT_EQ(shown(), support + "/brk.sld") << "the image name found as NAME.sld";
    choose(devices, 2, true);
    EXPECT_EQ(shown(), support + "/OLD-SWB.sld") << "no image: the block's slide";
    // The order of the choices matters: Switchboard's slide is on display when the Transformer row
    // is chosen, so the empty path proves that the old picture was cleared. The panel box pair
    // below works the same way.
    choose(devices, 5, true);
    EXPECT_EQ(shown(), "") << "an image that cannot be found leaves no earlier picture";
    EXPECT_TRUE(preview.IsWindowVisible());
    choose(devices, -1, true);
    EXPECT_EQ(shown(), support + "/qv_elec-old-panelWithBus.sld");
    choose(devices, -2, true);
    EXPECT_EQ(shown(), "") << "the Panel Box slide is missing";

    CListBox branch;
    fillOneLineBlockList(branch, 1, 0, "EQU");
    choose(branch, 3, false);
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(preview.IsWindowVisible()) << "a block with a drawing but no slide hides it";

    CListBox wires;
    fillWireBlockList(wires, true, true);
    choose(wires, 6, false);
    EXPECT_EQ(shown(), support + "/OLD-FUSE.sld");
    choose(wires, -2, false);
    EXPECT_EQ(shown(), "") << "<No Change> has no row to show";
    // The Motor choice had hidden the control. It is visible again here, so choosing another row
    // undoes the hiding even when there is no picture to show.
    EXPECT_TRUE(preview.IsWindowVisible());
}

}  // namespace
