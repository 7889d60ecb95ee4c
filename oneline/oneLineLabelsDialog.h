// The Edit One-Line Device Labels dialog: every value a one-line symbol or feeder of its kind can
// show (the label catalog of the kind), one grid row each, checked where the entity shows it, with
// the prefix and suffix of each label. OK brings the entity's labels in line with the grid and asks
// for the point of every new label.
#pragma once

#include "host/grid/gridctrl.h"
#include "oneline/oneLineDialogs.h"
#include "oneline/oneLineRecord.h"

// One row of a label catalog: the text shown in the grid and the label key (empty for a free
// note).
struct CLabelCatalogEntry {
    const char* text;
    const char* key;
};

// The catalogs live as long as the module; false for a device type code without one.
bool getPanelLabelCatalog(long deviceTypeCode, const CLabelCatalogEntry*& entries, int& count);
bool getEquipmentLabelCatalog(const CLabelCatalogEntry*& entries, int& count);
bool getCircuitLabelCatalog(const CLabelCatalogEntry*& entries, int& count);

constexpr int IDC_OLD_LABEL_TITLE = 1033;
constexpr int IDC_OLD_LABEL_GRID = 1025;

// Grid columns.
constexpr int kLabelKeyCol = 0;
constexpr int kLabelCheckCol = 1;
constexpr int kLabelFieldCol = 2;
constexpr int kLabelPrefixCol = 3;
constexpr int kLabelSuffixCol = 4;
constexpr int kLabelValueCol = 5;

// The label grid's layout with the header row only.
void setupLabelGrid(CGridCtrl& grid);

class CEditOneLineLabels : public COneLineDialog {
  public:
    explicit CEditOneLineLabels(CWnd* parent);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    CStatic title;
    CGridCtrl grid;
    const CLabelCatalogEntry* catalog = nullptr;
    int catalogCount = 0;
    AcDbObjectId deviceId;
    AcDbObjectId feederId;
    long rowIndex = 0;
    COneLineRecord record;

    // Bind the dialog to its entity before the modal run.
    void SetDevice(AcDbObjectId id);
    void SetFeeder(AcDbObjectId id);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

  private:
    void BindRecord();
    bool FindRow();
    void FillGrid();
    void ComputeValue(int row);
};

// Runs the dialog for a one-line symbol or feeder; anything else shows nothing.
void runEditOneLineLabelsDialog(AcDbObjectId id);

// qv_elec-editOneLineLabels (entity name) and qv_elec-oneLineDiagram-editOneLineLabels.
int lispEditOneLineLabels();
int lispOneLineDiagramEditOneLineLabels();
