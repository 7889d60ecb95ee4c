// The workers of the one-line LISP functions that create and change feeders
// ("qv_elec-oneLineDiagram-" + the suffix in each comment). Each reads its own arguments, sets
// its LISP result and returns a worker status (2: a missing argument, one of the wrong type or
// an entity name that converts to no object). A feeder is opened for write and closed again; an
// entity that is not a feeder is left as it is.
#pragma once

// "connect": (ixCircuit source destination-or-nil input ocp-block-or-nil style height scale)
// creates a feeder from the source's output to the destination's input, routes it, places its
// OCP block; T. Nil (status 0) when the OCP block cannot be made available, a name converts to
// no object, an end is not a one-line device, or model space refuses the feeder.
int lispOneLineDiagramConnect();
// "setIxCircuit": (feeder ixCircuit); T when the feeder opens.
int lispOneLineDiagramSetIxCircuit();
// "setWireBlocks": (feeder ocp start end), each a block name or nil (nil removes a start or end
// block and hides the OCP); T, nil when a named block cannot be made available.
int lispOneLineDiagramSetWireBlocks();
// "setWireLayers": (feeder ocp-layer label-layer), each a layer name, nil (unchanged) or T
// (none); T.
int lispOneLineDiagramSetWireLayers();
// "setOCPBlock": (feeder block-or-nil): a name shows that block, nil hides the OCP; T.
int lispOneLineDiagramSetOCPBlock();
// The interactive edits: the user picks the feeder at the point of the edit. Result nil.
int lispOneLineDiagramAddWirePoint();       // "addWirePoint"
int lispOneLineDiagramAddWirePointAtEnd();  // "addWirePointAtEnd"
int lispOneLineDiagramRemoveWirePoint();    // "removeWirePoint"
int lispOneLineDiagramInsertWireBreak();    // "insertWireBreak", with the "Wire Break" block
int lispOneLineDiagramRemoveWireBreak();    // "removeWireBreak"
// "setConnectionStartPoint" / "setConnectionEndPoint": (feeder point). Result nil.
int lispOneLineDiagramSetConnectionStartPoint();
int lispOneLineDiagramSetConnectionEndPoint();
// "setUpConn": (feeder device); "setDownConn": (feeder device input). Result nil; an entity
// that is not a one-line device changes nothing.
int lispOneLineDiagramSetUpConn();
int lispOneLineDiagramSetDownConn();
// "resetConn": (feeder) routes the feeder again. Result nil.
int lispOneLineDiagramResetConn();
// "doubleFeederWidth": (device-or-feeder) doubles the width of its wire-description labels.
int lispOneLineDiagramDoubleFeederWidth();
