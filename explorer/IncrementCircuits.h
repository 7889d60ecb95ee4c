// The Increment Circuits dialog: one grid row per circuit that the LISP layer wants to move, with
// its present panel, number, breaker, load and description, and for each a target panel and a
// target circuit chosen among that panel's spare circuits (a circuit is spare when its first
// description is the text "circuit-spaceDescription" answers). OK returns
// ((source . target) ...) to LISP; the dialog only reads the project database.
//
// Every row keeps its own source circuit (its hidden first column), its own source panel key and
// its own target: a row without a target circuit (no spare circuit on the chosen panel, or no
// spare text from the LISP layer) is left out of the result.
#pragma once

#include <optional>
#include <vector>

#include "host/grid/gridctrl.h"
#include "platform/ui/afxcoll.h"
#include "platform/ui/dialog.h"

class tblCircuit;

constexpr int IDD_INCREMENT_CIRCUITS = 151;
constexpr int IDC_INCREMENT_GRID = 1098;

class CIncrementCircuits : public CAcUiDialog {
  public:
    explicit CIncrementCircuits(CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // Appends a source circuit (an ixCircuit passed by LISP), in argument order.
    void AddCircuit(int ixCircuit) { sourceCircuits.Add(ixCircuit); }

    // Grid columns.
    enum Column {
        kSourceKey = 0,  // hidden
        kSourcePanel,
        kSourceNumber,
        kSourceBreaker,
        kSourceLoad,
        kSourceDescription,
        kArrow,
        kTargetPanel,
        kTargetNumber,
        kTargetBreaker,
        kTargetLoad,
        kTargetDescription,
        kColumnCount
    };

    CGridCtrl grid;
    // Per data row (grid row - 1): the ixPanel chosen for the row (0 before there is one) and
    // the ixCircuit chosen for it (none when the row has no target).
    std::vector<long> targetPanels;
    std::vector<std::optional<long>> targetCircuits;
    // The ixCircuit values passed by LISP, in argument order.
    CArray<int, int> sourceCircuits;

    // The descriptions of the current row of circuits joined with ", "; empty texts and single
    // blanks are left out.
    static CString GetCircuitDescription(const tblCircuit& circuits);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The host's OK processing, then the default handling; writes nothing.
    void OnDestroy() override;

  private:
    void SetUpGrid();
    void LoadRows();
    void FillTargetPanels();
    void FillTargetCircuits(int row, long ixPanel);
    // Cells 9 to 11 from the target circuit, or emptied when the row has none.
    void ShowTarget(int row);
    void OnGridEndLabelEdit(NMHDR* header, LRESULT* result);
    void OnGridComboChosen(NMHDR* header, LRESULT* result);
    void OnButtonOk();

    // The ixPanel of each data row's source circuit.
    std::vector<long> sourcePanels_;
};

// qv_elec-incrementCircuits: (qv_elec-incrementCircuits ixCircuit ...)
int lispIncrementCircuits();
