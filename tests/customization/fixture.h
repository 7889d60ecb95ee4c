// A drawing in a project folder with its project database, a standards database beside it, the
// module's LISP functions registered, and a scripted "util-deleteBlocks" that answers from a
// queue and records every call.
#pragma once

#include <sqlite3.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "customization/block_dialog.h"
#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"
#include "host/lisp_table.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_user.h"
#include "tests/project/project_fixture.h"

// One answer of util-deleteBlocks: a point (what LISP's (list d r) arrives as), two integers,
// or something that is no pair.
struct DeleteAnswer {
    enum class Form { Point, Integers, Nil, Text } form = Form::Point;
    double deleted = 0;
    double replacement = 0;
};

class CustomizationTest : public ProjectTest {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        projectFile = createDatabase("qv_elecTest.qv");
        standardsFile = createDatabase("standards/qv_elecStandards.qv");
        createApplication();
        open("plan.qvd");
        registerMainLispTable();
        qv::lisp::setInvokeHandler([this](const resbuf* call, resbuf** result) {
            return answerDeleteBlocks(call, result);
        });
    }
    void TearDown() override {
        qv::ui::clearModalDrivers();
        ProjectTest::TearDown();
    }

    // Runs (function folder [path]) with a driver acting as the user; the call's status.
    int runDialog(const char* function, const std::string& path,
                  std::function<void(qv::ui::ScriptedUser&, CBlockCustomizationDialog&)> user) {
        qv::ui::pushModalDriver([user](qv::ui::ScriptedUser& u) {
            auto* dialog = dynamic_cast<CBlockCustomizationDialog*>(&u.dialog());
            if (dialog && user)
                user(u, *dialog);
        });
        return callFunction(function, path, true);
    }
    int callFunction(const char* function, const std::string& path, bool withFolder = true) {
        auto found = qv::lisp::findExternal(function);
        EXPECT_TRUE(found.has_value()) << function;
        if (!found)
            return -1;
        resbuf* args = nullptr;
        if (withFolder) {
            args = path.empty() ? acutBuildList(RTSTR, "blocks/", 0)
                                : acutBuildList(RTSTR, "blocks/", RTSTR, path.c_str(), 0);
        }
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*found, args);
        lastResultNil = outcome.result == nullptr || outcome.result->restype == RTNIL;
        acutRelRb(outcome.result);
        acutRelRb(args);
        return outcome.status;
    }

    // The grid row whose key column reads key; -1 when none does.
    static int rowOfKey(CBlockCustomizationDialog& d, long key) {
        for (int row = 1; row < d.grid.GetRowCount(); ++row)
            if (d.grid.GetItemText(row, kBlockKeyColumn) == std::to_string(key).c_str())
                return row;
        return -1;
    }
    // Clicks a row's description.
    static void clickRow(qv::ui::ScriptedUser& u, CBlockCustomizationDialog& d, int row) {
        const int named = d.grid.GetColumnIndex("sDescription");
        EXPECT_TRUE(
            u.clickGridCell("1048", std::to_string(row), std::to_string(named > 0 ? named : 2)));
    }

    // Values of one column of a query, in order, as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& file, const std::string& sql) {
        CProjectDatabase db;
        bool inUse = false;
        EXPECT_TRUE(db.Open(file.c_str(), inUse));
        VARIANT rows;
        std::vector<std::string> out;
        if (db.QueryRows(sql.c_str(), rows) && rows.vt != VT_EMPTY) {
            for (const VARIANT& v : rows.parray->data) out.push_back(text(v));
        }
        db.Close();
        return out;
    }
    static std::string text(const VARIANT& v) {
        switch (v.vt) {
            case VT_NULL:
                return "NULL";
            case VT_BSTR:
                return v.bstrVal.str();
            case VT_I2:
                return std::to_string(v.iVal);
            case VT_I4:
                return std::to_string(v.lVal);
            case VT_BOOL:
                return v.boolVal ? "-1" : "0";
            case VT_R8: {
                std::ostringstream s;
                s << v.dblVal;
                return s.str();
            }
            default:
                return "?";
        }
    }
    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A table of two fields (a counter key and a block key), as the standards databases hold.
    void createReferenceTable(const std::string& file, const char* table, const char* keyColumn) {
        using namespace qv::projectdb;
        CProjectDatabase db;
        bool inUse = false;
        ASSERT_TRUE(db.Open(file.c_str(), inUse));
        auto T = [](const char* s) { return textVariant(s); };
        VARIANT f;
        f.vt = VT_BOOL;
        f.boolVal = VARIANT_FALSE;
        VARIANT t = f;
        t.boolVal = VARIANT_TRUE;
        VARIANT none;
        const std::string counter = std::string("ix") + (table + 3);
        VARIANT defs =
            makeArray({T("*RTLB*"), T(counter.c_str()), T("LONG"), f, none, T("I"), t, t,
                       T("*RTLE*"), T("*RTLB*"), T(keyColumn), T("LONG"), f, none, T("*RTLE*")});
        ASSERT_TRUE(db.CreateTable(table, defs)) << table;
        db.Close();
    }

    // Makes the file refuse an update of the table that sets column to value, as a full disk or
    // a damaged page would refuse a write.
    void refuseUpdate(const char* table, const char* column, const char* value) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(projectFile.c_str(), &raw), SQLITE_OK);
        const std::string sql = std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + table +
                                " WHEN NEW." + column + " = '" + value +
                                "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    std::deque<DeleteAnswer> answers;
    // Each call as "key kindKey product pairs", the pairs as "(d r)(d r)" or "nil".
    std::vector<std::string> deleteCalls;
    std::string projectFile;
    std::string standardsFile;
    bool lastResultNil = false;
    // The LISP layer's other functions: name, arguments, result.
    std::function<int(const std::string&, const resbuf*, resbuf**)> otherCalls;

  private:
    int answerDeleteBlocks(const resbuf* call, resbuf** result) {
        if (!call || call->restype != RTSTR)
            return RTERROR;
        if (std::string(call->resval.rstring) != "util-deleteBlocks")
            return otherCalls ? otherCalls(call->resval.rstring, call->rbnext, result) : RTERROR;
        std::string line;
        const resbuf* rb = call->rbnext;
        for (; rb && rb->restype != RTLB && rb->restype != RTNIL; rb = rb->rbnext) {
            if (!line.empty())
                line += " ";
            if (rb->restype == RTSTR)
                line += rb->resval.rstring;
            if (rb->restype == RTLONG)
                line += std::to_string(rb->resval.rlong);
            if (rb->restype == RTSHORT)
                line += std::to_string(rb->resval.rint);
        }
        line += " ";
        if (!rb || rb->restype == RTNIL) {
            line += "nil";
        } else {
            for (rb = rb->rbnext; rb && rb->restype != RTLE; rb = rb->rbnext) {
                // (d r): RTLB, two integers, RTLE
                const resbuf* d = rb->rbnext;
                const resbuf* r = d->rbnext;
                line +=
                    "(" + std::to_string(d->restype == RTSHORT ? d->resval.rint : d->resval.rlong) +
                    " " + std::to_string(r->restype == RTSHORT ? r->resval.rint : r->resval.rlong) +
                    ")";
                rb = r->rbnext;
            }
        }
        deleteCalls.push_back(line);
        if (answers.empty())
            return RTERROR;
        DeleteAnswer a = answers.front();
        answers.pop_front();
        switch (a.form) {
            case DeleteAnswer::Form::Point: {
                double p[3] = {a.deleted, a.replacement, 0};
                *result = acutBuildList(RTPOINT, p, 0);
                break;
            }
            case DeleteAnswer::Form::Integers:
                *result = acutBuildList(RTSHORT, static_cast<int>(a.deleted), RTSHORT,
                                        static_cast<int>(a.replacement), 0);
                break;
            case DeleteAnswer::Form::Nil:
                *result = acutBuildList(RTNIL, 0);
                break;
            case DeleteAnswer::Form::Text:
                *result = acutBuildList(RTSTR, "no", 0);
                break;
        }
        return RTNORM;
    }
};

inline DeleteAnswer pair(double d, double r) {
    return {DeleteAnswer::Form::Point, d, r};
}
