// The host's stand-in for the product's LISP layer and its own database connection: one
// read-only SELECT on a project database, so that a script can answer the module's list queries
// ("projectExplorer_sqlQuery") as that layer does.
//
//   (qv:sql-select SQL [DATABASE])                  the rows: each a list of (column . value)
//   (qv:sql-select SQL FIELD ORDER-FIELD [DATABASE])  the distinct values of column FIELD over the
//                                                   rows, in the order of column ORDER-FIELD
//
// DATABASE is a database file; without it (or nil) the current drawing's project database (the
// one file qv_elec*.qv or qv_elec*.mdb of the drawing's folder). The file is opened read-only for
// the call; SQL is Jet SQL as the module writes it and must be one SELECT. Values are integers,
// reals, texts or nil (NULL). Anything else, or a statement the database cannot run, stops the
// script with the database's message.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/dao/select.h"
#include "platform/host/docman.h"
#include "platform/lisp/host_functions.h"

namespace fs = std::filesystem;

namespace {

using qv::lisp::Args;
using qv::lisp::Error;
using qv::lisp::Value;

// The project database of the current drawing's folder, as the module finds it.
std::string projectDatabase() {
    AcApDocument* document = acDocManager->curDocument();
    if (document == nullptr)
        throw Error("no drawing is open");
    fs::path folder = fs::path(document->fileName()).parent_path();
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || strncasecmp(name.c_str(), "qv_elec", 7) != 0)
            continue;
        for (const char* suffix : {".qv", ".mdb"}) {
            std::size_t n = std::strlen(suffix);
            if (name.size() > 7 + n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0)
                found.push_back(it->path().string());
        }
    }
    if (found.empty())
        throw Error("no project database (qv_elec*.qv) in " + folder.string());
    if (found.size() > 1) {
        std::sort(found.begin(), found.end());
        std::string names;
        for (const auto& f : found)
            names += (names.empty() ? "" : ", ") + fs::path(f).filename().string();
        throw Error("more than one project database in " + folder.string() + ": " + names);
    }
    return found.front();
}

Value valueOf(const VARIANT& v) {
    switch (v.vt) {
        case VT_I2:
            return qv::lisp::makeInt(v.iVal);
        case VT_I4:
            return qv::lisp::makeInt(v.lVal);
        case VT_BOOL:
            return qv::lisp::makeInt(v.boolVal ? -1 : 0);
        case VT_R4:
            return qv::lisp::makeReal(v.fltVal);
        case VT_R8:
            return qv::lisp::makeReal(v.dblVal);
        case VT_BSTR:
            return qv::lisp::makeString(v.bstrVal.str());
        default:
            return nullptr;
    }
}

// The position of a result column; a column the statement does not give is a script error.
std::size_t columnOf(const qv::dao::SelectResult& result, const std::string& wanted) {
    const std::size_t i = qv::dao::columnIndex(result, wanted);
    if (i == result.columns.size())
        throw Error("bad argument value: the statement gives no column " + wanted);
    return i;
}

qv::dao::SelectResult run(const std::string& sql, const std::string& path) {
    try {
        return qv::dao::selectReadOnly(path, sql);
    } catch (const CDaoException& e) {
        std::string why = e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription.str() : "";
        throw Error("cannot run the statement on " + path + ": " +
                    (why.empty() ? "database error" : why));
    }
}

qv::lisp::HostFunctionRegistrar sqlSelect("qv:sql-select", [](const Args& a) {
    a.expectCount(1, 4);
    const std::string& sql = a.string(0);
    bool listQuery = a.size() >= 3;
    std::size_t at = listQuery ? 3 : 1;
    std::string path = a.size() > at && a[at] ? a.string(at) : projectDatabase();
    if (!listQuery && a.size() > 2)
        throw Error("too many arguments");
    qv::dao::SelectResult result = run(sql, path);
    if (!listQuery) {
        std::vector<Value> rows;
        for (const auto& row : result.rows) {
            std::vector<Value> pairs;
            for (std::size_t i = 0; i < row.size(); ++i)
                pairs.push_back(
                    qv::lisp::cons(qv::lisp::makeString(result.columns[i]), valueOf(row[i])));
            rows.push_back(qv::lisp::list(pairs));
        }
        return qv::lisp::list(rows);
    }
    std::size_t field = columnOf(result, a.string(1));
    std::size_t order = columnOf(result, a.string(2));
    std::vector<Value> values;
    for (std::size_t row : qv::dao::distinctRowsInOrder(result, field, order))
        values.push_back(valueOf(result.rows[row][field]));
    return qv::lisp::list(values);
});

}  // namespace
