// One-line feeders: 1,000 and 10,000 feeders between half as many devices, each feeder with an
// OCP symbol on its wire.
//
// - route_and_draw: linking each feeder to its two devices, routing it, placing its OCP symbol,
//   then drawing it (world draw into a recorder), per feeder;
// - save / load: the drawing written to a .qvd file and read back (every feeder refits its
//   symbols on reading);
// - move: one device moved (transformBy), which moves the ends of its own feeders; the figure is
//   per move and stays flat when the drawing grows.
// "per_feeder" is the time per feeder, which stays flat when the step grows linearly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/constants.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/gi.h"

// A device standing where the benchmark puts it: feeders leave it to the right and arrive from
// above.
class BenchDevice : public oneLineDevice {
    ACRX_DECLARE_MEMBERS(BenchDevice)
  public:
    AcGePoint3d at;
    AcGePoint3d getInputPoint(AcDbObjectId) const override { return at + AcGeVector3d(0, 1, 0); }
    AcGePoint3d getOutputPoint() const override { return at + AcGeVector3d(1, 0, 0); }
    double getInputAngle() const override { return ANGLE_90; }
    double getOutputAngle() const override { return 0.0; }
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override {
        at.transformBy(m);
        return oneLineDevice::subTransformBy(m);
    }
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        oneLineDevice::dwgOutFields(filer);
        return filer->writePoint3d(at);
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
        oneLineDevice::dwgInFields(filer);
        return filer->readPoint3d(&at);
    }
};

ACRX_DXF_DEFINE_MEMBERS(BenchDevice, oneLineDevice, "QV_BENCHDEVICE", "\"benchDevice\"")

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void registerClasses() {
    static bool done = [] {
        qv::db::registerHostClasses();
        oneLineDevice::rxInit();
        oneLineConnection::rxInit();
        BenchDevice::rxInit();
        acrxBuildClassHierarchy();
        return true;
    }();
    (void)done;
}

AcDbObjectId addToModelSpace(AcDbDatabase& db, AcDbEntity* entity) {
    AcDbBlockTableRecord* model = nullptr;
    acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    model->appendAcDbEntity(id, entity);
    model->close();
    return id;
}

AcDbObjectId addSymbol(AcDbDatabase& db) {
    AcDbBlockTable* table = nullptr;
    db.getBlockTable(table, AcDb::kForWrite);
    auto* record = new AcDbBlockTableRecord();
    record->setName("SYMBOL");
    AcDbObjectId id;
    table->add(id, record);
    for (AcDbEntity* e : std::initializer_list<AcDbEntity*>{
             new AcDbLine(AcGePoint3d(-0.1, 0, 0), AcGePoint3d(0.1, 0, 0)),
             new AcDbAttributeDefinition(AcGePoint3d(-0.1, 0, 0), "", "IN", ""),
             new AcDbAttributeDefinition(AcGePoint3d(0.1, 0, 0), "", "OUT", "")}) {
        record->appendAcDbEntity(e);
        e->close();
    }
    record->close();
    table->close();
    return id;
}

// A drawing of feeders between devices on a grid; feeder i runs from device i / 2 to device
// (i / 2 + 1 + i % 2) so that every device has two outgoing feeders and up to two arriving.
struct Diagram {
    std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>(true, true);
    std::vector<AcDbObjectId> devices;
    std::vector<AcDbObjectId> feeders;
    AcDbObjectId symbol;

    explicit Diagram(int feederCount) {
        registerClasses();
        symbol = addSymbol(*db);
        int deviceCount = feederCount / 2;
        for (int d = 0; d < deviceCount; ++d) {
            auto* device = new BenchDevice();
            device->at = AcGePoint3d((d % 100) * 10.0, (d / 100) * -10.0, 0);
            devices.push_back(addToModelSpace(*db, device));
            device->close();
        }
        for (int i = 0; i < feederCount; ++i) {
            auto* feeder = new oneLineConnection();
            feeders.push_back(addToModelSpace(*db, feeder));
            feeder->close();
        }
    }

    // Links, routes, places the OCP symbol and draws every feeder.
    void routeAndDraw() {
        int deviceCount = static_cast<int>(devices.size());
        qv::gi::RecordingWorldDraw draw;
        for (std::size_t i = 0; i < feeders.size(); ++i) {
            oneLineConnection* feeder = nullptr;
            acdbOpenObject(feeder, feeders[i], AcDb::kForWrite);
            int from = static_cast<int>(i / 2);
            int to = (from + 1 + static_cast<int>(i % 2)) % deviceCount;
            feeder->setSource(devices[static_cast<std::size_t>(from)]);
            feeder->setDestination(devices[static_cast<std::size_t>(to)],
                                   1 + static_cast<int>(i % 2));
            feeder->route();
            feeder->setOCPBlock(symbol, true);
            feeder->subWorldDraw(&draw);
            draw.clear();
            feeder->close();
        }
    }
};

void perFeeder(benchmark::State& state, double count) {
    state.counters["per_feeder"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string tempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qv-bench-feeders-" + std::to_string(::getpid()) + name))
        .string();
}

void BM_RouteAndDraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Diagram diagram(count);
        auto start = std::chrono::steady_clock::now();
        diagram.routeAndDraw();
        state.SetIterationTime(seconds(start));
    }
    perFeeder(state, count);
}

void BM_Save(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Diagram diagram(count);
    diagram.routeAndDraw();
    const std::string file = tempFile("save.qvd");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (diagram.db->saveAs(file.c_str()) != Acad::eOk)
            state.SkipWithError("save failed");
        state.SetIterationTime(seconds(start));
    }
    std::filesystem::remove(file);
    perFeeder(state, count);
}

void BM_Load(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string file = tempFile("load.qvd");
    {
        Diagram diagram(count);
        diagram.routeAndDraw();
        diagram.db->saveAs(file.c_str());
    }
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>(false, true);
        auto start = std::chrono::steady_clock::now();
        if (db->readDwgFile(file.c_str()) != Acad::eOk)
            state.SkipWithError("read failed");
        state.SetIterationTime(seconds(start));
    }
    std::filesystem::remove(file);
    perFeeder(state, count);
}

void BM_MoveDevice(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Diagram diagram(count);
    diagram.routeAndDraw();
    std::size_t next = 0;
    AcGeMatrix3d step = AcGeMatrix3d::translation(AcGeVector3d(0.5, 0.25, 0));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        AcDbEntity* device = nullptr;
        acdbOpenAcDbEntity(device, diagram.devices[next], AcDb::kForWrite);
        device->transformBy(step);
        device->close();
        state.SetIterationTime(seconds(start));
        next = (next + 97) % diagram.devices.size();
    }
}

}  // namespace

BENCHMARK(BM_RouteAndDraw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Save)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Load)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MoveDevice)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

BENCHMARK_MAIN();
