// Plotting and selection over large drawings:
// - plotting drawings of 10,000, 100,000 and 300,000 entities (lines, circles, lightweight and
//   old-style polylines, texts) to an SVG picture (the time per entity shows linearity); the
//   plot's memory is measured in a process of its own that holds only that drawing: its peak
//   resident size while plotting, and that peak above the size of the drawing built;
// - an "X" selection with a DXF-name filter over 10,000 and 100,000 entities (the time per
//   entity shows whether selection stays linear in the entity count).
// The counters report the peak resident memory of the process and the picture's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/plot.h"
#include "platform/host/selection.h"

namespace {

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A drawing of count entities laid out on a grid, one fifth of each kind.
std::unique_ptr<AcDbDatabase> makeDrawing(int count) {
    auto db = std::make_unique<AcDbDatabase>(true, true);
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
        AcDbEntity* e = nullptr;
        switch (i % 5) {
            case 0:
                e = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 8, y + 3, 0));
                break;
            case 1:
                e = new AcDbCircle(AcGePoint3d(x + 4, y + 4, 0), AcGeVector3d::kZAxis, 3);
                break;
            case 2: {
                auto* p = new AcDbPolyline();
                p->addVertexAt(0, AcGePoint2d(x, y));
                p->addVertexAt(1, AcGePoint2d(x + 8, y));
                p->addVertexAt(2, AcGePoint2d(x + 8, y + 8));
                p->setClosed(true);
                e = p;
                break;
            }
            case 3: {
                AcGePoint3dArray pts;
                pts.append(AcGePoint3d(x, y, 0));
                pts.append(AcGePoint3d(x + 6, y + 2, 0));
                pts.append(AcGePoint3d(x + 2, y + 7, 0));
                e = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, true);
                break;
            }
            default:
                e = new AcDbText(AcGePoint3d(x, y, 0), "ROOM 101", AcDbObjectId::kNull, 1.5);
                break;
        }
        ms->appendAcDbEntity(e);
        e->close();
    }
    ms->close();
    return db;
}

AcDbDatabase* drawingOf(int count) {
    static std::map<int, std::unique_ptr<AcDbDatabase>> drawings;
    auto& slot = drawings[count];
    if (!slot)
        slot = makeDrawing(count);
    return slot.get();
}

// A field of /proc/self/status in MB (VmRSS: resident now, VmHWM: the peak).
double statusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// The plot's memory, in a process of its own (this program started again with --plot-memory):
// it builds the drawing, resets the peak resident size, plots, and prints the peak and the
// resident size the drawing had before the plot.
int plotMemoryChild(int count, const std::string& path) {
    std::unique_ptr<AcDbDatabase> db = makeDrawing(count);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = statusMb("VmRSS");
    std::string error;
    if (!qv::plot::writeSvg(db.get(), path, error)) return 1;
    std::printf("%f %f\n", statusMb("VmHWM"), before);
    return 0;
}

bool plotMemory(int count, const std::string& path, double& peakMb, double& drawingMb) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --plot-memory " +
                                std::to_string(count) + " '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return false;
    const bool read = std::fscanf(child, "%lf %lf", &peakMb, &drawingMb) == 2;
    return pclose(child) == 0 && read;
}

void BM_PlotToSvg(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    AcDbDatabase* db = drawingOf(count);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("qv_bench_plot_" + std::to_string(getpid()) + ".svg"))
                           .string();
    for (auto _ : state) {
        std::string error;
        if (!qv::plot::writeSvg(db, path, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["entities"] = count;
    state.counters["svg_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    double peak = 0, drawing = 0;
    if (plotMemory(count, path, peak, drawing)) {
        state.counters["plot_peak_rss_MB"] = peak;
        state.counters["plot_above_drawing_MB"] = peak - drawing;
    }
    state.counters["us_per_entity"] = benchmark::Counter(
        static_cast<double>(count) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

void BM_SelectAllWithTypeFilter(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    AcDbDatabase* db = drawingOf(count);
    acdbHostApplicationServices()->setWorkingDatabase(db);
    resbuf* filter = acutBuildList(RTDXF0, "POLYLINE", 0);
    long selected = 0;
    for (auto _ : state) {
        ads_name set;
        if (acedSSGet("X", nullptr, nullptr, filter, set) != RTNORM) {
            state.SkipWithError("nothing selected");
            break;
        }
        acedSSLength(set, &selected);
        acedSSFree(set);
    }
    acutRelRb(filter);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    state.counters["entities"] = count;
    state.counters["selected"] = static_cast<double>(selected);
    state.counters["peak_rss_MB"] = peakResidentMb();
    state.counters["ns_per_entity"] = benchmark::Counter(
        static_cast<double>(count) / 1e9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SelectAllWithTypeFilter)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotToSvg)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--plot-memory") return plotMemoryChild(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
