// The row classes against plain sqlite3 reading the same columns of the same file:
// - LoadRow of one tblPanel row (135 columns) from its row transfer, against the plain reader
//   reading the columns of a row it has already fetched; and a FindByIx that seeks the row,
//   against a plain seek and read;
// - a walk over the first 10,000 and all 100,000 tblCircuit rows (105 columns) in key order,
//   against one plain statement over the same rows (also the two in turn within each iteration,
//   BM_CircuitWalkThenPlain, for a ratio of processor times that the machine's drifting load
//   sways less) and against plain statements of one row each.
// Each pair reports the time per row; the row classes aim to stay within twice plain sqlite3.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/manual_timing.h"
#include "bench/plain_rows.h"
#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblPanel.h"
#include "platform/dao/daoengine.h"

namespace {

constexpr int kCircuits = 100000;

const qv::schema::Table& schemaTable(const char* name) {
    const qv::schema::Table* table = qv::schema::findTable(name);
    if (table == nullptr) throw std::runtime_error(name);
    return *table;
}

// The columns the row class holds (the schema's fields less those only SQL reaches).
std::vector<qv::schema::Field> classFields(const char* name, std::size_t count) {
    const qv::schema::Table& table = schemaTable(name);
    return {table.fields.begin(), table.fields.begin() + static_cast<long>(count)};
}

std::string literal(const qv::schema::Field& field, int row) {
    switch (field.type) {
        case dbText:
            return "'text " + std::to_string(row) + " of " + field.name + "  '";
        case dbBoolean:
            return row % 2 ? "-1" : "0";
        case dbDouble:
            return std::to_string(row) + ".5";
        default:
            return std::to_string(row % 1000);
    }
}

std::string insertStatement(const char* table, const std::vector<qv::schema::Field>& fields,
                            int key) {
    std::string names, values;
    for (const qv::schema::Field& f : fields) {
        names += (names.empty() ? "" : ", ") + std::string(f.name);
        values += (values.empty() ? "" : ", ") +
                  (f.counter ? std::to_string(key) : literal(f, key));
    }
    return std::string("insert into ") + table + " (" + names + ") values (" + values + ")";
}

// The values of insertStatement bound to a prepared insert (the setup of 100,000 rows parses
// one statement, not one each).
void bindRow(sqlite3_stmt* insert, const std::vector<qv::schema::Field>& fields, int key) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const qv::schema::Field& f = fields[i];
        const int at = static_cast<int>(i + 1);
        if (f.counter) {
            sqlite3_bind_int(insert, at, key);
            continue;
        }
        switch (f.type) {
            case dbText: {
                const std::string text = "text " + std::to_string(key) + " of " + f.name + "  ";
                sqlite3_bind_text(insert, at, text.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case dbBoolean:
                sqlite3_bind_int(insert, at, key % 2 ? -1 : 0);
                break;
            case dbDouble:
                sqlite3_bind_double(insert, at, key + 0.5);
                break;
            default:
                sqlite3_bind_int(insert, at, key % 1000);
                break;
        }
    }
}

using bench::PlainRow;
using bench::readColumns;
using bench::selectStatement;

class Project {
public:
    Project() {
        if (!qv::dao::engineRunning()) AfxDaoInit();
        char pattern[] = "/tmp/qv_bench_tables_XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
        folder = pattern;
        path = folder + "/qv_elecBench.qv";
        CString error;
        if (!qv::schema::createProjectDatabase(path.c_str(), error))
            throw std::runtime_error(error.GetString());
        panelFields = classFields("tblPanel", 135);
        circuitFields = classFields("tblCircuit", 105);
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, insertStatement("tblPanel", panelFields, 1).c_str(), nullptr, nullptr,
                     nullptr);
        std::string names, marks;
        for (const qv::schema::Field& f : circuitFields) {
            names += (names.empty() ? "" : ", ") + std::string(f.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        sqlite3_stmt* insert = nullptr;
        const std::string sql = "insert into tblCircuit (" + names + ") values (" + marks + ")";
        bench::check(sqlite3_prepare_v2(raw, sql.c_str(), -1, &insert, nullptr), raw, "prepare");
        for (int key = 1; key <= kCircuits; ++key) {
            bindRow(insert, circuitFields, key);
            bench::check(sqlite3_step(insert), raw, "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr);
        bool inUse = false;
        if (!database.Open(path.c_str(), inUse) || inUse) throw std::runtime_error("open");
    }
    ~Project() {
        database.Close();
        sqlite3_close(raw);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder, path;
    sqlite3* raw = nullptr;
    CProjectDatabase database;
    std::vector<qv::schema::Field> panelFields, circuitFields;
};

Project& project() {
    static Project p;
    return p;
}

void BM_PanelLoadRow(benchmark::State& state) {
    Project& p = project();
    p.database.OpenTable("tblPanel", "ixPanel");
    VARIANT row;
    VARIANT key;
    key.vt = VT_I4;
    key.lVal = 1;
    if (!p.database.Seek(key, row)) throw std::runtime_error("seek");
    tblPanel panel(&p.database);
    for (auto _ : state) {
        panel.LoadRow(row);
        benchmark::DoNotOptimize(panel.GetIxPanel());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PanelFindByIx(benchmark::State& state) {
    Project& p = project();
    tblPanel panel(&p.database);
    for (auto _ : state) benchmark::DoNotOptimize(panel.FindByIx(1));
    state.SetItemsProcessed(state.iterations());
}

void BM_PanelPlainSqlite(benchmark::State& state) {
    Project& p = project();
    sqlite3_stmt* statement = nullptr;
    const std::string sql = selectStatement("tblPanel", p.panelFields) + " where ixPanel = ?";
    sqlite3_prepare_v2(p.raw, sql.c_str(), -1, &statement, nullptr);
    PlainRow row;
    for (auto _ : state) {
        sqlite3_bind_int(statement, 1, 1);
        if (sqlite3_step(statement) == SQLITE_ROW) readColumns(statement, p.panelFields, row);
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(row.longs.data());
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations());
}

// The plain counterpart of LoadRow: the columns of a row already fetched (the statement stays on
// it) read into values of their types, without the seek.
void BM_PanelPlainReadColumns(benchmark::State& state) {
    Project& p = project();
    sqlite3_stmt* statement = nullptr;
    const std::string sql = selectStatement("tblPanel", p.panelFields) + " where ixPanel = ?";
    sqlite3_prepare_v2(p.raw, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, 1);
    if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error("step");
    PlainRow row;
    for (auto _ : state) {
        readColumns(statement, p.panelFields, row);
        benchmark::DoNotOptimize(row.longs.data());
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations());
}

// One walk over the first count rows of the table; the rows walked. tblCircuit has no moves of
// its own; the walk is the one its users make through the database object: first record, then one
// forward, loading each. (Out of line, so that callgrind can count it alone:
// --toggle-collect='*circuitWalk*'.)
[[gnu::noinline]] long circuitWalk(Project& p, tblCircuit& circuit, long count) {
    p.database.OpenTable("tblCircuit", "ixCircuit");
    VARIANT row;
    long walked = 0;
    for (bool more = p.database.MoveFirst(row); more && walked < count; more = p.database.Move(1, row)) {
        circuit.LoadRow(row);
        ++walked;
    }
    return walked;
}

// The plain side: one statement over the same rows in key order, each read into values of their
// types.
struct PlainCircuits {
    Project& p;
    sqlite3_stmt* statement = nullptr;
    PlainRow row;
    explicit PlainCircuits(Project& project) : p(project) {
        const std::string sql = selectStatement("tblCircuit", p.circuitFields) + " order by ixCircuit limit ?";
        bench::check(sqlite3_prepare_v2(p.raw, sql.c_str(), -1, &statement, nullptr), p.raw, "prepare");
    }
    PlainCircuits(const PlainCircuits&) = delete;
    PlainCircuits& operator=(const PlainCircuits&) = delete;
    ~PlainCircuits() { sqlite3_finalize(statement); }
};

[[gnu::noinline]] long circuitPlain(PlainCircuits& plain, long count) {
    sqlite3_bind_int64(plain.statement, 1, count);
    long rows = 0;
    while (sqlite3_step(plain.statement) == SQLITE_ROW) {
        readColumns(plain.statement, plain.p.circuitFields, plain.row);
        ++rows;
    }
    sqlite3_reset(plain.statement);
    return rows;
}

// Each walk reads the first state.range(0) rows of the table.
void BM_CircuitWalk(benchmark::State& state) {
    Project& p = project();
    tblCircuit circuit(&p.database);
    long rows = 0;
    for (auto _ : state) rows += circuitWalk(p, circuit, static_cast<long>(state.range(0)));
    state.SetItemsProcessed(rows);
}

void BM_CircuitPlainSqlite(benchmark::State& state) {
    PlainCircuits plain(project());
    long rows = 0;
    for (auto _ : state) rows += circuitPlain(plain, static_cast<long>(state.range(0)));
    state.SetItemsProcessed(rows);
}

// The walk and the plain statement in turn within each iteration, so that the machine's load,
// which drifts over a run, weighs on both alike: "walk_vs_plain" is the ratio of their processor
// times (the thread's), "walk_us" and "plain_us" the times per row.
void BM_CircuitWalkThenPlain(benchmark::State& state) {
    Project& p = project();
    tblCircuit circuit(&p.database);
    PlainCircuits plain(p);
    const long count = static_cast<long>(state.range(0));
    double walk = 0, reads = 0;
    long rows = 0;
    timedInTurn(state, [&] { rows += circuitWalk(p, circuit, count); }, [&] { circuitPlain(plain, count); }, walk,
                reads);
    state.counters["walk_us"] = walk * 1e6 / static_cast<double>(rows);
    state.counters["plain_us"] = reads * 1e6 / static_cast<double>(rows);
    state.counters["walk_vs_plain"] = walk / reads;
}

// The same walk as a caller that keeps no statement open between rows must make it (as the row
// classes do): one short statement per step, for the row after the last key read.
void BM_CircuitPlainSqliteKeyset(benchmark::State& state) {
    Project& p = project();
    sqlite3_stmt* statement = nullptr;
    const std::string sql =
        selectStatement("tblCircuit", p.circuitFields) + " where ixCircuit > ? order by ixCircuit limit 1";
    sqlite3_prepare_v3(p.raw, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    PlainRow row;
    long rows = 0;
    for (auto _ : state) {
        sqlite3_int64 last = 0;
        for (long walked = 0; walked < state.range(0); ++walked) {
            sqlite3_bind_int64(statement, 1, last);
            const bool found = sqlite3_step(statement) == SQLITE_ROW;
            if (found) {
                readColumns(statement, p.circuitFields, row);
                last = sqlite3_column_int64(statement, 0);
                ++rows;
            }
            sqlite3_reset(statement);
            if (!found) break;
        }
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(rows);
}

BENCHMARK(BM_PanelLoadRow);
BENCHMARK(BM_PanelFindByIx);
BENCHMARK(BM_PanelPlainSqlite);
BENCHMARK(BM_PanelPlainReadColumns);
BENCHMARK(BM_CircuitWalk)->Arg(10000)->Arg(kCircuits)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CircuitPlainSqlite)->Arg(10000)->Arg(kCircuits)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CircuitPlainSqliteKeyset)->Arg(10000)->Arg(kCircuits)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CircuitWalkThenPlain)->Arg(10000)->Arg(kCircuits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
