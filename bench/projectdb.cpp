// The project database object against plain sqlite3 prepared statements doing the same work on
// the same file: a table of 100,000 rows with three indexes (the counter key, a unique text key
// and a group number).
// - Seek by the text key, returning the row;
// - a walk in index order, one row per step, at three lengths to show it is linear, against
//   plain sqlite3 stepping one statement over the same rows (also the two in turn within each
//   iteration, BM_WalkThenPlainStatement, for a ratio of processor times that the machine's
//   drifting load sways less), and against a plain keyset walk (one statement per row, as a
//   caller that keeps no statement open between rows and reads no rows ahead must make it);
// - an edit-update of one row and an add, each its own transaction;
// - QueryRows of 10,000 rows of four columns.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/manual_timing.h"
#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"

namespace {

constexpr int kRows = 100000;

VARIANT text(const std::string& s) { return qv::projectdb::textVariant(s.c_str()); }
VARIANT number(long n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(n);
    return v;
}

std::string keyOf(long i) { return "K" + std::to_string(100000 + i); }

// The file, made once per run.
struct BenchFile {
    std::string dir;
    std::string path;
    BenchFile() {
        char pattern[] = "/tmp/qvbench-pdb-XXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/qv_elec.qv";
        CProjectDatabase db;
        db.CreateDatabase(path.c_str());
        bool inUse = false;
        db.Open(path.c_str(), inUse);
        auto T = [](const char* s) { return qv::projectdb::textVariant(s); };
        VARIANT f, e;
        f.vt = VT_BOOL;
        f.boolVal = VARIANT_FALSE;
        VARIANT t = f;
        t.boolVal = VARIANT_TRUE;
        VARIANT defs = qv::projectdb::makeArray(
            {T("*RTLB*"), T("ixBench"), T("LONG"), f, e, T("I"), t, t, T("*RTLE*"),
             T("*RTLB*"), T("sKey"), T("TEXT"), number(20), f, e, T("A"), t, T("*RTLE*"),
             T("*RTLB*"), T("iGroup"), T("LONG"), f, e, T("A"), T("*RTLE*"),
             T("*RTLB*"), T("sName"), T("TEXT"), number(50), f, e, T("*RTLE*"),
             T("*RTLB*"), T("dValue"), T("REAL"), f, e, T("*RTLE*"),
             T("*RTLB*"), T("bFlag"), T("BOOL"), f, e, T("*RTLE*")});
        db.CreateTable("tblBench", defs);
        db.Close();
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO tblBench(sKey, iGroup, sName, dValue, bFlag) VALUES (?,?,?,?,?)", -1,
                           &ins, nullptr);
        for (long i = 0; i < kRows; ++i) {
            std::string key = keyOf((i * 7919) % kRows);
            std::string name = "name of row " + std::to_string(i);
            sqlite3_bind_text(ins, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, static_cast<int>(i % 1000));
            sqlite3_bind_text(ins, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, i * 0.5);
            sqlite3_bind_int(ins, 5, i % 2 ? -1 : 0);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    ~BenchFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

struct Ours {
    CProjectDatabase db;
    Ours() {
        bool inUse = false;
        db.Open(benchFile().path.c_str(), inUse);
    }
    ~Ours() { db.Close(); }
};

struct Plain {
    sqlite3* db = nullptr;
    Plain() { sqlite3_open_v2(benchFile().path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr); }
    ~Plain() { sqlite3_close_v2(db); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        return s;
    }
};

// What a plain reader keeps of a row: the values of its six columns.
struct PlainRow {
    long ix = 0;
    std::string key;
    long group = 0;
    std::string name;
    double value = 0;
    bool flag = false;
};

void readRow(sqlite3_stmt* s, PlainRow& r) {
    r.ix = sqlite3_column_int(s, 0);
    r.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    r.group = sqlite3_column_int(s, 2);
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    r.value = sqlite3_column_double(s, 4);
    r.flag = sqlite3_column_int(s, 5) != 0;
}

constexpr const char* kColumns = "SELECT ixBench, sKey, iGroup, sName, dValue, bFlag FROM tblBench ";

// --- seek ---------------------------------------------------------------------------------------

void BM_Seek_ProjectDatabase(benchmark::State& state) {
    Ours o;
    o.db.OpenTable("tblBench", "sKey");
    VARIANT row;
    long i = 0;
    for (auto _ : state) {
        bool found = o.db.Seek(text(keyOf((i++ * 31) % kRows)), row);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Seek_ProjectDatabase);

void BM_Seek_PlainSqlite(benchmark::State& state) {
    Plain p;
    sqlite3_stmt* s = p.prepare((std::string(kColumns) + "WHERE sKey = ?").c_str());
    PlainRow r;
    long i = 0;
    for (auto _ : state) {
        std::string key = keyOf((i++ * 31) % kRows);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) readRow(s, r);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(r);
    }
    sqlite3_finalize(s);
}
BENCHMARK(BM_Seek_PlainSqlite);

// --- walk ---------------------------------------------------------------------------------------

// Walks of three lengths, so that the time per step shows whether the walk stays linear.
void walkLengths(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void countSteps(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// One walk of the object over the first steps rows (kept out of line, so that callgrind can count
// it alone: --toggle-collect='*walkOurs*').
[[gnu::noinline]] void walkOurs(Ours& o, VARIANT& row, long steps) {
    o.db.OpenTable("tblBench", "iGroup");
    o.db.MoveFirst(row);
    for (long k = 1; k < steps; ++k) o.db.Move(1, row);
    benchmark::DoNotOptimize(row);
}

void BM_Walk_ProjectDatabase(benchmark::State& state) {
    Ours o;
    VARIANT row;
    for (auto _ : state) walkOurs(o, row, state.range(0));
    countSteps(state);
}
BENCHMARK(BM_Walk_ProjectDatabase)->Apply(walkLengths);

void BM_Walk_PlainSqlite(benchmark::State& state) {
    Plain p;
    sqlite3_stmt* first = p.prepare((std::string(kColumns) + "ORDER BY iGroup, rowid LIMIT 1").c_str());
    // The next row: a later rowid within the same group, else the first row of a later group.
    sqlite3_stmt* same = p.prepare(
        (std::string(kColumns) + "WHERE iGroup = ? AND rowid > ? ORDER BY rowid LIMIT 1").c_str());
    sqlite3_stmt* later = p.prepare((std::string(kColumns) + "WHERE iGroup > ? ORDER BY iGroup, rowid LIMIT 1").c_str());
    PlainRow r;
    for (auto _ : state) {
        if (sqlite3_step(first) == SQLITE_ROW) readRow(first, r);
        sqlite3_reset(first);
        for (long k = 1; k < state.range(0); ++k) {
            sqlite3_bind_int64(same, 1, r.group);
            sqlite3_bind_int64(same, 2, r.ix);
            bool found = sqlite3_step(same) == SQLITE_ROW;
            if (found) readRow(same, r);
            sqlite3_reset(same);
            if (found) continue;
            sqlite3_bind_int64(later, 1, r.group);
            if (sqlite3_step(later) == SQLITE_ROW) readRow(later, r);
            sqlite3_reset(later);
        }
        benchmark::DoNotOptimize(r);
    }
    for (sqlite3_stmt* s : {first, same, later}) sqlite3_finalize(s);
    countSteps(state);
}
BENCHMARK(BM_Walk_PlainSqlite)->Apply(walkLengths);

// The plain walk: one statement over the same rows in the same order.
struct PlainWalk {
    Plain p;
    sqlite3_stmt* all = p.prepare((std::string(kColumns) + "ORDER BY iGroup, rowid LIMIT ?").c_str());
    PlainRow r;
    PlainWalk() = default;
    PlainWalk(const PlainWalk&) = delete;
    PlainWalk& operator=(const PlainWalk&) = delete;
    ~PlainWalk() { sqlite3_finalize(all); }
};

[[gnu::noinline]] void walkPlain(PlainWalk& w, long steps) {
    sqlite3_bind_int64(w.all, 1, steps);
    while (sqlite3_step(w.all) == SQLITE_ROW) readRow(w.all, w.r);
    sqlite3_reset(w.all);
    benchmark::DoNotOptimize(w.r);
}

void BM_Walk_PlainSqliteOneStatement(benchmark::State& state) {
    PlainWalk w;
    for (auto _ : state) walkPlain(w, state.range(0));
    countSteps(state);
}
BENCHMARK(BM_Walk_PlainSqliteOneStatement)->Apply(walkLengths);

// The object's walk and the plain statement in turn within each iteration, so that the machine's
// load, which drifts over a run, weighs on both alike: "walk_vs_plain" is the ratio of their
// processor times (the thread's), "walk_us" and "plain_us" the times per step.
void BM_WalkThenPlainStatement(benchmark::State& state) {
    Ours o;
    VARIANT row;
    PlainWalk w;
    const long steps = state.range(0);
    walkOurs(o, row, steps);
    walkPlain(w, steps);
    double ours = 0, plain = 0;
    timedInTurn(state, [&] { walkOurs(o, row, steps); }, [&] { walkPlain(w, steps); }, ours, plain);
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(steps);
    state.counters["walk_us"] = ours * 1e6 / n;
    state.counters["plain_us"] = plain * 1e6 / n;
    state.counters["walk_vs_plain"] = ours / plain;
}
BENCHMARK(BM_WalkThenPlainStatement)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- edit and add -------------------------------------------------------------------------------

void BM_EditUpdate_ProjectDatabase(benchmark::State& state) {
    Ours o;
    o.db.OpenTable("tblBench", "ixBench");
    VARIANT row;
    o.db.Seek(number(50), row);
    long i = 0;
    for (auto _ : state) {
        VARIANT values = qv::projectdb::makeArray({text("sName"), text("edited " + std::to_string(i++))});
        bool ok = o.db.EditRecord(values, row);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_EditUpdate_ProjectDatabase)->Unit(benchmark::kMicrosecond);

// One plain write: its own transaction, then the row read back, as the object returns it.
struct PlainWrite {
    Plain& p;
    sqlite3_stmt* begin;
    sqlite3_stmt* commit;
    sqlite3_stmt* read;
    explicit PlainWrite(Plain& plain)
        : p(plain), begin(plain.prepare("BEGIN IMMEDIATE")), commit(plain.prepare("COMMIT")),
          read(plain.prepare((std::string(kColumns) + "WHERE rowid = ?").c_str())) {}
    ~PlainWrite() {
        for (sqlite3_stmt* s : {begin, commit, read}) sqlite3_finalize(s);
    }
    // write runs the statement and answers the rowid of the row it wrote.
    template <typename Write>
    void run(Write write, PlainRow& r) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_int64 id = write();
        sqlite3_step(commit);
        sqlite3_reset(commit);
        sqlite3_bind_int64(read, 1, id);
        if (sqlite3_step(read) == SQLITE_ROW) readRow(read, r);
        sqlite3_reset(read);
    }
};

void BM_EditUpdate_PlainSqlite(benchmark::State& state) {
    Plain p;
    PlainWrite w(p);
    sqlite3_stmt* update = p.prepare("UPDATE tblBench SET sName = ? WHERE rowid = ?");
    PlainRow r;
    long i = 0;
    for (auto _ : state) {
        std::string name = "edited " + std::to_string(i++);
        w.run([&] {
            sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(update, 2, 51);
            sqlite3_step(update);
            sqlite3_reset(update);
            return sqlite3_int64{51};
        }, r);
        benchmark::DoNotOptimize(r);
    }
    sqlite3_finalize(update);
}
BENCHMARK(BM_EditUpdate_PlainSqlite)->Unit(benchmark::kMicrosecond);

void BM_Add_ProjectDatabase(benchmark::State& state) {
    Ours o;
    o.db.OpenTable("tblBench", "ixBench");
    VARIANT row;
    static long i = 0;  // keys stay unique across the runs of this function
    for (auto _ : state) {
        VARIANT values = qv::projectdb::makeArray(
            {text("sKey"), text("A" + std::to_string(i)), text("iGroup"), number(i % 1000), text("sName"),
             text("added"), text("dValue"), number(i)});
        ++i;
        bool ok = o.db.AddNewRecord(values, false, row);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_Add_ProjectDatabase)->Unit(benchmark::kMicrosecond);

void BM_Add_PlainSqlite(benchmark::State& state) {
    Plain p;
    PlainWrite w(p);
    sqlite3_stmt* insert = p.prepare("INSERT INTO tblBench(sKey, iGroup, sName, dValue) VALUES (?,?,?,?)");
    PlainRow r;
    static long i = 0;
    for (auto _ : state) {
        std::string key = "P" + std::to_string(i);
        w.run([&] {
            sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, static_cast<int>(i % 1000));
            sqlite3_bind_text(insert, 3, "added", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 4, static_cast<double>(i));
            sqlite3_step(insert);
            sqlite3_reset(insert);
            return sqlite3_last_insert_rowid(p.db);
        }, r);
        ++i;
        benchmark::DoNotOptimize(r);
    }
    sqlite3_finalize(insert);
}
BENCHMARK(BM_Add_PlainSqlite)->Unit(benchmark::kMicrosecond);

// --- query --------------------------------------------------------------------------------------

constexpr const char* kQuery = "SELECT ixBench, sKey, iGroup, dValue FROM tblBench WHERE ixBench <= 10000";

void BM_QueryRows10k_ProjectDatabase(benchmark::State& state) {
    Ours o;
    for (auto _ : state) {
        VARIANT rows;
        bool ok = o.db.QueryRows(kQuery, rows);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_QueryRows10k_ProjectDatabase)->Unit(benchmark::kMillisecond);

void BM_QueryRows10k_PlainSqlite(benchmark::State& state) {
    Plain p;
    struct Row {
        long ix;
        std::string key;
        long group;
        double value;
    };
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(p.db, kQuery, -1, &s, nullptr);
        std::vector<Row> rows;
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int(s, 0), reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                            sqlite3_column_int(s, 2), sqlite3_column_double(s, 3)});
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_QueryRows10k_PlainSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
