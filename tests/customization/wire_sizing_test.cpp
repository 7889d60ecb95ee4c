// The Wire Sizing dialog: opening, the LISP result, the switch of option with its validation and
// its save, New Option and Delete Option, the wire size, raceway and breaker grids, and saves
// that fail.
#include "customization/wire_sizing_dialog.h"
#include "fixture.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/value.h"
#include "platform/ui/msgbox.h"

namespace {

using User = qv::ui::ScriptedUser;
using Dialog = CWireSizingCustomization;

// Grid columns the tests address.
constexpr const char* kOptions = "1104";
constexpr const char* kWires = "1105";
constexpr const char* kRaceways = "1106";
constexpr const char* kBreakers = "1107";

enum class Result { T, Nil };

class WireSizing : public CustomizationTest {
  protected:
    void SetUp() override {
        CustomizationTest::SetUp();
        fill(projectFile);
        otherCalls = [this](const std::string& name, const resbuf* args, resbuf** result) {
            std::string line = "(" + name;
            for (const auto& v : qv::lisp::fromResbufs(args)) line += " " + qv::lisp::prin1Text(v);
            calls.push_back(line + ")");
            if (name == "getNextIncludeConduit") {
                *result = acutBuildList(RTSHORT, includeConduit, 0);
            } else if (name == "customization-wireSizing-conduitInUse" ||
                       name == "customization-wireSizing-breakerInUse") {
                *result = inUse ? acutBuildList(RTT, 0) : acutBuildList(RTNIL, 0);
            } else {
                return RTERROR;
            }
            return RTNORM;
        };
    }

    // Two options (Copper is current), four wire sizes (#6 unused), three raceway sizes and six
    // breakers 15, 20, 30, 30, 40, 50 A. In Copper, breaker 1 is each standard choice and two
    // raceway sizes are standard; in Aluminum, breaker 2 and raceway 3, and breaker 6 has no
    // standards row there.
    static void fill(const std::string& file) {
        exec(file,
             {"insert into tblWireSizingOption (ixWireSizingOption, sDescription, iSortOrder) "
              "values (1, 'Copper', 1), (2, 'Aluminum', 2)",
              "insert into tblGlobal (sKey, bNumeric, dNumber) values ('WIRE SIZING OPTION', 1, 1)",
              "insert into tblWireSize (ixWireSize, sDescription, sScheduleDescription, dArea) "
              "values (1, '#12', '12', 0.0133), (2, '#10', '10', 0.0211), (3, '#8', '8', 0.0366), "
              "(4, '#6', '6', 0.0507)",
              "insert into tblConduit (ixConduit, sDescription, dArea) values (1, '1/2', 0.3), "
              "(2, '3/4', 0.53), (3, '1', 0.864)",
              "insert into tblConduitStandard (ixConduit, ixWireSizingOption, bStandardBranch, "
              "bStandardFeeder) values (1, 1, 1, 0), (2, 1, 0, 1), (3, 2, 1, 1)",
              "insert into tblBreaker (ixBreaker, iAmps, ixWireSize, ixWireServiceGround, "
              "iParallelRuns, dX, dR, sDescription, iSortOrder) values "
              "(1, 15, 1, NULL, 1, 0.05, 1.93, '15A', 1), (2, 20, 1, NULL, 1, 0.05, 1.93, '20A', "
              "2), "
              "(3, 30, 2, 1, 1, 0.05, 1.2, '30A', 3), (4, 30, 2, NULL, 2, 0.05, 1.2, '30A x2', 4), "
              "(5, 40, 3, NULL, 1, 0.048, 0.78, '40A', 5), (6, 50, 3, NULL, 1, 0.048, 0.78, '50A', "
              "6)",
              "insert into tblWireSizingStandard (ixBreaker, ixWireSizingOption, bStandardBranch, "
              "bEquipmentBranch, bStandardFeeder, bIncludeConduit) values "
              "(1, 1, 1, 1, 1, 1), (2, 1, 0, 0, 0, 1), (3, 1, 0, 0, 0, 0), (4, 1, 0, 0, 0, 1), "
              "(5, 1, 0, 0, 0, 1), (6, 1, 0, 0, 0, 1), "
              "(1, 2, 0, 0, 0, 0), (2, 2, 1, 1, 1, 1), (3, 2, 0, 0, 0, 1), (4, 2, 0, 0, 0, 1), "
              "(5, 2, 0, 0, 0, 1)"});
    }

    // Runs the worker (with the path when one is given); the LISP result.
    Result run(std::function<void(User&, Dialog&)> user, const std::string& path = "") {
        qv::ui::pushModalDriver([user](User& u) {
            if (auto* d = dynamic_cast<Dialog*>(&u.dialog()))
                user(u, *d);
        });
        auto found = qv::lisp::findExternal("qv_elec-customizeWireSizing");
        EXPECT_TRUE(found.has_value());
        if (!found)
            return Result::Nil;
        resbuf* args = path.empty() ? nullptr : acutBuildList(RTSTR, path.c_str(), 0);
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*found, args);
        const bool t = outcome.result && outcome.result->restype == RTT;
        acutRelRb(outcome.result);
        acutRelRb(args);
        return t ? Result::T : Result::Nil;
    }

    std::vector<std::string> rows(const std::string& sql) { return column(projectFile, sql); }
    static std::vector<std::string> gridColumn(const CGridCtrl& grid, int col) {
        std::vector<std::string> out;
        for (int r = 1; r < grid.GetRowCount(); ++r) out.push_back(grid.GetItemText(r, col).str());
        return out;
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& box : qv::ui::messageBoxes()) out.push_back(box.text);
        return out;
    }
    // Breaker grid column of a standard flag, "-1" or "0" per row.
    static std::vector<std::string> flags(Dialog& d, int col) {
        return gridColumn(d.breakerGrid, col);
    }

    int includeConduit = 0;
    bool inUse = false;
    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

TEST_F(WireSizing, OpensOnTheCurrentOptionWithItsStandards) {
    exec(projectFile,
         {"update tblWireSizingOption set iSortOrder = 3 where ixWireSizingOption = 1"});
    const Result result = run([](User& u, Dialog& d) {
        EXPECT_EQ(d.GetDialogName(), "qv_elec:WiringSizeCustomization");
        // Aluminum sorts first, Copper is current and has the focus.
        EXPECT_EQ(gridColumn(d.optionsGrid, 2), (Strings{"Aluminum", "Copper"}));
        EXPECT_EQ(gridColumn(d.optionsGrid, 3), (Strings{"0", "-1"}));
        EXPECT_EQ(d.optionsGrid.GetColumnWidth(1), 0);
        EXPECT_EQ(d.optionsGrid.GetFocusRow(), 2);
        EXPECT_EQ(d.ixSelectedOption, 1);
        EXPECT_EQ(d.ixStartOption, 1);
        // Wire sizes by area, with their signatures (schedule label and area).
        EXPECT_EQ(gridColumn(d.wireSizeGrid, 1), (Strings{"#12", "#10", "#8", "#6"}));
        EXPECT_EQ(gridColumn(d.wireSizeGrid, 3), (Strings{"0.0133", "0.0211", "0.0366", "0.0507"}));
        EXPECT_EQ(d.wireSizeGrid.GetItemTextByName(1, "sInitValue"), "120.0133");
        // Raceway flags of Copper.
        EXPECT_EQ(gridColumn(d.racewayGrid, 5), (Strings{"-1", "0", "0"}));
        EXPECT_EQ(gridColumn(d.racewayGrid, 6), (Strings{"0", "-1", "0"}));
        EXPECT_EQ(d.racewayGrid.GetItemTextByName(3, "sInitValue"), "0.86400");
        // Breakers in their order, wire sizes as descriptions, grounds "None" for NULL.
        EXPECT_EQ(gridColumn(d.breakerGrid, 1), (Strings{"15", "20", "30", "30", "40", "50"}));
        EXPECT_EQ(gridColumn(d.breakerGrid, 2), (Strings{"#12", "#12", "#10", "#10", "#8", "#8"}));
        EXPECT_EQ(gridColumn(d.breakerGrid, 3),
                  (Strings{"None", "None", "#12", "None", "None", "None"}));
        EXPECT_EQ(gridColumn(d.breakerGrid, 7),
                  (Strings{"1.93", "1.93", "1.2", "1.2", "0.78", "0.78"}));
        EXPECT_EQ(flags(d, 8), (Strings{"-1", "0", "0", "0", "0", "0"}));
        EXPECT_EQ(flags(d, 11), (Strings{"-1", "-1", "0", "-1", "-1", "-1"}));
        EXPECT_EQ(d.breakerGrid.GetItemTextByName(3, "sInitValue"), "30#10#12None10.051.20000");
        // The wire-size columns offer the wire sizes; the grounds also "None".
        const CStringArray* grounds = d.breakerGrid.GetColumnOptions(4);
        ASSERT_NE(grounds, nullptr);
        EXPECT_EQ(grounds->GetSize(), 5);
        EXPECT_EQ((*grounds)[0], "None");
        u.click("Cancel");
    });
    EXPECT_EQ(result, Result::Nil);
    EXPECT_TRUE(calls.empty());  // every breaker has a standards row in Copper
}

// --- The LISP result ---------------------------------------------------------------------------

struct ResultCase {
    const char* name;
    std::function<void(User&, Dialog&)> actions;
    Result expected;
};

class Results : public WireSizing, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(Results, OkAnswersWhetherTheSizingChanged) {
    const ResultCase& c = GetParam();
    EXPECT_EQ(run([&](User& u, Dialog& d) {
                  c.actions(u, d);
                  EXPECT_TRUE(u.click("OK"));
                  EXPECT_FALSE(d.isRunning()) << testing::PrintToString(texts());
              }),
              c.expected);
}

const ResultCase kResults[] = {
    {"NothingChanged", [](User&, Dialog&) {}, Result::Nil},
    {"OptionsRenamedAndReordered",
     [](User& u, Dialog&) {
         u.editGridCell(kOptions, "2", "2", "Aluminium");
         u.click("1056");  // Move Down (the focus is on Aluminum now: nothing)
         u.clickGridCell(kOptions, "1", "2");
         u.click("1056");
     },
     Result::Nil},
    {"AnotherCurrentOption", [](User& u, Dialog&) { u.toggleGridCheck(kOptions, "2", "3"); },
     Result::T},
    {"BreakerStandardMoved", [](User& u, Dialog&) { u.toggleGridCheck(kBreakers, "2", "9"); },
     Result::T},
    {"WireSizeAreaEdited", [](User& u, Dialog&) { u.editGridCell(kWires, "1", "3", "0.014"); },
     Result::T},
    // Changes saved by a switch of option are not forgotten by later saves.
    {"RacewayStandardEditedBeforeASwitch",
     [](User& u, Dialog&) {
         u.toggleGridCheck(kRaceways, "3", "5");
         u.clickGridCell(kOptions, "2", "2");
     },
     Result::T},
    {"WireSizeDeletedThenTwoSwitches",
     [](User& u, Dialog&) {
         u.clickGridCell(kWires, "4", "1");
         u.click("Delete Wire Size");
         u.clickGridCell(kOptions, "2", "2");
         u.clickGridCell(kOptions, "1", "2");
     },
     Result::T},
    {"BreakerAdded",
     [](User& u, Dialog&) {
         u.clickGridCell(kBreakers, "6", "1");
         u.click("New Breaker");
         u.pressEnter();
     },
     Result::T},
    {"RacewayAdded",
     [](User& u, Dialog&) {
         u.clickGridCell(kRaceways, "3", "1");
         u.click("New Raceway Size");
         u.pressEnter();
     },
     Result::T},
    // A breaker that is no standard choice of the current option leaves its sizing alone.
    {"BreakerOfNoStandardDeleted",
     [](User& u, Dialog&) {
         u.clickGridCell(kBreakers, "6", "1");
         u.click("Delete Breaker");
     },
     Result::Nil},
    {"StandardRacewayDeletedWithItsDutyMoved",
     [](User& u, Dialog&) {
         u.toggleGridCheck(kRaceways, "3", "5");
         u.toggleGridCheck(kRaceways, "1", "5");
         u.clickGridCell(kRaceways, "1", "1");
         u.click("Delete Raceway Size");
     },
     Result::T},
};
INSTANTIATE_TEST_SUITE_P(Cases, Results, ::testing::ValuesIn(kResults),
                         [](const ::testing::TestParamInfo<ResultCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WireSizing, WithoutAStoredCurrentOptionOkAnswersT) {
    exec(projectFile, {"delete from tblGlobal"});
    EXPECT_EQ(run([](User& u, Dialog& d) {
                  EXPECT_EQ(gridColumn(d.optionsGrid, 3), (Strings{"0", "0"}));
                  EXPECT_EQ(d.optionsGrid.GetFocusRow(), 1);
                  u.click("OK");
              }),
              Result::T);
    EXPECT_TRUE(rows("select sKey from tblGlobal").empty());  // not created
}

TEST_F(WireSizing, StandardsDatabaseHasNoCurrentColumn) {
    fill(standardsFile);
    exec(standardsFile, {"update tblGlobal set dNumber = 2"});
    inUse = true;
    EXPECT_EQ(run(
                  [](User& u, Dialog& d) {
                      EXPECT_TRUE(d.bStandardsDb);
                      EXPECT_EQ(d.optionsGrid.GetColumnCount(), 3);
                      EXPECT_EQ(d.optionsGrid.GetFocusRow(), 1);
                      // No question is asked of the LISP layer in a standards database.
                      u.clickGridCell(kRaceways, "3", "1");
                      u.click("Delete Raceway Size");
                      EXPECT_EQ(d.racewayGrid.GetRowCount(), 3);
                      u.clickGridCell(kBreakers, "6", "1");
                      u.click("Delete Breaker");
                      EXPECT_EQ(d.breakerGrid.GetRowCount(), 6);
                      u.click("OK");
                  },
                  standardsFile),
              Result::T);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(column(standardsFile, "select ixConduit from tblConduit order by ixConduit"),
              (Strings{"1", "2"}));
    EXPECT_EQ(
        column(standardsFile, "select count(*) from tblWireSizingStandard where ixBreaker = 6"),
        (Strings{"0"}));
}

TEST_F(WireSizing, ADatabaseThatCannotBeOpenedIsReported) {
    bool opened = false;
    EXPECT_EQ(run([&](User&, Dialog&) { opened = true; }, path("missing/none.qv")), Result::Nil);
    qv::ui::clearModalDrivers();
    EXPECT_FALSE(opened);
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos) << qv::cmdline::text();
}

// --- Switching options -----------------------------------------------------------------------

struct SwitchCase {
    const char* name;
    std::function<void(User&)> actions;
    const char* part;  // of the message
    std::vector<int> redRaceway, redBreaker;
};

class Switches : public WireSizing, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switches, AStandardColumnWithoutACheckKeepsTheOption) {
    const SwitchCase& c = GetParam();
    run([&](User& u, Dialog& d) {
        c.actions(u);
        qv::ui::clearMessageBoxes();
        u.clickGridCell(kOptions, "2", "2");
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0], std::string("There is a problem with the ") + c.part +
                                  "\nPlease check at least one box in the highlighted columns.");
        EXPECT_EQ(d.optionsGrid.GetFocusRow(), 1);
        EXPECT_EQ(d.ixSelectedOption, 1);
        for (int col : {5, 6}) {
            const bool red = std::count(c.redRaceway.begin(), c.redRaceway.end(), col) > 0;
            EXPECT_EQ(d.racewayGrid.GetItemBkColour(0, col) == RGB(255, 0, 0), red) << col;
        }
        // A Standard Feeder column without a check also colours the raceway grid.
        EXPECT_EQ(d.racewayGrid.GetBkColor() == RGB(255, 0, 0),
                  std::count(c.redRaceway.begin(), c.redRaceway.end(), 6) > 0);
        for (int col : {8, 9, 10}) {
            const bool red = std::count(c.redBreaker.begin(), c.redBreaker.end(), col) > 0;
            EXPECT_EQ(d.breakerGrid.GetItemBkColour(0, col) == RGB(255, 0, 0), red) << col;
        }
        // OK is held back as well, and nothing was saved.
        u.click("OK");
        EXPECT_TRUE(d.isRunning());
        u.click("Cancel");
    });
    EXPECT_EQ(rows("select count(*) from tblConduit"), (Strings{"3"}));
    EXPECT_EQ(rows("select iAmps from tblBreaker order by iSortOrder"),
              (Strings{"15", "20", "30", "30", "40", "50"}));
}

const SwitchCase kSwitches[] = {
    {"FeederRacewayDeleted",
     [](User& u) {
         u.clickGridCell(kRaceways, "2", "1");
         u.click("Delete Raceway Size");
     },
     "conduit table.",
     {6},
     {}},
    // 15 A becomes 20 A: it joins the 20 A row and loses its standard flags.
    {"StandardBreakerJoinsAnotherAmperage",
     [](User& u) { u.editGridCell(kBreakers, "1", "1", "20"); },
     "breaker table.",
     {},
     {8, 9, 10}},
    {"Both",
     [](User& u) {
         u.clickGridCell(kRaceways, "1", "1");
         u.click("Delete Raceway Size");
         u.editGridCell(kBreakers, "1", "1", "20");
     },
     "breaker and conduit tables.",
     {5},
     {8, 9, 10}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Switches, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WireSizing, ASwitchSavesTheOptionLeftAndShowsTheOtherOnesFlags) {
    run([&](User& u, Dialog& d) {
        u.editGridCell(kBreakers, "6", "12", "Fifty");
        u.toggleGridCheck(kRaceways, "3", "6");
        u.clickGridCell(kOptions, "2", "2");
        EXPECT_EQ(d.ixSelectedOption, 2);
        EXPECT_EQ(d.nSelectedRow, 2);
        EXPECT_EQ(gridColumn(d.racewayGrid, 5), (Strings{"0", "0", "-1"}));
        EXPECT_EQ(flags(d, 8), (Strings{"0", "-1", "0", "0", "0", "0"}));
        // Breaker 6 has no standards row in Aluminum: the LISP layer proposes Include Conduit.
        EXPECT_EQ(flags(d, 11), (Strings{"0", "-1", "-1", "-1", "-1", "0"}));
        EXPECT_EQ(d.breakerGrid.GetItemTextByName(6, "sDescription"), "Fifty");
        u.click("Cancel");
    });
    EXPECT_EQ(calls, (Strings{"(getNextIncludeConduit 6 2)"}));
    // Cancel keeps what the switch saved.
    EXPECT_EQ(rows("select sDescription from tblBreaker where ixBreaker = 6"), (Strings{"Fifty"}));
    EXPECT_EQ(rows("select bStandardFeeder from tblConduitStandard where ixConduit = 3 and "
                   "ixWireSizingOption = 1"),
              (Strings{"-1"}));
}

// --- New Option ------------------------------------------------------------------------------

TEST_F(WireSizing, NewOptionCopiesTheStandardsAndBecomesTheSelectedOption) {
    run([&](User& u, Dialog& d) {
        // A pending change of Copper is saved before it is copied.
        u.toggleGridCheck(kBreakers, "2", "9");
        qv::ui::pushModalDriver([](User& n) {
            EXPECT_TRUE(n.typeText("1018", " Copper 90C ")) << n.lastError();
            EXPECT_TRUE(n.selectListRow("1013", "Copper")) << n.lastError();
            EXPECT_TRUE(n.click("OK")) << n.lastError();
        });
        EXPECT_TRUE(u.click("New Option")) << u.lastError();
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
        EXPECT_EQ(gridColumn(d.optionsGrid, 2), (Strings{"Copper", "Aluminum", "Copper 90C"}));
        EXPECT_EQ(gridColumn(d.optionsGrid, 3), (Strings{"-1", "0", "0"}));
        EXPECT_EQ(d.optionsGrid.GetFocusRow(), 3);
        EXPECT_EQ(d.ixSelectedOption, 3);
        EXPECT_EQ(flags(d, 9), (Strings{"-1", "-1", "0", "0", "0", "0"}));
        // Delete Option acts on the option the user sees.
        u.click("Delete Option");
        EXPECT_EQ(gridColumn(d.optionsGrid, 2), (Strings{"Copper", "Aluminum"}));
        EXPECT_EQ(d.ixSelectedOption, 2);
        u.click("Cancel");
    });
    // The option was added at once; Cancel does not take its deletion through.
    EXPECT_EQ(rows("select sDescription from tblWireSizingOption where ixWireSizingOption = 3"),
              (Strings{"Copper 90C"}));
    const char* standards =
        "select ixBreaker || ':' || bStandardBranch || bEquipmentBranch || bStandardFeeder || "
        "bIncludeConduit from tblWireSizingStandard where ixWireSizingOption = %d order by "
        "ixBreaker";
    char copper[400], copy[400];
    std::snprintf(copper, sizeof copper, standards, 1);
    std::snprintf(copy, sizeof copy, standards, 3);
    EXPECT_EQ(rows(copy), rows(copper));
    EXPECT_EQ(rows(copy)[1], "2:0-10-1");
    // The switch gave raceway 3 its (empty) standards row in Copper before the copy.
    EXPECT_EQ(rows("select ixConduit || ':' || bStandardBranch || bStandardFeeder from "
                   "tblConduitStandard where ixWireSizingOption = 3 order by ixConduit"),
              (Strings{"1:-10", "2:0-1", "3:00"}));
}

struct NameCase {
    const char* name;
    const char* typed;
    const char* message;
};

class NewOptionNames : public WireSizing, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewOptionNames, AreRefusedAndKept) {
    const NameCase& c = GetParam();
    run([&](User& u, Dialog& d) {
        qv::ui::pushModalDriver([&](User& n) {
            n.typeText("1018", c.typed);
            n.click("OK");
            EXPECT_TRUE(n.dialog().isRunning());
            auto& dialog = dynamic_cast<CNewWireSizingOption&>(n.dialog());
            EXPECT_EQ(dialog.nameEdit.GetWindowTextString(), c.typed);
            n.click("Cancel");
        });
        u.click("New Option");
        EXPECT_EQ(d.optionsGrid.GetRowCount(), 3);
        u.click("Cancel");
    });
    EXPECT_EQ(texts(), (Strings{c.message}));
    EXPECT_EQ(rows("select count(*) from tblWireSizingOption"), (Strings{"2"}));
}

const NameCase kNames[] = {
    {"Blanks", "   ", "A name is required to create a new wire sizing option."},
    {"OtherLetterCase", "aluminum", "A wire SizingOption option with that name already exists."},
    {"TrailingBlank", "Copper ", "A wire SizingOption option with that name already exists."},
};
INSTANTIATE_TEST_SUITE_P(Cases, NewOptionNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Delete Option and the options grid ------------------------------------------------------

TEST_F(WireSizing, TheCurrentOptionCannotBeDeletedAndOkDeletesTheOther) {
    run([](User& u, Dialog& d) {
        u.click("Delete Option");
        EXPECT_EQ(d.optionsGrid.GetRowCount(), 3);
        u.clickGridCell(kOptions, "2", "2");
        u.click("Delete Option");
        EXPECT_EQ(gridColumn(d.optionsGrid, 2), (Strings{"Copper"}));
        EXPECT_EQ(d.ixSelectedOption, 1);
        EXPECT_EQ(d.nSelectedRow, 1);
        u.click("OK");
    });
    EXPECT_EQ(texts(), (Strings{"Copper is the current sizing option and cannot be deleted."}));
    EXPECT_EQ(rows("select ixWireSizingOption from tblWireSizingOption"), (Strings{"1"}));
    EXPECT_EQ(rows("select count(*) from tblWireSizingStandard where ixWireSizingOption = 2"),
              (Strings{"0"}));
}

TEST_F(WireSizing, TheLastOptionCannotBeDeletedAndCancelKeepsTheDeleted) {
    exec(projectFile, {"delete from tblGlobal"});
    run([](User& u, Dialog& d) {
        u.click("Delete Option");
        u.click("Delete Option");
        EXPECT_EQ(gridColumn(d.optionsGrid, 2), (Strings{"Aluminum"}));
        u.click("Cancel");
    });
    EXPECT_EQ(texts(), (Strings{"You cannot delete the last wire sizing option."}));
    EXPECT_EQ(rows("select count(*) from tblWireSizingOption"), (Strings{"2"}));
}

TEST_F(WireSizing, DeleteOptionKeepsAPendingRacewayDeletion) {
    run([](User& u, Dialog& d) {
        u.clickGridCell(kOptions, "2", "2");
        u.clickGridCell(kRaceways, "1", "1");
        u.click("Delete Raceway Size");
        u.editGridCell(kRaceways, "1", "2", "0.55");
        u.click("Delete Option");
        // The raceway deleted stays deleted, the edit stays made.
        EXPECT_EQ(gridColumn(d.racewayGrid, 1), (Strings{"3/4", "1"}));
        EXPECT_EQ(gridColumn(d.racewayGrid, 2), (Strings{"0.55", "0.864"}));
        EXPECT_TRUE(d.deletedRaceways.empty());
        u.click("OK");
    });
    EXPECT_EQ(rows("select ixConduit || ':' || dArea from tblConduit order by ixConduit"),
              (Strings{"2:0.55", "3:0.864"}));
    EXPECT_EQ(rows("select count(*) from tblConduitStandard where ixConduit = 1"), (Strings{"0"}));
}

TEST_F(WireSizing, OptionNamesAndTheCurrentBox) {
    run([](User& u, Dialog& d) {
        u.editGridCell(kOptions, "1", "2", "  ");
        u.editGridCell(kOptions, "1", "2", "ALUMINUM");
        EXPECT_EQ(d.optionsGrid.GetItemText(1, 2), "Copper");
        u.clickGridCell(kOptions, "1", "2");
        u.editGridCell(kOptions, "1", "2", "Aluminum ");  // another name followed by a blank
        EXPECT_EQ(d.optionsGrid.GetItemText(1, 2), "Aluminum ");
        // The current box cannot be cleared; checking another moves it.
        u.toggleGridCheck(kOptions, "1", "3");
        EXPECT_EQ(gridColumn(d.optionsGrid, 3), (Strings{"-1", "0"}));
        u.toggleGridCheck(kOptions, "2", "3");
        EXPECT_EQ(gridColumn(d.optionsGrid, 3), (Strings{"0", "-1"}));
        EXPECT_EQ(d.ixCurrentOption, 2);
        u.click("OK");
    });
    EXPECT_EQ(texts(), (Strings{"Enter a name for the wire sizing option.",
                                "A wire sizing option with that name already exists."}));
    EXPECT_EQ(rows("select dNumber from tblGlobal where sKey = 'WIRE SIZING OPTION'"),
              (Strings{"2"}));
    EXPECT_EQ(rows("select sDescription from tblWireSizingOption order by iSortOrder"),
              (Strings{"Aluminum ", "Aluminum"}));
}

// --- The breaker grid --------------------------------------------------------------------------

struct AmpsCase {
    const char* name;
    const char* row;
    const char* typed;
    Strings amps;       // after the edit
    int movedTo;        // the row that holds the edited breaker
    bool flagsCleared;  // its three standard flags
};

class AmpsEdits : public WireSizing, public ::testing::WithParamInterface<AmpsCase> {};

TEST_P(AmpsEdits, MoveTheRowToItsPlace) {
    const AmpsCase& c = GetParam();
    run([&](User& u, Dialog& d) {
        // Every breaker a standard in all three columns, so that cleared flags show.
        for (int row = 1; row <= 6; ++row)
            for (int col : {8, 9, 10}) d.breakerGrid.SetItemText(row, col, "-1");
        const CString key = d.breakerGrid.GetItemText(std::atoi(c.row), 0);
        u.editGridCell(kBreakers, c.row, "1", c.typed);
        EXPECT_EQ(gridColumn(d.breakerGrid, 1), c.amps);
        EXPECT_EQ(d.breakerGrid.GetItemText(c.movedTo, 0), key);
        EXPECT_EQ(d.breakerGrid.GetFocusRow(), c.movedTo);
        for (int col : {8, 9, 10})
            EXPECT_EQ(d.breakerGrid.GetItemText(c.movedTo, col), c.flagsCleared ? "0" : "-1");
        u.click("Cancel");
    });
}

const AmpsCase kAmps[] = {
    {"BetweenTwoAmperages", "2", "45", {"15", "30", "30", "40", "45", "50"}, 5, false},
    {"BehindAnEqualAmperage", "2", "40", {"15", "30", "30", "40", "40", "50"}, 5, true},
    {"BelowEveryOther", "5", "10", {"10", "15", "20", "30", "30", "50"}, 1, false},
    {"ComparedAsANumber", "2", "030", {"15", "30", "30", "30", "40", "50"}, 4, true},
    {"StaysWhereItBelongs", "3", "25", {"15", "20", "25", "30", "40", "50"}, 3, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, AmpsEdits, ::testing::ValuesIn(kAmps),
                         [](const ::testing::TestParamInfo<AmpsCase>& info) {
                             return std::string(info.param.name);
                         });

// A number cell reads the decimal number at the start of its text (0 when there is none); a text
// the column cannot hold (too large, a fraction or beyond a long in a whole-number column) is
// refused and the cell keeps its text.
struct NumberCase {
    const char* name;
    const char* grid;
    const char* row;
    const char* col;
    const char* typed;
    const char* refusal;  // the message, nullptr when accepted
    const char* query;
    const char* stored;
};

class NumberCells : public WireSizing, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberCells, HoldOnlyWhatTheirColumnsCan) {
    const NumberCase& c = GetParam();
    run([&](User& u, Dialog& d) {
        CGridCtrl& grid = std::string(c.grid) == kWires      ? d.wireSizeGrid
                          : std::string(c.grid) == kRaceways ? d.racewayGrid
                                                             : d.breakerGrid;
        const int row = std::atoi(c.row), col = std::atoi(c.col);
        const CString before = grid.GetItemText(row, col);
        u.editGridCell(c.grid, c.row, c.col, c.typed);
        if (c.refusal) {
            EXPECT_EQ(grid.GetItemText(row, col), before);
        }
        u.click("OK");
        EXPECT_FALSE(d.isRunning());
    });
    EXPECT_EQ(texts(), c.refusal ? Strings{c.refusal} : Strings{});
    EXPECT_EQ(rows(c.query), (Strings{c.stored}));
}

constexpr const char* kWhole = "Enter a whole number from -2147483648 to 2147483647.";
constexpr const char* kTooLarge = "The number is too large.";
constexpr const char* kAmps2 = "select iAmps from tblBreaker where ixBreaker = 2";
const NumberCase kNumbers[] = {
    {"AmpsBeyondALong", kBreakers, "2", "1", "99999999999", kWhole, kAmps2, "20"},
    {"AmpsWithAFraction", kBreakers, "2", "1", "20.7", kWhole, kAmps2, "20"},
    {"AmpsWithAnExponent", kBreakers, "2", "1", "1e3", nullptr, kAmps2, "1000"},
    {"AmpsNotANumber", kBreakers, "2", "1", "abc", nullptr, kAmps2, "0"},
    {"AmpsEmptied", kBreakers, "2", "1", "", nullptr, kAmps2, "0"},
    {"ParallelRunsBeyondALong", kBreakers, "2", "5", "4294967297", kWhole,
     "select iParallelRuns from tblBreaker where ixBreaker = 2", "1"},
    {"XTooLarge", kBreakers, "2", "6", "1e400", kTooLarge,
     "select dX from tblBreaker where ixBreaker = 2", "0.05"},
    {"XInfinityIsNoNumber", kBreakers, "2", "6", "inf", nullptr,
     "select dX from tblBreaker where ixBreaker = 2", "0"},
    {"RNotANumber", kBreakers, "2", "7", "nan", nullptr,
     "select dR from tblBreaker where ixBreaker = 2", "0"},
    {"RHexadecimal", kBreakers, "2", "7", "0x10", nullptr,
     "select dR from tblBreaker where ixBreaker = 2", "0"},
    {"WireAreaNotANumber", kWires, "1", "3", "nan", nullptr,
     "select ifnull(dArea, 'NULL') from tblWireSize where ixWireSize = 1", "0"},
    {"WireAreaTooLarge", kWires, "1", "3", "1e400", kTooLarge,
     "select dArea from tblWireSize where ixWireSize = 1", "0.0133"},
    {"RacewayAreaHexadecimal", kRaceways, "1", "2", "0x10", nullptr,
     "select dArea from tblConduit where ixConduit = 1", "0"},
    {"RacewayAreaTooLarge", kRaceways, "1", "2", "-1e400", kTooLarge,
     "select dArea from tblConduit where ixConduit = 1", "0.3"},
};
INSTANTIATE_TEST_SUITE_P(Cases, NumberCells, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// A breaker another program stored with an amperage beyond a long is reported as the table is
// read; the grid shows the rows before it, and neither a switch of option nor OK writes anything.
TEST_F(WireSizing, ABreakerThatCannotBeReadKeepsEverySaveBack) {
    exec(projectFile, {"update tblBreaker set iAmps = 99999999999 where ixBreaker = 3"});
    const std::string before = bytesOf(projectFile);
    const Result result = run([](User& u, Dialog& d) {
        EXPECT_EQ(gridColumn(d.breakerGrid, 1), (Strings{"15", "20"}));
        u.editGridCell(kBreakers, "2", "12", "Twenty");
        u.clickGridCell(kOptions, "2", "2");
        EXPECT_EQ(d.ixSelectedOption, 1);
        u.click("OK");
        EXPECT_TRUE(d.isRunning());
        u.click("Cancel");
    });
    EXPECT_EQ(result, Result::Nil);
    const std::string printed = qv::cmdline::text();
    EXPECT_NE(printed.find("Numeric field overflow. (the long field 'iAmps' holds 99999999999)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Nothing was saved"), std::string::npos) << printed;
    EXPECT_TRUE(bytesOf(projectFile) == before) << "the file changed";
}

TEST_F(WireSizing, BreakerRowsMoveOnlyWithinTheirAmperage) {
    run([](User& u, Dialog& d) {
        u.clickGridCell(kBreakers, "3", "12");
        u.click("1053");  // Move Up: 20 A is above
        EXPECT_EQ(d.breakerGrid.GetItemText(3, 0), "3");
        u.click("1054");  // Move Down: the other 30 A
        EXPECT_EQ(gridColumn(d.breakerGrid, 0), (Strings{"1", "2", "4", "3", "5", "6"}));
        EXPECT_EQ(d.breakerGrid.GetFocusRow(), 4);
        u.click("1054");  // 40 A below
        EXPECT_EQ(d.breakerGrid.GetFocusRow(), 4);
        // A new breaker lands after the run of its amperage, without standard flags.
        u.toggleGridCheck(kBreakers, "3", "8");
        u.clickGridCell(kBreakers, "3", "12");
        u.click("New Breaker");
        u.pressEnter();
        EXPECT_EQ(gridColumn(d.breakerGrid, 1),
                  (Strings{"15", "20", "30", "30", "30", "40", "50"}));
        EXPECT_EQ(d.breakerGrid.GetItemText(5, 0), "-1");
        EXPECT_EQ(d.breakerGrid.GetItemText(5, 12), "30A x2");
        EXPECT_EQ(d.breakerGrid.GetItemText(5, 8), "0");
        EXPECT_EQ(d.breakerGrid.GetItemText(5, 11), "-1");
        EXPECT_EQ(d.breakerGrid.GetItemTextByName(5, "sInitValue"), "");
        // One check per run: checking the new row unchecks the others of 30 A.
        u.toggleGridCheck(kBreakers, "5", "8");
        EXPECT_EQ(flags(d, 8), (Strings{"-1", "0", "0", "0", "-1", "0", "0"}));
        u.click("OK");
    });
    EXPECT_EQ(rows("select ixBreaker || ':' || iAmps || ':' || iSortOrder from tblBreaker order by "
                   "iSortOrder"),
              (Strings{"1:15:1", "2:20:2", "4:30:3", "3:30:4", "7:30:5", "5:40:6", "6:50:7"}));
    EXPECT_EQ(rows("select bStandardBranch || bIncludeConduit from tblWireSizingStandard where "
                   "ixBreaker = 7 and ixWireSizingOption = 1"),
              (Strings{"-1-1"}));
}

TEST_F(WireSizing, ANewRacewaySizeKeepsItsStandardCheck) {
    run([](User& u, Dialog&) {
        u.clickGridCell(kRaceways, "3", "1");
        u.click("New Raceway Size");
        EXPECT_TRUE(u.editGridCell(kRaceways, "4", "1", "1-1/4")) << u.lastError();
        u.editGridCell(kRaceways, "4", "2", "1.496");
        u.toggleGridCheck(kRaceways, "4", "5");
        u.click("OK");
    });
    EXPECT_EQ(rows("select c.ixConduit || ':' || c.sDescription || ':' || s.bStandardBranch || "
                   "s.bStandardFeeder from tblConduit c, tblConduitStandard s where c.ixConduit = "
                   "s.ixConduit and s.ixWireSizingOption = 1 and c.ixConduit > 3"),
              (Strings{"4:1-1/4:-10"}));
    run([](User& u, Dialog& d) {
        EXPECT_EQ(gridColumn(d.racewayGrid, 1), (Strings{"1/2", "3/4", "1", "1-1/4"}));
        EXPECT_EQ(gridColumn(d.racewayGrid, 5), (Strings{"-1", "0", "0", "-1"}));
        u.click("Cancel");
    });
}

TEST_F(WireSizing, StandardColumnsKeepACheck) {
    run([](User& u, Dialog& d) {
        // The only check of Standard Feeder (breakers) and of Standard Branch (raceways).
        u.toggleGridCheck(kBreakers, "1", "10");
        EXPECT_EQ(d.breakerGrid.GetItemText(1, 10), "-1");
        u.toggleGridCheck(kRaceways, "1", "5");
        EXPECT_EQ(d.racewayGrid.GetItemText(1, 5), "-1");
        // Include Conduit is free.
        u.toggleGridCheck(kBreakers, "1", "11");
        EXPECT_EQ(d.breakerGrid.GetItemText(1, 11), "0");
        u.click("Cancel");
    });
    EXPECT_EQ(texts(), (Strings{"At least one box in this column must be checked.",
                                "At least one box in this column must be checked."}));
}

TEST_F(WireSizing, ReferencedRowsCannotBeDeletedButTheLastBreakerCan) {
    inUse = true;
    run([&](User& u, Dialog& d) {
        u.clickGridCell(kRaceways, "2", "1");
        u.click("Delete Raceway Size");
        u.clickGridCell(kBreakers, "2", "1");
        u.click("Delete Breaker");
        u.clickGridCell(kWires, "2", "1");  // #10, used by the 30 A breakers
        u.click("Delete Wire Size");
        EXPECT_EQ(d.racewayGrid.GetRowCount(), 4);
        EXPECT_EQ(d.breakerGrid.GetRowCount(), 7);
        EXPECT_EQ(d.wireSizeGrid.GetRowCount(), 5);
        inUse = false;
        for (int n = 0; n < 6; ++n) {
            u.clickGridCell(kBreakers, "1", "1");
            u.click("Delete Breaker");
        }
        EXPECT_EQ(d.breakerGrid.GetRowCount(), 1);
        u.click("OK");
        EXPECT_TRUE(d.isRunning());
        u.click("Undo Breaker Changes");
        EXPECT_EQ(d.breakerGrid.GetRowCount(), 7);
        for (int n = 0; n < 3; ++n) {
            u.clickGridCell(kRaceways, "1", "1");
            u.click("Delete Raceway Size");
        }
        EXPECT_EQ(d.racewayGrid.GetRowCount(), 2);
        u.click("Cancel");
    });
    EXPECT_EQ(texts(), (Strings{"Raceway size is currently referenced and cannot be deleted.",
                                "Breaker size is currently referenced and cannot be deleted.",
                                "Wire size is currently referenced by a breaker and cannot be "
                                "deleted.",
                                "There is a problem with the breaker table.\nPlease check at "
                                "least one box in the highlighted columns.",
                                "The last raceway size cannot be deleted."}));
    EXPECT_EQ(calls[0], "(customization-wireSizing-conduitInUse 2)");
    EXPECT_EQ(calls[1], "(customization-wireSizing-breakerInUse 2)");
}

// --- The wire size grid ----------------------------------------------------------------------

TEST_F(WireSizing, WireSizesAreStoredWithTheirMarkAndRenamedInTheBreakers) {
    run([](User& u, Dialog& d) {
        u.editGridCell(kWires, "4", "1", "12");  // "#12" already
        EXPECT_EQ(d.wireSizeGrid.GetItemText(4, 1), "#6");
        u.editGridCell(kWires, "2", "1", "10 CU");
        EXPECT_EQ(gridColumn(d.breakerGrid, 2),
                  (Strings{"#12", "#12", "10 CU", "10 CU", "#8", "#8"}));
        const CStringArray* choices = d.breakerGrid.GetColumnOptions(2);
        ASSERT_NE(choices, nullptr);
        EXPECT_EQ((*choices)[1], "10 CU");
        // A new wire size, used by a breaker in the same save.
        u.clickGridCell(kWires, "4", "1");
        u.click("New Wire Size");
        u.pressEnter();
        EXPECT_EQ(d.wireSizeGrid.GetItemText(5, 1), "#6 (1)");
        EXPECT_TRUE(u.chooseGridCell(kBreakers, "6", "4", "#6 (1)")) << u.lastError();
        u.click("OK");
    });
    EXPECT_EQ(texts(), (Strings{"That wire size description already exists."}));
    EXPECT_EQ(rows("select ixWireSize || ':' || sDescription from tblWireSize order by ixWireSize"),
              (Strings{"1:#12", "2:#10 CU", "3:#8", "4:#6", "5:#6 (1)"}));
    EXPECT_EQ(rows("select ixWireEquipmentGround from tblBreaker where ixBreaker = 6"),
              (Strings{"5"}));
    EXPECT_EQ(rows("select ixWireEquipmentGround from tblBreaker where ixBreaker = 5"),
              (Strings{"NULL"}));
}

// "None" is the breakers' choice for no wire: a wire size of that name (any letter case) is
// refused, so the breakers that use the size keep it.
TEST_F(WireSizing, NoneIsNoWireSizeDescription) {
    run([](User& u, Dialog& d) {
        for (const char* typed : {"None", "nONE", " None "}) {
            u.editGridCell(kWires, "1", "1", typed);
            EXPECT_EQ(d.wireSizeGrid.GetItemText(1, 1), "#12") << typed;
        }
        EXPECT_EQ(gridColumn(d.breakerGrid, 2), (Strings{"#12", "#12", "#10", "#10", "#8", "#8"}));
        EXPECT_EQ(d.breakerGrid.GetItemText(3, 3), "#12");
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(texts(), Strings(3, "\"None\" stands for no wire and cannot be a wire size description."));
    EXPECT_EQ(rows("select sDescription from tblWireSize where ixWireSize = 1"), (Strings{"#12"}));
    EXPECT_EQ(rows("select ixWireSize || ':' || ifnull(ixWireServiceGround, 'NULL') from tblBreaker "
                   "where ixBreaker = 3"),
              (Strings{"2:1"}));
}

TEST_F(WireSizing, UndoBringsADeletedWireSizeBack) {
    run([](User& u, Dialog& d) {
        u.clickGridCell(kWires, "4", "1");
        u.click("Delete Wire Size");
        EXPECT_EQ(d.deletedWireSizes, (std::vector<int>{4}));
        u.click("Undo Wire Size Changes");
        EXPECT_EQ(d.wireSizeGrid.GetRowCount(), 5);
        EXPECT_TRUE(d.deletedWireSizes.empty());
        u.click("OK");
    });
    EXPECT_EQ(rows("select count(*) from tblWireSize"), (Strings{"4"}));
}

// A row that another user removed while the dialog was open is written again, under the key its
// new record got, and its standards row follows that key.
TEST_F(WireSizing, ARowGoneFromTheTableIsAddedUnderItsNewKey) {
    run([this](User& u, Dialog& d) {
        exec(projectFile, {"delete from tblBreaker where ixBreaker = 6"});
        u.editGridCell(kBreakers, "6", "12", "50A again");
        u.click("OK");
        EXPECT_EQ(d.breakerGrid.GetItemText(6, 0), "7");
    });
    EXPECT_EQ(rows("select ixBreaker || ':' || sDescription from tblBreaker where iAmps = 50"),
              (Strings{"7:50A again"}));
    EXPECT_EQ(rows("select count(*) from tblWireSizingStandard where ixBreaker = 7 and "
                   "ixWireSizingOption = 1"),
              (Strings{"1"}));
}

// --- Saves that fail ---------------------------------------------------------------------------

TEST_F(WireSizing, AFailedSwitchKeepsKeysAndQueuesForTheNextSave) {
    refuseUpdate("tblBreaker", "sDescription", "BAD");
    run([](User& u, Dialog& d) {
        u.clickGridCell(kWires, "4", "1");
        u.click("New Wire Size");
        u.pressEnter();
        u.clickGridCell(kRaceways, "3", "1");
        u.click("Delete Raceway Size");
        u.editGridCell(kBreakers, "6", "12", "BAD");
        u.clickGridCell(kOptions, "2", "2");
        // Nothing was saved and the option stays.
        EXPECT_EQ(d.ixSelectedOption, 1);
        EXPECT_EQ(d.optionsGrid.GetFocusRow(), 1);
        EXPECT_EQ(d.wireSizeGrid.GetItemText(5, 0), "-1");
        EXPECT_EQ(d.deletedRaceways, (std::vector<int>{3}));
        // Corrected, the next switch saves once.
        u.editGridCell(kBreakers, "6", "12", "Fifty");
        u.clickGridCell(kOptions, "2", "2");
        EXPECT_EQ(d.ixSelectedOption, 2);
        EXPECT_EQ(d.wireSizeGrid.GetItemText(5, 0), "5");
        u.click("Cancel");
    });
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos) << qv::cmdline::text();
    EXPECT_EQ(
        rows("select ixWireSize || ':' || sDescription from tblWireSize where ixWireSize > 4"),
        (Strings{"5:#6 (1)"}));
    EXPECT_EQ(rows("select count(*) from tblConduit"), (Strings{"2"}));
}

TEST_F(WireSizing, AFailedOkKeepsTheDialogOpenAndTheDatabaseAsItWas) {
    refuseUpdate("tblBreaker", "sDescription", "BAD");
    run([](User& u, Dialog& d) {
        u.clickGridCell(kOptions, "2", "2");
        u.clickGridCell(kOptions, "1", "2");
        u.editGridCell(kOptions, "2", "2", "Aluminium");
        u.clickGridCell(kBreakers, "5", "1");
        u.click("Delete Breaker");
        u.editGridCell(kBreakers, "5", "12", "BAD");
        u.click("OK");
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(d.deletedBreakers, (std::vector<int>{5}));
        u.click("Cancel");
    });
    EXPECT_EQ(rows("select sDescription from tblWireSizingOption order by iSortOrder"),
              (Strings{"Copper", "Aluminum"}));
    EXPECT_EQ(rows("select count(*) from tblBreaker"), (Strings{"6"}));
}

}  // namespace
