/*
 * Checks message boxes that are answered from a queue of scripted answers, and the starting and
 * stopping of the DAO engine state. The parameterized test queues the answers of a case, opens one
 * box and compares the returned button, the recorded result and the emptied queue. A second test
 * reads back what was recorded about two boxes. The queue and the record outlive a single test, so
 * both tests clear them first, and the engine test resets its state at both ends.
 */
#include <gtest/gtest.h>

#include "platform/dao/daoengine.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/msgbox.h"

namespace {

using qv::input::Answer;

struct BoxCase {
    const char* name;
    UINT type;
    std::vector<Answer> queued;  // empty: nothing queued
    int expected;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxAnswers : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxAnswers, AnswersFromScriptedInput) {
    qv::input::clear();
    qv::ui::clearMessageBoxes();
    const BoxCase& c = GetParam();
    for (const Answer& a : c.queued) qv::input::push(a);
    EXPECT_EQ(MessageBox(nullptr, "text", "Caption", c.type), c.expected);
    // A fatal check, because the next line indexes the first record.
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].result, c.expected);
    // This holds for unusable answers too. A keyword left in the queue would otherwise answer the
    // next prompt.
    EXPECT_EQ(qv::input::size(), 0u) << "the answer is consumed";
}

// An empty queue, a cancel or an answer that does not fit acts like closing the box: Cancel where
// it is offered, otherwise No, Abort or the lone OK. Enter presses the default button, which is
// the first one unless a flag moves it, so MB_DEFBUTTON2 on a Yes/No box gives IDNO.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswers,
    ::testing::Values(
        BoxCase{"OkEmptyQueue", MB_OK, {}, IDOK},
        BoxCase{"OkCancelEmptyQueue", MB_OKCANCEL, {}, IDCANCEL},
        BoxCase{"YesNoEmptyQueue", MB_YESNO, {}, IDNO},
        BoxCase{"YesNoCancelEmptyQueue", MB_YESNOCANCEL, {}, IDCANCEL},
        BoxCase{"AbortRetryIgnoreEmptyQueue", MB_ABORTRETRYIGNORE, {}, IDABORT},
        BoxCase{"YesNoAnsweredYes", MB_YESNO, {Answer::messageBox(IDYES)}, IDYES},
        BoxCase{"YesNoCancelledIsNo", MB_YESNO, {Answer::cancel()}, IDNO},
        BoxCase{"EnterPressesDefault", MB_YESNO | MB_DEFBUTTON2, {Answer::enter()}, IDNO},
        BoxCase{"EnterPressesFirst", MB_OKCANCEL, {Answer::enter()}, IDOK},
        BoxCase{"ButtonNotOfferedIsClose", MB_OKCANCEL, {Answer::messageBox(IDYES)}, IDCANCEL},
        BoxCase{"WrongKindIsClose", MB_YESNO, {Answer::keyword("Yes")}, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxRecords, CaptionTextIconAndButtons) {
    qv::input::clear();
    qv::ui::clearMessageBoxes();
    // A null caption must be recorded as "Error", whereas AfxMessageBox, which takes no caption,
    // uses the application name.
    MessageBox(nullptr, "Disk full", nullptr, MB_OK | MB_ICONERROR);
    AfxMessageBox("Continue?", MB_YESNO | MB_ICONQUESTION);
    const auto& boxes = qv::ui::messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Disk full");
    EXPECT_EQ(boxes[0].icon, qv::ui::MessageBoxIcon::Error);
    EXPECT_EQ(boxes[0].buttons, MB_OK);
    EXPECT_EQ(boxes[1].caption, qv::ui::applicationName());
    EXPECT_EQ(boxes[1].icon, qv::ui::MessageBoxIcon::Question);
    // The buttons are recorded without the icon bits that were passed in the same flag word.
    EXPECT_EQ(boxes[1].buttons, MB_YESNO);
    qv::ui::clearMessageBoxes();
    EXPECT_TRUE(qv::ui::messageBoxes().empty());
}

TEST(DaoEngine, StartStopAndFailures) {
    qv::dao::resetEngineState();
    EXPECT_EQ(AfxGetModuleState()->m_pDaoState, nullptr);
    qv::dao::setFailEngineStart(true);
    EXPECT_THROW(AfxDaoInit(), qv::dao::EngineStartError);
    EXPECT_EQ(AfxGetModuleState()->m_pDaoState, nullptr) << "a failed start creates nothing";
    EXPECT_FALSE(qv::dao::engineRunning());
    // The failure switch stays on until it is turned off, so this must come before the start that
    // should succeed.
    qv::dao::setFailEngineStart(false);
    AfxDaoInit();
    EXPECT_NE(AfxGetModuleState()->m_pDaoState, nullptr);
    EXPECT_TRUE(qv::dao::engineRunning());
    AfxDaoTerm();
    EXPECT_FALSE(qv::dao::engineRunning());
    qv::dao::resetEngineState();
    // The state pointer must also become non-null when the engine was started without AfxDaoInit.
    qv::dao::simulateEngineStartedElsewhere();
    EXPECT_NE(AfxGetModuleState()->m_pDaoState, nullptr);
    EXPECT_TRUE(qv::dao::engineRunning());
    qv::dao::resetEngineState();
}

}  // namespace
