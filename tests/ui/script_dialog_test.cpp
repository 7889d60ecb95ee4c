// A LISP script drives a dialog through the scripted input queue, as qvhost scripts do: the
// script queues dialog actions with qv:input and then calls a function that runs the dialog.
#include <gtest/gtest.h>

#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/scripted_input.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "platform/ui/scripted_user.h"
#include "test_dialog.h"

namespace {

std::string g_typedName;

// (test-run-dialog): runs the test dialog; answers its result and keeps the typed name.
int runTestDialog() {
    TestDialog dialog;
    INT_PTR result = dialog.DoModal();
    g_typedName = dialog.name.GetWindowTextString().str();
    for (const std::string& entry : dialog.log) g_typedName += "|" + entry;
    acedRetInt(static_cast<int>(result));
    return RSRSLT;
}

class ScriptedDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestResources();
        qv::input::clear();
        qv::ui::clearActionFailures();
        qv::cmdline::clear();
        acedDefun("test-run-dialog", 950);
        acedRegFunc(runTestDialog, 950);
    }
    void TearDown() override {
        qv::lisp::clearExternals();
        qv::input::clear();
    }
    qv::lisp::Interpreter lisp;
};

TEST_F(ScriptedDialog, ActionsQueuedByAScriptReachTheDialog) {
    qv::lisp::Value result = lisp.evaluate(
        "(qv:input 'dialog \"type 1001 \\\"LP-1\\\"\")"
        "(qv:input 'dialog \"select-tree 1008 Panels/LP-2\")"
        "(qv:input 'dialog \"click &OK\")"
        "(test-run-dialog)");
    EXPECT_EQ(qv::lisp::prin1Text(result), "1");
    EXPECT_NE(g_typedName.find("LP-1|"), std::string::npos) << g_typedName;
    EXPECT_NE(g_typedName.find("|tree LP-2|"), std::string::npos) << g_typedName;
    EXPECT_TRUE(qv::ui::actionFailures().empty());
}

TEST_F(ScriptedDialog, AScriptThatNamesAMissingControlGetsACancelledDialog) {
    qv::lisp::Value result =
        lisp.evaluate("(qv:input 'dialog \"click Nowhere\") (test-run-dialog)");
    EXPECT_EQ(qv::lisp::prin1Text(result), "2");
    EXPECT_NE(
        qv::cmdline::text().find("scripted action failed: dialog 900: no control \"Nowhere\""),
        std::string::npos)
        << qv::cmdline::text();
}

}  // namespace
