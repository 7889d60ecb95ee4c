// What the explorer's four type-keyed device kinds (light fixtures, receptacles, junction boxes,
// switches) differ in: their statements, fields and row look-ups. Shared by the expanders and
// the reselection of the tree.
#pragma once

#include "platform/ui/cstring.h"

class CDialogProjectExplorerElec;

// One of the four device kinds keyed by a type table: light fixtures, receptacles, junction
// boxes and switches. The expanders and reselection of the four differ only in this data.
struct TypedKind {
    int devType;
    const char* level1Callout;    // the type table, whole
    const char* level1Drawing;    // the placed items
    const char* typeField;        // the type key of an item
    const char* typeOrder;        // the type's text column
    const char* itemField;        // the item key
    const char* byTypePrefix;     // items of a type: prefix + ixSch + " and bDeleted = 0"
    const char* onDrawingPrefix;  // types on a drawing: prefix + dwg + suffix
    const char* onDrawingSuffix;
    const char*
        level3Prefix;  // items of a type on a drawing: prefix + ixSch + " and sDrawing = " + dwg
    const char* missingDrawing;  // a type's items, for a remembered callout without drawing
    bool hasCircuit;
    // The type's text, by its key; false when the type row is not found.
    bool (*typeText)(CDialogProjectExplorerElec&, long key, CString& text);
    // An item by its key: its type key, drawing, room and circuit.
    bool (*item)(CDialogProjectExplorerElec&, long key, long& type, CString& drawing, long& room,
                 long& circuit);
};
