// Pieces the database's own sources share; not for the module.
#pragma once

#include <cstddef>
#include <cstdint>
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
// How deep block references may nest (a reference in model space to a block without references
// is one level): deeper ones are not drawn, and a file that holds them is refused.
constexpr std::size_t kMaxBlockNesting = 64;
// How many entities the references of one block may draw in all, nested ones counted as often as
// they are drawn: a small file whose blocks insert each other many times over is refused.
constexpr std::uint64_t kMaxDrawnEntities = 50'000'000;
// What makes the drawing's blocks undrawable, or empty: a block that holds, at any depth, a
// reference to itself, references nested deeper than kMaxBlockNesting, or a block that expands
// to more than kMaxDrawnEntities. The block references must be open.
std::string blockNestingFault(const AcDbDatabase& database);
}  // namespace qv::db
