// Lighting groups and raceways over large drawings:
// - the reload of every lighting group at document creation (the model-space walk of the
//   document-created reactor), for 250 and 1,000 groups of 20 vertices, and the save of every
//   group by the alignment reset, for 100 and 1,000 groups, against plain sqlite3 doing the row reads and writes those
//   need on the same file (per group: its row by key and its boundary rows in vertex order;
//   per vertex a seek and an update, per group an update of its row and the delete of surplus
//   boundary rows, all in one transaction as the reset writes them);
// - the plot of 10,000 raceway runs (cable trays and conduits, ten hangers each, one in ten a
//   riser) to SVG, per run and per plotted primitive.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/plain_rows.h"
#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "database/tables/project_schema.h"
#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "entities/raceway.h"
#include "host/application.h"
#include "platform/dao/daoengine.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/plot.h"

namespace {

using bench::check;

constexpr int kVertices = 20;

// A project folder with its database (groups rows and their boundary rows) and a drawing of
// the same groups, connected to it through the application object.
struct World {
    std::filesystem::path folder;
    std::string file;
    AcApDocument* document = nullptr;
    int groups = 0;
};

void fillDatabase(const std::string& file, int groups) {
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int g = 1; g <= groups; ++g) {
        std::string sql =
            "insert into tblLtgGroup (ixLtgGroup, sName, iNumber, bSubtractAreaFromRoom) values (" +
            std::to_string(g) + ", 'Group " + std::to_string(g) + "', " + std::to_string(g) +
            ", 0)";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "group");
        for (int v = 0; v < kVertices; ++v) {
            sql = "insert into tblLtgGroupBoundary (ixLtgGroup, iNumber, dX, dY) values (" +
                  std::to_string(g) + ", " + std::to_string(v) + ", " +
                  std::to_string(g * 100.0 + v) + ", " + std::to_string(v * 7.0) + ")";
            check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "vertex");
        }
    }
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

World& worldOf(int groups) {
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& slot = worlds[groups];
    if (slot)
        return *slot;
    slot = std::make_unique<World>();
    World& w = *slot;
    w.groups = groups;
    w.folder = std::filesystem::temp_directory_path() /
               ("qv_bench_ltg_" + std::to_string(getpid()) + "_" + std::to_string(groups));
    std::filesystem::create_directories(w.folder);
    w.file = (w.folder / "qv_elec.qv").string();
    CString error;
    if (!qv::schema::createProjectDatabase(w.file.c_str(), error))
        throw std::runtime_error(error.GetString());
    fillDatabase(w.file, groups);

    if (getApplication() == nullptr)
        createApplication();
    w.document = acDocManager->createDocument((w.folder / "plan.qvd").string(),
                                              std::make_unique<AcDbDatabase>());
    acDocManager->activateDocument(w.document);
    acDocManager->lockDocument(w.document);
    getApplication()->GetCurrentDrawing()->Connect(false);
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, w.document->database()->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        throw std::runtime_error("model space");
    for (int g = 1; g <= groups; ++g) {
        auto* group = new ltgGroup();
        group->setIndex(g);
        // Every other group differs from its rows, so that half the reload rewrites outlines.
        double shift = g % 2 ? 0.0 : 1.0;
        for (int v = 0; v < kVertices; ++v)
            group->outlineForWrite().append(AcGePoint2d(g * 100.0 + v + shift, v * 7.0));
        group->setTextHeight(6);
        group->setLabelLocation(AcGePoint2d(g * 100.0, 200));
        ms->appendAcDbEntity(group);
        group->close();
    }
    // Rooms along the groups, for the room assignment of the groups that moved.
    for (int r = 0; r < groups / 10; ++r) {
        auto* room = new elecRoom();
        room->setIndex(r + 1);
        double x = r * 1000.0 + 50;
        for (AcGePoint2d p : {AcGePoint2d(x, -10), AcGePoint2d(x + 1000, -10),
                              AcGePoint2d(x + 1000, 300), AcGePoint2d(x, 300)})
            room->outlineForWrite().append(p);
        ms->appendAcDbEntity(room);
        room->close();
    }
    ms->close();
    return w;
}

void useWorld(World& w) {
    acDocManager->activateDocument(w.document);
}

void setCounters(benchmark::State& state, int groups) {
    state.counters["groups"] = groups;
    state.counters["us_per_vertex"] = benchmark::Counter(
        static_cast<double>(groups) * kVertices / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReloadGroupsAtDocumentCreation(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    useWorld(w);
    for (auto _ : state) {
        reloadLightingGroupsFromDatabase(w.document->database());
    }
    setCounters(state, w.groups);
}

// Every group moved away from its rows before each reload: each takes its outline, label and
// leader from the rows and has its room assigned again.
void BM_ReloadMovedGroups(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    useWorld(w);
    for (auto _ : state) {
        state.PauseTiming();
        forEachOriginalLightingGroup(
            AcDb::kForWrite,
            [](ltgGroup* group) {
                for (AcGePoint2d& p : group->outlineForWrite()) p.x += 0.5;
            },
            w.document->database());
        state.ResumeTiming();
        reloadLightingGroupsFromDatabase(w.document->database());
    }
    setCounters(state, w.groups);
}

void BM_ResetAlignSavesGroups(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    useWorld(w);
    for (auto _ : state) getApplication()->ResetAlignment();
    setCounters(state, w.groups);
}

// The reads of the reload: each group's row by key, then its boundary rows in vertex order,
// one prepared statement each, run per group.
void BM_PlainReadsOfTheReload(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(w.file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db,
          "open");
    sqlite3_stmt* group = nullptr;
    sqlite3_stmt* boundary = nullptr;
    check(sqlite3_prepare_v2(db, "select * from tblLtgGroup where ixLtgGroup = ?", -1, &group,
                             nullptr),
          db, "p1");
    check(sqlite3_prepare_v2(
              db,
              "select ixLtgGroupBoundary, ixLtgGroup, iNumber, dX, dY from tblLtgGroupBoundary "
              "where ixLtgGroup = ? order by iNumber",
              -1, &boundary, nullptr),
          db, "p2");
    double sum = 0;
    for (auto _ : state) {
        for (int g = 1; g <= w.groups; ++g) {
            sqlite3_bind_int(group, 1, g);
            while (sqlite3_step(group) == SQLITE_ROW) sum += sqlite3_column_double(group, 5);
            sqlite3_reset(group);
            sqlite3_bind_int(boundary, 1, g);
            while (sqlite3_step(boundary) == SQLITE_ROW)
                sum += sqlite3_column_double(boundary, 3) + sqlite3_column_double(boundary, 4);
            sqlite3_reset(boundary);
        }
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(group);
    sqlite3_finalize(boundary);
    sqlite3_close(db);
    setCounters(state, w.groups);
}

// The writes of the reset, in one transaction: per vertex a seek of its boundary row and an
// update of its point, per group an update of its row and the delete of surplus rows.
void BM_PlainWritesOfTheReset(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(w.file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db,
          "open");
    sqlite3_stmt* seek = nullptr;
    sqlite3_stmt* vertex = nullptr;
    sqlite3_stmt* group = nullptr;
    sqlite3_stmt* surplus = nullptr;
    check(sqlite3_prepare_v2(
              db,
              "select ixLtgGroupBoundary, ixLtgGroup, iNumber, dX, dY from tblLtgGroupBoundary "
              "where ixLtgGroup = ? and iNumber = ?",
              -1, &seek, nullptr),
          db, "p1");
    check(sqlite3_prepare_v2(
              db, "update tblLtgGroupBoundary set dX = ?, dY = ? where ixLtgGroupBoundary = ?", -1,
              &vertex, nullptr),
          db, "p2");
    check(sqlite3_prepare_v2(
              db,
              "update tblLtgGroup set dArea = ?, dLabelX = ?, dLabelY = ?, dLeaderEndX = NULL, "
              "dLeaderEndY = NULL, dLeaderKinkX = NULL, dLeaderKinkY = NULL, dLength = NULL "
              "where ixLtgGroup = ?",
              -1, &group, nullptr),
          db, "p3");
    check(sqlite3_prepare_v2(
              db, "delete from tblLtgGroupBoundary where ixLtgGroup = ? and iNumber >= ?", -1,
              &surplus, nullptr),
          db, "p4");
    for (auto _ : state) {
        check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        for (int g = 1; g <= w.groups; ++g) {
            for (int v = 0; v < kVertices; ++v) {
                sqlite3_bind_int(seek, 1, g);
                sqlite3_bind_int(seek, 2, v);
                sqlite3_int64 key = 0;
                if (sqlite3_step(seek) == SQLITE_ROW)
                    key = sqlite3_column_int64(seek, 0);
                sqlite3_reset(seek);
                sqlite3_bind_double(vertex, 1, g * 100.0 + v);
                sqlite3_bind_double(vertex, 2, v * 7.0);
                sqlite3_bind_int64(vertex, 3, key);
                sqlite3_step(vertex);
                sqlite3_reset(vertex);
            }
            sqlite3_bind_double(group, 1, 12.5);
            sqlite3_bind_double(group, 2, g * 100.0);
            sqlite3_bind_double(group, 3, 200.0);
            sqlite3_bind_int(group, 4, g);
            sqlite3_step(group);
            sqlite3_reset(group);
            sqlite3_bind_int(surplus, 1, g);
            sqlite3_bind_int(surplus, 2, kVertices);
            sqlite3_step(surplus);
            sqlite3_reset(surplus);
        }
        check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    }
    for (sqlite3_stmt* s : {seek, vertex, group, surplus}) sqlite3_finalize(s);
    sqlite3_close(db);
    setCounters(state, w.groups);
}

// --- raceway plot
// ---------------------------------------------------------------------------------

std::unique_ptr<AcDbDatabase> raceways(int count) {
    auto db = std::make_unique<AcDbDatabase>(true, true);
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        double x = (i % 100) * 150.0, y = (i / 100) * 40.0;
        RacewayCenterline* run = i % 2 ? static_cast<RacewayCenterline*>(new ElecConduit())
                                       : static_cast<RacewayCenterline*>(new ElecCableTray());
        bool riser = i % 10 == 9;
        run->setStartPoint(AcGePoint3d(x, y, 96), true);
        run->setEndPoint(riser ? AcGePoint3d(x, y, 240) : AcGePoint3d(x + 120, y + 10, 108), true);
        for (int h = 0; h < 10; ++h)
            run->addHangerDistance(h % 3 == 2 ? -(6.0 + 11 * h) : 6.0 + 11 * h);
        ms->appendAcDbEntity(run);
        run->close();
    }
    ms->close();
    return db;
}

void BM_PlotRaceways(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    static std::unique_ptr<AcDbDatabase> db = raceways(count);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("qv_bench_raceways_" + std::to_string(getpid()) + ".svg"))
                           .string();
    std::size_t primitives = 0;
    qv::plot::plotItems(db.get(), [&](const qv::plot::Item&) { ++primitives; });
    for (auto _ : state) {
        std::string error;
        if (!qv::plot::writeSvg(db.get(), path, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["runs"] = count;
    state.counters["primitives"] = static_cast<double>(primitives);
    state.counters["us_per_run"] = benchmark::Counter(
        static_cast<double>(count) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["us_per_primitive"] = benchmark::Counter(
        static_cast<double>(primitives) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

struct Registration {
    Registration() {
        qv::db::registerHostClasses();
        elecRoom::rxInit();
        ElecCableTray::rxInit();
        ElecConduit::rxInit();
        ltgGroup::rxInit();
    }
} g_registration;

}  // namespace

BENCHMARK(BM_ReloadGroupsAtDocumentCreation)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadMovedGroups)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadsOfTheReload)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetAlignSavesGroups)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWritesOfTheReset)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotRaceways)->Arg(10000)->Unit(benchmark::kMillisecond);
// The drawings go before the program's statics: their entities' classes and the application
// object they reach are gone by then.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    acDocManager->destroyAllDocuments();
    deleteApplication();
    return 0;
}
