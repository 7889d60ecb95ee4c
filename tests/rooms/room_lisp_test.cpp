// The room LISP functions, called from LISP as the product's LISP layer calls them.
#include <string>

#include "platform/host/scripted_input.h"
#include "room_project.h"

namespace {

using qv::input::Answer;

// The tests queue the user's answers first and then run a LISP expression, which takes them in
// that order. Results are compared as printed LISP text, and the drawing, project tables and
// command line are checked for side effects.
class RoomLisp : public RoomProject {
  protected:
    void SetUp() override {
        RoomProject::SetUp();
        namedBlock("ARROW");
        // The list holds pairs of a field key and its caption: "Number" with "Room" gives the line
        // "Room 101", and "Type" with "Name:" gives "Name: Office". The key "Bogus" is unknown on
        // purpose, so its line shows the caption "Note" and no value.
        run("(setq labels '(\"Number\" \"Room\" \"Type\" \"Name:\" \"Bogus\" \"Note\" \"Area\" "
            "\"Area\" \"CU\" \"CU\"))");
    }
    static void point(double x, double y) { qv::input::push(Answer::point(x, y)); }
    static void enter() { qv::input::push(Answer::enter()); }
    int roomCount() {
        int n = 0;
        for (AcDbObjectId id : qv::selection::layoutEntities(db_)) {
            // Opening an entity of another class as elecRoom leaves the pointer null, so only
            // rooms are counted.
            AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
            if (room)
                ++n;
        }
        return n;
    }
    // The newest entities come first, so the first room met is the one added last.
    AcDbObjectId lastRoom() {
        for (AcDbObjectId id : qv::selection::layoutEntities(db_)) {  // most recent first
            AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
            if (room)
                return id;
        }
        return AcDbObjectId::kNull;
    }
};

TEST_F(RoomLisp, DrawRoomPicksTheOutlineInReverseLabelsAndAssignsDevices) {
    execHere(
        "INSERT INTO tblLtgL (ixLtgL, ixLtgS, sDrawing, iAlignmentPointNumber) VALUES (7, 1, 'x', "
        "1)");
    // The device stands at (60, 30), inside the triangle picked below, and refers to row 7, which
    // has no room yet.
    addDevice("LIGHT", "YES", "ixLtgL", 7, AcGePoint3d(60, 30, 0));
    point(0, 0);
    point(100, 0);
    point(100, 100);
    // Enter at the third "next point" prompt finishes the outline. With the first point and the
    // label location that makes five prompts.
    enter();
    point(150, 60);  // the label
    EXPECT_EQ(run("(qv_elec-drawRoom 101 \"ARROW\" 2.0 labels)"), "T");
    auto prompts = qv::input::prompts();
    ASSERT_GE(prompts.size(), 5u);
    EXPECT_EQ(prompts[0], "\nSpecify first room point:");
    EXPECT_EQ(prompts[1], "\nSpecify next room point / <Finish>:");
    EXPECT_EQ(prompts.back(), "\nSpecify room info location:");

    AcDbObjectPointer<elecRoom> room(lastRoom(), AcDb::kForRead);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->getIndex(), 101);
    ASSERT_EQ(room->outline().length(), 3);
    // The last point picked becomes vertex 0 and the first one becomes the last vertex.
    EXPECT_EQ(room->outline()[0], AcGePoint2d(100, 100));
    EXPECT_EQ(room->outline()[2], AcGePoint2d(0, 0));
    // The area of 100 is the figure qv_elec-getRoomInfo gives for room 101, not the 5000 square
    // units of the triangle.
    EXPECT_STREQ(room->label().contents(), "Room 101\\PName: Office\\PNote \\PArea 100 sf\\PCU 0");
    EXPECT_EQ(room->label().width(), elecRoom::kNoFixedWidth);
    EXPECT_EQ(room->label().location(), AcGePoint3d(150, 60, 0));
    EXPECT_TRUE(room->isLeaderVisible());
    EXPECT_EQ(room->textHeight(), 6.0);
    EXPECT_STREQ(room->layer(), "E-ROOM");
    EXPECT_EQ(column("SELECT ixRoomL FROM tblLtgL WHERE ixLtgL = 7"),
              std::vector<std::string>{"101"});
}

TEST_F(RoomLisp, DrawRoomEndsWithNilOnEnterOrCancelOrBadIndex) {
    // Enter at the very first prompt ends the call, as does a cancel after the first point;
    // neither leaves a room behind.
    enter();
    EXPECT_EQ(run("(qv_elec-drawRoom 101 \"ARROW\" 2.0 labels)"), "nil");
    point(0, 0);
    qv::input::push(Answer::cancel());
    EXPECT_EQ(run("(qv_elec-drawRoom 101 \"ARROW\" 2.0 labels)"), "nil");
    EXPECT_EQ(roomCount(), 0);
    qv::cmdline::clear();
    // A string as index is an argument error that reaches LISP, unlike an ended prompt, which only
    // gives nil.
    EXPECT_NE(run("(qv_elec-drawRoom \"101\" \"ARROW\" 2.0 labels)").find("error"),
              std::string::npos);
    EXPECT_NE(qv::cmdline::text().find("\nArgument was not an integer."), std::string::npos);
}

TEST_F(RoomLisp, MissingStyleOrLayerPrintsItsMessageAndCreatesNothing) {
    // Without this row the lookup of the leader layer fails, although the rest of the project is
    // in order.
    execHere("DELETE FROM tblLayerKey WHERE sKey = 'ROOM LEADER'");
    EXPECT_EQ(run("(qv_elec-redrawRoom 101 \"ARROW\" 2.0 '(10 20) labels)"), "nil");
    EXPECT_NE(qv::cmdline::text().find("\nCould not find ROOM LEADER layer definition."),
              std::string::npos);
    EXPECT_EQ(roomCount(), 0);
}

TEST_F(RoomLisp, RedrawSetPointsAndReadBack) {
    // A number in front of the caption pairs is the label's fixed width, here 30.0, which is
    // checked at the end.
    EXPECT_EQ(run("(setq room (qv_elec-redrawRoom 102 \"ARROW\" 2.0 '(10 20) (cons 30.0 labels)))")
                  .substr(0, 7),
              "<Entity");
    EXPECT_EQ(run("(qv_elec-room-getPoints room)"), "nil");
    // nil is the normal result of setPoints, so success shows only when the points are read back.
    EXPECT_EQ(run("(qv_elec-room-setPoints room '((0 0) (200 0) (200 100) (0 100)))"), "nil");
    EXPECT_EQ(run("(qv_elec-room-getPoints room)"),
              "((0.0 0.0) (200.0 0.0) (200.0 100.0) (0.0 100.0))");
    EXPECT_EQ(run("(qv_elec-room-getArea room)"), "20000.0");
    // The first item is the label frame's corner. The text height is 6, so the margin is 3 and the
    // location (10, 20) gives (7, 23). The two nils stand for a leader that is not shown.
    EXPECT_EQ(run("(qv_elec-room-getLeaderPoints room)"), "((7.0 23.0) nil nil)");

    // A bad item: status 2 and the outline stays as it was.
    qv::cmdline::clear();
    // The valid point (1 1) comes before the bad item, so the whole list has to be checked before
    // the outline is touched. A half-applied list would change the length checked below.
    EXPECT_NE(run("(qv_elec-room-setPoints room '((1 1) \"x\" (2 2)))").find("error"),
              std::string::npos);
    EXPECT_NE(qv::cmdline::text().find("\nWrong type of arguments passed.\n"), std::string::npos);
    EXPECT_EQ(run("(length (qv_elec-room-getPoints room))"), "4");

    AcDbObjectPointer<elecRoom> open(lastRoom(), AcDb::kForRead);
    EXPECT_EQ(open->label().width(), 30.0);
    EXPECT_STREQ(open->label().contents(),
                 "Room 102\\PName: Open office\\PNote \\PArea 0 sf\\PCU 0");
}

TEST_F(RoomLisp, LeaderLocationToggleAndAttributes) {
    setEntity("room", addRoom(101, 0, 0, 100, 100));
    // The first point is the leader's end on the outline, the second its bend. The start is not
    // given.
    EXPECT_EQ(run("(qv_elec-room-setLeaderLocation room T '(100 50 0) '(130 80 0))"), "T");
    std::string points = run("(qv_elec-room-getLeaderPoints room)");
    EXPECT_NE(points.find("(100.0 50.0)"), std::string::npos) << points;
    // With nil the leader is hidden and the two points may be left out. The toggle after it must
    // bring it back.
    EXPECT_EQ(run("(qv_elec-room-setLeaderLocation room nil)"), "T");
    EXPECT_EQ(run("(cdr (qv_elec-room-getLeaderPoints room))"), "(nil nil)");
    EXPECT_EQ(run("(qv_elec-room-toggleLeader room)"), "T");
    EXPECT_NE(run("(cadr (qv_elec-room-getLeaderPoints room))"), "nil");
    EXPECT_EQ(run("(qv_elec-updateRoomAttributes room \"ARROW\" 4.5)"), "T");
    AcDbObjectPointer<elecRoom> open(lastRoom(), AcDb::kForRead);
    EXPECT_EQ(open->leader().arrowSize(), 4.5);
    EXPECT_STREQ(open->layer(), "E-ROOM");
}

TEST_F(RoomLisp, LabelOfARoomWhoseRowIsGoneStaysAndTheCallSucceeds) {
    // No room row with index 555 exists in the project, so the label has nothing to be filled
    // from.
    AcDbObjectId id = addRoom(555, 0, 0, 100, 100);
    {
        // The braces close the room before the LISP call, which has to open it itself.
        AcDbObjectPointer<elecRoom> room(id, AcDb::kForWrite);
        room->labelForWrite().setContents("kept");
    }
    setEntity("room", id);
    // A missing row is not treated as a failure: the result is T and the old text stays instead of
    // being blanked.
    EXPECT_EQ(run("(qv_elec-updateRoomLabel room labels)"), "T");
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
    EXPECT_STREQ(room->label().contents(), "kept");
}

TEST_F(RoomLisp, LockedLayerGivesItsMessageAndNil) {
    AcDbObjectId id = addRoom(101, 0, 0, 100, 100);
    AcDbLayerTable* layers = nullptr;
    db_->getLayerTable(layers, AcDb::kForWrite);
    auto* locked = new AcDbLayerTableRecord();
    locked->setName("LOCKED");
    locked->setIsLocked(true);
    AcDbObjectId layer;
    layers->add(layer, locked);
    locked->close();
    layers->close();
    {
        // The room is moved to the locked layer directly, and the braces close it again so that
        // the calls below meet only the lock.
        AcDbObjectPointer<AcDbEntity> room(id, AcDb::kForWrite);
        room->setLayer(layer);
    }
    setEntity("room", id);
    struct Case {
        const char* call;
        const char* message;
    };
    for (Case c :
         {Case{"(qv_elec-updateRoomLabel room labels)", "\nCannot update room. Layer is locked."},
          Case{"(qv_elec-room-toggleLeader room)", "\nCannot toggle room leader. Layer is locked."},
          Case{"(qv_elec-room-setLeaderLocation room nil)",
               "\nCannot set room leader location. Layer is locked."}}) {
        // The text is compared as a whole, so the output of the previous case must be gone.
        qv::cmdline::clear();
        EXPECT_EQ(run(c.call), "nil") << c.call;
        EXPECT_EQ(qv::cmdline::text(), c.message) << c.call;
    }
    // Leaving early because of the lock must still close what was opened; an object left open
    // would show up in this count.
    EXPECT_EQ(qv::db::openObjectCount(), 0);
}

TEST_F(RoomLisp, RoomInfoFromTheRowAndItsTotals) {
    // Four fixture rows belong to room 101. The expected 1.28 watts per square foot over 100
    // square feet is 128 in all, or 32 a row.
    execHere(
        "INSERT INTO tblLtgL (ixLtgS, ixRoomL, sDrawing) VALUES (1, 101, 'x'), (1, 101, 'x'), (1, "
        "101, 'x'), "
        "(1, 101, 'x')");
    // The cavity ratio is the room table's own (as "qv_elec-getRoomRCR" gives it).
    std::string rcr = run("(qv_elec-getRoomRCR 101)");
    // The ratio is put in from the other function's result, so the test demands that both agree
    // without fixing its value.
    EXPECT_EQ(run("(qv_elec-getRoomInfo 101)"),
              "((\"ROOM NUMBER\" . \"101\") (\"ROOM NAME\" . \"Office\") (\"AREA\" . 100.0) (\"FC "
              "DESIRED\" . 50.0) "
              "(\"FC ACTUAL\" . 120.96) (\"RCR\" . " +
                  rcr + ") (\"WATTS/SF\" . 1.28) (\"CU\" . 0.504))");
    EXPECT_EQ(run("(qv_elec-getRoomInfo 999)"), "nil");
}

TEST_F(RoomLisp, FindRoomByListOrderOrModelSpaceOrder) {
    setEntity("first", addRoom(101, 0, 0, 100, 100));
    // An index above 32767 does not fit the 16-bit LISP integer, so it comes back as the real
    // 40000.0.
    setEntity("second", addRoom(40000, 50, 50, 150, 150));
    setEntity("line", appendToModel(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))));
    struct Case {
        const char* call;
        const char* result;
    };
    // The point (75, 75) lies in both rooms, so the order of the search decides. Without a list
    // the answer is 101; with a list the first room in it that holds the point wins. Entities that
    // are not rooms are skipped. An explicit nil is an empty list and finds nothing, unlike
    // leaving the argument out. The point may also be given as two separate numbers.
    for (Case c : {Case{"(qv_elec-findRoom '(75 75))", "101"},
                   Case{"(qv_elec-findRoom '(75 75) (list second first))", "40000.0"},
                   Case{"(qv_elec-findRoom '(75 75) (list line first))", "101"},
                   Case{"(qv_elec-findRoom '(75 75) (list line))", "nil"},
                   // A nested list is one item, stepped over whole; its end is not the list's.
                   Case{"(qv_elec-findRoom '(75 75) (list (list line) first))", "101"},
                   Case{"(qv_elec-findRoom '(75 75) (list (list first) line))", "nil"},
                   Case{"(qv_elec-findRoom '(75 75) nil)", "nil"},
                   Case{"(qv_elec-findRoom '(125 125))", "40000.0"},
                   Case{"(qv_elec-findRoom '(25 100))", "nil"},  // the top edge
                   Case{"(qv_elec-findRoom 25.0 25.0)", "101"},
                   Case{"(qv_elec-findRoom '(500 500))", "nil"}}) {
        EXPECT_EQ(run(c.call), c.result) << c.call;
    }
    EXPECT_NE(run("(qv_elec-findRoom \"here\")").find("error"), std::string::npos);
}

TEST_F(RoomLisp, InsertRoomPointWhereTheFenceCrossesTheWall) {
    addRoom(101, 0, 0, 100, 100);
    addRoom(102, 200, 0, 300, 100);
    // One room crossed: its name is the result, the crossing becomes a vertex after vertex 0.
    point(50, -10);
    // The fence from (50, -10) to (50, 10) crosses only the bottom wall of room 101, at (50, 0).
    point(50, 10);
    std::string result = run("(setq edited (qv_elec-insertRoomPoint))");
    EXPECT_EQ(result.substr(0, 7), "<Entity") << result;
    EXPECT_EQ(run("(qv_elec-room-getPoints edited)"),
              "((0.0 0.0) (50.0 0.0) (100.0 0.0) (100.0 100.0) (0.0 100.0))");

    // Two rooms crossed: the one holding the chosen point is edited and the result is nil.
    point(-10, 90);
    point(310, 90);
    // This answer is used only because the fence at y = 90 crosses both rooms; it lies inside room
    // 102.
    point(250, 50);
    EXPECT_EQ(run("(qv_elec-insertRoomPoint)"), "nil");
    EXPECT_EQ(qv::input::prompts().back(),
              "\nMore than one room selected.\nSpecify point inside room desired:");
    AcDbObjectPointer<elecRoom> second(lastRoom(), AcDb::kForRead);
    // The fence crosses two walls of this room, but only one vertex is added: (300, 90) on the
    // edge after vertex 1, not (200, 90) on the closing edge.
    ASSERT_EQ(second->outline().length(), 5);
    EXPECT_EQ(second->outline()[2], AcGePoint2d(300, 90));
}

TEST_F(RoomLisp, RemoveRoomPointRemovesTheFirstVertexInTheWindowOnly) {
    setEntity("room", addRoom(101, 0, 0, 100, 100));
    point(90, -10);
    point(110, 110);  // holds (100, 0) and (100, 100)
    EXPECT_EQ(run("(qv_elec-removeRoomPoint)").substr(0, 7), "<Entity");
    // Only vertex 1, (100, 0), is gone; (100, 100) was in the window too and stays.
    EXPECT_EQ(run("(qv_elec-room-getPoints room)"), "((0.0 0.0) (100.0 100.0) (0.0 100.0))");
    qv::input::push(Answer::cancel());
    EXPECT_EQ(run("(qv_elec-removeRoomPoint)"), "nil");
}

TEST_F(RoomLisp, UpdateDevicesInRoom) {
    execHere(
        "INSERT INTO tblRecL (ixRecL, ixRecS, sDrawing, iAlignmentPointNumber) VALUES (4, 1, 'x', "
        "1)");
    // The device at (10, 10) lies inside this outline, and its row has no room until the update
    // writes 101 into it.
    setEntity("room", addRoom(101, 0, 0, 100, 100));
    addDevice("RECEPTACLE", "YES", "ixRecL", 4, AcGePoint3d(10, 10, 0));
    EXPECT_EQ(run("(qv_elec-room-updateDevicesInRoom room)"), "T");
    EXPECT_EQ(column("SELECT ixRoomL FROM tblRecL WHERE ixRecL = 4"),
              std::vector<std::string>{"101"});
}

}  // namespace

namespace {

TEST_F(RoomLisp, RefusedAppendChangesNoDeviceRow) {
    // The row belongs to room 101 from the start, so clearing it before the append has succeeded
    // would show at the end. The doubled quote is SQL's way of writing one apostrophe inside a
    // string.
    execHere(
        "INSERT INTO tblLtgL (ixLtgL, ixLtgS, ixRoomL, sDrawing, iAlignmentPointNumber) VALUES "
        "(8, 1, 101, 'O''Brien plan.qvd', 1)");
    // Model space held open for write elsewhere: the room cannot be appended.
    AcDbBlockTable* table = nullptr;
    db_->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* model = nullptr;
    // The block table record stays open for write during the whole LISP call, which is what makes
    // the append fail. The table itself is closed at once, so that only model space is blocked.
    ASSERT_EQ(table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite), Acad::eOk);
    table->close();
    point(0, 0);
    point(100, 0);
    point(100, 100);
    enter();
    point(150, 60);
    EXPECT_EQ(run("(qv_elec-drawRoom 101 \"ARROW\" 2.0 labels)"), "nil");
    // Model space is released before the rooms in it are counted.
    model->close();
    EXPECT_EQ(roomCount(), 0);
    EXPECT_EQ(column("SELECT ixRoomL FROM tblLtgL WHERE ixLtgL = 8"),
              std::vector<std::string>{"101"});
}

TEST_F(RoomLisp, ClassRegistrationKeepsItsDescriptorAndRefusesAnotherClass) {
    AcRxClass* kept = elecRoom::desc();
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->dxfName(), "QV_ELECROOM");
    EXPECT_STREQ(kept->appName(), "Room|Quorvane Software|www.quorvane.com");
    EXPECT_EQ(kept->proxyFlags(), 1);
    // Repeated registration must keep the same descriptor, because pointers to it, such as kept,
    // are in use.
    elecRoom::rxInit();  // the same class: nothing registered again
    EXPECT_EQ(elecRoom::desc(), kept);
    // The name has to be free before another class can take it. That class has a different DXF
    // name, and rxInit must abort instead of using the foreign entry as its own.
    elecRoom::rxUninit();
    newAcRxClass("elecRoom", "AcDbEntity", 0, nullptr, "SOMETHING_ELSE");
    EXPECT_THROW(elecRoom::rxInit(), AcRxAbort);
    // The foreign class is removed and the real one registered again, so that tests running later
    // in the same process find elecRoom in place.
    deleteAcRxClass(acrxClassDictionary->classAt("elecRoom"));
    elecRoom::rxInit();
    EXPECT_NE(elecRoom::desc(), nullptr);
}

}  // namespace
