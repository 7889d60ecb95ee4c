// What the lighting groups ask of model space after every edit, kept per drawing so that an edit
// costs the same in a drawing of any size: the rooms of model space, and its lighting groups by
// group index. The first question walks model space once; later ones look only at the objects
// added since (new handles). What was erased, left model space or took another index is checked
// when it is used, so the answers are those of a walk.
#pragma once

#include <vector>

#include "platform/host/dbid.h"

class AcDbDatabase;
class ltgGroup;

namespace qv::model_index {

// The rooms of the drawing's model space, in model-space order (ids only: a caller opens them,
// and skips one that will not open).
std::vector<AcDbObjectId> rooms(AcDbDatabase* database);

// The lighting group of the drawing's model space that holds the rows of the group index: the
// one made first (the lowest handle); null when there is none. open is a group the caller holds
// open for write (read as it stands); other groups open for write elsewhere are left out.
AcDbObjectId groupHolder(AcDbDatabase* database, int index, const ltgGroup* open);

// A group in a drawing that took an index (set or read from a filer): its drawing's index looks
// for it under that index from now on.
void noteGroupIndex(const ltgGroup& group);

}  // namespace qv::model_index
