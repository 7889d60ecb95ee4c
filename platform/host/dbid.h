// Object ids of the drawing database and the entity names that LISP sees for them.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/geom/acarray.h"
#include "platform/host/acadstatus.h"
#include "platform/host/adslisp.h"

class AcDbDatabase;
class AcDbObject;

namespace qv::db {
// One slot per object ever added to a database. Slots are never freed while the process runs,
// so an id (or an entity name) held past its database stays safe to ask: it is then not valid.
struct ObjectSlot {
    AcDbDatabase* database = nullptr;  // NULL once the database is gone
    AcDbObject* object = nullptr;      // the resident object, owned by the database
    bool erased = false;
    std::uint64_t handle = 0;  // the object's handle within its database
    std::int64_t index = 0;    // position in the process-wide slot table (the entity name)
};
// A new slot for an object of a database.
ObjectSlot* newObjectSlot(AcDbDatabase* database, AcDbObject* object, std::uint64_t handle);
// The slot of an entity name; NULL for a name that never was.
ObjectSlot* slotFromName(const long name[2]);
// Marks every slot of a database as gone (its database is being destroyed).
void releaseDatabaseSlots(AcDbDatabase* database);
}  // namespace qv::db

class AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(qv::db::ObjectSlot* slot) : slot_(slot) {}
    static const AcDbObjectId kNull;

    bool isNull() const { return slot_ == nullptr; }
    // Not null, and its database still exists.
    bool isValid() const { return slot_ != nullptr && slot_->database != nullptr; }
    bool isErased() const { return slot_ != nullptr && slot_->erased; }
    AcDbDatabase* database() const { return slot_ ? slot_->database : nullptr; }
    std::uint64_t handle() const { return slot_ ? slot_->handle : 0; }
    qv::db::ObjectSlot* slot() const { return slot_; }
    void setNull() { slot_ = nullptr; }

    friend bool operator==(const AcDbObjectId& a, const AcDbObjectId& b) = default;
    friend auto operator<=>(const AcDbObjectId& a, const AcDbObjectId& b) {
        auto ai = a.slot_ ? a.slot_->index : -1;
        auto bi = b.slot_ ? b.slot_->index : -1;
        return ai <=> bi;
    }

private:
    qv::db::ObjectSlot* slot_ = nullptr;
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;

// Entity name <-> object id. An entity name of an object whose database is gone, or one that
// never was, gives eInvalidAdsName; an id without a slot gives eNullObjectId.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name);
Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id);
