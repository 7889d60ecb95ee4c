// Two connections to one file, and a second process: lock conflicts and the retry rule, opening
// a file held or refused, and a writer killed in the middle of its write.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "fixture.h"
#include "helper.h"
#include "database/tables/project_schema.h"
#include "database/tables/tblWireSize.h"
#include "other_connection.h"
#include "platform/host/cmdline.h"
#include "platform/win/winapi.h"

using namespace pdbtest;

namespace {

// Sets a CProjectDatabase against a second SQLite connection or a helper process on the same file,
// and checks what it returns, how often it waits and what ends up stored. The usual start is a
// small file whose row "keep" has key 1; a test then takes a lock at a chosen moment and may let
// go of it from a WaitRecorder callback, which runs inside the retry wait. The helper functions
// run in a child process and report by printed lines, so the text and order of those lines must
// match what the tests read.
struct ThingFile : ThingDatabase {
    ThingFile() { addThing(db, "keep", 7, 1.5); }
};

// A write of each kind on the row "keep" (key 1).
struct WriteCase {
    const char* name;
    std::function<bool(CProjectDatabase&)> write;
};

// Edit and delete seek first, because both work on the row the seek found; a failed seek ends the
// case as a failed write.
const WriteCase kWrites[] = {
    {"add",
     [](CProjectDatabase& db) {
         VARIANT r;
         db.OpenTable("tblThing", "ixThing");
         return db.AddNewRecord(row({{"sName", T("added")}, {"iGroup", L(1)}}), false, r);
     }},
    {"edit",
     [](CProjectDatabase& db) {
         VARIANT r;
         db.OpenTable("tblThing", "ixThing");
         if (!db.Seek(L(1), r)) return false;
         return db.EditRecord(row({{"sName", T("changed")}}), r);
     }},
    {"delete",
     [](CProjectDatabase& db) {
         VARIANT r;
         db.OpenTable("tblThing", "ixThing");
         if (!db.Seek(L(1), r)) return false;
         return db.DeleteRecord();
     }},
};

}  // namespace

TEST(ProjectDatabaseLocks, WriterHoldingTheFileExhaustsTwentyAttempts) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        // A new file for each kind of write, so that the delete case cannot disturb the row the
        // others count on.
        ThingFile s;
        Raw other(s.path);
        // Takes SQLite's write lock but still lets others read, so the seek in the edit and delete
        // cases succeeds and the conflict comes at the write itself.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        WaitRecorder rec;
        EXPECT_FALSE(c.write(s.db));
        // Twenty waits of 10 to 499 ms add up to between 0.2 s and just under 10 s before the
        // write gives up.
        ASSERT_EQ(rec.waits.size(), 20u);
        for (DWORD ms : rec.waits) {
            EXPECT_GE(ms, 10u);
            EXPECT_LE(ms, 499u);
        }
        // Exhaustion leaves an error the caller can report.
        EXPECT_TRUE(s.db.HasError());
        EXPECT_EQ(lastErrorCode(s.db), daoerrors::kLockedByUser);
        ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
        // The row is unchanged and no transaction of ours is left open.
        EXPECT_EQ(other.count("SELECT count(*) FROM tblThing"), 1);
        EXPECT_EQ(other.text("SELECT sName FROM tblThing WHERE ixThing = 1"), "keep");
        Raw third(s.path);
        // One connection at a time can hold the write lock, so a write transaction left open by
        // s.db would make this return SQLITE_BUSY.
        EXPECT_EQ(third.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        third.exec("ROLLBACK");
    }
}

TEST(ProjectDatabaseLocks, WriterLettingGoAfterThreeWaits) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        ThingFile s;
        Raw other(s.path);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        WaitRecorder rec;
        // Waits are numbered from 1. The lock goes during the third wait, so the next attempt
        // succeeds and exactly three waits are recorded.
        rec.onWait = [&](int n) {
            if (n == 3) other.exec("COMMIT");
        };
        EXPECT_TRUE(c.write(s.db));
        EXPECT_EQ(rec.waits.size(), 3u);
        EXPECT_FALSE(s.db.HasError());
        std::string name(c.name);
        if (name == "add") {
            EXPECT_EQ(other.count("SELECT count(*) FROM tblThing WHERE sName = 'added'"), 1);
        } else if (name == "edit") {
            EXPECT_EQ(other.text("SELECT sName FROM tblThing WHERE ixThing = 1"), "changed");
        } else {
            // "keep" was the sole row, so a delete that went through leaves the table empty.
            EXPECT_EQ(other.count("SELECT count(*) FROM tblThing"), 0);
        }
    }
}

TEST(ProjectDatabaseLocks, CommitMeetingAReaderIsRetriedWithoutAPartialRow) {
    ThingFile s;
    Raw reader(s.path);
    // BEGIN alone takes no lock; the count below does. A shared lock lets another connection start
    // a write and insert, but keeps its commit from getting the exclusive lock, so here the
    // conflict comes at the end of the write and not at its start.
    ASSERT_EQ(reader.exec("BEGIN"), SQLITE_OK);
    ASSERT_EQ(reader.count("SELECT count(*) FROM tblThing"), 1);  // holds its shared lock
    WaitRecorder rec;
    std::vector<long> seen;
    rec.onWait = [&](int n) {
        // A new connection looks at the file in each wait, before the reader lets go, so a row
        // left by an unfinished attempt would be counted.
        Raw look(s.path);
        seen.push_back(look.count("SELECT count(*) FROM tblThing WHERE sName = 'added'"));
        if (n == 2) reader.exec("COMMIT");
    };
    VARIANT r;
    ASSERT_TRUE(s.db.OpenTable("tblThing", "ixThing"));
    EXPECT_TRUE(s.db.AddNewRecord(row({{"sName", T("added")}}), false, r));
    EXPECT_EQ(rec.waits.size(), 2u);
    EXPECT_EQ(seen, (std::vector<long>{0, 0}));
    EXPECT_EQ(lastErrorCode(s.db), 0);  // a conflict that resolved is not an error
    Raw look(s.path);
    // Exactly one row: the attempts that failed at the commit did not leave copies behind.
    EXPECT_EQ(look.count("SELECT count(*) FROM tblThing WHERE sName = 'added'"), 1);
}

TEST(ProjectDatabaseLocks, ReadsTogetherHoldTheFileForReadingUntilTheyEndOrAWrite) {
    ThingFile s;
    Raw other(s.path);
    ASSERT_TRUE(s.db.OpenTable("tblThing", "ixThing"));
    // The lock is taken by a read, not by beginning the reads, so the steps below seek before they
    // test whether the other connection can write.
    auto seekKeep = [&] {
        VARIANT row;
        return s.db.Seek(L(1), row) && textOf(field(row, "sName")) == "keep";
    };
    {
        qv::projectdb::ReadsTogether reads(&s.db);
        EXPECT_FALSE(s.db.BeginReads()) << "reads already go together";
        {
            // End works on the database's reads, whichever object began them. The inner object
            // therefore releases the lock taken under the outer one, and the same UPDATE goes from
            // SQLITE_BUSY to SQLITE_OK.
            qv::projectdb::ReadsTogether inner(&s.db);  // begins nothing, ends the outer reads
            ASSERT_TRUE(seekKeep());
            EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 7"), SQLITE_BUSY);
            inner.End();
            EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 7"), SQLITE_OK);
        }
        // The inner End has finished the reads, so they can begin again, this time by hand; the
        // outer object can still end them.
        ASSERT_TRUE(s.db.BeginReads());
        ASSERT_TRUE(seekKeep());
        ASSERT_TRUE(seekKeep());
        // The other user cannot write meanwhile: the file is held for reading.
        EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 8"), SQLITE_BUSY);
        reads.End();
        EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 8"), SQLITE_OK);
        // With the reads ended, a seek keeps no lock after it returns, so the next UPDATE gets
        // through.
        ASSERT_TRUE(seekKeep());  // reads go on one by one
        EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 9"), SQLITE_OK);
    }
    // A write of the object ends the reads first and is in the file at once.
    {
        qv::projectdb::ReadsTogether reads(&s.db);
        ASSERT_TRUE(seekKeep());
        VARIANT stored;
        ASSERT_TRUE(s.db.AddNewRecord(row({{"sName", T("added")}}), false, stored));
        // Counted from the other connection while the guard is still alive: it sees the row
        // because the write was committed, not held back until the guard ends.
        EXPECT_EQ(other.count("SELECT count(*) FROM tblThing WHERE sName = 'added'"), 1);
        EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 10"), SQLITE_OK);
    }
    // So does a transaction; inside one, reads do not go together (the transaction holds them).
    {
        qv::projectdb::ReadsTogether reads(&s.db);
        ASSERT_TRUE(seekKeep());
        ASSERT_TRUE(s.db.BeginTransaction());
        EXPECT_FALSE(s.db.BeginReads());
        ASSERT_TRUE(s.db.Execute("update tblThing set iGroup = 11"));
        ASSERT_TRUE(s.db.CommitTransaction());
        // Two rows, because both "keep" and the row added in the block above were updated.
        EXPECT_EQ(other.count("SELECT count(*) FROM tblThing WHERE iGroup = 11"), 2);
    }
    // The guard has gone out of scope after the transaction had already ended its reads; it must
    // leave no lock behind.
    EXPECT_EQ(other.exec("UPDATE tblThing SET iGroup = 12"), SQLITE_OK);
    // A closed database: nothing to begin, nothing to end.
    s.db.Close();
    EXPECT_FALSE(s.db.BeginReads());
    // These have no check of their own: constructing and destroying the guard must do no harm with
    // a closed database or a null pointer.
    qv::projectdb::ReadsTogether none(&s.db);
    qv::projectdb::ReadsTogether noDatabase(nullptr);
}

TEST(ProjectDatabaseLocks, NonLockErrorsMakeOneAttempt) {
    struct Case {
        const char* name;
        VARIANT values;
        long code;
    };
    ThingFile s;
    // Each field is enclosed by a *RTLB* and *RTLE* pair. The table refuses two things the cases
    // rely on: a repeated sCode and a missing iCount.
    VARIANT defs = arr({T("*RTLB*"), T("ixStrict"), T("LONG"), B(false), E(), T("I"), B(true), B(true), T("*RTLE*"),
                        T("*RTLB*"), T("sCode"), T("TEXT"), L(10), B(true), E(), T("U"), B(true), T("*RTLE*"),
                        T("*RTLB*"), T("iCount"), T("LONG"), B(true), E(), T("*RTLE*")});
    ASSERT_TRUE(s.db.CreateTable("tblStrict", defs));
    VARIANT r;
    ASSERT_TRUE(s.db.OpenTable("tblStrict", "ixStrict"));
    ASSERT_TRUE(s.db.AddNewRecord(row({{"sCode", T("A")}, {"iCount", L(1)}}), false, r));
    // Each case breaks one rule. "a" collides with the stored "A" because the unique index ignores
    // letter case, while its iCount is present; "B" is a new code, so the missing iCount is the
    // sole reason for the refusal.
    const Case cases[] = {
        {"duplicate in a unique index", row({{"sCode", T("a")}, {"iCount", L(2)}}), daoerrors::kDuplicateKey},
        {"required field missing", row({{"sCode", T("B")}}), daoerrors::kRequiredNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitRecorder rec;
        EXPECT_FALSE(s.db.AddNewRecord(c.values, false, r));
        // No wait means no retry: repeating the write could not cure these errors, unlike a lock
        // conflict.
        EXPECT_TRUE(rec.waits.empty());
        EXPECT_TRUE(s.db.HasError());
        EXPECT_EQ(lastErrorCode(s.db), c.code);
    }
    VARIANT rows;
    ASSERT_TRUE(s.db.QueryRows("SELECT count(*) FROM tblStrict", rows));
    EXPECT_EQ(longOf(rows.parray->data[0]), 1);
    // A delete that fails for another reason is not recorded.
    WaitRecorder rec;
    // The error of the last case stays pending until cleared, and would make the final HasError
    // check fail.
    s.db.ClearError();
    // A seek for a key that does not exist leaves no current row, so the delete has nothing to
    // work on.
    EXPECT_FALSE(s.db.Seek(L(99), r));
    EXPECT_FALSE(s.db.DeleteRecord());
    EXPECT_TRUE(rec.waits.empty());
    EXPECT_FALSE(s.db.HasError());
}

TEST(ProjectDatabaseOpen, FileHeldExclusivelyIsInUse) {
    ThingFile s;
    // The fixture's own connection must go first, or the exclusive open below would meet it.
    s.db.Close();
    CProjectDatabase holder;
    ASSERT_EQ(std::string(holder.OpenChecked(s.path.c_str(), true, false)), s.path);
    CProjectDatabase db;
    bool inUse = false;
    // Open returns true although nothing was opened, and records no error. A caller must look at
    // inUse or IsOpen before using the object.
    EXPECT_TRUE(db.Open(s.path.c_str(), inUse));
    EXPECT_TRUE(inUse);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.HasError());
    // The read-only retry meets the same hold: an empty name and the error recorded.
    EXPECT_EQ(std::string(db.OpenChecked(s.path.c_str(), false, false)), "");
    EXPECT_TRUE(db.HasError());
    EXPECT_EQ(lastErrorCode(db), daoerrors::kFileInUse);
    holder.Close();
    EXPECT_EQ(std::string(db.OpenChecked(s.path.c_str(), false, false)), s.path);
    db.Close();
}

TEST(ProjectDatabaseOpen, DamagedFilesAskForRepair) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        long code;
    };
    // The first two files have no database header. SQLite itself accepts an empty file as a new
    // database, so that refusal has to come from the project's own check. The third keeps a valid
    // header and fails further in, hence its different code.
    const Case cases[] = {
        {"text file",
         [](const std::string& p) {
             std::ofstream(p) << std::string(4096, 'x');
         },
         daoerrors::kUnrecognizedFormat},
        {"empty file", [](const std::string& p) { std::ofstream{p}; }, daoerrors::kUnrecognizedFormat},
        {"damaged page",
         [](const std::string& p) {
             {
                 CProjectDatabase db;
                 createThingDatabase(db, p);
                 // The text alone is 200 * 24 = 4800 bytes, more than one 4096-byte page, so the
                 // table spreads over several pages.
                 for (int i = 0; i < 200; ++i) addThing(db, "row with some text in it", i, i);
                 db.Close();
             }
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 * 2);  // page 3, from its header on
             std::string junk(4096, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         daoerrors::kCannotOpenFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("qv_elec.qv");
        c.make(path);
        CProjectDatabase db;
        // The marker is returned in place of the path, so a caller must compare the result before
        // it takes it for a file name.
        EXPECT_EQ(std::string(db.OpenChecked(path.c_str(), false, false)), "*REPAIR*");
        EXPECT_FALSE(db.IsOpen());
        EXPECT_TRUE(db.HasError());
        EXPECT_EQ(lastErrorCode(db), c.code);
        // The repair path closes before it reports: the error stays pending.
        db.Close();
        EXPECT_TRUE(db.HasError());
    }
}

namespace pdbtest {
// Runs in the child started by ReadOnlyFileOpensReadOnly. The group is changed before the user,
// because a process that has given up root may no longer change its group. A result of 3 means
// that the privileges could not be dropped.
int helperReadOnlyOpen(const std::string& path) {
    if (geteuid() == 0) {
        // Root may write any file; the check runs as an unprivileged user.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 3;
    }
    CProjectDatabase db;
    bool inUse = false;
    bool ok = db.Open(path.c_str(), inUse);
    std::printf("open ok=%d inUse=%d isOpen=%d\n", ok, inUse, db.IsOpen());
    // Open has just refused the file and left the object closed; OpenChecked falls back to a
    // read-only open and returns the path.
    CString name = db.OpenChecked(path.c_str(), false, false);
    std::printf("checked=%s canUpdate=%d readOnly=%d\n", name.GetString(), db.CanUpdate(), db.IsReadOnly());
    VARIANT r;
    bool opened = db.OpenTable("tblThing", "ixThing");
    bool seek = db.Seek(L(1), r);
    std::printf("read=%d%d name=%s\n", opened, seek, textOf(field(r, "sName")).c_str());
    bool added = db.AddNewRecord(row({{"sName", T("x")}}), false, r);
    long code = 0;
    BSTR text;
    db.raw_GetLastError(&code, &text);
    std::printf("add=%d error=%d code=%ld\n", added, db.HasError(), code);
    // Execute takes raw SQL and not a record, so its refusal on a read-only database is checked
    // separately from that of AddNewRecord.
    bool executed = db.Execute("DELETE FROM tblThing");
    db.raw_GetLastError(&code, &text);
    std::printf("execute=%d error=%d code=%ld\n", executed, db.HasError(), code);
    db.Close();
    return 0;
}
}  // namespace pdbtest

TEST(ProjectDatabaseOpen, ReadOnlyFileOpensReadOnly) {
    ThingFile s;
    s.db.Close();
    ASSERT_EQ(chmod(s.path.c_str(), 0444), 0);
    // The helper may run as another user, who must be able to enter the directory to reach the
    // file.
    ASSERT_EQ(chmod(s.dir.path().c_str(), 0755), 0);
    Child child = spawnHelper("read-only-open", s.path);
    // inUse is also set for a file that may not be written, not just for one that somebody holds.
    EXPECT_EQ(child.readLine(), "open ok=1 inUse=1 isOpen=0");
    EXPECT_EQ(child.readLine(), "checked=" + s.path + " canUpdate=0 readOnly=1");
    EXPECT_EQ(child.readLine(), "read=11 name=keep");
    EXPECT_EQ(child.readLine(), "add=0 error=1 code=3027");
    EXPECT_EQ(child.readLine(), "execute=0 error=1 code=3027");
    EXPECT_EQ(child.wait(), 0);
    Raw look(s.path);
    EXPECT_EQ(look.count("SELECT count(*) FROM tblThing"), 1);
}

namespace pdbtest {
// Returns only when the setup fails; otherwise it inserts without end in one transaction until the
// parent kills it.
int helperHoldAndDie(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
    // A small page cache makes the transaction spill changed pages into the file before commit.
    sqlite3_exec(db, "PRAGMA cache_size=5", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblThing(sName, iGroup) VALUES (?, ?)", -1, &ins, nullptr);
    std::string filler(200, 'w');
    for (long i = 0;; ++i) {
        // SQLITE_STATIC makes SQLite use the buffer without copying it, so filler must outlive the
        // statement's use of it and stay unchanged.
        sqlite3_bind_text(ins, 1, filler.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 2, static_cast<int>(i));
        sqlite3_step(ins);
        sqlite3_reset(ins);
        // By now about 3000 * 200 bytes = 600 KB have been inserted, far more than five cached
        // pages hold, so changed pages must have reached the file.
        if (i == 3000) {
            std::printf("dirty\n");
            // Output to a pipe is buffered, and SIGKILL would discard it; without the flush the
            // parent would wait for this line in vain.
            std::fflush(stdout);
        }
        // Slows the inserts down once the parent has been told, so the file grows little before
        // the kill arrives.
        if (i > 3000 && i % 100 == 0) usleep(1000);
    }
}
}  // namespace pdbtest

TEST(ProjectDatabaseCrash, WriterKilledMidWriteLeavesLastCommittedState) {
    ThingFile s;
    addThing(s.db, "second", 8, 2.5);
    Child child = spawnHelper("hold-and-die", s.path);
    ASSERT_EQ(child.readLine(), "dirty");
    struct stat st {};
    EXPECT_EQ(stat((s.path + "-journal").c_str(), &st), 0);  // the write is under way
    kill(child.pid, SIGKILL);
    // A child ended by a signal is reported as the negative signal number, which tells it from an
    // ordinary exit code.
    EXPECT_EQ(child.wait(), -SIGKILL);
    // The other connection finds the last committed state (SQLite rolls the hot journal back).
    VARIANT rows;
    ASSERT_TRUE(s.db.QueryRows("SELECT sName FROM tblThing ORDER BY ixThing", rows));
    auto e = elements(rows);
    // The two rows committed before the helper started, and none of its thousands of inserts.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(textOf(e[0]), "keep");
    EXPECT_EQ(textOf(e[1]), "second");
    Raw check(s.path);
    EXPECT_EQ(check.text("PRAGMA integrity_check"), "ok");
    // The file can be written again, and the new key lies beyond 1 and 2, which are taken.
    EXPECT_GT(addThing(s.db, "after", 9, 3.5), 2);
}

namespace pdbtest {
int helperHoldExclusive(const std::string& path) {
    Raw raw(path);
    if (raw.exec("BEGIN EXCLUSIVE") != SQLITE_OK) return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    // Held until the test has seen the walk give up (longer than a read's grace period, about
    // 1 s, however slow the machine), at most 20 s.
    usleep(1600 * 1000);
    // The release file is the parent's signal. 400 checks 50 ms apart add 20 s to the first 1.6 s,
    // so a parent that fails cannot leave the lock held for ever.
    for (int i = 0; i < 400 && access((path + ".release").c_str(), F_OK) != 0; ++i) usleep(50 * 1000);
    raw.exec("ROLLBACK");
    return 0;
}
}  // namespace pdbtest

// A walk that meets another process's exclusive lock for longer than a read waits ends there,
// with the error reported once: it never handles a row it has already handled.
TEST(ProjectDatabaseLocks, AWalkBlockedByAnotherProcessEndsAndReportsOnce) {
    TempDir dir;
    const std::string path = dir.file("qv_elecWalk.qv");
    CString error;
    ASSERT_TRUE(qv::schema::createProjectDatabase(path.c_str(), error)) << error.GetString();
    CProjectDatabase db;
    bool inUse = false;
    ASSERT_TRUE(db.Open(path.c_str(), inUse));
    {
        tblWireSize sizes(false, &db);
        for (double area : {1.5, 2.5, 4.0}) {
            sizes.AddNew();
            sizes.SetDArea(area);
            sizes.SetSDescription("size");
            ASSERT_TRUE(sizes.Update());
        }
    }
    tblWireSize sizes(false, &db);
    // Walks in order of area, so 1.5 is the row read before the lock is taken.
    sizes.SetCurrentIndex("dArea");
    qv::cmdline::clear();
    std::vector<double> seen;
    Child child;
    sizes.MoveFirst();
    // The limit of 10 stops a walk that kept returning the same row; the test then fails on its
    // contents and does not hang.
    while (!sizes.IsEOF() && seen.size() < 10) {
        seen.push_back(sizes.GetDArea());
        if (seen.size() == 1) {
            // Started after the first row has been read, and waited for, so the next move is sure
            // to meet the lock. The helper can get its exclusive lock because the walk holds no
            // read lock between rows.
            child = spawnHelper("hold-exclusive", path);
            ASSERT_EQ(child.readLine(), "locked");
        }
        sizes.MoveNext();
    }
    // The temporary stream creates the file and closes it at once; waiting for the child then
    // makes sure that its lock is gone before the second walk.
    std::ofstream(path + ".release") << "done";
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(seen, std::vector<double>{1.5});
    const std::string printed = qv::cmdline::text();
    std::size_t first = printed.find("Database Error: ");
    EXPECT_NE(first, std::string::npos) << printed;
    // The second search starts one character past the first hit, so it finds a repeated message
    // but not the same one again.
    EXPECT_EQ(printed.find("Database Error: ", first + 1), std::string::npos) << printed;
    // The lock gone, the same walk reads every row once.
    seen.clear();
    for (sizes.MoveFirst(); !sizes.IsEOF(); sizes.MoveNext()) seen.push_back(sizes.GetDArea());
    EXPECT_EQ(seen, (std::vector<double>{1.5, 2.5, 4.0}));
    db.Close();
}
