// Lighting groups: open and closed outlines, their edits and the rows they write, copies that
// write nothing, loading from the rows, filing, the reload at document creation and the save of
// the alignment reset.
#include <functional>

#include "entities/id_field.h"
#include "ltggroup_project.h"
#include "platform/host/dbfiler.h"
#include "rooms/filing.h"

namespace {

using qv::gi::Primitive;

// Compares a lighting group with its project rows after edits, saves, loads, filing and the
// opening of a document. Most tests put a group in model space, act on it inside a block so that
// it is closed again, and then read the rows as text. Several groups may share an index, and just
// one of them, the original, writes to the rows and is loaded from them. Closed groups store an
// area in square feet and open ones a length in inches, with the other column NULL. The filing
// tests use groups outside the drawing and pass records through filers in memory.
const std::vector<AcGePoint2d> kSquare{{600, 0}, {720, 0}, {720, 120}, {600, 120}};
// Open, it is 120 + 90 = 210 long; with its ends joined it is a triangle.
const std::vector<AcGePoint2d> kRun{{600, 0}, {720, 0}, {720, 90}};

// Adds nothing to the project; it gives the plain tests a suite name apart from the parameterised
// one, as googletest does not let TEST_F and TEST_P share a suite.
class LtgGroup : public LtgGroupProject {};

// --- outline edits and the rows after each -------------------------------------------------

struct EditCase {
    // Also the suffix of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    bool closed;
    std::vector<int> grips;  // moved by (12, 24)
    // True moves the indices as stretch points, false as grip points; the two treat edge midpoints
    // differently.
    bool stretch;
    // The boundary expected afterwards, as "x,y" text in vertex order.
    std::vector<std::string> rows;
    // Text as quote() gives it, rounded to three decimals; "NULL" for an open group.
    const char* area;
    // The counterpart of the area: "NULL" for a closed group.
    const char* length;
};
// googletest finds this by the type's namespace and prints the case by name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// The project fixture is a plain test class, so the parameter comes in through the separate
// interface.
class LtgGroupEdits : public LtgGroupProject, public ::testing::WithParamInterface<EditCase> {};

// Grips of a group without a leader: 0 label corner, 1.. the vertices, then (closed) the
// closing-edge midpoint and the edge midpoints.
TEST_P(LtgGroupEdits, CommittedEditWritesTheRows) {
    const EditCase& c = GetParam();
    AcDbObjectId id = addGroup(1, c.closed, c.closed ? kSquare : kRun);
    {
        // The block closes the group before the rows are read.
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        AcDbIntArray indices;
        for (int i : c.grips) indices.append(i);
        if (c.stretch)
            ASSERT_EQ(group->moveStretchPointsAt(indices, AcGeVector3d(12, 24, 0)), Acad::eOk);
        else
            ASSERT_EQ(group->moveGripPointsAt(indices, AcGeVector3d(12, 24, 0)), Acad::eOk);
    }
    EXPECT_EQ(boundary(1), c.rows);
    // Rounded because an edited length may be irrational, such as 120 + sqrt(12² + 66²) = 187.082.
    EXPECT_EQ(groupValue(1, "round(dArea, 3)"), c.area);
    EXPECT_EQ(groupValue(1, "round(dLength, 3)"), c.length);
    EXPECT_EQ(groupValue(1, "ixRoomL"), "NULL");  // the fixture's rooms are elsewhere
}

// ClosedVertex moves (720, 0) to (732, 24), which leaves 13680 square inches, or 95 square feet.
// An edge midpoint moves both ends of its edge: the closing edge gives 108 x 120 / 144 = 90, the
// first edge 120 x 96 / 144 = 80. In OpenLastEdgeMidpoint the first leg becomes sqrt(132² + 24²) =
// 134.164 and the second stays 90, 224.164 together. The stretch case passes vertex grip 1 and
// midpoint 5, and just vertex 0 moves. The last case moves nothing, yet the rows appear, since
// addGroup() alone writes none.
INSTANTIATE_TEST_SUITE_P(
    Cases, LtgGroupEdits,
    ::testing::Values(EditCase{"ClosedVertex",
                               true,
                               {2},
                               false,
                               {"600.0,0.0", "732.0,24.0", "720.0,120.0", "600.0,120.0"},
                               "95.0",
                               "NULL"},
                      // Closed: grip 5 is the closing edge (vertices 0 and 3), grip 6 edge 0-1.
                      EditCase{"ClosedClosingEdgeMidpoint",
                               true,
                               {5},
                               false,
                               {"612.0,24.0", "720.0,0.0", "720.0,120.0", "612.0,144.0"},
                               "90.0",
                               "NULL"},
                      EditCase{"ClosedFirstEdgeMidpoint",
                               true,
                               {6},
                               false,
                               {"612.0,24.0", "732.0,24.0", "720.0,120.0", "600.0,120.0"},
                               "80.0",
                               "NULL"},
                      // Open: no closing-edge grip; grip 4 is edge 0-1.
                      EditCase{"OpenFirstEdgeMidpoint",
                               false,
                               {4},
                               false,
                               {"612.0,24.0", "732.0,24.0", "720.0,90.0"},
                               "NULL",
                               "187.082"},
                      EditCase{"OpenLastEdgeMidpoint",
                               false,
                               {5},
                               false,
                               {"600.0,0.0", "732.0,24.0", "732.0,114.0"},
                               "NULL",
                               "224.164"},
                      // A stretch moves vertices only; the edge midpoints stay.
                      EditCase{"StretchSkipsMidpoints",
                               false,
                               {1, 5},
                               true,
                               {"612.0,24.0", "720.0,0.0", "720.0,90.0"},
                               "NULL",
                               "200.635"},
                      EditCase{"NoIndexStillSaves",
                               true,
                               {},
                               false,
                               {"600.0,0.0", "720.0,0.0", "720.0,120.0", "600.0,120.0"},
                               "100.0",
                               "NULL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LtgGroup, DragCopiesAndHostCopiesWriteNothing) {
    AcDbObjectId id = addGroup(1, true, kSquare);
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        // Gives the comparisons below a baseline; without it there would be no rows to protect.
        group->saveToDatabase();
    }
    const auto saved = boundary(1);
    ASSERT_EQ(saved.size(), 4u);

    // A grip drag moves a copy that is in no drawing; a cancel ends it there.
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        // The copy belongs to no drawing, so the test owns it and has to free it.
        std::unique_ptr<AcDbEntity> drag(group->qvCopy());
        AcDbIntArray grip;
        // Without a leader, grip 1 is vertex 0.
        grip.append(1);
        ASSERT_EQ(drag->moveGripPointsAt(grip, AcGeVector3d(500, 0, 0)), Acad::eOk);
        ASSERT_EQ(drag->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 300, 0))), Acad::eOk);
    }
    EXPECT_EQ(boundary(1), saved);

    // COPY: a clone in model space with the same index, then moved.
    AcDbObjectId copyId;
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        // This time the drawing takes the copy over, so no smart pointer holds it.
        copyId = appendToModel(group->qvCopy());
    }
    {
        AcDbObjectPointer<ltgGroup> copy(copyId, AcDb::kForWrite);
        EXPECT_TRUE(copy->isCopy());
        ASSERT_EQ(copy->transformBy(AcGeMatrix3d::translation(AcGeVector3d(360, 0, 0))), Acad::eOk);
        // On an original, showing the leader would fill dLeaderEndX; the check below expects it to
        // stay NULL.
        copy->toggleLeader();
    }
    EXPECT_EQ(boundary(1), saved);
    EXPECT_EQ(groupValue(1, "dLeaderEndX"), "NULL");

    // The original still writes, and the copy's reload does not move it onto the original.
    {
        // The original still counts as one although a second group has its index, and its move up
        // by 10 reaches the rows.
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        EXPECT_FALSE(group->isCopy());
        ASSERT_EQ(group->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 10, 0))), Acad::eOk);
    }
    EXPECT_EQ(boundary(1)[0], "600.0,10.0");
    forEachOriginalLightingGroup(AcDb::kForWrite,
                                 [](ltgGroup* group) { group->loadFromDatabase(); });
    // Still 600 + 360: a load from the rows would have put this vertex back at 600.
    EXPECT_EQ(outlineOf(copyId)[0].x, 960.0);
}

// The copy check and the room lookup keep what they learnt of model space between edits; each
// answer is still the drawing's as it stands: erasing, bringing back, other indexes, groups and
// rooms added after the first question.
TEST_F(LtgGroup, CopyCheckAndRoomsFollowTheDrawingBetweenEdits) {
    AcDbObjectId original = addGroup(1, true, kSquare);
    AcDbObjectId copy;
    {
        AcDbObjectPointer<ltgGroup> group(original, AcDb::kForRead);
        copy = appendToModel(group->qvCopy());
    }
    // Stays null until the sixth step makes the group; the loop leaves it out until then.
    AcDbObjectId later;
    auto isCopy = [](AcDbObjectId id) {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        // An erased group does not open here, so it answers false rather than failing.
        return group && group->isCopy();
    };
    auto setIndex = [](AcDbObjectId id, int index) {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        group->setIndex(index);
    };
    auto erase = [](AcDbObjectId id, bool erasing) {
        // The third argument lets an erased object be opened, which is needed to bring it back.
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite, true);
        ASSERT_EQ(group->erase(erasing), Acad::eOk);
    };
    // The steps build on one another and have to run in this order. Among groups that share an
    // index, the one made first is the original and the later ones are copies. At the last step
    // the original and the later group both have index 2, so the later one is the copy, while the
    // former copy is alone at index 1 and counts as an original.
    const struct {
        const char* step;
        std::function<void()> change;
        bool originalIsCopy, copyIsCopy, laterIsCopy;
    } steps[] = {
        {"as made", [] {}, false, true, false},
        {"original erased", [&] { erase(original, true); }, false, false, false},
        {"original back", [&] { erase(original, false); }, false, true, false},
        {"copy takes index 2", [&] { setIndex(copy, 2); }, false, false, false},
        {"original takes index 2", [&] { setIndex(original, 2); }, false, true, false},
        {"a group made later with index 2", [&] { later = addGroup(2, true, kRun); }, false, true,
         true},
        {"the copy goes back to 1", [&] { setIndex(copy, 1); }, false, false, true},
    };
    for (const auto& s : steps) {
        // Names the step in a failure message, as the checks are the same lines each time round.
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(isCopy(original), s.originalIsCopy);
        EXPECT_EQ(isCopy(copy), s.copyIsCopy);
        if (!later.isNull()) {
            EXPECT_EQ(isCopy(later), s.laterIsCopy);
        }
    }

    // A room drawn after the first question is found by the next edit.
    addRoom(102, 600, 0, 960, 300);
    {
        // This group is now the sole holder of index 1, so its move writes to row 1. By (10, 10)
        // it lands well inside the new room.
        AcDbObjectPointer<ltgGroup> group(copy, AcDb::kForWrite);
        ASSERT_EQ(group->transformBy(AcGeMatrix3d::translation(AcGeVector3d(10, 10, 0))),
                  Acad::eOk);
    }
    EXPECT_EQ(groupValue(1, "ixRoomL"), "102");
}

TEST_F(LtgGroup, SaveUpdatesRowsDeletesSurplusAndKeepsOpenGroupsLength) {
    // Six old rows against four vertices: the first four are overwritten and the last two have to
    // go. Group 2 starts with no rows, so its own are inserted.
    setBoundary(1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    AcDbObjectId closedId = addGroup(1, true, kSquare);
    AcDbObjectId openId = addGroup(2, false, kRun);
    for (AcDbObjectId id : {closedId, openId}) {
        // Open for read is enough, as a save changes the project file and not the entity.
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        group->saveToDatabase();
    }
    EXPECT_EQ(boundary(1),
              (std::vector<std::string>{"600.0,0.0", "720.0,0.0", "720.0,120.0", "600.0,120.0"}));
    EXPECT_EQ(column("select count(*) from tblLtgGroupBoundary where ixLtgGroup = 1")[0], "4");
    // 120 x 120 = 14400 square inches, divided by 144.
    EXPECT_EQ(groupValue(1, "dArea"), "100.0");
    EXPECT_EQ(groupValue(1, "dLength"), "NULL");
    EXPECT_EQ(groupValue(2, "dArea"), "NULL");
    // The two drawn legs, 120 + 90, without the line back to the start.
    EXPECT_EQ(groupValue(2, "dLength"), "210.0");
    EXPECT_EQ(groupValue(2, "dLabelX"), "610.0");
}

TEST_F(LtgGroup, LoadMovesAWholeOutlineWithItsLabelAndKeepsExtraVertices) {
    // Both rows get the same label and leader, so the different outcomes below come from the
    // boundary rows alone.
    exec(file_,
         {"update tblLtgGroup set dLabelX = 1000, dLabelY = 500, dLeaderEndX = 1010, dLeaderEndY = "
          "400, dLeaderKinkX = 1050, dLeaderKinkY = 470 where ixLtgGroup in (1, 2)"});
    AcDbObjectId moved = addGroup(1, true, kSquare);
    AcDbObjectId kept = addGroup(2, true, kSquare);
    setBoundary(1, {{900, 0}, {1020, 0}, {1020, 120}});  // every stored vertex differs; one fewer
    setBoundary(2, {{600, 0}, {999, 0}});                // vertex 0 stays
    forEachOriginalLightingGroup(AcDb::kForWrite,
                                 [](ltgGroup* group) { group->loadFromDatabase(); });

    // The three stored vertices replace the first three; the fourth has no row and stays at (600,
    // 120).
    EXPECT_EQ(outlineOf(moved),
              (std::vector<AcGePoint2d>{{900, 0}, {1020, 0}, {1020, 120}, {600, 120}}));
    AcDbObjectPointer<ltgGroup> a(moved, AcDb::kForRead);
    // With no stored vertex in its old place, the outline counts as moved, and the label and
    // leader are taken from the row too.
    EXPECT_EQ(a->label().location().x, 1000.0);
    EXPECT_TRUE(a->isLeaderVisible());
    AcGePoint3d s, m, e;
    a->getLeaderPoints(s, m, e);
    EXPECT_TRUE(e.isEqualTo({1010, 400, 0}));
    AcDbObjectPointer<ltgGroup> b(kept, AcDb::kForRead);
    EXPECT_EQ(b->outline()[1], AcGePoint2d(999, 0));
    // Vertex 0 matched its row, so this was an edit of one vertex: the label stays where
    // addGroup() put it, and the row's leader is not taken over.
    EXPECT_EQ(b->label().location().x, 610.0);
    EXPECT_FALSE(b->isLeaderVisible());
}

TEST_F(LtgGroup, RoomAssignmentFollowsTheFirstRoomHoldingAVertex) {
    // Holds none of the vertices, so the assignment has to pass over it to room 102.
    addRoom(101, 0, 0, 100, 100);
    addRoom(102, 600, 0, 960, 300);
    AcDbObjectId id = addGroup(1, true, {{650, 50}, {700, 50}, {700, 100}});
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        group->updateRoomAssignment();
    }
    EXPECT_EQ(groupValue(1, "ixRoomL"), "102");
    {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
        // The move takes the vertices to x = 2650 and beyond, outside both rooms. The room is
        // looked up again as part of the edit, and the old assignment is cleared, not kept.
        ASSERT_EQ(group->transformBy(AcGeMatrix3d::translation(AcGeVector3d(2000, 0, 0))),
                  Acad::eOk);
    }
    EXPECT_EQ(groupValue(1, "ixRoomL"), "NULL");
}

// --- geometry of open and closed groups ------------------------------------------------------

TEST_F(LtgGroup, OpenGroupDrawsNoClosingEdgeButSnapsToIt) {
    AcDbObjectId openId = addGroup(1, false, kRun);
    AcDbObjectId closedId = addGroup(2, true, kRun);
    // Records what the group draws and counts the two-point polylines with a positive marker, one
    // for each outline edge.
    auto edges = [](AcDbObjectId id) {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        int outline = 0;
        for (const Primitive& p : qv::gi::record(group.object()))
            if (p.kind == Primitive::Kind::Polyline && p.points.size() == 2 && p.marker > 0)
                ++outline;
        return outline;
    };
    EXPECT_EQ(edges(openId), 2);
    EXPECT_EQ(edges(closedId), 3);

    AcDbObjectPointer<ltgGroup> open(openId, AcDb::kForRead);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    open->getGripPoints(grips, modes, ids);
    // The label corner, three vertices and the midpoints of the two drawn edges.
    EXPECT_EQ(grips.length(), 1 + 3 + 2);
    AcGePoint3dArray mids;
    open->getOsnapPoints(AcDb::kOsModeMid, 0, {}, {}, AcGeMatrix3d::kIdentity, mids, ids);
    bool closingMid = false;
    // (660, 45) is halfway between (720, 90) and (600, 0), the line that an open group does not
    // draw.
    for (const AcGePoint3d& p : mids) closingMid |= p.isEqualTo({660, 45, 0});
    EXPECT_TRUE(closingMid);
    double value = 0;
    // An open group has a length and no area; a closed one, at the end of this test, is the
    // reverse.
    EXPECT_EQ(open->getArea(value), Acad::eInvalidInput);
    EXPECT_EQ(open->getLength(value), Acad::eOk);
    EXPECT_EQ(value, 210.0);
    // The point lies within the triangle, below y = 75 at x = 700, so the answer depends on the
    // closed flag alone.
    EXPECT_FALSE(open->containsPoint({700, 10}));
    AcDbObjectPointer<ltgGroup> closed(closedId, AcDb::kForRead);
    EXPECT_TRUE(closed->containsPoint({700, 10}));
    EXPECT_EQ(closed->getLength(value), Acad::eInvalidInput);
}

TEST_F(LtgGroup, LabelTextFromTheRow) {
    // These differ from the square's own 100 square feet, so the label shows whether it reads the
    // row or the outline.
    exec(file_, {"update tblLtgGroup set dArea = 1234.56, dLength = 300 where ixLtgGroup = 1"});
    AcDbObjectId id = addGroup(1, true, kSquare);
    // The list starts with the label width, followed by pairs of field and prefix. An empty prefix
    // still leaves its space before the name. The unknown field gives no line, and neither does
    // the last one, which has no prefix after it.
    run("(setq labels '(48.0 \"Name\" \"\" \"Horizontal Area\" \"Area\" \"Vertical Area\" \"V\" "
        "\"Length\" "
        "\"L\" \"Mounting Height\" \"MH\" \"LPD\" \"W\" \"ID\" \"#\" \"IC\" \"IC\" \"Unknown\" "
        "\"?\" \"Throw "
        "Distance\"))");
    setEntity("grp", id);
    EXPECT_EQ(run("(qv_elec-updateLtgGroupLabel grp labels)"), "T");
    AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
    // The vertical area is length times height: 300 x 96 / 144 = 200 square feet. The length 300
    // shows as 25' and the mounting height 108 as 9'.
    EXPECT_STREQ(group->label().contents(),
                 " Open Office\\PArea 1,234.6 sf\\PV 200 sf\\PL 25'\\PMH 9'\\PW 0.85\\P# 7\\PIC D");
    EXPECT_EQ(group->label().width(), 48.0);
}

// --- filing --------------------------------------------------------------------------------------

std::unique_ptr<ltgGroup> readBack(RecordFiler& filer) {
    // Checks the status without stopping, so the caller can still compare the fields. The new
    // group is in no drawing and belongs to the caller.
    auto back = std::make_unique<ltgGroup>();
    auto in = filer.reader();
    EXPECT_EQ(back->dwgInFields(in.get()), Acad::eOk);
    return back;
}

TEST_F(LtgGroup, RecordsKeepTheClosedFlagAndShortRecordsStop) {
    for (bool closed : {true, false}) {
        ltgGroup group;
        // The index needs a row in the project: a group whose row is gone is filed as a short
        // record without its outline.
        group.setIndex(1);
        group.setClosed(closed);
        for (const AcGePoint2d& p : kRun) group.outlineForWrite().append(p);
        RecordFiler filer(db_);
        ASSERT_EQ(group.dwgOutFields(&filer.out), Acad::eOk);
        auto back = readBack(filer);
        EXPECT_EQ(back->isClosed(), closed);
        EXPECT_EQ(back->outline().length(), 3);
    }
    // Index -1: the record ends after the index and reads back as it was written.
    ltgGroup unset;
    // The index is left unset. The open flag and the single point are there to show that the
    // outline is not filed.
    unset.setClosed(false);
    unset.outlineForWrite().append(AcGePoint2d(1, 1));
    RecordFiler filer(db_);
    ASSERT_EQ(unset.dwgOutFields(&filer.out), Acad::eOk);
    auto back = readBack(filer);
    EXPECT_EQ(back->getIndex(), -1);
    EXPECT_EQ(back->outline().length(), 0);
    EXPECT_TRUE(filer.reader()->position() == 0);
}

// The exchange record's closed flag is a bool under a 32-bit group: it is written as that
// group's integer and reads back as one.
TEST_F(LtgGroup, ExchangeRecordWritesTheClosedFlagAsAnInteger) {
    for (bool closed : {true, false}) {
        ltgGroup group;
        group.setIndex(7);
        group.setClosed(closed);
        AcDbDxfFiler out;
        ASSERT_EQ(group.dxfOutFields(&out), Acad::eOk);
        // A second filer over the written items; the group itself is read through a third, as this
        // one is used up by the loop.
        AcDbDxfFiler in(out.items());
        std::vector<std::pair<int, long>> integers;
        resbuf rb;
        while (in.readItem(&rb) == Acad::eOk) {
            // Collects just the integer groups, 90 for the index and 91 for the flag, in the order
            // written.
            if (rb.restype == 90 || rb.restype == 91) integers.emplace_back(rb.restype, rb.resval.rlong);
            // A string item comes with its own allocation, which the reader of the item has to
            // free.
            if (rbValueKind(rb.restype) == RbValueKind::String) std::free(rb.resval.rstring);
        }
        // Comparing the whole list also catches a flag that is missing, repeated or out of order.
        EXPECT_EQ(integers, (std::vector<std::pair<int, long>>{{90, 7}, {91, closed ? 1 : 0}}));
        ltgGroup back;
        AcDbDxfFiler again(out.items());
        EXPECT_EQ(back.dxfInFields(&again), Acad::eOk);
    }
}

TEST_F(LtgGroup, GroupWhoseRowIsGoneWritesTheShortRecordButADatabaseErrorDoesNot) {
    ltgGroup gone;
    // The project has rows 1 to 3, so the lookup for 99 works and finds nothing.
    gone.setIndex(99);
    for (const AcGePoint2d& p : kSquare) gone.outlineForWrite().append(p);
    RecordFiler goneFiler(db_);
    ASSERT_EQ(gone.dwgOutFields(&goneFiler.out), Acad::eOk);
    AcDbEntity header;
    {
        auto in = goneFiler.reader();
        ltgGroup probe;
        // Reading the base class's fields first brings the reader to the version number.
        probe.AcDbEntity::dwgInFields(in.get());
        // Starts at a value the record would not hold, so the 0 below must have been read.
        Adesk::Int32 version = 0, index = -5;
        in->readInt32(&version);
        in->readInt32(&index);
        EXPECT_EQ(index, 0);
        // Nothing follows the index: the four points were left out.
        EXPECT_TRUE(in->atEnd());
    }

    // The table cannot be read: the group keeps its data.
    ltgGroup kept;
    kept.setIndex(1);
    for (const AcGePoint2d& p : kSquare) kept.outlineForWrite().append(p);
    // Makes the query itself fail, which must not be taken for a row that is gone; otherwise a
    // database error would cost the drawing its outline.
    exec(file_, {"ALTER TABLE tblLtgGroup RENAME TO tblLtgGroupGone"});
    RecordFiler keptFiler(db_);
    ASSERT_EQ(kept.dwgOutFields(&keptFiler.out), Acad::eOk);
    // Put back before the record is read.
    exec(file_, {"ALTER TABLE tblLtgGroupGone RENAME TO tblLtgGroup"});
    auto back = readBack(keptFiler);
    EXPECT_EQ(back->getIndex(), 1);
    EXPECT_EQ(back->outline().length(), 4);
}

TEST_F(LtgGroup, OlderNewerAndDamagedRecords) {
    ltgGroup source;
    source.setIndex(1);
    source.setClosed(false);
    for (const AcGePoint2d& p : kRun) source.outlineForWrite().append(p);
    // Builds a record: the entity's fields, version, index, closed, count, points, then the
    // rest of a version-3 record as written by the current code after its points.
    auto record = [&](Adesk::Int32 version, Adesk::Int32 count, int points, bool withLeader) {
        RecordFiler filer(db_);
        source.AcDbEntity::dwgOutFields(&filer.out);
        filer.out.writeInt32(version);
        filer.out.writeInt32(1);
        filer.out.writeBool(false);
        // The count is written separately from the points, so a case can claim more points than
        // the record holds.
        filer.out.writeInt32(count);
        for (int i = 0; i < points; ++i) filer.out.writePoint2d(kRun[i % 3]);
        writeIdField(&filer.out, AcDbObjectId::kNull);
        writeIdField(&filer.out, AcDbObjectId::kNull);
        filer.out.writeDouble(4.0);
        source.label().dwgOutFields(&filer.out);
        // Version 1 records end after the label, so the leader part is optional here.
        if (withLeader) {
            filer.out.writeBool(true);
            source.leader().dwgOutFields(&filer.out);
            writeIdField(&filer.out, AcDbObjectId::kNull);
        }
        return filer;
    };
    struct Case {
        const char* name;
        Adesk::Int32 version;
        Adesk::Int32 count;
        int points;
        bool withLeader;
        Acad::ErrorStatus status;
        bool leaderVisible;
    };
    // A version 1 record has no leader, and the group comes back with it visible. Version 4 is
    // newer than the code knows and asks for a proxy. The two bad counts end in a filer error: a
    // billion points cannot fit in a record that has three, and a count below zero is refused.
    const Case cases[] = {
        {"Version1LeaderAtDefault", 1, 3, 3, false, Acad::eOk, true},
        {"Version0ReadAsVersion3", 0, 3, 3, true, Acad::eOk, true},
        {"Version4IsAProxy", 4, 3, 3, true, Acad::eMakeMeProxy, false},
        {"CountBeyondTheRecord", 3, 1000000000, 3, true, Acad::eFilerError, false},
        {"NegativeCount", 3, -1, 0, true, Acad::eFilerError, false},
    };
    for (const Case& c : cases) {
        RecordFiler filer = record(c.version, c.count, c.points, c.withLeader);
        ltgGroup back;
        auto in = filer.reader();
        EXPECT_EQ(back.dwgInFields(in.get()), c.status) << c.name;
        // After a refused record the group's contents are not checked.
        if (c.status != Acad::eOk)
            continue;
        EXPECT_FALSE(back.isClosed()) << c.name;
        EXPECT_EQ(back.outline().length(), 3) << c.name;
        EXPECT_EQ(back.isLeaderVisible(), c.leaderVisible) << c.name;
    }
}

// --- document creation and the alignment reset ----------------------------------------------

TEST_F(LtgGroup, DocumentCreationReloadsAndResetAlignSaves) {
    addGroup(1, true, kSquare);
    addGroup(2, false, kRun);
    // Saved before the rows change, so the file still has the closed group at x = 600.
    ASSERT_EQ(db_->saveAs(path("groups.qvd").c_str()), Acad::eOk);
    // The rows say the closed group moved 100 to the right.
    setBoundary(1, {{700, 0}, {820, 0}, {820, 120}, {700, 120}});

    // No default drawing is built, as readDwgFile() needs an empty database, and it is not tied to
    // a document yet.
    auto read = std::make_unique<AcDbDatabase>(false, true);
    ASSERT_EQ(read->readDwgFile(path("groups.qvd").c_str()), Acad::eOk);
    // The document takes the database over. Creating it triggers the reload from the rows.
    AcApDocument* second = acDocManager->createDocument(path("groups.qvd"), std::move(read));
    ASSERT_NE(second, nullptr);
    // The LISP call below works on the active document, so the second one is made active, locked
    // and given the LISP functions.
    acDocManager->activateDocument(second);
    acDocManager->lockDocument(second);
    registerMainLispTable();
    std::vector<AcDbObjectId> groups;
    {
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, second->database()->modelSpaceId(), AcDb::kForRead),
                  Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        model->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId gid;
            it->getEntityId(gid);
            groups.push_back(gid);
        }
        delete it;
        model->close();
    }
    ASSERT_EQ(groups.size(), 2u);
    // Model space keeps the order in which the groups were added, so the closed one is first. It
    // has taken the 700 from its row.
    EXPECT_EQ(outlineOf(groups[0])[0], AcGePoint2d(700, 0));
    EXPECT_EQ(outlineOf(groups[1])[0], AcGePoint2d(600, 0));  // no rows: as drawn

    // The reset writes every group again, in project coordinates.
    current()->SetAlignmentPoint(100, 0, 0);
    EXPECT_EQ(run("(qv_elec-resetAlign)"), "nil");
    EXPECT_EQ(boundary(1)[0], "600.0,0.0");
    EXPECT_EQ(boundary(2), (std::vector<std::string>{"500.0,0.0", "620.0,0.0", "620.0,90.0"}));
    acDocManager->unlockDocument(second);
}

}  // namespace
