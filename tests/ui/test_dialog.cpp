/*
 * Defines a dialog from a text resource script and records, as lines in a log vector, what its
 * controls report. The constructor attaches the handlers, DoDataExchange binds members to control
 * ids, and OnInitDialog fills the bound controls. Handlers read those members when they fire, so
 * binding has to come first. The order of log entries shows the order in which the events arrived.
 */
#include "test_dialog.h"

#include "platform/ui/resources.h"

namespace {
// The ids here repeat the constants in the header by hand, so a change to one needs the same
// change to the other.
const char* kTestResources = R"(# The test dialog of every control kind
DIALOG 900 "Test Dialog" 200 160 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION
  static -1 "Name:" 5 5 40 10
  edit 1001 "" 50 5 100 12 WS_TABSTOP|ES_AUTOHSCROLL
  button 1002 "&Apply" 155 5 40 14 WS_TABSTOP
  button 1003 "Show &all" 5 20 80 10 BS_AUTOCHECKBOX|WS_TABSTOP
  listbox 1004 "" 5 35 90 40 LBS_NOTIFY|LBS_SORT
  listbox 1005 "" 100 35 90 40 LBS_NOTIFY
  combobox 1006 "" 5 80 90 60 CBS_DROPDOWNLIST
  combobox 1007 "" 100 80 90 60 CBS_DROPDOWN
  tree 1008 "" 5 95 90 40 TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|TVS_SHOWSELALWAYS
  grid 1009 "" 100 95 90 40
  preview 1010 "" 5 140 30 15
  button 1 "&OK" 100 140 40 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 150 140 40 14 WS_TABSTOP
END
COMBO-INIT 900 1006 "Red" "Green"
DIALOG 901 "Broken" 100 100 FONT 8 "MS Shell Dlg"
  custom 1 "" 5 5 50 50 CLASS "NoSuchWindowClass"
END
ICON 153 "qvelec.ico"
)";
}  // namespace

void registerTestResources() {
    // A function-local static is initialised on the first call only, so later calls do not
    // register the text again.
    static bool done = qv::ui::registerResourceText("tests", nullptr, kTestResources);
    (void)done;
}

TestDialog::TestDialog(CWnd* parent) : CAcUiDialog(kTestDialogId, parent) {
    onButtonClicked(kApply, [this] { log.push_back("apply"); });
    // BS_AUTOCHECKBOX toggles the box before the click is reported, so GetCheck already gives the
    // new state.
    onButtonClicked(kShowAll, [this] {
        log.push_back(std::string("show all ") + (showAll.GetCheck() ? "on" : "off"));
    });
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onListSelChange(kSortedList, [this] {
        CString text;
        sorted.GetText(sorted.GetCurSel(), text);
        log.push_back("sorted " + text.str());
    });
    onListDoubleClick(kPlainList, [this] { log.push_back("plain double-click"); });
    onListSelChange(kPlainList,
                    [this] { log.push_back("plain " + std::to_string(plain.GetCurSel())); });
    onComboSelChange(kColourCombo,
                     [this] { log.push_back("colour " + colours.GetWindowTextString().str()); });
    onEditChange(kEditName, [this] { log.push_back("name " + name.GetWindowTextString().str()); });
    // The text comes from itemNew, the item gaining the selection; the cast works because
    // NMTREEVIEW begins with an NMHDR.
    onTreeNotify(kTree, TVN_SELCHANGED, [this](NMHDR* header, LRESULT* result) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(header);
        log.push_back("tree " + tree.GetItemText(nm->itemNew.hItem).str());
        *result = 0;
    });
    onTreeNotify(kTree, NM_DBLCLK, [this](NMHDR*, LRESULT* result) {
        log.push_back("tree double-click");
        *result = 0;
    });
    onGridNotify(kGrid, GVN_ENDLABELEDIT, [this](NMHDR* header, LRESULT* result) {
        auto* nm = reinterpret_cast<NM_GRIDVIEW*>(header);
        log.push_back("grid end " + grid.GetItemText(nm->iRow, nm->iColumn).str());
        *result = 0;
    });
    // Unlike the end-edit handler, which reads the cell back from the grid, this one logs the text
    // carried by the notification.
    onGridNotify(kGrid, GVN_COMBOCHOICE, [this](NMHDR* header, LRESULT* result) {
        log.push_back("grid choice " + reinterpret_cast<NM_GRIDVIEWTEXT*>(header)->text.str());
        *result = 0;
    });
}

void TestDialog::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, kEditName, name);
    DDX_Control(dx, kShowAll, showAll);
    DDX_Control(dx, kSortedList, sorted);
    DDX_Control(dx, kPlainList, plain);
    DDX_Control(dx, kColourCombo, colours);
    DDX_Control(dx, kEditableCombo, editable);
    DDX_Control(dx, kTree, tree);
    DDX_GridControl(dx, kGrid, grid);
    DDX_Control(dx, kPreview, preview);
}

BOOL TestDialog::OnInitDialog() {
    SetDialogName("qv_elec:TestDialog");
    SetIcon(LoadIcon(nullptr, MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    // The last number is a percentage of the dialog's size change: widening by 40 pixels widens
    // the grid by 40 but shifts OK and the plain list by 20.
    const DLGCTLINFO rules[] = {{kGrid, ELASTICX, 100},
                                {kGrid, ELASTICY, 50},
                                {IDOK, MOVEX, 50},
                                {IDOK, MOVEY, 100},
                                {kPlainList, MOVEX, 50}};
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    log.push_back("init");
    // LBS_SORT orders these as Apple, fig, pear, so an index does not follow insertion order.
    for (const char* t : {"pear", "Apple", "fig"}) sorted.AddString(t);
    for (const char* t : {"one", "two"}) plain.AddString(t);
    plain.SetCurSel(0);  // made in code: no notification
    panels = tree.InsertItem("Panels");
    lp1 = tree.InsertItem("LP-1", panels);
    tree.SetItemData(lp1, 12);
    tree.InsertItem("LP-2", panels);
    tree.InsertItem("MCC 1/2", panels);
    tree.Expand(panels, TVE_EXPAND);
    // With the flag set, the log reads "init" and then "tree LP-1".
    if (treeSelectionInInit)
        tree.SelectItem(lp1);  // made in code: notifies
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetCheckBoxColumn(1);
    grid.SetComboColumnOptions(2, "A|B");
    grid.SetColumnName(2, "sChoice");
    grid.AppendRow();
    grid.SetItemText(0, 0, "Field");
    return TRUE;
}

// Logs before the base call, so this entry precedes "destroy".
void TestDialog::OnButtonOk() {
    log.push_back("own OK work");
    CAcUiDialog::OnOK();
}

void TestDialog::OnDestroy() {
    // The shared destroy handling of the module's dialogs: the host's OK processing, then the
    // default destroy handling.
    log.push_back("destroy");
    // Names the base version, so "own OK work" is not logged a second time; this also runs when
    // the dialog ends by Cancel.
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}
