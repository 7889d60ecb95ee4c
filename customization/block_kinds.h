// The kinds of block table that the block customization dialogs edit: one row per dialog, with
// its resource, names, table and key column, the kind key handed to "util-deleteBlocks", and the
// tables whose references to a deleted block are redirected on OK.
#pragma once

#include <span>

#include "platform/win/wintypes.h"

struct BlockKind {
    const char* className;           // the dialog class, also its runtime class name
    UINT resourceId;                 // the dialog template
    const char* lispFunction;        // the LISP function that opens the dialog
    const char* dialogName;          // CAdUiBaseDialog::SetDialogName
    const char* table;               // the block table
    const char* keyColumn;           // its key column, also the referencing tables' column
    const char* kindKey;             // the second argument of util-deleteBlocks
    const char* projectReference;    // redirected in the project database; nullptr: none
    const char* standardsReference;  // redirected in a standards database; nullptr: none
    const char* newRowDescription;   // the description New starts a row with
};

// In the order of the dialogs' resource numbers.
std::span<const BlockKind> blockKinds();
// The kind of a dialog class; nullptr for a name that is none.
const BlockKind* findBlockKind(const char* className);
