// Crash safety of drawing files and the project database: a save killed part-way leaves the
// previous drawing whole; a full disk (a file-size limit, so every write past it fails) and a
// read-only folder refuse the work with an error and lose nothing already saved.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "tests/dwg/sample_drawing.h"
#include "tests/project/project_fixture.h"

namespace {

namespace fs = std::filesystem;

// Model-space entities of a drawing file; -1 when it does not open.
int entitiesIn(const std::string& file) {
    // Built without default contents, as readDwgFile() requires. A drawing that opens but is empty
    // gives 0, so -1 stays a clear sign of a file that cannot be read.
    AcDbDatabase database(false, true);
    if (database.readDwgFile(file.c_str()) != Acad::eOk)
        return -1;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return -1;
    int count = 0;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    for (; !it->done(); it->step()) ++count;
    // newIterator() hands the iterator to the caller, who deletes it.
    delete it;
    space->close();
    return count;
}

// Runs work in a child process and returns its exit status (-signal when a signal ended it).
template <typename Work>
int inChild(Work work, rlim_t fileSizeLimit = RLIM_INFINITY) {
    // The child works on a copy of the parent's memory. Only its exit status and the files it
    // writes come back, so work reports through those.
    pid_t pid = fork();
    if (pid == 0) {
        if (fileSizeLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            // Set in the child alone, so the parent can still write files of any size. The limit
            // counts for each file separately, not for their sum.
            rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // _exit() leaves without running the test program's exit handlers or flushing its streams
        // a second time. Work must therefore close its own files before it returns.
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status is 0 to 255, so a negative result can only be a signal: -9 for SIGKILL.
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

class CrashSafety : public ProjectTest {};

TEST_F(CrashSafety, SaveKilledPartWayLeavesThePreviousDrawingWhole) {
    const std::string target = path("plan.qvd");
    // The two counts differ, so the number read back tells which save the file holds; anything
    // else is a damaged or mixed drawing.
    constexpr int kOld = 4000, kNew = 40000;
    {
        AcDbDatabase old(true, true);
        qv::sample::appendPlanEntities(old, kOld);
        ASSERT_EQ(old.saveAs(target.c_str()), Acad::eOk);
    }
    AcDbDatabase bigger(true, true);
    // Built before the forks, so the child's time goes into saving rather than into making
    // entities.
    qv::sample::appendPlanEntities(bigger, kNew);
    // The kill comes 20, 22, 25, 31 and 43 ms after the fork, to land at different stages of a
    // save. A round may start from either drawing, since an earlier child may have finished a
    // save.
    for (int delayMs : {0, 2, 5, 11, 23}) {
        int before = entitiesIn(target);
        ASSERT_TRUE(before == kOld || before == kNew) << before;
        pid_t pid = fork();
        if (pid == 0) {
            for (;;) bigger.saveAs(target.c_str());  // killed somewhere inside a save
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + delayMs));
        kill(pid, SIGKILL);
        // Waits until the child is gone, so that nothing still writes while the file is counted.
        waitpid(pid, nullptr, 0);
        int after = entitiesIn(target);
        EXPECT_TRUE(after == kOld || after == kNew)
            << "after a kill " << delayMs << " ms in: " << after;
    }
}

TEST_F(CrashSafety, FullDiskRefusesTheSaveAndKeepsTheDrawing) {
    const std::string target = path("plan.qvd");
    {
        AcDbDatabase old(true, true);
        qv::sample::appendPlanEntities(old, 100);
        ASSERT_EQ(old.saveAs(target.c_str()), Acad::eOk);
    }
    AcDbDatabase bigger(true, true);
    qv::sample::appendPlanEntities(bigger, 20000);
    // The limit of 262144 bytes must stay below the size of the 20000-entity drawing. If that
    // drawing ever fitted, the child would return 1 and the test would fail.
    int status = inChild(
        [&] {
            Acad::ErrorStatus es = bigger.saveAs(target.c_str());
            return es == Acad::eOk ? 1 : bigger.lastFileError().empty() ? 2 : 0;
        },
        256 * 1024);
    EXPECT_EQ(status, 0) << "1: the save said it succeeded; 2: it failed without saying why";
    EXPECT_EQ(entitiesIn(target), 100);
}

TEST_F(CrashSafety, FullDiskRefusesDatabaseWritesAndKeepsWhatWasCommitted) {
    std::string file = createDatabase("qv_elec.qv");
    exec(file, {"INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) "
                "VALUES (1, 'KEEP', 0, 3, 'Continuous', -1)"});
    // Taken after the KEEP row is stored, so the limit leaves 65536 bytes of growth from there.
    const auto size = fs::file_size(file);
    // The child adds rows until the disk is full; it reports how many were committed.
    const std::string report = path("committed.txt");
    int status = inChild(
        [&] {
            CProjectDatabase db;
            if (db.OpenChecked(file.c_str(), false, false) != file.c_str())
                return 3;
            int committed = 0;
            bool refused = false;
            std::string filler(200, 'w');
            // Each name holds over 200 characters, so 5000 rows need more than 1000000 bytes and
            // the limit is met long before the loop ends.
            for (int i = 0; i < 5000 && !refused; ++i) {
                std::string sql =
                    "INSERT INTO tblLayer (sName, bRGBColor, iColor, sLinetype, bPlot) VALUES ('L" +
                    std::to_string(i) + filler + "', 0, 3, 'Continuous', -1)";
                if (db.Execute(sql.c_str()))
                    ++committed;
                else
                    refused = true;
            }
            // The count goes through a file because an exit status cannot hold more than 255. The
            // temporary stream closes at the end of the statement, before the child leaves by
            // _exit().
            std::ofstream(report) << committed;
            if (!refused)
                return 4;
            return db.HasError() ? 0 : 5;
        },
        size + 64 * 1024);
    EXPECT_EQ(status, 0)
        << "3: no open; 4: the disk never filled; 5: a refused write recorded no error";
    // Stays -1 when the report is missing, which the check below then refuses along with 0.
    int committed = -1;
    std::ifstream(report) >> committed;
    ASSERT_GT(committed, 0);
    // Another user reads every committed row and a sound file.
    sqlite3* raw = nullptr;
    // Read with plain SQLite instead of the module, so the result does not rest on the code under
    // test.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(
        raw, "SELECT count(*), (SELECT count(*) FROM tblLayer WHERE sName = 'KEEP') FROM tblLayer",
        -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // The rows the child counted plus KEEP: 150 successful inserts would give 151. The refused
    // insert must not appear.
    EXPECT_EQ(sqlite3_column_int(q, 0), committed + 1);
    EXPECT_EQ(sqlite3_column_int(q, 1), 1);
    sqlite3_finalize(q);
    // SQLite answers with the single row "ok" when it finds nothing wrong in the file.
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "ok");
    sqlite3_finalize(q);
    sqlite3_close(raw);
}

TEST_F(CrashSafety, ReadOnlyFolderReadsTheDatabaseAndRefusesWrites) {
    fs::create_directories(folder_ / "shared");
    std::string file = createDatabase("shared/qv_elec.qv");
    exec(file, {"INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) "
                "VALUES (1, 'KEEP', 0, 3, 'Continuous', -1)"});
    // Another user's folder: readable, not writable (root ignores modes, so the child is nobody).
    chmod(folder_.c_str(), 0755);
    // The file itself stays writable for everyone, but SQLite cannot create its journal beside it
    // in this folder, so it is the folder that stops the write.
    chmod((folder_ / "shared").c_str(), 0555);
    chmod(file.c_str(), 0666);
    int status = inChild([&] {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Without root rights this fails and the child returns 3.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            return 3;
        CProjectDatabase db;
        CString name = db.OpenChecked(file.c_str(), false, false);
        if (name != file.c_str())
            return 4;
        VARIANT rows{};
        if (!db.QueryRows("SELECT sName FROM tblLayer", rows))
            return 5;
        VariantClear(&rows);
        bool wrote = db.Execute("UPDATE tblLayer SET sName = 'LOST' WHERE ixLayer = 1");
        return wrote ? 6 : 0;
    });
    // Write permission comes back before the checks, since a failed ASSERT would leave the test
    // early with the folder still locked against cleaning up.
    chmod((folder_ / "shared").c_str(), 0755);
    EXPECT_EQ(status, 0) << "3: no privilege drop; 4: no open; 5: no read; 6: a write succeeded "
                            "where it cannot last";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "SELECT sName FROM tblLayer WHERE ixLayer = 1", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // Checked from the file as well as from the child's status, so a refused update that changed
    // the row anyway would show.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "KEEP");
    sqlite3_finalize(q);
    sqlite3_close(raw);
}

}  // namespace
