// Point-by-point photometrics: one fixture at 10,000 and 100,000 points with a 73 x 37 type C
// table, without obstructions and with 50 wall edges, as the calculation alone (on one core, and
// as the call spreads it over the cores) and as the whole LISP call (the argument list read, the
// result list built); the contours of a 200 x 200 grid. Before the benchmarks the program times
// the NumPy reference (bench/photometrics_numpy.py, on /usr/bin/python3) on the same inputs at
// both sizes and prints its figures and the sums of both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>

#include "photometrics/contours.h"
#include "photometrics/obstructions.h"
#include "photometrics/photometric_calc.h"
#include "photometrics/photometric_lisp.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace {

// The tables keep their angles in degrees; std::cos takes radians, so each angle is multiplied by
// this first.
constexpr double kDeg = std::numbers::pi / 180.0;

// rows x 100 points at 12 in.
std::vector<PhotometricPoint> gridPoints(int rows = 100) {
    std::vector<PhotometricPoint> points;
    // Points run row by row, x from i and y from j: point 205 is i = 2, j = 5, at (24, 60, 30).
    // More rows stretch the grid in x only, so 1000 rows reach x = 11,988 while y still ends at
    // 1188.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < 100; ++j) points.push_back({12.0 * i, 12.0 * j, 30.0, 0.0});
    return points;
}

PhotometricData table() {
    PhotometricData data;
    data.photometricType = 1;
    // 37 steps of 5 degrees run from 0 to 180 and 73 from 0 to 360, both ends included. The two
    // counts set below must stay equal to the lengths of these lists.
    for (int k = 0; k < 37; ++k) data.verticalAngles.push_back(5.0 * k);
    for (int k = 0; k < 73; ++k) data.horizontalAngles.push_back(5.0 * k);
    data.verticalCount = 37;
    data.horizontalCount = 73;
    // The horizontal angle is the outer loop, so the value for horizontal index a and vertical
    // index b lies at a * 37 + b, 2701 values in all. At h = 0, v = 60 it is 1000 * 0.25 * 1.3 =
    // 325; above 90 degrees it is zero.
    for (double h : data.horizontalAngles)
        for (double v : data.verticalAngles)
            data.candela.push_back(v <= 90 ? 1000.0 * std::pow(std::cos(v * kDeg), 2) *
                                                 (1 + 0.3 * std::cos(h * kDeg))
                                           : 0.0);
    return data;
}

// The fixture hangs 90 above the points, which lie at z = 30, and straight over the one at i = j =
// 50. callArguments() repeats these numbers by hand, so a change here is needed there too.
FixturePlacement fixture() {
    FixturePlacement f;
    f.position = AcGePoint3d(600, 600, 120);
    f.rotation = 0.3;
    f.tilt1 = 10;
    f.tilt2 = 5;
    f.a1 = f.b1 = 1.0;
    return f;
}

// 50 wall edges: ten zig-zag partitions of five edges across the room, 0 to 96 in high.
ObstructionList walls() {
    ObstructionList list;
    for (int w = 0; w < 10; ++w) {
        ObstructionExtent o;
        const double x = 60.0 + 110.0 * w;
        // Six vertices make the five edges: x alternates between x and x + 20 while y climbs from
        // 100 to 850. The extents set below are written out by hand and have to enclose these
        // vertices.
        for (int k = 0; k <= 5; ++k) o.vertices.emplace_back(x + (k % 2) * 20.0, 100.0 + 150.0 * k);
        o.z1 = 0;
        o.z2 = 96;
        o.minX = x;
        o.maxX = x + 20;
        o.minY = 100;
        o.maxY = 850;
        list.push_back(o);
    }
    return list;
}

// One untimed run whose values are added up for the printed comparison. A null plan is the case
// without obstructions.
double directSum(const ObstructionPlan* plan, int rows) {
    const auto points = gridPoints(rows);
    const PhotometricData data = table();
    const FixturePlacement f = fixture();
    const DirectIlluminance direct(f, data, plan, false, false);
    std::vector<double> values(points.size());
    direct.compute(points.data(), points.size(), values.data());
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
}

// Arguments: points, walls (0 or 1), cores (1: the calling thread alone; 0: as many as the
// calculation takes).
void BM_Direct(benchmark::State& state) {
    // gridPoints() makes 100 points per row, so the points argument has to be a multiple of 100.
    const auto points = gridPoints(static_cast<int>(state.range(0) / 100));
    const PhotometricData data = table();
    const FixturePlacement f = fixture();
    std::unique_ptr<ObstructionPlan> plan;
    std::vector<double> values(points.size());
    for (auto _ : state) {
        // Building the wall list, the plan and the calculation object is part of the measured
        // time, as is freeing the previous iteration's plan. The plan is declared outside the loop
        // and so outlives the object that is given its pointer. Without walls the plan is built
        // from an empty list, not left null as in directSum().
        plan = std::make_unique<ObstructionPlan>(state.range(1) ? walls() : ObstructionList{});
        const DirectIlluminance direct(f, data, plan.get(), false, false);
        if (state.range(2) == 1)
            direct.computeRange(points.data(), points.size(), values.data());
        else
            direct.compute(points.data(), points.size(), values.data());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}
// The product gives eight runs. Wall time is used because the processor time of the calling thread
// would leave out work done on other cores.
BENCHMARK(BM_Direct)
    ->ArgsProduct({{10000, 100000}, {0, 1}, {1, 0}})
    ->ArgNames({"points", "walls", "cores"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The LISP call as the bridge hands it over: the argument list of the 23 arguments, the worker
// reading it, computing, printing its progress line per point and building the result list.
resbuf* callArguments() {
    const auto points = gridPoints();
    const PhotometricData data = table();
    resbuf head{};
    resbuf* tail = &head;
    // A call may append a chain of several nodes, so the tail walks on to the last one. The next
    // append then starts from the end without going through the list again.
    auto add = [&](resbuf* rb) {
        tail->rbnext = rb;
        while (tail->rbnext) tail = tail->rbnext;
    };
    auto real = [&](double v) {
        resbuf* rb = acutNewRb(RTREAL);
        rb->resval.rreal = v;
        add(rb);
    };
    auto point = [&](double x, double y, double z) {
        resbuf* rb = acutNewRb(RT3DPOINT);
        rb->resval.rpoint[0] = x;
        rb->resval.rpoint[1] = y;
        rb->resval.rpoint[2] = z;
        add(rb);
    };
    auto str = [&](const char* s) { add(acutBuildList(RTSTR, s, 0)); };
    auto mark = [&](int type) { add(acutNewRb(type)); };
    mark(RTT);
    str("Calculating");
    point(600, 600, 120);
    // The first five are the values fixture() gives rotation, tilt1, tilt2, a1 and b1, in that
    // order.
    for (double v : {0.3, 10.0, 5.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0}) real(v);
    str("x");
    mark(RTNIL);
    mark(RTNIL);
    // The nodes between RTLB and RTLE count as one argument, so the 10,000 points are the 16th of
    // the 23.
    mark(RTLB);
    for (const PhotometricPoint& p : points) point(p.x, p.y, p.z);
    mark(RTLE);
    add(acutBuildList(RTSHORT, 1, 0));
    real(1.0);
    // These two counts have to match the lengths of the angle lists that follow, and their product
    // the number of candela values.
    add(acutBuildList(RTSHORT, 37, 0));
    add(acutBuildList(RTSHORT, 73, 0));
    mark(RTLB);
    for (double v : data.verticalAngles) real(v);
    mark(RTLE);
    mark(RTLB);
    for (double h : data.horizontalAngles) real(h);
    mark(RTLE);
    mark(RTLB);
    for (double c : data.candela) real(c);
    mark(RTLE);
    // The head is a local placeholder and stays out of the list. The caller owns the nodes from
    // the second on and releases them with acutRelRb.
    return head.rbnext;
}

void BM_LispCall(benchmark::State& state) {
    resbuf* args = callArguments();
    const qv::lisp::ExternalFunction function{"qv_elec-doPointbyPointCalcs", 45,
                                              lispDoPointbyPointCalcs};
    // The same argument list serves every call and is released only after the loop. Each result is
    // released within its iteration, and that release is timed.
    for (auto _ : state) {
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(function, args);
        benchmark::DoNotOptimize(outcome.result);
        acutRelRb(outcome.result);
        // The printed progress lines would pile up from call to call; they are cleared with the
        // clock stopped.
        state.PauseTiming();
        qv::cmdline::clear();
        state.ResumeTiming();
    }
    acutRelRb(args);
    // 10000 is the size of the default gridPoints() that callArguments() uses.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LispCall)->Unit(benchmark::kMillisecond);

ContourGrid contourGrid() {
    ContourGrid grid;
    grid.rows = grid.cols = 200;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            const double x = 12.0 * i, y = 12.0 * j;
            // Two smooth hills, 40 high at (800, 900) and 25 high at (1700, 1500), carry a ripple
            // rounded to whole steps from -3 to 3. Far from the hills the values therefore lie
            // close to whole numbers, such as the levels 1, 2 and 3.
            const double value =
                40 * std::exp(-(std::pow(x - 800, 2) + std::pow(y - 900, 2)) / 3e5) +
                25 * std::exp(-(std::pow(x - 1700, 2) + std::pow(y - 1500, 2)) / 2e5) +
                std::round(3 * std::sin(x / 97) * std::cos(y / 131));
            grid.points.push_back({x, y, 0.0, value});
        }
    return grid;
}

void BM_Contours(benchmark::State& state) {
    const ContourGrid grid = contourGrid();
    const std::vector<double> levels{1, 2, 3, 5, 7, 10, 15, 20, 30, 40};
    // Both counts are overwritten in each iteration; the input does not change, so the last pass
    // stands for all.
    std::size_t lines = 0, segments = 0;
    for (auto _ : state) {
        const auto traced = traceContourSegments(grid, levels);
        const auto joined = joinContourSegments(traced);
        segments = traced.size();
        lines = joined.size();
        benchmark::DoNotOptimize(joined.data());
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_Contours)->Unit(benchmark::kMillisecond);

void runNumpyReference() {
    for (int rows : {100, 1000}) {
        // The variables hold the numeric libraries to one thread. QV_SOURCE_DIR is a string
        // literal joined to its neighbours at compile time, and the quotes keep a path with spaces
        // in one piece.
        const std::string command =
            "OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 '" QV_SOURCE_DIR
            "/bench/photometrics_numpy.py' 50 " +
            std::to_string(rows);
        FILE* pipe = popen(command.c_str(), "r");
        double ms = 0, sum = 0, cpu = 0;
        // The script has to print three numbers in the order time, sum, processor time. A failed
        // start or a short output only prints a notice, and the benchmarks still run.
        if (!pipe || std::fscanf(pipe, "%lf %lf %lf", &ms, &sum, &cpu) != 3) {
            std::printf("NumPy reference: not run (needs python3-numpy)\n");
        } else {
            std::printf("NumPy reference, %d points, no obstruction: %.3f ms per call, %.3f ms of "
                        "processor time (sum %.6f)\n",
                        rows * 100, ms, cpu, sum);
        }
        if (pipe)
            pclose(pipe);
        // The reference has no obstructions, so only the first of the two sums compares with its
        // sum.
        ObstructionPlan plan(walls());
        std::printf("This module, same inputs: sum %.6f (no obstruction), %.6f (50 wall edges)\n",
                    directSum(nullptr, rows), directSum(&plan, rows));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The reference runs before the arguments are read, so it runs whatever benchmarks are
    // selected, and pclose has waited for its process to end before any timing starts.
    runNumpyReference();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
