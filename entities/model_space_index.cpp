#include "entities/model_space_index.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"

namespace qv::model_index {
namespace {

struct Index {
    AcDbObjectId modelSpace;       // tells this drawing from a later one at the same address
    std::uint64_t handseed = 0;    // the drawing's next handle when the index was last brought up
    std::size_t objects = 0;       // and its number of objects then
    std::vector<AcDbObjectId> rooms;
    std::unordered_map<int, std::vector<AcDbObjectId>> groups;
    std::vector<AcDbObjectId> pending;  // were open for write when they were looked at
};

std::map<const AcDbDatabase*, Index>& indexes() {
    static std::map<const AcDbDatabase*, Index> all;
    return all;
}

void addUnique(std::vector<AcDbObjectId>& ids, const AcDbObjectId& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// Files the object under rooms or groups when it is one of model space.
void take(Index& index, const AcDbObjectId& id, const ltgGroup* open) {
    if (open != nullptr && id == open->objectId()) {
        if (open->ownerId() == index.modelSpace)
            addUnique(index.groups[open->getIndex()], id);
        return;
    }
    AcDbEntity* entity = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbEntity(entity, id, AcDb::kForRead, true);
    if (es == Acad::eWasOpenForWrite) {
        addUnique(index.pending, id);
        return;
    }
    if (es != Acad::eOk)
        return;
    if (entity->ownerId() == index.modelSpace) {
        if (elecRoom::cast(entity) != nullptr)
            addUnique(index.rooms, id);
        else if (const ltgGroup* group = ltgGroup::cast(entity))
            addUnique(index.groups[group->getIndex()], id);
    }
    entity->close();
}

// A new index of model space, from a walk of all of it.
Index walked(const AcDbObjectId& modelSpace, const ltgGroup* open) {
    Index index;
    index.modelSpace = modelSpace;
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, modelSpace, AcDb::kForRead) != Acad::eOk)
        return index;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (model->newIterator(it) == Acad::eOk) {
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                take(index, id, open);
        }
        delete it;
    }
    model->close();
    return index;
}

// The drawing's index, brought up to date.
Index& current(AcDbDatabase* database, const ltgGroup* open) {
    auto& all = indexes();
    const AcDbObjectId modelSpace = database->modelSpaceId();
    auto at = all.find(database);
    if (at == all.end() || at->second.modelSpace != modelSpace) {
        // Drawings that are gone leave their indexes behind: dropped as new ones come.
        std::erase_if(all, [](const auto& entry) { return !entry.second.modelSpace.isValid(); });
        Index& index = all[database];
        index = walked(modelSpace, open);
        index.handseed = database->handseed();
        index.objects = database->objectCount();
        return index;
    }
    Index& index = at->second;
    std::vector<AcDbObjectId> pending;
    pending.swap(index.pending);
    for (const AcDbObjectId& id : pending) take(index, id, open);
    if (database->handseed() != index.handseed || database->objectCount() != index.objects) {
        // New objects take new handles; when some came otherwise, walk again.
        std::size_t found = 0;
        for (std::uint64_t h = index.handseed; h < database->handseed(); ++h) {
            AcDbObjectId id;
            if (database->getAcDbObjectId(id, false, h) != Acad::eOk)
                continue;
            ++found;
            take(index, id, open);
        }
        if (database->objectCount() < index.objects ||
            found != database->objectCount() - index.objects)
            index = walked(modelSpace, open);
        index.handseed = database->handseed();
        index.objects = database->objectCount();
    }
    return index;
}

}  // namespace

std::vector<AcDbObjectId> rooms(AcDbDatabase* database) {
    if (database == nullptr)
        return {};
    return current(database, nullptr).rooms;
}

AcDbObjectId groupHolder(AcDbDatabase* database, int index, const ltgGroup* open) {
    if (database == nullptr)
        return AcDbObjectId::kNull;
    Index& ix = current(database, open);
    auto at = ix.groups.find(index);
    if (at == ix.groups.end())
        return AcDbObjectId::kNull;
    AcDbObjectId holder;
    for (const AcDbObjectId& id : at->second) {
        if (!holder.isNull() && holder.handle() < id.handle())
            continue;
        bool holds = false;
        if (open != nullptr && id == open->objectId()) {
            holds = !open->isErased() && open->ownerId() == ix.modelSpace &&
                    open->getIndex() == index;
        } else {
            AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
            holds = group && group->ownerId() == ix.modelSpace && group->getIndex() == index;
        }
        if (holds)
            holder = id;
    }
    return holder;
}

void noteGroupIndex(const ltgGroup& group) {
    AcDbDatabase* database = group.database();
    if (database == nullptr || group.objectId().isNull())
        return;
    auto at = indexes().find(database);
    if (at == indexes().end() || at->second.modelSpace != database->modelSpaceId())
        return;  // the first question walks model space
    if (group.ownerId() == at->second.modelSpace)
        addUnique(at->second.groups[group.getIndex()], group.objectId());
}

}  // namespace qv::model_index
