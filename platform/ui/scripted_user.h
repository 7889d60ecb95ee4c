// The scripted user of a running dialog: does what a person would do, by control id or visible
// text, and reports clearly when an action names a control, row, item or cell that is not there.
//
// Text actions (the text of a scripted answer of kind Dialog; words are separated by blanks, a
// text with blanks is written in double quotes; a control is its id or its visible text, with or
// without the "&" of its mnemonic; a grid column is its number or its name):
//   click <control>                       push a button, toggle a check box
//   select <list> <row text | #index>     choose a list-box row
//   double-click <list|tree|grid> [<row text | #index | tree path | row col>]
//   choose <combo> <entry text | #index>  choose a combo-box entry
//   type <edit|combo> <text>              type into an edit or an editable combo
//   select-tree <tree> <path>             choose a tree item; a path is texts joined by "/"
//                                         (an item whose text holds "/" is found as well)
//   expand <tree> <path>, collapse <tree> <path>
//   grid-click <grid> <row> <col>         click a cell (moves the focus; a tree row toggles)
//   grid-edit <grid> <row> <col> <text>   edit a cell's text
//   grid-choose <grid> <row> <col> <entry>  choose an entry in a combo cell's list
//   grid-check <grid> <row> <col>         toggle a check-box cell
//   resize <width> <height>               resize the dialog (its resize rules lay it out)
//   enter, esc                            press Enter or Esc (in an open in-place edit of a
//                                         grid they end or cancel that edit only)
//   print                                 write the dialog's state on the command line
// Every other action first ends an open in-place edit of the dialog's grids, as moving elsewhere
// does.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace gridkit {
class CGridCtrl;
}

namespace qv::ui {

class ScriptedUser {
  public:
    explicit ScriptedUser(CDialog& dialog) : dialog_(dialog) {}
    CDialog& dialog() const { return dialog_; }

    // Each returns false (and sets lastError, prints it and counts it) when the action cannot
    // be done.
    bool perform(const std::string& action);
    bool click(const std::string& control);
    bool selectListRow(const std::string& list, const std::string& row);
    bool doubleClick(const std::string& control, const std::vector<std::string>& where = {});
    bool chooseComboEntry(const std::string& combo, const std::string& entry);
    bool typeText(const std::string& control, const std::string& text);
    bool selectTreeItem(const std::string& tree, const std::string& path);
    bool expandTreeItem(const std::string& tree, const std::string& path, bool expand = true);
    bool clickGridCell(const std::string& grid, const std::string& row, const std::string& col);
    bool editGridCell(const std::string& grid, const std::string& row, const std::string& col,
                      const std::string& text);
    bool chooseGridCell(const std::string& grid, const std::string& row, const std::string& col,
                        const std::string& entry);
    bool toggleGridCheck(const std::string& grid, const std::string& row, const std::string& col);
    bool pressEnter();
    bool pressEsc();
    // Cancels an open in-place edit of the dialog's grids; false when none was open.
    bool cancelOpenEdit() { return endEditByKey(true); }

    const std::string& lastError() const { return error_; }

  private:
    bool fail(const std::string& message);
    CWnd* findControl(const std::string& name);
    template <class T>
    T* control(const std::string& name, const char* kindText);
    bool gridCell(gridkit::CGridCtrl& grid, const std::string& row, const std::string& col, int& r,
                  int& c);
    void endOpenEdits();
    bool endEditByKey(bool cancel);
    CDialog& dialog_;
    std::string error_;
};

// The dialog's state as text: caption, name, each control with its content, the selection and
// the focus.
std::string describeDialog(const CDialog& dialog);

// Every action failure since the last clear (tests read them).
const std::vector<std::string>& actionFailures();
void clearActionFailures();

// Splits an action into words (double quotes group, \" and \\ escape).
std::vector<std::string> splitActionWords(const std::string& action);

}  // namespace qv::ui
