// Raceway runs through qvhost: made by a script, plotted, saved and reopened.
#include "qvhost/fixture.h"

namespace {

TEST_F(Qvhost, RacewayScriptMakesAndPlotsRuns) {
    write("make.lsp",
          "(setq run (qv_elec-insertCableTray 3 '(600 336 108) '(1800 336 108)))\n"
          "(setq d 0 hangers '())\n"
          "(repeat 150 (setq hangers (cons (* 8.0 (setq d (1+ d))) hangers)))\n"
          "(princ (qv_elec-setCableTrayInfo run (cons \"HANGERDIST\" hangers)))\n"
          "(princ (strcat \"\\nhangers \" (itoa (length (qv_elec-cableTray-getHangerList run)))))\n"
          "(qv:plot \"plan.svg\")\n"
          "(qv:save)\n"
          "(qv_elec-insertConduit 4 '(700 320 0))\n");
    Outcome made = run("--drawing plan.qvd make.lsp");
    EXPECT_EQ(made.status, 1) << made.out;  // the conduit call lacks its end point
    EXPECT_NE(made.out.find("hangers 150"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("Wrong type of arguments passed."), std::string::npos) << made.out;

    // The plot: the run, its arrow and the ticks of the 149 hangers that lie on it (the last
    // one, at 1200, is its end).
    std::ifstream svg(dir / "plan.svg");
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    std::size_t lines = 0;
    for (std::size_t at = text.find("<line"); at != std::string::npos;
         at = text.find("<line", at + 1))
        ++lines;
    std::size_t polylines = 0;
    for (std::size_t at = text.find("<polyline"); at != std::string::npos;
         at = text.find("<polyline", at + 1))
        ++polylines;
    EXPECT_EQ(lines + polylines, 1u + 2u + 149u) << text.substr(0, 2000);

    // Reopened, the run still has all 150 hangers (a record of the longer version).
    write("read.lsp",
          "(setq hangers (qv_elec-cableTray-getHangerList (entlast)))\n"
          "(princ (strcat \"\\nreopened \" (itoa (length hangers)) \" \" (rtos (cdr (car hangers)) "
          "2 1)))\n");
    Outcome back = run("--drawing plan.qvd read.lsp");
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_NE(back.out.find("reopened 150 1200.0"), std::string::npos) << back.out;
}

}  // namespace
