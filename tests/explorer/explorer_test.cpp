// The Project Explorer through qvhost: a project of light fixtures on drawings named like a
// column and with a quote, an index over 32767, a panel inserted twice on one drawing, and the
// LISP layer's list query answered by qv:sql-select as the product's LISP layer does.
#include <sqlite3.h>

#include "tests/qvhost/fixture.h"

namespace {

// A test builds a LISP script, runs it in a fresh project and judges the printed text. The script
// starts with kCallbacks, then queues dialog actions, then calls qv_elec-doProjectExplorer; the
// actions must be queued first because the call consumes them while its dialog runs. SetUp loads
// these rows into the project's database, and the expected drawings, rooms and circuits come from
// them. The callbacks note their arguments in *calls*, and show prints the result and the calls on
// tagged lines that line() cuts out.
constexpr const char* kRows = R"(
INSERT INTO tblRoomL (ixRoomL, sNumber) VALUES (5, '105');
INSERT INTO tblPanel (ixPanel, sDescription, iPanelType, iCircuitOffset) VALUES
  (1, 'LP1', 0, 0), (2, 'T1', 1, 0), (3, 'LP2', 0, 0);
INSERT INTO tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointArea) VALUES
  (1, 'E-101', 1), (1, 'E-101', 2);
INSERT INTO tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, bIsTap) VALUES (7, 1, 5, 3, 0);
INSERT INTO tblLtgS (ixLtgS, LF_KEY) VALUES (1, 'A'), (2, 'B'), (3, 'C');
INSERT INTO tblLtgL (ixLtgL, ixLtgS, sDrawing, ixRoomL, ixCircuit1, bDeleted) VALUES
  (11, 1, 'E-101', 5, 7, 0),
  (12, 1, 'sDrawing', 0, 0, 0),
  (13, 2, 'O''Hara', 0, 0, 0),
  (14, 2, 'E-101', 0, 0, 0),
  (15, 1, 'E-101', 0, 0, -1),
  (40000, 2, 'E-102', 0, 0, 0);
)";

// The query callback answers with a count followed by the list of values, a shape that replacement
// stubs must also follow. A defun later in the script replaces the one here, which is how some
// tests fake the database. Calls are consed on newest first, so show reverses them into the order
// they were made.
constexpr const char* kCallbacks = R"(
(setq *explorer-db* nil *calls* nil)
(defun projectExplorer_sqlQuery (sql field orderField / values)
  (setq values (qv:sql-select sql field orderField *explorer-db*))
  (list (length values) values))
(defun projectExplorer-query-Elec (ix type) (setq *calls* (cons (list "query" ix type) *calls*)) nil)
(defun projectExplorer-query-Elec-panel (ix apa dwg) (setq *calls* (cons (list "panel" ix apa dwg) *calls*)) nil)
(defun projectExplorer-querySchedule-Elec (ix type) (setq *calls* (cons (list "schedule" ix type) *calls*)) nil)
(defun show (result) (princ "\nRESULT ") (prin1 result) (princ "\nCALLS ") (prin1 (reverse *calls*)) (princ))
)";

class Explorer : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        // The project must exist before the database is opened: sqlite3_open would otherwise
        // create an empty file, and the inserts would fail for lack of tables.
        ASSERT_EQ(run("create-project . Test").status, 0);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "qv_elecTest.qv").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // One call runs all the inserts in order and stops at the first that fails, whose message
        // goes into the test's failure text.
        ASSERT_EQ(sqlite3_exec(db, kRows, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_close(db);
        // The installer makes the product's settings key; the explorer keeps its sort order there.
        write("config/settings.ini", "[Software\\\\Quorvane Software\\\\Electrical]\n");
    }
    // Runs the explorer with the arguments after queuing the dialog actions; the output.
    std::string explore(const std::string& arguments, const std::vector<const char*>& actions) {
        std::string script = kCallbacks;
        // Actions are queued in the order given. The text goes between double quotes as it stands,
        // so an action must not contain a double quote itself.
        for (const char* action : actions)
            script += std::string("(qv:input 'dialog \"") + action + "\")\n";
        script += "(show (qv_elec-doProjectExplorer " + arguments + "))\n";
        write("plan.lsp", script);
        Outcome r = run("plan.lsp");
        // This has to be EXPECT: a fatal assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    static std::string line(const std::string& out, const char* tag) {
        // The newline before the tag and the space after it keep the tag from matching in the
        // middle of a line.
        std::size_t at = out.find(std::string("\n") + tag + " ");
        // A missing tag yields a marker instead of a bad substring, so the caller's comparison
        // fails with a readable value.
        if (at == std::string::npos)
            return "<none>";
        std::size_t end = out.find('\n', at + 1);
        // The 2 stands for the leading newline and the space. In "\nRESULT nil\n", at is 0 and end
        // is 11, so the text starts at 8 and has 11 - 0 - 2 - 6 = 3 characters, "nil". Without a
        // closing newline, end is npos and substr stops at the end of the output.
        return out.substr(at + 2 + std::string(tag).size(), end - at - 2 - std::string(tag).size());
    }
};

// One run of the explorer with its expected outcome. The last two fields are compared as exact
// text, so the order of the pairs and the spacing count; "nil" in calls means that no callback was
// noted.
struct Reopen {
    const char* name;
    const char* arguments;  // ixList devType text [iAPA drawing]
    std::vector<const char*> actions;
    const char* result;
    const char* calls;
};

// Explorer already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ExplorerReopen : public Explorer, public ::testing::WithParamInterface<Reopen> {};

TEST_P(ExplorerReopen, FindsTheRememberedItem) {
    const Reopen& c = GetParam();
    std::string out = explore(c.arguments, c.actions);
    EXPECT_EQ(line(out, "RESULT"), c.result) << out;
    EXPECT_EQ(line(out, "CALLS"), c.calls) << out;
}

// The drawing in a result is not among the arguments: it is looked up from the fixture's row, as
// index 11 gives "E-101". In these cases "click 1091" ends with state 101, and "click 1" or "esc"
// with state 1. "click 1092" runs a query callback and opens the dialog again at the same item, so
// it needs a further action to end. Type 10 goes to the panel callback, which gets index, area and
// drawing instead of index and type.
const Reopen kReopen[] = {
    {"DeviceOverShortRange",
     "40000 1 \"\"",
     {"click 1091"},
     R"((("state" . 101) ("ixL" . 40000) ("devType" . 1) ("iAPA" . 0) ("bCallout" . -1) ("sDrawing" . "E-102")))",
     "nil"},
    {"DrawingNamedLikeAColumn",
     "12 1 \"\"",
     {"click 1091"},
     R"((("state" . 101) ("ixL" . 12) ("devType" . 1) ("iAPA" . 0) ("bCallout" . -1) ("sDrawing" . "sDrawing")))",
     "nil"},
    {"DrawingWithAQuote",
     "13 1 \"\"",
     {"click 1091"},
     R"((("state" . 101) ("ixL" . 13) ("devType" . 1) ("iAPA" . 0) ("bCallout" . -1) ("sDrawing" . "O'Hara")))",
     "nil"},
    {"DrawingFirstAfterASortChange",
     "40000 1 \"\"",
     {"choose 2025 #1", "click 1091"},
     R"((("state" . 101) ("ixL" . 40000) ("devType" . 1) ("iAPA" . 0) ("bCallout" . 0) ("sDrawing" . "E-102")))",
     "nil"},
    {"QueryThenReopenAtTheSameItem",
     "40000 1 \"\"",
     {"click 1092", "click 1"},
     R"((("state" . 1) ("ixL" . 40000) ("devType" . 1) ("iAPA" . 0) ("bCallout" . 0) ("sDrawing" . "E-102")))",
     R"((("query" 40000 1)))"},
    {"EscIsExit",
     "11 1 \"\"",
     {"esc"},
     R"((("state" . 1) ("ixL" . 11) ("devType" . 1) ("iAPA" . 0) ("bCallout" . 0) ("sDrawing" . "E-101")))",
     "nil"},
    {"OneLinePanelQuery",
     "1 10 \"\"",
     {"click 1092", "click 1"},
     R"((("state" . 1) ("ixL" . 1) ("devType" . 10) ("iAPA" . 0) ("bCallout" . 0) ("sDrawing" . "")))",
     R"((("panel" 1 0 "")))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExplorerReopen, ::testing::ValuesIn(kReopen),
                         [](const ::testing::TestParamInfo<Reopen>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // in the table and made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(Explorer, TreeShowsLabelsInsertionsAndEmptyTypes) {
    // The tree is printed before and after the grid click, and the checks below accept a text from
    // either print.
    std::string out = explore("11 1 \"\"", {"print", "grid-click 1090 26 0", "print", "click 1"});
    // Fixture 11 uses circuit 7, which is number 5 on panel LP1 with three poles, so its label
    // takes every second number: 5, 7, 9. Its room index 5 leads to the room numbered 105. No
    // receptacle rows are loaded, which gives that header the "None in database" line.
    for (const char* text :
         {"| A |", "| E-101 |", "| sDrawing |", "| O'Hara |", "| 11 | LP1-5, 7, 9 | Room 105",
          "| Receptacles |", "| None in database |", "| One-Line Devices |", "| Panel |",
          "| Transformer |"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(out.find("| 15 |"), std::string::npos) << "a deleted fixture is not listed\n" << out;
}

TEST_F(Explorer, PanelInsertedTwiceShowsBothAreas) {
    // The first run switches to drawing first, which Exit keeps as the preference; the second
    // opens drawing first at the panel on area 2 of E-101, under the type "Panel" beside
    // E-101(1) and the row of the panel that is placed nowhere.
    std::string script = kCallbacks;
    // These two actions serve the first run alone. The second run's actions are queued after it,
    // so neither run can take the other's.
    script += "(qv:input 'dialog \"choose 2025 #1\")\n(qv:input 'dialog \"click 1\")\n";
    // This result is not passed to show, so the single RESULT line in the output belongs to the
    // second run.
    script += "(qv_elec-doProjectExplorer 0 10 \"\")\n";
    script += "(qv:input 'dialog \"print\")\n(qv:input 'dialog \"click 1091\")\n";
    // The two extra arguments are the area and the drawing, which tell this insertion of panel 1
    // from the one on area 1.
    script += "(show (qv_elec-doProjectExplorer 1 10 \"\" 2 \"E-101\"))\n";
    write("plan.lsp", script);
    Outcome r = run("plan.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* text : {"| E-101(1) |", "| E-101(2) |", "| Not inserted on a drawing |"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(
        line(r.out, "RESULT"),
        R"((("state" . 101) ("ixL" . 1) ("devType" . 10) ("iAPA" . 2) ("bCallout" . 0) ("sDrawing" . "E-101")))")
        << r.out;
}

TEST_F(Explorer, AnswersShorterThanAnnouncedAndNilValuesAreSafe) {
    std::string script = kCallbacks;
    // Every query now announces 9 values but supplies two, the first of them nil, so code that
    // trusts the count would run past the list.
    script += "(defun projectExplorer_sqlQuery (sql field orderField) (list 9 (list nil 1)))\n";
    script += "(qv:input 'dialog \"click Exit\")\n(show (qv_elec-doProjectExplorer 0 1 \"\"))\n";
    write("plan.lsp", script);
    Outcome r = run("plan.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    // Only the start of the result is compared: state 1 shows that the dialog opened and was left
    // through Exit.
    EXPECT_NE(r.out.find("RESULT ((\"state\" . 1)"), std::string::npos) << r.out;
}

TEST_F(Explorer, WrongArgumentsGiveStatusTwo) {
    // The first argument is a string where the other tests pass an integer index.
    write("plan.lsp", std::string(kCallbacks) + "(qv_elec-doProjectExplorer \"x\" 1 \"\")\n");
    Outcome r = run("plan.lsp");
    EXPECT_NE(r.out.find("Wrong type of arguments passed."), std::string::npos) << r.out;
}

// The first build when one device type has records but its header gets no children (the
// project's equipment rows without any equipment group, say) and no other type has any: every
// header keeps its place and its own answer, the types after the childless one included.
struct ChildlessHeader {
    const char* name;
    const char* existence;  // the statement that answers one record, asked for this field
    const char* key;
    int type;  // its position among the nine headers (0 first)
};

class ExplorerChildlessHeader : public Explorer,
                                public ::testing::WithParamInterface<ChildlessHeader> {};

TEST_P(ExplorerChildlessHeader, EveryOtherHeaderStaysWithItsMessage) {
    const ChildlessHeader& c = GetParam();
    std::string script = kCallbacks;
    // The stub answers one record to a single pair of statement and field, and none to everything
    // else. The chosen type thus seems to have records, while the queries for its children come
    // back empty.
    script += std::string("(defun projectExplorer_sqlQuery (sql field orderField)") +
              " (if (and (equal sql \"" + c.existence + "\") (equal field \"" + c.key +
              "\")) (list 1 (list 7)) (list 0 nil)))\n";
    script += "(qv:input 'dialog \"print\")\n(qv:input 'dialog \"click Exit\")\n";
    script += "(show (qv_elec-doProjectExplorer 0 1 \"\"))\n";
    write("plan.lsp", script);
    Outcome r = run("plan.lsp");
    // The parsing below makes sense only for a run that succeeded, so a failure stops here and
    // shows the output.
    ASSERT_EQ(r.status, 0) << r.out;
    const char* headers[] = {"Light Fixtures", "Receptacles", "Equipment",
                             "Junction Boxes", "Switches",    "Low Voltage Devices",
                             "Conduits",       "Cable Trays", "One-Line Devices"};
    std::string expected;
    int row = 1;
    // A header takes one row, and all but the childless one take a second row for the message, so
    // there are 9 + 8 = 17 rows. For type 1 they begin: 1 Light Fixtures, 2 None in database, 3
    // Receptacles, 4 Equipment, 5 None in database. A message left under the wrong header would
    // shift the rows and break the match.
    for (int i = 0; i < 9; ++i) {
        expected += "    " + std::to_string(row++) + ":> | " + headers[i] + " |\n";
        if (i != c.type)
            expected += "    " + std::to_string(row++) + ":>> | None in database |\n";
    }
    // The tree rows as printed, up to the first cell.
    std::string tree;
    // The walk starts at the first numbered row and goes on line by line, with at on the newline
    // before the row. If no such row was printed, tree stays empty and the comparison fails.
    for (std::size_t at = r.out.find("\n    1:>"); at != std::string::npos;) {
        std::size_t end = r.out.find('\n', at + 1);
        std::string text = r.out.substr(at + 1, end - at - 1);
        // A line without the indent or the ":>" mark is the first one after the tree.
        if (text.rfind("    ", 0) != 0 || text.find(":>") == std::string::npos)
            break;
        // The search resumes 3 characters after the first separator to find the one that closes
        // the first cell. A row starting "    1:> | Light Fixtures | " is cut to "    1:> | Light
        // Fixtures |", leaving out the other columns.
        std::size_t second = text.find(" | ", text.find(" | ") + 3);
        tree += text.substr(0, second) + " |\n";
        at = end;
    }
    EXPECT_EQ(tree, expected) << r.out;
}

// The statements must match the explorer's own letter for letter, because the stub compares them
// with equal. A mismatch would leave the type without records, and its header would gain a message
// row that the test does not expect. The last number indexes the headers array, so both must keep
// the same order.
const ChildlessHeader kChildless[] = {
    {"LightFixtures", "Select * from tblLtgL where bDeleted = 0", "ixLtgL", 0},
    {"Receptacles", "Select * from tblRecL where bDeleted = 0", "ixRecL", 1},
    {"Equipment", "Select * from tblEquL where bDeleted = 0", "ixEquL", 2},
    {"JunctionBoxes", "Select * from tblJbox where bDeleted = 0", "ixJbox", 3},
    {"Switches", "Select * from tblSwitch where bDeleted = 0", "ixSwitch", 4},
    {"LowVoltageDevices", "Select * from tblLvdL where bDeleted = 0", "ixLvdL", 5},
    {"Conduits", "Select * from tblConduit3d where bDeleted = 0", "ixConduit3d", 6},
    {"CableTrays", "Select * from tblCableTray where bDeleted = 0", "ixCableTray", 7},
    {"OneLineDevices", "Select * from tblPanel", "ixPanel", 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExplorerChildlessHeader, ::testing::ValuesIn(kChildless),
                         [](const ::testing::TestParamInfo<ChildlessHeader>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
