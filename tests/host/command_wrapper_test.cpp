/*
 * Drives runLispWorker and runLispWorkerWithApplication with small fake workers and checks what a
 * caller can observe: the returned code, the command line text, the text screen count and the
 * document's lock depth. Workers are plain functions without arguments, so a test talks to them
 * through globals: it stores the wanted status or exception first, and the worker leaves its
 * observations there during the call. Those globals must therefore be set before each run. Later
 * tests use workers that switch the working database or destroy the locked document, and one test
 * feeds status codes straight to reportLispWorkerStatus.
 */
#include <stdexcept>

#include "host/command_wrapper.h"
#include "host/lisp_table.h"
#include "host_fixture.h"
#include "platform/ui/afxexception.h"

namespace {

enum class App { None, Given, NeededButMissing };
enum class Connection { Default, Succeeds };
enum class Throw { Nothing, MfcException, OtherException };

struct WrapperCase {
    // Doubles as the gtest parameter name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    App app;
    bool drawing;
    Connection connection;
    int status;
    Throw thrown;
    // expectations
    bool workerRuns;
    int hostResult;  // ignored when an exception is expected
    const char* printed;
    int textScreens;
};
void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

// Status and thrown are orders to the worker; the remaining fields are what the worker and the
// connector record. A lockDepthSeen of -1 means that no worker ran or no document was found, which
// keeps both apart from an unlocked document at depth 0.
struct WorkerLog {
    int status = 0;
    Throw thrown = Throw::Nothing;
    int runs = 0;
    int lockDepthSeen = -1;
    int connects = 0;
    bool connectPrint = false;
} g_log;

// The run and the lock depth are recorded before anything is thrown, so the exception rows can
// check them too. The document is found through the working database, and a null result is logged
// as -1.
int testWorker() {
    ++g_log.runs;
    AcApDocument* doc = acDocManager->document(acdbHostApplicationServices()->workingDatabase());
    g_log.lockDepthSeen = doc ? doc->lockDepth() : -1;
    if (g_log.thrown == Throw::MfcException) throw new CException("disk on fire");
    if (g_log.thrown == Throw::OtherException) throw std::runtime_error("broken");
    return g_log.status;
}

bool succeedingConnector(CDrawingData&, bool bPrint) {
    ++g_log.connects;
    g_log.connectPrint = bPrint;
    return true;
}

class CommandWrapper : public HostTest, public ::testing::WithParamInterface<WrapperCase> {};

TEST_P(CommandWrapper, PrintsReturnsAndUnlocks) {
    const WrapperCase& c = GetParam();
    // Counts from the preceding case would otherwise add up, and the check for one run would fail.
    g_log = WorkerLog{};
    g_log.status = c.status;
    g_log.thrown = c.thrown;
    AcApDocument* doc = nullptr;
    // A folder without a project database: the default connector cannot connect.
    if (c.drawing) doc = openDocument((configDir_ / "plan.qvd").string());
    if (c.app == App::Given) createApplication();
    // Installed after createApplication, so only a connection made during the run itself can raise
    // the connects count.
    if (c.connection == Connection::Succeeds) setDrawingConnector(succeedingConnector);
    // Drops whatever the setup printed; the text compared below then comes from the run alone.
    qv::cmdline::clear();

    // For App::None the fixture has deleted the application object, so getApplication passes null,
    // meaning that the worker needs none. NeededButMissing takes the other entry, which expects an
    // application and finds none.
    auto run = [&] {
        return c.app == App::NeededButMissing ? runLispWorkerWithApplication(testWorker)
                                              : runLispWorker(testWorker, getApplication());
    };
    // A value that no row expects, so a result that was never assigned cannot pass as a real code.
    int result = -100;
    switch (c.thrown) {
        case Throw::Nothing: result = run(); break;
        // MFC exceptions travel as pointers, so a handler has to catch CException* and becomes the
        // owner of the object. Reading the text back shows that the wrapper printed its own
        // message and still passed the worker's exception on.
        case Throw::MfcException:
            try {
                run();
                ADD_FAILURE() << "the exception was not passed on";
            } catch (CException* e) {
                char text[100] = "";
                e->GetErrorMessage(text, sizeof text);
                EXPECT_STREQ(text, "disk on fire") << "the same exception object";
                e->Delete();
            }
            break;
        case Throw::OtherException:
            EXPECT_THROW(run(), std::runtime_error);
            break;
    }
    if (c.thrown == Throw::Nothing) {
        EXPECT_EQ(result, c.hostResult);
    }
    EXPECT_EQ(g_log.runs, c.workerRuns ? 1 : 0);
    EXPECT_EQ(qv::cmdline::text(), c.printed);
    EXPECT_EQ(qv::cmdline::textScreenCount(), c.textScreens);
    if (doc) {
        EXPECT_EQ(doc->lockDepth(), 0) << "the lock is released";
        // When the worker is held back, lockDepthSeen is still -1 and says nothing about locking.
        if (c.workerRuns) {
            EXPECT_EQ(g_log.lockDepthSeen, 1) << "the worker runs locked";
        }
    }
    if (c.app == App::Given && c.drawing && c.connection == Connection::Succeeds) {
        EXPECT_EQ(g_log.connects, 1);
        EXPECT_TRUE(g_log.connectPrint) << "the wrapper connects with messages";
    }
}

const char* const kNoConnection =
    "\nError finding the electrical database."
    "\nCannot connect to the electrical database (Connection Error Code 1).";

// Statuses 1, 2 and 3 give RSERR with a message, and 4 gives RSERR with a text screen and no
// message. 0, 5 and -1 all count as done: RSRSLT and silence. Where an application is given, the
// worker runs only with a drawing that connects; otherwise the call still yields RSRSLT, so runs
// is what tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandWrapper,
    ::testing::Values(
        WrapperCase{"NoAppNoDrawingRuns", App::None, false, Connection::Default, 0, Throw::Nothing,
                    true, RSRSLT, "", 0},
        WrapperCase{"NoAppDone", App::None, true, Connection::Default, 0, Throw::Nothing, true,
                    RSRSLT, "", 0},
        WrapperCase{"TooFewArguments", App::None, true, Connection::Default, 1, Throw::Nothing,
                    true, RSERR, "\nToo few arguments passed.\n", 0},
        WrapperCase{"WrongType", App::None, true, Connection::Default, 2, Throw::Nothing, true,
                    RSERR, "\nWrong type of arguments passed.\n", 0},
        WrapperCase{"BadData", App::None, true, Connection::Default, 3, Throw::Nothing, true,
                    RSERR, "\nBad data passed .\n", 0},
        WrapperCase{"TextScreen", App::None, true, Connection::Default, 4, Throw::Nothing, true,
                    RSERR, "", 1},
        WrapperCase{"FiveIsDone", App::None, true, Connection::Default, 5, Throw::Nothing, true,
                    RSRSLT, "", 0},
        WrapperCase{"MinusOneIsDone", App::None, true, Connection::Default, -1, Throw::Nothing,
                    true, RSRSLT, "", 0},
        WrapperCase{"AppWithoutDrawingIsNil", App::Given, false, Connection::Succeeds, 0,
                    Throw::Nothing, false, RSRSLT, "", 0},
        WrapperCase{"AppUnreachableDatabase", App::Given, true, Connection::Default, 0,
                    Throw::Nothing, false, RSRSLT, kNoConnection, 0},
        WrapperCase{"AppConnectedDone", App::Given, true, Connection::Succeeds, 0, Throw::Nothing,
                    true, RSRSLT, "", 0},
        WrapperCase{"AppConnectedWrongType", App::Given, true, Connection::Succeeds, 2,
                    Throw::Nothing, true, RSERR, "\nWrong type of arguments passed.\n", 0},
        WrapperCase{"AppConnectedTextScreen", App::Given, true, Connection::Succeeds, 4,
                    Throw::Nothing, true, RSERR, "", 1},
        WrapperCase{"MissingAppIsNil", App::NeededButMissing, true, Connection::Succeeds, 0,
                    Throw::Nothing, false, RSRSLT, "", 0},
        WrapperCase{"MfcExceptionPassedOn", App::None, true, Connection::Default, 0,
                    Throw::MfcException, true, 0, "\nGeneral Exception", 0},
        WrapperCase{"OtherExceptionPassedOn", App::Given, true, Connection::Succeeds, 0,
                    Throw::OtherException, true, 0, "\nError", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A worker that makes another document's database the working one.
AcDbDatabase* g_switchTo = nullptr;
int switchingWorker() {
    acdbHostApplicationServices()->setWorkingDatabase(g_switchTo);
    return 0;
}

// The lock is taken on the first document, and the worker then makes the second one's database
// current. A wrapper that looked its document up again when unlocking would leave the first at
// depth 1 and touch the second instead.
TEST_F(HostTest, WrapperUnlocksTheDocumentItLockedWhenTheWorkingDocumentChanged) {
    AcApDocument* first = openDocument("/p/first.qvd");
    AcApDocument* second = openDocument("/p/second.qvd");
    acDocManager->activateDocument(first);
    g_switchTo = second->database();
    EXPECT_EQ(runLispWorker(switchingWorker, nullptr), RSRSLT);
    EXPECT_EQ(first->lockDepth(), 0);
    EXPECT_EQ(second->lockDepth(), 0) << "the other document was never locked";
}

int destroyingWorker() {
    acDocManager->destroyDocument(acDocManager->curDocument());
    return 0;
}

// The active document is the one destroyed, so the pointer other dangles after the run and the
// checks go through curDocument. The wrapper must not unlock through a pointer it kept from before
// the worker ran.
TEST_F(HostTest, WrapperSurvivesAWorkerThatClosesItsDocument) {
    openDocument("/p/first.qvd");
    AcApDocument* other = openDocument("/p/other.qvd");
    acDocManager->activateDocument(acDocManager->document(other->database()));
    EXPECT_EQ(runLispWorker(destroyingWorker, nullptr), RSRSLT);
    ASSERT_NE(acDocManager->curDocument(), nullptr);
    EXPECT_EQ(acDocManager->curDocument()->lockDepth(), 0);
}

TEST_F(HostTest, StatusReportCodes) {
    EXPECT_EQ(reportLispWorkerStatus(0), RSRSLT);
    EXPECT_EQ(reportLispWorkerStatus(4), RSERR);
    EXPECT_EQ(reportLispWorkerStatus(99), RSRSLT);
    EXPECT_EQ(qv::cmdline::text(), "");
    EXPECT_EQ(qv::cmdline::textScreenCount(), 1);
}

}  // namespace
