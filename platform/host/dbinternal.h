// Pieces the database's own sources share; not for the module.
#pragma once

#include <set>

class AcDbDatabase;

namespace qv::db {
// Every database that exists now.
std::set<AcDbDatabase*>& liveDatabases();
}  // namespace qv::db
