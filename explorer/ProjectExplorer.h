// The Project Explorer: a tree of every device of the project by type, callout and drawing in a
// grid, loaded lazily row by row. The lists of records come from the product's LISP layer
// ("projectExplorer_sqlQuery"); the texts of the rows from the table-row objects by index.
//
// Tree levels: 1 the device type headers; below them callouts (types or groups), groups and
// drawings in the chosen sort order; the devices at the leaves. Every expandable row gets one
// empty placeholder child until its expander has run ("bExpanded" = "T").
//
// Outside text never becomes part of a statement as code: a drawing name enters as a quoted SQL
// text literal (quoteSqlText), and the numbers read back from grid cells are parsed as integers
// and written again in decimal.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

#include "host/grid/gridctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/cstring.h"
#include "platform/ui/dialog.h"

class CProjectDatabase;
class tblRecL;
class tblRecS;
class tblEquL;
class tblEquSGroup;
class tblLvdL;
class tblLvdS;
class tblLvdSGroup;
class tblLtgL;
class tblLtgS;
class tblSwitch;
class tblSwitchS;
class tblSwitchGroup;
class tblJbox;
class tblJboxS;
class tblRoomL;
class tblPanel;
class tblCircuit;
class tblConduit3d;
class tblConduit3dGroup;
class tblCableTray;
class tblCableTrayGroup;

constexpr int IDD_PROJECT_EXPLORER = 153;
constexpr int IDC_EXPLORER_GRID = 1090;
constexpr int IDC_EXPLORER_FIND = 1091;
constexpr int IDC_EXPLORER_QUERY = 1092;
constexpr int IDC_EXPLORER_SORT = 2025;
constexpr int IDC_EXPLORER_SORT_LABEL = 2024;

// Results of a run besides IDOK (Exit or Esc).
constexpr int kExplorerFind = 101;
constexpr int kExplorerQueryRecord = 100;
constexpr int kExplorerQueryCallout = 102;

// Device type codes of the tree ("devType").
enum ExplorerDevType {
    kDevLightFixtures = 1,
    kDevReceptacles = 2,
    kDevEquipment = 3,
    kDevJunctionBoxes = 4,
    kDevSwitches = 5,
    kDevLowVoltage = 6,
    kDevConduits = 7,
    kDevCableTrays = 8,
    kDevOneLine = 10,
    kDevNone = -1,
};

struct TypedKind;

class CDialogProjectExplorerElec : public CAcUiDialog {
  public:
    explicit CDialogProjectExplorerElec(CWnd* parent);
    ~CDialogProjectExplorerElec() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    void OpenTables(CProjectDatabase* db);
    void CloseTables();

    void SetDevType(int value) { devType = value; }
    void SetIxList(int value) { ixList = value; }
    void SetIAPA(int value) { iAPA = value; }
    void SetDrawing(const CString& value) { sDrawing = value; }
    void SetRowType(const CString& value) { sRowType = value; }
    int GetIxList() const { return ixList; }
    int GetIxSch() const { return ixSch; }
    int GetDevType() const { return devType; }
    CString GetDrawing() const { return sDrawing; }
    int GetIAPA() const { return iAPA; }
    int GetBCallout() const { return bCallout; }
    int GetBCalloutFirst() const { return bCalloutFirst; }

    // --- the tree (public for the tests) ---
    void SetUpGrid();
    void AddHeaderRow(CGridCtrl& grid, int level, int devType, int row);
    void AddCalloutRow(CGridCtrl& grid, int level, int devType, int row);
    void AddGroupRow(CGridCtrl& grid, int level, int devType, int row);
    void AddDrawingRow(CGridCtrl& grid, int level, int devType, int row);
    void AddDeviceRow(CGridCtrl& grid, int level, int devType, int row);
    void AddDeviceTypeHeaders();
    void ExpandInitialTree();
    void RebuildTree(int devType, int ixList, int iAPA, CString drawing);
    // Runs the expander of the row's type and level (nothing for a loaded row).
    void ExpandRow(int row);
    CString GetRoomLabel(long ixRoomL);
    CString GetCircuitLabel(long ixCircuit);
    CString GetPanelTypeName(int code);
    void SqlQuery(const CString& sql, CStringArray& out, CString field, CString orderField);
    static void SubtractStringArray(const CStringArray& a, const CStringArray& b,
                                    CStringArray& out);

    CProjectDatabase* pDatabase = nullptr;
    CGridCtrl grid;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

  private:
    void OnButtonFind();
    void OnButtonQuery();
    void OnButtonExit();
    void OnSelChangeSortOrder();
    void OnGridClick(NMHDR* notify, LRESULT* result);
    void LoadSortPreference();
    void SaveSortPreference();
    void EndWith(int result);
    bool calloutFirst() const { return bCalloutFirst == 1; }

    // Cells by name, numbers read as integers (an empty or non-numeric text reads 0).
    int cellInt(int row, const char* name) const;
    CString cell(int row, const char* name) const;
    void setCell(int row, const char* name, const CString& text);
    void setCell(int row, const char* name, long value);
    void addRow(int kind, int level, int devType, int row);

    // The common steps of an expander: false when the row was loaded already; otherwise marks
    // it and deletes its placeholder.
    bool beginExpand(int row);
    void expandableChild(int kind, int level, int devType, int at);
    void endExpand();
    void expandTyped(const TypedKind& kind, int row, int level);
    void expandEquipment(int row, int level);
    void expandGroupKind(int devType, int row, int level);
    void expandLowVoltage(int row, int level);
    void expandOneLine(int row, int level);
    void deviceCells(const TypedKind& kind, int at, long key, int ixSchValue, const CString& dwg);

    // Reopening at the remembered item.
    void ReselectCallout(int devType, int ixList, int iAPA, CString drawing);
    void ReselectDrawing(int devType, int ixList, int iAPA, CString drawing);
    void ReselectDevice(int devType, int ixList, int iAPA, CString drawing);
    int findHeader(int devType) const;
    void openRow(int row);
    void focusRow(int row);
    // One row on the path from a device type's header down to the remembered item.
    struct PathStep;
    using RowMatch = std::function<bool(int)>;
    // Opens the header of devType, walks the path down from it and focuses the row it ends at;
    // stops where a row the path needs is not found.
    void reopenPath(int devType, std::initializer_list<PathStep> path);
    void focusHeader(int devType);
    // Rows of a level whose number cell holds value, whose drawing cell holds drawing, or both.
    RowMatch keyAt(int level, const char* name, long value) const;
    RowMatch drawingAt(int level, const CString& drawing) const;
    RowMatch keyOnDrawing(int level, const char* name, long value, const CString& drawing) const;
    // Rows of a kind ("callout", "device", "drawing") by a number cell, or by their drawing.
    RowMatch rowOf(const char* rowType, const char* name, long value) const;
    RowMatch drawingRow(const CString& drawing) const;
    void reselectTypedDevice(int devType, int ixListValue);
    void reselectTypedCallout(int devType);
    void reselectTypedDrawing(int devType);
    void reselectLowVoltageDevice(int ixListValue);
    void reselectLowVoltageCallout();
    void reselectLowVoltageDrawing();
    void reselectOneLineDevice(int ixListValue, int apa, CString drawing);
    void reselectOneLineDrawing(int ixListValue, int apa, CString drawing);
    void reselectOneLineCallout();
    void reselectGroupCallout(int devType);
    void reselectGroupDrawing(int devType);

    const TypedKind* typedKind(int devType) const;

    int bCalloutFirst = 1;
    CString sRowType;
    std::map<int, CString> circuitLabels;
    std::map<int, CString> panelTypeNames;
    CComboBox sortCombo;
    int devType = -1;
    int ixList = -1;
    int bCallout = 0;
    int iAPA = -1;
    int ixSch = 0;
    int ixGroup = 0;
    CString sDrawing;

  public:
    // The table-row objects the expanders and labels read; null until OpenTables.
    std::unique_ptr<tblRecL> pRecL;
    std::unique_ptr<tblRecS> pRecS;
    std::unique_ptr<tblEquL> pEquL;
    std::unique_ptr<tblEquSGroup> pEquSGroup;
    std::unique_ptr<tblLvdL> pLvdL;
    std::unique_ptr<tblLvdS> pLvdS;
    std::unique_ptr<tblLvdSGroup> pLvdSGroup;
    std::unique_ptr<tblLtgL> pLtgL;
    std::unique_ptr<tblLtgS> pLtgS;
    std::unique_ptr<tblSwitch> pSwitch;
    std::unique_ptr<tblSwitchS> pSwitchS;
    std::unique_ptr<tblSwitchGroup> pSwitchGroup;
    std::unique_ptr<tblJbox> pJbox;
    std::unique_ptr<tblJboxS> pJboxS;
    std::unique_ptr<tblRoomL> pRoomL;
    std::unique_ptr<tblPanel> pPanel;
    std::unique_ptr<tblCircuit> pCircuit;
    std::unique_ptr<tblConduit3d> pConduit3d;
    std::unique_ptr<tblConduit3dGroup> pConduit3dGroup;
    std::unique_ptr<tblCableTray> pCableTray;
    std::unique_ptr<tblCableTrayGroup> pCableTrayGroup;
};

// The LISP function qv_elec-doProjectExplorer.
int lispDoProjectExplorer();
