// The lighting-group LISP functions, called from LISP with scripted picks.
#include "ltggroup_project.h"
#include "platform/host/scripted_input.h"

namespace {

// Scripted picks queued with qv:input drive the LISP functions that draw, redraw, find, edit and
// update lighting groups. The results are checked in three places: the text a call returns, the
// group entity in model space, and the group's rows in the project file. Picks have to be queued
// before the call that consumes them, in the order it asks for them. A test that needs an entity
// made by a LISP call must first count the groups, which records the last one met; tests of
// existing groups add them directly and keep the id.
const std::vector<AcGePoint2d> kSquare{{600, 0}, {720, 0}, {720, 120}, {600, 120}};
// The legs are 120 and 90, 210 in all. Joining the ends would give a triangle, which lets the find
// test tell an open group from a closed one.
const std::vector<AcGePoint2d> kRun{{600, 0}, {720, 0}, {720, 90}};

class LtgGroupLisp : public LtgGroupProject {
  protected:
    void SetUp() override {
        LtgGroupProject::SetUp();
        deviceBlock();  // the arrow block
    }
    // The pointer stays empty for an entity that is not an ltgGroup, so rooms and the like are
    // skipped. The iterator belongs to the caller and has to be deleted here, and the record is
    // closed so that later calls can open it for writing.
    int groupsInModelSpace() {
        int count = 0;
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db_->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        model->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            it->getEntityId(id);
            AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
            if (group) {
                ++count;
                last_ = id;
            }
        }
        delete it;
        model->close();
        return count;
    }
    // Set by groupsInModelSpace() to the last group in iteration order. A count of zero leaves the
    // former value in place, so tests assert the count before opening it.
    AcDbObjectId last_;
};

TEST_F(LtgGroupLisp, DrawOpenGroupStoresItsLengthAndNoArea) {
    // Two outline points, Enter to end the outline, then the label position. The nil in the call
    // below asks for an open group.
    run("(qv:input 'point 600 0) (qv:input 'point 720 0) (qv:input 'enter) (qv:input 'point 610 "
        "60)");
    EXPECT_EQ(run("(qv_elec-drawLtgGroup 2 nil \"DEVICE\" 6 '(10000 \"Name\" \"Group\" \"Length\" "
                  "\"L\"))"),
              "T");
    ASSERT_EQ(groupsInModelSpace(), 1);
    AcDbObjectPointer<ltgGroup> group(last_, AcDb::kForRead);
    EXPECT_FALSE(group->isClosed());
    EXPECT_EQ(group->outline().length(), 2);
    EXPECT_TRUE(group->isLeaderVisible());
    // The first save comes before the label is built: the label shows the stored length.
    EXPECT_STREQ(group->label().contents(), "Group Cove\\PL 10'");
    EXPECT_EQ(groupValue(2, "dArea"), "NULL");
    // Stored in inches, 720 - 600 = 120, while the label shows the same length as 10'.
    EXPECT_EQ(groupValue(2, "dLength"), "120.0");
    EXPECT_EQ(groupValue(2, "dLabelX"), "610.0");
    EXPECT_EQ(groupValue(2, "dLeaderEndX"), "NULL");  // saved before the leader was placed
    // The rows run against the order of picking: (720, 0) was picked last and is vertex 0.
    EXPECT_EQ(boundary(2), (std::vector<std::string>{"720.0,0.0", "600.0,0.0"}));
}

TEST_F(LtgGroupLisp, DrawRefusals) {
    // A stored row that the refused draws must leave alone; it is compared again below.
    setBoundary(2, {{1, 1}});
    // Enter as the first answer leaves an outline without points, which gives nil and not a LISP
    // error.
    run("(qv:input 'enter)");
    EXPECT_EQ(run("(qv_elec-drawLtgGroup 2 T \"DEVICE\" 6 '(10000))"), "nil");
    EXPECT_EQ(run("(qv_elec-drawLtgGroup \"2\" T \"DEVICE\" 6 '(10000))").substr(0, 6), "error:");
    EXPECT_NE(qv::cmdline::text().find("Argument was not an integer."), std::string::npos);
    EXPECT_EQ(groupsInModelSpace(), 0);
    EXPECT_EQ(boundary(2), (std::vector<std::string>{"1.0,1.0"}));
    exec(file_, {"delete from tblLayerKey where sKey = 'LIGHTING GROUP LEADER'"});
    // Drops the earlier messages, so the search below sees just what the next call prints.
    qv::cmdline::clear();
    EXPECT_EQ(run("(qv_elec-drawLtgGroup 2 T \"DEVICE\" 6 '(10000))"), "nil");
    EXPECT_NE(qv::cmdline::text().find("Could not find LIGHTING GROUP LEADER layer definition."),
              std::string::npos)
        << qv::cmdline::text();
}

TEST_F(LtgGroupLisp, RedrawKeepsAnOpenGroupOpenAndAddsNoSecondGroup) {
    // The row has a length and no area, and that makes the redrawn group open. The label position
    // comes from the same row.
    exec(
        file_,
        {"update tblLtgGroup set dLength = 210, dLabelX = 650, dLabelY = 50 where ixLtgGroup = 2"});
    setBoundary(2, kRun);
    EXPECT_EQ(run("(qv_elec-redrawLtgGroup 2 \"DEVICE\" 6)"), "nil");
    ASSERT_EQ(groupsInModelSpace(), 1);
    {
        // The inner block closes the group again before the second redraw, which may need it for
        // writing.
        AcDbObjectPointer<ltgGroup> group(last_, AcDb::kForRead);
        EXPECT_FALSE(group->isClosed());
        EXPECT_EQ(group->outline().length(), 3);
        EXPECT_EQ(group->label().location().x, 650.0);
        EXPECT_TRUE(group->isLeaderVisible());
    }
    EXPECT_EQ(run("(qv_elec-redrawLtgGroup 2 \"DEVICE\" 6)"), "nil");
    EXPECT_EQ(groupsInModelSpace(), 1);

    // A row with an area comes back closed.
    exec(file_, {"update tblLtgGroup set dArea = 100 where ixLtgGroup = 1"});
    setBoundary(1, kSquare);
    run("(qv_elec-redrawLtgGroup 1 \"DEVICE\" 6)");
    // The new group comes last in model space, so this count leaves it in last_.
    ASSERT_EQ(groupsInModelSpace(), 2);
    AcDbObjectPointer<ltgGroup> closed(last_, AcDb::kForRead);
    EXPECT_TRUE(closed->isClosed());
}

TEST_F(LtgGroupLisp, FindSeesClosedGroupsOnly) {
    addGroup(1, false, kRun);
    addGroup(3, true, {{600, 200}, {720, 200}, {720, 300}});
    // The point would be inside the run if its ends were joined: at x = 700 the slanted side is at
    // y = 75. It is the open state that keeps group 1 from being found.
    EXPECT_EQ(run("(qv_elec-findLtgGroup '(700 10))"), "nil");
    EXPECT_EQ(run("(qv_elec-findLtgGroup '(710 220))"), "3");
}

TEST_F(LtgGroupLisp, InsertPointOnTheFirstCrossedEdgeAndSaves) {
    AcDbObjectId closed = addGroup(1, true, kSquare);
    // The fence at x = 660 crosses the edges at y = 0 and y = 120; just the first of them gets a
    // vertex, at (660, 0).
    run("(qv:input 'point 660 -10) (qv:input 'point 660 130)");
    EXPECT_EQ(run("(qv_elec-insertLtgGroupPoint)"), "nil");
    EXPECT_EQ(outlineOf(closed),
              (std::vector<AcGePoint2d>{{600, 0}, {660, 0}, {720, 0}, {720, 120}, {600, 120}}));
    EXPECT_EQ(boundary(1).size(), 5u);

    // An open group has no closing edge to insert on: a fence that crosses only the line from its
    // last vertex back to its first changes nothing.
    AcDbObjectId open = addGroup(2, false, {{1000, 0}, {1100, 0}, {1100, 100}, {1000, 100}});
    run("(qv:input 'point 990 50) (qv:input 'point 1010 50)");
    run("(qv_elec-insertLtgGroupPoint)");
    EXPECT_EQ(outlineOf(open).size(), 4u);
    // A drawn edge of the same group does take a vertex: the fence meets edge 1-2 at (1100, 50),
    // which becomes vertex 2.
    run("(qv:input 'point 1090 50) (qv:input 'point 1110 50)");
    run("(qv_elec-insertLtgGroupPoint)");
    EXPECT_EQ(outlineOf(open).size(), 5u);
    EXPECT_EQ(boundary(2)[2], "1100.0,50.0");
}

TEST_F(LtgGroupLisp, RemovePointTakesTheFirstVertexInTheWindowAndSaves) {
    AcDbObjectId id = addGroup(1, true, kSquare);
    // The window holds both (720, 0) and (720, 120), and one call removes the first of them alone.
    run("(qv:input 'point 710 -10) (qv:input 'point 730 130)");
    EXPECT_EQ(run("(qv_elec-removeLtgGroupPoint)"), "nil");
    EXPECT_EQ(outlineOf(id), (std::vector<AcGePoint2d>{{600, 0}, {720, 120}, {600, 120}}));
    EXPECT_EQ(boundary(1), (std::vector<std::string>{"600.0,0.0", "720.0,120.0", "600.0,120.0"}));
    // The remaining triangle has 120 x 120 / 2 = 7200 square inches, stored as 50 square feet.
    EXPECT_EQ(groupValue(1, "dArea"), "50.0");
}

TEST_F(LtgGroupLisp, EntityFunctions) {
    addRoom(102, 500, -50, 960, 300);
    AcDbObjectId id = addGroup(1, true, kSquare);
    setEntity("grp", id);
    // T reports that the toggle was done, not that the leader is now shown: the second call hides
    // it and returns T too.
    EXPECT_EQ(run("(qv_elec-ltgGroup-toggleLeader grp)"), "T");
    EXPECT_NE(groupValue(1, "dLeaderEndX"), "NULL");
    EXPECT_EQ(run("(qv_elec-ltgGroup-toggleLeader grp)"), "T");
    EXPECT_EQ(groupValue(1, "dLeaderEndX"), "NULL");
    EXPECT_EQ(run("(qv_elec-updateLtgGroupRoom grp)"), "T");
    EXPECT_EQ(groupValue(1, "ixRoomL"), "102");
    EXPECT_EQ(run("(qv_elec-updateLtgGroupAttributes grp \"DEVICE\" 6)"), "T");
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        // addGroup() sets no layer; this name belongs to the LIGHTING GROUP OUTLINE key of the
        // project.
        EXPECT_STREQ(group->layer(), "E-LTGG");
    }
    EXPECT_EQ(run("(qv_elec-updateLtgGroupAttributes grp)").substr(0, 6), "error:");

    // A room is no lighting group; an erased group gives nil, and fails the label update.
    AcDbObjectId room = addRoom(101, 0, 0, 10, 10);
    setEntity("room", room);
    EXPECT_EQ(run("(qv_elec-ltgGroup-toggleLeader room)"), "nil");
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        group->erase();
    }
    EXPECT_EQ(run("(qv_elec-updateLtgGroupRoom grp)"), "nil");
    qv::cmdline::clear();
    EXPECT_EQ(run("(qv_elec-updateLtgGroupLabel grp '(10000 \"Name\" \"N\"))").substr(0, 6),
              "error:");
    EXPECT_NE(qv::cmdline::text().find("Bad data passed ."), std::string::npos);
}

}  // namespace
