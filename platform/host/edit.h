// The host's editing of entities by a user: grip edits, MOVE, COPY and STRETCH, through the
// entities' own operations as the host calls them:
//
//   grip     getGripPoints, then moveGripPointsAt with the one grip's index
//   move     transformBy with the translation
//   copy     a copy of each entity (the copy filer), added to the original's owner, then moved
//            there with transformBy; the set is copied through one id map, so a copy's references
//            to members of the set go to their copies and references to anything else stay
//   stretch  the entities a crossing window selects: one wholly inside the window is moved with
//            transformBy; of one that crosses it, the stretch points inside the window
//            (getStretchPoints) are moved with moveStretchPointsAt
//
// Each edit is done as a command: the document is locked for it, every entity is opened for write
// and drawn as the host drags it, changed, drawn again (the host's update) and closed. Entities
// on locked layers are left as they are (and not copied), and the host says how many ("1 was on a
// locked layer.");
// so is one the host cannot open (open elsewhere) or one that refuses the change. Attributes and
// vertices are edited with their owner only. Offsets are in world coordinates.
#pragma once

#include <vector>

#include "platform/geom/point3d.h"
#include "platform/host/acadstatus.h"
#include "platform/host/dbid.h"

namespace qv::edit {

struct Result {
    int changed = 0;                   // entities changed (copies made)
    int locked = 0;                    // left alone: on a locked layer
    int refused = 0;                   // left alone: could not be opened, or refused the change
    std::vector<AcDbObjectId> copies;  // copy: the new entities, in the order of their originals
};

// The grip of that index (0-based, in getGripPoints order) moved by offset. eInvalidIndex when
// the entity has no such grip; eOnLockedLayer, eNotApplicable ... when the host or the entity
// refuses.
Acad::ErrorStatus grip(const AcDbObjectId& entity, int index, const AcGeVector3d& offset,
                       int* gripCount = nullptr);
Result move(const std::vector<AcDbObjectId>& entities, const AcGeVector3d& offset);
Result copy(const std::vector<AcDbObjectId>& entities, const AcGeVector3d& offset);
// window: the crossing window's outline in world plan (qv::selection::windowOf).
Result stretch(const std::vector<AcGePoint2d>& window, const AcGeVector3d& offset);

}  // namespace qv::edit
