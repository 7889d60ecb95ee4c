// The host's entry sequence: start, drawing loads, unload, and what an error answer does.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/cmdline.h"
#include "platform/host/module_loader.h"

namespace {

// The entry points are plain functions with no test object to write to, so the message log and the
// two answers are globals. The log keeps the order of arrival, which the tests compare whole.
std::vector<int> received;
int answerOnStart = AcRx::kRetOK;
int answerOnDrawing = AcRx::kRetOK;

// Records the message before choosing the answer, so a message answered with an error still shows
// in the log.
int fakeEntry(int message, void* appId) {
    EXPECT_NE(appId, nullptr);
    received.push_back(message);
    if (message == AcRx::kInitAppMsg) return answerOnStart;
    if (message == AcRx::kLoadDwgMsg) return answerOnDrawing;
    return AcRx::kRetOK;
}

// Throws on the drawing message alone, so that start succeeds and the exception has to come out
// through loadDrawing.
int throwingEntry(int message, void*) {
    received.push_back(message);
    if (message == AcRx::kLoadDwgMsg) throw std::runtime_error("boom");
    return AcRx::kRetOK;
}

class Loader : public ::testing::Test {
protected:
    // The globals and the command line text outlive a test, so they are reset here; otherwise an
    // answer or message of one test would show in the next.
    void SetUp() override {
        received.clear();
        answerOnStart = answerOnDrawing = AcRx::kRetOK;
        qv::cmdline::clear();
    }
};

TEST_F(Loader, SendsStartThenDrawingLoadsThenUnload) {
    qv::host::ModuleLoader loader;
    ASSERT_TRUE(loader.start(fakeEntry, "fake.so"));
    EXPECT_TRUE(loader.loadDrawing());
    EXPECT_TRUE(loader.loadDrawing());
    loader.unload();
    loader.unload();  // once only
    // 1 is the start, 3 each drawing load and 2 the unload. The single 2 shows that the second
    // unload sent nothing.
    EXPECT_EQ(received, (std::vector<int>{1, 3, 3, 2}));
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(Loader, AFailedStartUnloadsWithoutFurtherMessages) {
    answerOnStart = AcRx::kRetError;
    {
        // The inner scope runs the destructor before the log is compared, so a stray unload
        // message after the failed start would show as a 2.
        qv::host::ModuleLoader loader;
        EXPECT_FALSE(loader.start(fakeEntry, "fake.so"));
        EXPECT_FALSE(loader.started());
        EXPECT_FALSE(loader.loadDrawing());
    }
    EXPECT_EQ(received, (std::vector<int>{1}));
    EXPECT_NE(qv::cmdline::text().find("The application fake.so failed to load."), std::string::npos);
}

TEST_F(Loader, AnErrorOnADrawingLoadIsReportedAndTheHostGoesOn) {
    answerOnDrawing = AcRx::kRetError;
    {
        qv::host::ModuleLoader loader;
        ASSERT_TRUE(loader.start(fakeEntry, "fake.so"));
        EXPECT_FALSE(loader.loadDrawing());
        EXPECT_TRUE(loader.started());
    }  // the destructor unloads
    EXPECT_EQ(received, (std::vector<int>{1, 3, 2}));
    EXPECT_NE(qv::cmdline::text().find("reported an error loading the drawing"), std::string::npos);
}

TEST_F(Loader, AnEscapingExceptionIsAnErrorAnswerNotACrash) {
    qv::host::ModuleLoader loader;
    ASSERT_TRUE(loader.start(throwingEntry, "thrower.so"));
    EXPECT_FALSE(loader.loadDrawing());
    // The exception is turned into the same answer an entry point would return for an error.
    EXPECT_EQ(loader.lastAnswer(), AcRx::kRetError);
    EXPECT_NE(qv::cmdline::text().find("let an exception escape: boom"), std::string::npos);
}

TEST_F(Loader, AMissingLibraryIsReported) {
    qv::host::ModuleLoader loader;
    EXPECT_FALSE(loader.load("/nonexistent/qvelec.so"));
    EXPECT_NE(qv::cmdline::text().find("Cannot load the application /nonexistent/qvelec.so"),
              std::string::npos);
}

}  // namespace
