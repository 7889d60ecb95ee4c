/*
 * Implements the LISP functions that create one-line feeders and edit them, by argument list or by
 * an interactive pick. Each call first sets the LISP result to nil, then reads its arguments in a
 * fixed order through a cursor that the read helpers move forward, and only then opens the feeder
 * for write and hands the values to its methods. An argument of the wrong kind ends the call with
 * kLispWrongArgumentType. A later refusal, such as an entity that is not a device, ends with
 * kLispDone and leaves nil as the result.
 */
#include "oneline/oneLineFeederWorkers.h"

#include "database/tables/tblDwgOneLine.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/editor.h"

namespace {

bool isType(const resbuf* item, short type) {
    return item != nullptr && item->restype == type;
}

// A raw entity-name item converted to its id.
bool readEntity(resbuf*& cursor, AcDbObjectId& id) {
    // The cursor moves only on success, so after a failure it still stands on the refused item.
    if (!isType(cursor, RTENAME))
        return false;
    if (acdbGetObjectId(id, cursor->resval.rlname) != Acad::eOk)
        return false;
    cursor = cursor->rbnext;
    return true;
}

// A block argument: a name (its definition made available) or nil (a null id). named tells
// which; available is false when a named block cannot be made available.
bool readBlock(resbuf*& cursor, AcDbObjectId& blockId, bool& named, bool& available) {
    // Two kinds of failure are kept apart: a false return means the argument is of the wrong type,
    // while available false means a well-formed name whose block cannot be had. Callers turn the
    // first into an argument error and the second into a quiet nil.
    blockId.setNull();
    named = false;
    available = true;
    if (isType(cursor, RTNIL)) {
        cursor = cursor->rbnext;
        return true;
    }
    CString name;
    if (!getLispString(cursor, name))
        return false;
    named = true;
    available = ensureBlockDefined(name, blockId);
    return true;
}

// A layer argument: a name (which must exist), nil (leave the layer) or any other atom (no
// layer). change is false for nil.
bool readLayer(resbuf*& cursor, AcDbObjectId& layerId, bool& change) {
    layerId.setNull();
    change = false;
    // A missing item or a list bracket is not an atom and is refused, so a list cannot pass as the
    // "any other atom" that clears the layer.
    if (cursor == nullptr || cursor->restype == RTLB || cursor->restype == RTLE)
        return false;
    if (cursor->restype == RTNIL) {
        cursor = cursor->rbnext;
        return true;
    }
    if (cursor->restype == RTSTR) {
        // An unknown layer name counts as a wrong argument, not as a request to clear the layer.
        if (!findLayerId(cursor->resval.rstring, layerId))
            return false;
    }
    change = true;
    cursor = cursor->rbnext;
    return true;
}

bool findTextStyle(const CString& name, AcDbObjectId& styleId) {
    AcDbDatabase* db = getCurrentDocumentDatabase();
    AcDbTextStyleTable* table = nullptr;
    if (db == nullptr || db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = table->getAt(name, styleId) == Acad::eOk;
    table->close();
    return found;
}

// The entity of the id is a one-line device (a block or a panel).
bool isDevice(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    if (acdbOpenAcDbObject(object, id, AcDb::kForRead) != Acad::eOk)
        return false;
    bool device = object->isKindOf(oneLineDevice::desc());
    object->close();
    return device;
}

// Opens the feeder for write and runs the edit; false when it is not a feeder that opens.
template <class F>
bool withFeeder(AcDbObjectId id, F&& edit) {
    // The smart pointer closes the feeder when this function returns, so the edit must neither
    // close it nor keep the pointer. An entity of another class fails to open as oneLineConnection
    // and the edit does not run.
    AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForWrite);
    if (feeder.openStatus() != Acad::eOk)
        return false;
    edit(feeder.object());
    return true;
}

// The interactive edits: an entity pick with the prompt; a feeder picked runs the edit at the
// pick point (in world coordinates). Anything else ends quietly.
template <class F>
int pickFeeder(const char* prompt, F&& edit) {
    acedRetNil();
    ads_name name;
    ads_point picked;
    if (acedEntSel(prompt, name, picked) != RTNORM)
        return kLispDone;
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk)
        return kLispDone;
    AcGePoint3d point(picked[0], picked[1], picked[2]);
    // acedEntSel gives the point in the current user coordinate system, while the feeder methods
    // compare it with the wire in world coordinates. Without this step, picks would miss under a
    // rotated or shifted UCS.
    ucsToWcs(point);
    withFeeder(id, [&](oneLineConnection* feeder) { edit(feeder, point); });
    return kLispDone;
}

}  // namespace

int lispOneLineDiagramConnect() {
    acedRetNil();
    // The arguments are circuit number, source, destination or nil, input number, OCP block or
    // nil, text style, text height and block scale. All are read and checked before the feeder is
    // created, so a bad one leaves no entity behind.
    WorkerArguments args;
    int ixCircuit = 0;
    AcDbObjectId sourceId, destinationId, ocpId, styleId;
    bool hasDestination = false;
    if (!getLispInt(args.cursor, ixCircuit))
        return kLispWrongArgumentType;
    if (!isType(args.cursor, RTENAME))
        return kLispWrongArgumentType;
    const resbuf* sourceItem = args.cursor;
    args.cursor = args.cursor->rbnext;
    const resbuf* destinationItem = nullptr;
    if (isType(args.cursor, RTENAME)) {
        destinationItem = args.cursor;
        hasDestination = true;
    } else if (!isType(args.cursor, RTNIL)) {
        return kLispWrongArgumentType;
    }
    args.cursor = args.cursor->rbnext;
    int inputNumber = 0;
    // AutoLISP passes an integer as a short or a long item depending on its size, so both are
    // accepted.
    if (isType(args.cursor, RTSHORT))
        inputNumber = args.cursor->resval.rint;
    else if (isType(args.cursor, RTLONG))
        inputNumber = static_cast<short>(args.cursor->resval.rlong);
    else
        return kLispWrongArgumentType;
    args.cursor = args.cursor->rbnext;
    bool ocpNamed = false, ocpAvailable = true;
    if (!readBlock(args.cursor, ocpId, ocpNamed, ocpAvailable))
        return kLispWrongArgumentType;
    if (!ocpAvailable)
        return kLispDone;
    CString style;
    double height = 0.0, scale = 0.0;
    if (!getLispString(args.cursor, style) || !findTextStyle(style, styleId))
        return kLispWrongArgumentType;
    if (!getLispReal(args.cursor, height) || !getLispReal(args.cursor, scale))
        return kLispWrongArgumentType;
    // The OCP symbol drawn at that scale must stay finite (1e308 times its size does not).
    if (!blockScaleFits(ocpId, scale))
        return kLispWrongArgumentType;

    auto* feeder = new oneLineConnection();
    feeder->setIxCircuit(ixCircuit);
    if (appendToModelSpace(feeder) == 0) {
        // Refused: the feeder never became part of the drawing.
        delete feeder;
        return kLispDone;
    }
    // From here the feeder belongs to the database, so it can no longer be deleted. If an end
    // proves not to be a device, the feeder is erased and closed instead.
    bool ends =
        acdbGetObjectId(sourceId, sourceItem->resval.rlname) == Acad::eOk && isDevice(sourceId);
    if (ends && hasDestination)
        ends = acdbGetObjectId(destinationId, destinationItem->resval.rlname) == Acad::eOk &&
               isDevice(destinationId);
    if (!ends) {
        feeder->erase();
        feeder->close();
        return kLispDone;
    }
    feeder->setSource(sourceId);
    if (hasDestination)
        feeder->setDestination(destinationId, inputNumber);
    // Needs the source and destination set above, and must come before setOCPBlock, which places
    // the symbol on the vertices left by the routing. The result is ignored because a feeder
    // without a destination returns false but still gets a short stub that can carry the symbol.
    feeder->route();
    feeder->setOCPBlock(ocpId, ocpNamed);
    feeder->setTextStyleId(styleId);
    feeder->setTextHeight(height);
    feeder->setBlockScale(scale);
    feeder->close();
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetIxCircuit() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    int ixCircuit = 0;
    if (!getLispObjectId(args.cursor, id) || !getLispInt(args.cursor, ixCircuit))
        return kLispWrongArgumentType;
    // T is returned only if the feeder was opened and changed, so the LISP caller can tell a wrong
    // entity from a success.
    if (withFeeder(id, [&](oneLineConnection* feeder) { feeder->setIxCircuit(ixCircuit); }))
        acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetWireBlocks() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    AcDbObjectId blocks[3];
    bool named[3] = {false, false, false};
    bool available[3] = {true, true, true};
    if (!readEntity(args.cursor, id))
        return kLispWrongArgumentType;
    for (int i = 0; i < 3; ++i)
        if (!readBlock(args.cursor, blocks[i], named[i], available[i]))
            return kLispWrongArgumentType;
    // All three blocks are resolved before the feeder is opened. One unavailable definition
    // therefore leaves it untouched rather than with some symbols changed and others not.
    for (bool ok : available)
        if (!ok)
            return kLispDone;
    withFeeder(id, [&](oneLineConnection* feeder) {
        // The order is OCP, start, end. A nil OCP hides the symbol through the named flag, while a
        // nil start or end passes a null id.
        feeder->setOCPBlock(blocks[0], named[0]);
        feeder->setStartBlock(blocks[1]);
        feeder->setEndBlock(blocks[2]);
    });
    // T here says that the arguments were accepted; the result of withFeeder is not examined. The
    // wire layer and OCP block functions do the same.
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetWireLayers() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id, ocpLayer, labelLayer;
    bool changeOcp = false, changeLabel = false;
    if (!readEntity(args.cursor, id) || !readLayer(args.cursor, ocpLayer, changeOcp) ||
        !readLayer(args.cursor, labelLayer, changeLabel))
        return kLispWrongArgumentType;
    withFeeder(id, [&](oneLineConnection* feeder) {
        // The flags separate nil, which leaves the layer alone, from a null id, which is passed on
        // to clear it.
        if (changeOcp)
            feeder->setOCPLayerId(ocpLayer);
        if (changeLabel)
            feeder->setLabelLayerId(labelLayer);
    });
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetOCPBlock() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id, blockId;
    bool named = false, available = true;
    if (!readEntity(args.cursor, id) || !readBlock(args.cursor, blockId, named, available))
        return kLispWrongArgumentType;
    if (!available)
        return kLispDone;
    withFeeder(id, [&](oneLineConnection* feeder) { feeder->setOCPBlock(blockId, named); });
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramAddWirePoint() {
    return pickFeeder(
        "\nSelect break point on one-line wire:",
        [](oneLineConnection* feeder, const AcGePoint3d& p) { feeder->addWirePoint(p); });
}

int lispOneLineDiagramAddWirePointAtEnd() {
    return pickFeeder(
        "\nSelect one-line wire near end:",
        [](oneLineConnection* feeder, const AcGePoint3d& p) { feeder->addWirePointAtEnd(p); });
}

int lispOneLineDiagramRemoveWirePoint() {
    return pickFeeder(
        "\nSelect segment on one-line wire to remove:",
        [](oneLineConnection* feeder, const AcGePoint3d& p) { feeder->removeWirePoint(p); });
}

int lispOneLineDiagramInsertWireBreak() {
    acedRetNil();
    CApplicationElec* application = getApplication();
    tblDwgOneLine* blocks = application ? application->GetTblDwgOneLine() : nullptr;
    CString name;
    // The tests depend on their order: the record is found first, then its block name is read,
    // then Trim strips that name in place, so ensureBlockDefined below gets it without surrounding
    // blanks.
    if (blocks == nullptr || !blocks->FindBySDescription("Wire Break") ||
        !blocks->GetSBlockName(name) || name.Trim().IsEmpty()) {
        acutPrintf("\nBreak block not defined.");
        return kLispDone;
    }
    AcDbObjectId blockId;
    // The block is made available before the pick, so the user is not asked for a point that could
    // not be used. The lambda may hold blockId by reference because pickFeeder runs it before
    // returning.
    if (!ensureBlockDefined(name, blockId))
        return kLispDone;
    return pickFeeder(
        "\nSpecify break point:",
        [&](oneLineConnection* feeder, const AcGePoint3d& p) { feeder->insertBreak(p, blockId); });
}

int lispOneLineDiagramRemoveWireBreak() {
    return pickFeeder(
        "\nSelect wire near break to remove:",
        [](oneLineConnection* feeder, const AcGePoint3d& p) { feeder->removeNearestBreak(p); });
}

namespace {
int setEnd(bool atStart) {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    AcGePoint3d point;
    if (!getLispObjectId(args.cursor, id) || !getLispPoint(args.cursor, point))
        return kLispWrongArgumentType;
    // Unlike the picking functions, this takes both feeder and point from the argument list. LISP
    // gets nil even after a successful edit.
    withFeeder(id, [&](oneLineConnection* feeder) {
        if (atStart)
            feeder->setStartPoint(point);
        else
            feeder->setEndPoint(point);
    });
    return kLispDone;
}
}  // namespace

int lispOneLineDiagramSetConnectionStartPoint() {
    return setEnd(true);
}
int lispOneLineDiagramSetConnectionEndPoint() {
    return setEnd(false);
}

int lispOneLineDiagramSetUpConn() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id, deviceId;
    if (!getLispObjectId(args.cursor, id) || !getLispObjectId(args.cursor, deviceId))
        return kLispWrongArgumentType;
    // Checked before the feeder is opened, so an id of another kind of entity never reaches
    // setSource; lispOneLineDiagramSetDownConn guards its destination in the same way.
    if (!isDevice(deviceId))
        return kLispDone;
    withFeeder(id, [&](oneLineConnection* feeder) { feeder->setSource(deviceId); });
    return kLispDone;
}

int lispOneLineDiagramSetDownConn() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id, deviceId;
    int inputNumber = 0;
    if (!getLispObjectId(args.cursor, id) || !getLispObjectId(args.cursor, deviceId) ||
        !getLispInt(args.cursor, inputNumber))
        return kLispWrongArgumentType;
    if (!isDevice(deviceId))
        return kLispDone;
    withFeeder(id,
               [&](oneLineConnection* feeder) { feeder->setDestination(deviceId, inputNumber); });
    return kLispDone;
}

int lispOneLineDiagramResetConn() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    // Rebuilds the path from the devices now attached, replacing the stored vertices, including
    // points added by hand. If a device cannot be opened, the old path stays.
    withFeeder(id, [](oneLineConnection* feeder) { feeder->route(); });
    return kLispDone;
}

int lispOneLineDiagramDoubleFeederWidth() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    // The id may name a device or a feeder, and the class is found by trying. A device is doubled
    // and the function returns at once; if the open as a device fails, nothing is held and the
    // same id is tried as a feeder.
    AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForWrite);
    if (device.openStatus() == Acad::eOk) {
        device->doubleFeederWidth();
        return kLispDone;
    }
    withFeeder(id, [](oneLineConnection* feeder) { feeder->doubleFeederWidth(); });
    return kLispDone;
}
