// The graphics functions of qvhost scripts: queueing selection and drag answers, setting the
// UCS, plotting the drawing at the end of a script; and their refusals.
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "qvhost/fixture.h"

namespace {

// Each test drives the qvhost program from outside: it puts scripts and drawings in the test's
// directory, starts a run there with relative file names, then judges the run by its exit status,
// its captured output and the files it leaves. The drawing is built in-process with known
// geometry, so plotted coordinates can be worked out by hand.
class GraphicsScript : public Qvhost {
protected:
    // A saved drawing with one line from (0, 0) to (10, 0).
    void saveDrawing(const fs::path& path) {
        AcDbDatabase drawing(true, true);
        AcDbBlockTableRecord* ms = nullptr;
        // A failed ASSERT here returns from this helper only; the calling test carries on, with
        // the failure recorded.
        ASSERT_EQ(acdbOpenObject(ms, drawing.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        // Once appended, the line belongs to the database, so it is closed rather than deleted.
        // The line and the block record are both closed before the save.
        line->close();
        ms->close();
        ASSERT_EQ(drawing.saveAs(path.c_str()), Acad::eOk);
    }
};

TEST_F(GraphicsScript, QueuesAnswersSetsTheUcsAndPlots) {
    saveDrawing(dir / "plan.qvd");
    // Each queueing call adds one answer however many points it carries, so the crossing, the
    // three-point fence and the drag make 3. The UCS is set back to the world before the plot.
    write("job.lsp",
          "(qv:select \"C\" -1 -1 1 1)\n"
          "(qv:select \"F\" 0 0 1 1 2 0)\n"
          "(qv:drag 1 2)\n"
          "(princ (strcat \"queued \" (itoa (qv:input-count))))\n"
          "(qv:ucs '(10 0 0) '(0 1 0) '(-1 0 0))\n"
          "(qv:ucs 'world)\n"
          "(qv:pick-aperture 0.25)\n"
          "(princ (strcat \" sets \" (itoa (qv:open-selection-sets))))\n"
          "(qv:plot \"plan.svg\")\n");
    Outcome r = run("--drawing plan.qvd job.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("queued 3 sets 0"), std::string::npos) << r.out;
    std::ifstream in(dir / "plan.svg");
    std::stringstream svg;
    svg << in.rdbuf();
    // The extents are 10 wide and 0 high: 1000 pixels / 10 units gives 100 per unit, plus the
    // margin of 20, so x runs from 20 to 1020 and y stays at 20.
    EXPECT_NE(svg.str().find("<polyline stroke=\"#000000\" points=\"20.000,20.000 1020.000,20.000\"/>"),
              std::string::npos)
        << svg.str();
}

TEST_F(GraphicsScript, BadArgumentsStopTheScriptWithAMessage) {
    struct Case {
        const char* form;
        const char* message;
    } cases[] = {
        {"(qv:select \"Q\" 0 0 1 1)", "bad argument value: selection kind"},
        {"(qv:select \"C\" 0 0 1)", "too few arguments"},
        {"(qv:select \"F\" 0 0 1 1 2)", "a fence needs x y pairs"},
        {"(qv:ucs '(0 0 0) '(1 0 0) '(2 0 0))", "the UCS axes are parallel or zero"},
        {"(qv:ucs '(0 0) '(1 \"x\" 0) '(0 1 0))", "bad argument type"},
        {"(qv:ucs 'nowhere)", "bad argument value"},
        {"(qv:pick-aperture -1)", "the aperture must be positive"},
        {"(qv:plot \"no/such/folder/p.svg\")", "cannot write no/such/folder/p.svg"},
    };
    for (const auto& c : cases) {
        // The second form prints a marker that appears only if the script runs on past the refused
        // one.
        write("bad.lsp", std::string(c.form) + "\n(princ \"after\")\n");
        Outcome r = run("bad.lsp");
        EXPECT_NE(r.status, 0) << c.form;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.form << "\n" << r.out;
        // The whole output is searched, so a message containing this word would fail the case too.
        EXPECT_EQ(r.out.find("after"), std::string::npos) << c.form;
    }
}

// --plot pictures the drawing as the scripts left it; a picture that cannot be written fails
// the run.
TEST_F(GraphicsScript, PlotOptionPlotsTheDrawingAfterTheScripts) {
    saveDrawing(dir / "plan.qvd");
    write("job.lsp", "(princ \"ran\")");
    Outcome r = run("--drawing plan.qvd --plot end.svg job.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "end.svg"));
    Outcome bad = run("--drawing plan.qvd --plot no/such/end.svg job.lsp");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("cannot write no/such/end.svg"), std::string::npos) << bad.out;
    // The option comes last with no value after it. This is a command line error with status 2,
    // while a picture that cannot be written gives 1.
    Outcome missing = run("job.lsp --plot");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("--plot needs a file name"), std::string::npos) << missing.out;
}

TEST_F(GraphicsScript, PlotVerbNeedsADrawingAndAPicture) {
    Outcome r = run("plot only-one-argument");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage: qvhost plot DRAWING PICTURE.svg"), std::string::npos) << r.out;
    // The file exists but holds plain text, so the run gets past the argument check and fails on
    // opening, with status 1 instead of 2.
    write("broken.qvd", "not a drawing");
    Outcome broken = run("plot broken.qvd out.svg");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("cannot open the drawing broken.qvd"), std::string::npos) << broken.out;
    EXPECT_FALSE(fs::exists(dir / "out.svg"));
}

}  // namespace
