#include "platform/host/edit.h"

#include <string>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbentity.h"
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
    AcGeMatrix3d shift = AcGeMatrix3d::translation(offset);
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
        // The copy stays open for write from the append: it is moved where it belongs.
        made->draw();
        if (made->transformBy(shift) == Acad::eOk)
            made->draw();
        made->close();
        ++result.changed;
        result.copies.push_back(copyId);
    }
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
