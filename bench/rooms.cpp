// Rooms over a drawing of many entities:
//
// - UpdateDevicesInRoom: "qv_elec-room-updateDevicesInRoom" for one room of a drawing with 1,000
//   and 10,000 tagged device blocks (none inside the room, so that no assignment statement runs),
//   against a connected project
//   database. Its walk part is the call's time less the release of the room's devices that
//   starts it (measured on its own in the same run, "release_ms");
// - FindRoom: "qv_elec-findRoom" without a list, in a drawing of 1,000 rooms and 1,000 or 10,000
//   entities in all (the device blocks added first), the point in the room added last, so that
//   the walk goes through the whole of model space;
// - RoomArea: the area of a room of 100,000 and 1,000,000 vertices against the plain shoelace
//   sum over its outline;
// - PlainWalk: the same model spaces walked by opening each entity for read and closing it.
//
// Both functions run through the host's LISP call, as the LISP layer calls them. "per_entity" is
// the time per entity of model space (flat when the cost grows linearly); "vs_plain_walk" is the
// time over a plain walk of the same model space measured in the same run (the goal: 2 or less).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "database/tables/project_schema.h"
#include "entities/elecRoom.h"
#include "host/application.h"
#include "host/lisp_table.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One drawing with its project, kept for the whole run.
struct Drawing {
    fs::path folder;
    AcApDocument* document = nullptr;
    AcDbDatabase* db = nullptr;
    AcDbObjectId lastRoom;
    std::unique_ptr<qv::lisp::Interpreter> lisp;
};

AcDbObjectId append(AcDbDatabase* db, AcDbEntity* entity) {
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* model = nullptr;
    table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
    table->close();
    AcDbObjectId id;
    model->appendAcDbEntity(id, entity);
    model->close();
    entity->close();
    return id;
}

AcDbObjectId addRoom(AcDbDatabase* db, int index, double x, double y) {
    auto* room = new elecRoom();
    room->setIndex(index);
    for (AcGePoint2d p : {AcGePoint2d(x, y), AcGePoint2d(x + 100, y), AcGePoint2d(x + 100, y + 100),
                          AcGePoint2d(x, y + 100)})
        room->outlineForWrite().append(p);
    return append(db, room);
}

AcDbObjectId deviceBlock(AcDbDatabase* db) {
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForWrite);
    AcDbObjectId id;
    if (table->getAt("DEVICE", id) != Acad::eOk) {
        auto* record = new AcDbBlockTableRecord();
        record->setName("DEVICE");
        table->add(id, record);
        auto* line = new AcDbLine(AcGePoint3d(-1, 0, 0), AcGePoint3d(1, 0, 0));
        record->appendAcDbEntity(line);
        line->close();
        record->close();
        AcDbRegAppTable* apps = nullptr;
        db->getRegAppTable(apps, AcDb::kForWrite);
        auto* app = new AcDbRegAppTableRecord();
        app->setName("QUORVANE");
        apps->add(app);
        app->close();
        apps->close();
    }
    table->close();
    return id;
}

// Light fixture blocks, the first inside ones of them in the room at (0, 0)-(100, 100).
void addDevices(AcDbDatabase* db, int count, int inside = 0) {
    AcDbObjectId block = deviceBlock(db);
    for (int i = 0; i < count; ++i) {
        bool in = i < inside;
        AcGePoint3d at =
            in ? AcGePoint3d(10 + i % 80, 50, 0) : AcGePoint3d(200 + i % 500, 200 + i / 500, 0);
        auto* ref = new AcDbBlockReference(at, block);
        resbuf* xdata =
            acutBuildList(AcDb::kDxfRegAppName, "QUORVANE", AcDb::kDxfXdAsciiString, "LIGHT",
                          AcDb::kDxfXdAsciiString, "YES", AcDb::kDxfXdAsciiString, "ixLtgL",
                          AcDb::kDxfXdInteger32, static_cast<long>(i + 1), 0);
        ref->setXData(xdata);
        acutRelRb(xdata);
        append(db, ref);
    }
}

std::map<std::string, std::unique_ptr<Drawing>>& drawings() {
    static std::map<std::string, std::unique_ptr<Drawing>> all;
    return all;
}

// A drawing of its own project folder; build fills its model space once.
Drawing& drawing(const std::string& name, void (*build)(Drawing&)) {
    auto& slot = drawings()[name];
    if (slot) {
        acDocManager->activateDocument(slot->document);
        return *slot;
    }
    slot = std::make_unique<Drawing>();
    Drawing& d = *slot;
    d.folder = fs::temp_directory_path() / ("qv-bench-rooms-" + std::to_string(::getpid())) / name;
    fs::create_directories(d.folder);
    CString error;
    qv::schema::createProjectDatabase((d.folder / "qv_elec.qv").c_str(), error);
    if (getApplication() == nullptr)
        createApplication();
    d.document = acDocManager->createDocument((d.folder / "plan.qvd").string(),
                                              std::make_unique<AcDbDatabase>());
    d.db = d.document->database();
    getApplication()->GetCurrentDrawing()->Connect(false);
    acDocManager->lockDocument(d.document);
    build(d);
    acDocManager->unlockDocument(d.document);
    registerMainLispTable();
    return d;
}

// Calls a registered function with the arguments; the time of the call.
double timeCall(const char* name, resbuf* args) {
    auto function = qv::lisp::findExternal(name);
    auto start = Clock::now();
    qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*function, args);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    acutRelRb(outcome.result);
    return seconds;
}

// Opens each entity of model space for read and closes it.
double plainWalk(AcDbDatabase* db) {
    auto start = Clock::now();
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* model = nullptr;
    table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
    table->close();
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it);
    long opened = 0;
    for (; !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) == Acad::eOk) {
            ++opened;
            entity->close();
        }
    }
    delete it;
    model->close();
    benchmark::DoNotOptimize(opened);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The release of the room's devices (seven statements and their alignment-point look-ups), as
// the call does it first, under the same document lock.
double timeRelease(Drawing& d) {
    acDocManager->lockDocument(d.document);
    AcDbObjectPointer<elecRoom> room(d.lastRoom, AcDb::kForRead);
    auto start = Clock::now();
    room->releaseDevices();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    acDocManager->unlockDocument(d.document);
    return seconds;
}

void report(benchmark::State& state, double total, double walk, int entities) {
    state.counters["per_entity"] = benchmark::Counter(
        total / static_cast<double>(entities) / static_cast<double>(state.iterations()) * 1e9);
    state.counters["vs_plain_walk"] = total / walk;
}

void updateDevicesInRoom(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    static int built = 0;
    built = devices;
    Drawing& d = drawing("devices" + std::to_string(devices), [](Drawing& dr) {
        dr.lastRoom = addRoom(dr.db, 101, 0, 0);
        addDevices(dr.db, built);
    });
    d.lisp = std::make_unique<qv::lisp::Interpreter>();
    d.lisp->evaluate("(defun util-alignmentPoint-getNumberFromPoint (p) 1)");
    ads_name name;
    acdbGetAdsName(name, d.lastRoom);
    double total = 0, walk = 0, release = 0;
    for (auto _ : state) {
        resbuf* args = acutBuildList(RTENAME, name, 0);
        double t = timeCall("qv_elec-room-updateDevicesInRoom", args);
        acutRelRb(args);
        state.SetIterationTime(t);
        total += t;
        walk += plainWalk(d.db);
        release += timeRelease(d);
    }
    // The walk part: the call without the release of the room's devices that starts it.
    report(state, total - release, walk, devices + 1);
    state.counters["release_ms"] = release / static_cast<double>(state.iterations()) * 1e3;
    qv::cmdline::clear();
}

void findRoom(benchmark::State& state) {
    const int entities = static_cast<int>(state.range(0));
    static int built = 0;
    built = entities;
    // The devices first, so that the room added last ends model space.
    Drawing& d = drawing("rooms" + std::to_string(entities), [](Drawing& dr) {
        addDevices(dr.db, built - 1000);
        for (int i = 0; i < 1000; ++i)
            dr.lastRoom = addRoom(dr.db, i + 1, (i % 40) * 200.0, (i / 40) * 200.0);
    });
    double total = 0, walk = 0;
    for (auto _ : state) {
        // Inside the last room: (39 x 200 + 50, 24 x 200 + 50).
        resbuf* args = acutBuildList(RTREAL, 7850.0, RTREAL, 4850.0, 0);
        double t = timeCall("qv_elec-findRoom", args);
        acutRelRb(args);
        state.SetIterationTime(t);
        total += t;
        walk += plainWalk(d.db);
    }
    report(state, total, walk, entities);
}

// A room's area (elecRoom::getArea, which hands the outline to a host polyline vertex by vertex
// at its front) against the plain shoelace sum over the same outline, both in the same run.
void roomArea(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    elecRoom room;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * 3.141592653589793 * i / vertices;
        room.outlineForWrite().append(AcGePoint2d(1000 * std::cos(a), 700 * std::sin(a)));
    }
    const AcGePoint2dArray& outline = room.outline();
    double total = 0, plain = 0, area = 0, sum = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        room.getArea(area);
        double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        total += t;
        start = Clock::now();
        double twice = 0;
        for (int i = 0, n = outline.length(); i < n; ++i) {
            const AcGePoint2d& p = outline[i];
            const AcGePoint2d& q = outline[(i + 1) % n];
            twice += p.x * q.y - q.x * p.y;
        }
        sum = std::fabs(twice) / 2;
        benchmark::DoNotOptimize(sum);
        plain += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["per_vertex_ns"] =
        total / vertices / static_cast<double>(state.iterations()) * 1e9;
    state.counters["vs_plain_sum"] = total / plain;
    state.counters["area"] = area;
}

}  // namespace

BENCHMARK(roomArea)
    ->Name("RoomArea")
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(updateDevicesInRoom)
    ->Name("UpdateDevicesInRoom")
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(findRoom)
    ->Name("FindRoom")
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    elecRoom::rxInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deleteApplication();
    acDocManager->destroyAllDocuments();
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("qv-bench-rooms-" + std::to_string(::getpid())),
                   ec);
    return 0;
}
