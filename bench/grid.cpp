// The grid of the block dialogs at 1,000, 10,000 and 100,000 rows.
//
// - BM_OpenBlockDialog: the plan-view blocks dialog (qv_elec-customizeDwgPanel) over N rows of
//   tblDwgPanel, from the call until the dialog is up with its N rows (its grid loaded row by
//   row), then Cancel;
// - BM_PlainRows: the same rows the plain way: one sqlite3 statement over the table in iSortOrder
//   order, each row's eleven columns as the texts the grid shows, into a plain vector of rows of
//   strings;
// - BM_DeleteRows / BM_PlainDeletes: 100 rows deleted one by one from the middle of a grid of N
//   rows of eleven columns, as the dialog's Delete does with a selection, against erasing them one
//   by one from a plain vector of rows of strings. Either moves the rows after the deleted one,
//   so the time per deletion grows with the rows that move and with nothing else.
// "per_row_us" is per grid row; "per_delete_us" per deleted row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/tables/project_schema.h"
#include "host/application.h"
#include "host/grid/gridctrl.h"
#include "host/lisp_table.h"
#include "platform/dao/daoengine.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_user.h"
#include "platform/win/winapi.h"

#include "bench/manual_timing.h"

namespace {

namespace fs = std::filesystem;
constexpr int kColumns = 11;
constexpr int kDeletes = 100;

const char* const kCustomSizes[] = {"No", "Yes, Elevation at Top", "Yes, Elevation at Bottom"};

// A drawing in a project folder whose project database holds N plan-view block rows.
class BlockProject {
  public:
    explicit BlockProject(int count) : count_(count) {
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        char pattern[] = "/tmp/qv_bench_grid_XXXXXX";
        folder_ = mkdtemp(pattern);
        ::setenv("QV_CONFIG_DIR", folder_.c_str(), 1);
        qv::win::reloadSettings();
        fs::create_directories(folder_ / "standards");
        CString error;
        project_ = (folder_ / "qv_elecBench.qv").string();
        qv::schema::createProjectDatabase(project_.c_str(), error);
        qv::schema::createProjectDatabase((folder_ / "standards/qv_elecStandards.qv").c_str(),
                                          error);
        sqlite3* db = nullptr;
        sqlite3_open(project_.c_str(), &db);
        std::string sql = "BEGIN;";
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            sql +=
                "insert into tblDwgPanel (ixDwgPanel, sDescription, sBlockName, sBlockName3d, "
                "bToScale, bRotate, bIncludeAccess, iPanelType, iDefaultPanelType, "
                "iCustomSize, dMaxKVA, iSortOrder) values (" +
                n + ", 'Panel " + n + "', 'PNL" + n + "', 'PNL3D" + n + "', " +
                (i % 2 ? "-1" : "0") + ", 0, -1, " + std::to_string(i % 3) + ", " +
                (i == 1 ? "1" : "NULL") + ", " + std::to_string(i % 3) + ", " +
                (i % 5 ? "NULL" : n) + ", " + n + ");";
        }
        sql += "COMMIT;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_close(db);
        createApplication();
        acDocManager->createDocument((folder_ / "plan.qvd").string(),
                                     std::make_unique<AcDbDatabase>());
        registerMainLispTable();
    }
    ~BlockProject() {
        qv::lisp::clearExternals();
        deleteApplication();
        acDocManager->destroyAllDocuments();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The dialog's run up to Cancel; the rows of its grid when it was up.
    int openDialog() {
        int rows = 0;
        qv::ui::pushModalDriver([&rows](qv::ui::ScriptedUser& user) {
            if (auto* grid = dynamic_cast<CGridCtrl*>(user.dialog().GetDlgItem(1048)))
                rows = grid->GetRowCount();
            user.click("Cancel");
        });
        auto found = qv::lisp::findExternal("qv_elec-customizeDwgPanel");
        if (!found)
            return -1;
        resbuf* args = acutBuildList(RTSTR, "blocks/", 0);
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*found, args);
        acutRelRb(outcome.result);
        acutRelRb(args);
        return rows;
    }

    // The same rows read by one plain statement into a vector of rows of strings.
    std::size_t plainRows() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(project_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "select ixDwgPanel, sDescription, sBlockName, sBlockName3d, bToScale, "
                           "bRotate, bIncludeAccess, iPanelType, iDefaultPanelType, iCustomSize, "
                           "dMaxKVA from tblDwgPanel order by iSortOrder",
                           -1, &statement, nullptr);
        std::vector<std::array<std::string, kColumns>> rows;
        auto text = [statement](int column) {
            const unsigned char* t = sqlite3_column_text(statement, column);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::array<std::string, kColumns> row;
            for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = text(c);
            for (int c = 4; c < 7; ++c)
                row[static_cast<std::size_t>(c)] = sqlite3_column_int(statement, c) ? "-1" : "0";
            row[7] = "Panel type " + text(7);
            row[8] = sqlite3_column_type(statement, 8) == SQLITE_NULL ? "0" : "-1";
            const int size = sqlite3_column_int(statement, 9);
            row[9] = kCustomSizes[size >= 0 && size <= 2 ? size : 0];
            row[10] = text(10);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows.size();
    }
    int count() const { return count_; }

  private:
    int count_;
    fs::path folder_;
    std::string project_;
};

void BM_OpenBlockDialog(benchmark::State& state) {
    BlockProject project(static_cast<int>(state.range(0)));
    const int rows = project.openDialog();
    if (rows != project.count() + 1) {
        state.SkipWithError(("the grid has " + std::to_string(rows) + " rows").c_str());
        return;
    }
    double seconds = timedIterations(state, [&] { project.openDialog(); });
    state.counters["per_row_us"] = seconds * 1e6 / project.count();
}

void BM_PlainRows(benchmark::State& state) {
    BlockProject project(static_cast<int>(state.range(0)));
    double seconds = timedIterations(state, [&] { benchmark::DoNotOptimize(project.plainRows()); });
    state.counters["per_row_us"] = seconds * 1e6 / project.count();
}

// A grid of N rows of eleven texts below its header row.
void fillGrid(CGridCtrl& grid, int count) {
    grid.SetColumnCount(kColumns);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(1);
    for (int r = 1; r <= count; ++r) {
        const int row = grid.InsertRow(nullptr);
        for (int c = 0; c < kColumns; ++c)
            grid.SetItemText(row, c, ("text " + std::to_string(r)).c_str());
    }
}

void BM_DeleteRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CGridCtrl grid;
        fillGrid(grid, count);
        grid.SetSelectedRange(count / 2, 0, count / 2 + kDeletes - 1, kColumns - 1);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kDeletes; ++n) grid.DeleteRow(count / 2);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (grid.GetRowCount() != count + 1 - kDeletes)
            state.SkipWithError("rows left");
    }
    state.counters["per_delete_us"] =
        total * 1e6 / kDeletes / static_cast<double>(state.iterations());
}

void BM_PlainDeletes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(count) + 1);
        for (int r = 1; r <= count; ++r)
            rows[static_cast<std::size_t>(r)].assign(kColumns, "text " + std::to_string(r));
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kDeletes; ++n) rows.erase(rows.begin() + count / 2);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["per_delete_us"] =
        total * 1e6 / kDeletes / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_PlainRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBlockDialog)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeletes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
