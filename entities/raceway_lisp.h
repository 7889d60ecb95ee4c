// The LISP functions of the cable-tray and conduit centerlines: insert a run, set its points,
// elevations, row index and hangers, and read its hangers back. They run without the
// application object: the LISP layer owns the raceway rows, so no project database is needed.
#pragma once

// (qv_elec-insertCableTray ix start end), (qv_elec-insertConduit ix start end) -> the new
// entity's name; nil when model space refused it.
int lispInsertCableTray();
int lispInsertConduit();
// (qv_elec-setCableTrayInfo ename (key value ...) ...), likewise for conduits -> T; nil when the
// entity does not open for write as a run of the function's class.
int lispSetCableTrayInfo();
int lispSetConduitInfo();
// (qv_elec-cableTray-getHangerList ename) -> (("d" . d1) ...); nil without hangers, or when the
// entity does not open as a run of the function's class.
int lispCableTrayGetHangerList();
int lispConduitGetHangerList();
