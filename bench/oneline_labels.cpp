// Refreshing the labels of a one-line diagram, and saving and reading that diagram.
//
// The diagram: N panel symbols (oneLinePanel, kind "Panel"), each with five labels: two text
// columns (sDescription, VOLTS), one number column (iBusAmps), the main breaker (a tblBreaker
// look-up) and the calculated kVA (a call-back into the LISP layer, a defun of the interpreter,
// formatted through rtosRound, a second call-back). The project database holds N panels and
// N breakers.
//
// - BM_RefreshLabels: updateTextFieldValues of every symbol;
// - BM_PlainReads: the row reads that refresh needs and nothing else, in the same run, through
//   plain sqlite3 on the same file: per symbol one prepared statement reads the panel's row by
//   key and one the row of its main breaker, every column of each table into values of their
//   types (the columns the row classes read); "refresh_vs_reads" is the refresh's time over
//   theirs (the goal is 2 or less);
// - BM_RowClassReads: the same reads through the row classes (tblPanel::FindByIx and
//   tblBreaker::FindByIx), for comparison;
// - BM_RefreshThenPlainReads: the two in turn within each iteration, their ratio unswayed by
//   the load's drift over a run;
// - BM_SaveDiagram / BM_LoadDiagram: saveAs and readDwgFile of the drawing of N symbols,
//   "per_entity" per symbol and "per_object" per symbol or label (a label is an MText inside it).
//
// The timed steps (Diagram::refresh, Diagram::rowClassReads, PlainReader::read) stay out of line,
// so that callgrind counts their instructions alone: --toggle-collect='*Diagram::refresh*'.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/manual_timing.h"
#include "bench/plain_rows.h"
#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLinePanel.h"
#include "platform/dao/daoengine.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/lisp/evaluator.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLabels = 5;

// A project folder with N panels and breakers, a drawing of N labelled panel symbols in it, and
// the LISP call-backs defined.
class Diagram {
  public:
    explicit Diagram(int count) : count_(count) {
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        oneLineDevice::rxInit();
        oneLineBlock::rxInit();
        oneLinePanel::rxInit();
        char pattern[] = "/tmp/qv_bench_oneline_XXXXXX";
        folder_ = mkdtemp(pattern);
        ::setenv("QV_CONFIG_DIR", folder_.c_str(), 1);
        file_ = folder_ / qv::schema::projectDatabaseFileName("Bench").GetString();
        const fs::path& file = file_;
        CString error;
        qv::schema::createProjectDatabase(file.c_str(), error);
        {
            CProjectDatabase db;
            bool inUse = false;
            db.Open(file.c_str(), inUse);
            db.BeginTransaction();
            for (int i = 1; i <= count; ++i) {
                std::string n = std::to_string(i);
                db.Execute(("insert into tblBreaker (ixBreaker, iAmps) values (" + n + ", " +
                            std::to_string(100 + i) + ")")
                               .c_str());
                db.Execute(("insert into tblPanel (ixPanel, sDescription, VOLTS, iBusAmps, "
                            "ixBreakerMain) values (" +
                            n + ", 'P" + n + "', '480Y/277V', 225, " + n + ")")
                               .c_str());
            }
            db.CommitTransaction();
            db.Close();
        }
        lisp_.run(
            "(defun panel-getTotalCalculatedKVA (ix) (* ix 1.5))"
            "(defun rtosRound (v m p) (rtos v 2 p))");
        createApplication();
        document_ = acDocManager->createDocument((folder_ / "diagram.qvd").string(),
                                                 std::make_unique<AcDbDatabase>());
        acDocManager->lockDocument(document_);
        AcDbDatabase* db = document_->database();
        AcDbBlockTableRecord* model = nullptr;
        acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite);
        const char* keys[kLabels] = {"sDescription", "VOLTS", "iBusAmps", "ixBreakerMain",
                                     "KVA_CAL"};
        for (int i = 1; i <= count; ++i) {
            double x = (i % 40) * 100.0, y = (i / 40) * 100.0;
            auto* panel =
                new oneLinePanel(AcGePoint3d(x, y, 0), AcGePoint3d(x + 60, y + 20, 0), {}, {}, {});
            panel->setReference("Panel", i);
            for (int k = 0; k < kLabels; ++k)
                panel->addLabel(keys[k], "", "", AcGePoint3d(x + 65, y - 10.0 * k, 0));
            AcDbObjectId id;
            model->appendAcDbEntity(id, panel);
            panel->close();
            ids_.push_back(id);
        }
        model->close();
    }
    ~Diagram() {
        acDocManager->unlockDocument(document_);
        deleteApplication();
        acDocManager->destroyAllDocuments();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    [[gnu::noinline]] void refresh() {
        for (const AcDbObjectId& id : ids_) {
            oneLineDevice* device = nullptr;
            acdbOpenObject(device, id, AcDb::kForWrite);
            device->updateTextFieldValues();
            device->close();
        }
    }
    // Plain sqlite3 on its own connection: the panel's row by key, then its main breaker's.
    class PlainReader {
      public:
        explicit PlainReader(const fs::path& file)
            : panelFields_(fieldsOf("tblPanel")), breakerFields_(fieldsOf("tblBreaker")) {
            sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            prepare(bench::selectStatement("tblPanel", panelFields_) + " where ixPanel = ?", panel_);
            prepare(bench::selectStatement("tblBreaker", breakerFields_) + " where ixBreaker = ?",
                    breaker_);
            for (std::size_t i = 0; i < panelFields_.size(); ++i)
                if (std::string(panelFields_[i].name) == "ixBreakerMain")
                    mainBreaker_ = static_cast<int>(i);
        }
        ~PlainReader() {
            sqlite3_finalize(panel_);
            sqlite3_finalize(breaker_);
            sqlite3_close(db_);
        }
        PlainReader(const PlainReader&) = delete;
        PlainReader& operator=(const PlainReader&) = delete;
        [[gnu::noinline]] void read(int count) {
            for (int i = 1; i <= count; ++i) {
                sqlite3_bind_int(panel_, 1, i);
                if (sqlite3_step(panel_) == SQLITE_ROW) {
                    bench::readColumns(panel_, panelFields_, panelRow_);
                    sqlite3_bind_int64(breaker_, 1, panelRow_.longs[static_cast<std::size_t>(mainBreaker_)]);
                    if (sqlite3_step(breaker_) == SQLITE_ROW)
                        bench::readColumns(breaker_, breakerFields_, breakerRow_);
                    sqlite3_reset(breaker_);
                }
                sqlite3_reset(panel_);
            }
            benchmark::DoNotOptimize(breakerRow_.longs.data());
        }

      private:
        static std::vector<qv::schema::Field> fieldsOf(const char* table) {
            const qv::schema::Table* t = qv::schema::findTable(table);
            return {t->fields.begin(), t->fields.end()};
        }
        void prepare(const std::string& sql, sqlite3_stmt*& statement) {
            sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        }
        std::vector<qv::schema::Field> panelFields_, breakerFields_;
        sqlite3* db_ = nullptr;
        sqlite3_stmt* panel_ = nullptr;
        sqlite3_stmt* breaker_ = nullptr;
        int mainBreaker_ = 0;
        bench::PlainRow panelRow_, breakerRow_;
    };
    const fs::path& file() const { return file_; }
    [[gnu::noinline]] void rowClassReads() {
        tblPanel* panels = getApplication()->GetTblPanel();
        tblBreaker* breakers = getApplication()->GetTblBreaker();
        for (int i = 1; i <= count_; ++i) {
            panels->FindByIx(i);
            breakers->FindByIx(i);
        }
    }
    // The texts of the first symbol's labels, joined by "|".
    std::string firstTexts() const {
        oneLineDevice* device = nullptr;
        acdbOpenObject(device, ids_.front(), AcDb::kForRead);
        std::string texts;
        for (int i = 0; i < device->labels().length(); ++i)
            texts += std::string(device->labels()[i]->contents()) + "|";
        device->close();
        return texts;
    }
    AcDbDatabase* database() const { return document_->database(); }
    fs::path path(const char* name) const { return folder_ / name; }
    int count() const { return count_; }

  private:
    int count_;
    fs::path folder_;
    fs::path file_;
    qv::lisp::Interpreter lisp_;
    AcApDocument* document_ = nullptr;
    std::vector<AcDbObjectId> ids_;
};

double g_refreshSeconds[2] = {0, 0};
double g_readSeconds[2] = {0, 0};

int slot(int count) {
    return count >= 1000 ? 1 : 0;
}

void perSymbol(benchmark::State& state, double seconds, int count) {
    state.counters["per_symbol_us"] = seconds * 1e6 / count;
}

void BM_RefreshLabels(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    diagram.refresh();  // warm: the table objects are opened by the first use
    if (diagram.firstTexts() != "P1|480Y/277V|225|101|1.500|") {
        state.SkipWithError(("unexpected label texts " + diagram.firstTexts()).c_str());
        return;
    }
    double seconds = timedIterations(state, [&] { diagram.refresh(); });
    perSymbol(state, seconds, diagram.count());
    g_refreshSeconds[slot(diagram.count())] = seconds;
    if (g_readSeconds[slot(diagram.count())] > 0)
        state.counters["refresh_vs_reads"] = seconds / g_readSeconds[slot(diagram.count())];
}

void BM_PlainReads(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    Diagram::PlainReader reader(diagram.file());
    reader.read(diagram.count());
    double seconds = timedIterations(state, [&] { reader.read(diagram.count()); });
    perSymbol(state, seconds, diagram.count());
    g_readSeconds[slot(diagram.count())] = seconds;
}

void BM_RowClassReads(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    diagram.rowClassReads();
    double seconds = timedIterations(state, [&] { diagram.rowClassReads(); });
    perSymbol(state, seconds, diagram.count());
    if (g_readSeconds[slot(diagram.count())] > 0)
        state.counters["vs_plain_reads"] = seconds / g_readSeconds[slot(diagram.count())];
}

// The refresh and the plain reads of one diagram taken in turn within each iteration, so that
// the machine's load, which drifts over a run, weighs on both alike: "refresh_vs_reads" is the
// ratio of their total times.
void BM_RefreshThenPlainReads(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    Diagram::PlainReader reader(diagram.file());
    diagram.refresh();
    reader.read(diagram.count());
    double refresh = 0, reads = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        diagram.refresh();
        const auto middle = Clock::now();
        reader.read(diagram.count());
        const auto end = Clock::now();
        refresh += std::chrono::duration<double>(middle - start).count();
        reads += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double n = static_cast<double>(state.iterations()) * diagram.count();
    state.counters["refresh_us"] = refresh * 1e6 / n;
    state.counters["reads_us"] = reads * 1e6 / n;
    state.counters["refresh_vs_reads"] = refresh / reads;
}

void perObject(benchmark::State& state, double seconds, int count) {
    state.counters["per_entity_us"] = seconds * 1e6 / count;
    state.counters["per_object_us"] = seconds * 1e6 / (count * (1 + kLabels));
}

void BM_SaveDiagram(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    fs::path file = diagram.path("saved.qvd");
    double seconds = timedIterations(state, [&] { diagram.database()->saveAs(file.c_str()); });
    perObject(state, seconds, diagram.count());
}

void BM_LoadDiagram(benchmark::State& state) {
    Diagram diagram(static_cast<int>(state.range(0)));
    fs::path file = diagram.path("saved.qvd");
    diagram.database()->saveAs(file.c_str());
    double total = 0;
    for (auto _ : state) {
        auto loaded = std::make_unique<AcDbDatabase>(false, true);
        auto start = std::chrono::steady_clock::now();
        loaded->readDwgFile(file.c_str());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    perObject(state, total / static_cast<double>(state.iterations()), diagram.count());
}

}  // namespace

BENCHMARK(BM_PlainReads)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowClassReads)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshLabels)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshThenPlainReads)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDiagram)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDiagram)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
