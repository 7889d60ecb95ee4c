// qv:sql-select, the host's stand-in for the LISP layer's own queries: list queries as the
// explorer asks them (distinct values of a field in the order of another), rows, the database by
// path, and the refusal of anything but one read-only SELECT.
#include "database/ProjectDatabase.h"
#include "fixture.h"
#include "platform/dao/daoengine.h"

namespace {

// Each test gets a new project database filled with known panels and insertions. The rows are
// written in this process, while the queries run in a separate qvhost process started by script.
class SqlSelect : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        // The host creates the project file that is opened below, so this run has to come first.
        ASSERT_EQ(run("create-project .").status, 0);
        // The engine belongs to the test process and SetUp runs for each test, so it is started
        // only when it is not running yet.
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        CProjectDatabase db;
        bool inUse = false;
        ASSERT_TRUE(db.Open((dir / "qv_elecProject.qv").c_str(), inUse));
        // The rows are chosen for the edge cases. Descriptions mix upper and lower case, so their
        // order differs from that of ixPanel; 40000 does not fit a signed 16-bit integer; A.dwg
        // and a.DWG differ only in case; one name holds an apostrophe, doubled as SQL requires;
        // and one drawing is NULL.
        for (const char* sql : {
                 "insert into tblPanel (ixPanel, sDescription, iPanelType) values (1, 'LP-B', 2)",
                 "insert into tblPanel (ixPanel, sDescription, iPanelType) values (2, 'lp-a', 2)",
                 "insert into tblPanel (ixPanel, sDescription, iPanelType) values (3, 'MDP', 1)",
                 "insert into tblPanel (ixPanel, sDescription, iPanelType) values (40000, 'Z-far', "
                 "2)",
                 "insert into tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) values "
                 "(1, 'B.dwg', 2)",
                 "insert into tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) values "
                 "(1, 'A.dwg', 1)",
                 "insert into tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) values "
                 "(2, 'a.DWG', 1)",
                 "insert into tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) values "
                 "(3, 'O''Brien.dwg', 1)",
                 "insert into tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) values "
                 "(3, NULL, 1)",
             })
            ASSERT_TRUE(db.Execute(sql)) << sql;
        // The connection is closed before any script runs, so the host process opens the file
        // without this one holding it.
        db.Close();
        // The callback as the product's LISP layer defines it, over the built-in.
        write("callback.lsp",
              "(setq *explorer-db* nil)\n"
              "(defun projectExplorer_sqlQuery (sql field orderField / values)\n"
              "  (setq values (qv:sql-select sql field orderField *explorer-db*))\n"
              "  (list (length values) values))\n");
    }
    // callback.lsp goes before job.lsp because the job calls the function it defines. The fixture
    // does not create plan.qvd, so the host starts here with a drawing name that has no file yet.
    Outcome script(const std::string& text) {
        write("job.lsp", text);
        return run("--drawing plan.qvd callback.lsp job.lsp");
    }
};

TEST_F(SqlSelect, ListQueriesGiveDistinctValuesInTheOrderField) {
    // The callback answers with the count and the list. In the first case the descriptions sort
    // without regard to case as lp-a, LP-B, MDP, Z-far, which gives panels 2, 1, 3, 40000. In the
    // join, 'a.dwg' matches both A.dwg of panel 1 and a.DWG of panel 2, and lp-a before LP-B gives
    // (2 1). The last two show a field qualified by its table, and no rows, which give a count of
    // 0 and nil.
    const struct {
        const char* sql;
        const char* field;
        const char* order;
        const char* printed;  // prin1 of the callback's answer
    } cases[] = {
        {"Select * from tblPanel", "ixPanel", "sDescription", "(4 (2 1 3 40000))"},
        {"Select * from tblPanel where iPanelType = 2", "sDescription", "ixPanel",
         "(3 (\"LP-B\" \"lp-a\" \"Z-far\"))"},
        // one value per drawing whatever its letter case; a NULL is no value
        {"Select * from tblPanelInsertion", "sDrawing", "sDrawing",
         "(3 (\"A.dwg\" \"B.dwg\" \"O'Brien.dwg\"))"},
        {"Select tblPanelInsertion.ixPanel, tblPanel.sDescription from tblPanelInsertion, tblPanel "
         "where tblPanelInsertion.sDrawing = 'a.dwg' and tblPanel.ixPanel = "
         "tblPanelInsertion.ixPanel",
         "ixPanel", "sDescription", "(2 (2 1))"},
        {"Select * from tblPanelInsertion where sDrawing = \"O'Brien.dwg\"",
         "tblPanelInsertion.ixPanel", "ixPanel", "(1 (3))"},
        {"Select * from tblPanel where ixPanel = 99", "ixPanel", "ixPanel", "(0 nil)"},
    };
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string sql;
        // The statement is placed inside a LISP string literal, so its double quotes need a
        // backslash or they would end the literal early. Nothing else is escaped, so a new case
        // containing a backslash would need more.
        for (const char* c = cases[i].sql; *c; ++c)
            sql += *c == '"' ? std::string("\\\"") : std::string(1, *c);
        body += "(setq r (projectExplorer_sqlQuery \"" + sql + "\" \"" + cases[i].field + "\" \"" +
                cases[i].order + "\"))\n(princ \"\\ncase " + std::to_string(i) + "=\") (prin1 r)\n";
    }
    // All cases share one host run, and the numbered labels tie each answer to its case. The line
    // break expected on both sides of an answer keeps a longer one from passing by its beginning.
    Outcome r = script(body);
    EXPECT_EQ(r.status, 0) << r.out;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(r.out.find("\ncase " + std::to_string(i) + "=" + cases[i].printed + "\n"),
                  std::string::npos)
            << cases[i].sql << "\n"
            << r.out;
}

TEST_F(SqlSelect, RowsAndADatabaseByPath) {
    fs::create_directories(dir / "standards");
    // The copy lies in a subfolder and is named in the script by a path relative to the test
    // folder.
    fs::copy_file(dir / "qv_elecProject.qv", dir / "standards" / "copy.qv");
    // The module's own connection to the project database is open while the script reads it.
    Outcome r = script(
        "(qv_elec-getRoomRCR 1)\n"
        "(princ \"\\nrows=\") (prin1 (qv:sql-select \"Select ixPanel, sDescription from tblPanel "
        "where ixPanel > 2\"))\n"
        "(setq *explorer-db* \"standards/copy.qv\")\n"
        "(princ \"\\nby path=\") (prin1 (projectExplorer_sqlQuery \"Select * from tblPanel\" "
        "\"ixPanel\" "
        "\"ixPanel\"))\n"
        "(princ \"\\nnull=\") (prin1 (qv:sql-select \"Select sDrawing from tblPanelInsertion where "
        "sDrawing is null\" "
        "\"standards/copy.qv\"))\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // Without a field name the function returns whole rows, each a list of column name and value
    // pairs. Of the four panels only 3 and 40000 are above 2.
    EXPECT_NE(r.out.find(
                  "\nrows=(((\"ixPanel\" . 3) (\"sDescription\" . \"MDP\")) ((\"ixPanel\" . 40000) "
                  "(\"sDescription\" . \"Z-far\")))\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nby path=(4 (1 2 3 40000))"), std::string::npos) << r.out;
    // A NULL gives a pair whose value is nil, which LISP prints as the column name alone in a
    // list. Here the second argument is the database path, as no field names are given.
    EXPECT_NE(r.out.find("\nnull=(((\"sDrawing\")))"), std::string::npos) << r.out;
}

// Anything but one read-only SELECT is refused and changes nothing; so are statements the
// database cannot run and databases that are not there.
TEST_F(SqlSelect, AnythingButOneSelectIsRefused) {
    // The messages are matched as parts of the output, so some are shortened. The refused
    // statements include an insert behind a comment and a delete behind a WITH clause, so looking
    // at the first word alone would not be enough. The last cases cover an unknown column, an
    // unknown table, a missing file and an argument that is not a string.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"(qv:sql-select \"delete from tblPanel\")",
         "Only a single SELECT statement can be run here."},
        {"(qv:sql-select \"update tblPanel set sDescription = 'x'\")",
         "Only a single SELECT statement"},
        {"(qv:sql-select \" -- note\\n insert into tblPanel (ixPanel) values (7)\")",
         "Only a single SELECT"},
        {"(qv:sql-select \"with x as (select 1) delete from tblPanel\")",
         "Only a single SELECT statement"},
        {"(qv:sql-select \"Select * from tblPanel; delete from tblPanel\")",
         "Characters found after end of SQL"},
        {"(qv:sql-select \"Select * from tblPanel\" \"nope\" \"ixPanel\")",
         "the statement gives no column nope"},
        {"(qv:sql-select \"Select * from tblNothing\")", "cannot run the statement"},
        {"(qv:sql-select \"Select 1\" \"missing.qv\")", "Could not find file"},
        {"(qv:sql-select 'x)", "bad argument type: stringp"},
    };
    for (const auto& c : cases) {
        // An error ends the script, so each call needs a host run of its own.
        Outcome r = script(c.call);
        EXPECT_EQ(r.status, 1) << c.call << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.call << "\n" << r.out;
    }
    // The database is the same one throughout the loop, so the four panels of SetUp must still be
    // there. A delete that got through would give 0, and the insert 5.
    Outcome count = script(
        "(princ (strcat \"\\npanels=\" (itoa (length (qv:sql-select \"Select * from "
        "tblPanel\")))))");
    EXPECT_NE(count.out.find("\npanels=4"), std::string::npos) << count.out;
    fs::create_directories(dir / "empty");
    write("empty/job.lsp", "(qv:sql-select \"Select 1\")");
    // The host still runs in the test folder, which does hold a project database, but the script
    // lies in the empty one. The error shows that the database of the working folder is not picked
    // up for it.
    Outcome none = run("empty/job.lsp");
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.out.find("no project database (qv_elec*.qv) in"), std::string::npos) << none.out;
}

}  // namespace
