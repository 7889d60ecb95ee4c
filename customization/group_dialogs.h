// The cable tray and conduit group dialogs: list, rename, re-order, add and delete the raceway
// groups. The groups' contents belong to the LISP layer, which chooses the group a new one copies
// and, after OK, deletes the deleted groups and fills the new ones.
//
// OK writes the names and order of the rows in one transaction; only when it is committed are
// the LISP layer's delete and create calls made, so a failed save leaves the database, the LISP
// layer's groups and the dialog (its deletions still queued) as they were.
#pragma once

#include <memory>
#include <vector>

#include "customization/customization_database.h"
#include "host/grid/gridctrl.h"
#include "platform/ui/dialog.h"

class CProjectDatabase;
class tblCableTrayGroup;
class tblConduit3dGroup;

// What tells the two dialogs apart.
struct GroupKind {
    UINT resourceId;
    const char* dialogName;
    int newButton, deleteButton, moveUpButton, moveDownButton;
    const char* table;
    const char* keyColumn;
    const char* mimicColumn;
    const char* inUseQuery;    // + the key
    const char* newGroupName;  // + n
    const char* chooseMimic;   // LISP: (f deleted pairs) -> the copied group's key
    const char* deleteGroup;   // LISP: (f key)
    const char* newGroup;      // LISP: (f newKey mimicKey)
    const char* inUseMessage;
    const char* lastGroupMessage;
};

constexpr int IDC_GROUP_GRID = 1048;
constexpr int IDC_GROUP_OK = 1023;
constexpr int IDC_GROUP_CANCEL = 1024;

template <class Table>
class CRacewayGroupDialog : public CAcUiDialog {
  public:
    CRacewayGroupDialog(const GroupKind& kind, CWnd* parent);
    ~CRacewayGroupDialog() override;

    bool SetDatabase(CProjectDatabase* db, bool standardsDb);
    void ReleaseTable();
    bool IsGroupInUse(int key);
    CString MakeNewGroupName() const;
    CString MakeCopyName(long mimic) const;

    CString sOldName;
    CGridCtrl grid;
    CProjectDatabase* pDatabase = nullptr;
    std::unique_ptr<Table> pTable;
    bool bStandardsDb = false;
    bool bDuplicateRefused = false;
    std::vector<long> deletedGroups;
    int nEditRow = -1;
    int nEditColumn = -1;
    // Whether the groups could all be read at opening; OK writes nothing when not.
    RowLoadCheck rowLoad;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    void SetUpGrid();
    void LoadGrid();
    void OnButtonNew();
    void OnButtonDelete();
    void OnButtonMove(bool up);
    void OnButtonOk();
    void OnBeginEdit(int row, int col);
    void OnEndEdit(int row, int col);
    void OnSelChanged();
    long keyOf(int row) const;
    bool copiedByNewRow(long key) const;
    const GroupKind& kind_;
};

class CDialogCableTrayGroup : public CRacewayGroupDialog<tblCableTrayGroup> {
  public:
    explicit CDialogCableTrayGroup(CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
};

class CDialogConduit3dGroup : public CRacewayGroupDialog<tblConduit3dGroup> {
  public:
    explicit CDialogConduit3dGroup(CWnd* parent = nullptr);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
};

// (qv_elec-customizeCableTrayGroup [dbPath]), (qv_elec-customizeConduit3dGroup [dbPath]).
int lispCustomizeCableTrayGroup();
int lispCustomizeConduit3dGroup();
