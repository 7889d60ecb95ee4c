// The Edit One-Line Feeder Graphics dialog: sets the OCP block, the block at the start and the
// block at the end of every feeder of a selection at once. Each choice can be left unchanged,
// removed, or set to a wire block of tblDwgOneLine; the dialog applies the choices itself.
#pragma once

#include "oneline/oneLineDialogs.h"
#include "platform/host/adslisp.h"

constexpr int IDC_OLD_OCP_LIST = 1013;
constexpr int IDC_OLD_START_LIST = 1030;
constexpr int IDC_OLD_END_LIST = 1028;
constexpr int IDC_OLD_OCP_PREVIEW = 1023;
constexpr int IDC_OLD_START_PREVIEW = 1022;
constexpr int IDC_OLD_END_PREVIEW = 1024;
constexpr int IDC_OLD_START_TEXT = 1087;
constexpr int IDC_OLD_END_TEXT = 1088;

class CSetWireBlocks : public COneLineDialog {
  public:
    explicit CSetWireBlocks(CWnd* parent);

    CListBox startList;
    CListBox ocpList;
    CListBox endList;
    CSlide startPreview;
    CSlide ocpPreview;
    CSlide endPreview;

    // The feeders to change (the selection set stays the caller's).
    void SetSelectionSet(const ads_name set);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

  private:
    ads_name selection_ = {0, 0};
    bool hasSelection_ = false;
};

// What a block choice does to a feeder: nothing (apply false), remove the block (apply with a
// null id), or set the block. A choice whose block cannot be found or loaded changes nothing.
struct WireBlockChoice {
    bool apply = false;
    AcDbObjectId block;
};
WireBlockChoice resolveWireBlockChoice(long choice);

// qv_elec-oneLineDiagram-setOneLineWireBlocks: asks for the feeders, then runs the dialog.
int lispOneLineDiagramSetOneLineWireBlocks();
