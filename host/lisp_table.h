// The module's LISP functions: tables of (name, worker) rows registered with the host at every
// drawing load under consecutive function codes. Each row's stub runs the worker through the
// command wrapper, with the application object when the row says so. A row whose worker is not
// part of the module yet has no worker and is not registered, so LISP reports it undefined.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "host/command_wrapper.h"
#include "platform/host/adslisp.h"

struct LispFunctionRow {
    const char* name;
    LispWorker worker;      // NULL while the worker is not built
    bool passApplication;   // the worker needs the current drawing and its project database
};

// Runs one row's worker through the command wrapper.
int runLispFunctionRow(const LispFunctionRow& row);

// A table and one stub per row (a registered function takes no parameters, so each row gets
// its own stub, made from the row's position).
struct LispFunctionTable {
    const LispFunctionRow* rows;
    const AcedFunction* stubs;
    int size;
};

namespace qv::lisptable {
template <const auto& Rows, std::size_t Index>
int rowStub() {
    return runLispFunctionRow(Rows[Index]);
}
template <const auto& Rows, std::size_t... Index>
constexpr std::array<AcedFunction, sizeof...(Index)> makeStubs(std::index_sequence<Index...>) {
    return {&rowStub<Rows, Index>...};
}
}  // namespace qv::lisptable

// The stubs of a table that is a namespace-scope std::array of rows.
template <const auto& Rows>
constexpr auto makeLispStubs() {
    return qv::lisptable::makeStubs<Rows>(std::make_index_sequence<Rows.size()>{});
}

// Registers rows 0 to count - 1 of the table for the current document under the codes
// firstCode + row; rows without a worker are skipped (their codes stay unused). A count of 0 or
// less registers nothing. Refusals of the host are not reported.
void registerLispFunctions(const LispFunctionTable& table, int count, int firstCode);

// The main table: 59 functions under the codes 0 to 58.
const LispFunctionTable& getMainLispTable();
void registerMainLispTable();
int getMainLispTableSize();

// The one-line table: 38 functions under the codes 59 to 96, registered after the main table.
const LispFunctionTable& getOneLineLispTable();
void registerOneLineDiagramFunctions();
