#include "platform/host/edit.h"

#include <map>
#include <memory>
#include <string>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbentity.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/selection.h"

namespace qv::edit {
namespace {

// The document of the database locked for one edit, as the host locks it for a command.
class CommandLock {
  public:
    explicit CommandLock(AcDbDatabase* database) : document_(acDocManager->document(database)) {
        if (document_ != nullptr && acDocManager->lockDocument(document_) != Acad::eOk)
            document_ = nullptr;
    }
    ~CommandLock() {
        if (document_ != nullptr)
            acDocManager->unlockDocument(document_);
    }
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

  private:
    AcApDocument* document_;
};

// An entity of a layout or block (not an attribute or vertex, which go with their owner).
bool isMainEntity(const AcDbObjectId& id) {
    if (!id.isValid() || id.isErased() || id.slot()->object == nullptr)
        return false;
    AcDbObject* object = id.slot()->object;
    if (AcDbEntity::cast(object) == nullptr)
        return false;
    AcDbObjectId owner = object->ownerId();
    return owner.isValid() && owner.slot()->object != nullptr &&
           AcDbBlockTableRecord::cast(owner.slot()->object);
}

// Opens the entity for write and runs change on it between the drag's drawing and the update's;
// counts the outcome and returns the host's or the entity's status.
template <class Change>
Acad::ErrorStatus edit(const AcDbObjectId& id, Result& result, Change change) {
    AcDbEntity* entity = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbEntity(entity, id, AcDb::kForWrite);
    if (es != Acad::eOk) {
        ++(es == Acad::eOnLockedLayer ? result.locked : result.refused);
        return es;
    }
    entity->draw();
    es = change(entity);
    if (es == Acad::eOk) {
        ++result.changed;
        entity->draw();
    } else {
        ++result.refused;
    }
    entity->close();
    return es;
}

void reportLocked(const Result& result) {
    if (result.locked == 1)
        qv::cmdline::write("\n1 was on a locked layer.");
    if (result.locked > 1)
        qv::cmdline::write("\n" + std::to_string(result.locked) + " were on a locked layer.");
}

std::vector<AcDbObjectId> mainEntities(const std::vector<AcDbObjectId>& ids) {
    std::vector<AcDbObjectId> out;
    for (const auto& id : ids)
        if (isMainEntity(id))
            out.push_back(id);
    return out;
}

AcDbDatabase* databaseOf(const std::vector<AcDbObjectId>& ids) {
    return ids.empty() ? acdbHostApplicationServices()->workingDatabase() : ids.front().database();
}

// Original -> copy, for the objects of one copy.
using IdMap = std::map<AcDbObjectId, AcDbObjectId>;

// Files the copy through the copy filer with every id of an object in the map turned into that
// object's copy; an object that refers to no member of the map is left untouched.
void translateIds(AcDbEntity* copy, const IdMap& copyOf) {
    std::vector<AcDbObjectId> table;  // both filers are locals of this call
    bool refersToTheSet = false;
    qv::db::IdTranslation ids{
        [&](const AcDbObjectId& id) {
            refersToTheSet = refersToTheSet || copyOf.count(id) > 0;
            table.push_back(id);
            return static_cast<std::uint64_t>(table.size());
        },
        [&](std::uint64_t h) {
            if (h == 0 || h > table.size())
                return AcDbObjectId::kNull;
            const AcDbObjectId& id = table[h - 1];
            auto at = copyOf.find(id);
            return at == copyOf.end() ? id : at->second;
        }};
    qv::db::BinaryDwgFiler out(AcDb::kCopyFiler, copy->database(), ids);
    if (copy->dwgOutFields(&out) != Acad::eOk || !refersToTheSet)
        return;
    qv::db::BinaryDwgFiler in(AcDb::kCopyFiler, copy->database(), ids, out.takeBytes());
    copy->dwgInFields(&in);
}

}  // namespace

Acad::ErrorStatus grip(const AcDbObjectId& id, int index, const AcGeVector3d& offset,
                       int* gripCount) {
    if (gripCount != nullptr)
        *gripCount = 0;
    if (!isMainEntity(id))
        return Acad::eInvalidInput;
    AcDbEntity* entity = nullptr;
    if (Acad::ErrorStatus es = acdbOpenAcDbEntity(entity, id, AcDb::kForRead); es != Acad::eOk)
        return es;
    AcGePoint3dArray points;
    AcDbIntArray snapModes, geomIds;
    Acad::ErrorStatus es = entity->getGripPoints(points, snapModes, geomIds);
    entity->close();
    if (gripCount != nullptr)
        *gripCount = points.length();
    if (es != Acad::eOk)
        return es;
    if (index < 0 || index >= points.length())
        return Acad::eInvalidIndex;
    CommandLock lock(id.database());
    Result result;
    AcDbIntArray indices;
    indices.append(index);
    es = edit(id, result, [&](AcDbEntity* e) { return e->moveGripPointsAt(indices, offset); });
    reportLocked(result);
    return es;
}

Result move(const std::vector<AcDbObjectId>& ids, const AcGeVector3d& offset) {
    Result result;
    std::vector<AcDbObjectId> entities = mainEntities(ids);
    CommandLock lock(databaseOf(entities));
    AcGeMatrix3d shift = AcGeMatrix3d::translation(offset);
    for (const auto& id : entities)
        edit(id, result, [&](AcDbEntity* e) { return e->transformBy(shift); });
    reportLocked(result);
    return result;
}

Result copy(const std::vector<AcDbObjectId>& ids, const AcGeVector3d& offset) {
    Result result;
    std::vector<AcDbObjectId> entities = mainEntities(ids);
    CommandLock lock(databaseOf(entities));
    // The whole set is copied through one id map: first every copy is made and added beside its
    // original, then each copy's references to members of the set are turned to their copies
    // (references to anything else stay), then the copies are moved.
    IdMap copyOf;
    for (const auto& id : entities) {
        AcDbEntity* original = nullptr;
        if (acdbOpenAcDbEntity(original, id, AcDb::kForRead) != Acad::eOk) {
            ++result.refused;
            continue;
        }
        // The host's editing commands leave what is on a locked layer alone, copies included.
        auto* layer = AcDbLayerTableRecord::cast(
            original->layerId().isValid() ? original->layerId().slot()->object : nullptr);
        if (layer != nullptr && layer->isLocked()) {
            original->close();
            ++result.locked;
            continue;
        }
        AcDbEntity* made = original->qvCopy();
        AcDbObjectId ownerId = original->ownerId();
        original->close();
        AcDbBlockTableRecord* owner = nullptr;
        if (made == nullptr || acdbOpenObject(owner, ownerId, AcDb::kForWrite) != Acad::eOk) {
            delete made;
            ++result.refused;
            continue;
        }
        AcDbObjectId copyId;
        Acad::ErrorStatus es = owner->appendAcDbEntity(copyId, made);
        owner->close();
        if (es != Acad::eOk) {
            delete made;
            ++result.refused;
            continue;
        }
        made->close();
        copyOf.emplace(id, copyId);
        result.copies.push_back(copyId);
    }
    for (const auto& copyId : result.copies) {
        AcDbEntity* made = nullptr;
        if (acdbOpenAcDbEntity(made, copyId, AcDb::kForWrite) != Acad::eOk)
            continue;
        translateIds(made, copyOf);
        made->close();
    }
    AcGeMatrix3d shift = AcGeMatrix3d::translation(offset);
    Result moved;
    for (const auto& copyId : result.copies)
        edit(copyId, moved, [&](AcDbEntity* e) { return e->transformBy(shift); });
    result.changed = static_cast<int>(result.copies.size());
    reportLocked(result);
    return result;
}

Result stretch(const std::vector<AcGePoint2d>& window, const AcGeVector3d& offset) {
    Result result;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    CommandLock lock(db);
    AcGeMatrix3d shift = AcGeMatrix3d::translation(offset);
    for (const auto& id : qv::selection::layoutEntities(db)) {
        if (!isMainEntity(id))
            continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk)
            continue;
        qv::selection::Shape shape = qv::selection::shapeOf(entity);
        bool whole = qv::selection::inside(shape, window);
        AcDbIntArray indices;
        if (!whole && qv::selection::crosses(shape, window)) {
            AcGePoint3dArray points;
            if (entity->getStretchPoints(points) == Acad::eOk) {
                for (int i = 0; i < points.length(); ++i) {
                    qv::selection::Shape point;
                    AcGePoint2d at(points[i].x, points[i].y);
                    point.segments.emplace_back(at, at);
                    if (qv::selection::inside(point, window))
                        indices.append(i);
                }
            }
        }
        entity->close();
        if (whole) {
            edit(id, result, [&](AcDbEntity* e) { return e->transformBy(shift); });
        } else if (!indices.isEmpty()) {
            edit(id, result,
                 [&](AcDbEntity* e) { return e->moveStretchPointsAt(indices, offset); });
        }
    }
    reportLocked(result);
    return result;
}

}  // namespace qv::edit
