/*
 * Runs two modal dialogs in which a device is picked from a feed tree or a flat panel list that
 * mirror each other's selection. The signed identity must be set before the tree and list are
 * filled around it. Each way of confirming, OK or a double-click in either control, ends in the
 * Accept of the dialog at hand. One Accept writes the choice to the device entity and reports a
 * changed block to Lisp; the other just keeps the identity for its worker to return. Cancel zeroes
 * the identity.
 */
#include "oneline/oneLineDialogs.h"

#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLineDialogHelpers.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbobject.h"
#include "platform/host/docman.h"
#include "platform/ui/resources.h"

namespace {

// Item data is pointer-sized; the cast through a signed type keeps the sign, so equipment stored
// as -7 comes back as -7.
long itemIdentity(const CTreeCtrl& tree, HTREEITEM item) {
    return static_cast<long>(static_cast<std::intptr_t>(tree.GetItemData(item)));
}

}  // namespace

// Derived dialogs call this in place of the base OnInitDialog and before they touch a control: the
// base call in the middle runs DoDataExchange, which binds the tree and lists. The name has to be
// set ahead of that call.
void COneLineDialog::InitFrame(const char* name, const DLGCTLINFO* rules, DWORD count) {
    SetDialogName((CString("qv_elec:") + name).GetString());
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    SetControlProperty(rules, count);
}

// --- the feed tree and the panel list --------------------------------------------------------

COneLineDeviceTreeDialog::COneLineDeviceTreeDialog(UINT templateId, CWnd* parent)
    : COneLineDialog(templateId, parent) {
    onButtonClicked(IDC_OLD_EXPAND_TREE, [this] { ExpandAll(tree.GetRootItem(), TVE_EXPAND); });
    onButtonClicked(IDC_OLD_COLLAPSE_TREE, [this] { ExpandAll(tree.GetRootItem(), TVE_COLLAPSE); });
    onListSelChange(IDC_OLD_PANEL_LIST, [this] { OnPanelListSelChange(); });
    // A double-click applies the panel double-clicked, whatever the tree shows selected.
    onListDoubleClick(IDC_OLD_PANEL_LIST,
                      [this] { Accept(selectedItemData(panelList, selectedIdentity(tree))); });
    onTreeNotify(IDC_OLD_DEVICE_TREE, TVN_SELCHANGED, [this](NMHDR*, LRESULT* result) {
        OnTreeSelChanged();
        *result = 0;
    });
    // Zero leaves the tree's default double-click handling in place.
    onTreeNotify(IDC_OLD_DEVICE_TREE, NM_DBLCLK, [this](NMHDR*, LRESULT* result) {
        *result = 0;
        OnOK();
    });
}

void COneLineDeviceTreeDialog::DoDataExchange(CDataExchange* dx) {
    COneLineDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OLD_DEVICE_TREE, tree);
    DDX_Control(dx, IDC_OLD_PANEL_LIST, panelList);
}

// Needs identity set and the controls bound.
void COneLineDeviceTreeDialog::FillDevices(bool withEquipment, bool onlyShown) {
    fillPanelTree(tree, 0, TVI_ROOT, identity, withEquipment, onlyShown);
    fillPanelList(panelList, identity);
    if (HTREEITEM selected = tree.GetSelectedItem())
        tree.EnsureVisible(selected);
    // An identity that is not found makes the tree and the list fall back separately, to the first
    // top-level item and to row 0; this lines the list up with the tree.
    OnTreeSelChanged();
}

// Covers item, its following siblings and all their descendants, so starting at the first root
// item reaches the whole tree.
void COneLineDeviceTreeDialog::ExpandAll(HTREEITEM item, UINT code) {
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        tree.Expand(item, code);
        ExpandAll(tree.GetChildItem(item), code);
    }
}

// When no visible item carries the panel, the tree keeps its selection, and OK then applies that
// one rather than the row picked in the list.
void COneLineDeviceTreeDialog::OnPanelListSelChange() {
    const int row = panelList.GetCurSel();
    if (row < 0)
        return;
    const long wanted = static_cast<long>(static_cast<std::intptr_t>(panelList.GetItemData(row)));
    // Only items the user can see: none inside a collapsed branch.
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (itemIdentity(tree, item) == wanted) {
            tree.SelectItem(item);
            return;
        }
}

// Equipment (negative) and 0 match no row, so the list keeps its former row; this is why OnOK
// reads the tree. SetCurSel sends no selection message, so the two handlers do not call each other
// endlessly.
void COneLineDeviceTreeDialog::OnTreeSelChanged() {
    const long wanted = selectedIdentity(tree);
    for (int row = 0; row < panelList.GetCount(); ++row)
        if (static_cast<long>(static_cast<std::intptr_t>(panelList.GetItemData(row))) == wanted) {
            panelList.SetCurSel(row);
            return;
        }
}

void COneLineDeviceTreeDialog::OnOK() {
    Accept(selectedIdentity(tree));
}

void COneLineDeviceTreeDialog::OnCancel() {
    identity = 0;
    COneLineDialog::OnCancel();
}

// --- Change One-Line Device ------------------------------------------------------------------

const CRuntimeClass CChangeOneLineDevice::runtimeClass = CRuntimeClass::make<CChangeOneLineDevice>(
    "CChangeOneLineDevice", &CAcUiDialog::runtimeClass, false, 0xFFFF);
const CRuntimeClass CSelectOneLineDevice::runtimeClass = CRuntimeClass::make<CSelectOneLineDevice>(
    "CSelectOneLineDevice", &CAcUiDialog::runtimeClass, false, 0xFFFF);

CChangeOneLineDevice::CChangeOneLineDevice(AcDbObjectId device, long block, CWnd* parent)
    : COneLineDeviceTreeDialog(2007, parent), initialBlock(block), objectId(device) {
    onListSelChange(IDC_OLD_BLOCK_LIST, [this] { OnBlockListSelChange(); });
}

void CChangeOneLineDevice::DoDataExchange(CDataExchange* dx) {
    COneLineDeviceTreeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OLD_BLOCK_LIST, blockList);
    DDX_Control(dx, IDC_OLD_BLOCK_PREVIEW, preview);
}

BOOL CChangeOneLineDevice::OnInitDialog() {
    // The numbers are percentages of the size change. Widened by 100, the tree grows by 50 while
    // the panel list shifts by 50 and grows by 50, so they stay side by side.
    const DLGCTLINFO rules[] = {
        {IDC_OLD_DEVICE_TREE, ELASTICX, 50},
        {IDC_OLD_DEVICE_TREE, ELASTICY, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_OLD_PANEL_LIST, MOVEX, 50},
        {IDC_OLD_PANEL_LIST, ELASTICX, 50},
        {IDC_OLD_PANEL_LIST, ELASTICY, 100},
        {IDC_OLD_BLOCK_PREVIEW, MOVEX, 75},
        {IDC_OLD_BLOCK_PREVIEW, MOVEY, 100},
        {IDC_OLD_BLOCK_LIST, MOVEY, 100},
        {IDC_OLD_BLOCK_LIST, ELASTICX, 50},
        {IDC_OLD_BLOCK_TEXT, MOVEY, 100},
    };
    InitFrame("ChangeOneLineDevice", rules, sizeof(rules) / sizeof(rules[0]));
    {
        // The inner scope releases the entity before the user can act, because Accept opens it for
        // writing again.
        AcDbObjectPointer<oneLineDevice> device(objectId, AcDb::kForWrite);
        if (device) {
            identity = device->getIndex();
            if (device->getKind() == "EquL")
                identity = -identity;
        }
        FillDevices(withEquipment, onlyShown);
        // Equipment gets the branch circuit blocks, a panel those for its type. Identity 0 or an
        // unknown panel leaves the block list empty, and then oldBlock and chosenBlock both stay
        // 0.
        if (identity < 0) {
            fillOneLineBlockList(blockList, kBranchCircuitDeviceBlocks, 0, "EQU");
        } else {
            CApplicationElec* application = getApplication();
            tblPanel* panels = application ? application->GetTblPanel() : nullptr;
            if (panels != nullptr && identity != 0 && panels->FindByIx(identity))
                fillOneLineBlockList(blockList, kOneLineDeviceBlocks, panels->GetIPanelType(),
                                     CString());
        }
    }
    // Rows 0 and 1 are the pseudo rows: -1 selects row 0, another negative value such as -2
    // selects row 1, and a real ixDwgOneLine is searched from row 2. Without a match the default
    // preselected by the fill stands.
    if (blockList.GetCount() > 0) {
        if (initialBlock == kPanelBoxAndBus) {
            blockList.SetCurSel(0);
        } else if (initialBlock < 0) {
            blockList.SetCurSel(1);
        } else {
            for (int row = 2; row < blockList.GetCount(); ++row)
                if (static_cast<long>(static_cast<std::intptr_t>(blockList.GetItemData(row))) ==
                    initialBlock) {
                    blockList.SetCurSel(row);
                    break;
                }
        }
    }
    // Called by hand because SetCurSel sends no message. It sets chosenBlock, which then becomes
    // the mark that Accept compares with.
    OnBlockListSelChange();
    oldBlock = chosenBlock;
    SetWindowText(caption.GetString());
    return TRUE;
}

void CChangeOneLineDevice::OnBlockListSelChange() {
    showOneLineDeviceBlockPreview(blockList, preview);
    chosenBlock = selectedItemData(blockList, 0);
}

// Identity 0 leaves the entity's reference alone, yet a changed block is still reported.
void CChangeOneLineDevice::Accept(long chosen) {
    identity = chosen;
    AcDbObjectPointer<oneLineDevice> device(objectId, AcDb::kForWrite);
    if (device && identity != 0) {
        if (identity < 0)
            device->setReference("EquL", -identity);
        else
            device->setReference("Panel", identity);
        device->updateTextFieldValues();
    }
    // Only a changed block replaces the nil that the worker set beforehand. The dialog does not
    // swap the block itself; it passes on the old and new choice. The ix goes out signed:
    // equipment 12 is sent as -12 with table EquL.
    if (chosenBlock != oldBlock) {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        beginLispList(head, tail);
        appendLispKeyEname("obj", objectId, tail);
        appendLispKeyLong("ix", identity, tail);
        appendLispKeyLong("ixDwgOneLineOld", oldBlock, tail);
        appendLispKeyLong("ixDwgOneLine", chosenBlock, tail);
        appendLispKeyString("table", identity < 0 ? "EquL" : "Panel", tail);
        returnLispList(head, tail);
    }
    // The call skips the OnOK of COneLineDeviceTreeDialog, which would call Accept again without
    // end.
    COneLineDialog::OnOK();
}

// --- Select One-Line Device ------------------------------------------------------------------

CSelectOneLineDevice::CSelectOneLineDevice(const CString& text, bool equipment, bool shown,
                                           CWnd* parent)
    : COneLineDeviceTreeDialog(122, parent),
      withEquipment(equipment),
      onlyShown(shown),
      caption(text) {}

BOOL CSelectOneLineDevice::OnInitDialog() {
    const DLGCTLINFO rules[] = {
        {IDC_OLD_DEVICE_TREE, ELASTICX, 50},
        {IDC_OLD_DEVICE_TREE, ELASTICY, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_OLD_PANEL_LIST, MOVEX, 50},
        {IDC_OLD_PANEL_LIST, ELASTICX, 50},
        {IDC_OLD_PANEL_LIST, ELASTICY, 100},
    };
    InitFrame("ChangeOneLineDevice", rules, sizeof(rules) / sizeof(rules[0]));
    FillDevices(withEquipment, onlyShown);
    SetWindowText(caption.GetString());
    return TRUE;
}

void CSelectOneLineDevice::Accept(long chosen) {
    identity = chosen;
    COneLineDialog::OnOK();
}

// --- workers -----------------------------------------------------------------------------------

int lispOneLineDiagramChangeOneLineDevice() {
    // Set first, so that bad arguments, Cancel and an unchanged block all leave nil as the answer.
    acedRetNil();
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    AcDbObjectId device;
    int block = 0;
    if (!getLispObjectId(cursor, device) || !getLispInt(cursor, block))
        return kLispWrongArgumentType;
    // This dialog runs without switching the resource handle.
    CChangeOneLineDevice dialog(device, block, acedGetAcadFrame());
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    return kLispDone;
}

int lispOneLineDiagramSelectOneLineDevice() {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    CResourceOverride resources;
    CSelectOneLineDevice dialog("Select One-Line Device", false, false, acedGetAcadFrame());
    // The argument is optional; without it identity stays 0 and the tree starts on its first
    // top-level item.
    int wanted = 0;
    if (getLispInt(cursor, wanted))
        dialog.identity = wanted;
    CWnd* active = CWnd::GetActiveWindow();
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    if (active != nullptr)
        active->SetActiveWindow();
    // The tree was filled without equipment, so a choice is a positive ixPanel; 0 after Cancel or
    // from an empty tree becomes nil.
    if (dialog.identity != 0)
        returnLispInt(static_cast<int>(dialog.identity));
    else
        acedRetNil();
    return kLispDone;
}
