/*
 * Ties the names of LISP functions to the C++ workers that carry them out. Two compile-time tables
 * list name, worker and whether the application object is passed, and a stub array is generated
 * from each table in the same row order. Registration walks a table, defines each name under a
 * function code and attaches the stub with the same index to that code. The main table starts at
 * code 0 and the one-line table directly after its last row, so a row's position decides its code.
 * When a row is run, runLispFunctionRow picks the call form from the row's flag.
 */
#include "host/lisp_table.h"

#include "customization/block_workers.h"
#include "customization/group_dialogs.h"
#include "customization/options_dialog.h"
#include "customization/wire_sizing_dialog.h"
#include "database/tables/room_lisp.h"
#include "entities/ltgGroup_functions.h"
#include "entities/raceway_lisp.h"
#include "entities/room_functions.h"
#include "explorer/IncrementCircuits.h"
#include "explorer/ProjectExplorer.h"
#include "host/application.h"
#include "host/lisp_args.h"
#include "host/module_state.h"
#include "oneline/oneLineDialogs.h"
#include "oneline/oneLineWireBlocksDialog.h"
#include "oneline/oneLineFeederWorkers.h"
#include "oneline/oneLineInsertDialog.h"
#include "oneline/oneLineLabelsDialog.h"
#include "oneline/oneLineWorkers.h"
#include "photometrics/photometric_lisp.h"

namespace {

// A row with this flag is run through runLispWorkerWithApplication.
constexpr bool kApp = true;   // the stub passes the application object
// A row with this flag is run with a null pointer in place of the application object, so its
// worker must not depend on receiving one.
constexpr bool kNone = false;  // the stub passes none

// The row index is the function code. Workers are filled in as they are built.
constexpr std::array<LispFunctionRow, 59> kMainLispRows{{
    {"qv_elec-disconnect", lispDisconnect, kNone},
    {"qv_elec-customizeDwgLtg", lispCustomizeDwgLtg, kNone},
    {"qv_elec-customizeDwgRec", lispCustomizeDwgRec, kNone},
    {"qv_elec-customizeDwgEqu", lispCustomizeDwgEqu, kNone},
    {"qv_elec-customizeDwgJbox", lispCustomizeDwgJbox, kNone},
    {"qv_elec-customizeDwgSwitch", lispCustomizeDwgSwitch, kNone},
    {"qv_elec-customizeDwgPanel", lispCustomizeDwgPanel, kNone},
    {"qv_elec-customizeDwgPanSch", lispCustomizeDwgPanSch, kNone},
    {"qv_elec-customizeDwgOneLine", lispCustomizeDwgOneLine, kNone},
    {"qv_elec-customizeWireSizing", lispCustomizeWireSizing, kNone},
    {"qv_elec-customizeOptions", lispCustomizeOptions, kNone},
    {"qv_elec-customizeDwgLvd", lispCustomizeDwgLvd, kNone},
    {"qv_elec-customizeConduit3dGroup", lispCustomizeConduit3dGroup, kNone},
    {"qv_elec-customizeCableTrayGroup", lispCustomizeCableTrayGroup, kNone},
    {"qv_elec-clearRoomList", lispClearRoomList, kApp},
    {"qv_elec-resetAlign", lispResetAlign, kApp},
    {"qv_elec-drawRoom", lispDrawRoom, kApp},
    {"qv_elec-findRoom", lispFindRoom, kApp},
    {"qv_elec-redrawRoom", lispRedrawRoom, kApp},
    {"qv_elec-insertOneLineDeviceDialog", lispInsertOneLineDeviceDialog, kApp},
    {"qv_elec-getLayer", lispGetLayer, kApp},
    {"qv_elec-getRoomRCR", lispGetRoomRCR, kApp},
    {"qv_elec-getRoomInfo", lispGetRoomInfo, kApp},
    {"qv_elec-updateRoomAttributes", lispUpdateRoomAttributes, kApp},
    {"qv_elec-editOneLineLabels", lispEditOneLineLabels, kApp},
    {"qv_elec-incrementCircuits", lispIncrementCircuits, kApp},
    {"qv_elec-insertRoomPoint", lispInsertRoomPoint, kApp},
    {"qv_elec-removeRoomPoint", lispRemoveRoomPoint, kApp},
    {"qv_elec-updateRoomLabel", lispUpdateRoomLabel, kApp},
    {"qv_elec-drawLtgGroup", lispDrawLtgGroup, kApp},
    {"qv_elec-findLtgGroup", lispFindLtgGroup, kApp},
    {"qv_elec-redrawLtgGroup", lispRedrawLtgGroup, kApp},
    {"qv_elec-insertLtgGroupPoint", lispInsertLtgGroupPoint, kApp},
    {"qv_elec-removeLtgGroupPoint", lispRemoveLtgGroupPoint, kApp},
    {"qv_elec-updateLtgGroupLabel", lispUpdateLtgGroupLabel, kApp},
    {"qv_elec-updateLtgGroupAttributes", lispUpdateLtgGroupAttributes, kApp},
    {"qv_elec-updateLtgGroupRoom", lispUpdateLtgGroupRoom, kApp},
    {"qv_elec-room-updateDevicesInRoom", lispRoomUpdateDevicesInRoom, kApp},
    {"qv_elec-room-toggleLeader", lispRoomToggleLeader, kApp},
    {"qv_elec-ltgGroup-toggleLeader", lispLtgGroupToggleLeader, kApp},
    {"qv_elec-room-setLeaderLocation", lispRoomSetLeaderLocation, kNone},
    {"qv_elec-room-getPoints", lispRoomGetPoints, kNone},
    {"qv_elec-room-getLeaderPoints", lispRoomGetLeaderPoints, kNone},
    {"qv_elec-room-setPoints", lispRoomSetPoints, kNone},
    {"qv_elec-room-getArea", lispRoomGetArea, kNone},
    {"qv_elec-doPointbyPointCalcs", lispDoPointbyPointCalcs, kApp},
    {"qv_elec-doReflectionCalcs", lispDoReflectionCalcs, kApp},
    {"qv_elec-doPrintPointList", lispDoPrintPointList, kApp},
    {"qv_elec-doDrawContour", lispDoDrawContour, kApp},
    {"qv_elec-doProjectExplorer", lispDoProjectExplorer, kApp},
    {"qv_elec-insertConduit", lispInsertConduit, kNone},
    {"qv_elec-insertCableTray", lispInsertCableTray, kNone},
    {"qv_elec-setConduitInfo", lispSetConduitInfo, kNone},
    {"qv_elec-setCableTrayInfo", lispSetCableTrayInfo, kNone},
    {"qv_elec-conduit-getHangerList", lispConduitGetHangerList, kNone},
    {"qv_elec-cableTray-getHangerList", lispCableTrayGetHangerList, kNone},
    {"ssgetx-oneLineConnection", lispSsgetxOneLineConnection, kNone},
    {"ssgetx-oneLineDevice", lispSsgetxOneLineDevice, kNone},
    {"qv_elec-setDoDocumentActivated", lispSetDoDocumentActivated, kNone},
}};

// A handler given to acedRegFunc takes no arguments, so it cannot be told which row it serves; a
// stub for each row settles that at compile time. The rows are the template argument, which is why
// they must be a constexpr array, and why adding or moving a row needs no edit here.
constexpr auto kMainLispStubs = makeLispStubs<kMainLispRows>();

// Rows and stubs are joined only by their index, so both pointers must come from the same table.
// They point into arrays that live as long as the module. The size is taken from the rows and is
// the upper limit for registration.
constexpr LispFunctionTable kMainLispTable{kMainLispRows.data(), kMainLispStubs.data(),
                                           static_cast<int>(kMainLispRows.size())};

// The one-line functions under the codes 59 to 96, every one with the application object.
constexpr std::array<LispFunctionRow, 38> kOneLineLispRows{{
    {"qv_elec-oneLineDiagram-insertBlock", lispOneLineDiagramInsertBlock, kApp},
    {"qv_elec-oneLineDiagram-insertPanel", lispOneLineDiagramInsertPanel, kApp},
    {"qv_elec-oneLineDiagram-drawBus", lispOneLineDiagramDrawBus, kApp},
    {"qv_elec-oneLineDiagram-setBusBlocks", lispOneLineDiagramSetBusBlocks, kApp},
    {"qv_elec-oneLineDiagram-setReference", lispOneLineDiagramSetReference, kApp},
    {"qv_elec-oneLineDiagram-insertLabel", lispOneLineDiagramInsertLabel, kApp},
    {"qv_elec-oneLineDiagram-removeLabel", lispOneLineDiagramRemoveLabel, kApp},
    {"qv_elec-oneLineDiagram-setLabelIxes", lispOneLineDiagramSetLabelIxes, kApp},
    {"qv_elec-oneLineDiagram-getLabelList", lispOneLineDiagramGetLabelList, kApp},
    {"qv_elec-oneLineDiagram-connect", lispOneLineDiagramConnect, kApp},
    {"qv_elec-oneLineDiagram-setIxCircuit", lispOneLineDiagramSetIxCircuit, kApp},
    {"qv_elec-oneLineDiagram-setWireBlocks", lispOneLineDiagramSetWireBlocks, kApp},
    {"qv_elec-oneLineDiagram-setDeviceTextLayers", lispOneLineDiagramSetDeviceTextLayers, kApp},
    {"qv_elec-oneLineDiagram-setPanelLayers", lispOneLineDiagramSetPanelLayers, kApp},
    {"qv_elec-oneLineDiagram-setWireLayers", lispOneLineDiagramSetWireLayers, kApp},
    {"qv_elec-oneLineDiagram-updateTextFieldValues", lispOneLineDiagramUpdateTextFieldValues, kApp},
    {"qv_elec-oneLineDiagram-setOCPBlock", lispOneLineDiagramSetOCPBlock, kApp},
    {"qv_elec-oneLineDiagram-addWirePoint", lispOneLineDiagramAddWirePoint, kApp},
    {"qv_elec-oneLineDiagram-addWirePointAtEnd", lispOneLineDiagramAddWirePointAtEnd, kApp},
    {"qv_elec-oneLineDiagram-removeWirePoint", lispOneLineDiagramRemoveWirePoint, kApp},
    {"qv_elec-oneLineDiagram-insertWireBreak", lispOneLineDiagramInsertWireBreak, kApp},
    {"qv_elec-oneLineDiagram-removeWireBreak", lispOneLineDiagramRemoveWireBreak, kApp},
    {"qv_elec-oneLineDiagram-editOneLineLabels", lispOneLineDiagramEditOneLineLabels, kApp},
    {"qv_elec-oneLineDiagram-setOneLineWireBlocks", lispOneLineDiagramSetOneLineWireBlocks, kApp},
    {"qv_elec-oneLineDiagram-changeOneLineDevice", lispOneLineDiagramChangeOneLineDevice, kApp},
    {"qv_elec-oneLineDiagram-selectOneLineDevice", lispOneLineDiagramSelectOneLineDevice, kApp},
    {"qv_elec-oneLineDiagram-setBlockScale", lispOneLineDiagramSetBlockScale, kApp},
    {"qv_elec-oneLineDiagram-setConnectionStartPoint", lispOneLineDiagramSetConnectionStartPoint, kApp},
    {"qv_elec-oneLineDiagram-setConnectionEndPoint", lispOneLineDiagramSetConnectionEndPoint, kApp},
    {"qv_elec-oneLineDiagram-getTopLugsInsertionPoint", lispOneLineDiagramGetTopLugsInsertionPoint, kApp},
    {"qv_elec-oneLineDiagram-getPanelPoints", lispOneLineDiagramGetPanelPoints, kApp},
    {"qv_elec-oneLineDiagram-setUpConn", lispOneLineDiagramSetUpConn, kApp},
    {"qv_elec-oneLineDiagram-setDownConn", lispOneLineDiagramSetDownConn, kApp},
    {"qv_elec-oneLineDiagram-includeBus", lispOneLineDiagramIncludeBus, kApp},
    {"qv_elec-oneLineDiagram-resetConn", lispOneLineDiagramResetConn, kApp},
    {"qv_elec-oneLineDiagram-addLabel", lispOneLineDiagramAddLabel, kApp},
    {"qv_elec-oneLineDiagram-getBlockName", lispOneLineDiagramGetBlockName, kApp},
    {"qv_elec-oneLineDiagram-doubleFeederWidth", lispOneLineDiagramDoubleFeederWidth, kApp},
}};

// Generated from its own rows, so index 0 here is the insertBlock function although its function
// code is 59.
constexpr auto kOneLineLispStubs = makeLispStubs<kOneLineLispRows>();

// Has the same shape as the main table, which lets registerLispFunctions serve both. The table
// itself does not know its first code; that is supplied at registration.
constexpr LispFunctionTable kOneLineLispTable{kOneLineLispRows.data(), kOneLineLispStubs.data(),
                                              static_cast<int>(kOneLineLispRows.size())};

}  // namespace

// Runs the worker of one row and returns the result of the runner. The row must have a worker,
// which registration ensures for the codes it hands out by passing over rows without one.
int runLispFunctionRow(const LispFunctionRow& row) {
    if (row.passApplication) return runLispWorkerWithApplication(row.worker);
    return runLispWorker(row.worker, nullptr);
}

// Registers the first count rows under the codes firstCode, firstCode + 1 and so on. The code
// ranges of two tables must not overlap, or one code would stand for two functions. A count of
// zero or less registers nothing.
void registerLispFunctions(const LispFunctionTable& table, int count, int firstCode) {
    // Keeps the loop inside the rows and stubs when a caller asks for more than the table holds.
    if (count > table.size) count = table.size;
    for (int i = 0; i < count; ++i) {
        // A row without a worker is passed over but still uses up its code. If row 3 were empty,
        // row 4 would keep code 4, so the other functions do not shift.
        if (table.rows[i].worker == nullptr) continue;
        // acedDefun makes the name known to LISP under this code, and acedRegFunc then sets the
        // function to call for it. Both must get the same code and the same index i, or a name
        // would start another row's worker.
        acedDefun(table.rows[i].name, firstCode + i);
        acedRegFunc(table.stubs[i], firstCode + i);
    }
}

// The reference stays valid for the life of the module, as the table is a constant at namespace
// scope.
const LispFunctionTable& getMainLispTable() { return kMainLispTable; }

// Starting at 0 makes each function code equal to its row index: drawRoom, in row 16, gets code
// 16.
void registerMainLispTable() { registerLispFunctions(kMainLispTable, getMainLispTableSize(), 0); }

// Besides being the row count, this is the first free code after the main table, and the one-line
// functions start there.
int getMainLispTableSize() { return static_cast<int>(kMainLispRows.size()); }

const LispFunctionTable& getOneLineLispTable() { return kOneLineLispTable; }

// The first code is 59, the size of the main table, so drawBus in row 2 gets 61 and the last row,
// 37, gets 96. A row added to the main table moves all these codes up by one. The start is a
// compile-time size, so it does not depend on whether the main table has already been registered.
void registerOneLineDiagramFunctions() {
    registerLispFunctions(kOneLineLispTable, kOneLineLispTable.size, getMainLispTableSize());
}
