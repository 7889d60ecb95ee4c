// The one-line LISP functions through qvhost scripts: a drawing in a project folder with the
// fixture rows and a symbol block on its support path (the drawing's folder).
#include <map>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "rows.h"
#include "tests/qvhost/fixture.h"

namespace {

// A symbol block: a line with "IN" at the top and "OUT" at the bottom.
const char* const kSymbolDxf =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n-10\n31\n0\n"
    "0\nATTDEF\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n\n2\nIN\n3\nIN\n70\n1\n"
    "0\nATTDEF\n8\n0\n10\n0\n20\n-10\n30\n0\n40\n1\n1\n\n2\nOUT\n3\nOUT\n70\n1\n"
    "0\nENDSEC\n0\nEOF\n";

// SetUp puts the three things the scripts rely on into dir: the project database, the symbol SYM
// and the show function. Tests write their own scripts beside them and hand them to run, with
// show.lsp named before a script that calls show, since its defun has to be loaded first.
class OneLineWorkers : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        fs::copy_file(fixtureDatabase(), dir / fixtureDatabase().filename());
        write("SYM.dxf", kSymbolDxf);
        // Shows a value after a tag, one per line, so that the test can read it back.
        write("show.lsp",
              "(defun show (tag value) (princ (strcat \"\\n\" tag \"=\" (vl-princ-to-string "
              "value))))\n");
    }
    // The tagged values a run printed.
    static std::map<std::string, std::string> shown(const std::string& out) {
        std::map<std::string, std::string> values;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            auto eq = line.find('=');
            // Keeps a line only if it has text before the first "=" and no space in that text. In
            // "labels=((sDescription [" the "=" is at 6 and the first space at 21, so the line
            // counts. A line without a space also passes, because npos is larger than an index. A
            // tag printed twice keeps its later value.
            if (eq != std::string::npos && eq > 0 && line.find(' ') > eq)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }
};

// One script makes all the calls, so their order matters: b is taken with entlast before the panel
// is placed and p right after it, the bus is read before and after drawBus, and the labels are
// listed only after one was removed and another re-marked.
TEST_F(OneLineWorkers, PlaceSymbolsAndPanelsLabelThemAndKeepThemInTheDrawing) {
    write("place.lsp", R"(
(show "block" (qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(10.0 20.0 0.0) "Standard" 2.0 "0" 1))
(setq b (entlast))
(show "type" (cdr (assoc 0 (entget b))))
(show "name" (qv_elec-oneLineDiagram-getBlockName b))
(show "panel" (qv_elec-oneLineDiagram-insertPanel "Panel" 1 '(0.0 0.0 0.0) '(40.0 10.0 0.0) "SYM" nil "SYM"
                                                  "Standard" 1.5 "0" 1.0))
(setq p (entlast))
(show "points" (qv_elec-oneLineDiagram-getPanelPoints p))
(show "lugs" (qv_elec-oneLineDiagram-getTopLugsInsertionPoint p))
(show "busOn" (qv_elec-oneLineDiagram-includeBus p))
(show "drawBus" (qv_elec-oneLineDiagram-drawBus p nil))
(show "busOff" (qv_elec-oneLineDiagram-includeBus p))
(show "lugsOff" (qv_elec-oneLineDiagram-getTopLugsInsertionPoint p))
(show "notPanel" (qv_elec-oneLineDiagram-getPanelPoints b))
(show "notBlock" (qv_elec-oneLineDiagram-getBlockName p))
(show "busBlocks" (qv_elec-oneLineDiagram-setBusBlocks p nil nil nil))
(show "insertLabel" (qv_elec-oneLineDiagram-insertLabel b "sDescription" "<" ">" '(30.0 20.0 0.0)))
(qv_elec-oneLineDiagram-addLabel b "ixBreakerMain" "" "A" '(30.0 17.0 0.0))
(qv_elec-oneLineDiagram-addLabel b "gone" "" "" '(30.0 14.0 0.0))
(show "remove" (qv_elec-oneLineDiagram-removeLabel b "gone"))
(show "ixes" (qv_elec-oneLineDiagram-setLabelIxes b "sDescription" "[" "]"))
(show "labels" (qv_elec-oneLineDiagram-getLabelList b))
(show "reference" (qv_elec-oneLineDiagram-setReference p "Panel" 2))
(show "update" (qv_elec-oneLineDiagram-updateTextFieldValues b 3 "Standard"))
(show "devices" (length (ssgetx-oneLineDevice)))
)");
    Outcome r = run("--drawing d.qvd show.lsp place.lsp");
    // A tag that was not printed reads as an empty string through operator[], so a script that
    // stops early shows up as failed comparisons from that tag on.
    auto v = shown(r.out);
    EXPECT_EQ(v["block"], "T");
    EXPECT_EQ(v["type"], "QV_ELECONELINEBLOCK");
    EXPECT_EQ(v["name"], "SYM");
    EXPECT_EQ(v["panel"], "T");
    // The panel was placed with the corners (0, 0) and (40, 10). The answer gives the other
    // diagonal: upper left (0, 10), then lower right (40, 0).
    EXPECT_EQ(v["points"], "((0.0 10.0 0.0) (40.0 0.0 0.0))");
    EXPECT_EQ(v["lugs"], "(2.5 5.0 0.0)") << "the start block's position at the bus start";
    EXPECT_EQ(v["busOn"], "T");
    // drawBus answers nil, so this value alone does not tell whether the call worked. The proof is
    // in the next two: includeBus turns from T to nil, and the lugs point is gone although the
    // start block is not cleared until setBusBlocks runs later.
    EXPECT_EQ(v["drawBus"], "nil");
    EXPECT_EQ(v["busOff"], "nil");
    EXPECT_EQ(v["lugsOff"], "nil");
    // Each function gets the other kind of symbol here, b where a panel is wanted and p where a
    // block is wanted. The answer is a plain nil and the script goes on.
    EXPECT_EQ(v["notPanel"], "nil");
    EXPECT_EQ(v["notBlock"], "nil");
    EXPECT_EQ(v["busBlocks"], "T");
    EXPECT_EQ(v["insertLabel"], "nil");
    EXPECT_EQ(v["remove"], "T");
    EXPECT_EQ(v["ixes"], "T");
    // insertLabel stored "<" and ">", which setLabelIxes then replaced with "[" and "]". The empty
    // prefix of ixBreakerMain leaves two blanks before its suffix A, and "gone" is absent because
    // removeLabel took it out.
    EXPECT_EQ(v["labels"],
              "((sDescription [ ] (30.0 20.0 0.0)) (ixBreakerMain  A (30.0 17.0 0.0)))");
    EXPECT_EQ(v["reference"], "T");
    EXPECT_EQ(v["update"], "nil");
    // The block b and the panel p both count as one-line devices.
    EXPECT_EQ(v["devices"], "2");

    // The drawing was not saved; a second run places, saves and reads the labels back.
    write("save.lsp", R"(
(qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(10.0 20.0 0.0) "Standard" 2.0 "0" 1.0)
(qv_elec-oneLineDiagram-insertLabel (entlast) "sDescription" "PANEL " "" '(30.0 20.0 0.0))
(qv:save)
)");
    // An assertion, because the reading script below needs the saved drawing. LISP variables do
    // not outlive a run, so that script finds the symbol again with ssgetx-oneLineDevice instead
    // of entlast.
    ASSERT_EQ(run("--drawing d.qvd save.lsp").status, 0);
    write("read.lsp", R"(
(setq b (car (ssgetx-oneLineDevice)))
(show "again" (qv_elec-oneLineDiagram-getLabelList b))
(show "text" (cdr (assoc 1 (entget b))))
)");
    Outcome again = run("--drawing d.qvd show.lsp read.lsp");
    // Three blanks follow PANEL: the one that ends the stored prefix, then the separators before
    // and after the empty suffix. The prefix therefore came back from the file with its trailing
    // blank.
    EXPECT_EQ(shown(again.out)["again"], "((sDescription PANEL   (30.0 20.0 0.0)))") << again.out;
}

struct ErrorCase {
    const char* name;
    // A LISP expression that may use b, the saved one-line block, and line, a plain AcDbLine that
    // is no one-line device.
    const char* call;
    const char* message;  // printed by the call
    const char* result;   // what the call answers when it does not fail ("" when it fails)
};

class OneLineWorkerErrors : public OneLineWorkers,
                            public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(OneLineWorkerErrors, AnswerAndReport) {
    const ErrorCase& c = GetParam();
    {
        // The database lives in its own scope so that it is destroyed before the host run opens
        // the file. The line it holds gives the cases an entity of the wrong kind.
        AcDbDatabase drawing(true, true);
        AcDbBlockTableRecord* model = nullptr;
        acdbOpenObject(model, drawing.modelSpaceId(), AcDb::kForWrite);
        auto* line = new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(5, 50, 0));
        // Appending hands the line to the database, so it is closed afterwards and not deleted.
        // Both objects are closed before the drawing is saved.
        model->appendAcDbEntity(line);
        line->close();
        model->close();
        ASSERT_EQ(drawing.saveAs((dir / "d.qvd").c_str()), Acad::eOk);
    }
    write("setup.lsp", R"(
(qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(10.0 20.0 0.0) "Standard" 2.0 "0" 1.0)
(setq b (entlast))
(qv:save)
)");
    ASSERT_EQ(run("--drawing d.qvd setup.lsp").status, 0);
    // The call is an argument of show, so "r" is printed only if the call returns. A call that
    // raises an error ends the script first.
    write("call.lsp", std::string("(setq b (car (ssgetx-oneLineDevice)) line (ssname (ssget \"X\" "
                                  "'((0 . \"LINE\"))) 0))\n"
                                  "(show \"r\" ") +
                          c.call + ")\n");
    Outcome r = run("--drawing d.qvd show.lsp call.lsp");
    // For a case with an empty message this holds for whatever output there is, as an empty string
    // is found at position 0.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    if (*c.result) {
        EXPECT_EQ(shown(r.out)["r"], c.result) << r.out;
    } else {
        // count is used here because operator[] could not tell a missing tag from an empty value.
        // A failing call must leave no "r" and also end the run with a status other than 0.
        EXPECT_EQ(shown(r.out).count("r"), 0u) << r.out;
        EXPECT_NE(r.status, 0);
    }
}

// The cases fall into three groups: wrong arguments stop the script, a missing block file is
// reported but answers nil, and the rest answer without a message. Number types are judged per
// argument: the text height 2 is refused as an integer, while the scale 1 is accepted as one.
INSTANTIATE_TEST_SUITE_P(
    Calls, OneLineWorkerErrors,
    ::testing::Values(
        ErrorCase{
            "HeightAsInteger",
            R"((qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(0.0 0.0 0.0) "Standard" 2 "0" 1.0))",
            "Wrong type of arguments passed.", ""},
        ErrorCase{
            "ScaleAsIntegerIsRead",
            R"((qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(0.0 0.0 0.0) "Standard" 2.0 "0" 1))",
            "", "T"},
        ErrorCase{
            "UnknownTextStyle",
            R"((qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(0.0 0.0 0.0) "NoStyle" 2.0 "0" 1.0))",
            "Wrong type of arguments passed.", ""},
        ErrorCase{
            "UnknownLayer",
            R"((qv_elec-oneLineDiagram-insertBlock "Panel" 2 "SYM" '(0.0 0.0 0.0) "Standard" 2.0 "NOLAYER" 1.0))",
            "Wrong type of arguments passed.", ""},
        ErrorCase{
            "MissingBlockFile",
            R"((qv_elec-oneLineDiagram-insertBlock "Panel" 2 "NOPE" '(0.0 0.0 0.0) "Standard" 2.0 "0" 1.0))",
            "Block NOPE could not be found.", "nil"},
        ErrorCase{
            "MissingBusBlock",
            R"((qv_elec-oneLineDiagram-insertPanel "Panel" 1 '(0.0 0.0 0.0) '(4.0 1.0 0.0) nil "NOPE" nil "Standard" 1.0 "0" 1.0))",
            "Block NOPE could not be found.", "nil"},
        ErrorCase{"UpdateWithoutStyle", R"((qv_elec-oneLineDiagram-updateTextFieldValues b 2.0))",
                  "Wrong type of arguments passed.", ""},
        ErrorCase{"UpdateSkipsAListHeight",
                  R"((qv_elec-oneLineDiagram-updateTextFieldValues b (list 1 "a") "Standard"))", "",
                  "nil"},
        ErrorCase{"UpdateOfAnotherEntity",
                  R"((qv_elec-oneLineDiagram-updateTextFieldValues line 2.0 "Standard"))",
                  "Bad data passed .", ""},
        ErrorCase{"LabelListOfAnotherEntity", R"((qv_elec-oneLineDiagram-getLabelList line))", "",
                  "nil"},
        ErrorCase{"RemoveLabelOfAnyEntity", R"((qv_elec-oneLineDiagram-removeLabel b "none"))", "",
                  "T"},
        ErrorCase{"SetReferenceWithoutIndex", R"((qv_elec-oneLineDiagram-setReference b "Panel"))",
                  "Wrong type of arguments passed.", ""},
        ErrorCase{"PanelLayersClearedAndLeft",
                  R"((qv_elec-oneLineDiagram-setPanelLayers b nil T "0" nil nil))", "", "T"},
        ErrorCase{"DeviceTextLayerUnknown",
                  R"((qv_elec-oneLineDiagram-setDeviceTextLayers b "NOLAYER"))",
                  "Wrong type of arguments passed.", ""}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
