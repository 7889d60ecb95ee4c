// A second process for the cross-process tests: the test program runs itself again with
// QV_PDB_HELPER naming a role; the role runs before main and the process exits with its result.
#pragma once

#include <string>

namespace pdbtest {

struct Child {
    int pid = -1;
    int out = -1;  // the child's standard output
    // Reads one line of the child's output ("" at its end).
    std::string readLine();
    // Waits for the child; its exit status, or -signal when a signal ended it.
    int wait();
};

// Starts this program again in a helper role with one argument.
Child spawnHelper(const std::string& role, const std::string& argument);

// The roles (defined by the tests that use them); each gets its argument and returns the exit
// status of the helper process.
int helperHoldAndDie(const std::string& path);   // writes inside one transaction until killed
int helperReadOnlyOpen(const std::string& path); // opens as an unprivileged user
int helperHoldExclusive(const std::string& path); // holds an exclusive lock for 1.6 s

}  // namespace pdbtest
