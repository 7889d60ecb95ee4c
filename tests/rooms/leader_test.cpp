// The label leader: its geometry, grips, transform, filing in both versions and the exchange
// record, with and without an arrow block.
#include <cmath>

#include "entities/QVLeader.h"
#include "filing.h"
#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "tests/gfx/blocks.h"
#include "tests/host/host_fixture.h"

namespace {

// Checks the label leader, two lines over three points (start, bend, end) with an optional arrow
// block at the end point. The tests start from the fixture's leader, which runs from the origin
// over (10, 0, 0) to (10, -10, 0) with no arrow block and size 0, or from a fresh one. They change
// it through its setters, then look at the arrow, the recorded primitives or a second leader
// filled from its record. The filing tests go through RecordFiler, whose id table lets the arrow
// block's id survive the trip.
constexpr double kEps = 1e-9;

void expectNear(const AcGePoint3d& a, const AcGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

// The ARROW block has its tip at its own origin and its two lines run back to x = -1. It therefore
// points along +x, and rotation 0 means a leader that arrives at its end from the left. The
// document stays locked for the whole test, and TearDown releases the locks before the base class
// cleans up.
class Leader : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        document_ = openDocument("/tmp/leader-test.qvd");
        db_ = document_->database();
        acDocManager->lockDocument(document_);
        arrowBlock_ = makeBlock(db_, "ARROW",
                                {new AcDbLine(AcGePoint3d(-1, 0.3, 0), AcGePoint3d(0, 0, 0)),
                                 new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(-1, -0.3, 0))});
        leader_.setPoints(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, -10, 0));
    }
    void TearDown() override {
        while (document_->isLocked()) acDocManager->unlockDocument(document_);
        HostTest::TearDown();
    }
    AcApDocument* document_ = nullptr;
    AcDbDatabase* db_ = nullptr;
    AcDbObjectId arrowBlock_;
    QVLeader leader_;
};

// The rotation is the direction from the bend to the end point: from (10, 0) down to (10, -10) is
// 270 degrees, or 1.5 pi. The base point lies one arrow size back along that line, so size 2 gives
// y = -10 + 2 = -8. With the bend at (0, -10) the direction is 0 and the base point is x = 10 - 2
// = 8.
TEST_F(Leader, ArrowStandsAtTheEndPointTurnedFromTheBend) {
    leader_.setArrowBlock("ARROW");
    leader_.setArrowSize(2.0);
    ASSERT_EQ(leader_.arrowBlockId(), arrowBlock_);
    EXPECT_EQ(leader_.arrow().position(), AcGePoint3d(10, -10, 0));
    EXPECT_NEAR(leader_.arrow().rotation(), 1.5 * M_PI, kEps);
    EXPECT_EQ(leader_.arrow().scaleFactors().sx, 2.0);
    expectNear(leader_.arrowBasePoint(), AcGePoint3d(10, -8, 0));

    leader_.setMiddlePoint(AcGePoint3d(0, -10, 0));  // bend now left of the tip
    EXPECT_NEAR(leader_.arrow().rotation(), 0.0, kEps);
    expectNear(leader_.arrowBasePoint(), AcGePoint3d(8, -10, 0));
}

// The base point is not held at the bend. The second line is 10 long and the arrow 15, so the base
// lands at y = -10 + 15 = 5, beyond the bend at y = 0, and the drawn line ends there too.
TEST_F(Leader, SecondLineEndsPastTheBendWhenTheArrowIsLongerThanIt) {
    leader_.setArrowSize(15.0);
    expectNear(leader_.arrowBasePoint(), AcGePoint3d(10, 5, 0));
    auto prims = qv::gi::record(&leader_);
    ASSERT_EQ(prims.size(), 2u);  // no arrow block: the two lines only
    expectNear(prims[1].points[1], AcGePoint3d(10, 5, 0));
}

// The four primitives are the two leader lines followed by the two lines of the block. The first
// block line runs from its tail to the block's origin, so its second point is the tip. The colour
// set before the call must still be there after it, or whatever is drawn next would take on the
// leader's.
TEST_F(Leader, DrawsTheArrowBlockOnTheLeadersLayerAndKeepsTheColour) {
    leader_.setArrowBlock("ARROW");
    leader_.setArrowSize(1.0);
    qv::gi::RecordingWorldDraw draw;
    draw.subEntityTraits().setColor(3);
    leader_.worldDraw(&draw);
    ASSERT_EQ(draw.primitives().size(), 4u);
    EXPECT_GE(draw.primitives()[2].depth, 1);  // inside the arrow block
    EXPECT_EQ(draw.subEntityTraits().color(), 3);
    // The arrow's tip is at the end point.
    expectNear(draw.primitives()[2].points[1], AcGePoint3d(10, -10, 0));
}

// A leader without an arrow block, or with size 0, never fails for the missing arrow.
TEST_F(Leader, WithoutAnArrowDrawsSnapsAndMeasuresItsLines) {
    // No block at all, and a block with size 0, have to behave alike: two lines, and extents that
    // are the box around the three points.
    for (bool withBlock : {false, true}) {
        QVLeader leader;
        leader.setPoints(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, -10, 0));
        if (withBlock)
            leader.setArrowBlock("ARROW");  // size stays 0
        EXPECT_EQ(qv::gi::record(&leader).size(), 2u);
        AcDbExtents ext;
        ASSERT_EQ(leader.getGeomExtents(ext), Acad::eOk);
        EXPECT_EQ(ext.minPoint(), AcGePoint3d(0, -10, 0));
        EXPECT_EQ(ext.maxPoint(), AcGePoint3d(10, 0, 0));
        AcGePoint3dArray snaps;
        AcDbIntArray geom;
        EXPECT_EQ(leader.getOsnapPoints(AcDb::kOsModeEnd, 0, AcGePoint3d(), AcGePoint3d(),
                                        AcGeMatrix3d::kIdentity, snaps, geom),
                  Acad::eOk);
        EXPECT_GE(snaps.length(), 2);
        AcDbVoidPtrArray parts;
        EXPECT_EQ(leader.explode(parts), Acad::eOk);
        EXPECT_EQ(parts.length(), 2);
        // The exploded parts belong to the caller, so they are deleted here.
        for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    }
}

// A failed lookup must not clear the id: a mistyped name would otherwise take away an arrow that
// was already there.
TEST_F(Leader, ArrowBlockThatCannotBeFoundKeepsThePreviousOne) {
    leader_.setArrowBlock("ARROW");
    leader_.setArrowBlock("NO_SUCH_ARROW");
    EXPECT_EQ(leader_.arrowBlockId(), arrowBlock_);
}

// Grip indices to move and the points expected afterwards; index 0 is the start, 1 the bend and 2
// the end.
struct GripCase {
    const char* name;
    std::vector<int> indices;
    AcGePoint3d start, middle, end;
};

class LeaderGrips : public Leader, public ::testing::WithParamInterface<GripCase> {};

// The arrow's position is checked as well, since it is held apart from the end point and has to
// follow when that moves.
TEST_P(LeaderGrips, MoveEachPointAtMostOnce) {
    const GripCase& c = GetParam();
    AcDbIntArray indices;
    for (int i : c.indices) indices.append(i);
    ASSERT_EQ(leader_.moveGripPointsAt(indices, AcGeVector3d(1, 2, 3)), Acad::eOk);
    AcGePoint3d s, m, e;
    leader_.getPoints(s, m, e);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(m, c.middle);
    EXPECT_EQ(e, c.end);
    EXPECT_EQ(leader_.arrow().position(), c.end);
}

// The offset is (1, 2, 3). Index 1 given three times moves the bend once, from (10, 0, 0) to (11,
// 2, 3) and not to (13, 6, 9). Indices outside 0 to 2 are passed over and the call still returns
// eOk.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeaderGrips,
    ::testing::Values(GripCase{"StartAndEnd", {0, 2}, {1, 2, 3}, {10, 0, 0}, {11, -8, 3}},
                      GripCase{"RepeatedIndex", {1, 1, 1}, {0, 0, 0}, {11, 2, 3}, {10, -10, 0}},
                      GripCase{"OutOfRange", {-1, 3, 7}, {0, 0, 0}, {10, 0, 0}, {10, -10, 0}},
                      GripCase{"None", {}, {0, 0, 0}, {10, 0, 0}, {10, -10, 0}}),
    [](const ::testing::TestParamInfo<GripCase>& info) { return std::string(info.param.name); });

// The arrow size is a setting of its own and not a length in the geometry, so a scale of 3 leaves
// it at 2 while the arrow moves to the new end point.
TEST_F(Leader, UniformScaleMovesThePointsAndKeepsTheArrowSize) {
    leader_.setArrowSize(2.0);
    ASSERT_EQ(leader_.transformBy(AcGeMatrix3d::scaling(3.0)), Acad::eOk);
    AcGePoint3d s, m, e;
    leader_.getPoints(s, m, e);
    EXPECT_EQ(m, AcGePoint3d(30, 0, 0));
    EXPECT_EQ(e, AcGePoint3d(30, -30, 0));
    EXPECT_EQ(leader_.arrowSize(), 2.0);
    EXPECT_EQ(leader_.arrow().position(), e);
}

TEST_F(Leader, CurveQueriesFollowTheSegmentFromStartToEnd) {
    leader_.setPoints(AcGePoint3d(0, 0, 0), AcGePoint3d(50, 50, 0), AcGePoint3d(3, 4, 0));
    double param = 0;
    AcGePoint3d point;
    EXPECT_EQ(leader_.getEndParam(param), Acad::eOk);
    EXPECT_DOUBLE_EQ(param, 5.0);
    EXPECT_EQ(leader_.getPointAtParam(2.5, point), Acad::eOk);
    expectNear(point, AcGePoint3d(1.5, 2, 0));
    EXPECT_EQ(leader_.getParamAtPoint(AcGePoint3d(3, 0, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 1.8, kEps);  // projected on the segment
    EXPECT_EQ(leader_.getDistAtPoint(AcGePoint3d(3, 0, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 3.0, kEps);  // not projected
}

TEST_F(Leader, RecordRoundTripKeepsPointsSizeAndArrowBlock) {
    leader_.setArrowBlock("ARROW");
    leader_.setArrowSize(4.0);
    RecordFiler filer(db_);
    ASSERT_EQ(leader_.dwgOutFields(&filer.out), Acad::eOk);
    QVLeader back;
    auto in = filer.reader();
    ASSERT_EQ(back.dwgInFields(in.get()), Acad::eOk);
    // Reading must use up exactly what was written, or the data that follows in a drawing would be
    // read from the wrong place.
    EXPECT_TRUE(in->atEnd());
    AcGePoint3d s, m, e;
    back.getPoints(s, m, e);
    EXPECT_EQ(m, AcGePoint3d(10, 0, 0));
    EXPECT_EQ(e, AcGePoint3d(10, -10, 0));
    EXPECT_EQ(back.arrowSize(), 4.0);
    EXPECT_EQ(back.arrowBlockId(), arrowBlock_);
    EXPECT_EQ(back.arrow().position(), e);
    EXPECT_EQ(qv::gi::record(&back).size(), 4u);
}

// Older and newer records, written item by item.
struct VersionCase {
    const char* name;
    int version;
    // Result expected from dwgInFields; unless it is eOk, the size below is not looked at.
    Acad::ErrorStatus status;
    double size;  // arrow size read back (drawing scale 48)
};

class LeaderVersions : public Leader, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LeaderVersions, ReadAsTheirVersionSays) {
    const VersionCase& c = GetParam();
    db_->setDimscale(48.0);
    // The drawing being read counts, not the current document.
    AcApDocument* other = openDocument("/tmp/leader-test-other.qvd");
    // With scale 1 here and 48 in the drawing being read, a wrong choice shows: version 1 would
    // give 0.5 x 1 = 0.5 in place of 0.5 x 48 = 24.
    other->database()->setDimscale(1.0);
    ASSERT_NE(getCurrentDocumentDatabase(), db_);
    RecordFiler filer(db_);
    // The qualified call writes the base class's part alone, so that the leader's own fields can
    // follow by hand with a chosen version number.
    leader_.AcDbCurve::dwgOutFields(&filer.out);
    filer.out.writeInt32(c.version);
    filer.out.writePoint3d(AcGePoint3d(1, 1, 0));
    filer.out.writePoint3d(AcGePoint3d(2, 1, 0));
    filer.out.writePoint3d(AcGePoint3d(2, 0, 0));
    filer.out.writeDouble(0.5);
    filer.out.writeBool(false);
    QVLeader back;
    auto in = filer.reader();
    EXPECT_EQ(back.dwgInFields(in.get()), c.status);
    if (c.status != Acad::eOk)
        return;
    AcGePoint3d s, m, e;
    back.getPoints(s, m, e);
    EXPECT_EQ(s, AcGePoint3d(1, 1, 0));
    EXPECT_EQ(e, AcGePoint3d(2, 0, 0));
    EXPECT_EQ(back.arrowSize(), c.size);
}

// Version 1 sizes are multiplied by the drawing scale, version 2 sizes are taken as stored. A
// higher version asks the host to keep the object as a proxy, so that its data is not lost, while
// zero and negative ones are refused as errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeaderVersions,
    ::testing::Values(VersionCase{"V1ScaledByTheDrawingScale", 1, Acad::eOk, 24.0},
                      VersionCase{"V2AsStored", 2, Acad::eOk, 0.5},
                      VersionCase{"NewerIsAProxy", 3, Acad::eMakeMeProxy, 0},
                      VersionCase{"ZeroIsRefused", 0, Acad::eFilerError, 0},
                      VersionCase{"NegativeIsRefused", -4, Acad::eFilerError, 0}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(Leader, ExchangeRecordRoundTripAndMissingMarker) {
    leader_.setArrowSize(1.5);
    AcDbDxfFiler out;
    ASSERT_EQ(leader_.dxfOutFields(&out), Acad::eOk);
    QVLeader back;
    AcDbDxfFiler in(out.items());
    ASSERT_EQ(back.dxfInFields(&in), Acad::eOk);
    AcGePoint3d s, m, e;
    back.getPoints(s, m, e);
    EXPECT_EQ(m, AcGePoint3d(10, 0, 0));
    EXPECT_EQ(e, AcGePoint3d(10, -10, 0));
    EXPECT_EQ(back.arrowSize(), 1.5);

    // Without the subclass marker: status 52 and no point changed.
    AcDbDxfFiler bare;
    // The base class's fields and then a point, with no marker between them. The reader has to
    // stop before that point, or the start would become (99, 99, 0).
    leader_.AcDbCurve::dxfOutFields(&bare);
    bare.writePoint3d(10, AcGePoint3d(99, 99, 0));
    QVLeader untouched;
    AcDbDxfFiler in2(bare.items());
    EXPECT_EQ(untouched.dxfInFields(&in2), Acad::eBadDxfSequence);
    untouched.getPoints(s, m, e);
    EXPECT_EQ(s, AcGePoint3d(0, 0, 0));
}

}  // namespace
