// The other user of a project database file in the lock tests: a plain SQLite connection, and
// a recorder of the retry waits that sleeps not at all.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "platform/win/winapi.h"

namespace pdbtest {

// A plain SQLite connection: the other user of the file.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Raw() { sqlite3_close(db); }
    int exec(const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    long count(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        long n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return n;
    }
    std::string text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string t = "<none>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return t;
    }
};

// Records the retry waits instead of sleeping, and runs an action at each.
class WaitRecorder {
  public:
    WaitRecorder() {
        previousSleep_ = setSleepHook([this](DWORD ms) {
            waits.push_back(ms);
            if (onWait)
                onWait(static_cast<int>(waits.size()));
        });
        unsigned long next = 0;
        previousRandom_ = qv::projectdb::setRandomSource([next]() mutable {
            next = (next * 7919 + 104729) % 2147483647;  // spread over the whole range
            return static_cast<int>(next);
        });
    }
    ~WaitRecorder() {
        setSleepHook(previousSleep_);
        qv::projectdb::setRandomSource(previousRandom_);
    }
    std::vector<DWORD> waits;
    std::function<void(int)> onWait;

  private:
    SleepHook previousSleep_;
    qv::projectdb::RandomSource previousRandom_;
};

}  // namespace pdbtest
