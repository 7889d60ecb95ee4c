// DXF records of the entities beyond the first few (arc, ellipse, spline, point, 2D solid,
// hatch) and of the records kept whole, for the DXF reader and writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/dbkept.h"
#include "platform/host/dxf_records.h"

class AcDbDatabase;
class AcDbEntity;

namespace qv::dxf {

// Where the writer's groups go.
class Out {
public:
    virtual ~Out() = default;
    virtual void item(int code, const std::string& value) = 0;
    virtual void integer(int code, int value) = 0;
    virtual void real(int code, double value) = 0;
    virtual void handle(int code, std::uint64_t handle) = 0;
};

// The host entity of a record of one of the types above; nullptr for any other type. A record
// whose numbers make no such entity (a spline whose knots do not fit its control points) is
// nullptr too, with why in error.
AcDbEntity* readEntity(const std::string& type, const std::vector<Group>& groups, std::string& error);
// Its DXF type, or nullptr for an entity of another class.
const char* typeOf(const AcDbEntity& entity);
// The groups after the common ones (from the subclass marker on) of an entity that typeOf names.
void writeEntity(const AcDbEntity& entity, Out& out);

// A record kept as read, without its handle (the writer gives it the database's); forEntity
// leaves out the owner too, which an entity's writer supplies (an object keeps its owner among
// its groups).
qv::db::KeptRecord keptRecord(const std::string& type, const std::vector<Group>& groups, bool forEntity);
// Writes a kept record with the given handle; owner is the entity's (nullptr for an object).
// Layer and colour come from entity when it is given; a reference to an object that is gone
// (or never came) is written as 0, but an object whose owner was not kept is given root (the
// root dictionary) for its owner.
void writeKept(const qv::db::KeptRecord& record, std::uint64_t handle, const std::uint64_t* owner,
               const AcDbEntity* entity, const AcDbDatabase& database, Out& out, std::uint64_t root = 0);

}  // namespace qv::dxf
