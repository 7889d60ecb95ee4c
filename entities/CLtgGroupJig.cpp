#include "entities/CLtgGroupJig.h"

#include "host/modelspace.h"

CLtgGroupJig::CLtgGroupJig(int groupIndex) : group_(new ltgGroup()), groupIndex_(groupIndex) {}

CLtgGroupJig::~CLtgGroupJig() {
    delete group_;
}

AcEdJig::DragStatus CLtgGroupJig::sampler() {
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

Adesk::Boolean CLtgGroupJig::update() {
    if (vertexMode_)
        group_->outlineForWrite().setAt(0, last_);
    else
        group_->setLabelLocation(last_);
    return Adesk::kTrue;
}

bool CLtgGroupJig::run(resbuf*& labelCursor) {
    setDispPrompt("%s", "\nSpecify first lighting group point:");
    for (;;) {
        group_->outlineForWrite().insertAt(0, AcGePoint2d(0.0, 0.0));
        DragStatus status = drag();
        if (status == kCancel)
            return false;
        if (status == kNull)
            break;
        firstPoint_ = false;
        setDispPrompt("%s", "\nSpecify next lighting group point / <Finish>:");
    }
    if (firstPoint_)
        return false;
    group_->outlineForWrite().removeAt(0);  // the point being dragged when Enter was pressed
    group_->setIndex(groupIndex_);
    vertexMode_ = false;

    group_->saveToDatabase();
    group_->updateLabelText(labelCursor);
    setDispPrompt("%s", "\nSpecify lighting group info location:");
    if (drag() == kCancel)
        return false;

    // Saved before the default leader placement: the leader columns of a new group stay NULL
    // until its next save.
    group_->saveToDatabase();
    group_->updateRoomAssignment();
    group_->placeLeaderDefault();
    if (appendToModelSpace(group_) == 0)
        return false;
    group_->close();
    group_ = new ltgGroup();
    return true;
}
