#include "entities/CRoomJig.h"

#include "host/modelspace.h"

CRoomJig::CRoomJig(int roomIndex) : OutlineJig(roomIndex) {}

bool CRoomJig::run(resbuf*& labelCursor) {
    if (!dragOutline("\nSpecify first room point:", "\nSpecify next room point / <Finish>:"))
        return false;
    entity_->updateLabelText(labelCursor);
    if (!dragLabel("\nSpecify room info location:"))
        return false;

    entity_->placeLeaderDefault();
    if (appendToModelSpace(entity_) == 0)
        return false;
    // Devices are assigned only to a room that is in the drawing.
    entity_->assignDevicesInside();
    handOver();
    return true;
}
