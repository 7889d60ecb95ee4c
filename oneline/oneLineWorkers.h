// The workers of the one-line LISP functions that place device symbols and panels, change them,
// and manage the label text fields of devices and feeders ("qv_elec-oneLineDiagram-" + the
// suffix in each comment). Each reads its own arguments, sets its LISP result (nil unless said)
// and returns a worker status: 2 for a missing argument, one of the wrong type or an entity
// name that converts to no object, 3 for an entity of the wrong kind where the comment says so.
// An entity that does not open (wrong class, erased, locked layer) is left unchanged.
#pragma once

// "insertBlock": (kind index block point style height layer scale) places a block symbol; T,
// nil (status 0) when the block cannot be made available or model space refuses the symbol.
int lispOneLineDiagramInsertBlock();
// "insertPanel": (kind index corner corner start end middle style height layer scale), the bus
// blocks each a name or nil; T, nil as "insertBlock".
int lispOneLineDiagramInsertPanel();
// "drawBus": (panel flag) shows or hides the bus.
int lispOneLineDiagramDrawBus();
// "setBusBlocks": (panel start end middle), each a name or nil (removes it); T, nil when a named
// block cannot be made available.
int lispOneLineDiagramSetBusBlocks();
// "setReference": (device kind index); T when the device opens.
int lispOneLineDiagramSetReference();
// "insertLabel": (device-or-feeder key prefix suffix point) adds a label.
int lispOneLineDiagramInsertLabel();
// "removeLabel": (device-or-feeder key); T.
int lispOneLineDiagramRemoveLabel();
// "setLabelIxes": (device-or-feeder key prefix suffix); T.
int lispOneLineDiagramSetLabelIxes();
// "getLabelList": (device-or-feeder): ((key prefix suffix point) ...).
int lispOneLineDiagramGetLabelList();
// "setDeviceTextLayers": (device layer), a layer name, nil (unchanged) or T (none); T.
int lispOneLineDiagramSetDeviceTextLayers();
// "setPanelLayers": (panel bus middle start end label), layer arguments as above; T.
int lispOneLineDiagramSetPanelLayers();
// "updateTextFieldValues": (device-or-feeder height style) restyles and recomputes the labels;
// a height that is no number is left out; status 2 without an existing style, 3 when the entity
// is neither a device nor a feeder.
int lispOneLineDiagramUpdateTextFieldValues();
// "setBlockScale": (device-or-feeder scale).
int lispOneLineDiagramSetBlockScale();
// "getTopLugsInsertionPoint": (panel): the start bus block's position, or nil.
int lispOneLineDiagramGetTopLugsInsertionPoint();
// "getPanelPoints": (panel): (top-left bottom-right), nil for another entity.
int lispOneLineDiagramGetPanelPoints();
// "includeBus": (panel): T when the bus is shown.
int lispOneLineDiagramIncludeBus();
// "addLabel": (device key prefix suffix point); feeders are not handled.
int lispOneLineDiagramAddLabel();
// "getBlockName": (symbol): the block name of a block symbol, nil for another entity.
int lispOneLineDiagramGetBlockName();
