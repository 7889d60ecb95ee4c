// The room label's text, built from the room's row of tblRoomL and its lumen-method totals by
// the LISP layer's label list: (width key caption key caption ...).
#include "database/tables/tblRoomL.h"
#include "entities/RoomLumenTotals.h"
#include "entities/elecRoom.h"
#include "host/application.h"
#include "host/formatting.h"
#include "host/lisp_args.h"

namespace {

// The value of one label field, and whether it was one of the known keys. Keys that need the
// totals give nothing when they could not be loaded.
bool fieldValue(const CString& key, tblRoomL& row, const RoomLumenTotals& totals, bool totalsLoaded,
                CString& value) {
    if (key == "Number") {
        value = row.GetSNumber();
    } else if (key == "Type") {
        value = row.GetDescription();
    } else if (key == "Area") {
        value = formatDecimal(row.GetDArea(), 1, true) + " sf";
    } else if (key == "Perimeter") {
        value = formatFeetInches(row.GetDPerimeter(), 0);
    } else if (!totalsLoaded) {
        return false;
    } else if (key == "IC") {
        value = totals.sIlluminanceCategory;
    } else if (key == "LPD Allowed") {
        value = formatNumberWithCommas(totals.dLightingPowerDensity, 4);
    } else if (key == "LPD Actual") {
        value = formatNumberWithCommas(totals.GetWattsPerArea(), 1);
    } else if (key == "RCR") {
        value = formatNumberWithCommas(totals.dRCR, 2);
    } else if (key == "FC Desired") {
        value = formatDecimal(totals.dFootCandles, 2, true);
    } else if (key == "FC Actual") {
        value = formatNumberWithCommas(totals.GetAverageIlluminance(), 1);
    } else if (key == "CU") {
        value = formatNumberWithCommas(totals.GetDeliveredRatio(), 3);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void elecRoom::updateLabelText(resbuf*& cursor) {
    assertWriteEnabled();
    if (hasRoomRow()) {
        RoomLumenTotals totals;
        bool totalsLoaded = totals.Load(index_);
        // The totals moved the room table: find the room's row again for its own fields.
        tblRoomL* row = getApplication()->GetTblRoomL();
        row->FindByIx(index_);

        if (!getLispListBegin(cursor)) skipLispArg(cursor);  // the list's opening
        double width = kNoFixedWidth;
        if (!getLispReal(cursor, width))
            width = kNoFixedWidth;
        label_.setWidth(width);

        CString text;
        while (cursor != nullptr) {
            CString key, caption;
            if (!getLispString(cursor, key)) {
                skipLispArg(cursor);
                continue;
            }
            if (!getLispString(cursor, caption))
                continue;  // a key without its caption
            text += CString("\\P") + caption + " ";
            CString value;
            if (fieldValue(key, *row, totals, totalsLoaded, value))
                text += value;
        }
        if (!text.IsEmpty())
            text = text.Mid(2);
        label_.setContents(text.GetString());
    }
    reattachLeader();
}
