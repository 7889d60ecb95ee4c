// The drag sequence that builds a room: the user picks the outline points (each new point is
// dragged as vertex 0, so the outline holds the picks in reverse order), then drags the label.
// The room is the jig's until it is appended to model space.
#pragma once

#include "entities/elecRoom.h"
#include "entities/outline_jig.h"

class CRoomJig : public OutlineJig<elecRoom> {
  public:
    explicit CRoomJig(int roomIndex);

    // The room being built (styles are applied to it before run).
    elecRoom* room() const { return entity_; }

    // The whole sequence, the label text read from the label list at the cursor. True when the
    // room was appended to model space with its leader placed and its devices assigned; false
    // on a cancel, on Enter at the first point, or when the room could not be appended (no
    // device row changed then).
    bool run(resbuf*& labelCursor);
};
