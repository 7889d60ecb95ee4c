/*
 * Starts the running executable again with a role and an argument in environment variables and its
 * standard output on a pipe. In the new process a static object finds the role before main, runs
 * the matching function and exits with its result. The parent reads the pipe through Child and
 * finishes with wait(), which collects the exit status and closes the read end.
 */
#include "helper.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace pdbtest {

namespace {
// Runs the helper role, if this process is one, before main.
struct RunRole {
    RunRole() {
        const char* role = std::getenv("QV_PDB_HELPER");
        if (!role) return;
        const char* arg = std::getenv("QV_PDB_HELPER_ARG");
        std::string argument = arg ? arg : "";
        // Stays 99 when the role matches none of the names below.
        int status = 99;
        if (std::strcmp(role, "hold-and-die") == 0) status = helperHoldAndDie(argument);
        if (std::strcmp(role, "read-only-open") == 0) status = helperReadOnlyOpen(argument);
        if (std::strcmp(role, "hold-exclusive") == 0) status = helperHoldExclusive(argument);
        // _exit flushes no stdio buffers, so without this the parent could lose output.
        std::fflush(stdout);
        _exit(status);
    }
} runRole;
}  // namespace

Child spawnHelper(const std::string& role, const std::string& argument) {
    int fds[2];
    Child child;
    if (pipe(fds) != 0) return child;
    int pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        setenv("QV_PDB_HELPER", role.c_str(), 1);
        setenv("QV_PDB_HELPER_ARG", argument.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=-*", static_cast<char*>(nullptr));
        // Reached only when execl fails.
        _exit(98);
    }
    // The parent must drop its write end, or readLine would never see the end of the output.
    close(fds[1]);
    child.pid = pid;
    child.out = fds[0];
    return child;
}

std::string Child::readLine() {
    std::string line;
    char ch;
    while (read(out, &ch, 1) == 1) {
        if (ch == '\n') return line;
        line += ch;
    }
    return line;
}

int Child::wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    if (out >= 0) close(out);
    out = -1;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace pdbtest

