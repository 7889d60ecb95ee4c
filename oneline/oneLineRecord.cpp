#include "oneline/oneLineRecord.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "platform/host/dbsymtb.h"

namespace {

// Calls a function of the LISP layer with the arguments after the name; gives the first item
// of its answer, or NULL when the call did not succeed. The caller releases *answer.
resbuf* invokeLisp(resbuf* call, resbuf*& answer) {
    answer = nullptr;
    int rc = acedInvoke(call, &answer);
    acutRelRb(call);
    if (rc != RTNORM) {
        acutRelRb(answer);
        answer = nullptr;
    }
    return answer;
}

CString invokeLispString(resbuf* call) {
    resbuf* answer = nullptr;
    CString text;
    if (resbuf* cursor = invokeLisp(call, answer)) {
        if (!getLispString(cursor, text))
            text.Empty();
    }
    acutRelRb(answer);
    return text;
}

bool invokeLispReal(resbuf* call, double& value) {
    resbuf* answer = nullptr;
    bool ok = false;
    if (resbuf* cursor = invokeLisp(call, answer))
        ok = getLispReal(cursor, value);
    acutRelRb(answer);
    return ok;
}

CString callWithIndex(const char* function, long index) {
    return invokeLispString(acutBuildList(RTSTR, function, RTLONG, index, 0));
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

VARIANT fieldOf(const COneLineRecord& record, const CString& column) {
    VARIANT value;
    record.GetFieldValue(column, &value);
    return value;
}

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
    VARIANT v = fieldOf(record, columnOfKey(key));

    if (k == "ixBreakerMain" && v.vt == VT_NULL)
        return "MLO";
    if (isOneOf(k, {"ixBreakerMain", "ixBreaker", "breakerAndPoles", "ixBreakerDiscFuse"}))
        return breakerValue(record, key, v);
    if (isOneOf(k, {"ixCircuit1", "ixCircuit2", "ixCircuit"}))
        return circuitValue(v);
    if (k == "FAULT_PN") {
        double motor = std::fabs(variantToDouble(fieldOf(record, "dFaultTotalMotor")));
        return formatNumberWithCommas(std::labs(variantToLong(v)) + motor, 0);
    }
    if (k == "KVA_CAL") {
        long ixPanel = variantToLong(fieldOf(record, "ixPanel"));
        double kva = 0.0;
        if (!invokeLispReal(acutBuildList(RTSTR, "panel-getTotalCalculatedKVA", RTLONG, ixPanel, 0),
                            kva))
            return CString();
        return formatRtosRound(kva, 3, 3);
    }
    if (k == "KVA_CON")
        return formatRtosRound(variantToDouble(v), 3, 3);
    if (k == "SEC_LENGTH1" || k == "SEC_LENGTH2") {
        double inches = 12.0 * std::trunc(std::fabs(variantToDouble(v)));  // whole feet
        return invokeLispString(acutBuildList(RTSTR, "rtolength", RTREAL, inches, RTSHORT, 0, 0));
    }
    if (k == "circuitWireSize")
        return callWithIndex("circuit-getWireSize", variantToLong(v));
    if (k == "panelWireSize1" || k == "panelWireSize2") {
        long which = k == "panelWireSize1" ? 1 : 2;
        return invokeLispString(
            acutBuildList(RTSTR, "panel-getWireSize", RTLONG, variantToLong(v), RTLONG, which, 0));
    }
    if (k == "equipmentWireSize")
        return callWithIndex("equ-getWireSize", variantToLong(v));
    if (k == "equipmentWireCallout") {
        CString text = callWithIndex("equ-getWireCallout", variantToLong(v));
        spaceAfterCommas(text);
        return text;
    }
    if (k == "equipmentHP")
        return callWithIndex("equ-getOneLineHP", variantToLong(v));
    CString text = variantToLabelText(v);
    if (isOneOf(k, {"sFdrWireDescription1", "sFdrWireDescription2", "HR_WIRES"}))
        spaceAfterCommas(text);
    return text;
}

CString variantToLabelText(const VARIANT& value) {
    switch (value.vt) {
        case VT_I2:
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
        default:
            return CString();
    }
}

void spaceAfterCommas(CString& text) {
    text.Replace(",", ", ");
}

void updateLabelValues(COneLineLabelArray& labels, const COneLineRecord& record,
                       AcDbObjectId textStyle, AcDbObjectId labelLayer, double textHeight) {
    for (int i = 0; i < labels.length(); ++i) {
        COneLineLabel* label = labels[i];
        CString text =
            label->getPrefix() + getLabelValue(record, label->getKey()) + label->getSuffix();
        label->setContents(text.GetString());
        if (textStyle.isValid())
            label->setTextStyle(textStyle);
        if (labelLayer.isValid()) {
            label->setLayer(labelLayer, true);
            label->setColorIndex(getLayerColor(labelLayer), true);
        }
        if (textHeight != 0.0)
            label->setTextHeight(textHeight);
    }
}

Adesk::UInt16 getLayerColor(AcDbObjectId layerId) {
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, layerId, AcDb::kForRead) != Acad::eOk)
        return 256;
    Adesk::UInt16 color = layer->colorIndex();
    layer->close();
    return color;
}
