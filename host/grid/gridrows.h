// Row helpers shared by the table-editing dialogs: delete the focus row, insert a row with a
// unique description, copy a row next to its group, the heading, sub-heading and option rows of
// the options grid, a combo in one row's value cell, and the "Browse. . ." cells through which a
// user picks a slide or drawing file for a block row.
//
// None of them acts on a fixed (header) row or without a focus row where it needs one.
#pragma once

#include "host/grid/gridctrl.h"

class CWnd;

// Choice texts of the browse cells and the placeholder of "no 3D block of its own".
constexpr const char* kBrowseChoice = "Browse. . .";
constexpr const char* kSelectCustomBlockChoice = "Select custom block. . .";
constexpr const char* kNo3dBlockText = "<2D Block Name>-3d";

void deleteGridFocusRow(CGridCtrl* grid);
// Adds a row (at *insertAt, else at the end) holding copies of the row above from descCol on
// ("To Scale" and "Can Rotate" become "0"), "-1" in idCol and description made unique with
// " (n)"; the focus goes to its description, whose edit starts with startEdit. Returns the row,
// or -1 when insertAt names a fixed row.
int insertGridRow(CGridCtrl* grid, const CString& description, int descCol, int idCol,
                  bool startEdit, int* insertAt);
// Copies a row after the run of rows with the same keyCol text; hidden columns only with
// copyHidden. Returns the new row, or -1 for a fixed row or a row past the last.
int copyGridRow(CGridCtrl* grid, int row, int keyCol, int idCol, bool copyHidden);
int addGridHeadingRow(CGridCtrl* grid, const CString& text);
int addGridSubheadingRow(CGridCtrl* grid, const CString& text);
int addGridOptionRow(CGridCtrl* grid, const CString& label, const CString& key, bool isNumeric,
                     bool isYesNo, char level);
void setGridRowCombo(CGridCtrl* grid, int row, bool editable, const CStringArray& options);
void setGridRowComboData(CGridCtrl* grid, int row, bool editable, const CStringArray& options,
                         const CGridItemDataArray& data);
// One choice in cell (row, 1); column 4 (the option row's yes/no flag) is left as it is.
void setGridRowComboOne(CGridCtrl* grid, int row, bool editable, const CString& choice);
void setGridRowComboTwo(CGridCtrl* grid, int row, bool editable, const CString& choice1,
                        const CString& choice2);
void setGridBrowseColumn(CGridCtrl* grid, int column);
// Keeps the cell's text when column is the watched one (the text a cancelled browse restores).
void rememberGridCellText(CGridCtrl* grid, int row, int column, int watchedColumn);
CString rememberedGridCellText();
// On the browse choice: a file dialog for slides (".sld") or drawings (".dwg") starting in
// folder; the chosen file's title, or the remembered text when cancelled, becomes the cell's
// text through the open combo list's result text (the list's end of edit reports it), or
// directly when no list is open.
void browseGridSlideCell(CGridCtrl* grid, int row, int column, const CString& choice,
                         const CString& folder, CWnd* parent);
void browseGridBlockCell(CGridCtrl* grid, int row, int column, const CString& choice,
                         const CString& folder, CWnd* parent);
