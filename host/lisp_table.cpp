#include "host/lisp_table.h"

#include "database/tables/room_lisp.h"
#include "host/application.h"
#include "host/lisp_args.h"
#include "host/module_state.h"
#include "photometrics/photometric_lisp.h"

namespace {

constexpr bool kApp = true;   // the stub passes the application object
constexpr bool kNone = false;  // the stub passes none

// The row index is the function code. Workers are filled in as they are built.
constexpr std::array<LispFunctionRow, 59> kMainLispRows{{
    {"qv_elec-disconnect", lispDisconnect, kNone},
    {"qv_elec-customizeDwgLtg", nullptr, kNone},
    {"qv_elec-customizeDwgRec", nullptr, kNone},
    {"qv_elec-customizeDwgEqu", nullptr, kNone},
    {"qv_elec-customizeDwgJbox", nullptr, kNone},
    {"qv_elec-customizeDwgSwitch", nullptr, kNone},
    {"qv_elec-customizeDwgPanel", nullptr, kNone},
    {"qv_elec-customizeDwgPanSch", nullptr, kNone},
    {"qv_elec-customizeDwgOneLine", nullptr, kNone},
    {"qv_elec-customizeWireSizing", nullptr, kNone},
    {"qv_elec-customizeOptions", nullptr, kNone},
    {"qv_elec-customizeDwgLvd", nullptr, kNone},
    {"qv_elec-customizeConduit3dGroup", nullptr, kNone},
    {"qv_elec-customizeCableTrayGroup", nullptr, kNone},
    {"qv_elec-clearRoomList", lispClearRoomList, kApp},
    {"qv_elec-resetAlign", lispResetAlign, kApp},
    {"qv_elec-drawRoom", nullptr, kApp},
    {"qv_elec-findRoom", nullptr, kApp},
    {"qv_elec-redrawRoom", nullptr, kApp},
    {"qv_elec-insertOneLineDeviceDialog", nullptr, kApp},
    {"qv_elec-getLayer", lispGetLayer, kApp},
    {"qv_elec-getRoomRCR", lispGetRoomRCR, kApp},
    {"qv_elec-getRoomInfo", nullptr, kApp},
    {"qv_elec-updateRoomAttributes", nullptr, kApp},
    {"qv_elec-editOneLineLabels", nullptr, kApp},
    {"qv_elec-incrementCircuits", nullptr, kApp},
    {"qv_elec-insertRoomPoint", nullptr, kApp},
    {"qv_elec-removeRoomPoint", nullptr, kApp},
    {"qv_elec-updateRoomLabel", nullptr, kApp},
    {"qv_elec-drawLtgGroup", nullptr, kApp},
    {"qv_elec-findLtgGroup", nullptr, kApp},
    {"qv_elec-redrawLtgGroup", nullptr, kApp},
    {"qv_elec-insertLtgGroupPoint", nullptr, kApp},
    {"qv_elec-removeLtgGroupPoint", nullptr, kApp},
    {"qv_elec-updateLtgGroupLabel", nullptr, kApp},
    {"qv_elec-updateLtgGroupAttributes", nullptr, kApp},
    {"qv_elec-updateLtgGroupRoom", nullptr, kApp},
    {"qv_elec-room-updateDevicesInRoom", nullptr, kApp},
    {"qv_elec-room-toggleLeader", nullptr, kApp},
    {"qv_elec-ltgGroup-toggleLeader", nullptr, kApp},
    {"qv_elec-room-setLeaderLocation", nullptr, kNone},
    {"qv_elec-room-getPoints", nullptr, kNone},
    {"qv_elec-room-getLeaderPoints", nullptr, kNone},
    {"qv_elec-room-setPoints", nullptr, kNone},
    {"qv_elec-room-getArea", nullptr, kNone},
    {"qv_elec-doPointbyPointCalcs", lispDoPointbyPointCalcs, kApp},
    {"qv_elec-doReflectionCalcs", lispDoReflectionCalcs, kApp},
    {"qv_elec-doPrintPointList", lispDoPrintPointList, kApp},
    {"qv_elec-doDrawContour", lispDoDrawContour, kApp},
    {"qv_elec-doProjectExplorer", nullptr, kApp},
    {"qv_elec-insertConduit", nullptr, kNone},
    {"qv_elec-insertCableTray", nullptr, kNone},
    {"qv_elec-setConduitInfo", nullptr, kNone},
    {"qv_elec-setCableTrayInfo", nullptr, kNone},
    {"qv_elec-conduit-getHangerList", nullptr, kNone},
    {"qv_elec-cableTray-getHangerList", nullptr, kNone},
    {"ssgetx-oneLineConnection", lispSsgetxOneLineConnection, kNone},
    {"ssgetx-oneLineDevice", lispSsgetxOneLineDevice, kNone},
    {"qv_elec-setDoDocumentActivated", lispSetDoDocumentActivated, kNone},
}};

constexpr auto kMainLispStubs = makeLispStubs<kMainLispRows>();

constexpr LispFunctionTable kMainLispTable{kMainLispRows.data(), kMainLispStubs.data(),
                                           static_cast<int>(kMainLispRows.size())};

}  // namespace

int runLispFunctionRow(const LispFunctionRow& row) {
    if (row.passApplication) return runLispWorkerWithApplication(row.worker);
    return runLispWorker(row.worker, nullptr);
}

void registerLispFunctions(const LispFunctionTable& table, int count, int firstCode) {
    if (count > table.size) count = table.size;
    for (int i = 0; i < count; ++i) {
        if (table.rows[i].worker == nullptr) continue;
        acedDefun(table.rows[i].name, firstCode + i);
        acedRegFunc(table.stubs[i], firstCode + i);
    }
}

const LispFunctionTable& getMainLispTable() { return kMainLispTable; }

void registerMainLispTable() { registerLispFunctions(kMainLispTable, getMainLispTableSize(), 0); }

int getMainLispTableSize() { return static_cast<int>(kMainLispRows.size()); }

// The one-line functions join under the codes 59 and up as their workers are built.
void registerOneLineLispTable() {}
