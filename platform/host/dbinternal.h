// Pieces the database's own sources share; not for the module.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

class AcDbDatabase;

namespace qv::db {
// Every database that exists now.
std::set<AcDbDatabase*>& liveDatabases();
// Writes the pieces one after the other to path through a temporary file in the same folder,
// renamed over path only when everything was written. False (and no file change) on any failure.
bool writeFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces,
                         std::string& error);
// True when a block holds, at any depth, a reference to itself (a damaged file: drawing it
// would never end). The block references must be open.
bool blockNestsInItself(const AcDbDatabase& database);
}  // namespace qv::db
