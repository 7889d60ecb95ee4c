// Saving and loading drawing files (.qvd) of 10,000 and 100,000 entities: in turn lines,
// four-vertex polylines, texts and block references with two attributes (tests/dwg/sample_drawing.h).
//
// - time: of saveAs / readDwgFile alone (manual timing: building the drawing before a save and
//   destroying it after a load are not counted);
// - memory: a counting allocator (global operator new/delete of this program) gives the peak of
//   heap bytes live during the step above those live when it began ("peak_MiB"), and for a load
//   what the loaded drawing still holds afterwards ("held_MiB");
// - the reader to beat: /usr/bin/python3 with ezdxf reading the same drawing exported as DXF,
//   timed around ezdxf.readfile only (not the interpreter's start or the import), once per size in
//   the same run; "load_vs_ezdxf" is the load time divided by ezdxf's (the goal is 0.1 or less).
// "per_entity" is the time per entity, which stays flat when the step grows linearly.
// Opening DXF files of 10,000 and 100,000 blocks or layers shows that name look-ups in the
// symbol tables do not grow with the table ("per_record" stays flat).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "tests/dwg/ezdxf.h"
#include "tests/dwg/sample_drawing.h"

// --- counting allocator --------------------------------------------------------------------------
namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* counted(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    std::size_t now = g_live += malloc_usable_size(p);
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

void* alignedAllocation(std::size_t size, std::align_val_t align) {
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

}  // namespace

void* operator new(std::size_t size) { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return counted(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t a) { return counted(alignedAllocation(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted(alignedAllocation(size, a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    return p ? counted(p) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Heap bytes live above those at its start, at the worst moment of a step.
class PeakHeap {
public:
    PeakHeap() : start_(g_live.load()) { g_peak = start_; }
    double peakMiB() const { return static_cast<double>(g_peak.load() - start_) / kMiB; }
    double heldMiB() const { return (static_cast<double>(g_live.load()) - static_cast<double>(start_)) / kMiB; }

private:
    std::size_t start_;
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A temporary folder with the drawing files of each size, made once and removed at exit.
class Drawings {
public:
    Drawings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-drawing-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~Drawings() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The .qvd file of count entities (with its DXF export beside it).
    const std::string& qvd(int count) {
        auto it = files_.find(count);
        if (it != files_.end()) return it->second;
        AcDbDatabase drawing(true, true);
        qv::sample::appendPlanEntities(drawing, count);
        std::string name = path("plan" + std::to_string(count));
        if (drawing.saveAs((name + ".qvd").c_str()) != Acad::eOk ||
            drawing.dxfOut((name + ".dxf").c_str()) != Acad::eOk)
            std::fprintf(stderr, "cannot write %s: %s\n", name.c_str(), drawing.lastFileError().c_str());
        return files_[count] = name + ".qvd";
    }

private:
    std::filesystem::path dir_;
    std::map<int, std::string> files_;
};

Drawings& drawings() {
    static Drawings d;
    return d;
}

// Seconds ezdxf.readfile takes on the file; 0 when ezdxf cannot read it.
double ezdxfSeconds(const std::string& dxf, int expectedEntities) {
    const std::string script =
        "import sys, time, ezdxf\n"
        "t = time.perf_counter()\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "t = time.perf_counter() - t\n"
        "print(t, len(doc.modelspace()))\n";
    const std::string file = drawings().path("read.py");
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::string out = qv::ezdxf::run(qv::ezdxf::python() + " '" + file + "' '" + dxf + "' 2>&1");
    double t = 0;
    int entities = 0;
    if (std::sscanf(out.c_str(), "%lf %d", &t, &entities) != 2 || entities != expectedEntities) {
        std::fprintf(stderr, "ezdxf did not read %s: %s\n", dxf.c_str(), out.c_str());
        return 0;
    }
    return t;
}

std::size_t modelSpaceCount(AcDbDatabase& database) {
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, database.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return 0;
    std::size_t n = model->qvEntities().size();
    model->close();
    return n;
}

void perEntity(benchmark::State& state, int count) {
    state.counters["per_entity"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Save(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AcDbDatabase drawing(true, true);
    qv::sample::appendPlanEntities(drawing, count);
    const std::string file = drawings().path("save" + std::to_string(count) + ".qvd");
    double peak = 0;
    for (auto _ : state) {
        PeakHeap heap;
        auto start = std::chrono::steady_clock::now();
        Acad::ErrorStatus es = drawing.saveAs(file.c_str());
        state.SetIterationTime(seconds(start));
        peak = std::max(peak, heap.peakMiB());
        if (es != Acad::eOk) state.SkipWithError(drawing.lastFileError().c_str());
    }
    state.counters["peak_MiB"] = peak;
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / kMiB;
    perEntity(state, count);
}

void BM_Load(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string file = drawings().qvd(count);
    double peak = 0, held = 0, total = 0;
    for (auto _ : state) {
        auto drawing = std::make_unique<AcDbDatabase>(false, true);
        PeakHeap heap;
        auto start = std::chrono::steady_clock::now();
        Acad::ErrorStatus es = drawing->readDwgFile(file.c_str());
        double t = seconds(start);
        state.SetIterationTime(t);
        total += t;
        peak = std::max(peak, heap.peakMiB());
        held = heap.heldMiB();
        if (es != Acad::eOk || modelSpaceCount(*drawing) != static_cast<std::size_t>(count))
            state.SkipWithError("the drawing did not load whole");
    }
    state.counters["peak_MiB"] = peak;
    state.counters["held_MiB"] = held;
    perEntity(state, count);
    std::string dxf = file.substr(0, file.size() - 4) + ".dxf";
    if (double reader = ezdxfSeconds(dxf, count); reader > 0 && state.iterations() > 0) {
        state.counters["ezdxf_s"] = reader;
        state.counters["load_vs_ezdxf"] = total / static_cast<double>(state.iterations()) / reader;
    }
}

// A DXF file of count blocks (each a circle, inserted once in model space) or count layers (each
// holding one line): opening it looks every name up in its table while the table grows, so the
// time per record stays flat only when a look-up does not grow with the table.
const std::string& symbolFile(bool blocks, int count) {
    static std::map<std::pair<bool, int>, std::string> files;
    auto key = std::make_pair(blocks, count);
    if (auto it = files.find(key); it != files.end()) return it->second;
    std::string text;
    if (blocks) {
        text += "0\nSECTION\n2\nBLOCKS\n";
        for (int i = 0; i < count; ++i)
            text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nCIRCLE\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n";
        text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < count; ++i)
            text += "0\nINSERT\n8\n0\n2\nB" + std::to_string(i) + "\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n";
    } else {
        text += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
        for (int i = 0; i < count; ++i) text += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (int i = 0; i < count; ++i)
            text += "0\nLINE\n8\nL" + std::to_string(i) + "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    std::string name = drawings().path((blocks ? "blocks" : "layers") + std::to_string(count) + ".dxf");
    if (FILE* f = std::fopen(name.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return files[key] = name;
}

void openSymbols(benchmark::State& state, bool blocks) {
    const int count = static_cast<int>(state.range(0));
    const std::string& file = symbolFile(blocks, count);
    for (auto _ : state) {
        auto drawing = std::make_unique<AcDbDatabase>(false, true);
        auto start = std::chrono::steady_clock::now();
        Acad::ErrorStatus es = drawing->readDwgFile(file.c_str());
        state.SetIterationTime(seconds(start));
        if (es != Acad::eOk || modelSpaceCount(*drawing) != static_cast<std::size_t>(count))
            state.SkipWithError("the drawing did not load whole");
    }
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenBlocks(benchmark::State& state) { openSymbols(state, true); }
void BM_OpenLayers(benchmark::State& state) { openSymbols(state, false); }

BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBlocks)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLayers)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
