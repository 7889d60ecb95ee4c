// The Wire Sizing dialog: the sizing options, the wire sizes, the raceway sizes and the breakers
// that the LISP layer's wire sizing chooses from, in four grids; and the New Wire Sizing Option
// dialog that its New Option button opens.
//
// The wire sizes, raceway sizes and breakers are one list each, shared by all options; the
// raceway and breaker grids also show, for the selected option, which rows are its standard
// choices. The dialog writes at two moments: when another option is selected (the grids are
// saved for the option being left; New Option and Delete Option select another option too) and
// on OK. Each of those saves is one transaction: when any part of it fails everything is rolled
// back, the error is reported, and the grids, their keys and the deletion queues stay as they
// were before the save, so that the user may correct the cause and try again.
//
// OK answers the LISP layer T when the sizing differs from what the dialog was opened with
// (another current option, a changed standard row, an added or deleted row), nil otherwise.
#pragma once

#include <memory>
#include <vector>

#include "customization/customization_database.h"
#include "host/grid/gridctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class CProjectDatabase;
class tblWireSizingOption;
class tblWireSize;
class tblConduit;
class tblBreaker;
class tblWireSizingStandard;
class tblGlobal;
class tblConduitStandard;

constexpr int IDD_WIRE_SIZING = 141;
constexpr int IDD_NEW_WIRE_SIZING_OPTION = 147;

constexpr int IDC_BREAKER_MOVE_UP = 1053;
constexpr int IDC_BREAKER_MOVE_DOWN = 1054;
constexpr int IDC_OPTION_MOVE_UP = 1055;
constexpr int IDC_OPTION_MOVE_DOWN = 1056;
constexpr int IDC_OPTION_NEW = 1077;
constexpr int IDC_OPTION_DELETE = 1079;
constexpr int IDC_WIRE_SIZE_NEW = 1080;
constexpr int IDC_WIRE_SIZE_DELETE = 1081;
constexpr int IDC_RACEWAY_NEW = 1082;
constexpr int IDC_RACEWAY_DELETE = 1083;
constexpr int IDC_BREAKER_NEW = 1084;
constexpr int IDC_BREAKER_DELETE = 1085;
constexpr int IDC_WIRE_SIZE_UNDO = 1086;
constexpr int IDC_RACEWAY_UNDO = 1087;
constexpr int IDC_BREAKER_UNDO = 1088;
constexpr int IDC_SIZING_OPTIONS_GRID = 1104;
constexpr int IDC_WIRE_SIZE_GRID = 1105;
constexpr int IDC_RACEWAY_GRID = 1106;
constexpr int IDC_BREAKER_GRID = 1107;
constexpr int IDC_NEW_OPTION_NAME = 1018;
constexpr int IDC_NEW_OPTION_COPY_FROM = 1013;

class CWireSizingCustomization : public CAcUiDialog {
  public:
    explicit CWireSizingCustomization(CWnd* parent = nullptr);
    ~CWireSizingCustomization() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // Keeps the database and makes the seven row objects on it; in a standards database the
    // option, wire size, raceway and breaker rows leave the master-database columns alone.
    bool SetDatabase(CProjectDatabase* database, bool standardsDb);
    void ReleaseTables();

    // Whether any data row of the column is checked; with highlight, the column's header cell
    // turns crHighlight when none is and back to the default when one is. True while bBusy.
    bool ColumnHasCheck(CGridCtrl& grid, int column, bool highlight);
    // The raceway grid's two standard columns and the breaker grid's three each have a check;
    // otherwise (with message) one message names the tables that need one. True while bBusy.
    bool ValidateStandardColumns(bool message);
    // The texts of the row's visible cells but the description's, in column order.
    CString GetRowSignature(const CGridCtrl& grid, int row) const;

    // The wire size and raceway size grids.
    void LoadWireSizes();
    void LoadRaceways();
    bool SaveWireSizes();
    bool SaveRaceways();
    void BuildWireSizeLists();
    CString GetWireSizeDescription(int ixWireSize) const;
    int GetWireSizeIx(const CString& description) const;

    // The breaker grid.
    void LoadBreakers();
    void LoadBreakerFlags(int ixBreaker, int row);
    void LoadAllBreakerFlags();
    bool SaveBreakers();
    // From the last row upwards, the first row other than skipRow whose amperage is at most
    // amps; 0 when none is.
    int FindRowForAmps(int amps, int skipRow) const;
    static void SwapGridRows(CGridCtrl& grid, int rowA, int rowB);

    // Whether the sizing changed during the run (the LISP result of OK).
    bool HasSizingChanged();

    bool bBusy = false;
    bool bStandardsDb = false;
    bool bSizingChanged = false;
    CProjectDatabase* pDatabase = nullptr;
    std::unique_ptr<tblWireSizingOption> pOptions;
    std::unique_ptr<tblWireSize> pWireSizes;
    std::unique_ptr<tblConduit> pRaceways;
    std::unique_ptr<tblBreaker> pBreakers;
    std::unique_ptr<tblWireSizingStandard> pWireSizingStandards;
    std::unique_ptr<tblGlobal> pGlobals;
    std::unique_ptr<tblConduitStandard> pRacewayStandards;
    CGridCtrl optionsGrid;
    CGridCtrl wireSizeGrid;
    CGridCtrl racewayGrid;
    CGridCtrl breakerGrid;
    int ixStartOption = 0;
    int ixCurrentOption = 0;
    int ixSelectedOption = 0;
    int nSelectedRow = 0;
    std::vector<int> deletedRaceways;
    std::vector<int> deletedOptions;
    std::vector<int> deletedBreakers;
    std::vector<int> deletedWireSizes;
    CString sOldWireSizeDescription;
    CString sWireSizeList;
    COLORREF crHighlight = RGB(255, 0, 0);
    // Whether every row the grids loaded could be read; no save writes anything when not.
    RowLoadCheck rowLoad;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    // What a failed save puts back.
    struct SaveState {
        std::vector<int> raceways, options, breakers, wireSizes;
        bool sizingChanged = false;
        std::vector<CString> wireKeys, racewayKeys, breakerKeys;
    };
    SaveState KeepSaveState() const;
    void RestoreSaveState(const SaveState& state);
    // Runs the writes in one transaction; on a failure rolls back, restores and reports.
    template <class Writes>
    bool SaveInTransaction(Writes writes);
    // The wire sizes, raceway sizes and breakers for the selected option: the writes, and the
    // writes in a transaction of their own.
    bool WriteSelectedOption();
    bool SaveSelectedOption();
    // Records in bSizingChanged what the coming save changes of the sizing.
    void NoteSizingChanges();
    bool IsStandardOfCurrentOption(bool breaker, int key);

    void SetUpGrids();
    void SetUpOptionsGrid();
    void SetUpWireSizeGrid();
    void SetUpRacewayGrid();
    void SetUpBreakerGrid();
    void LoadOptions();
    void ReloadForSelectedOption();
    void SelectOptionRow(int row);
    void FocusOptionRow(int row);
    int OptionKeyOfRow(int row) const;
    bool SaveOptions();

    void OnOptionGridSelChanged(int row);
    void OnOptionGridEndLabelEdit(int row, int column, LRESULT* result);
    void OnButtonOptionUp();
    void OnButtonOptionDown();
    void OnButtonNewOption();
    void OnButtonDeleteOption();
    void OnButtonOk();

    void OnWireGridBeginLabelEdit(int row);
    void OnWireGridEndLabelEdit(int row, int column, LRESULT* result);
    void OnButtonNewWireSize();
    void OnButtonDeleteWireSize();
    void OnButtonUndoWireSizes();
    void OnButtonNewRaceway();
    void OnButtonDeleteRaceway();
    void OnButtonUndoRaceways();
    void OnRacewayGridClick(int row, int column);
    void OnRacewayGridEndLabelEdit(int row, int column, LRESULT* result);
    void DeleteSharedFocusRow(CGridCtrl& grid, std::vector<int>& queue, const char* inUseFunction,
                              const char* inUseMessage);

    void OnButtonNewBreaker();
    void OnButtonDeleteBreaker();
    void OnButtonUndoBreakers();
    void OnButtonBreakerUp();
    void OnButtonBreakerDown();
    void OnBreakerGridClick(int row, int column);
    void OnBreakerGridEndLabelEdit(int row, int column, LRESULT* result);
    // The four flags of the breaker in the option selected; whether it has a standards row there.
    bool ShowBreakerFlags(int ixBreaker, int row);
    bool SameAmps(int rowA, int rowB) const;
    void ClearStandardFlags(int row);
    void EndOpenEdits();
    void Message(const char* text, UINT icon);
    // Refuses an edit (the grid puts the old text back) with the message why; false, with nothing
    // done, when why is nullptr.
    bool RefuseEdit(const char* why, LRESULT* result);
};

// The name and the option to copy from for New Option.
class CNewWireSizingOption : public CDialog {
  public:
    CNewWireSizingOption(CGridCtrl* optionsGrid, CWnd* parent);
    ~CNewWireSizingOption() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // The chosen list index: the options grid's row index less one.
    int GetCopyFromIndex() const { return nCopyFromIndex; }
    CString GetOptionName() const { return sOptionName; }

    CEdit nameEdit;
    CListBox optionList;
    CGridCtrl* pOptionsGrid;
    int nCopyFromIndex = 0;
    CString sOptionName;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    void OnButtonOk();
};

// (qv_elec-customizeWireSizing [dbPath]): with a path the dialog edits that standards database,
// without one the project database of the current drawing.
int lispCustomizeWireSizing();
