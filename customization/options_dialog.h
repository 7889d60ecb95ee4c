// The Options dialog: every option of the options store (tblGlobal) and the tick-mark block
// settings (tblDwgTickMark) as one row of a tree grid under headings (option_table.h), shown in
// the form a user reads and written back on OK in the stored form, in one transaction per
// database (in standards mode the options and the tick marks live in two files).
#pragma once

#include <memory>

#include "customization/customization_database.h"
#include "host/grid/gridctrl.h"
#include "platform/ui/afxcoll.h"
#include "platform/ui/dialog.h"

class CProjectDatabase;
class tblGlobal;
class tblDwgTickMark;

constexpr int IDD_OPTIONS = 145;
constexpr int IDC_OPTIONS_GRID = 1048;

class COptionsCustomization : public CAcUiDialog {
  public:
    explicit COptionsCustomization(const CString& folder, CWnd* parent = nullptr);
    ~COptionsCustomization() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    bool SetDatabases(CProjectDatabase* options, CProjectDatabase* standards, bool standardsMode);
    void ReleaseTables();

    bool IsLoadMethodRow(int row) const;
    bool IsVariableLoadMethodRow(int row) const;
    bool IsShowCalloutRow(int row) const;
    bool IsShowCalloutOffRow(int row) const;
    void SetRowEnabled(int row, bool enabled);
    // Why the value typed into the row must be refused (a number the option cannot hold), or
    // nullptr.
    const char* RefusedValueText(int row) const;
    void RefreshDemandFactorRow(int row);

    CProjectDatabase* pOptionsDatabase = nullptr;
    CProjectDatabase* pStandardsDatabase = nullptr;
    std::unique_ptr<tblGlobal> pGlobal;
    std::unique_ptr<tblDwgTickMark> pTickMark;
    CGridCtrl grid;
    bool bStandardsMode = false;
    CString sBlockFolder;
    CStringArray transformerChoices;
    CStringArray loopChoices;
    // Whether the options could all be read at opening; OK writes nothing when not.
    RowLoadCheck rowLoad;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    void SetUpGrid();
    void LoadValues();
    void OnButtonOk();
    bool SaveOptionRows();
    bool SaveTickRows();
    void LoadTickRow(int row, const CString& key);
    void SetLayerSystemList(int row);
};

// (qv_elec-customizeOptions folder [optionsDbPath standardsDbPath])
int lispCustomizeOptions();
