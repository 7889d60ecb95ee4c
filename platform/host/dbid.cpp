#include "platform/host/dbid.h"

#include <deque>
#include <memory>

namespace {
// A tag in the second long of every entity name, so that two numbers that happen to form a
// valid index are not taken for an entity name by accident.
constexpr long kNameTag = 0x51564e4d;  // "QVNM"

std::deque<qv::db::ObjectSlot>& slots() {
    static std::deque<qv::db::ObjectSlot> s;
    return s;
}
}  // namespace

const AcDbObjectId AcDbObjectId::kNull;

namespace qv::db {

ObjectSlot* newObjectSlot(AcDbDatabase* database, AcDbObject* object, std::uint64_t handle) {
    auto& s = slots();
    s.push_back(ObjectSlot{database, object, false, handle, static_cast<std::int64_t>(s.size())});
    return &s.back();
}

ObjectSlot* slotFromName(const long name[2]) {
    if (name == nullptr || name[1] != kNameTag) return nullptr;
    auto& s = slots();
    if (name[0] < 1 || static_cast<std::size_t>(name[0]) > s.size()) return nullptr;
    return &s[static_cast<std::size_t>(name[0] - 1)];
}

void releaseDatabaseSlots(AcDbDatabase* database) {
    for (auto& slot : slots()) {
        if (slot.database == database) {
            slot.database = nullptr;
            slot.object = nullptr;
        }
    }
}

}  // namespace qv::db

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    qv::db::ObjectSlot* slot = qv::db::slotFromName(name);
    if (slot == nullptr || slot->database == nullptr) {
        id = AcDbObjectId::kNull;
        return Acad::eInvalidAdsName;
    }
    id = AcDbObjectId(slot);
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    if (id.slot() == nullptr) {
        name[0] = name[1] = 0;
        return Acad::eNullObjectId;
    }
    name[0] = static_cast<long>(id.slot()->index + 1);
    name[1] = kNameTag;
    return Acad::eOk;
}
