// Opening the Project Explorer at one light fixture of a drawing that holds N fixtures of its type
// (N = 1,000, 10,000, 100,000): the dialog builds its tree (headers, existence tests, the first
// loading pass) and reopens it at fixture 401, which loads every fixture row of the drawing, then
// Exit closes it.
//
// The LISP layer's list query is answered here as qvhost's qv:sql-select answers it, by the same
// read-only statement and the same ordering of distinct values.
//
// - BM_OpenExplorer: the whole modal run, Exit included;
// - BM_PlainTable: the same work the plain way, in the same run: the list queries the explorer
//   asked for (recorded during its run) answered by the same code, one prepared sqlite3 look-up
//   per fixture and per fixture's room, the circuit labels cached by circuit as the explorer does,
//   and a plain vector of rows of twelve strings filled with what the grid shows and hides.
// "per_row_us" is per fixture row; "explorer_vs_plain" the ratio of the two at the same size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "explorer/ExplorerKinds.h"
#include "explorer/ProjectExplorer.h"
#include "host/application.h"
#include "host/resource_override.h"
#include "platform/dao/daoengine.h"
#include "platform/dao/select.h"
#include "platform/host/adslisp.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_user.h"
#include "platform/win/winapi.h"

#include "bench/manual_timing.h"

namespace {

namespace fs = std::filesystem;
constexpr long kRemembered = 401;
constexpr int kRooms = 50;
constexpr int kCircuits = 20;

// One value of a list answer: a text or an integer.
struct Value {
    bool text = false;
    long number = 0;
    std::string string;
};

bool valueOf(const VARIANT& v, Value& out) {
    switch (v.vt) {
        case VT_I2:
            out = {false, v.iVal, {}};
            return true;
        case VT_I4:
            out = {false, v.lVal, {}};
            return true;
        case VT_BOOL:
            out = {false, v.boolVal ? -1 : 0, {}};
            return true;
        case VT_R8:
            out = {false, static_cast<long>(v.dblVal), {}};
            return true;
        case VT_BSTR:
            out = {true, 0, v.bstrVal.str()};
            return true;
        default:
            return false;
    }
}

std::size_t columnOf(const qv::dao::SelectResult& result, const std::string& wanted) {
    const std::size_t i = qv::dao::columnIndex(result, wanted);
    if (i == result.columns.size())
        throw std::runtime_error("no column " + wanted);
    return i;
}

// The distinct values of field over the rows of sql, in the order of orderField.
std::vector<Value> listQuery(const std::string& file, const std::string& sql,
                             const std::string& field, const std::string& order) {
    qv::dao::SelectResult result = qv::dao::selectReadOnly(file, sql);
    const std::size_t f = columnOf(result, field), o = columnOf(result, order);
    std::vector<Value> values;
    for (std::size_t row : qv::dao::distinctRowsInOrder(result, f, o)) {
        values.emplace_back();
        valueOf(result.rows[row][f], values.back());
    }
    return values;
}

resbuf* newRb(short type) {
    return acutNewRb(type);
}

// (n (v1 v2 ...)) as the LISP layer answers.
resbuf* answerOf(const std::vector<Value>& values) {
    resbuf head{};
    resbuf* tail = &head;
    auto add = [&tail](resbuf* rb) {
        tail->rbnext = rb;
        tail = rb;
    };
    add(newRb(RTLB));
    resbuf* n = newRb(RTLONG);
    n->resval.rlong = static_cast<long>(values.size());
    add(n);
    add(newRb(RTLB));
    for (const Value& v : values) {
        if (v.text) {
            resbuf* rb = newRb(RTSTR);
            rb->resval.rstring = ::strdup(v.string.c_str());
            add(rb);
        } else {
            resbuf* rb = newRb(RTLONG);
            rb->resval.rlong = v.number;
            add(rb);
        }
    }
    add(newRb(RTLE));
    add(newRb(RTLE));
    return head.rbnext;
}

struct Query {
    std::string sql, field, order;
};

// A project of N light fixtures of one type on drawing E-101, each in one of 50 rooms and on one
// of 20 circuits of panel LP1.
class Project {
  public:
    explicit Project(int count) : count_(count) {
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        char pattern[] = "/tmp/qv_bench_explorer_XXXXXX";
        folder_ = mkdtemp(pattern);
        ::setenv("QV_CONFIG_DIR", folder_.c_str(), 1);
        {
            std::FILE* settings = std::fopen((folder_ / "settings.ini").c_str(), "w");
            std::fputs("[Software\\\\Quorvane Software\\\\Electrical]\n", settings);
            std::fclose(settings);
        }
        qv::win::reloadSettings();
        file_ = (folder_ / qv::schema::projectDatabaseFileName("Bench").GetString()).string();
        CString error;
        qv::schema::createProjectDatabase(file_.c_str(), error);
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        std::string sql =
            "BEGIN; insert into tblLtgS (ixLtgS, LF_KEY) values (1, 'A');"
            "insert into tblPanel (ixPanel, sDescription, iPanelType, "
            "iCircuitOffset) values (1, 'LP1', 0, 0);";
        for (int c = 1; c <= kCircuits; ++c)
            sql += "insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, bIsTap) values (" +
                   std::to_string(c) + ", 1, " + std::to_string(2 * c - 1) + ", " +
                   std::to_string(1 + c % 3) + ", 0);";
        for (int r = 1; r <= kRooms; ++r)
            sql += "insert into tblRoomL (ixRoomL, sNumber) values (" + std::to_string(r) + ", '" +
                   std::to_string(100 + r) + "');";
        for (int i = 1; i <= count; ++i)
            sql +=
                "insert into tblLtgL (ixLtgL, ixLtgS, sDrawing, ixRoomL, ixCircuit1, bDeleted) "
                "values (" +
                std::to_string(i) + ", 1, 'E-101', " + std::to_string(1 + i % kRooms) + ", " +
                std::to_string(1 + i % kCircuits) + ", 0);";
        sql += "COMMIT;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_close(db);
        createApplication();
        bool inUse = false;
        database_.Open(file_.c_str(), inUse);
        qv::lisp::setInvokeHandler(
            [this](const resbuf* call, resbuf** result) { return answer(call, result); });
    }
    ~Project() {
        qv::lisp::setInvokeHandler({});
        database_.Close();
        deleteApplication();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The explorer's modal run, opened at the remembered fixture and closed by Exit; the rows of
    // its grid.
    int openExplorer() {
        queries_.clear();
        int rows = 0;
        qv::ui::pushModalDriver([&rows](qv::ui::ScriptedUser& user) {
            auto* dialog = dynamic_cast<CDialogProjectExplorerElec*>(&user.dialog());
            if (dialog)
                rows = dialog->grid.GetRowCount();
            user.click("1");
        });
        CResourceOverride resources;
        CDialogProjectExplorerElec dialog(nullptr);
        dialog.OpenTables(&database_);
        dialog.SetDevType(kDevLightFixtures);
        dialog.SetIxList(kRemembered);
        dialog.SetIAPA(-1);
        dialog.SetDrawing("");
        dialog.SetRowType("device");
        dialog.DoModal();
        dialog.CloseTables();
        return rows;
    }

    // The same queries, look-ups and rows the plain way; the number of rows.
    std::size_t plainTable() {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* fixture = nullptr;
        sqlite3_stmt* room = nullptr;
        sqlite3_stmt* circuit = nullptr;
        sqlite3_prepare_v2(db,
                           "select ixLtgS, sDrawing, ixRoomL, ixCircuit1 from tblLtgL "
                           "where ixLtgL = ?",
                           -1, &fixture, nullptr);
        sqlite3_prepare_v2(db, "select sNumber from tblRoomL where ixRoomL = ?", -1, &room,
                           nullptr);
        sqlite3_prepare_v2(db,
                           "select tblCircuit.iCirNum, tblCircuit.iPoles, tblPanel.sDescription "
                           "from tblCircuit, tblPanel where tblCircuit.ixCircuit = ? and "
                           "tblPanel.ixPanel = tblCircuit.ixPanel",
                           -1, &circuit, nullptr);
        std::vector<std::array<std::string, 12>> rows;
        std::map<long, std::string> circuitLabels;
        for (const Query& q : recorded_) {
            std::vector<Value> values = listQuery(file_, q.sql, q.field, q.order);
            const bool items =
                q.field == "ixLtgL" && q.sql.find("sDrawing = ") != std::string::npos;
            for (const Value& v : values) {
                std::array<std::string, 12> row;
                row[0] = v.text ? v.string : std::to_string(v.number);
                if (items) {
                    sqlite3_bind_int64(fixture, 1, v.number);
                    if (sqlite3_step(fixture) == SQLITE_ROW) {
                        const long ixRoom = sqlite3_column_int64(fixture, 2);
                        const long ixCircuit = sqlite3_column_int64(fixture, 3);
                        sqlite3_bind_int64(room, 1, ixRoom);
                        if (sqlite3_step(room) == SQLITE_ROW)
                            row[2] = std::string("Room ") +
                                     reinterpret_cast<const char*>(sqlite3_column_text(room, 0));
                        sqlite3_reset(room);
                        auto cached = circuitLabels.find(ixCircuit);
                        if (cached == circuitLabels.end()) {
                            std::string label;
                            sqlite3_bind_int64(circuit, 1, ixCircuit);
                            if (sqlite3_step(circuit) == SQLITE_ROW) {
                                const long n = sqlite3_column_int64(circuit, 0);
                                label =
                                    reinterpret_cast<const char*>(sqlite3_column_text(circuit, 2)) +
                                    std::string("-") + std::to_string(n);
                            }
                            sqlite3_reset(circuit);
                            cached = circuitLabels.emplace(ixCircuit, label).first;
                        }
                        row[1] = cached->second;
                        row[8] = reinterpret_cast<const char*>(sqlite3_column_text(fixture, 1));
                    }
                    sqlite3_reset(fixture);
                }
                row[3] = "1";
                row[4] = items ? "4" : "2";
                row[6] = "1";
                row[7] = row[0];
                row[11] = items ? "device" : "callout";
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(fixture);
        sqlite3_finalize(room);
        sqlite3_finalize(circuit);
        sqlite3_close(db);
        return rows.size();
    }

    void keepQueries() { recorded_ = queries_; }
    int count() const { return count_; }

  private:
    int answer(const resbuf* call, resbuf** result) {
        const resbuf* sql = call ? call->rbnext : nullptr;
        const resbuf* field = sql ? sql->rbnext : nullptr;
        const resbuf* order = field ? field->rbnext : nullptr;
        if (!order || std::strcmp(call->resval.rstring, "projectExplorer_sqlQuery") != 0)
            return RTERROR;
        Query q{sql->resval.rstring, field->resval.rstring, order->resval.rstring};
        *result = answerOf(listQuery(file_, q.sql, q.field, q.order));
        queries_.push_back(std::move(q));
        return RTNORM;
    }

    int count_;
    fs::path folder_;
    std::string file_;
    CProjectDatabase database_;
    std::vector<Query> queries_, recorded_;
};

double g_plainSeconds[3] = {0, 0, 0};

int slot(int count) {
    return count >= 100000 ? 2 : count >= 10000 ? 1 : 0;
}

void BM_PlainTable(benchmark::State& state) {
    Project project(static_cast<int>(state.range(0)));
    project.openExplorer();
    project.keepQueries();
    std::size_t rows = project.plainTable();
    if (rows < static_cast<std::size_t>(project.count())) {
        state.SkipWithError(("the plain table has " + std::to_string(rows) + " rows").c_str());
        return;
    }
    double seconds =
        timedIterations(state, [&] { benchmark::DoNotOptimize(project.plainTable()); });
    state.counters["per_row_us"] = seconds * 1e6 / project.count();
    g_plainSeconds[slot(project.count())] = seconds;
}

void BM_OpenExplorer(benchmark::State& state) {
    Project project(static_cast<int>(state.range(0)));
    int rows = project.openExplorer();
    if (rows < project.count()) {
        state.SkipWithError(("the tree has " + std::to_string(rows) + " rows").c_str());
        return;
    }
    double seconds = timedIterations(state, [&] { project.openExplorer(); });
    state.counters["per_row_us"] = seconds * 1e6 / project.count();
    if (g_plainSeconds[slot(project.count())] > 0)
        state.counters["explorer_vs_plain"] = seconds / g_plainSeconds[slot(project.count())];
}

}  // namespace

BENCHMARK(BM_PlainTable)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenExplorer)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
