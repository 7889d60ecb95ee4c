// One read-only query on a database file, for the host program's LISP (qvhost's qv:sql-select):
// the file is opened read-only for the call, the statement (Jet SQL, as recordsets take it) must
// be a single SELECT that changes nothing, and its rows are read whole.
#pragma once

#include <string>
#include <vector>

#include "platform/dao/dao.h"

namespace qv::dao {

struct SelectResult {
    std::vector<std::string> columns;  // the statement's result column names
    std::vector<std::vector<VARIANT>>
        rows;  // integers VT_I4 (VT_R8 beyond 32 bits), VT_R8, VT_BSTR, VT_NULL
};

// Throws CDaoException: the file's opening errors (3024 missing, 3343 not a database ...),
// 3219 for anything but a single SELECT, the engine's error for a statement it cannot run.
SelectResult selectReadOnly(const std::string& path, const std::string& jetSql);

// The position of a result column, by name without regard to case ("tbl.col" names col);
// columns.size() when the statement gives no such column.
std::size_t columnIndex(const SelectResult& result, const std::string& wanted);

// For a list query: the rows whose value in column field comes first among equal ones, in the
// order of column order (Jet's: NULL first, then numbers, then texts without regard to case;
// rows of equal order keep theirs). Rows where field is NULL are left out; values are equal as
// the order compares them.
std::vector<std::size_t> distinctRowsInOrder(const SelectResult& result, std::size_t field, std::size_t order);

}  // namespace qv::dao
