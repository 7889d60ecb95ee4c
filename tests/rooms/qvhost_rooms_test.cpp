// Rooms through qvhost, as a designer's session runs them: device blocks placed, a room drawn
// over them with picks and labelled, saved, reopened, erased and brought back.
#include <cstdlib>

#include "tests/qvhost/fixture.h"

namespace {

// Runs the room functions in separate qvhost processes on a fresh project and judges them by the
// text their scripts print. Set-up creates the project, fills its database with a room, a fixture
// type and two fixtures, and writes callbacks.lsp. That file has to be named before a test's own
// script, which uses its functions. What one run leaves for the next is in plan.qvd and the
// project database, so a second run shows what was really stored.
class RoomSession : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        ASSERT_EQ(run("create-project .").status, 0);
        // The database is found by its extension, so the test does not depend on the name that
        // create-project gives it.
        fs::path database;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".qv")
                database = entry.path();
        ASSERT_FALSE(database.empty());
        // These numbers lead to the 21.6 foot-candles expected below: 2 lamps of 3000 lumens with
        // factor 0.9, room factor 0.8 and an area of 100. Both fixtures are of the same type and
        // belong to plan.qvd, so either one alone in the room gives the same result.
        write("rows.sql",
              "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) VALUES "
              "(1, 'E-ROOM', 0, 3, 'CONTINUOUS', -1), (2, 'E-ROOM-TEXT', 0, 2, 'CONTINUOUS', -1);\n"
              "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 1, 'ROOM "
              "OUTLINES'), "
              "(NULL, 2, 'ROOM LABELS'), (NULL, 2, 'ROOM LEADER');\n"
              "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('ROOM LABELS', "
              "'ROMANS', 6);\n"
              "INSERT INTO tblRoomS (ixRoomS, sDescription, dDirtDepreciation) VALUES (1, "
              "'Office', 0.8);\n"
              "INSERT INTO tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, dArea, dPerimeter) "
              "VALUES (101, 1, 0, '101', 100, 480);\n"
              "INSERT INTO tblLtgS (ixLtgS, LF_KEY, KVA1, LUM_LAMP1, LMP_DEPR1, NO_LAMP1) "
              "VALUES (1, 'A', 0.032, 3000, 0.9, 2);\n"
              "INSERT INTO tblLtgL (ixLtgL, ixLtgS, sDrawing, iAlignmentPointNumber) VALUES "
              "(1, 1, 'plan.qvd', 1), (2, 1, 'plan.qvd', 1);\n");
        // Python's sqlite3 module runs the rows, since executescript takes several statements at
        // once. The paths go in as arguments, which keeps them out of the Python text.
        std::string command =
            "python3 -c \"import sqlite3,sys; db=sqlite3.connect(sys.argv[1]); "
            "db.executescript(open(sys.argv[2]).read()); db.commit()\" '" +
            database.string() + "' '" + (dir / "rows.sql").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Fixed answers stand in for two functions: alignment point 1, the number that the fixture
        // rows carry, and a coefficient of 0.5, so that the light level follows from the rows
        // alone. row-room looks for a room at the point (ix, 50).
        write("callbacks.lsp",
              "(defun util-alignmentPoint-getNumberFromPoint (p) 1)\n"
              "(defun room-elec-calculateCU (ies rcr wall ceiling floor lumens) 0.5)\n"
              "(defun row-room (ix) (qv_elec-findRoom (list ix 50)))\n");
    }
};

TEST_F(RoomSession, DrawSaveReopenEraseAndBringBack) {
    // The picks are queued before qv_elec-drawRoom asks for them: four corners, Enter to end the
    // outline, then one more point. Of the two lights, the one at x = 30 falls inside the outline
    // and the one at x = 300 outside, so a result of 43.2 would mean that both were counted.
    write("draw.lsp",
          "(entmake '((0 . \"BLOCK\") (2 . \"ARROW\") (10 0.0 0.0 0.0)))\n"
          "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 -1.0 0.3 0.0)))\n"
          "(entmake '((0 . \"ENDBLK\")))\n"
          "(entmake '((0 . \"BLOCK\") (2 . \"LIGHT\") (10 0.0 0.0 0.0)))\n"
          "(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0)))\n"
          "(entmake '((0 . \"ENDBLK\")))\n"
          "(regapp \"QUORVANE\")\n"
          "(defun light (x ix) (entmake (list '(0 . \"INSERT\") '(2 . \"LIGHT\") (list 10 x 50.0 "
          "0.0)\n"
          "  (list -3 (list \"QUORVANE\" '(1000 . \"LIGHT\") '(1000 . \"YES\") '(1000 . "
          "\"ixLtgL\") (cons 1071 ix))))))\n"
          "(light 30.0 1) (light 300.0 2)\n"
          "(foreach p '((0 0) (100 0) (100 100) (0 100)) (qv:input 'point (car p) (cadr p)))\n"
          "(qv:input 'enter) (qv:input 'point 40 80)\n"
          "(princ (strcat \"\\ndrawn: \" (vl-princ-to-string (qv_elec-drawRoom 101 \"ARROW\" 2.0 "
          "'(\"Number\" \"Room\" \"FC Actual\" \"FC:\")))))\n"
          "(setq room (entlast))\n"
          "(qv_elec-updateRoomLabel room '(\"Number\" \"Room\" \"FC Actual\" \"FC:\"))\n"
          "(princ (strcat \"\\ntype: \" (cdr (assoc 0 (entget room)))))\n"
          "(princ (strcat \"\\npoints: \" (vl-princ-to-string (qv_elec-room-getPoints room))))\n"
          "(princ (strcat \"\\ninfo: \" (vl-princ-to-string (qv_elec-getRoomInfo 101))))\n"
          "(princ (strcat \"\\nfound: \" (vl-princ-to-string (row-room 50))))\n"
          "(qv:save)\n");
    Outcome drawn = run("--drawing plan.qvd callbacks.lsp draw.lsp");
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    EXPECT_NE(drawn.out.find("drawn: T"), std::string::npos) << drawn.out;
    EXPECT_NE(drawn.out.find("type: QV_ELECROOM"), std::string::npos) << drawn.out;
    // The outline comes back in the reverse order of the picks, beginning with the last one, (0,
    // 100).
    EXPECT_NE(drawn.out.find("points: ((0.0 100.0) (100.0 100.0) (100.0 0.0) (0.0 0.0))"),
              std::string::npos)
        << drawn.out;
    // One fixture inside: 6000 lm initial, 0.9 x 0.8 x 6000 x 0.5 delivered over 100 sf.
    EXPECT_NE(drawn.out.find("(FC ACTUAL . 21.6)"), std::string::npos) << drawn.out;
    EXPECT_NE(drawn.out.find("found: 101"), std::string::npos) << drawn.out;

    // A new process, so the room can come from nowhere but the saved drawing. entdel works as a
    // switch: the first call erases the room, the second brings the same entity back. The light
    // level is asked for after each, because it has to drop to 0.0 with the room gone and return
    // to 21.6 without the room being drawn again.
    write("reopen.lsp",
          "(princ (strcat \"\\nfound again: \" (vl-princ-to-string (row-room 50))))\n"
          "(setq ss (ssget \"X\" '((0 . \"QV_ELECROOM\"))))\n"
          "(setq room (ssname ss 0))\n"
          "(princ (strcat \"\\nleader: \" (vl-princ-to-string (cadr (qv_elec-room-getLeaderPoints "
          "room)))))\n"
          "(entdel room)\n"
          "(princ (strcat \"\\nafter erase: \" (vl-princ-to-string (row-room 50))))\n"
          "(princ (strcat \"\\nfc after erase: \" (vl-princ-to-string (cdr (assoc \"FC ACTUAL\" "
          "(qv_elec-getRoomInfo 101))))))\n"
          "(entdel room)\n"
          "(princ (strcat \"\\nfc brought back: \" (vl-princ-to-string (cdr (assoc \"FC ACTUAL\" "
          "(qv_elec-getRoomInfo 101))))))\n");
    Outcome reopened = run("--drawing plan.qvd callbacks.lsp reopen.lsp");
    EXPECT_NE(reopened.out.find("found again: 101"), std::string::npos) << reopened.out;
    // This one must not be found: nil would mean that the leader's second point was lost in
    // saving.
    EXPECT_EQ(reopened.out.find("leader: nil"), std::string::npos) << reopened.out;
    EXPECT_NE(reopened.out.find("after erase: nil"), std::string::npos) << reopened.out;
    EXPECT_NE(reopened.out.find("fc after erase: 0.0"), std::string::npos) << reopened.out;
    EXPECT_NE(reopened.out.find("fc brought back: 21.6"), std::string::npos) << reopened.out;
}

// The functions the LISP layer edits rooms with, one after another on a room it redrew.
TEST_F(RoomSession, RedrawAndEditThroughEveryFunction) {
    // The steps build on each other, so their order matters. The light at x = 150 is outside the
    // 100 wide room at first. The line at x = 150 crosses no edge and gives nil, the one at x = 50
    // adds the corner (50, 0), and the window from (40, -5) to (60, 5) takes it out again. The
    // stretch moves the corners at x = 100 to 200, which brings the light inside. The bad point
    // list comes last because its error ends the script.
    write(
        "edit.lsp",
        "(entmake '((0 . \"BLOCK\") (2 . \"ARROW\") (10 0.0 0.0 0.0)))\n"
        "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 -1.0 0.3 0.0)))\n"
        "(entmake '((0 . \"ENDBLK\")))\n"
        "(entmake '((0 . \"BLOCK\") (2 . \"LIGHT\") (10 0.0 0.0 0.0)))\n"
        "(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0)))\n"
        "(entmake '((0 . \"ENDBLK\")))\n"
        "(regapp \"QUORVANE\")\n"
        "(entmake (list '(0 . \"INSERT\") '(2 . \"LIGHT\") '(10 150.0 50.0 0.0)\n"
        "  (list -3 (list \"QUORVANE\" '(1000 . \"LIGHT\") '(1000 . \"YES\") '(1000 . \"ixLtgL\") "
        "'(1071 . 2)))))\n"
        "(defun show (tag value) (princ (strcat \"\\n\" tag \": \" (vl-princ-to-string value))))\n"
        "(setq room (qv_elec-redrawRoom 101 \"ARROW\" 2.0 '(20 80) '(\"Number\" \"Room\")))\n"
        "(show \"set\" (qv_elec-room-setPoints room '((0 0) (100 0) (100 100) (0 100))))\n"
        "(show \"area\" (qv_elec-room-getArea room))\n"
        "(show \"hidden\" (qv_elec-room-getLeaderPoints room))\n"
        "(show \"toggle\" (qv_elec-room-toggleLeader room))\n"
        "(show \"location\" (qv_elec-room-setLeaderLocation room T '(100 50 0) '(60 85 0)))\n"
        "(show \"leader\" (cdr (qv_elec-room-getLeaderPoints room)))\n"
        "(show \"attributes\" (qv_elec-updateRoomAttributes room \"ARROW\" 3.0))\n"
        "(foreach p '((150 -10) (150 10)) (qv:input 'point (car p) (cadr p)))\n"
        "(show \"no room crossed\" (qv_elec-insertRoomPoint))\n"
        "(foreach p '((50 -10) (50 10)) (qv:input 'point (car p) (cadr p)))\n"
        "(show \"inserted\" (equal (qv_elec-insertRoomPoint) room))\n"
        "(show \"points\" (qv_elec-room-getPoints room))\n"
        "(foreach p '((40 -5) (60 5)) (qv:input 'point (car p) (cadr p)))\n"
        "(show \"removed\" (equal (qv_elec-removeRoomPoint) room))\n"
        "(show \"stretched\" (qv:stretch 90 -10 110 110 100 0))\n"
        "(show \"wider\" (qv_elec-room-getPoints room))\n"
        "(show \"devices\" (qv_elec-room-updateDevicesInRoom room))\n"
        "(show \"fc\" (cdr (assoc \"FC ACTUAL\" (qv_elec-getRoomInfo 101))))\n"
        "(show \"bad points\" (qv_elec-room-setPoints room '((0 0) \"x\")))\n");
    // The exit status is not checked, since the last call is meant to fail.
    Outcome edited = run("--drawing plan.qvd callbacks.lsp edit.lsp");
    // setPoints gives nil even when it succeeds; the area of 100 x 100 = 10000 is what shows that
    // the outline was taken. While the leader is hidden its last two points are nil, and the
    // toggle makes them available. The leader's text stops after x = 60.0, which leaves the y
    // value open.
    const char* expected[] = {
        "\nset: nil",
        "\narea: 10000.0",
        "\nhidden: ((17.0 83.0) nil nil)",
        "\ntoggle: T",
        "\nlocation: T",
        "\nleader: ((100.0 50.0) (60.0 ",
        "\nattributes: T",
        "\nno room crossed: nil",
        "\ninserted: T",
        "\npoints: ((0.0 0.0) (50.0 0.0) (100.0 0.0) (100.0 100.0) (0.0 100.0))",
        "\nremoved: T",
        "\nwider: ((0.0 0.0) (200.0 0.0) (200.0 100.0) (0.0 100.0))",
        "\ndevices: T",
        "\nfc: 21.6",
        "Wrong type of arguments passed.",
    };
    // Each text is searched for in the whole output, so a missing one is reported by itself and
    // the order of the lines is not tested. The line break at the front ties a tag to the start of
    // its line.
    for (const char* text : expected)
        EXPECT_NE(edited.out.find(text), std::string::npos) << text << "\n" << edited.out;
}

}  // namespace
