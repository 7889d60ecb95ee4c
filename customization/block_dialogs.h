// The flat block customization dialogs: equipment connection, the five plain device kinds
// (junction box, light fixture, receptacle, switch, low voltage device), the one-line diagram
// blocks and the one-line plan view blocks. The schedule blocks are a tree of their own
// (panel_schedule_dialog.h).
#pragma once

#include <map>
#include <memory>

#include "customization/block_dialog.h"
#include "database/tables/tblDwgEqu.h"
#include "database/tables/tblDwgJbox.h"
#include "database/tables/tblDwgLtg.h"
#include "database/tables/tblDwgLvd.h"
#include "database/tables/tblDwgOneLine.h"
#include "database/tables/tblDwgPanel.h"
#include "database/tables/tblDwgRec.h"
#include "database/tables/tblDwgSwitch.h"
#include "host/formatting.h"

// The frame with the row object of one table; Key reads the loaded record's key.
template <class Table, long (Table::*Key)() const>
class CTableBlockDialog : public CBlockCustomizationDialog {
  public:
    using CBlockCustomizationDialog::CBlockCustomizationDialog;
    ~CTableBlockDialog() override = default;
    // Creates the row object for the given database, replacing an earlier one. It must come before
    // LoadRows and SaveRows, which use pTable without a check.
    bool SetDatabase(CProjectDatabase* db, bool standardsDb) override {
        pDatabase = db;
        bStandardsDb = standardsDb;
        pTable = std::make_unique<Table>(standardsDb, db);
        return true;
    }
    // Leaves pTable null: FindKey then returns false, and loading or saving needs a new
    // SetDatabase first.
    void ReleaseTable() override { pTable.reset(); }

    std::unique_ptr<Table> pTable;

  protected:
    // Success leaves pTable on the found record, so a caller can read its fields at once, as
    // IsProtectedRow does.
    bool FindKey(long key) override { return pTable && pTable->FindByIx(key); }
    // Walks the table in iSortOrder order, appending a row per record with its key.
    template <class Fill>
    void LoadRows(Fill fill) {
        // Keeps just the header row, so a reload replaces the earlier rows instead of adding to
        // them.
        grid.SetRowCount(1);
        pTable->SetCurrentIndex("iSortOrder");
        for (pTable->MoveFirst(); !pTable->IsEOF(); pTable->MoveNext()) {
            const int row = grid.InsertRow(nullptr);
            // Key is a member function pointer, which lets one loop serve tables whose key getters
            // have different names. The key cell is written before fill runs.
            grid.SetItemText(row, kBlockKeyColumn, formatLong(((*pTable).*Key)()));
            fill(row);
        }
    }
    // Per data row: AddNew for "-1", Edit for a key found, a skip for one not found; then the
    // fields, iSortOrder and Update.
    template <class Fields>
    bool SaveRows(Fields fields) {
        // Records are looked up by key while their iSortOrder changes, so the walk follows the
        // grid rows and not the table.
        pTable->SetCurrentIndex(kind().keyColumn);
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            const long key = KeyOfRow(row);
            const bool isNew = key == -1;
            if (isNew) {
                pTable->AddNew();
            } else if (!pTable->FindByIx(key) || !pTable->Edit()) {
                continue;
            }
            // The grid row becomes the sort order, so rows moved in the grid come back in their
            // new order from LoadRows. The third data row gets 3; a skipped row leaves a gap in
            // the numbers.
            pTable->SetISortOrder(row);
            fields(row, isNew);
            // A failed Update ends the loop at once; the rows above it have been through their own
            // Update by then.
            if (!pTable->Update())
                return false;
        }
        return true;
    }
};

// Junction box, light fixture, receptacle, switch and low voltage device blocks.
template <class Table, long (Table::*Key)() const>
class CPlainBlockDialog : public CTableBlockDialog<Table, Key> {
  public:
    CPlainBlockDialog(const BlockKind& kind, const CString& folder, CWnd* parent);

  protected:
    void SetUpGrid() override;
    void LoadGrid() override;
    bool WriteRows() override;
    // SetUpGrid asks for this heading, so a derived dialog can change it without a column list of
    // its own.
    virtual const char* Title3d() const { return "3D Block Name"; }
};

// The constructor and runtimeClass are just declared here; QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR
// defines them, so each name needs both macros. The closing semicolon comes from the place of use.
#define QV_PLAIN_BLOCK_DIALOG(Name, Table, Key)                                         \
    class Name : public CPlainBlockDialog<Table, &Table::Key> {                         \
      public:                                                                           \
        explicit Name(const CString& folder, CWnd* parent = nullptr);                   \
        static const CRuntimeClass runtimeClass;                                        \
        const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; } \
    }

QV_PLAIN_BLOCK_DIALOG(CDwgJboxCustomization, tblDwgJbox, GetIxDwgJbox);
QV_PLAIN_BLOCK_DIALOG(CDwgLtgCustomization, tblDwgLtg, GetIxDwgLtg);
QV_PLAIN_BLOCK_DIALOG(CDwgRecCustomization, tblDwgRec, GetIxDwgRec);
QV_PLAIN_BLOCK_DIALOG(CDwgLvdCustomization, tblDwgLvd, GetIxDwgLvd);

// Written out in full because it overrides Title3d, which the macro has no place for. Its
// constructor still comes from the shared macro.
class CDwgSwitchCustomization
    : public CPlainBlockDialog<tblDwgSwitch, &tblDwgSwitch::GetIxDwgSwitch> {
  public:
    explicit CDwgSwitchCustomization(const CString& folder, CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

  protected:
    const char* Title3d() const override { return "3D Block name"; }
};

// Edits equipment blocks, whose disconnect block is optional: the fields that depend on it are
// open just while it has a name.
class CDwgEquCustomization : public CTableBlockDialog<tblDwgEqu, &tblDwgEqu::GetIxDwgEqu> {
  public:
    explicit CDwgEquCustomization(const CString& folder, CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    // Locks and greys columns 6, 7 and 10 of a row without a disconnect block (column 5).
    void UpdateDisconnectCells(int row);

  protected:
    void SetUpGrid() override;
    void LoadGrid() override;
    bool WriteRows() override;
};

// Some records here are protected: where bCanDelete is false, the description can't be edited and
// saving leaves it as stored.
class CDwgOneLineCustomization
    : public CTableBlockDialog<tblDwgOneLine, &tblDwgOneLine::GetIxDwgOneLine> {
  public:
    explicit CDwgOneLineCustomization(const CString& folder, CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    void FillDeviceTypeMap();
    // 100 when no name matches.
    long DeviceTypeCodeFromName(const CString& name) const;
    CString DeviceTypeNameFromCode(long code) const;

    // Filled when the dialog opens; before that, lookups give 100 or an empty text.
    std::map<long, CString> deviceTypeMap;

  protected:
    BOOL OnInitDialog() override;
    void SetUpGrid() override;
    void LoadGrid() override;
    // There is no where clause, so the statement applies to every record of the table.
    const char* ClearDefaultsStatement() const override {
        return "update tblDwgOneLine set iOneLineDeviceDefault = NULL, "
               "sBranchCircuitDeviceDefault = NULL";
    }
    bool WriteRows() override;
    bool IsProtectedRow(int row) override;
    // The hidden bCanDelete takes column 2, so the description is in 3.
    int DescriptionColumn() const override { return 3; }
    int FocusColumnAfterDelete(int) const override { return 3; }

  private:
    void ColorDescriptionCell(int row);
};

// Adds a check between rows: an edited maximum kVA is refused if another row has the same text.
class CDwgPanelCustomization : public CTableBlockDialog<tblDwgPanel, &tblDwgPanel::GetIxDwgPanel> {
  public:
    explicit CDwgPanelCustomization(const CString& folder, CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    void FillDeviceTypeMap();
    long DeviceTypeCodeFromName(const CString& name) const;
    CString DeviceTypeNameFromCode(long code) const;
    bool IsMaxKvaInOtherRow(int row, const CString& text) const;

    // Cell text from the start of the current edit; the next edit overwrites it.
    CString sEditStartText;
    std::map<long, CString> deviceTypeMap;

  protected:
    BOOL OnInitDialog() override;
    void SetUpGrid() override;
    void LoadGrid() override;
    const char* ClearDefaultsStatement() const override {
        return "update tblDwgPanel set iPanelType = NULL, iDefaultPanelType = NULL, dMaxKVA = NULL";
    }
    bool WriteRows() override;

  private:
    void OnButtonNewPanel();
};
