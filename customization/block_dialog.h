// The frame of the block customization dialogs: one grid row per block of a block table, New,
// Delete with the replacement pairs that the LISP layer's "util-deleteBlocks" answers, Sort,
// Move Up and Move Down, and the save on OK. Each dialog class adds its columns, the loading of
// its rows and their writing; the kinds table (block_kinds.h) holds what differs only in data.
//
// The save is one transaction: the redirections of the references to deleted blocks, the
// deletions and the row writes all happen or none do. A failure rolls everything back, is
// reported on the command line and leaves the dialog open with the grid as it was.
#pragma once

#include <vector>

#include "customization/block_kinds.h"
#include "customization/customization_database.h"
#include "host/grid/gridctrl.h"
#include "platform/geom/point2d.h"
#include "platform/ui/dialog.h"

class CProjectDatabase;

// Control ids shared by the block dialogs' templates.
constexpr int IDC_BLOCK_GRID = 1048;
constexpr int IDC_BLOCK_NEW = 1051;
constexpr int IDC_BLOCK_DELETE = 1052;
constexpr int IDC_BLOCK_MOVE_UP = 1053;
constexpr int IDC_BLOCK_MOVE_DOWN = 1054;
constexpr int IDC_BLOCK_SORT = 1083;

// Grid conventions of the block dialogs.
constexpr int kBlockKeyColumn = 1;
// Check box cells read "-1" when checked; every other text but "0" also counts as yes.
inline bool isYesCell(const CString& text) {
    return text != "0";
}
// The background of locked and block-heading cells (the grid's line colour).
constexpr COLORREF kGridLineColour = RGB(192, 192, 192);

// One column of a flat block grid.
struct BlockColumn {
    enum class Kind {
        Hidden,   // width 0 (the key, hidden flags)
        Text,     // typed text
        Block,    // editable combo with the one choice "Browse. . ."
        Block3d,  // editable combo "<2D Block Name>-3d" and "Browse. . ."
        Check,    // check box
        Choice,   // drop-list of options
    };
    const char* name;   // the field it shows (also the column name)
    const char* title;  // the header text
    Kind kind;
    const char* options = nullptr;  // Choice: the option text ("A|B|C")
};

class CBlockCustomizationDialog : public CAcUiDialog {
  public:
    CBlockCustomizationDialog(const BlockKind& kind, const CString& folder, CWnd* parent);
    ~CBlockCustomizationDialog() override;

    // Keeps the database and makes the row object of the dialog's table on it; the flag goes to
    // the row object as its standards flag.
    virtual bool SetDatabase(CProjectDatabase* db, bool standardsDb) = 0;
    virtual void ReleaseTable() = 0;

    const BlockKind& kind() const { return kind_; }

    CProjectDatabase* pDatabase = nullptr;
    CGridCtrl grid;
    // x = deleted key, y = replacement key (0: none), in the order they were made.
    AcGePoint2dArray replacementPairs{0, 8};
    CString sBlockFolder;
    bool bStandardsDb = false;
    // Whether the table's rows could all be read at opening; OK writes nothing when not.
    RowLoadCheck rowLoad;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Dialog name, icon 153, the base initialisation, the resize rules, SetUpGrid, LoadGrid.
    BOOL OnInitDialog() override;
    // The shared window-destroy handler: the host's OK processing, then the default handling.
    void OnDestroy() override;

    virtual void SetUpGrid() = 0;
    virtual void LoadGrid() = 0;
    // Whether the table holds the key (the row object's FindByIx, which also loads it).
    virtual bool FindKey(long key) = 0;
    // The statement the one-line dialogs run before the rows are written (nullptr: none).
    virtual const char* ClearDefaultsStatement() const { return nullptr; }
    // Writes every data row in grid order; false at the first failure.
    virtual bool WriteRows() = 0;
    // A row that Delete keeps without asking (the one-line diagram's protected rows).
    virtual bool IsProtectedRow(int row) {
        (void)row;
        return false;
    }
    virtual int DescriptionColumn() const { return 2; }
    // The column the focus takes after Delete, given the one it was in.
    virtual int FocusColumnAfterDelete(int remembered) const { return remembered; }

    void OnButtonOk();
    void OnButtonNew();
    void OnButtonDelete();
    void OnButtonSort();
    void OnButtonMoveUp();
    void OnButtonMoveDown();

    // The message-map rows every flat block dialog has (buttons, destroy).
    void MapCommonHandlers(bool withSort);
    // Columns, fixed row and column, list mode, hidden columns and combo choices.
    void SetUpColumns(const std::vector<BlockColumn>& columns);
    // After loading: fits the visible columns, focus on (1, column) when there is a data row.
    void FinishLoad(int focusColumn);
    // Runs util-deleteBlocks for a saved row's key; true with the pair recorded when the answer
    // accepts the deletion.
    bool AskDeleteBlock(long key);
    // The save's first step: per pair the redirection the kinds table names, then the deletion.
    bool RedirectAndDeleteBlocks();

    long KeyOfRow(int row) const;
    CString Cell(int row, const char* name) const { return grid.GetItemTextByName(row, name); }
    void SetCell(int row, const char* name, const CString& text) {
        grid.SetItemTextByName(row, name, text);
    }
    void SetCheckCell(int row, const char* name, bool checked) {
        SetCell(row, name, checked ? "-1" : "0");
    }
    // A 3D block name as shown: the placeholder for NULL or empty.
    static CString Shown3dName(bool present, const CString& name);

  private:
    bool acceptsAnswer(long key, double deleted, double replacement);
    const BlockKind& kind_;
};

// The 3D block name cell's placeholder ("no 3D block of its own").
bool isNo3dBlockText(const CString& text);
