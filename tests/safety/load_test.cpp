// Two qvhost processes add and edit rows of one project database at the same time: each runs a
// block dialog over and over (New, then OK, which adds the new row and renumbers the sort order
// of every row of its table in one transaction), one on the light fixture blocks, one on the
// receptacle blocks. Afterwards every row each reported saved is there once, the sort orders are
// whole, and neither saw more than the lock-conflict waits of the retry rule (no database error).
//
// QV_LOAD_ITERATIONS sets the dialog runs of each process (default 150); the test prints the
// rows per second it measured (the README records a longer run).
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/project/project_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    pid_t pid = -1;
    std::string output;
};

class Load : public ProjectTest {
  protected:
    std::string readFile(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeScript(const std::string& name, const char* function, int iterations) {
        std::ofstream(folder_ / name) << "(setq done 0)\n"
                                      << "(repeat " << iterations << "\n"
                                      << "  (qv:input 'dialog \"click New\")\n"
                                      << "  (qv:input 'dialog \"click OK\")\n"
                                      << "  (" << function << " \"blocks\")\n"
                                      << "  (if (= (qv:input-count) 0) (setq done (1+ done))))\n"
                                      << "(princ (strcat \"\\nSAVED \" (itoa done)))\n";
    }
    pid_t start(const std::string& script) {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder_.c_str()) != 0)
                _exit(97);
            std::string out = (folder_ / (script + ".out")).string();
            FILE* f = std::freopen(out.c_str(), "w", stdout);
            if (!f || !std::freopen(out.c_str(), "a", stderr))
                _exit(96);
            execl(QV_BIN_DIR "/qvhost", QV_BIN_DIR "/qvhost", script.c_str(),
                  static_cast<char*>(nullptr));
            _exit(98);
        }
        return pid;
    }
    // Waits for a process at most until deadline; a process still running then is killed.
    int finish(pid_t pid, std::chrono::steady_clock::time_point deadline) {
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // The single integer a query answers (read directly, as another program would).
    static long long count(const std::string& file, const std::string& sql) {
        sqlite3* db = nullptr;
        long long n = -1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                n = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
        }
        sqlite3_close(db);
        return n;
    }
};

TEST_F(Load, TwoHostsAddAndEditRowsOfOneDatabase) {
    const char* env = std::getenv("QV_LOAD_ITERATIONS");
    const int iterations = env ? std::atoi(env) : 150;
    const std::string file = createDatabase("qv_elecLoad.qv");
    fs::create_directories(folder_ / "blocks");
    writeScript("fixtures.lsp", "qv_elec-customizeDwgLtg", iterations);
    writeScript("receptacles.lsp", "qv_elec-customizeDwgRec", iterations);
    ::setenv("QV_CONFIG_DIR", configDir_.c_str(), 1);

    auto began = std::chrono::steady_clock::now();
    auto deadline = began + std::chrono::seconds(120);
    pid_t a = start("fixtures.lsp");
    pid_t b = start("receptacles.lsp");
    int statusA = finish(a, deadline);
    int statusB = finish(b, deadline);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const std::string outA = readFile(folder_ / "fixtures.lsp.out");
    const std::string outB = readFile(folder_ / "receptacles.lsp.out");
    EXPECT_EQ(statusA, 0) << outA;
    EXPECT_EQ(statusB, 0) << outB;
    for (const std::string* out : {&outA, &outB}) {
        EXPECT_NE(out->find("\nSAVED " + std::to_string(iterations)), std::string::npos) << *out;
        EXPECT_EQ(out->find("Database Error"), std::string::npos) << *out;
        EXPECT_EQ(out->find("disk or network error"), std::string::npos) << *out;
    }
    for (const auto& [table, key] :
         {std::pair{"tblDwgLtg", "ixDwgLtg"}, std::pair{"tblDwgRec", "ixDwgRec"}}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(file, std::string("SELECT count(DISTINCT ") + key + ") FROM " + table),
                  iterations)
            << "every saved row once, no more";
        EXPECT_EQ(count(file, std::string("SELECT count(*) FROM ") + table), iterations);
        EXPECT_EQ(count(file, std::string("SELECT count(DISTINCT iSortOrder) FROM ") + table),
                  iterations)
            << "the sort orders stay whole";
    }
    // The k-th save of a process adds one row and rewrites the sort order of the k rows then in
    // its table.
    const double writes = 2.0 * iterations * (iterations + 1) / 2;
    std::printf(
        "two hosts: %d saves in %.1f s: %.0f saves/s, %.0f rows added/s, %.0f row writes/s\n",
        2 * iterations, seconds, 2 * iterations / seconds, 2 * iterations / seconds,
        writes / seconds);
}

}  // namespace
