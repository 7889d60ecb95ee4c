// Room records: the current version's round trip, older versions built item by item, records
// that end after the index, refused versions, the exchange record.
#include <string>

#include "entities/elecRoom.h"
#include "filing.h"
#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "tests/host/host_fixture.h"

namespace {

// Every test starts with a locked document, its database and two layers. Old records are put
// together by hand through RecordFiler: items go to filer.out, and filer.reader() gives a filer
// that reads them back.
class RoomFiling : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        document_ = openDocument("/tmp/room-filing.qvd");
        db_ = document_->database();
        acDocManager->lockDocument(document_);
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db_->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        // The two members get ids of different layers, so a reader that mixes up label layer and
        // leader layer fails a test. The name goes through std::string because == on two const
        // char* would compare addresses.
        for (const char* name : {"LABELS", "LEADER"}) {
            auto* record = new AcDbLayerTableRecord();
            record->setName(name);
            AcDbObjectId id;
            layers->add(id, record);
            record->close();
            (std::string(name) == "LABELS" ? labels_ : leaders_) = id;
        }
        layers->close();
    }
    // The loop gives back every lock still held, not just the one taken in SetUp, before the base
    // fixture's own TearDown runs.
    void TearDown() override {
        while (document_->isLocked()) acDocManager->unlockDocument(document_);
        HostTest::TearDown();
    }

    // The fields every version shares, written as the older code wrote them.
    void writeCommon(RecordFiler& filer, int version, int index) {
        // A throwaway room supplies the base entity part that starts a record. The qualified call
        // bypasses elecRoom's own dwgOutFields, which would add current-version fields that an
        // older record must not have.
        elecRoom host;
        host.AcDbEntity::dwgOutFields(&filer.out);
        filer.out.writeInt32(version);
        filer.out.writeInt32(index);
        // An index of 0 or -1 is the last item of its record. The reader has to stop at the same
        // place, or it would run past the end.
        if (index == 0 || index == -1)
            return;
        // The count comes before the points and must match the number written below it.
        filer.out.writeInt32(3);
        for (AcGePoint2d p : {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(100, 100)})
            filer.out.writePoint2d(p);
        // A bool says whether an id follows. Here it is true and the layer id comes next; for the
        // text style it is false and the height follows directly.
        filer.out.writeBool(true);
        filer.out.writeHardPointerId(labels_);
        filer.out.writeBool(false);  // no text style
        filer.out.writeDouble(4.0);
        AcDbMText label;
        label.setContents("Room 101");
        label.setTextHeight(4.0);
        label.setLocation(AcGePoint3d(150, 50, 0));
        label.setWidth(elecRoom::kNoFixedWidth);
        // The label writes its whole own record into the middle of the stream. Whatever a version
        // adds for the leader comes after it, written by the test itself.
        label.dwgOutFields(&filer.out);
    }

    AcApDocument* document_ = nullptr;
    AcDbDatabase* db_ = nullptr;
    AcDbObjectId labels_, leaders_;
};

// The room is written and read by its own methods, so the two sides are checked against each
// other. The text style is never set, which also takes a null id through the record.
TEST_F(RoomFiling, CurrentVersionRoundTrip) {
    elecRoom room;
    room.setIndex(101);
    for (AcGePoint2d p :
         {AcGePoint2d(0, 0), AcGePoint2d(100, 0), AcGePoint2d(100, 100), AcGePoint2d(0, 100)})
        room.outlineForWrite().append(p);
    room.setTextHeight(4.0);
    room.setLabelLayerId(labels_);
    room.setLeaderLayerId(leaders_);
    room.labelForWrite().setContents("Room 101\\PArea 100 sf");
    room.setLabelLocation(AcGePoint2d(150, 60));
    room.setLeaderVisible(true);
    room.setLeaderBlock("NONE", 3.0);

    RecordFiler filer(db_);
    ASSERT_EQ(room.dwgOutFields(&filer.out), Acad::eOk);
    elecRoom back;
    auto in = filer.reader();
    ASSERT_EQ(back.dwgInFields(in.get()), Acad::eOk);
    // The reader must use up exactly what the writer produced; a leftover item would mean the two
    // disagree on the layout.
    EXPECT_TRUE(in->atEnd());
    EXPECT_EQ(back.getIndex(), 101);
    ASSERT_EQ(back.outline().length(), 4);
    EXPECT_EQ(back.outline()[2], AcGePoint2d(100, 100));
    EXPECT_EQ(back.labelLayerId(), labels_);
    EXPECT_EQ(back.leaderLayerId(), leaders_);
    EXPECT_TRUE(back.textStyleId().isNull());
    EXPECT_EQ(back.textHeight(), 4.0);
    EXPECT_STREQ(back.label().contents(), "Room 101\\PArea 100 sf");
    EXPECT_TRUE(back.isLeaderVisible());
    // The leader is compared with the one in the written room, not with fixed numbers, so the
    // check holds wherever the default placement puts it.
    AcGePoint3d s0, m0, e0, s, m, e;
    room.getLeaderPoints(s0, m0, e0);
    back.getLeaderPoints(s, m, e);
    EXPECT_EQ(s, s0);
    EXPECT_EQ(m, m0);
    EXPECT_EQ(e, e0);
    EXPECT_EQ(back.leader().arrowSize(), 3.0);
}

// A version 1 record ends with the label and holds no leader data. The reader therefore places a
// visible leader itself and gives it the label's layer.
TEST_F(RoomFiling, VersionOnePlacesTheLeaderWithTheScaleOfTheDatabaseRead) {
    RecordFiler filer(db_);
    writeCommon(filer, 1, 101);
    // The scale is set after the record is written, so the expected bend distance can only come
    // from the database at reading time.
    db_->setDimscale(20.0);
    // The current document's scale is not the one that counts.
    AcApDocument* other = openDocument("/tmp/room-filing-other.qvd");
    // With this scale the bend would lie 0.1 from the start instead of 2.0. The assertion below
    // makes sure the other document really is the current one, since otherwise the test would
    // prove nothing.
    other->database()->setDimscale(1.0);
    ASSERT_NE(getCurrentDocumentDatabase(), db_);
    elecRoom back;
    auto in = filer.reader();
    ASSERT_EQ(back.dwgInFields(in.get()), Acad::eOk);
    EXPECT_TRUE(in->atEnd());
    EXPECT_TRUE(back.isLeaderVisible());
    EXPECT_EQ(back.leaderLayerId(), labels_);
    AcGePoint3d s, m, e;
    back.getLeaderPoints(s, m, e);
    // The edge runs from (100, 0) to (100, 100), and a quarter of its 100 units, counted from its
    // first vertex, gives y = 25.
    EXPECT_EQ(e, AcGePoint3d(100, 25, 0));    // a quarter up the edge nearest the label
    EXPECT_NEAR(s.distanceTo(m), 2.0, 1e-9);  // 0.1 x 20
    EXPECT_EQ(back.leader().arrowSize(), 0.0);
    EXPECT_TRUE(back.leader().arrowBlockId().isNull());
}

// Version 2 stores a complete host leader after the common fields, then the leader layer. Its
// vertices become start, bend and end in stored order, so a leader with only two cannot be used.
TEST_F(RoomFiling, VersionTwoTakesTheHostLeadersVertices) {
    for (int vertices : {3, 2}) {
        RecordFiler filer(db_);
        writeCommon(filer, 2, 101);
        filer.out.writeBool(true);
        AcDbLeader stored;
        for (int i = 0; i < vertices; ++i) stored.appendVertex(AcGePoint3d(10.0 * i, 5, 0));
        stored.dwgOutFields(&filer.out);
        filer.out.writeBool(true);
        filer.out.writeHardPointerId(leaders_);
        filer.out.writeBool(false);  // the id that is read and dropped
        elecRoom back;
        auto in = filer.reader();
        if (vertices == 2) {
            EXPECT_EQ(back.dwgInFields(in.get()), Acad::eFilerError)
                << "a leader needs its three vertices";
            // The failure must also stay on the filer, not only in the return value, so that code
            // looking at the filer alone sees it.
            EXPECT_NE(in->filerStatus(), Acad::eOk);
            continue;
        }
        ASSERT_EQ(back.dwgInFields(in.get()), Acad::eOk);
        EXPECT_TRUE(in->atEnd());
        AcGePoint3d s, m, e;
        back.getLeaderPoints(s, m, e);
        EXPECT_EQ(s, AcGePoint3d(0, 5, 0));
        EXPECT_EQ(m, AcGePoint3d(10, 5, 0));
        EXPECT_EQ(e, AcGePoint3d(20, 5, 0));
        EXPECT_EQ(back.leaderLayerId(), leaders_);
        EXPECT_EQ(back.leader().arrowSize(), 0.0);
    }
}

// One record that is either complete after its index or refused for its version, with the status
// that reading it must give.
struct ShortCase {
    const char* name;
    int version;
    int index;
    Acad::ErrorStatus status;
    int indexAfter;  // -2: not looked at
};

class RoomShortRecords : public RoomFiling, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(RoomShortRecords, ReadAsWritten) {
    const ShortCase& c = GetParam();
    RecordFiler filer(db_);
    writeCommon(filer, c.version, c.index);
    elecRoom back;
    // A vertex is put in beforehand, so the length of 0 checked at the end shows that reading
    // clears the old outline even when the record has none.
    back.outlineForWrite().append(AcGePoint2d(1, 1));
    auto in = filer.reader();
    EXPECT_EQ(back.dwgInFields(in.get()), c.status);
    if (c.status != Acad::eOk) {
        // A newer record is no read error, so nothing is asked of the filer's status in that case.
        // The other refusals must set it.
        if (c.status != Acad::eMakeMeProxy) {
            EXPECT_NE(in->filerStatus(), Acad::eOk);
        }
        return;
    }
    EXPECT_TRUE(in->atEnd());
    EXPECT_EQ(back.getIndex(), c.indexAfter);
    EXPECT_EQ(back.outline().length(), 0);
}

// Both an old and the current version may end at an unset index. Version 4 asks for a proxy, while
// 0 and -1 are filer errors. The names become part of the test names, so they may hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomShortRecords,
    ::testing::Values(ShortCase{"UnsetIndexV3", 3, -1, Acad::eOk, -1},
                      ShortCase{"UnsetIndexV1", 1, -1, Acad::eOk, -1},
                      ShortCase{"NewerIsAProxy", 4, 101, Acad::eMakeMeProxy, -2},
                      ShortCase{"VersionZeroRefused", 0, 101, Acad::eFilerError, -2},
                      ShortCase{"NegativeVersionRefused", -1, 101, Acad::eFilerError, -2}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

TEST_F(RoomFiling, IndexZeroErasesTheRoomInItsDatabase) {
    // A resident room read from a record written while its row was gone.
    RecordFiler filer(db_);
    writeCommon(filer, 3, 0);
    AcDbBlockTable* table = nullptr;
    db_->getBlockTable(table, AcDb::kForRead);
    AcDbBlockTableRecord* model = nullptr;
    table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
    table->close();
    // The room has to be resident in the database before it is read, because the erasing is
    // checked through its object id. It stays open for write after the append, so dwgInFields can
    // change it.
    auto* room = new elecRoom();
    AcDbObjectId id;
    ASSERT_EQ(model->appendAcDbEntity(id, room), Acad::eOk);
    model->close();
    auto in = filer.reader();
    // Erasing the room is a normal outcome of the read, not a failure.
    EXPECT_EQ(room->dwgInFields(in.get()), Acad::eOk);
    room->close();
    EXPECT_TRUE(id.isErased());
}

TEST_F(RoomFiling, ExchangeRecordKeepsTheEntityPropertiesOnly) {
    elecRoom room;
    room.setIndex(42);
    room.outlineForWrite().append(AcGePoint2d(5, 5));
    room.setLayer(labels_);
    AcDbDxfFiler out;
    ASSERT_EQ(room.dxfOutFields(&out), Acad::eOk);
    bool found = false;
    // The loop runs to the end of the chain, so the last group 90 decides the result.
    for (const resbuf* item = out.items(); item; item = item->rbnext)
        if (item->restype == 90)
            found = item->resval.rlong == 42;
    EXPECT_TRUE(found);
    elecRoom back;
    AcDbDxfFiler in(out.items());
    EXPECT_EQ(back.dxfInFields(&in), Acad::eOk);
    EXPECT_EQ(back.layerId(), labels_);
    // The index was written as 42 but is not taken back: the room read keeps the unset index -1
    // and an empty outline, while its layer survives.
    EXPECT_EQ(back.getIndex(), -1);
    EXPECT_EQ(back.outline().length(), 0);
}

}  // namespace
