// One transaction over a group of writes: what joins it, what commit and rollback leave in the
// file as another connection sees it, and the lock-conflict rule applied to the whole.
#include <sqlite3.h>

#include <functional>

#include "fixture.h"
#include "helper.h"
#include "other_connection.h"

using namespace pdbtest;

namespace {

// The rows of tblThing as "key:name" in key order, as another connection sees them.
std::string rowsSeenBy(Raw& other) {
    // The statement runs on the other connection, so it shows what is committed in the file and
    // not what the tested connection has pending.
    sqlite3_stmt* s = nullptr;
    std::string out;
    sqlite3_prepare_v2(other.db, "SELECT ixThing, sName FROM tblThing ORDER BY ixThing", -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (!out.empty())
            out += " ";
        out += std::to_string(sqlite3_column_int(s, 0)) + ":" +
               reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    }
    // Finalizing ends the read. Outside an explicit transaction this also gives up the shared
    // lock, which would otherwise hold up later commits.
    sqlite3_finalize(s);
    return out;
}

// The two rows are stored before any transaction begins, so "1:one 2:two" is the state each
// rollback must restore.
struct Things : ThingDatabase {
    Things() {
        addThing(db, "one", 1, 1.0);
        addThing(db, "two", 2, 2.0);
    }
};

// Every kind of write the dialogs group: add, edit, delete through the current table, and a
// statement.
void writeGroup(CProjectDatabase& db) {
    // A failed ASSERT returns from this function only, and the calling test goes on. The new row
    // gets key 3 because two rows exist, so the group turns "1:one 2:two" into "1:uno 3:tres".
    VARIANT r;
    ASSERT_TRUE(db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(db.AddNewRecord(row({{"sName", T("three")}}), false, r));
    ASSERT_TRUE(db.Seek(L(1), r));
    ASSERT_TRUE(db.EditRecord(row({{"sName", T("uno")}}), r));
    ASSERT_TRUE(db.Seek(L(2), r));
    ASSERT_TRUE(db.DeleteRecord());
    ASSERT_TRUE(db.Execute("update tblThing set sName = 'tres' where ixThing = 3"));
}

}  // namespace

TEST(ProjectDatabaseTransaction, CommitMakesTheWholeGroupVisibleAtOnce) {
    Things s;
    Raw other(s.path);
    {
        // The inner scope ends the transaction object before the checks that follow it.
        ProjectTransaction tx(s.db);
        ASSERT_TRUE(tx.IsActive());
        EXPECT_TRUE(s.db.InTransaction());
        writeGroup(s.db);
        EXPECT_EQ(rowsSeenBy(other), "1:one 2:two");  // nothing is final before the commit
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_FALSE(s.db.InTransaction());
    EXPECT_EQ(rowsSeenBy(other), "1:uno 3:tres");
}

TEST(ProjectDatabaseTransaction, ScopeWithoutCommitRollsEverythingBack) {
    Things s;
    {
        ProjectTransaction tx(s.db);
        writeGroup(s.db);
    }
    EXPECT_FALSE(s.db.InTransaction());
    Raw other(s.path);
    EXPECT_EQ(rowsSeenBy(other), "1:one 2:two");
    // The database is usable again at once, one write one transaction.
    addThing(s.db, "four", 4, 4.0);
    // The rolled-back "three" had key 3, and "four" now receives that key.
    EXPECT_EQ(rowsSeenBy(other), "1:one 2:two 3:four");
}

TEST(ProjectDatabaseTransaction, FailedWriteUndoesOnlyItselfAndItsErrorSurvivesTheRollback) {
    Things s;
    {
        ProjectTransaction tx(s.db);
        VARIANT r;
        ASSERT_TRUE(s.db.OpenTable("tblThing", "ixThing"));
        ASSERT_TRUE(s.db.AddNewRecord(row({{"sName", T("three")}}), false, r));
        // The failure must leave the transaction open and the added row in it, so that the caller
        // can decide to go on and commit.
        EXPECT_FALSE(s.db.Execute("update tblNothing set x = 1"));
        long code = lastErrorCode(s.db);
        EXPECT_NE(code, 0);
        EXPECT_TRUE(s.db.InTransaction());
        ASSERT_TRUE(s.db.Seek(L(1), r));
        ASSERT_TRUE(s.db.EditRecord(row({{"sName", T("uno")}}), r));
        ASSERT_TRUE(tx.Commit());
    }
    Raw other(s.path);
    EXPECT_EQ(rowsSeenBy(other), "1:uno 2:two 3:three");

    {
        ProjectTransaction tx(s.db);
        // This delete succeeds and empties the table inside the transaction; only the rollback at
        // the end of the scope brings the three rows back.
        ASSERT_TRUE(s.db.Execute("delete from tblThing"));
        EXPECT_FALSE(s.db.Execute("delete from tblNothing"));
        // Giving up: the scope's rollback keeps the error for the report.
    }
    EXPECT_TRUE(s.db.HasError());
    EXPECT_EQ(rowsSeenBy(other), "1:uno 2:two 3:three");
}

TEST(ProjectDatabaseTransaction, BeginWaitsForAnotherWriterByTheRetryRule) {
    struct Case {
        const char* name;
        int releaseAtWait;  // 0: never
        bool begins;
        int waits;
    };
    // The other writer commits during the third wait, so three waits are enough. With 0 no wait
    // number matches, and the begin gives up after 20.
    const Case cases[] = {{"writer lets go", 3, true, 3}, {"writer keeps the file", 0, false, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Things s;
        Raw other(s.path);
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        // The recorder has to be set up before the ProjectTransaction, whose constructor already
        // does the waiting.
        WaitRecorder waits;
        waits.onWait = [&](int n) {
            if (n == c.releaseAtWait)
                other.exec("COMMIT");
        };
        ProjectTransaction tx(s.db);
        EXPECT_EQ(tx.IsActive(), c.begins);
        EXPECT_EQ(static_cast<int>(waits.waits.size()), c.waits);
        if (!c.begins) {
            EXPECT_EQ(lastErrorCode(s.db), daoerrors::kLockedByUser);
            EXPECT_FALSE(s.db.InTransaction());
            // Commit on a transaction that never began returns false, so a caller that missed
            // IsActive still learns that nothing was stored.
            EXPECT_FALSE(tx.Commit());
            other.exec("ROLLBACK");
        }
    }
}

TEST(ProjectDatabaseTransaction, CommitHeldUpByAReaderIsRetriedThenRolledBack) {
    struct Case {
        const char* name;
        int releaseAtWait;
        bool commits;
        const char* rowsAfter;
    };
    const Case cases[] = {{"reader lets go", 2, true, "1:uno 3:tres"},
                          {"reader stays", 0, false, "1:one 2:two"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Things s;
        Raw reader(s.path);
        ProjectTransaction tx(s.db);
        ASSERT_TRUE(tx.IsActive());
        writeGroup(s.db);
        // BEGIN alone takes no lock in SQLite. The SELECT after it does, and the open transaction
        // keeps that lock after the statement is finalized.
        ASSERT_EQ(reader.exec("BEGIN"), SQLITE_OK);
        rowsSeenBy(reader);  // holds its shared lock
        WaitRecorder waits;
        waits.onWait = [&](int n) {
            if (n == c.releaseAtWait)
                reader.exec("COMMIT");
        };
        EXPECT_EQ(tx.Commit(), c.commits);
        // The transaction is over in both cases: a commit that runs out of retries rolls back, so
        // the caller cannot simply call Commit again.
        EXPECT_FALSE(s.db.InTransaction());
        if (!c.commits) {
            EXPECT_EQ(static_cast<int>(waits.waits.size()), 20);
            EXPECT_EQ(lastErrorCode(s.db), daoerrors::kCommitLocked);
            // The reader ends its old transaction so that the next read shows the present state of
            // the file.
            reader.exec("COMMIT");
        }
        EXPECT_EQ(rowsSeenBy(reader), c.rowsAfter);
    }
}

TEST(ProjectDatabaseTransaction, RefusedUses) {
    Things s;
    ASSERT_TRUE(s.db.BeginTransaction());
    // The refused second begin leaves the first transaction open, and the delete below still
    // belongs to it.
    EXPECT_FALSE(s.db.BeginTransaction());  // no nesting
    EXPECT_TRUE(s.db.HasError());
    ASSERT_TRUE(s.db.Execute("delete from tblThing"));
    // Closing with the transaction open rolls it back.
    s.db.Close();
    bool inUse = false;
    ASSERT_TRUE(s.db.Open(s.path.c_str(), inUse));
    EXPECT_FALSE(s.db.InTransaction());
    // The new connection knows nothing of the old transaction, so there is nothing to commit or
    // roll back.
    EXPECT_FALSE(s.db.CommitTransaction());
    EXPECT_FALSE(s.db.RollbackTransaction());
    Raw other(s.path);
    EXPECT_EQ(rowsSeenBy(other), "1:one 2:two");

    CProjectDatabase closed;
    EXPECT_FALSE(closed.BeginTransaction());
    EXPECT_FALSE(closed.InTransaction());
}
