// The drag sequence that builds a lighting group: the user picks the outline points (each new
// point is dragged as vertex 0, so the outline holds the picks in reverse order), then drags the
// label. The group is the jig's until it is appended to model space.
#pragma once

#include "entities/ltgGroup.h"
#include "entities/outline_jig.h"

class CLtgGroupJig : public OutlineJig<ltgGroup> {
  public:
    explicit CLtgGroupJig(int groupIndex);

    // The group being built (styles and the closed flag are applied to it before run).
    ltgGroup* group() const { return entity_; }

    // The whole sequence, the label text read from the label list at the cursor. The group is
    // saved to the project database before its label is built (the label shows the stored area
    // and length) and again once the label is placed, its room assigned, its leader placed and
    // it is appended to model space. False on a cancel, on Enter at the first point, or when
    // the group could not be appended.
    bool run(resbuf*& labelCursor);
};
