/*
 * Answers a LISP call that asks which entity of one class contains a given point.
 * findEntityAtPoint reads the point, then takes its candidates from the list of entity names
 * behind it, or from model space when nothing follows. Candidates go through testEntity, which
 * opens one, asks the FindableClass operations for containment and index, and closes it again. The
 * first hit ends the search and its index is returned to LISP; without a hit the nil set at the
 * start stays the answer.
 */
#include "entities/find_entity.h"

#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

namespace {

const FindableClass kRoomClass{
    &elecRoom::desc,
    [](const AcDbEntity* entity, const AcGePoint2d& point) {
        // The downcast relies on testEntity, which opens the entity as the class that desc names
        // before it calls this.
        return static_cast<const elecRoom*>(entity)->containsPoint(point);
    },
    [](const AcDbEntity* entity) {
        return static_cast<long>(static_cast<const elecRoom*>(entity)->getIndex());
    },
};

const FindableClass kLtgGroupClass{
    &ltgGroup::desc,
    [](const AcDbEntity* entity, const AcGePoint2d& point) {
        return static_cast<const ltgGroup*>(entity)->containsPoint(point);
    },
    [](const AcDbEntity* entity) {
        return static_cast<long>(static_cast<const ltgGroup*>(entity)->getIndex());
    },
};

// Indexed by kind.
const FindableClass* const kFindable[] = {&kLtgGroupClass, &kRoomClass};

// The index of the entity when it is of the class and contains the point.
bool testEntity(const FindableClass* cls, AcDbObjectId id, const AcGePoint2d& point, long& index) {
    AcDbEntity* entity = nullptr;
    AcDbObject* object = nullptr;
    // In a walk over mixed entities a failed open is an ordinary outcome, so it counts as no hit
    // and not as an error.
    if (qvOpenObjectAs(object, id, AcDb::kForRead, false, cls->desc()) != Acad::eOk)
        return false;
    entity = static_cast<AcDbEntity*>(object);
    bool found = cls->containsPoint(entity, point);
    if (found)
        index = cls->getIndex(entity);
    // The index has been read by now; the pointer must not be used after the close.
    entity->close();
    return found;
}

bool searchModelSpace(const FindableClass* cls, const AcGePoint2d& point, long& index) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return false;
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    AcDbBlockTableRecord* model = nullptr;
    Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
    // Closed before the status is looked at, so that both outcomes release the table.
    table->close();
    if (es != Acad::eOk)
        return false;
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (model->newIterator(it, true, true) == Acad::eOk) {
        // The two flags walk forward and pass over erased entities.
        for (; !found && !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                found = testEntity(cls, id, point, index);
        }
        delete it;
    }
    model->close();
    return found;
}

}  // namespace

const FindableClass* findableClass(int kind) {
    if (kind < 0 || kind >= static_cast<int>(sizeof kFindable / sizeof kFindable[0]))
        return nullptr;
    return kFindable[kind];
}

int findEntityAtPoint(int kind) {
    return findEntityAtPoint(findableClass(kind));
}

int findEntityAtPoint(const FindableClass* cls) {
    acedRetNil();
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    AcGePoint3d at;
    if (!getLispPoint(cursor, at))
        return kLispWrongArgumentType;
    AcGePoint2d point(at.x, at.y);
    long index = 0;
    bool found = false;
    if (cls == nullptr || cls->desc() == nullptr) {
        // The kind's class is not registered: nothing can be found.
    } else if (cursor == nullptr) {
        found = searchModelSpace(cls, point, index);
    } else if (cursor->restype == RTLB && cursor->rbnext != nullptr &&
               cursor->rbnext->restype != RTLE) {
        // Items other than entity names (a nested list as a whole) are stepped over.
        for (cursor = cursor->rbnext; !found && cursor != nullptr && cursor->restype != RTLE;) {
            AcDbObjectId id;
            // The loop has no step of its own: it relies on getLispObjectId or skipLispArg to move
            // the cursor on.
            if (cursor->restype == RTENAME && getLispObjectId(cursor, id))
                found = testEntity(cls, id, point, index);
            else
                skipLispArg(cursor);
        }
    }
    if (found)
        returnLispInt(static_cast<int>(index));
    return kLispDone;
}
