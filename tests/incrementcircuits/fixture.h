// A connected project with panels and circuits for the Increment Circuits dialog, the module's
// LISP functions registered, and a LISP interpreter whose "circuit-spaceDescription" answers
// "SPACE".
//
// Panels in the order the dialog lists them: LP-A (Panel) 1, LP-B (Panel) 2, LP-C (Panel) 5,
// LP-A (Wireway) 3 (the same description as panel 1), MDP (Switchboard) 4 (no spare circuit).
// Spare circuits: LP-A 3 (11), 9 (15), 13,15,17 (18, three-pole), 2 (12), 6 (16); LP-B 1 (20),
// 5,7,9 (23, three-pole), 11 (40000), 2 (21), 4 (22), and a spare feed-through (25) that is no
// position; LP-C 1 (52), 13,15,17 (51); LP-A (Wireway) 2 (31). In use: LP-A 1 (10), 4 (13),
// 5,7,9 (14, three-pole); LP-B 3 (24); LP-A (Wireway) 1 (30), 3 (40001); circuit 50's panel is
// missing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explorer/IncrementCircuits.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_user.h"
#include "tests/project/project_fixture.h"

class IncrementCircuitsTest : public ProjectTest {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        const std::string file = createDatabase("qv_elecTest.qv");
        exec(file, {
                       "insert into tblBreaker (ixBreaker, iAmps) values (1, 20)",
                       "insert into tblBreaker (ixBreaker, iAmps) values (2, 30)",
                       "insert into tblPanel (ixPanel, sDescription, iPanelType, iSubType) values "
                       "(1, 'LP-A', 0, 0), (2, 'LP-B', 0, 0), (3, 'LP-A', 2, 0), (4, 'MDP', 9, "
                       "0), (5, 'LP-C', 0, 0)",
                   });
        const char* circuits[] = {
            // ixCircuit, ixPanel, iCirNum, iOddEven, iPoles, ixBreaker, KVA_CON, descriptions
            "10, 1, 1, 1, 1, 1, 1.5, 'Lights', 'Office 101', NULL",
            "13, 1, 4, 2, 1, 1, 0.36, 'Receptacles', ' ', 'Corridor'",
            "14, 1, 5, 1, 3, 2, 12.25, 'AHU-1', NULL, NULL",
            "15, 1, 9, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "11, 1, 3, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "18, 1, 13, 1, 3, 2, 0, 'SPACE', NULL, NULL",
            "16, 1, 6, 2, 1, 1, 0, 'SPACE', NULL, NULL",
            "12, 1, 2, 2, 1, 1, 0, 'SPACE', NULL, NULL",
            "20, 2, 1, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "23, 2, 5, 1, 3, 2, 0, 'SPACE', NULL, NULL",
            "40000, 2, 11, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "24, 2, 3, 1, 1, 1, 2, 'Heater', NULL, NULL",
            "22, 2, 4, 2, 1, 1, 0, 'SPACE', NULL, NULL",
            "21, 2, 2, 2, 1, 1, 0.125, 'SPACE', 'Future', NULL",
            "25, 2, 0, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "30, 3, 1, 1, 1, 1, 0.5, 'Fan', NULL, NULL",
            "31, 3, 2, 2, 1, 1, 0, 'SPACE', NULL, NULL",
            "40001, 3, 3, 1, 1, 1, 0.75, 'Pump', NULL, NULL",
            "51, 5, 13, 1, 3, 2, 0, 'SPACE', NULL, NULL",
            "52, 5, 1, 1, 1, 1, 0, 'SPACE', NULL, NULL",
            "50, 99, 1, 1, 1, 1, 0, 'Orphan', NULL, NULL",
        };
        for (const char* values : circuits) {
            const std::string sql = std::string(
                                        "insert into tblCircuit (ixCircuit, ixPanel, iCirNum, "
                                        "iOddEven, iPoles, ixBreaker, KVA_CON, CIR_DESC_1, "
                                        "CIR_DESC_2, CIR_DESC_3) values (") +
                                    values + ")";
            exec(file, {sql.c_str()});
        }
        createApplication();
        open("plan.qvd");
        registerMainLispTable();
        lisp_ = std::make_unique<qv::lisp::Interpreter>();
        lisp("(defun circuit-spaceDescription () \"SPACE\")");
    }
    void TearDown() override {
        qv::ui::clearModalDrivers();
        lisp_.reset();
        ProjectTest::TearDown();
    }

    // Evaluates LISP forms; the printed value of the last (or the error).
    std::string lisp(const std::string& text) {
        try {
            return qv::lisp::prin1Text(lisp_->evaluate(text));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    using User = std::function<void(qv::ui::ScriptedUser&, CIncrementCircuits&)>;
    // Runs (qv_elec-incrementCircuits arguments) with user acting in the dialog; the printed
    // result.
    std::string run(const std::string& arguments, User user) {
        qv::ui::pushModalDriver([user](qv::ui::ScriptedUser& u) {
            auto* dialog = dynamic_cast<CIncrementCircuits*>(&u.dialog());
            ASSERT_NE(dialog, nullptr);
            user(u, *dialog);
        });
        return lisp("(qv_elec-incrementCircuits " + arguments + ")");
    }

    // Performs actions in order; each must succeed.
    static void act(qv::ui::ScriptedUser& u, const std::vector<std::string>& actions) {
        for (const std::string& action : actions) EXPECT_TRUE(u.perform(action)) << action;
    }

    // The texts of a grid row joined by "|".
    static std::string rowText(const CIncrementCircuits& d, int row) {
        std::string text;
        for (int col = 0; col < d.grid.GetColumnCount(); ++col) {
            if (col > 0)
                text += "|";
            text += d.grid.GetItemText(row, col).str();
        }
        return text;
    }
    // The choices of a combo cell joined by "|".
    static std::string options(CIncrementCircuits& d, int row, int col) {
        auto* cell = dynamic_cast<CGridCellCombo*>(d.grid.GetCell(row, col));
        if (cell == nullptr)
            return "<no combo>";
        std::string text;
        const CStringArray& choices = cell->GetOptions();
        for (INT_PTR i = 0; i < choices.GetSize(); ++i) {
            if (i > 0)
                text += "|";
            text += choices[i].str();
        }
        return text;
    }

    std::unique_ptr<qv::lisp::Interpreter> lisp_;
};
