/*
 * Turns label keys into display text and writes that text into the labels of a one-line drawing.
 * updateLabelValues asks getLabelValue for a value per label; that picks a column, reads it from
 * the record's current row and then formats it, looks it up in another table or passes it to the
 * LISP layer. The row must already be sought, because nothing here positions the record. Grouped
 * reads are ended through BeforeCallBack ahead of a LISP call, so arguments taken from the row are
 * fetched before the call. Failed lookups and calls give the empty text.
 */
#include "oneline/oneLineRecord.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "database/ProjectDatabase.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/lisp_call.h"
#include "platform/host/dbsymtb.h"

namespace {

// The answer of a call into the LISP layer as a text or a real; the empty text, or false, when
// the call did not succeed or answered something else.
CString lispString(const COneLineRecord& record, LispCall& call) {
    record.BeforeCallBack();
    CString text;
    resbuf* cursor = call.invoke();
    // A failed conversion may leave something in text, so it is cleared to keep the promise of an
    // empty result.
    if (cursor != nullptr && !getLispString(cursor, text))
        text.Empty();
    return text;
}

bool lispReal(const COneLineRecord& record, LispCall& call, double& value) {
    record.BeforeCallBack();
    resbuf* cursor = call.invoke();
    return cursor != nullptr && getLispReal(cursor, value);
}

CString callWithIndex(const COneLineRecord& record, const char* function, long index) {
    LispCall call(function);
    return lispString(record, call.withLong(index));
}

// rtosRound of the LISP layer.
CString rtosRound(const COneLineRecord& record, double value) {
    record.BeforeCallBack();
    return formatRtosRound(value, 3, 3);
}

// Keys are compared as views, so that a key of another length is told apart at once.
bool isOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (key == k)
            return true;
    return false;
}

// The column read first for a key: the index column behind a computed key, else the key.
CString columnOfKey(const CString& key) {
    // Both panel wire size keys share one index column; getLabelValue tells them apart later by
    // the key itself.
    const std::string_view k = key.str();
    if (k == "breakerAndPoles")
        return "ixBreaker";
    if (k == "circuitWireSize")
        return "ixCircuit";
    if (k == "panelWireSize1" || k == "panelWireSize2")
        return "ixPanel";
    if (isOneOf(k, {"equipmentHP", "equipmentWireCallout", "equipmentWireSize"}))
        return "ixEquL";
    return key;
}

// If the record names no row or its table pointer is null, the result stays as constructed, and
// callers convert it without a separate check.
VARIANT fieldOf(const COneLineRecord& record, const CString& column) {
    VARIANT value;
    record.GetFieldValue(column, &value);
    return value;
}

// The amps come from the breaker row that FindByIx found, but the poles come from the record's own
// row. With 100 amps and iPoles 3, "breakerAndPoles" gives "100/3" and the other breaker keys give
// "100". The cast drops any fraction of an amp.
CString breakerValue(const COneLineRecord& record, const CString& key, const VARIANT& value) {
    CApplicationElec* application = getApplication();
    tblBreaker* breakers = application ? application->GetTblBreaker() : nullptr;
    if (breakers == nullptr || !breakers->FindByIx(variantToLong(value)))
        return CString();
    CString text = formatInt(static_cast<int>(breakers->GetIAmps()));
    if (key == "breakerAndPoles")
        text += "/" + formatInt(static_cast<int>(variantToLong(fieldOf(record, "iPoles"))));
    return text;
}

CString circuitValue(const VARIANT& value) {
    CApplicationElec* application = getApplication();
    tblCircuit* circuits = application ? application->GetTblCircuit() : nullptr;
    if (circuits == nullptr || !circuits->FindByIx(variantToLong(value)))
        return CString();
    return circuits->GetFullCircuitName();
}

}  // namespace

// Runs again for each LISP-backed label in a list, so End must tolerate repeated calls, and
// columns of later labels are read after the group has ended.
void COneLineRecord::BeforeCallBack() const {
    if (reads != nullptr)
        reads->End();
}

void COneLineRecord::GetFieldValue(const CString& column, VARIANT* value) const {
    if (kind == "Panel") {
        if (panels)
            panels->GetFieldValue(column, value);
    } else if (kind == "EquL") {
        if (equipment)
            equipment->GetFieldValue(column, value);
    } else if (kind == "Circuit") {
        if (circuits)
            circuits->GetFieldValue(column, value);
    }
}

CString getLabelValue(const COneLineRecord& record, const CString& key) {
    const std::string_view k = key.str();
    if (k == "KVA_CAL") {
        // Computed by the LISP layer from the panel's index: the column of the key is not read.
        long ixPanel = variantToLong(fieldOf(record, "ixPanel"));
        double kva = 0.0;
        LispCall call("panel-getTotalCalculatedKVA");
        if (!lispReal(record, call.withLong(ixPanel), kva))
            return CString();
        return rtosRound(record, kva);
    }
    // Read before any of the LISP calls below, while grouped reads may still be open.
    VARIANT v = fieldOf(record, columnOfKey(key));

    // Must precede the breaker lookup, which would convert the null to an index. A main breaker
    // index that is set but not found still gives the empty text, not "MLO".
    if (k == "ixBreakerMain" && v.vt == VT_NULL)
        return "MLO";
    if (isOneOf(k, {"ixBreakerMain", "ixBreaker", "breakerAndPoles", "ixBreakerDiscFuse"}))
        return breakerValue(record, key, v);
    if (isOneOf(k, {"ixCircuit1", "ixCircuit2", "ixCircuit"}))
        return circuitValue(v);
    if (k == "FAULT_PN") {
        // Each part loses its sign before the addition, so they never cancel: -12000 with a motor
        // part of 345 gives 12345, not 11655.
        double motor = std::fabs(variantToDouble(fieldOf(record, "dFaultTotalMotor")));
        return formatNumberWithCommas(std::labs(variantToLong(v)) + motor, 0);
    }
    if (k == "KVA_CON")
        return rtosRound(record, variantToDouble(v));
    if (k == "SEC_LENGTH1" || k == "SEC_LENGTH2") {
        // The sign and the fraction go before the conversion to inches: -25.7 becomes 25, then
        // 300.
        double inches = 12.0 * std::trunc(std::fabs(variantToDouble(v)));  // whole feet
        LispCall call("rtolength");
        return lispString(record, call.withReal(inches).withShort(0));
    }
    if (k == "circuitWireSize")
        return callWithIndex(record, "circuit-getWireSize", variantToLong(v));
    if (k == "panelWireSize1" || k == "panelWireSize2") {
        // The key's final digit becomes the second argument: "panelWireSize2" with index 7 calls
        // the function with 7 and 2.
        long which = k == "panelWireSize1" ? 1 : 2;
        LispCall call("panel-getWireSize");
        return lispString(record, call.withLong(variantToLong(v)).withLong(which));
    }
    if (k == "equipmentWireSize")
        return callWithIndex(record, "equ-getWireSize", variantToLong(v));
    if (k == "equipmentWireCallout") {
        CString text = callWithIndex(record, "equ-getWireCallout", variantToLong(v));
        spaceAfterCommas(text);
        return text;
    }
    if (k == "equipmentHP")
        return callWithIndex(record, "equ-getOneLineHP", variantToLong(v));
    // Keys without a rule above end here, so an index column such as "ixPanel" shows its plain
    // number.
    CString text = variantToLabelText(v);
    if (isOneOf(k, {"sFdrWireDescription1", "sFdrWireDescription2", "HR_WIRES"}))
        spaceAfterCommas(text);
    return text;
}

CString variantToLabelText(const VARIANT& value) {
    switch (value.vt) {
        case VT_I2:
            // Widened before the sign is dropped, so -32768, which has no positive 16-bit
            // counterpart, gives 32768.
            return formatLong(std::labs(static_cast<long>(value.iVal)));
        case VT_I4:
            return formatLong(std::labs(static_cast<long>(value.lVal)));
        case VT_UI1:
            return formatInt(value.bVal);
        case VT_R4:
            return formatNumberWithCommas(std::fabs(static_cast<double>(value.fltVal)), 5);
        case VT_R8:
            return formatNumberWithCommas(std::fabs(value.dblVal), 5);
        case VT_DATE: {
            CString text = variantToText(value, 5);
            return text.TrimRight();
        }
        case VT_BSTR: {
            CString text = value.bstrVal;
            return text.TrimRight();
        }
        // Null, empty and unlisted types show nothing, so a label then holds just its prefix and
        // suffix.
        default:
            return CString();
    }
}

void spaceAfterCommas(CString& text) {
    // Apply once per text: "a,b" becomes "a, b", but a second pass would make it two blanks.
    text.Replace(",", ", ");
}

void updateLabelValues(COneLineLabelArray& labels, const COneLineRecord& record,
                       AcDbObjectId textStyle, AcDbObjectId labelLayer, double textHeight) {
    // Entries are used without a null check, so the array must hold valid labels. An invalid style
    // or layer id, or a height of 0.0, leaves that property of the label as it was.
    for (int i = 0; i < labels.length(); ++i) {
        COneLineLabel* label = labels[i];
        CString text =
            label->getPrefix() + getLabelValue(record, label->getKey()) + label->getSuffix();
        label->setContents(text.GetString());
        if (textStyle.isValid())
            label->setTextStyle(textStyle);
        if (labelLayer.isValid()) {
            label->setLayer(labelLayer, true);
            // The layer's colour is copied onto the label as an explicit index, so changing the
            // layer's colour later does not reach the label until this runs again.
            label->setColorIndex(getLayerColor(labelLayer), true);
        }
        if (textHeight != 0.0)
            label->setTextHeight(textHeight);
    }
}

Adesk::UInt16 getLayerColor(AcDbObjectId layerId) {
    AcDbLayerTableRecord* layer = nullptr;
    // 256 is the host's "by layer" index, so the label still follows its layer when the record
    // cannot be opened.
    if (acdbOpenObject(layer, layerId, AcDb::kForRead) != Acad::eOk)
        return 256;
    Adesk::UInt16 color = layer->colorIndex();
    // Closed before returning, since a record left open for read would block a later open for
    // write.
    layer->close();
    return color;
}
