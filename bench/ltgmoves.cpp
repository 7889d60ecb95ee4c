// Moving and copying one lighting group in drawings of 10,000 and 100,000 entities (ten groups
// of 20 vertices with their rows, ten rooms, the rest lines): what each edit costs besides the
// group's own work, the check whether the group is a copy and the look-up of the room it lies in.
// The plain side moves a host polyline of the same 20 vertices with the host's MOVE and writes
// the rows a group's save writes (its 20 boundary rows and its row, room included) with sqlite3
// prepared statements in one transaction on the same file.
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
#include "database/tables/project_schema.h"
#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "host/application.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/edit.h"

namespace {

using bench::check;

constexpr int kGroups = 10;
constexpr int kVertices = 20;

struct World {
    std::string file;
    AcApDocument* document = nullptr;
    AcDbObjectId group;     // the group that is moved and copied
    AcDbObjectId polyline;  // the plain side's entity
};

// The rows of the groups, through the drawing's project database: each group row with its
// boundary rows (the save updates them in place).
void addGroupRows() {
    CString groups = "insert into tblLtgGroup (ixLtgGroup, sName, iNumber, bSubtractAreaFromRoom) values ";
    CString vertices = "insert into tblLtgGroupBoundary (ixLtgGroup, iNumber, dX, dY) values ";
    for (int g = 1; g <= kGroups; ++g) {
        const std::string ix = std::to_string(g);
        groups += CString(g > 1 ? ", (" : "(") + ix.c_str() + ", 'G" + ix.c_str() + "', " + ix.c_str() + ", 0)";
        for (int v = 0; v < kVertices; ++v)
            vertices += CString(g > 1 || v > 0 ? ", (" : "(") + ix.c_str() + ", " +
                        std::to_string(v).c_str() + ", 0, 0)";
    }
    CProjectDatabase* project = getApplication()->GetProjectDatabase();
    if (project == nullptr || !project->Execute(groups) || !project->Execute(vertices))
        throw std::runtime_error("the group rows");
}

AcGePoint2d vertex(int g, int v) {
    return AcGePoint2d(g * 1000.0 + (v % 2 ? 40.0 : 0.0) + v * 10.0, (v / 2) * 7.0);
}

World& worldOf(int entities) {
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& slot = worlds[entities];
    if (slot)
        return *slot;
    slot = std::make_unique<World>();
    World& w = *slot;
    auto folder = std::filesystem::temp_directory_path() /
                  ("qv_bench_ltgmoves_" + std::to_string(getpid()) + "_" + std::to_string(entities));
    std::filesystem::create_directories(folder);
    w.file = (folder / "qv_elec.qv").string();
    CString error;
    if (!qv::schema::createProjectDatabase(w.file.c_str(), error))
        throw std::runtime_error(error.GetString());

    if (getApplication() == nullptr)
        createApplication();
    w.document = acDocManager->createDocument((folder / "plan.qvd").string(),
                                              std::make_unique<AcDbDatabase>());
    acDocManager->activateDocument(w.document);
    acDocManager->lockDocument(w.document);
    getApplication()->GetCurrentDrawing()->Connect(false);
    addGroupRows();
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, w.document->database()->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        throw std::runtime_error("model space");
    for (int r = 0; r < kGroups; ++r) {
        auto* room = new elecRoom();
        room->setIndex(r + 1);
        double x = r * 1000.0 - 100;
        for (AcGePoint2d p : {AcGePoint2d(x, -100), AcGePoint2d(x + 900, -100),
                              AcGePoint2d(x + 900, 300), AcGePoint2d(x, 300)})
            room->outlineForWrite().append(p);
        ms->appendAcDbEntity(room);
        room->close();
    }
    for (int g = 1; g <= kGroups; ++g) {
        auto* group = new ltgGroup();
        group->setIndex(g);
        for (int v = 0; v < kVertices; ++v) group->outlineForWrite().append(vertex(g, v));
        group->setTextHeight(6);
        group->setLabelLocation(AcGePoint2d(g * 1000.0, 200));
        AcDbObjectId id;
        ms->appendAcDbEntity(id, group);
        group->close();
        if (g == kGroups / 2)
            w.group = id;
    }
    auto* polyline = new AcDbPolyline();
    for (int v = 0; v < kVertices; ++v) polyline->addVertexAt(v, vertex(kGroups / 2, v));
    ms->appendAcDbEntity(w.polyline, polyline);
    polyline->close();
    for (int i = 2 * kGroups + 1; i < entities; ++i) {
        double x = (i % 300) * 40.0, y = 1000.0 + (i / 300) * 10.0;
        auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 30, y, 0));
        ms->appendAcDbEntity(line);
        line->close();
    }
    ms->close();
    // The drawing as after its first edit.
    qv::edit::move({w.group}, AcGeVector3d(0, 0, 0));
    return w;
}

// One move of the group, back and forth by a foot: its transform, its rows written, its room
// assigned again.
void BM_MoveLightingGroup(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    acDocManager->activateDocument(w.document);
    double dx = 12.0;
    for (auto _ : state) {
        qv::edit::Result result = qv::edit::move({w.group}, AcGeVector3d(dx, 0, 0));
        if (result.changed != 1)
            state.SkipWithError("the group did not move");
        dx = -dx;
    }
    state.counters["entities"] = static_cast<double>(state.range(0));
}

// One copy of the group beside it: the copy is made, added and moved, and writes nothing. The
// drawing grows by one group per iteration.
void BM_CopyLightingGroup(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    acDocManager->activateDocument(w.document);
    for (auto _ : state) {
        qv::edit::Result result = qv::edit::copy({w.group}, AcGeVector3d(0, 500, 0));
        if (result.copies.size() != 1)
            state.SkipWithError("no copy");
    }
    state.counters["entities"] = static_cast<double>(state.range(0));
}

// The plain side of a move: the host's MOVE of a polyline of the same vertices, then the group's
// rows written with prepared statements in one transaction.
void BM_PlainMoveAndRowWrites(benchmark::State& state) {
    World& w = worldOf(static_cast<int>(state.range(0)));
    acDocManager->activateDocument(w.document);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(w.file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db,
          "open");
    sqlite3_stmt* vertexRow = nullptr;
    sqlite3_stmt* groupRow = nullptr;
    check(sqlite3_prepare_v2(db,
                             "update tblLtgGroupBoundary set dX = ?, dY = ? "
                             "where ixLtgGroup = ? and iNumber = ?",
                             -1, &vertexRow, nullptr),
          db, "p1");
    check(sqlite3_prepare_v2(db,
                             "update tblLtgGroup set dArea = ?, dLabelX = ?, dLabelY = ?, "
                             "ixRoomL = ? where ixLtgGroup = ?",
                             -1, &groupRow, nullptr),
          db, "p2");
    const int g = kGroups / 2;
    double dx = 12.0, shift = 0.0;
    for (auto _ : state) {
        qv::edit::move({w.polyline}, AcGeVector3d(dx, 0, 0));
        shift += dx;
        dx = -dx;
        check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        for (int v = 0; v < kVertices; ++v) {
            AcGePoint2d p = vertex(g, v);
            sqlite3_bind_double(vertexRow, 1, p.x + shift);
            sqlite3_bind_double(vertexRow, 2, p.y);
            sqlite3_bind_int(vertexRow, 3, g);
            sqlite3_bind_int(vertexRow, 4, v);
            sqlite3_step(vertexRow);
            sqlite3_reset(vertexRow);
        }
        sqlite3_bind_double(groupRow, 1, 1234.5);
        sqlite3_bind_double(groupRow, 2, g * 1000.0 + shift);
        sqlite3_bind_double(groupRow, 3, 200.0);
        sqlite3_bind_int(groupRow, 4, g);
        sqlite3_bind_int(groupRow, 5, g);
        sqlite3_step(groupRow);
        sqlite3_reset(groupRow);
        check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_finalize(vertexRow);
    sqlite3_finalize(groupRow);
    sqlite3_close(db);
    state.counters["entities"] = static_cast<double>(state.range(0));
}

struct Registration {
    Registration() {
        qv::db::registerHostClasses();
        elecRoom::rxInit();
        ltgGroup::rxInit();
    }
} g_registration;

}  // namespace

BENCHMARK(BM_MoveLightingGroup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMoveAndRowWrites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLightingGroup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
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
