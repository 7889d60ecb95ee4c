// Room values that fall back to the project's shared room-type and floor objects, the circuit
// texts from the shared panel and breaker objects, the feed tree of the current project, and
// qv_elec-getRoomRCR through the command wrapper: a drawing in the folder of a project database
// connects to it and gets the project's shared table objects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <memory>

#include "database/project.h"
#include "database/tables/room_lisp.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblFloor.h"
#include "database/tables/tblPanel.h"
#include "database/tables/tblRoomL.h"
#include "database/tables/tblRoomS.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "table_fixture.h"

namespace qv::tabletest {
namespace {

// Has the plain int() shape that ExternalFunction takes, and runs the worker through runLispWorker
// with the application current at call time. The wrapper is what prints the message for wrong
// arguments and answers RSERR; the worker called on its own gives only its status.
int getRoomRCRStub() { return runLispWorker(lispGetRoomRCR, getApplication()); }

// Each test gets rows with known gaps plus a live application and drawing, because the fallbacks
// go through the application's shared table objects and not through the row object under test.
class RoomsInAProject : public ProjectDatabaseTest {
protected:
    void SetUp() override {
        ProjectDatabaseTest::SetUp();
        ::setenv("QV_CONFIG_DIR", folder.c_str(), 1);
        // The foot candles differ from room 12's own 55, so a test can tell which row a value came
        // from.
        exec("insert into tblRoomS (ixRoomS, sDescription, dWorkspaceHeight, dFootCandles, "
             "dLightingPowerDensity, sIlluminanceCategory) values (1, 'Classroom', 36, 40, 1.2, 'D')");
        exec("insert into tblFloor (ixFloor, sDescription, dCeilingHeight) values (1, 'Level 1', 108)");
        // 12: own ceiling, no own workspace height; 13: no ceiling of its own; 14: floor missing.
        exec("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, dCeilingHeight, "
             "dPerimeter, dArea, dFootCandles) values (12, 1, 1, '112', 120, 480, 100, 55)");
        exec("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, dPerimeter, dArea) "
             "values (13, 1, 1, '113', 480, 100)");
        // Room type 7 is not inserted either, so both fallbacks of this room find nothing.
        exec("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, dPerimeter, dArea) "
             "values (14, 7, 9, '114', 480, 100)");
        exec("insert into tblPanel (ixPanel, sDescription) values (1, 'LP1')");
        exec("insert into tblBreaker (ixBreaker, iAmps) values (1, 20)");
        // Two poles starting at circuit 5 on panel 1 with breaker 1: these give the texts
        // "LP1-5,7" and "20/2".
        exec("insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, ixBreaker) "
             "values (1, 1, 5, 2, 1)");

        // The application must exist before the drawing is created, since the checks below expect
        // the new document to have given it a current drawing and a project database. A failed
        // ASSERT here makes gtest skip the test body but still run TearDown.
        createApplication();
        ASSERT_NE(getApplication(), nullptr);
        acDocManager->createDocument(folder + "/plan.qvd", std::make_unique<AcDbDatabase>());
        ASSERT_NE(getApplication()->GetCurrentDrawingElec(), nullptr);
        ASSERT_NE(getApplication()->GetProjectDatabase(), nullptr) << "the drawing's project connects";
        ASSERT_NE(getApplication()->GetTblRoomS(), nullptr);
    }

    // The application and the documents go before the base fixture tears down the database they
    // use. The command line text is global, so it is cleared to keep one test's message from being
    // found by the next.
    void TearDown() override {
        deleteApplication();
        acDocManager->destroyAllDocuments();
        qv::cmdline::clear();
        ProjectDatabaseTest::TearDown();
    }

    // Calls qv_elec-getRoomRCR as LISP would; the result is the real, or NaN for nil.
    double getRoomRCR(resbuf* args, int* status = nullptr) {
        qv::lisp::ExternalFunction function{"qv_elec-getRoomRCR", 21, getRoomRCRStub};
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(function, args);
        // The helper releases the argument list, so callers pass acutBuildList directly and must
        // not keep the pointer.
        acutRelRb(args);
        if (status) *status = outcome.status;
        // NaN stands for nil because 0 is a ratio that GetRCR can really give. The number is
        // copied out before the result list is released.
        const double value = outcome.result && outcome.result->restype == RTREAL
                                 ? outcome.result->resval.rreal
                                 : std::numeric_limits<double>::quiet_NaN();
        acutRelRb(outcome.result);
        return value;
    }

};

// Room 12 has a ceiling of 120 inches and takes the workspace height 36 from its type, which
// leaves 84. The area of 100 square feet becomes 14400 square inches to match the perimeter in
// inches. Its own 55 foot candles win over the type's 40.
TEST_F(RoomsInAProject, NullValuesFallBackToTheRoomTypeAndTheFloor) {
    tblRoomL room(&db);
    ASSERT_TRUE(room.FindByIx(12));
    EXPECT_DOUBLE_EQ(room.GetWorkspaceHeight(), 36.0);
    EXPECT_NEAR(room.GetRCR(), 7.0, 1e-9);  // 2.5 x 84 x 480 / 14400
    EXPECT_DOUBLE_EQ(room.GetFootCandles(), 55.0);
    EXPECT_EQ(room.GetDescription().str(), "Classroom");
    EXPECT_DOUBLE_EQ(room.GetLightingPowerDensity(), 1.2);
    EXPECT_EQ(room.GetIlluminanceCategory().str(), "D");
    EXPECT_EQ(getApplication()->GetTblRoomS()->GetIxRoomS(), 1);  // moved to the room type

    ASSERT_TRUE(room.FindByIx(13));
    EXPECT_NEAR(room.GetCeilingHeightFeet(), 9.0, 1e-9);  // the floor's 108 inches

    // The room itself is found although its type and floor are missing. The shared objects were
    // last moved to room type 1 and floor 1, so a fallback that ignored the failed find would
    // answer with their values here.
    ASSERT_TRUE(room.FindByIx(14));
    EXPECT_EQ(room.GetCeilingHeightFeet(), 0.0);
    EXPECT_EQ(room.GetWorkspaceHeight(), 0.0);
    EXPECT_EQ(room.GetDescription().str(), "");
}

// The optional second argument replaces the ceiling height, while the workspace height still comes
// from the room type: 96 - 36 = 60 gives 5.0, and 150 - 36 = 114 gives 9.5. Without it the room's
// own 120 counts. Key and height may each be a short integer.
TEST_F(RoomsInAProject, GetRoomRCRAnswersTheRatioOrNil) {
    EXPECT_NEAR(getRoomRCR(acutBuildList(RTLONG, 12L, RTREAL, 96.0, 0)), 2.5 * 60 * 480 / 14400,
                1e-9);
    EXPECT_NEAR(getRoomRCR(acutBuildList(RTSHORT, 12, 0)), 7.0, 1e-9);
    EXPECT_NEAR(getRoomRCR(acutBuildList(RTLONG, 12L, RTSHORT, 150, 0)), 2.5 * 114 * 480 / 14400,
                1e-9);
    EXPECT_TRUE(std::isnan(getRoomRCR(acutBuildList(RTLONG, 99L, 0))));
    int status = 0;
    // A text key is an error and not just nil: the status and the printed message set it apart
    // from the unknown room 99 above.
    EXPECT_TRUE(std::isnan(getRoomRCR(acutBuildList(RTSTR, "12", 0), &status)));
    EXPECT_EQ(status, RSERR);
    EXPECT_NE(qv::cmdline::text().find("Wrong type of arguments passed."), std::string::npos);
}

TEST_F(RoomsInAProject, CircuitTextsUseTheSharedPanelAndBreaker) {
    tblCircuit circuit(&db);
    ASSERT_TRUE(circuit.FindByIx(1));
    EXPECT_EQ(circuit.GetFullCircuitName().str(), "LP1-5,7");
    EXPECT_EQ(circuit.GetBreakerText().str(), "20/2");
    EXPECT_EQ(getApplication()->GetTblPanel()->GetIxPanel(), 1);
    // Starts with an entry so that the empty result proves the list is cleared and not appended
    // to.
    std::vector<long> fed{5};
    EXPECT_TRUE(tblPanel::GetFedPanelList(1, fed));  // on the current project's database
    EXPECT_TRUE(fed.empty());
    // Panel 2 is fed by circuit 1, which sits on panel 1, so it must now be listed for panel 1.
    // The same call found nothing before the insert.
    exec("insert into tblPanel (ixPanel, sDescription, bFeeder1, ixUpCircuit1) values (2, 'LP2', -1, 1)");
    EXPECT_TRUE(tblPanel::GetFedPanelList(1, fed));
    EXPECT_EQ(fed, (std::vector<long>{2}));
}

}  // namespace
}  // namespace qv::tabletest
