// The texts by which a circuit is shown everywhere: its number, its full name and its breaker.
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"

namespace {
CString decimal(long value) {
    CString text;
    text.Format("%ld", value);
    return text;
}
}  // namespace

// -1 "Top Lugs", 0 "Feed Through", other values below 1 nothing; from 1 the first position, then,
// unless the circuit is a tap or single-pole, n+2, and unless it is two-pole, n+4. A NULL iPoles
// holds 0 and so counts as three poles.
CString tblCircuit::GetCircuitNumberText() const {
    if (iCirNum == -1) return "Top Lugs";
    if (iCirNum == 0) return "Feed Through";
    if (iCirNum < 1) return CString();
    CString text = decimal(iCirNum);
    if (bIsTap || iPoles == 1) return text;
    text += "," + decimal(iCirNum + 2);
    if (iPoles == 2) return text;
    return text + "," + decimal(iCirNum + 4);
}

CString tblCircuit::GetFullCircuitName() {
    CApplicationElec* application = getApplication();
    return GetFullCircuitName(application ? application->GetTblPanel() : nullptr);
}

CString tblCircuit::GetFullCircuitName(tblPanel* panels) {
    if (panels == nullptr || !panels->FindByIx(ixPanel)) return CString();
    return panels->GetSDescription() + (iCirNum >= 1 ? "-" : ", ") + GetCircuitNumberText();
}

CString tblCircuit::GetBreakerText() {
    CApplicationElec* application = getApplication();
    return GetBreakerText(application ? application->GetTblBreaker() : nullptr);
}

CString tblCircuit::GetBreakerText(tblBreaker* breakers) {
    // The NULL flag of ixBreaker is not consulted: a NULL key holds 0 and finds nothing.
    if (breakers == nullptr || !breakers->FindByIx(ixBreaker)) return CString();
    return decimal(breakers->GetIAmps()) + "/" + decimal(iPoles);
}
