#include "entities/CLtgGroupJig.h"

#include "host/modelspace.h"

CLtgGroupJig::CLtgGroupJig(int groupIndex) : OutlineJig(groupIndex) {}

bool CLtgGroupJig::run(resbuf*& labelCursor) {
    if (!dragOutline("\nSpecify first lighting group point:",
                     "\nSpecify next lighting group point / <Finish>:"))
        return false;
    entity_->saveToDatabase();
    entity_->updateLabelText(labelCursor);
    if (!dragLabel("\nSpecify lighting group info location:"))
        return false;

    // Saved before the default leader placement: the leader columns of a new group stay NULL
    // until its next save.
    entity_->saveToDatabase();
    entity_->updateRoomAssignment();
    entity_->placeLeaderDefault();
    if (appendToModelSpace(entity_) == 0)
        return false;
    handOver();
    return true;
}
