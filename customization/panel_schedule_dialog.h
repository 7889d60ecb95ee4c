// The schedule block dialog: the block sets of tblDwgPanSch as a tree, the four layout styles as
// headings, each set as a row under its style and each part of the set (header, footer, circuit
// rows ...) as a row under the set. Sets move only within their heading.
#pragma once

#include <memory>

#include "customization/block_dialog.h"
#include "database/tables/tblDwgPanSch.h"

class CDwgPanSchCustomization : public CBlockCustomizationDialog {
  public:
    explicit CDwgPanSchCustomization(const CString& folder, CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // The row object is always made as for a standards database: it never writes the columns
    // that link a row to a standards database's row.
    bool SetDatabase(CProjectDatabase* db);
    bool SetDatabase(CProjectDatabase* db, bool standardsDb) override;
    void ReleaseTable() override { pTable.reset(); }

    int InsertTreeRow(int beforeRow, const CString& text, char level);
    void SetBlockCell(int row, const CString& blockName);
    int AddPartRow(int afterRow, const CString& partName, const CString& blockName);
    int AddBlockRows(int style, bool fromTable);
    void UpdateMoveButtons(int row);
    void MoveBlock(bool up);

    std::unique_ptr<tblDwgPanSch> pTable;
    CButton btnMoveUp;
    CButton btnMoveDown;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void SetUpGrid() override;
    void LoadGrid() override;
    bool FindKey(long key) override { return pTable && pTable->FindByIx(key); }
    const char* ClearDefaultsStatement() const override {
        return "update tblDwgPanSch set iDefaultPanelType = NULL";
    }
    bool WriteRows() override;

  private:
    void OnSetNew();
    void OnSetDelete();
    // The block row that a row stands for (itself, or a part row's set); -1 for none.
    int blockRowOf(int row) const;
    int headingRowOf(int row) const;
    // The rows of a set: its block row and its part rows.
    int setLength(int block) const;
    // The heading of the sets whose stored style is none of the four, made when first needed.
    int otherStyleHeading(bool create);
};
