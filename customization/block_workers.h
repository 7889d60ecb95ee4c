// The LISP workers that open the block customization dialogs:
// (qv_elec-customizeDwg<kind> folder [dbPath]). With a path the dialog edits that standards
// database, which the worker opens and closes; without one, the connected project database of
// the current drawing.
#pragma once

int lispCustomizeDwgEqu();
int lispCustomizeDwgJbox();
int lispCustomizeDwgLtg();
int lispCustomizeDwgLvd();
int lispCustomizeDwgRec();
int lispCustomizeDwgSwitch();
int lispCustomizeDwgOneLine();
int lispCustomizeDwgPanSch();
int lispCustomizeDwgPanel();
