// The one-line dialogs that choose a device of the project: Change One-Line Device re-binds a
// device entity to another panel or piece of equipment and offers another block for it; Select
// One-Line Device lets the user pick a panel-type device. Both show the feed tree beside the
// flat list of every panel; each follows the other's selection.
#pragma once

#include "host/grid/slide.h"
#include "platform/host/dbid.h"
#include "platform/ui/dialog.h"

// Control ids of the device dialogs' templates (2007 and 122).
constexpr int IDC_OLD_EXPAND_TREE = 3;
constexpr int IDC_OLD_COLLAPSE_TREE = 4;
constexpr int IDC_OLD_DEVICE_TREE = 1036;
constexpr int IDC_OLD_PANEL_LIST = 1013;
constexpr int IDC_OLD_BLOCK_LIST = 1026;
constexpr int IDC_OLD_BLOCK_PREVIEW = 1022;
constexpr int IDC_OLD_BLOCK_TEXT = 1088;

// The frame every one-line dialog shares: its name ("qv_elec:" + name) for the host's help and
// position memory, icon 153, the host dialog's initialisation and the resize rules.
class COneLineDialog : public CAcUiDialog {
  protected:
    COneLineDialog(UINT templateId, CWnd* parent) : CAcUiDialog(templateId, parent, nullptr) {}
    void InitFrame(const char* name, const DLGCTLINFO* rules, DWORD count);
};

// The feed tree and the panel list with their shared handlers.
class COneLineDeviceTreeDialog : public COneLineDialog {
  public:
    CTreeCtrl tree;
    CListBox panelList;
    // The device identity: +ixPanel, -ixEquL, 0 for none; 0 after Cancel.
    long identity = 0;

  protected:
    COneLineDeviceTreeDialog(UINT templateId, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    // Fills the tree and the list around the identity and brings the selection into view.
    void FillDevices(bool withEquipment, bool onlyShown);
    // OK with the identity the user chose.
    virtual void Accept(long chosen) = 0;
    void OnOK() override;
    void OnCancel() override;

  private:
    void ExpandAll(HTREEITEM item, UINT code);
    void OnPanelListSelChange();
    void OnTreeSelChanged();
};

class CChangeOneLineDevice : public COneLineDeviceTreeDialog {
  public:
    CChangeOneLineDevice(AcDbObjectId device, long initialBlock, CWnd* parent);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    CListBox blockList;
    CSlide preview;
    long oldBlock = 0;
    long chosenBlock = 0;
    bool withEquipment = true;
    bool onlyShown = true;
    long initialBlock;
    CString caption = "Change One-Line Device";
    AcDbObjectId objectId;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void Accept(long chosen) override;

  private:
    void OnBlockListSelChange();
};

class CSelectOneLineDevice : public COneLineDeviceTreeDialog {
  public:
    CSelectOneLineDevice(const CString& caption, bool withEquipment, bool onlyShown, CWnd* parent);
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    bool withEquipment;
    bool onlyShown;
    CString caption;

  protected:
    BOOL OnInitDialog() override;
    void Accept(long chosen) override;
};

// qv_elec-oneLineDiagram-changeOneLineDevice (device entity, current block) and
// qv_elec-oneLineDiagram-selectOneLineDevice ([identity]).
int lispOneLineDiagramChangeOneLineDevice();
int lispOneLineDiagramSelectOneLineDevice();
