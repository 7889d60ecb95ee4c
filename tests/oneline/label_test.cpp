// Label lists: keyed operations, the grip layout and its moves, snaps, transforms with the owner
// and the removal marks of an edit.
#include <cmath>

#include "fixture.h"

namespace {

// Tests label lists both directly, through the free functions on the fixture's own list, and
// through a device or panel that owns one. Labels are found by key or by grip index, and both
// depend on list order: the first matching key wins, and grip numbers follow from the number of
// labels. The list holds pointers, so it is emptied before the base class takes the drawing down.
class LabelTest : public OneLineTest {
  protected:
    COneLineLabelArray list;
    void TearDown() override {
        clearLabelList(list);
        OneLineTest::TearDown();
    }
};

TEST_F(LabelTest, KeyedOperationsActOnTheFirstLabelWithTheKey) {
    addLabelToList(list, "k", "a", "", AcGePoint3d(0, 0, 0), 0.0);
    addLabelToList(list, "k", "b", "", AcGePoint3d(0, 1, 0), 0.125);
    // The width is 20 times the text height, 0.125 giving 2.5. A height of 0.0 is treated as 1.0,
    // so the label does not end up with zero width.
    EXPECT_DOUBLE_EQ(list[0]->width(), 20.0) << "text height 0.0";
    EXPECT_DOUBLE_EQ(list[1]->width(), 2.5);
    CString prefix = "untouched", suffix = "untouched";
    // A failed search returns false and leaves both strings as they were.
    EXPECT_FALSE(findLabelInList(list, "K", prefix, suffix)) << "keys compare exactly";
    EXPECT_EQ(prefix, "untouched");
    updateLabelInList(list, "k", "x", "y");
    EXPECT_EQ(list[0]->getPrefix(), "x");
    EXPECT_EQ(list[1]->getPrefix(), "b");
    // Removes one label per call: the second "k" survives and becomes the first match for the next
    // call.
    removeLabelFromList(list, "k");
    ASSERT_EQ(list.length(), 1);
    EXPECT_EQ(list[0]->getPrefix(), "b");
    // An unknown key is no error and changes nothing.
    removeLabelFromList(list, "none");
    EXPECT_EQ(list.length(), 1);
}

TEST_F(LabelTest, AnEditKeepsTheLabelsItUpdatedAndRemovesTheOthers) {
    oneLineDevice device;
    // Marking and removing must also work on a device without labels.
    EXPECT_EQ(device.markAllLabels(), 0);
    device.removeMarkedLabels();
    device.addLabel("a", "", "", AcGePoint3d(0, 0, 0));
    device.addLabel("b", "", "", AcGePoint3d(0, 1, 0));
    device.addLabel("c", "", "", AcGePoint3d(0, 2, 0));
    EXPECT_EQ(device.markAllLabels(), 3);
    // Updating a label clears its mark. An edit is thus three steps in this order: mark all,
    // update those to keep, remove what is still marked. Here a and c go and b stays.
    device.updateLabel("b", "new", "");
    device.removeMarkedLabels();
    ASSERT_EQ(device.labels().length(), 1);
    EXPECT_EQ(device.labels()[0]->getKey(), "b");
    // A mark left on the survivor would let a later removal delete it.
    EXPECT_FALSE(device.labels()[0]->isMarkedForRemoval());
}

// Two labels: grips 0-7 their own MText grips, 8-9 move grips, 10-11 rotation grips, then the
// owner's.
struct GripCase {
    const char* name;
    int grip;
    AcGeVector3d offset;
    Acad::ErrorStatus status;
    // The index is passed by reference and may be changed, so it is checked along with the status.
    int indexAfter;
    AcGePoint3d secondLocation;
    // In radians.
    double secondRotation;
    bool secondUserRotated;
};

class LabelGrips : public LabelTest, public ::testing::WithParamInterface<GripCase> {};

TEST_P(LabelGrips, MoveWhatTheLayoutSays) {
    const GripCase& c = GetParam();
    addLabelToList(list, "a", "", "", AcGePoint3d(0, 0, 0), 1.0);
    addLabelToList(list, "b", "", "", AcGePoint3d(10, 0, 0), 1.0);
    list[1]->setContents("TEXT");
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    ASSERT_EQ(getLabelGripPoints(list, points, modes, ids), Acad::eOk);
    ASSERT_EQ(points.length(), 12);
    // A copy, since the call writes to it and the case is const.
    int index = c.grip;
    EXPECT_EQ(moveLabelGripPoint(index, list, c.offset), c.status);
    EXPECT_EQ(index, c.indexAfter);
    EXPECT_TRUE(list[1]->location().isEqualTo(c.secondLocation));
    EXPECT_NEAR(list[1]->rotation(), c.secondRotation, 1e-9);
    EXPECT_EQ(list[1]->isUserRotated(), c.secondUserRotated);
    EXPECT_TRUE(list[0]->location().isEqualTo(AcGePoint3d(0, 0, 0))) << "the first label stays";
}

// Grip 4 is the first of label b's own four and 9 its move grip; both shift the location by the
// offset. Grip 11 leaves the location alone and turns the text towards the offset, so (0, 1) gives
// a quarter turn and marks it as user-rotated. Grip 14 lies past the labels' 12: eNotApplicable
// tells the owner to handle it, and the index becomes 14 - 12 = 2, counted within the owner's
// grips.
INSTANTIATE_TEST_SUITE_P(
    Layout, LabelGrips,
    ::testing::Values(GripCase{"OwnMTextGrip", 4, AcGeVector3d(1, 1, 0), Acad::eOk, 4,
                               AcGePoint3d(11, 1, 0), 0, false},
                      GripCase{"MoveGrip", 9, AcGeVector3d(2, 3, 0), Acad::eOk, 9,
                               AcGePoint3d(12, 3, 0), 0, false},
                      GripCase{"RotationGrip", 11, AcGeVector3d(0, 1, 0), Acad::eOk, 11,
                               AcGePoint3d(10, 0, 0), M_PI / 2, true},
                      GripCase{"OwnersGrip", 14, AcGeVector3d(1, 0, 0), Acad::eNotApplicable, 2,
                               AcGePoint3d(10, 0, 0), 0, false}),
    [](const ::testing::TestParamInfo<GripCase>& info) { return std::string(info.param.name); });

TEST_F(LabelTest, UserRotatedLabelsKeepTheirTurnWhenTheOwnerTurns) {
    addLabelToList(list, "a", "", "", AcGePoint3d(10, 0, 0), 1.0);
    addLabelToList(list, "b", "", "", AcGePoint3d(10, 0, 0), 1.0);
    // Eight MText grips, two move grips and label a's rotation grip come before it, which makes
    // 11.
    int rotationGrip = 2 * 4 + 2 + 1;  // label b's
    ASSERT_EQ(moveLabelGripPoint(rotationGrip, list, AcGeVector3d(0, 1, 0)), Acad::eOk);
    AcGeMatrix3d turn = AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin);
    for (int i = 0; i < list.length(); ++i) ASSERT_EQ(list[i]->ResetOrientation(turn), Acad::eOk);
    EXPECT_NEAR(list[0]->rotation(), 0.0, 1e-9) << "not user-rotated: horizontal";
    // The owner's turn of 1.0 is added to the quarter turn set by the grip, about 2.57 in all;
    // label a had no turn of its own and is set level.
    EXPECT_NEAR(list[1]->rotation(), M_PI / 2 + 1.0, 1e-9);
    EXPECT_TRUE(list[0]->normal().isEqualTo(AcGeVector3d::kZAxis));
    EXPECT_NEAR(list[0]->location().x, 10 * std::cos(1.0), 1e-9)
        << "the location follows the owner";
}

TEST_F(LabelTest, SnapPointsForTheEndpointModeOnly) {
    addLabelToList(list, "a", "", "", AcGePoint3d(0, 10, 0), 1.0);
    list[0]->setContents("AB");
    // Set after the label was made with height 1.0, so the snap offset has to come from the
    // label's present height.
    list[0]->setTextHeight(3.0);
    AcGePoint3dArray points;
    getLabelOsnapPoints(list, AcDb::kOsModeCen, points);
    EXPECT_EQ(points.length(), 0);
    getLabelOsnapPoints(list, AcDb::kOsModeEnd, points);
    ASSERT_EQ(points.length(), 1);
    AcGePoint3dArray box;
    list[0]->getBoundingPoints(box);
    EXPECT_NEAR(points[0].x, box[2].x, 1e-9);
    // The snap lies 0.667 text heights below the third bounding point, here 2.001 units.
    EXPECT_NEAR(points[0].y, box[2].y - 0.667 * 3.0, 1e-9);
}

TEST_F(LabelTest, LabelListAsLisp) {
    // An empty list gives a null pointer, not an empty pair of list markers.
    EXPECT_EQ(buildLabelListResult(list), nullptr);
    addLabelToList(list, "sDescription", "<", ">", AcGePoint3d(1, 2, 3), 1.0);
    resbuf* result = buildLabelListResult(list);
    std::vector<short> types;
    for (resbuf* rb = result; rb; rb = rb->rbnext) types.push_back(rb->restype);
    // One outer list holding one inner list per label: key, prefix, suffix and location. The key
    // is therefore the third item and the point the sixth.
    EXPECT_EQ(types, (std::vector<short>{RTLB, RTLB, RTSTR, RTSTR, RTSTR, RT3DPOINT, RTLE, RTLE}));
    EXPECT_STREQ(result->rbnext->rbnext->resval.rstring, "sDescription");
    EXPECT_DOUBLE_EQ(result->rbnext->rbnext->rbnext->rbnext->rbnext->resval.rpoint[2], 3.0);
    // The chain belongs to the caller, who must release it.
    acutRelRb(result);
}

TEST_F(LabelTest, ExplodeGivesIndependentTextsOnTheLabelLayer) {
    AcDbObjectId layer = addLayer("TEXT");
    oneLinePanel panel(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), makeSymbol("sym", {}), {}, {});
    panel.setLabelLayerId(layer);
    panel.addLabel("", "NOTE", "", AcGePoint3d(5, 2, 0));
    AcDbVoidPtrArray parts;
    ASSERT_EQ(panel.explode(parts), Acad::eOk);
    // The order matters to the checks below: the label at 0, edges at 1 to 4, the bus at 5, the
    // start block at 6.
    ASSERT_EQ(parts.length(), 1 + 4 + 1 + 1) << "the label, four edges, the bus, the start block";
    auto* text = AcDbMText::cast(static_cast<AcDbEntity*>(parts[0]));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->contents(), "NOTE");
    EXPECT_EQ(text->layerId(), layer);
    EXPECT_NE(AcDbBlockReference::cast(static_cast<AcDbEntity*>(parts[6])), nullptr);
    // Exploded entities are not in the drawing and belong to the caller, so each must be deleted
    // here.
    for (int i = 0; i < parts.length(); ++i) delete static_cast<AcDbEntity*>(parts[i]);
}

}  // namespace
