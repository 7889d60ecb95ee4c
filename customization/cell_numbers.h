// Numbers typed into the customization grids. A cell reads as the decimal number at the start of
// its text (readDecimal in host/formatting.h): a text that does not start with one ("abc", an
// empty cell, "nan") reads as 0. Whole-number cells are long columns of 32 bits. An edit that
// ends with a text the cell cannot hold (a number too large, a fraction or a number beyond a
// long in a whole-number cell) is refused with the message below, and the cell keeps its text.
#pragma once

#include "platform/ui/cstring.h"

// The value of a real cell; 0 for a text without a number (and for one too large, which an edit
// never leaves in a cell).
double realCellValue(const CString& text);
// The value of a whole-number cell; 0 for a text without a number (and for one that is no whole
// number within a long's range, which an edit never leaves in a cell).
long wholeCellValue(const CString& text);

// Why an edit must refuse the text of a real cell, or nullptr when it may stay.
const char* refusedRealText(const CString& text);
// Why an edit must refuse the text of a whole-number cell, or nullptr when it may stay.
const char* refusedWholeText(const CString& text);

// A stored number read as a whole number: false for one that is not finite or lies beyond a long.
bool wholeLongOf(double value, long& whole);
