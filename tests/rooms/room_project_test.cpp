// Rooms against a project database: lumen totals, devices in a room, filing while connected.
#include <cmath>

#include "entities/RoomLumenTotals.h"
#include "filing.h"
#include "room_project.h"

namespace {

// --- lumen totals -------------------------------------------------------------------------------

class LumenTotals : public RoomProject {
  protected:
    // Adds count rows of one fixture type to a room; deleted takes the database's true value, -1.
    // The rows go through execHere() so that the totals, read by the module, see them.
    void addFixtures(int type, int count, int room, int deleted = 0) {
        for (int i = 0; i < count; ++i) {
            std::string sql = "INSERT INTO tblLtgL (ixLtgS, ixRoomL, bDeleted, sDrawing) VALUES (" +
                              std::to_string(type) + ", " + std::to_string(room) + ", " +
                              std::to_string(deleted) + ", 'x.qvd')";
            execHere(sql.c_str());
        }
    }
};

// Four fixtures of two 3000 lm lamps give 4 x 2 x 3000 = 24000 lm; counting the three deleted ones
// would give 42000. This test defines no coefficient function, and the delivered figure holds with
// a coefficient of 0.7.
TEST_F(LumenTotals, WorkedFiguresWithTheDefaultCoefficient) {
    addFixtures(1, 4, 101);
    addFixtures(1, 3, 101, -1);  // deleted: not counted
    RoomLumenTotals totals;
    ASSERT_TRUE(totals.Load(101));
    EXPECT_DOUBLE_EQ(totals.dInitialLumens, 24000.0);
    EXPECT_NEAR(totals.dDeliveredLumens, 12096.0, 1e-6);  // 0.9 x 0.8 x 24000 x 0.7
    EXPECT_NEAR(totals.dWatts, 128.0, 1e-9);              // 0.032 kVA x 4 x 1000
    // Room 101 has area 100: 128 / 100 = 1.28 and 12096 / 100 = 120.96. The ratio is 12096 / 24000
    // = 0.504.
    EXPECT_NEAR(totals.GetWattsPerArea(), 1.28, 1e-12);
    EXPECT_NEAR(totals.GetAverageIlluminance(), 120.96, 1e-9);
    EXPECT_NEAR(totals.GetDeliveredRatio(), 0.504, 1e-12);
    EXPECT_EQ(totals.sNumber, "101");
    // The room's own description is NULL, so this one comes from its room type.
    EXPECT_EQ(totals.sDescription, "Office");
    EXPECT_EQ(totals.dFootCandles, 50.0);
    EXPECT_EQ(totals.sIlluminanceCategory, "D");
    EXPECT_EQ(totals.dLightingPowerDensity, 0.9);
}

TEST_F(LumenTotals, OneCallPerTypeWithItsArgumentsAndTheSecondLampSet) {
    addFixtures(1, 2, 101);
    addFixtures(2, 2, 101);
    run("(setq calls nil)"
        "(defun room-elec-calculateCU (ies rcr wall ceiling floor lumens)"
        "  (setq calls (cons (list ies wall ceiling floor lumens) calls))"
        "  (if (= ies \"b.ies\") 0.5 \"not a number\"))");
    RoomLumenTotals totals;
    ASSERT_TRUE(totals.Load(101));
    // Calls were put at the front of the list, hence the reverse. Two fixtures of each type give
    // one call per type, and the lumens passed are those of one lamp of the first set; the second
    // set of type 2 makes no call of its own.
    EXPECT_EQ(run("(reverse calls)"),
              "((\"a.ies\" 0.5 0.8 0.2 3000.0) (\"b.ies\" 0.5 0.8 0.2 1000.0))");
    // Type 1 with 0.7 (no number came back): initial 12000, delivered 0.9 x 0.8 x 12000 x 0.7.
    // Type 2 with 0.5: set 1 2000 lm, delivered 1.0 x 0.8 x 2000 x 0.5; set 2 2 x 500 x 2 = 2000,
    // delivered 0.8 x 2000 x 0.5 x 0.5.
    EXPECT_DOUBLE_EQ(totals.dInitialLumens, 12000.0 + 2000.0 + 2000.0);
    EXPECT_NEAR(totals.dDeliveredLumens, 6048.0 + 800.0 + 400.0, 1e-6);
    // KVA counts per fixture, not per lamp: 0.032 x 2, 0.05 x 2 and 0.01 x 2, each x 1000. The
    // second set has two lamps and still adds 20, not 40.
    EXPECT_NEAR(totals.dWatts, 64.0 + 100.0 + 20.0, 1e-9);
}

TEST_F(LumenTotals, EmptyRoomAreaZeroAndMissingRoom) {
    // A room without fixtures loads successfully, and its ratio of 0 to 0 comes out as 0 rather
    // than as not-a-number.
    RoomLumenTotals none;
    ASSERT_TRUE(none.Load(101));
    EXPECT_EQ(none.GetWattsPerArea(), 0.0);
    EXPECT_EQ(none.GetDeliveredRatio(), 0.0);
    EXPECT_EQ(none.GetAverageIlluminance(), 0.0);

    addFixtures(1, 1, 102);  // room 102 has area 0
    RoomLumenTotals flat;
    ASSERT_TRUE(flat.Load(102));
    EXPECT_EQ(flat.GetWattsPerArea(), 0.0);
    EXPECT_EQ(flat.GetAverageIlluminance(), 0.0);
    // The ratio needs no area: 3024 of 6000 lumens are delivered even in a room of area 0.
    EXPECT_NEAR(flat.GetDeliveredRatio(), 0.9 * 0.8 * 0.7, 1e-12);

    RoomLumenTotals missing;
    EXPECT_FALSE(missing.Load(999));
}

// --- devices in a room
// ---------------------------------------------------------------------------------

class Devices : public RoomProject {
  protected:
    // Gives each kind of device a row in this drawing. Light 3 and a second panel insertion belong
    // to other.qvd, to show that work on a room keeps to its own drawing. Alignment point number 1
    // matches what the LISP stub answers; rows with another number would not be a match.
    void SetUp() override {
        RoomProject::SetUp();
        // The doubled apostrophe is SQL quoting for the name in kDrawing.
        const char* drawing = "'O''Brien plan.qvd'";
        std::string rows[] = {
            std::string(
                "INSERT INTO tblLtgL (ixLtgL, ixLtgS, sDrawing, iAlignmentPointNumber) VALUES "
                "(1, 1, ") +
                drawing + ", 1), (2, 1, " + drawing + ", 1), (3, 1, 'other.qvd', 1)",
            std::string("INSERT INTO tblRecL (ixRecL, ixRecS, sDrawing, iAlignmentPointNumber) "
                        "VALUES (1, 1, ") +
                drawing + ", 1)",
            std::string("INSERT INTO tblEquL (ixEquL, ixDwgEqu, sDrawing, iAlignmentPointNumber) "
                        "VALUES (1, 1, ") +
                drawing + ", 1)",
            "INSERT INTO tblPanel (ixPanel, sDescription, ixDwgPanel, iPanelType) VALUES (1, "
            "'LP1', 1, 1)",
            std::string("INSERT INTO tblPanelInsertion (ixPanel, sDrawing, iAlignmentPointNumber) "
                        "VALUES (1, ") +
                drawing + ", 1), (1, 'other.qvd', 1)",
        };
        for (const auto& sql : rows) execHere(sql.c_str());
    }
    std::string roomOf(const char* table, const char* key, int ix) {
        // An empty text means the row exists but has no room; "?" means no row came back, so a
        // mistyped key does not pass for a released device.
        auto v = column(std::string("SELECT ixRoomL FROM ") + table + " WHERE " + key + " = " +
                        std::to_string(ix));
        return v.empty() ? "?" : v[0];
    }
};

TEST_F(Devices, AssignsTheDevicesInsideAndReleasesThemOnErase) {
    AcDbObjectId roomId = addRoom(101, 0, 0, 100, 100);
    addDevice("LIGHT", "YES", "ixLtgL", 1, AcGePoint3d(50, 50, 0));
    // Inserted outside, connected inside.
    AcGePoint3d inside(20, 20, 0);
    // The insertion point at x = 150 lies outside the outline of 0 to 100, so this device is in
    // the room only if its connection point decides.
    addDevice("RECEPTACLE", "YES", "ixRecL", 1, AcGePoint3d(150, 50, 0), &inside);
    // Not equipment ("NO"): the other kinds are still tried, and it is a light.
    AcDbObjectId both = addDevice("EQUIPMENT", "NO", "ixEquL", 1, AcGePoint3d(60, 60, 0));
    {
        AcDbObjectPointer<AcDbBlockReference> ref(both, AcDb::kForWrite);
        resbuf* xdata =
            acutBuildList(AcDb::kDxfRegAppName, "QUORVANE", AcDb::kDxfXdAsciiString, "EQUIPMENT",
                          AcDb::kDxfXdAsciiString, "NO", AcDb::kDxfXdAsciiString, "LIGHT",
                          AcDb::kDxfXdAsciiString, "YES", AcDb::kDxfXdAsciiString, "ixLtgL",
                          AcDb::kDxfXdInteger32, 2L, 0);
        // Replaces the data that addDevice() attached. The reference now says NO for equipment and
        // YES for light 2, and no longer carries an ixEquL key.
        ref->setXData(xdata);
        acutRelRb(xdata);
    }
    addDevice("Panel", "YES", "ixPanel", 1, AcGePoint3d(70, 70, 0));
    addDevice("LIGHT", "YES", "ixLtgL", 3, AcGePoint3d(500, 500, 0));  // outside

    {
        AcDbObjectPointer<elecRoom> room(roomId, AcDb::kForRead);
        // Opened for read is enough: the assignment changes project rows, not the room entity.
        room->assignDevicesInside();
    }
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 1), "101");
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 2), "101");
    EXPECT_EQ(roomOf("tblRecL", "ixRecL", 1), "101");
    EXPECT_EQ(roomOf("tblEquL", "ixEquL", 1), "") << "tagged NO";
    EXPECT_EQ(roomOf("tblPanel", "ixPanel", 1), "101");
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 3), "");

    // Another drawing's row of the room is not released by this drawing's room.
    execHere("UPDATE tblLtgL SET ixRoomL = 101 WHERE ixLtgL = 3");
    {
        AcDbObjectPointer<elecRoom> room(roomId, AcDb::kForWrite);
        // Erasing the entity is what releases the devices; the test calls no release itself.
        ASSERT_EQ(room->erase(), Acad::eOk);
    }
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 1), "");
    EXPECT_EQ(roomOf("tblRecL", "ixRecL", 1), "");
    EXPECT_EQ(roomOf("tblPanel", "ixPanel", 1), "") << "released through this drawing's insertion";
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 3), "101") << "another drawing";

    {
        // The third argument lets an erased object be opened, which is needed before it can be
        // unerased.
        AcDbObjectPointer<elecRoom> room(roomId, AcDb::kForWrite, true);
        ASSERT_EQ(room->erase(false), Acad::eOk);
    }
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 1), "101") << "unerasing assigns again";
    EXPECT_EQ(roomOf("tblRecL", "ixRecL", 1), "101");
    EXPECT_EQ(qv::cmdline::text(), "") << "nothing printed";
}

TEST_F(Devices, NoAlignmentPointOrNoOutlineReleasesNothing) {
    execHere("UPDATE tblLtgL SET ixRoomL = 101");
    // A string instead of a number stands for a point without an alignment number. Releasing must
    // then leave the rows alone, as it cannot tell which ones are meant.
    run("(defun util-alignmentPoint-getNumberFromPoint (p) \"one\")");
    AcDbObjectId roomId = addRoom(101, 0, 0, 100, 100);
    {
        AcDbObjectPointer<elecRoom> room(roomId, AcDb::kForRead);
        room->releaseDevices();
    }
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 1), "101");
    // The working answer is restored first, so that the missing outline is the one reason left for
    // releasing nothing.
    run("(defun util-alignmentPoint-getNumberFromPoint (p) 1)");
    elecRoom empty;
    empty.setIndex(101);
    empty.releaseDevices();
    EXPECT_EQ(roomOf("tblLtgL", "ixLtgL", 1), "101");
}

// --- filing while connected
// -------------------------------------------------------------------------------

class ConnectedFiling : public RoomProject {
  protected:
    // Files the room through its own output method, as a save would. The bytes stay in the
    // caller's filer, which can then make a reader from them.
    std::vector<std::uint8_t> write(AcDbObjectId id, RecordFiler& filer) {
        AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
        EXPECT_EQ(room->dwgOutFields(&filer.out), Acad::eOk);
        return filer.out.bytes();
    }
    // The room index field as written (after the entity fields and the version).
    int writtenIndex(AcDbObjectId id) {
        // Fields have to be read back in the order they were written: entity part, version, index.
        RecordFiler filer(db_);
        write(id, filer);
        elecRoom probe;
        auto in = filer.reader();
        // The qualified call reads the entity part alone. The room's own override would also read
        // the version and index, which this method wants to see for itself.
        probe.AcDbEntity::dwgInFields(in.get());
        Adesk::Int32 version = 0, index = 0;
        in->readInt32(&version);
        in->readInt32(&index);
        EXPECT_EQ(version, 3);
        return index;
    }
};

TEST_F(ConnectedFiling, OnlyARowThatIsGoneMakesTheShortRecord) {
    // Room 101 has a row in tblRoomL and 555 has none, so 555 is written with index 0.
    AcDbObjectId kept = addRoom(101, 0, 0, 100, 100);
    AcDbObjectId gone = addRoom(555, 0, 0, 10, 10);
    EXPECT_EQ(writtenIndex(kept), 101);
    EXPECT_EQ(writtenIndex(gone), 0);

    // A database error while the row is looked up keeps the room's data in full.
    execHere("ALTER TABLE tblRoomL RENAME TO tblRoomLAway");
    EXPECT_EQ(writtenIndex(gone), 555);
    EXPECT_EQ(writtenIndex(kept), 101);
}

TEST_F(ConnectedFiling, RoomSavedWithoutItsRowIsGoneAfterReopening) {
    addRoom(101, 0, 0, 100, 100);
    addRoom(555, 0, 0, 10, 10);
    std::string saved = path("saved.qvd");
    ASSERT_EQ(db_->saveAs(saved.c_str()), Acad::eOk);
    // The first argument is false because readDwgFile() needs a database without default contents.
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(saved.c_str()), Acad::eOk);
    std::vector<int> visible;
    for (AcDbObjectId id : qv::selection::layoutEntities(&back)) {
        AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
        if (room)
            visible.push_back(room->getIndex());
    }
    // Both rooms were in the drawing that was saved; the one without a row is no longer visible in
    // the copy.
    EXPECT_EQ(visible, std::vector<int>{101});
}

TEST_F(ConnectedFiling, HiddenWhileTheRowIsMissing) {
    AcDbObjectId gone = addRoom(555, 0, 0, 10, 10);
    AcDbObjectPointer<elecRoom> room(gone, AcDb::kForRead);
    EXPECT_FALSE(room->hasRoomRow());
    // The entity is still in the drawing and can be opened, but it draws nothing.
    EXPECT_TRUE(qv::gi::record(room.object()).empty());
}

}  // namespace
