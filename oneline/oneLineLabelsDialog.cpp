/*
 * Lets the user choose which fields of a one-line device or feeder are shown as labels, and with
 * what prefix and suffix. The LISP workers find the entity, and the run function binds the dialog
 * to it and to its database row before the dialog opens. FillGrid then sets one grid row per
 * catalog entry and checks those the entity already shows. OnOK collects the checked rows, and
 * applyLabelRows brings the entity's labels in line with them. Grid row r stands for catalog entry
 * r - 1 throughout, since row 0 is the header.
 */
#include "oneline/oneLineLabelsDialog.h"

#include <set>
#include <vector>

#include "database/tables/tblCircuit.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbobject.h"
#include "platform/host/docman.h"
#include "platform/host/editor.h"
#include "platform/host/selection.h"

namespace {

// --- the label catalogs ------------------------------------------------------------------------

const CLabelCatalogEntry kPanelCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Bus Amps", "iBusAmps"},
    {"Main Amps", "ixBreakerMain"},
    {"Mounting", "MOUNTG"},
    {"Neutral", "sNeutral"},
    {"Lugs", "LUGS"},
    {"Number of Poles", "iPoles"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// In these tables the first text is the caption on the grid and the second the key under which a
// label is filed and matched. A caption can change freely; if a key changes, labels filed under
// the old one match no row and are removed at the next OK. VOLTS is the secondary side here, and
// the primary side has a key of its own.
const CLabelCatalogEntry kTransformerCatalog[] = {
    {"Description", "sDescription"},
    {"KVA", "dXFMRKva"},
    {"Primary Volts", "sPrimaryVolts"},
    {"Secondary Volts", "VOLTS"},
    {"Number of Lugs", "iTaps"},
    {"Transformer Primary Length", "SEC_LENGTH1"},
    {"Fault @ Transformer Primary", "FAULT_XP"},
    {"Fault @ Transformer Secondary", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

const CLabelCatalogEntry kWirewayCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Mounting", "MOUNTG"},
    {"Number of Taps", "iTaps"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// The wireway entries with Bus Amps added.
const CLabelCatalogEntry kBusGutterCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Mounting", "MOUNTG"},
    {"Bus Amps", "iBusAmps"},
    {"Number of Taps", "iTaps"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// Two ratings stand side by side: iOtherBusAmps is the frame and iBusAmps the trip or fuse rating.
// MOUNTG, elsewhere the mounting, is captioned as the enclosure.
const CLabelCatalogEntry kBreakerCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Frame Size", "iOtherBusAmps"},
    {"Breaker Trip / Fuse Rating", "iBusAmps"},
    {"Enclosure", "MOUNTG"},
    {"Lugs", "LUGS"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// Two feeders come in here: keys ending in 1 belong to the normal one, keys ending in 2 to the
// bypass.
const CLabelCatalogEntry kUpsCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Location", "sLocation"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"Input KVA", "dInputKVA"},
    {"Efficiency", "dEfficiency"},
    {"Output KVA", "dKVA"},
    {"Output KW", "dKW"},
    {"Power Factor", "dPowerFactor"},
    {"Normal Feeder Length", "SEC_LENGTH1"},
    {"Normal Feeder Size", "sFdrWireDescription1"},
    {"Normal Wire Size", "panelWireSize1"},
    {"Bypass Feeder Length", "SEC_LENGTH2"},
    {"Bypass Feeder Size", "sFdrWireDescription2"},
    {"Bypass Wire Size", "panelWireSize2"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// As with the UPS there is a second feeder, here the emergency one; the first keeps the plain
// captions.
const CLabelCatalogEntry kTransferSwitchCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Location", "sLocation"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"TS Amps", "iBusAmps"},
    {"Mounting", "MOUNTG"},
    {"Neutral", "sNeutral"},
    {"Lugs", "LUGS"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Emergency Feeder Length", "SEC_LENGTH2"},
    {"Emergency Feeder Size", "sFdrWireDescription2"},
    {"Emergency Wire Size", "panelWireSize2"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// A generator has no rows for a feeder's length or size, nor for its wire size.
const CLabelCatalogEntry kGeneratorCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Number of Breakers", "iTaps"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"KW", "dKW"},
    {"KVA", "dKVA"},
    {"Power Factor", "dPowerFactor"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// The same keys as for the switchboard in another order; iTaps counts starters here and positions
// there.
const CLabelCatalogEntry kMotorControlCenterCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Location", "sLocation"},
    {"Number of Starters", "iTaps"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"Bus Amps", "iBusAmps"},
    {"Main Amps", "ixBreakerMain"},
    {"Mounting", "MOUNTG"},
    {"Neutral", "sNeutral"},
    {"Lugs", "LUGS"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// The same as the panel list, except that iTaps, the number of positions, takes the place of
// iPoles.
const CLabelCatalogEntry kSwitchboardCatalog[] = {
    {"Description", "sDescription"},
    {"Volts", "VOLTS"},
    {"Bus Amps", "iBusAmps"},
    {"Main Amps", "ixBreakerMain"},
    {"Mounting", "MOUNTG"},
    {"Neutral", "sNeutral"},
    {"Lugs", "LUGS"},
    {"Number of Positions", "iTaps"},
    {"Fault @ Device", "FAULT_PN"},
    {"Connected kVA", "KVA_CON"},
    {"Calculated kVA", "KVA_CAL"},
    {"AIC Specification", "AIC"},
    {"Feeder Length", "SEC_LENGTH1"},
    {"Feeder Size", "sFdrWireDescription1"},
    {"Wire Size", "panelWireSize1"},
    {"Location", "sLocation"},
    {"Note 1", "NOTE1"},
    {"Note 2", "NOTE2"},
    {"Extra One-Line Diagram Note", ""},
};

// These keys are read from the equipment table and not from the panel table, so the circuit,
// disconnect and starter fields occur only here.
const CLabelCatalogEntry kEquipmentCatalog[] = {
    {"Callout", "EQU_CALLOUT"},
    {"Circuit", "ixCircuit1"},
    {"Volts", "V_P_W"},
    {"Load Description", "LOAD_DES"},
    {"Horsepower", "equipmentHP"},
    {"Branch Circuit Wire Callout", "equipmentWireCallout"},
    {"Branch Circuit Wire Size", "equipmentWireSize"},
    {"Schedule Note 1", "sSchNote1"},
    {"Schedule Note 2", "sSchNote2"},
    {"Schedule Note 3", "sSchNote3"},
    {"Fuse Size", "ixBreakerDiscFuse"},
    {"Fuse Type", "sDiscFuseType"},
    {"Disconnect Description", "sDiscDescription"},
    {"NEMA Rating", "NEMA"},
    {"Disconnect Note 1", "sDiscSchNote1"},
    {"Disconnect Note 2", "sDiscSchNote2"},
    {"Disconnect Note 3", "sDiscSchNote3"},
    {"Starter Description", "sStarterDescription"},
    {"NEMA Size", "sStarterNemaSize"},
    {"Starter Note 1", "sStarterSchNote1"},
    {"Starter Note 2", "sStarterSchNote2"},
    {"Starter Note 3", "sStarterSchNote3"},
    {"Drawing Note 1", "D_NOTE"},
    {"Drawing Note 2", "R_NOTE"},
    {"Extra One-Line Note", ""},
};

// The list for feeders, whose labels take their values from the circuit row.
const CLabelCatalogEntry kCircuitCatalog[] = {
    {"Description", "ixCircuit"},
    {"Breaker Size", "ixBreaker"},
    {"Breaker Size and Poles", "breakerAndPoles"},
    {"Feeder", "HR_WIRES"},
    {"Wire Size", "circuitWireSize"},
};

template <std::size_t N>
bool catalogOf(const CLabelCatalogEntry (&array)[N], const CLabelCatalogEntry*& entries,
               int& count) {
    // The length is taken from the array type, so the count follows when an entry is added or
    // removed. The result is true in every case, which lets the callers return it directly.
    entries = array;
    count = static_cast<int>(N);
    return true;
}

// A checked grid row as OK applies it.
struct LabelRow {
    CString key;
    // The caption on the grid; it serves only to name the field in the point prompt.
    CString field;
    CString prefix;
    CString suffix;
};

// Brings the labels of a symbol or feeder (open for writing) in line with the checked rows:
// labels of unchecked rows and labels whose key has no row go; a label whose key already shows
// in an earlier label is not on the grid and stays as it is.
template <class Entity>
void applyLabelRows(Entity& entity, const std::vector<LabelRow>& rows,
                    const std::set<CString>& catalogKeys) {
    // Everything starts as marked, and the steps below lift the mark from what is to stay. The
    // removal must therefore come after them.
    entity.markAllLabels();
    std::set<CString> shown;
    for (int i = 0; i < entity.labels().length(); ++i) {
        COneLineLabel* label = entity.labels()[i];
        // A key outside the catalog keeps its mark, so that label is removed at the end.
        if (catalogKeys.count(label->getKey()) == 0)
            continue;
        // The insertion fails when the key was seen before. With two VOLTS labels and the VOLTS
        // row unchecked, the first is removed and the second stays.
        if (!shown.insert(label->getKey()).second)
            label->setMarkedForRemoval(false);
    }
    for (const LabelRow& row : rows) {
        // A field that is already shown gets its new texts where it stands, without a prompt.
        if (entity.hasLabel(row.key)) {
            entity.updateLabel(row.key, row.prefix, row.suffix);
            continue;
        }
        const CString prompt = "\nInsertion point for " + row.field + ":";
        ads_point picked;
        // Cancelling the prompt, or answering it without a point, skips this field alone; the loop
        // goes on to the next row.
        if (acedGetPoint(nullptr, prompt.GetString(), picked) != RTNORM)
            continue;
        AcGePoint3d point(picked[0], picked[1], picked[2]);
        // The picked point is in the user's coordinate system, while the label is placed in world
        // coordinates.
        ucsToWcs(point);
        entity.addLabel(row.key, row.prefix, row.suffix, point);
        entity.draw();
    }
    entity.removeMarkedLabels();
    entity.updateTextFieldValues();
}

}  // namespace

// The code is the panel type of the row. An unknown code gives false and leaves entries and count
// untouched.
bool getPanelLabelCatalog(long code, const CLabelCatalogEntry*& entries, int& count) {
    switch (code) {
        case 0:
            return catalogOf(kPanelCatalog, entries, count);
        case 1:
            return catalogOf(kTransformerCatalog, entries, count);
        case 2:
            return catalogOf(kWirewayCatalog, entries, count);
        case 3:
            return catalogOf(kBusGutterCatalog, entries, count);
        case 4:
            return catalogOf(kBreakerCatalog, entries, count);
        case 5:
            return catalogOf(kUpsCatalog, entries, count);
        case 6:
            return catalogOf(kTransferSwitchCatalog, entries, count);
        case 7:
            return catalogOf(kGeneratorCatalog, entries, count);
        case 8:
            return catalogOf(kMotorControlCenterCatalog, entries, count);
        case 9:
            return catalogOf(kSwitchboardCatalog, entries, count);
        default:
            return false;
    }
}

bool getEquipmentLabelCatalog(const CLabelCatalogEntry*& entries, int& count) {
    return catalogOf(kEquipmentCatalog, entries, count);
}

bool getCircuitLabelCatalog(const CLabelCatalogEntry*& entries, int& count) {
    return catalogOf(kCircuitCatalog, entries, count);
}

void setupLabelGrid(CGridCtrl& grid) {
    // The headers are placed by position, so their order must agree with the column constants used
    // elsewhere. One row remains, the fixed header; FillGrid adds the others below it.
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetListMode(TRUE);
    grid.SetRowCount(1);
    const char* headers[] = {"sFieldName", "", "Field", "Prefix", "Suffix", "Value"};
    for (int col = 0; col < 6; ++col) grid.SetItemText(0, col, headers[col]);
    // The key column is hidden but not dropped, because OnOK reads the keys back from the grid.
    grid.SetColumnWidth(kLabelKeyCol, 0);
}

// --- the dialog --------------------------------------------------------------------------------

const CRuntimeClass CEditOneLineLabels::runtimeClass = CRuntimeClass::make<CEditOneLineLabels>(
    "CEditOneLineLabels", &CAcUiDialog::runtimeClass, false, 0xFFFF);

CEditOneLineLabels::CEditOneLineLabels(CWnd* parent) : COneLineDialog(152, parent) {
    onGridNotify(IDC_OLD_LABEL_GRID, GVN_BEGINLABELEDIT, [](NMHDR* h, LRESULT* result) {
        const int col = reinterpret_cast<NM_GRIDVIEW*>(h)->iColumn;
        // The key, the field text and the value are not the user's to edit.
        *result = (col == kLabelKeyCol || col == kLabelFieldCol || col == kLabelValueCol) ? -1 : 0;
    });
    // An edited prefix or suffix is part of the value column, so that row is worked out again as
    // soon as the edit ends.
    onGridNotify(IDC_OLD_LABEL_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        ComputeValue(reinterpret_cast<NM_GRIDVIEW*>(h)->iRow);
        *result = 0;
    });
}

// Must run before the dialog is shown, as OnInitDialog already needs the row. Setting one id
// clears the other, and a non-null deviceId is what later tells a device from a feeder. If the
// device does not open, the row index and the record stay as they were.
void CEditOneLineLabels::SetDevice(AcDbObjectId id) {
    deviceId = id;
    feederId = AcDbObjectId();
    AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForRead);
    if (!device)
        return;
    rowIndex = device->getIndex();
    record.kind = device->getKind();
    BindRecord();
}

void CEditOneLineLabels::SetFeeder(AcDbObjectId id) {
    feederId = id;
    deviceId = AcDbObjectId();
    AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForRead);
    if (!feeder)
        return;
    rowIndex = feeder->getIxCircuit();
    // A device names its own table, but a feeder is tied to a circuit, so the kind is fixed here.
    record.kind = "Circuit";
    BindRecord();
}

// Binds only the table that belongs to the kind. With no application or an unknown kind nothing is
// bound by this call.
void CEditOneLineLabels::BindRecord() {
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return;
    if (record.kind == "Panel")
        record.panels = application->GetTblPanel();
    else if (record.kind == "Circuit")
        record.circuits = application->GetTblCircuit();
    else if (record.kind == "EquL")
        record.equipment = application->GetTblEquL();
}

// Makes the entity's row the current one in its table. The getters and getLabelValue take no row
// index, so this has to succeed before they are used.
bool CEditOneLineLabels::FindRow() {
    if (record.kind == "Panel")
        return record.panels != nullptr && record.panels->FindByIx(rowIndex);
    if (record.kind == "Circuit")
        return record.circuits != nullptr && record.circuits->FindByIx(rowIndex);
    if (record.kind == "EquL")
        return record.equipment != nullptr && record.equipment->FindByIx(rowIndex);
    return false;
}

void CEditOneLineLabels::DoDataExchange(CDataExchange* dx) {
    COneLineDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OLD_LABEL_TITLE, title);
    DDX_GridControl(dx, IDC_OLD_LABEL_GRID, grid);
}

BOOL CEditOneLineLabels::OnInitDialog() {
    const DLGCTLINFO rules[] = {
        {IDC_OLD_LABEL_GRID, ELASTICX, 100},
        {IDC_OLD_LABEL_GRID, ELASTICY, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
    };
    InitFrame("editOneLineLabels", rules, sizeof(rules) / sizeof(rules[0]));
    // The columns must exist before FillGrid writes into them.
    setupLabelGrid(grid);
    FillGrid();
    return TRUE;
}

void CEditOneLineLabels::FillGrid() {
    // The early returns here all come before the catalog is stored, so they leave the grid with
    // its header alone.
    if (!FindRow())
        return;
    // One of the two is opened, for reading, and it is closed when the function returns; OnOK can
    // then open the same entity for writing.
    AcDbObjectPointer<oneLineDevice> device;
    AcDbObjectPointer<oneLineConnection> feeder;
    if (!deviceId.isNull())
        device.open(deviceId, AcDb::kForRead);
    else
        feeder.open(feederId, AcDb::kForRead);
    if (!device && !feeder)
        return;
    const CLabelCatalogEntry* entries = nullptr;
    int count = 0;
    CString text;
    if (record.kind == "Panel") {
        long subType = 0;
        // A subtype that cannot be read counts as 0, so the title still gets a type name.
        if (!record.panels->GetISubType(subType))
            subType = 0;
        text = tblPanel::GetPanelTypeName(record.panels->GetIPanelType(), subType) + " " +
               record.panels->GetSDescription();
        if (!getPanelLabelCatalog(record.panels->GetIPanelType(), entries, count))
            return;
    } else if (record.kind == "EquL") {
        text = "Equipment " + record.equipment->GetEQU_CALLOUT();
        getEquipmentLabelCatalog(entries, count);
    } else {
        // What remains can only be a circuit, since FindRow has already turned away other kinds.
        text = "Circuit " + record.circuits->GetFullCircuitName();
        getCircuitLabelCatalog(entries, count);
    }
    title.SetWindowText(text.GetString());
    // Stored before the loop, because ComputeValue checks its row against the count and takes the
    // key from the catalog.
    catalog = entries;
    catalogCount = count;
    for (int i = 0; i < count; ++i) {
        // The new row goes to the end, so entry i lands in row i + 1.
        const int row = grid.InsertRow(nullptr);
        grid.SetItemText(row, kLabelKeyCol, entries[i].key);
        grid.SetItemText(row, kLabelFieldCol, entries[i].text);
        grid.SetCheckBoxCell(row, kLabelCheckCol);
        CString prefix;
        CString suffix;
        // The first label with the key supplies the texts; further labels with the same key do not
        // appear on the grid.
        const bool shown = device ? device->findLabel(entries[i].key, prefix, suffix)
                                  : feeder->findLabel(entries[i].key, prefix, suffix);
        if (shown) {
            // The text "-1" is the checked state of the cell, and OnOK compares with exactly this
            // text.
            grid.SetItemText(row, kLabelCheckCol, "-1");
            grid.SetItemText(row, kLabelPrefixCol, prefix.GetString());
            grid.SetItemText(row, kLabelSuffixCol, suffix.GetString());
        }
        ComputeValue(row);
    }
    // Starts at 1, because fitting column 0 to its text would bring the hidden keys into view.
    for (int col = 1; col < grid.GetColumnCount(); ++col) grid.AutoSizeColumn(col);
    if (grid.GetRowCount() > 1)
        grid.SetFocusCell(1, kLabelFieldCol);
}

void CEditOneLineLabels::ComputeValue(int row) {
    // Leaves out the header and rows beyond the catalog. The row is looked up again each time, so
    // the value does not depend on where the table was left.
    if (row < 1 || row > catalogCount || !FindRow())
        return;
    const CString value = getLabelValue(record, catalog[row - 1].key);
    // With prefix "(", value 208 and suffix " V)" the cell shows "(208 V)". An unchecked row shows
    // its value too.
    grid.SetItemText(
        row, kLabelValueCol,
        (grid.GetItemText(row, kLabelPrefixCol) + value + grid.GetItemText(row, kLabelSuffixCol))
            .GetString());
    grid.RedrawRow(row);
}

void CEditOneLineLabels::OnOK() {
    std::vector<LabelRow> rows;
    std::set<CString> keys;
    for (int row = 1; row <= catalogCount && row < grid.GetRowCount(); ++row) {
        // Every row's key is collected, checked or not. An unchecked field is thus known to the
        // catalog but has no row to keep it, and its label goes.
        keys.insert(grid.GetItemText(row, kLabelKeyCol));
        if (grid.GetItemText(row, kLabelCheckCol) != "-1")
            continue;
        rows.push_back({grid.GetItemText(row, kLabelKeyCol), grid.GetItemText(row, kLabelFieldCol),
                        grid.GetItemText(row, kLabelPrefixCol),
                        grid.GetItemText(row, kLabelSuffixCol)});
    }
    // The grid is read before this call and the labels are changed after it, since applyLabelRows
    // may ask for points in the drawing.
    COneLineDialog::OnOK();
    // A dialog without a row or catalog showed nothing to apply: the labels stay as they are.
    if (catalog == nullptr || catalogCount == 0)
        return;
    // The entity is opened for writing once; when that fails nothing changes.
    if (!deviceId.isNull()) {
        AcDbObjectPointer<oneLineDevice> device(deviceId, AcDb::kForWrite);
        if (device)
            applyLabelRows(*device.object(), rows, keys);
    } else if (!feederId.isNull()) {
        AcDbObjectPointer<oneLineConnection> feeder(feederId, AcDb::kForWrite);
        if (feeder)
            applyLabelRows(*feeder.object(), rows, keys);
    }
}

void CEditOneLineLabels::OnDestroy() {
    CAcUiDialog::OnOK();
    COneLineDialog::OnDestroy();
}

void runEditOneLineLabelsDialog(AcDbObjectId id) {
    CResourceOverride resources;
    CEditOneLineLabels dialog(acedGetAcadFrame());
    // The type of the entity is found by trying: first as a device, then as a feeder. If neither
    // opens, no dialog appears.
    bool bound = false;
    {
        AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForRead);
        if (device) {
            // Closed at once, because SetDevice opens the device itself and OnOK later needs it
            // for writing.
            device.close();
            dialog.SetDevice(id);
            bound = true;
        }
    }
    if (!bound) {
        AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForRead);
        if (feeder) {
            feeder.close();
            dialog.SetFeeder(id);
            bound = true;
        }
    }
    if (bound)
        checkDialogResult(static_cast<int>(dialog.DoModal()));
}

int lispEditOneLineLabels() {
    acedRetNil();
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    AcDbObjectId id;
    // The null test has to come first, as the other two read the argument. On this path the nil
    // set above remains the result.
    if (cursor == nullptr || cursor->restype != RTENAME || !getLispObjectId(cursor, id))
        return kLispWrongArgumentType;
    runEditOneLineLabelsDialog(id);
    return kLispDone;
}

int lispOneLineDiagramEditOneLineLabels() {
    acedRetNil();
    WorkerArguments args;
    // The commas in the name pattern mean "or", so an entity of any of the three types can be
    // picked.
    resbuf* filter = acutBuildList(
        RTDXF0, "QV_ELECONELINEPANEL,QV_ELECONELINEBLOCK,QV_ELECONELINECONNECTION", 0);
    const char* const prompts[2] = {"\nSelect one-line entity to edit:  ",
                                    "\nRemove one-line entity:  "};
    ads_name set;
    long count = 0;
    // The ":$" part makes the selection use the two prompts given here, and ":S" ends it after a
    // single pick.
    if (acedSSGet(":$:S", prompts, nullptr, filter, set) == RTNORM) {
        ads_name first;
        AcDbObjectId id;
        // Just the first entity of the set is edited. The set exists only after a successful
        // selection and is freed there, while the filter is released on either path.
        if (acedSSLength(set, &count) == RTNORM && count > 0 &&
            acedSSName(set, 0, first) == RTNORM && acdbGetObjectId(id, first) == Acad::eOk)
            runEditOneLineLabelsDialog(id);
        acedSSFree(set);
    }
    acutRelRb(filter);
    return kLispDone;
}
