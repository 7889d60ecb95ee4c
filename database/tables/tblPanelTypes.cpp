// Device type names and the feed tree of the panels.
#include "database/ProjectDatabase.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/geometry_utils.h"

CString tblPanel::GetPanelTypeName(long iPanelType, long iSubType) {
    switch (iPanelType) {
        case 0:
            return "Panel";
        case 1:
            return "Transformer";
        case 2:
            return "Wireway";
        case 3:
            return "Bus Gutter";
        case 4:
            if (iSubType == 1) return "Disconnect";
            if (iSubType == 2) return "Fused Disconnect";
            return "Breaker";
        case 5:
            return "UPS";
        case 6:
            if (iSubType == 0) return "Automatic Transfer Switch";
            if (iSubType == 1) return "Manual Transfer Switch";
            return "Transfer Switch";
        case 7:
            return "Generator";
        case 8:
            return "Motor Control Center";
        case 9:
            return "Switchboard";
        case 10:
            return "Low Voltage Panel";
        default:
            return CString();
    }
}

bool tblPanel::GetFedPanelList(long ixPanel, std::vector<long>& panels) {
    CApplicationElec* application = getApplication();
    return GetFedPanelList(application ? application->GetProjectDatabase() : nullptr, ixPanel,
                           panels);
}

// The tops of the feed tree (ixPanel below 1): panels whose first feeder is present but fed from
// no circuit, every Low Voltage Panel, and every panel whose feeding circuit (or that circuit's
// panel) no longer exists, which would otherwise hang under no panel at all. Otherwise the panels
// whose first feeder hangs on a circuit of panel ixPanel. Both in the order of sDescription.
bool tblPanel::GetFedPanelList(CProjectDatabase* db, long ixPanel, std::vector<long>& panels) {
    panels.clear();
    if (db == nullptr) return true;
    CString sql;
    if (ixPanel < 1) {
        sql = CString("select ixPanel") + " from tblPanel" +
              " where (bFeeder1 = -1 and ixUpCircuit1 Is Null)" + " or iPanelType = 10" +
              " or (ixUpCircuit1 Is Not Null and ixUpCircuit1 not in" +
              " (select tblCircuit.ixCircuit from tblCircuit, tblPanel as feeder" +
              " where tblCircuit.ixPanel = feeder.ixPanel))" + " order by tblPanel.sDescription";
    } else {
        sql.Format(
            "select tblPanel.ixPanel from tblCircuit, tblPanel where tblCircuit.ixPanel = %ld"
            " and tblPanel.ixUpCircuit1 = tblCircuit.ixCircuit order by tblPanel.sDescription",
            ixPanel);
    }
    VARIANT rows;
    if (!db->QueryRows(sql, rows) || !(rows.vt & VT_ARRAY) || rows.parray == nullptr) return true;
    for (const VARIANT& value : rows.parray->data) panels.push_back(variantToLong(value));
    return true;
}
