// The LISP functions that act on the module's own state: the document-activation callback, the
// one-line feeders and symbols of the drawing, the room list, layers by key, the project
// database connection and the lighting groups after the alignment point changed. Each worker
// runs inside the command wrapper and returns kLispDone.
#pragma once

class AcDbObject;

// "qv_elec-setDoDocumentActivated": one value read as a flag turns the document-activation
// callback on or off; a list, or no argument at all, leaves it as it is. Result nil.
int lispSetDoDocumentActivated();
// "ssgetx-oneLineConnection" / "ssgetx-oneLineDevice": the entity names of the model-space
// feeders / one-line symbols (devices, blocks and panels) of the working drawing.
int lispSsgetxOneLineConnection();
int lispSsgetxOneLineDevice();
// "qv_elec-clearRoomList": empties the current drawing's room list. Result nil.
int lispClearRoomList();
// "qv_elec-getLayer": (key layerSystem-or-nil) gives the layer's name, or nil.
int lispGetLayer();
// "qv_elec-disconnect": drops the current project's database connection and every object that
// works on it; the next function that needs the project reconnects. Result nil.
int lispDisconnect();
// "qv_elec-resetAlign": saves every lighting group again in project coordinates. Result nil.
int lispResetAlign();

// The entity's class is oneLineConnection or derives from it.
bool isOneLineConnection(AcDbObject* entity);
// The entity's class is oneLineDevice or derives from it (one-line blocks and panels too).
bool isOneLineDevice(AcDbObject* entity);
