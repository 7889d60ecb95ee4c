// LISP workers over the room table.
#pragma once

// qv_elec-getRoomRCR (ixRoomL [ceiling height in inches]): the room cavity ratio of the room, at
// the given ceiling height or else at its own; nil when the room is not found.
int lispGetRoomRCR();
