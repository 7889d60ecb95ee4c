#include "entities/CRoomJig.h"

#include "host/modelspace.h"

CRoomJig::CRoomJig(int roomIndex) : room_(new elecRoom()), roomIndex_(roomIndex) {}

CRoomJig::~CRoomJig() {
    delete room_;
}

AcEdJig::DragStatus CRoomJig::sampler() {
    int controls = kNullResponseAccepted;
    if (vertexMode_ && !firstPoint_)
        controls |= kGovernedByOrthoMode;
    setUserInputControls(static_cast<UserInputControls>(controls));
    AcGePoint3d point;
    DragStatus status = acquirePoint(point);
    AcGePoint2d sampled(point.x, point.y);
    if (sampled == last_ && status == kNormal)
        return kNoChange;
    last_ = sampled;
    return status;
}

Adesk::Boolean CRoomJig::update() {
    if (vertexMode_)
        room_->outlineForWrite().setAt(0, last_);
    else
        room_->setLabelLocation(last_);
    return Adesk::kTrue;
}

bool CRoomJig::run(resbuf*& labelCursor) {
    setDispPrompt("%s", "\nSpecify first room point:");
    for (;;) {
        room_->outlineForWrite().insertAt(0, AcGePoint2d(0.0, 0.0));
        DragStatus status = drag();
        if (status == kCancel)
            return false;
        if (status == kNull)
            break;
        firstPoint_ = false;
        setDispPrompt("%s", "\nSpecify next room point / <Finish>:");
    }
    if (firstPoint_)
        return false;
    room_->outlineForWrite().removeAt(0);  // the point being dragged when Enter was pressed
    room_->setIndex(roomIndex_);
    vertexMode_ = false;

    room_->updateLabelText(labelCursor);
    setDispPrompt("%s", "\nSpecify room info location:");
    if (drag() == kCancel)
        return false;

    room_->placeLeaderDefault();
    if (appendToModelSpace(room_) == 0)
        return false;
    // Devices are assigned only to a room that is in the drawing.
    room_->assignDevicesInside();
    room_->close();
    room_ = new elecRoom();
    return true;
}
