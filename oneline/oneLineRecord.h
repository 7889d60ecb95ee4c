// Label values from the project database: the row a label's value is read from, the value of a
// label key, and the restyling of a label list.
//
// A key that names a column gives the column's value as text; the computed keys combine columns,
// follow an index into the breaker or circuit table, or ask the product's LISP layer for a value
// only it computes. Values are read fresh at every call; nothing is cached.
#pragma once

#include "oneline/oneLineLabel.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"

class tblPanel;
class tblCircuit;
class tblEquL;
namespace qv::projectdb {
class ReadsTogether;
}

// The row values are read from: the current row of the table object of the kind. The caller
// seeks the row before values are computed. The record owns nothing.
class COneLineRecord {
  public:
    COneLineRecord() = default;

    CString kind;                // "Panel", "EquL" or "Circuit"; anything else names no row
    tblPanel* panels = nullptr;  // the application's shared table objects
    tblCircuit* circuits = nullptr;
    tblEquL* equipment = nullptr;
    // The reads of the row and of its labels' values made together, if any: they end before the
    // first call-back into the LISP layer.
    qv::projectdb::ReadsTogether* reads = nullptr;

    // The column of the current row; any other kind leaves value as it was passed.
    void GetFieldValue(const CString& column, VARIANT* value) const;
    // Called before every call-back into the LISP layer.
    void BeforeCallBack() const;
};

// The value of one label key (the empty text when there is nothing to show).
CString getLabelValue(const COneLineRecord& record, const CString& key);
// A column value as label text: integers and reals without sign, texts right-trimmed.
CString variantToLabelText(const VARIANT& value);
// Puts a blank after every comma.
void spaceAfterCommas(CString& text);
// Every label gets prefix + value + suffix; a valid style, layer (with its colour) and a height
// other than 0.0 are applied to each.
void updateLabelValues(COneLineLabelArray& labels, const COneLineRecord& record,
                       AcDbObjectId textStyle, AcDbObjectId labelLayer, double textHeight);
// The colour index of a layer; the host's default colour when the layer does not open.
Adesk::UInt16 getLayerColor(AcDbObjectId layerId);
