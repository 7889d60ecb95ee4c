// A small dialog of every control kind for the tests of the dialog stand-in. It records what its
// handlers hear in a log.
#pragma once

#include <string>
#include <vector>

#include "host/grid/gridctrl.h"
#include "host/grid/slide.h"
#include "platform/ui/dialog.h"

constexpr int kTestDialogId = 900;
constexpr int kEditName = 1001;
constexpr int kApply = 1002;
constexpr int kShowAll = 1003;
constexpr int kSortedList = 1004;
constexpr int kPlainList = 1005;
constexpr int kColourCombo = 1006;
constexpr int kEditableCombo = 1007;
constexpr int kTree = 1008;
constexpr int kGrid = 1009;
constexpr int kPreview = 1010;

// Registers the test resources once (dialog 900, a broken dialog 901 with a control class that
// cannot be created, and icon 153 when the module has none).
void registerTestResources();

class TestDialog : public CAcUiDialog {
  public:
    explicit TestDialog(CWnd* parent = nullptr);
    std::vector<std::string> log;
    CEdit name;
    CButton showAll;
    CListBox sorted;
    CListBox plain;
    CComboBox colours;
    CComboBox editable;
    CTreeCtrl tree;
    CGridCtrl grid;
    CSlide preview;
    HTREEITEM panels = nullptr;
    HTREEITEM lp1 = nullptr;
    bool treeSelectionInInit = true;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    void OnButtonOk();
};

// A dialog whose member is bound to a control of another kind.
class MisboundDialog : public CAcUiDialog {
  public:
    MisboundDialog() : CAcUiDialog(kTestDialogId) {}
    CListBox wrong;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kEditName, wrong); }
};
