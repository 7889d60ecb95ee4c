// Finding the room or lighting group at a point: the one worker behind "qv_elec-findRoom" and
// "qv_elec-findLtgGroup".
#pragma once

#include "platform/geom/point2d.h"

class AcDbEntity;
class AcRxClass;

// A class that findEntityAtPoint can search: its descriptor, its containment test and the
// database index it gives as the result. Each operation gets an entity of the class, open for
// read.
struct FindableClass {
    AcRxClass* (*desc)();
    bool (*containsPoint)(const AcDbEntity* entity, const AcGePoint2d& point);
    long (*getIndex)(const AcDbEntity* entity);
};

// The kinds by their codes: 0 lighting groups, 1 rooms.
enum FindableKind { kFindLtgGroup = 0, kFindRoom = 1 };

// The class searched for a kind; NULL while the kind's class is not part of the module.
const FindableClass* findableClass(int kind);

// The worker: reads a point and, optionally, one list of entity names; the result is the index
// of the first entity of the kind's class (in the list's order, or else in model-space order)
// whose outline contains the point, or nil. Status 2 when the point cannot be read.
int findEntityAtPoint(int kind);
int findEntityAtPoint(const FindableClass* cls);
