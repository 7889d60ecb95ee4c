// The LISP-callable room functions. Each is a worker of the command wrapper: it reads its own
// arguments, sets its LISP result and returns a worker status code.
#pragma once

int lispDrawRoom();                 // "qv_elec-drawRoom"
int lispRedrawRoom();               // "qv_elec-redrawRoom"
int lispUpdateRoomAttributes();     // "qv_elec-updateRoomAttributes"
int lispUpdateRoomLabel();          // "qv_elec-updateRoomLabel"
int lispInsertRoomPoint();          // "qv_elec-insertRoomPoint"
int lispRemoveRoomPoint();          // "qv_elec-removeRoomPoint"
int lispRoomUpdateDevicesInRoom();  // "qv_elec-room-updateDevicesInRoom"
int lispRoomToggleLeader();         // "qv_elec-room-toggleLeader"
int lispRoomSetLeaderLocation();    // "qv_elec-room-setLeaderLocation"
int lispRoomSetPoints();            // "qv_elec-room-setPoints"
int lispRoomGetPoints();            // "qv_elec-room-getPoints"
int lispRoomGetLeaderPoints();      // "qv_elec-room-getLeaderPoints"
int lispRoomGetArea();              // "qv_elec-room-getArea"
int lispGetRoomInfo();              // "qv_elec-getRoomInfo"
int lispFindRoom();                 // "qv_elec-findRoom"
