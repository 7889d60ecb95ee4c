/*
 * Each test builds a fresh file in a temporary directory, adds rows through addThing and reads
 * them back by key, by index order or by a SQL query. OpenTable comes before Seek and MoveFirst
 * because both work on the table and index it made current. One VARIANT takes the result of
 * successive reads, so its fields are checked before the next read replaces them.
 */
#include "fixture.h"

using namespace pdbtest;

TEST(ProjectDatabaseSmoke, CreateAddSeekWalk) {
    TempDir dir;
    CProjectDatabase db;
    createThingDatabase(db, dir.file("qv_elec.qv"));
    long a = addThing(db, "beta", 1, 2.0);
    long b = addThing(db, "Alpha", 2, 1.0);
    long c = addThing(db, "gamma", 1, 3.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    VARIANT r;
    ASSERT_TRUE(db.OpenTable("tblThing", "ixThing"));
    ASSERT_TRUE(db.Seek(L(2), r));
    EXPECT_EQ(textOf(field(r, "sName")), "Alpha");
    ASSERT_TRUE(db.OpenTable("tblThing", "sName"));
    std::vector<std::string> names;
    // Rows come in the order of the sName index, so the keys are met as 2, 1, 3.
    for (bool ok = db.MoveFirst(r); ok && !db.IsEOF(); ok = db.Move(1, r)) names.push_back(textOf(field(r, "sName")));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    VARIANT rows;
    ASSERT_TRUE(db.QueryRows("SELECT ixThing FROM tblThing WHERE iGroup = 1 ORDER BY ixThing", rows));
    auto e = elements(rows);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(longOf(e[0]), 1);
    EXPECT_TRUE(db.Close());
}

// A text written empty is stored as one blank; a seek for the empty text finds it, as the row
// classes' finders rely on, whatever the number of key parts.
TEST(ProjectDatabaseSmoke, AnEmptyTextKeyIsSoughtAsItIsStored) {
    TempDir dir;
    CProjectDatabase db;
    createThingDatabase(db, dir.file("qv_elec.qv"));
    addThing(db, "named", 1, 1.0);
    const long empty = addThing(db, "", 2, 2.0);
    VARIANT r;
    ASSERT_TRUE(db.OpenTable("tblThing", "sName"));
    ASSERT_TRUE(db.Seek(T(""), r));
    EXPECT_EQ(longOf(field(r, "ixThing")), empty);
    // With a count of 1, the nine E() values only fill the parameter list.
    ASSERT_TRUE(db.SeekN(T(""), E(), E(), E(), E(), E(), E(), E(), E(), E(), 1, r));
    EXPECT_EQ(longOf(field(r, "ixThing")), empty);
    EXPECT_FALSE(db.Seek(T("other"), r));
    EXPECT_TRUE(db.Close());
}
