/*
 * Turns LISP argument lists into new one-line symbols and into edits and queries of existing ones.
 * Each worker first sets the result to nil, then takes its arguments one by one from a shared
 * cursor, so the reads must follow the order of the LISP call. The entity is created or opened
 * only after all arguments have been read, so a bad argument leaves it unchanged. Both insert
 * workers finish through readSymbolStyle and placeSymbol; workers that serve devices and feeders
 * alike hand a generic lambda to onDeviceOrFeeder.
 */
#include "oneline/oneLineWorkers.h"

#include "host/command_wrapper.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLinePanel.h"
#include "platform/host/dbsymtb.h"

namespace {

// A 3D (or 2D) point item.
bool readPointItem(resbuf*& cursor, AcGePoint3d& point) {
    if (cursor == nullptr || (cursor->restype != RT3DPOINT && cursor->restype != RTPOINT))
        return false;
    return getLispPoint(cursor, point);
}

// A block argument: a name made available in the drawing (blockId), or nil (a null id).
enum class BlockArg { Ok, Missing, WrongType };
// Ok alone does not mean there is a block: nil gives Ok with a null id. Callers turn WrongType
// into status 2, but Missing into status 0 with a nil result. An argument list that has ended is
// WrongType, so a block at the end cannot be left out.
BlockArg readBlockArg(resbuf*& cursor, AcDbObjectId& blockId) {
    blockId = AcDbObjectId::kNull;
    if (cursor == nullptr)
        return BlockArg::WrongType;
    if (cursor->restype == RTNIL) {
        cursor = cursor->rbnext;
        return BlockArg::Ok;
    }
    CString name;
    if (!getLispString(cursor, name))
        return BlockArg::WrongType;
    return ensureBlockDefined(name, blockId) ? BlockArg::Ok : BlockArg::Missing;
}

// Block arguments in a row, read until the first that is not Ok.
template <std::size_t N>
BlockArg readBlockArgs(resbuf*& cursor, AcDbObjectId (&blocks)[N]) {
    // For a name that can be loaded, nil and a number, the first two give Ok and the third stops
    // the loop with WrongType. After a failure the cursor is somewhere inside the row, so callers
    // give up instead of reading on.
    for (AcDbObjectId& block : blocks)
        if (const BlockArg arg = readBlockArg(cursor, block); arg != BlockArg::Ok)
            return arg;
    return BlockArg::Ok;
}

// A layer argument: a name that must exist (set), nil (leave), or any other atom (clear).
enum class LayerArg { Set, Leave, Clear, Bad };
LayerArg readLayerArg(resbuf*& cursor, AcDbObjectId& layerId) {
    layerId = AcDbObjectId::kNull;
    // List brackets are refused here, since the non-string branch below would otherwise step over
    // the bracket and take it as clear.
    if (cursor == nullptr || cursor->restype == RTLB || cursor->restype == RTLE)
        return LayerArg::Bad;
    if (cursor->restype == RTNIL) {
        cursor = cursor->rbnext;
        return LayerArg::Leave;
    }
    if (cursor->restype != RTSTR) {
        cursor = cursor->rbnext;
        return LayerArg::Clear;
    }
    CString name;
    // The result needs no test, as the item is known to be a string. A name without a layer gives
    // Bad, not Clear, so a misspelt name cannot take the layer away.
    getLispString(cursor, name);
    return findLayerId(name, layerId) ? LayerArg::Set : LayerArg::Bad;
}

// Applies a layer argument through a setter.
template <class Setter>
void applyLayer(LayerArg arg, AcDbObjectId layerId, Setter set) {
    // Leave falls through both tests, so the setter is not called and the entity keeps its layer.
    if (arg == LayerArg::Set)
        set(layerId);
    if (arg == LayerArg::Clear)
        set(AcDbObjectId::kNull);
}

bool findTextStyleId(const CString& name, AcDbObjectId& id) {
    AcDbDatabase* db = getCurrentDocumentDatabase();
    AcDbTextStyleTable* table = nullptr;
    if (db == nullptr || db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = table->getAt(name, id) == Acad::eOk;
    // Closed whether or not the style was found; a table left open for read would block later
    // opens for write.
    table->close();
    return found;
}

// What the two insert workers read after their geometry: the labels' style, height and layer,
// and the block scale.
struct SymbolStyle {
    AcDbObjectId textStyle;
    double textHeight = 0.0;
    AcDbObjectId labelLayer;
    double blockScale = 1.0;
};

bool readSymbolStyle(resbuf*& cursor, SymbolStyle& style) {
    CString styleName;
    CString layerName;
    // The && chain fixes the order style, height, layer, scale and stops at the first failure, so
    // style may be half filled when this returns false. An unknown text style or layer fails just
    // as a wrong type does.
    return getLispString(cursor, styleName) && findTextStyleId(styleName, style.textStyle) &&
           getLispRealStrict(cursor, style.textHeight) && getLispString(cursor, layerName) &&
           findLayerId(layerName, style.labelLayer) && getLispReal(cursor, style.blockScale);
}

// Gives a new symbol its style and row, appends it to model space and closes it. T, or nil when
// model space refused it (it is then deleted here and not touched again). A symbol that its
// scale puts beyond finite coordinates is deleted unstored: status 2.
int placeSymbol(oneLineDevice* symbol, const SymbolStyle& style, const CString& kind, int index) {
    // Takes over the symbol: it is deleted on both failure paths, and only closed once model space
    // has it, because the database owns it from then on.
    symbol->setTextStyleId(style.textStyle);
    symbol->setLabelLayerId(style.labelLayer);
    symbol->setTextHeight(style.textHeight);
    symbol->setReference(kind, index);
    symbol->setBlockScale(style.blockScale);
    // Tested after the scale is set, because the extents depend on it, and before the append,
    // while the symbol can still simply be deleted.
    if (!hasFiniteExtents(*symbol)) {
        delete symbol;
        return kLispWrongArgumentType;
    }
    if (appendToModelSpace(symbol) == 0) {
        delete symbol;
        acedRetNil();
        return kLispDone;
    }
    symbol->close();
    acedRetT();
    return kLispDone;
}

// Runs the action on the entity opened for write as a device, else as a feeder; false when
// neither opens. The action takes either class (both offer the same label operations).
template <class Action>
bool onDeviceOrFeeder(AcDbObjectId id, Action action) {
    {
        // The inner block ends the life of this pointer before the same id is opened as a feeder.
        // Blocks and panels both count as devices, since placeSymbol takes either as a
        // oneLineDevice.
        AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForWrite);
        if (device) {
            action(device.object());
            return true;
        }
    }
    AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForWrite);
    if (!feeder)
        return false;
    action(feeder.object());
    return true;
}

}  // namespace

// --- placing symbols -----------------------------------------------------------------------------

int lispOneLineDiagramInsertBlock() {
    acedRetNil();
    WorkerArguments args;
    CString kind;
    int index = 0;
    CString blockName;
    if (!getLispString(args.cursor, kind) || !getLispInt(args.cursor, index) ||
        !getLispString(args.cursor, blockName))
        return kLispWrongArgumentType;
    AcDbObjectId blockId;
    // A block that cannot be had ends the call here with nil and status 0, before the point and
    // style are looked at, so a wrong type further on goes unreported.
    if (!ensureBlockDefined(blockName, blockId))
        return kLispDone;
    AcGePoint3d position;
    SymbolStyle style;
    if (!readPointItem(args.cursor, position) || !readSymbolStyle(args.cursor, style))
        return kLispWrongArgumentType;
    return placeSymbol(new oneLineBlock(position, blockId), style, kind, index);
}

int lispOneLineDiagramInsertPanel() {
    acedRetNil();
    WorkerArguments args;
    CString kind;
    int index = 0;
    AcGePoint3d corner;
    AcGePoint3d opposite;
    if (!getLispString(args.cursor, kind) || !getLispInt(args.cursor, index) ||
        !readPointItem(args.cursor, corner) || !readPointItem(args.cursor, opposite))
        return kLispWrongArgumentType;
    AcDbObjectId blocks[3];
    if (const BlockArg arg = readBlockArgs(args.cursor, blocks); arg != BlockArg::Ok)
        return arg == BlockArg::WrongType ? kLispWrongArgumentType : kLispDone;
    SymbolStyle style;
    if (!readSymbolStyle(args.cursor, style))
        return kLispWrongArgumentType;
    return placeSymbol(new oneLinePanel(corner, opposite, blocks[0], blocks[1], blocks[2]), style,
                       kind, index);
}

// --- panels --------------------------------------------------------------------------------------

int lispOneLineDiagramDrawBus() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    bool show = false;
    if (!getLispObjectId(args.cursor, id) || !getLispBool(args.cursor, show))
        return kLispWrongArgumentType;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    if (panel) {
        if (show)
            panel->showBus();
        else
            panel->hideBus();
    }
    return kLispDone;
}

int lispOneLineDiagramSetBusBlocks() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectId blocks[3];
    if (const BlockArg arg = readBlockArgs(args.cursor, blocks); arg != BlockArg::Ok)
        return arg == BlockArg::WrongType ? kLispWrongArgumentType : kLispDone;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    if (panel) {
        panel->setStartBlock(blocks[0]);
        panel->setEndBlock(blocks[1]);
        panel->setMiddleBlock(blocks[2]);
    }
    // T says that the arguments were good, not that a panel was changed; an entity that does not
    // open as a panel also gets here.
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetPanelLayers() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    LayerArg layerArgs[5];
    AcDbObjectId layers[5];
    for (int i = 0; i < 5; ++i)
        if ((layerArgs[i] = readLayerArg(args.cursor, layers[i])) == LayerArg::Bad)
            return kLispWrongArgumentType;
    // Declared before the pointer, so it is destroyed after it: the panel is closed while the
    // document is still locked.
    WorkingDocumentLock lock;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    if (panel) {
        oneLinePanel* p = panel.object();
        // The arguments run bus, middle, start, end, label, while the bus blocks elsewhere run
        // start, end, middle. The index and setter pairs below are what keeps this order.
        applyLayer(layerArgs[0], layers[0], [p](AcDbObjectId l) { p->setBusLayerId(l); });
        applyLayer(layerArgs[1], layers[1], [p](AcDbObjectId l) { p->setMiddleBlockLayerId(l); });
        applyLayer(layerArgs[2], layers[2], [p](AcDbObjectId l) { p->setStartBlockLayerId(l); });
        applyLayer(layerArgs[3], layers[3], [p](AcDbObjectId l) { p->setEndBlockLayerId(l); });
        applyLayer(layerArgs[4], layers[4], [p](AcDbObjectId l) { p->setLabelLayerId(l); });
    }
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramGetTopLugsInsertionPoint() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    AcGePoint3d position;
    // The position is used only if getStartBlockPosition reports one; otherwise the nil set at the
    // start stands.
    if (panel && panel->getStartBlockPosition(position)) {
        ads_point point;
        pointToAds(position, point);
        acedRetPoint(point);
    }
    return kLispDone;
}

int lispOneLineDiagramGetPanelPoints() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    if (!panel)
        return kLispDone;
    AcGePoint3d topLeft;
    AcGePoint3d bottomRight;
    panel->getCorners(topLeft, bottomRight);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    appendLispPoint(topLeft, tail);
    appendLispPoint(bottomRight, tail);
    returnLispList(head, tail);
    return kLispDone;
}

int lispOneLineDiagramIncludeBus() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<oneLinePanel> panel(id, AcDb::kForWrite);
    if (panel && panel->hasBus())
        acedRetT();
    return kLispDone;
}

// --- devices -------------------------------------------------------------------------------------

int lispOneLineDiagramSetReference() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    CString kind;
    int index = 0;
    if (!getLispObjectId(args.cursor, id) || !getLispString(args.cursor, kind) ||
        !getLispInt(args.cursor, index))
        return kLispWrongArgumentType;
    // Opened as the base class, so it works for blocks and panels but not for feeders.
    AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForWrite);
    if (device) {
        device->setReference(kind, index);
        acedRetT();
    }
    return kLispDone;
}

int lispOneLineDiagramSetDeviceTextLayers() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    AcDbObjectId layer;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    LayerArg arg = readLayerArg(args.cursor, layer);
    if (arg == LayerArg::Bad)
        return kLispWrongArgumentType;
    WorkingDocumentLock lock;
    AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForWrite);
    if (device) {
        oneLineDevice* d = device.object();
        applyLayer(arg, layer, [d](AcDbObjectId l) { d->setLabelLayerId(l); });
    }
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetBlockScale() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    double scale = 1.0;
    if (!getLispObjectId(args.cursor, id) || !getLispReal(args.cursor, scale))
        return kLispWrongArgumentType;
    // Starts as true, so an entity that is neither a device nor a feeder gives status 0: the
    // lambda does not run for it.
    bool fits = true;
    onDeviceOrFeeder(id, [scale, &fits](auto* entity) {
        // Checked before the change, unlike in placeSymbol, because this entity is already in the
        // drawing and a scale that does not fit must leave it as it was.
        fits = blockScaleFits(*entity, scale);
        if (fits)
            entity->setBlockScale(scale);
    });
    return fits ? kLispDone : kLispWrongArgumentType;
}

int lispOneLineDiagramGetBlockName() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<oneLineBlock> symbol(id, AcDb::kForWrite);
    if (symbol)
        acedRetStr(symbol->getBlockName().GetString());
    return kLispDone;
}

// --- labels --------------------------------------------------------------------------------------

namespace {

// Shared by the workers that name a label by its key, each of which fills only what its call
// carries: removeLabel reads just id and key, setLabelIxes leaves location out. The lambdas take
// it by reference, which holds because onDeviceOrFeeder runs them before it returns.
struct LabelArgs {
    AcDbObjectId id;
    CString key;
    CString prefix;
    CString suffix;
    AcGePoint3d location;
};

}  // namespace

int lispOneLineDiagramInsertLabel() {
    acedRetNil();
    WorkerArguments args;
    LabelArgs a;
    if (!getLispObjectId(args.cursor, a.id) || !getLispString(args.cursor, a.key) ||
        !getLispString(args.cursor, a.prefix) || !getLispString(args.cursor, a.suffix) ||
        !readPointItem(args.cursor, a.location))
        return kLispWrongArgumentType;
    onDeviceOrFeeder(
        a.id, [&a](auto* entity) { entity->addLabel(a.key, a.prefix, a.suffix, a.location); });
    return kLispDone;
}

int lispOneLineDiagramAddLabel() {
    acedRetNil();
    WorkerArguments args;
    LabelArgs a;
    if (!getLispObjectId(args.cursor, a.id) || !getLispString(args.cursor, a.key) ||
        !getLispString(args.cursor, a.prefix) || !getLispString(args.cursor, a.suffix) ||
        !getLispPoint(args.cursor, a.location))
        return kLispWrongArgumentType;
    // Unlike insertLabel, this opens the entity as a device only, and the point above went to
    // getLispPoint without the type test of readPointItem.
    AcDbObjectPointer<oneLineDevice> device(a.id, AcDb::kForWrite);
    if (device)
        device->addLabel(a.key, a.prefix, a.suffix, a.location);
    return kLispDone;
}

int lispOneLineDiagramRemoveLabel() {
    acedRetNil();
    WorkerArguments args;
    LabelArgs a;
    if (!getLispObjectId(args.cursor, a.id) || !getLispString(args.cursor, a.key))
        return kLispWrongArgumentType;
    onDeviceOrFeeder(a.id, [&a](auto* entity) { entity->removeLabel(a.key); });
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramSetLabelIxes() {
    acedRetNil();
    WorkerArguments args;
    LabelArgs a;
    if (!getLispObjectId(args.cursor, a.id) || !getLispString(args.cursor, a.key) ||
        !getLispString(args.cursor, a.prefix) || !getLispString(args.cursor, a.suffix))
        return kLispWrongArgumentType;
    onDeviceOrFeeder(a.id, [&a](auto* entity) { entity->updateLabel(a.key, a.prefix, a.suffix); });
    acedRetT();
    return kLispDone;
}

int lispOneLineDiagramGetLabelList() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    resbuf* list = nullptr;
    onDeviceOrFeeder(id, [&list](auto* entity) { list = entity->getLabelListResult(); });
    if (list)
        acedRetList(list);
    // acedRetList does not take over the chain, so it is released here.
    acutRelRb(list);
    return kLispDone;
}

int lispOneLineDiagramUpdateTextFieldValues() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    double height = 0.0;
    // An item that is no number is stepped over, so the style name comes next. With (entity nil
    // "Standard") the labels keep their height and get the style Standard.
    bool hasHeight = getLispReal(args.cursor, height);
    if (!hasHeight)
        skipLispArg(args.cursor);
    CString styleName;
    AcDbObjectId style;
    if (!getLispString(args.cursor, styleName) || !findTextStyleId(styleName, style))
        return kLispWrongArgumentType;
    bool known = onDeviceOrFeeder(id, [&](auto* entity) {
        if (hasHeight)
            entity->setTextHeight(height);
        entity->setTextStyleId(style);
        // Last, so that the labels are recomputed with the new height and style in place.
        entity->updateTextFieldValues();
    });
    // False also covers a device or feeder that could not be opened for write, so that gives
    // kLispBadData as well.
    return known ? kLispDone : kLispBadData;
}
