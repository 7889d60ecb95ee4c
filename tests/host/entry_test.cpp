/*
 * Plays the host's part towards the module: it sends start, drawing load and unload messages to
 * acrxEntryPoint and checks the application object, the database engine, the command line text and
 * the registered LISP functions after each. Failures are injected through the engine and library
 * switches or through a drawing connector that throws, and each has its own report. The module's
 * state is global to the process, so a test that starts it has to be followed by an unload. The
 * remaining tests cover the window title tag, the resource handle override and a LISP function
 * that sets one flag.
 */
#include <stdexcept>

#include "host/constants.h"
#include "host/entry.h"
#include "host/lisp_table.h"
#include "host/resource_override.h"
#include "host_fixture.h"
#include "platform/host/rxapp.h"
#include "platform/ui/afxexception.h"
#include "platform/ui/afxextension.h"

namespace {

const std::string kBanner = std::string("\nLoading Quorvane Electrical ARX ") + "8.1.5 (12085)" +
                            "\nCopyright (c) Quorvane Software. All rights reserved.\n";

// Only the address is used: it gives the module an id that stays the same through all messages of
// a test.
int g_appIdToken = 0;
AcRxAppId appId() {
    return &g_appIdToken;
}

class Entry : public HostTest {
  protected:
    // The module is unloaded first, while the documents and engine state still exist, and the
    // fixture clears those last. The unload message also arrives after tests that never started
    // the module or have already unloaded it, so it has to cope with both.
    void TearDown() override {
        acrxEntryPoint(AcRx::kUnloadAppMsg, appId());
        qv::host::forgetApplication(appId());
        HostTest::TearDown();
    }
};

TEST_F(Entry, StartLoadUnloadInOrder) {
    openDocument("/p1/a.qvd");
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetOK);
    ASSERT_NE(getApplication(), nullptr);
    EXPECT_EQ(getApplication()->GetCurrentDrawing()->GetFileName(), "/p1/a.qvd");
    EXPECT_TRUE(qv::host::isApplicationUnlocked(appId()));
    EXPECT_TRUE(qv::host::isApplicationMDIAware(appId()));
    EXPECT_TRUE(isDaoStartedByModule());
    EXPECT_EQ(AfxGetModuleState()->m_dwVersion, 0x0601u);
    EXPECT_TRUE(qv::dao::engineRunning());
    EXPECT_EQ(qv::cmdline::text(), "") << "the start prints nothing; the connection is silent";

    EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, appId()), AcRx::kRetOK);
    // Taking the text also empties it, so the second load is compared with a single banner and not
    // with two.
    EXPECT_EQ(qv::cmdline::take(), kBanner);
    EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, appId()), AcRx::kRetOK);
    EXPECT_EQ(qv::cmdline::take(), kBanner) << "the banner at every drawing load";

    // The engine stops here because this module started it, as isDaoStartedByModule reported
    // above.
    EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, appId()), AcRx::kRetOK);
    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_FALSE(qv::dao::engineRunning());
    EXPECT_EQ(AfxGetModuleState()->m_pDaoState, nullptr) << "a later start begins afresh";
    EXPECT_FALSE(isDaoStartedByModule());
}

TEST_F(Entry, OtherMessagesDoNothing) {
    EXPECT_EQ(acrxEntryPoint(AcRx::kQuitMsg, appId()), AcRx::kRetOK);
    EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadDwgMsg, appId()), AcRx::kRetOK);
    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_EQ(qv::cmdline::text(), "");
}

// Ownership decides who stops the engine. It was already running before the start, so the module
// does not claim it, and the unload leaves both the engine and the DAO state in place for its
// other users.
TEST_F(Entry, EngineStartedElsewhereIsLeftRunning) {
    qv::dao::simulateEngineStartedElsewhere();
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetOK);
    EXPECT_FALSE(isDaoStartedByModule());
    EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, appId()), AcRx::kRetOK);
    EXPECT_TRUE(qv::dao::engineRunning());
    EXPECT_NE(AfxGetModuleState()->m_pDaoState, nullptr);
}

// A failed start must leave nothing half done: no application object, no claim on the engine, and
// no unlocking of the module in the host.
TEST_F(Entry, FailedEngineStartOffersTheDriverFixAndFails) {
    openDocument("/p1/a.qvd");
    qv::dao::setFailEngineStart(true);
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetError);
    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_FALSE(isDaoStartedByModule());
    EXPECT_FALSE(qv::host::isApplicationUnlocked(appId()));
    EXPECT_EQ(qv::cmdline::text(), "") << "reported in the message box only";
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].caption, "Quorvane Error");
    EXPECT_NE(qv::ui::messageBoxes()[0].text.find("Error loading database drivers."),
              std::string::npos);
}

struct TitleCase {
    const char* name;
    const char* before;
    const char* after;
};
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.before;
}

class TitleTag : public HostTest, public ::testing::WithParamInterface<TitleCase> {};

// Tagging twice must give the same title as tagging once, so the second call has to recognise its
// own mark.
TEST_P(TitleTag, MarksTheMainWindowOnce) {
    acedGetAcadFrame()->SetWindowText(GetParam().before);
    tagMainFrameTitle();
    EXPECT_EQ(acedGetAcadFrame()->GetWindowTextString(), GetParam().after);
    tagMainFrameTitle();
    EXPECT_EQ(acedGetAcadFrame()->GetWindowTextString(), GetParam().after) << "never repeated";
}

// The title is cut at the first " - [", so "A - [b] - [c]" keeps just "A", and the tag goes in
// front. A title that holds the tag anywhere is left whole, drawing part included, as "Host (QV
// Elec 8) - [x.dwg]" shows. An empty title still gets the tag and its separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleTag,
    ::testing::Values(
        TitleCase{"HostAndDrawing", "AutoCAD 2004 - [Drawing1.dwg]", "QV Elec 8 - AutoCAD 2004"},
        TitleCase{"HostOnly", "AutoCAD 2004", "QV Elec 8 - AutoCAD 2004"},
        TitleCase{"TwoDrawingParts", "A - [b] - [c]", "QV Elec 8 - A"},
        TitleCase{"AlreadyTagged", "QV Elec 8 - AutoCAD 2004", "QV Elec 8 - AutoCAD 2004"},
        TitleCase{"TagInside", "Host (QV Elec 8) - [x.dwg]", "Host (QV Elec 8) - [x.dwg]"},
        TitleCase{"EmptyTitle", "", "QV Elec 8 - "}),
    [](const auto& info) { return std::string(info.param.name); });

// A function's code is its row index in the table, so inserting or removing a row shifts the codes
// of all rows after it. The rows checked by number pin the order at the start, in the middle and
// at the end.
TEST_F(Entry, DrawingLoadRegistersTheBuiltFunctionsUnderTheirCodes) {
    openDocument("/p1/a.qvd");
    ASSERT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetOK);
    ASSERT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, appId()), AcRx::kRetOK);

    const LispFunctionTable& table = getMainLispTable();
    // Asserted and not merely expected, because rows 56 and 58 are read by index below.
    ASSERT_EQ(getMainLispTableSize(), 59);
    ASSERT_EQ(table.size, 59);
    EXPECT_STREQ(table.rows[0].name, "qv_elec-disconnect");
    EXPECT_STREQ(table.rows[14].name, "qv_elec-clearRoomList");
    EXPECT_TRUE(table.rows[14].passApplication);
    EXPECT_STREQ(table.rows[56].name, "ssgetx-oneLineConnection");
    EXPECT_STREQ(table.rows[58].name, "qv_elec-setDoDocumentActivated");
    for (int i = 0; i < table.size; ++i) {
        // Every function of the table has its worker.
        ASSERT_NE(table.rows[i].worker, nullptr) << table.rows[i].name;
        auto registered = qv::lisp::findExternal(table.rows[i].name);
        ASSERT_TRUE(registered.has_value()) << table.rows[i].name;
        EXPECT_EQ(registered->code, i);
        EXPECT_NE(registered->function, nullptr);
    }
    // A second load registers again, without doubling.
    std::size_t count = qv::lisp::externals().size();
    acrxEntryPoint(AcRx::kLoadDwgMsg, appId());
    EXPECT_EQ(qv::lisp::externals().size(), count);
}

// Makes the start fail with a standard C++ exception once a drawing is open. Its text never
// reaches the command line; the last error code decides what is printed.
bool throwingConnector(CDrawingData&, bool) {
    throw std::runtime_error("no connection");
}
// Thrown as a pointer, in the MFC manner, so it takes a different handler from the standard
// exception above and its message does get printed.
bool mfcThrowingConnector(CDrawingData&, bool) {
    throw new CException("Disk is full.");
}

TEST_F(Entry, ExceptionWithLastErrorCode) {
    openDocument("/p1/a.qvd");
    setDrawingConnector(throwingConnector);
    // Set right before the call so that nothing in the setup can overwrite it. With code 5 the
    // report is "System error 5."; with 0 it is the general advice that the next test expects.
    SetLastError(5);
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetError);
    EXPECT_EQ(qv::cmdline::text(), "\nSystem error 5.\n");
}

// Relies on the fixture having set the last error to 0.
TEST_F(Entry, ExceptionWithoutLastErrorCode) {
    openDocument("/p1/a.qvd");
    setDrawingConnector(throwingConnector);
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetError);
    EXPECT_EQ(qv::cmdline::text(),
              "\nQuorvane error.\nClosing AutoCAD and reopening it should fix this problem.\n"
              "If that doesn't work, try using the \"Database Utilities->Repair Database\" "
              "command.\n");
}

TEST_F(Entry, MfcExceptionMessageIsPrinted) {
    openDocument("/p1/a.qvd");
    setDrawingConnector(mfcThrowingConnector);
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetError);
    EXPECT_EQ(qv::cmdline::text(), "\nGeneral Error:  Disk is full.");
}

// Detaching first lets the second attach go through the library start again, this time with the
// failure switched on. From then on both the start and the drawing load return kRetError, and
// neither creates an application, starts the engine or registers a function.
TEST_F(Entry, FailedLibraryStartLeavesTheModuleUnusable) {
    ASSERT_TRUE(isModuleUsable());
    DllMain(getModuleInstance(), DLL_PROCESS_DETACH, nullptr);
    qv::ui::setFailExtensionInit(true);
    DllMain(getModuleInstance(), DLL_PROCESS_ATTACH, nullptr);
    // Switched off at once, since the attach at the end of the test has to succeed.
    qv::ui::setFailExtensionInit(false);
    EXPECT_FALSE(isModuleUsable());
    EXPECT_EQ(getModuleResourceHandle(), nullptr);

    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, appId()), AcRx::kRetError);
    EXPECT_EQ(qv::cmdline::take(),
              "\nQuorvane Electrical could not initialise its library and cannot start.\n");
    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_FALSE(qv::dao::engineRunning());
    EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, appId()), AcRx::kRetError);
    EXPECT_TRUE(qv::lisp::externals().empty());

    // Brings the module back to a usable state; the tests that follow share this process and would
    // otherwise all fail to start.
    DllMain(getModuleInstance(), DLL_PROCESS_ATTACH, nullptr);
    EXPECT_TRUE(isModuleUsable());
    EXPECT_EQ(getModuleResourceHandle(), getModuleInstance());
}

// The inner block bounds the object's lifetime: its constructor pushes one handle and its
// destructor pops it, which brings the stack back to the depth noted before.
TEST_F(Entry, ResourceOverridePushesAndPopsTheModulesHandle) {
    std::size_t depth = acDocManager->resourceStack().size();
    {
        CResourceOverride override;
        EXPECT_EQ(acDocManager->currentResourceHandle(), getModuleInstance());
        EXPECT_EQ(acDocManager->resourceStack().size(), depth + 1);
    }
    EXPECT_EQ(acDocManager->resourceStack().size(), depth);
}

TEST_F(Entry, ApiVersion) {
    EXPECT_EQ(acrxGetApiVersion(), QV_ACRX_API_VERSION);
}

// "qv_elec-setDoDocumentActivated" through the host, as LISP calls it.
struct FlagCase {
    const char* name;
    // Types alone are enough, since the flag depends on what kind of item comes first and not on
    // its value.
    std::vector<short> args;  // item types
    bool before;
    bool after;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class SetDoDocumentActivated : public HostTest, public ::testing::WithParamInterface<FlagCase> {};

// The name is looked up in capitals although the table spells it in mixed case, so the lookup has
// to ignore case. No application object exists here, which shows that this function works without
// one.
TEST_P(SetDoDocumentActivated, ReadsOneFlag) {
    const FlagCase& c = GetParam();
    registerMainLispTable();
    auto function = qv::lisp::findExternal("QV_ELEC-SETDODOCUMENTACTIVATED");
    ASSERT_TRUE(function.has_value());
    resbuf* args = nullptr;
    // Points at the place where the next item belongs, so the first item needs no special case.
    // With no types the loop does not run and args stays null.
    resbuf** link = &args;
    for (short type : c.args) {
        *link = acutNewRb(type);
        link = &(*link)->rbnext;
    }
    // Set just before the call, because the fixture always leaves the flag on and some rows have
    // to begin with it off.
    setDoDocumentActivated(c.before);
    qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*function, args);
    EXPECT_EQ(outcome.status, RSRSLT);
    EXPECT_TRUE(outcome.result == nullptr || outcome.result->restype == RTNIL);
    EXPECT_EQ(getDoDocumentActivated(), c.after);
    EXPECT_EQ(qv::cmdline::text(), "");
    // The test owns both the result and the argument list, and either can be null.
    acutRelRb(outcome.result);
    acutRelRb(args);
}

// Nil turns the flag off and any other single item turns it on. A list or a missing argument
// changes nothing, so in those rows before and after are equal.
INSTANTIATE_TEST_SUITE_P(Cases, SetDoDocumentActivated,
                         ::testing::Values(FlagCase{"NilTurnsOff", {RTNIL}, true, false},
                                           FlagCase{"TTurnsOn", {RTT}, false, true},
                                           FlagCase{"NumberTurnsOn", {RTSHORT}, false, true},
                                           FlagCase{"TextTurnsOn", {RTSTR}, false, true},
                                           FlagCase{
                                               "ListLeavesIt", {RTLB, RTSHORT, RTLE}, false, false},
                                           FlagCase{"NoArgumentLeavesIt", {}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, FunctionNeedingTheApplicationIsNilWithoutIt) {
    // A row that passes the application object, run when the object could not be created.
    static int runs = 0;
    // The counter is static so that the lambdas need no capture and convert to plain worker
    // functions; it therefore has to be cleared if the test is repeated in one process.
    runs = 0;
    LispFunctionRow row{"test-needs-app", [] { return ++runs, 0; }, true};
    openDocument("/p1/a.qvd");
    // Both rows return RSRSLT, so only the run count shows that this worker was held back and the
    // one below was called.
    EXPECT_EQ(runLispFunctionRow(row), RSRSLT);
    EXPECT_EQ(runs, 0);
    LispFunctionRow free{"test-no-app", [] { return ++runs, 0; }, false};
    EXPECT_EQ(runLispFunctionRow(free), RSRSLT);
    EXPECT_EQ(runs, 1);
}

}  // namespace
