/*
 * Lets the user pick a device in a tree and a drawing block in a list, and turns the two picks
 * into a LISP list. The LISP worker sets nil, then runs the dialog; filling the tree selects a
 * device, and each selection change refills the block list for it and redraws the preview.
 * OnInsert reads both picks, remembers the device and replaces the nil result. The sign of an
 * identity tells the two sources apart: negative is equipment, otherwise a panel row.
 */
#include "oneline/oneLineInsertDialog.h"

#include <cstdlib>

#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "oneline/oneLineDialogHelpers.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"

namespace {

// One value for the module: it outlives the dialog and the drawing.
long g_rememberedDevice = 0;

}  // namespace

long CInsertOneLineDevice::rememberedDevice() {
    return g_rememberedDevice;
}

// Takes the identity with its sign and without a check; the next dialog run tries to preselect it.
void CInsertOneLineDevice::setRememberedDevice(long identity) {
    g_rememberedDevice = identity;
}

CInsertOneLineDevice::CInsertOneLineDevice(CWnd* parent)
    : CAcUiDialog(IDD_INSERT_ONE_LINE_DEVICE, parent) {
    onButtonClicked(IDC_INSERT_ONE_LINE_OK, [this] { OnInsert(); });
    onListDoubleClick(IDC_INSERT_ONE_LINE_BLOCKS, [this] { OnInsert(); });
    onListSelChange(IDC_INSERT_ONE_LINE_BLOCKS, [this] { OnBlockSelChanged(); });
    onTreeNotify(IDC_INSERT_ONE_LINE_TREE, TVN_SELCHANGED, [this](NMHDR*, LRESULT* result) {
        OnTreeSelChanged();
        *result = 0;
    });
    // A double click in the tree inserts at once, with whatever block row is selected at that
    // moment.
    onTreeNotify(IDC_INSERT_ONE_LINE_TREE, NM_DBLCLK, [this](NMHDR*, LRESULT* result) {
        OnInsert();
        *result = 0;
    });
}

void CInsertOneLineDevice::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INSERT_ONE_LINE_BLOCKS, blockList);
    DDX_Control(dx, IDC_INSERT_ONE_LINE_PREVIEW, preview);
    DDX_Control(dx, IDC_INSERT_ONE_LINE_TREE, tree);
}

BOOL CInsertOneLineDevice::OnInitDialog() {
    SetDialogName("qv_elec:InsertOneLineDevice");
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    // The base call runs DoDataExchange, which ties the tree, list and preview to their windows;
    // they cannot be filled before it.
    CAcUiDialog::OnInitDialog();
    // The numbers are percentages of the dialog's growth. When it becomes 100 pixels wider, the
    // tree widens by 50, and the block list moves by 50 and widens by 50, so the gap between them
    // stays. The preview moves by 75, as far as the middle of the block list.
    const DLGCTLINFO rules[] = {
        {IDC_INSERT_ONE_LINE_OK, MOVEX, 50},
        {IDC_INSERT_ONE_LINE_OK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_INSERT_ONE_LINE_NOTE, MOVEY, 100},
        {IDC_INSERT_ONE_LINE_BLOCK_TITLE, MOVEX, 50},
        {IDC_INSERT_ONE_LINE_TREE, ELASTICX, 50},
        {IDC_INSERT_ONE_LINE_TREE, ELASTICY, 100},
        {IDC_INSERT_ONE_LINE_BLOCKS, MOVEX, 50},
        {IDC_INSERT_ONE_LINE_BLOCKS, ELASTICX, 50},
        {IDC_INSERT_ONE_LINE_BLOCKS, ELASTICY, 100},
        {IDC_INSERT_ONE_LINE_PREVIEW, MOVEX, 75},
        {IDC_INSERT_ONE_LINE_PREVIEW, MOVEY, 100},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    // Filling selects the remembered device (else the first top-level device); that selection
    // fills the block list through the tree handler.
    fillPanelTree(tree, 0, TVI_ROOT, g_rememberedDevice, true, true);
    showOneLineDeviceBlockPreview(blockList, preview);
    return TRUE;
}

void CInsertOneLineDevice::OnTreeSelChanged() {
    const long identity = selectedIdentity(tree);
    if (identity < 0) {
        fillOneLineBlockList(blockList, kBranchCircuitDeviceBlocks, 0, "EQU");
    } else {
        CApplicationElec* application = getApplication();
        // FindByIx also makes the row current, and GetIPanelType then reads the type from that
        // row.
        tblPanel* panels = application ? application->GetTblPanel() : nullptr;
        // A panel that cannot be found leaves the list as it was.
        if (panels != nullptr && panels->FindByIx(identity))
            fillOneLineBlockList(blockList, kOneLineDeviceBlocks, panels->GetIPanelType(), "");
    }
    showOneLineDeviceBlockPreview(blockList, preview);
}

void CInsertOneLineDevice::OnBlockSelChanged() {
    showOneLineDeviceBlockPreview(blockList, preview);
}

void CInsertOneLineDevice::OnInsert() {
    // With no row selected the list answers its error value, -1.
    const long block = selectedItemData(blockList, -1);
    const long identity = selectedIdentity(tree);
    g_rememberedDevice = identity;
    EndDialog(IDOK);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    appendLispKeyString("table", identity < 0 ? "EquL" : "Panel", tail);
    // The sign has already gone into "table", so identity -12 is returned as "EquL" with ix 12.
    appendLispKeyLong("ix", std::labs(identity), tail);
    appendLispKeyLong("ixDwgOneLine", block, tail);
    returnLispList(head, tail);
}

void CInsertOneLineDevice::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

int lispInsertOneLineDeviceDialog() {
    // Nil is set first, so a cancelled run needs no result of its own.
    acedRetNil();
    CResourceOverride resources;
    CInsertOneLineDevice dialog(acedGetAcadFrame());
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    return kLispDone;
}
