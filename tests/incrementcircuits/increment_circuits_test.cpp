// The Increment Circuits dialog driven as a user would: the rows it shows, the spare circuits it
// offers, the choices of panel and circuit, and the pairs OK returns to LISP.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/host/cmdline.h"
#include "platform/ui/dialog_check.h"

namespace {

// Circuits that are not found, or whose panel is missing, get no row; every other row shows its
// own circuit and starts on its own panel (found by key, though panels 1 and 3 share a
// description) with the same number preselected when it is spare there, else the lowest spare
// odd position; OK pairs each row's own circuit with that row's target.
TEST_F(IncrementCircuitsTest, RowsShowTheirOwnCircuitPanelAndTarget) {
    std::vector<std::string> rows;
    std::string panelOptions, circuitOptions;
    const std::string result = run("10 999 13 14 50 30 12 40001", [&](auto& u, auto& d) {
        for (int row = 1; row < d.grid.GetRowCount(); ++row) rows.push_back(rowText(d, row));
        panelOptions = options(d, 1, CIncrementCircuits::kTargetPanel);
        circuitOptions = options(d, 1, CIncrementCircuits::kTargetNumber);
        EXPECT_EQ(d.grid.GetFocusCell().row, 1);
        EXPECT_EQ(d.grid.GetFocusCell().col, CIncrementCircuits::kTargetPanel);
        EXPECT_EQ(d.grid.GetColumnWidth(CIncrementCircuits::kSourceKey), 0);
        act(u, {"click OK"});
    });
    const std::vector<std::string> expected = {
        "10|LP-A|1|20/1|1.5|Lights, Office 101|->|LP-A (Panel)|3|20/1|0|SPACE",
        "13|LP-A|4|20/1|0.36|Receptacles, Corridor|->|LP-A (Panel)|3|20/1|0|SPACE",
        "14|LP-A|5,7,9|30/3|12.25|AHU-1|->|LP-A (Panel)|3|20/1|0|SPACE",
        "30|LP-A|1|20/1|0.5|Fan|->|LP-A (Wireway)|2|20/1|0|SPACE",
        "12|LP-A|2|20/1|0|SPACE|->|LP-A (Panel)|2|20/1|0|SPACE",
        "40001|LP-A|3|20/1|0.75|Pump|->|LP-A (Wireway)|2|20/1|0|SPACE",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(panelOptions,
              "LP-A (Panel)|LP-B (Panel)|LP-C (Panel)|LP-A (Wireway)|MDP (Switchboard)");
    // Odd positions first, then even, each in ascending order; circuits in use are no choice.
    EXPECT_EQ(circuitOptions, "3|9|13,15,17|2|6");
    // Duplicate targets stay each row's own: 10, 13 and 14 all go to 11.
    EXPECT_EQ(result, "((10 . 11) (13 . 11) (14 . 11) (30 . 31) (12 . 12) (40001 . 31))");
}

TEST_F(IncrementCircuitsTest, OnlyTheTargetChoicesAreEditable) {
    run("10", [](auto& u, auto& d) {
        for (int col = 0; col < CIncrementCircuits::kColumnCount; ++col) {
            const bool editable = col == CIncrementCircuits::kTargetPanel ||
                                  col == CIncrementCircuits::kTargetNumber ||
                                  col == CIncrementCircuits::kTargetDescription;
            EXPECT_EQ(d.grid.IsCellEditable(1, col) != FALSE, editable) << "column " << col;
        }
        act(u, {"click Cancel"});
    });
}

struct Choice {
    const char* name;
    const char* arguments;
    std::vector<std::string> actions;
    const char* result;
};

class Choices : public IncrementCircuitsTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(Choices, GiveThePairsOfTheRows) {
    const Choice& c = GetParam();
    EXPECT_EQ(run(c.arguments, [&](auto& u, auto&) { act(u, c.actions); }), c.result);
}

const Choice kChoices[] = {
    {"AnotherSpareCircuit",
     "10 13",
     {"grid-choose 1098 2 8 9", "click OK"},
     "((10 . 11) (13 . 15))"},
    // The same number stays chosen when it is spare on the new panel ...
    {"PanelChangeKeepsTheNumberWhenSpare",
     "10",
     {"grid-choose 1098 1 8 2", "grid-choose 1098 1 7 \"LP-B (Panel)\"", "click OK"},
     "((10 . 21))"},
    // ... else the lowest spare odd position.
    {"PanelChangeTakesTheLowestOddSpare",
     "10",
     {"grid-choose 1098 1 7 \"LP-B (Panel)\"", "click OK"},
     "((10 . 20))"},
    // A three-pole number reads as its first position.
    {"ThreePoleNumberIsItsFirstPosition",
     "14",
     {"grid-choose 1098 1 8 13,15,17", "grid-choose 1098 1 7 \"LP-C (Panel)\"", "click OK"},
     "((14 . 51))"},
    {"TargetOver32767",
     "10 40001",
     {"grid-choose 1098 2 7 \"LP-B (Panel)\"", "grid-choose 1098 2 8 11", "click OK"},
     "((10 . 11) (40001 . 40000))"},
    // A panel without spare circuits gives the row no target: it is left out.
    {"PanelWithoutSpareLeavesTheRowOut",
     "10 13",
     {"grid-choose 1098 1 7 \"MDP (Switchboard)\"", "click OK"},
     "((13 . 11))"},
    {"CancelAfterChoices",
     "10 13",
     {"grid-choose 1098 1 7 \"LP-B (Panel)\"", "grid-choose 1098 2 8 9", "click Cancel"},
     "nil"},
    {"EscapeIsCancel", "10", {"esc"}, "nil"},
    {"NoIntegerArgument", "", {"click OK"}, "nil"},
    // Integers are read up to the first argument that is not one.
    {"ArgumentsEndAtTheFirstNonInteger", "10 \"13\" 14", {"click OK"}, "((10 . 11))"},
};

INSTANTIATE_TEST_SUITE_P(IncrementCircuits, Choices, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel choice refreshes the circuit list and the target cells of its row and of no other.
TEST_F(IncrementCircuitsTest, PanelChangeRefreshesOnlyItsRow) {
    std::string before2, after2, after1, list;
    run("10 13", [&](auto& u, auto& d) {
        before2 = rowText(d, 2);
        act(u, {"grid-choose 1098 1 8 9", "grid-choose 1098 1 7 \"LP-B (Panel)\""});
        after1 = rowText(d, 1);
        after2 = rowText(d, 2);
        list = options(d, 1, CIncrementCircuits::kTargetNumber);
        EXPECT_EQ(d.targetPanels, (std::vector<long>{2, 1}));
        act(u, {"grid-choose 1098 1 8 2"});
        EXPECT_EQ(rowText(d, 1),
                  "10|LP-A|1|20/1|1.5|Lights, Office 101|->|LP-B (Panel)|2|20/1|"
                  "0.125|SPACE, Future");
        act(u, {"click Cancel"});
    });
    EXPECT_EQ(after1, "10|LP-A|1|20/1|1.5|Lights, Office 101|->|LP-B (Panel)|1|20/1|0|SPACE");
    EXPECT_EQ(after2, before2);
    // The feed-through spare (position 0) and the circuit in use are not offered.
    EXPECT_EQ(list, "1|5,7,9|11|2|4");
}

// Without a spare text from the LISP layer the rows keep their circuit cell and their target:
// at the start they have none (and are left out), after a panel change the earlier one.
struct MissingSpare {
    const char* name;
    const char* callback;  // a definition, or "" for none at all
};

class MissingSpareText : public IncrementCircuitsTest,
                         public ::testing::WithParamInterface<MissingSpare> {};

TEST_P(MissingSpareText, KeepsTheRowsAsTheyAre) {
    lisp("(setq circuit-spaceDescription nil)");
    if (*GetParam().callback)
        lisp(GetParam().callback);
    std::string row;
    std::string list;
    const std::string result = run("10 13", [&](auto& u, auto& d) {
        row = rowText(d, 1);
        list = options(d, 1, CIncrementCircuits::kTargetNumber);
        act(u, {"click OK"});
    });
    EXPECT_EQ(row, "10|LP-A|1|20/1|1.5|Lights, Office 101|->|LP-A (Panel)|1|||");
    EXPECT_EQ(list, "");
    EXPECT_EQ(result, "nil");
}

const MissingSpare kMissingSpare[] = {
    {"NotDefined", ""},
    {"AnswersNil", "(defun circuit-spaceDescription () nil)"},
    {"AnswersANumber", "(defun circuit-spaceDescription () 7)"},
};

INSTANTIATE_TEST_SUITE_P(IncrementCircuits, MissingSpareText, ::testing::ValuesIn(kMissingSpare),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IncrementCircuitsTest, SpareTextLostAfterLoadKeepsTheEarlierTarget) {
    const std::string result = run("10", [&](auto& u, auto& d) {
        lisp("(defun circuit-spaceDescription () nil)");
        act(u, {"grid-choose 1098 1 7 \"LP-B (Panel)\""});
        EXPECT_EQ(rowText(d, 1),
                  "10|LP-A|1|20/1|1.5|Lights, Office 101|->|LP-B (Panel)|3|20/1|0|SPACE");
        act(u, {"click OK"});
    });
    EXPECT_EQ(result, "((10 . 11))");
}

TEST_F(IncrementCircuitsTest, NoPanelLeavesTheTargetColumnsEmpty) {
    exec(path("qv_elecTest.qv"), {"delete from tblPanel"});
    std::size_t rows = 99;
    EXPECT_EQ(run("10",
                  [&](auto& u, auto& d) {
                      rows = d.targetCircuits.size();
                      act(u, {"click OK"});
                  }),
              "nil");
    // The circuit's panel is gone, so the circuit gets no row either.
    EXPECT_EQ(rows, 0u);
}

TEST_F(IncrementCircuitsTest, DialogMatchesItsResource) {
    CIncrementCircuits dialog;
    EXPECT_EQ(qv::ui::checkDialogAgainstResources(dialog), std::vector<std::string>{});
    EXPECT_EQ(run("10",
                  [](auto& u, auto& d) {
                      EXPECT_EQ(d.GetDialogName(), "qv_elec:IncrementCircuits");
                      act(u, {"click OK"});
                  }),
              "((10 . 11))");
}

}  // namespace
