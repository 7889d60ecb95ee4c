// Lighting groups through qvhost: drawn by a script, edited with the host's grip and COPY, saved,
// and reopened by a second run whose alignment reset saves the group, not its copy.
#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "qvhost/fixture.h"

namespace {

// Builds a project file with one group row, runs qvhost twice in the same folder and compares the
// boundary rows that the scripts print. The second run opens the drawing saved by the first, so
// the first has to succeed. Each printed line is a checkpoint, and its place in the output shows
// which step wrote to the table.
TEST_F(Qvhost, GripWritesTheGroupAndACopyWritesNothing) {
    std::string file = (dir / "qv_elecProject.qv").string();
    CString error;
    ASSERT_TRUE(qv::schema::createProjectDatabase(file.c_str(), error)) << error.GetString();
    {
        // The project is closed at the end of this block, before qvhost opens the file.
        CProjectDatabase db;
        ASSERT_EQ(db.OpenChecked(file.c_str(), false, false), file.c_str());
        // Only DEFAULT entries exist for the layer key and the text style, so the draw has to
        // manage without keys of its own for lighting groups.
        for (const char* sql :
             {"INSERT INTO tblLtgGroup (ixLtgGroup, sName, iNumber, bSubtractAreaFromRoom) VALUES "
              "(1, 'Office', 1, 0)",
              "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) VALUES "
              "(1, 'E-LTG', 0, 5, "
              "'CONTINUOUS', -1)",
              "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 1, 'DEFAULT')",
              "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('DEFAULT', 'ROMANS', "
              "6)"})
            ASSERT_TRUE(db.Execute(sql)) << sql;
        db.Close();
    }
    // Prints what the table holds, not what the entity holds, so a missing or an unwanted write
    // shows up.
    const std::string rows =
        "(defun rows () (princ (strcat \"\\nrows \" (vl-princ-to-string (mapcar '(lambda (r) (list "
        "(cdr (assoc "
        "\"dX\" r)) (cdr (assoc \"dY\" r)))) (qv:sql-select \"select dX, dY from "
        "tblLtgGroupBoundary where "
        "ixLtgGroup = 1 order by iNumber\"))))))\n";
    write("draw.lsp",
          rows +
              "(qv:input 'point 600 0) (qv:input 'point 720 0) (qv:input 'point 720 120)\n"
              "(qv:input 'enter) (qv:input 'point 610 60)\n"
              "(princ (qv_elec-drawLtgGroup 1 T \"\" 0 '(10000 \"Name\" \"Group\")))\n"
              "(setq g (entlast))\n"
              "(rows)\n"
              ";; grip 3 is vertex 0 (the leader is shown): the last pick\n"
              "(qv:grip g 3 0 -20)\n"
              "(rows)\n"
              "(setq copies (qv:copy g 500 0))\n"
              "(rows)\n"
              "(qv:save)\n");
    Outcome drawn = run("--drawing plan.qvd draw.lsp");
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    std::string first = "rows ((720.0 120.0) (720.0 0.0) (600.0 0.0))";
    // Vertex 0 moves from (720, 120) by (0, -20) to (720, 100).
    std::string gripped = "rows ((720.0 100.0) (720.0 0.0) (600.0 0.0))";
    // Each search starts from the previous hit, which enforces the order. The last one starts one
    // character further on to find a second gripped line, printed after the copy; a copy that
    // wrote would have put 1220 there in place of 720.
    std::size_t at = drawn.out.find(first);
    ASSERT_NE(at, std::string::npos) << drawn.out;
    at = drawn.out.find(gripped, at);
    ASSERT_NE(at, std::string::npos) << drawn.out;
    EXPECT_NE(drawn.out.find(gripped, at + 1), std::string::npos) << "the copy wrote\n"
                                                                  << drawn.out;

    // The function is defined again because the second run starts a new LISP session. The saved
    // copy has the same index, so its coordinates would replace these rows if the reset saved it.
    write("reset.lsp", rows + "(qv_elec-resetAlign)\n(rows)\n");
    Outcome reset = run("--drawing plan.qvd reset.lsp");
    ASSERT_EQ(reset.status, 0) << reset.out;
    EXPECT_NE(reset.out.find(gripped), std::string::npos) << reset.out;
}

}  // namespace
