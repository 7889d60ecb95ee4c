// The Insert One-Line Diagram Block dialog: the user picks the device to draw next on the
// one-line diagram (a panel-type device or a piece of equipment shown on the one-line diagram)
// from the feed tree, and the block to draw it with; OK hands both to the LISP layer as
//   (("table" . "Panel"|"EquL") ("ix" . index) ("ixDwgOneLine" . block))
// where block is an ixDwgOneLine, or -1 "Panel Box and Bus" and -2 "Panel Box".
//
// The device chosen at the last OK is remembered for the whole module (every drawing) and
// preselected at the next run.
#pragma once

#include "host/grid/slide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

constexpr int IDD_INSERT_ONE_LINE_DEVICE = 115;
constexpr int IDC_INSERT_ONE_LINE_OK = 1023;
constexpr int IDC_INSERT_ONE_LINE_TREE = 1036;
constexpr int IDC_INSERT_ONE_LINE_BLOCKS = 1026;
constexpr int IDC_INSERT_ONE_LINE_PREVIEW = 1022;
constexpr int IDC_INSERT_ONE_LINE_BLOCK_TITLE = 1088;
constexpr int IDC_INSERT_ONE_LINE_NOTE = 1089;

class CInsertOneLineDevice : public CAcUiDialog {
  public:
    explicit CInsertOneLineDevice(CWnd* parent);

    CListBox blockList;
    CSlide preview;
    CTreeCtrl tree;

    // The device identity chosen at the last OK (+ixPanel, -ixEquL; 0 before the first OK).
    static long rememberedDevice();
    static void setRememberedDevice(long identity);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;

  private:
    void OnTreeSelChanged();
    void OnBlockSelChanged();
    // Remembers the device, ends the run with OK and returns the result list.
    void OnInsert();
};

// qv_elec-insertOneLineDeviceDialog: runs the dialog; nil when cancelled.
int lispInsertOneLineDeviceDialog();
