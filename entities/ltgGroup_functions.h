// The LISP-callable lighting group functions. Each is a worker of the command wrapper, run with
// the application object: it reads its own arguments, sets its LISP result and returns a
// worker status code.
#pragma once

int lispDrawLtgGroup();              // "qv_elec-drawLtgGroup"
int lispRedrawLtgGroup();            // "qv_elec-redrawLtgGroup"
int lispFindLtgGroup();              // "qv_elec-findLtgGroup"
int lispInsertLtgGroupPoint();       // "qv_elec-insertLtgGroupPoint"
int lispRemoveLtgGroupPoint();       // "qv_elec-removeLtgGroupPoint"
int lispUpdateLtgGroupLabel();       // "qv_elec-updateLtgGroupLabel"
int lispUpdateLtgGroupAttributes();  // "qv_elec-updateLtgGroupAttributes"
int lispUpdateLtgGroupRoom();        // "qv_elec-updateLtgGroupRoom"
int lispLtgGroupToggleLeader();      // "qv_elec-ltgGroup-toggleLeader"
