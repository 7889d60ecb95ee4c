// The room values that fall back to the room type or the floor, and the room cavity ratio.
#include <gtest/gtest.h>

#include "database/tables/room_lisp.h"
#include "database/tables/tblRoomL.h"
#include "host/command_wrapper.h"
#include "platform/host/adslisp.h"
#include "host/application.h"
#include "table_fixture.h"

namespace qv::tabletest {
namespace {

// Runs the room class with a database but no application, so there are no shared room-type and
// floor objects to fall back to.
class Rooms : public ProjectDatabaseTest {
protected:
    void SetUp() override {
        ProjectDatabaseTest::SetUp();
        // An application left over from another test in the same program would let the fallbacks
        // find rows and spoil the results.
        ASSERT_EQ(getApplication(), nullptr);
        // The trailing spaces of the description must be gone when GetDescription returns it.
        exec("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, sDescription, "
             "dCeilingHeight, dWorkspaceHeight, dPerimeter, dArea, dFootCandles) "
             "values (1, 1, 1, '101', 'Office   ', 120, 30, 480, 100, 50)");
        exec("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, dPerimeter, dArea) "
             "values (2, 1, 1, '102', 480, 0)");
    }
};

// 120 - 30 = 90 inches gives 2.5 x 90 x 480 / 14400 = 7.5. GetRCRAtHeight(150) replaces only the
// ceiling, so 150 - 30 = 120 gives 10.0.
TEST_F(Rooms, CavityRatioFromTheRoomsOwnValues) {
    tblRoomL room(&db);
    ASSERT_TRUE(room.FindByIx(1));
    EXPECT_NEAR(room.GetRCR(), 7.5, 1e-9);
    EXPECT_NEAR(room.GetRCRAtHeight(150.0), 10.0, 1e-9);
    EXPECT_NEAR(room.GetCeilingHeightFeet(), 10.0, 1e-9);
    EXPECT_EQ(room.GetDescription().str(), "Office");
    EXPECT_DOUBLE_EQ(room.GetFootCandles(), 50.0);
}

// Room 2 names room type 1 and floor 1, but without an application neither can be looked up. Each
// getter then answers 0 or an empty text instead of failing.
TEST_F(Rooms, WithoutAProjectTheFallbacksAreEmpty) {
    tblRoomL room(&db);
    ASSERT_TRUE(room.FindByIx(2));
    EXPECT_FALSE(room.FindRoomType());
    EXPECT_FALSE(room.FindFloor());
    EXPECT_EQ(room.GetDescription().str(), "");
    EXPECT_EQ(room.GetFootCandles(), 0.0);
    EXPECT_EQ(room.GetWorkspaceHeight(), 0.0);
    EXPECT_EQ(room.GetLightingPowerDensity(), 0.0);
    EXPECT_EQ(room.GetIlluminanceCategory().str(), "");
    EXPECT_EQ(room.GetCeilingHeightFeet(), 0.0);
    EXPECT_EQ(room.GetRCR(), 0.0);  // a room of no area has no ratio
}

}  // namespace
}  // namespace qv::tabletest

namespace qv::tabletest {
namespace {

// Holds plain copies, so the result list can be released before the caller checks anything.
struct WorkerCall {
    int status;
    bool nil;
};

// Takes over the argument list and releases it. Either no result at all or an RTNIL node counts as
// nil, and both fields are read before the result is released.
WorkerCall callGetRoomRCR(resbuf* args) {
    qv::lisp::ExternalFunction function{"qv_elec-getRoomRCR", 21, lispGetRoomRCR};
    qv::lisp::CallOutcome outcome = qv::lisp::callExternal(function, args);
    const WorkerCall call{outcome.status, outcome.result == nullptr || outcome.result->restype == RTNIL};
    acutRelRb(outcome.result);
    acutRelRb(args);
    return call;
}

TEST(GetRoomRCRWorker, ReadsAnIntegerKeyAndGivesNilWithoutARoom) {
    // Called straight, without the command wrapper: the worker's own status and result.
    const WorkerCall text = callGetRoomRCR(acutBuildList(RTSTR, "12", 0));
    EXPECT_EQ(text.status, kLispWrongArgumentType);
    EXPECT_TRUE(text.nil);
    // A call with no arguments gets the same status as a key of the wrong type.
    const WorkerCall none = callGetRoomRCR(nullptr);
    EXPECT_EQ(none.status, kLispWrongArgumentType);
    // The arguments are well formed, so the worker reports that it is done; the missing project
    // shows only as nil. Callers must therefore check the result as well as the status.
    const WorkerCall noProject = callGetRoomRCR(acutBuildList(RTLONG, 12L, RTREAL, 96.0, 0));
    EXPECT_EQ(noProject.status, kLispDone);
    EXPECT_TRUE(noProject.nil);
}

}  // namespace
}  // namespace qv::tabletest
