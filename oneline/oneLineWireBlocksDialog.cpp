/*
 * Lets the user pick feeders, choose one block for each of three places on them, and writes those
 * choices into every picked feeder that opens. The LISP entry point owns the selection set and
 * lends it to the dialog, which reads it in OnOK, so the set has to outlive DoModal. On OK the
 * list choices are first turned into block ids by resolveWireBlockChoice and then applied feeder
 * by feeder, with the circuit table able to overrule the OCP choice.
 */
#include "oneline/oneLineWireBlocksDialog.h"

#include "database/tables/tblCircuit.h"
#include "database/tables/tblDwgOneLine.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDialogHelpers.h"
#include "platform/host/dbobject.h"
#include "platform/host/docman.h"
#include "platform/host/selection.h"

CSetWireBlocks::CSetWireBlocks(CWnd* parent) : COneLineDialog(117, parent) {
    onListSelChange(IDC_OLD_OCP_LIST, [this] { showOneLineBlockPreview(ocpList, ocpPreview); });
    onListSelChange(IDC_OLD_START_LIST,
                    [this] { showOneLineBlockPreview(startList, startPreview); });
    onListSelChange(IDC_OLD_END_LIST, [this] { showOneLineBlockPreview(endList, endPreview); });
}

void CSetWireBlocks::SetSelectionSet(const ads_name set) {
    selection_[0] = set[0];
    selection_[1] = set[1];
    hasSelection_ = true;
}

void CSetWireBlocks::DoDataExchange(CDataExchange* dx) {
    COneLineDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OLD_START_LIST, startList);
    DDX_Control(dx, IDC_OLD_OCP_LIST, ocpList);
    DDX_Control(dx, IDC_OLD_END_LIST, endList);
    DDX_Control(dx, IDC_OLD_START_PREVIEW, startPreview);
    DDX_Control(dx, IDC_OLD_OCP_PREVIEW, ocpPreview);
    DDX_Control(dx, IDC_OLD_END_PREVIEW, endPreview);
}

BOOL CSetWireBlocks::OnInitDialog() {
    // The numbers are percentages of the dialog's growth. Made 100 pixels wider, the OCP list
    // grows by 34, the start list moves 34 and grows 34, and each preview moves by its list's
    // shift plus half its growth, as in 34 + 17 = 51, so it keeps pace with the middle of its
    // list.
    const DLGCTLINFO rules[] = {
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_OLD_OCP_LIST, ELASTICX, 34},
        {IDC_OLD_OCP_LIST, ELASTICY, 100},
        {IDC_OLD_START_LIST, MOVEX, 34},
        {IDC_OLD_START_LIST, ELASTICX, 34},
        {IDC_OLD_START_LIST, ELASTICY, 100},
        {IDC_OLD_END_LIST, MOVEX, 68},
        {IDC_OLD_END_LIST, ELASTICX, 34},
        {IDC_OLD_END_LIST, ELASTICY, 100},
        {IDC_OLD_OCP_PREVIEW, MOVEX, 17},
        {IDC_OLD_OCP_PREVIEW, MOVEY, 100},
        {IDC_OLD_START_PREVIEW, MOVEX, 51},
        {IDC_OLD_START_PREVIEW, MOVEY, 100},
        {IDC_OLD_END_PREVIEW, MOVEX, 85},
        {IDC_OLD_END_PREVIEW, MOVEY, 100},
        {IDC_OLD_START_TEXT, MOVEX, 34},
        {IDC_OLD_END_TEXT, MOVEX, 68},
    };
    InitFrame("SetWireBlocks", rules, sizeof(rules) / sizeof(rules[0]));
    for (CListBox* list : {&ocpList, &endList, &startList}) {
        fillWireBlockList(*list, true, true);
        list->SetCurSel(0);
    }
    // SetCurSel sends no selection-change notice, so the handlers set in the constructor do not
    // run and the first previews are drawn here.
    showOneLineBlockPreview(ocpList, ocpPreview);
    showOneLineBlockPreview(startList, startPreview);
    showOneLineBlockPreview(endList, endPreview);
    return TRUE;
}

WireBlockChoice resolveWireBlockChoice(long choice) {
    WireBlockChoice result;
    if (choice == kNoChange)
        return result;
    if (choice == kNoBlock) {
        result.apply = true;
        return result;
    }
    CApplicationElec* application = getApplication();
    tblDwgOneLine* blocks = application ? application->GetTblDwgOneLine() : nullptr;
    CString name;
    // A row, a name or a drawing that cannot be found leaves the feeders' blocks as they are.
    if (blocks == nullptr || !blocks->FindByIx(choice) || !blocks->GetSBlockName(name))
        return result;
    name.Trim();
    AcDbObjectId id;
    if (name.IsEmpty() || !ensureBlockDefined(name, id))
        return result;
    // Set only once the id is valid, because apply with a null id would remove the feeders'
    // blocks.
    result.apply = true;
    result.block = id;
    return result;
}

void CSetWireBlocks::OnOK() {
    // The choices are read before the base class closes the dialog, while the list boxes still
    // have their windows.
    const long ocpChoice = selectedItemData(ocpList, kNoChange);
    const long endChoice = selectedItemData(endList, kNoChange);
    const long startChoice = selectedItemData(startList, kNoChange);
    COneLineDialog::OnOK();
    const WireBlockChoice ocp = resolveWireBlockChoice(ocpChoice);
    const WireBlockChoice start = resolveWireBlockChoice(startChoice);
    const WireBlockChoice end = resolveWireBlockChoice(endChoice);
    if (!hasSelection_)
        return;
    CApplicationElec* application = getApplication();
    tblCircuit* circuits = application ? application->GetTblCircuit() : nullptr;
    long count = 0;
    acedSSLength(selection_, &count);
    for (long i = 0; i < count; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(selection_, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk)
            continue;
        AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForWrite);
        if (!feeder)
            continue;
        long breaker = 0;
        // Feed-through, top-lugs and breakerless circuits show no OCP.
        if (circuits != nullptr && circuits->FindByIx(feeder->getIxCircuit()) &&
            (circuits->GetICirNum() <= 0 || !circuits->GetIxBreaker(breaker))) {
            // This wins over the list choice, even over no change: a feeder whose circuit is found
            // with number 0 loses its OCP block. A feeder whose circuit row is not found takes the
            // choice as given.
            feeder->setOCPBlock(AcDbObjectId(), false);
        } else if (ocp.apply) {
            feeder->setOCPBlock(ocp.block, true);
        }
        if (start.apply)
            feeder->setStartBlock(start.block);
        if (end.apply)
            feeder->setEndBlock(end.block);
    }
}

void CSetWireBlocks::OnDestroy() {
    // Named with its class, so the call does not come back to CSetWireBlocks::OnOK and apply the
    // choices on destruction, which also follows a cancel.
    CAcUiDialog::OnOK();
    COneLineDialog::OnDestroy();
}

int lispOneLineDiagramSetOneLineWireBlocks() {
    WorkerArguments args;
    resbuf* filter = acutBuildList(RTDXF0, "QV_ELECONELINECONNECTION", 0);
    const char* const prompts[2] = {"\nSelect one-line feeder:  ", "\nRemove one-line feeder:  "};
    ads_name set;
    long count = 0;
    // The ":$" mode shows the first prompt while adding and the second while removing; the filter
    // lets only entities of that one type in.
    if (acedSSGet(":$", prompts, nullptr, filter, set) == RTNORM) {
        if (acedSSLength(set, &count) == RTNORM && count > 0) {
            // Made before the dialog and destroyed after it, so the override is in force for the
            // dialog's whole life.
            CResourceOverride resources;
            CSetWireBlocks dialog(acedGetAcadFrame());
            dialog.SetSelectionSet(set);
            checkDialogResult(static_cast<int>(dialog.DoModal()));
        }
        acedSSFree(set);
    }
    acutRelRb(filter);
    return kLispDone;
}
