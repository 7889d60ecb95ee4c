/*
 * Pins down the conventions of the matrix, vector, point and array classes: the right factor of a
 * product acts first, positive angles turn counterclockwise about the axis, and vectors ignore
 * translation. Each transform case moves a point to a hand-worked place and back through the
 * inverse. The array tests cover index rules and exceptions, then compare long random runs of
 * edits with std::vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/geom/matrix3d.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Compares each coordinate within 1e-9, since a quarter turn computed from a rounded pi leaves
// tiny residues where the exact answer is 0.
void expectNear(const AcGePoint3d& actual, const AcGePoint3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

struct TransformCase {
    const char* name;
    AcGeMatrix3d matrix;
    AcGePoint3d input;
    AcGePoint3d expected;
};

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, MovesThePointAndTheInverseMovesItBack) {
    const TransformCase& c = GetParam();
    AcGePoint3d moved = c.matrix * c.input;
    expectNear(moved, c.expected);
    // The inverse is applied to the computed point, not to the expected one, so this checks the
    // round trip by itself.
    expectNear(c.matrix.inverse() * moved, c.input);
}

const AcGeVector3d kZ = AcGeVector3d::kZAxis;

// The two product cases differ only in order: (1, 0) is turned to (0, 1) and moved to (10, 1), or
// moved to (11, 0) and turned to (0, 11). A block transform scales, turns, then moves: (1, 0) goes
// to (2, 0), (0, 2) and (100, 52). A third of a turn about (3, 3, 3) carries x onto y, but only if
// the axis is normalised first. In alignCoordSys one unit along the source x axis becomes one unit
// along the target's, which is world y, from (5, 5). For a normal of -z the plane's x axis is
// world -x.
INSTANTIATE_TEST_SUITE_P(
    Matrices, TransformTest,
    ::testing::Values(
        TransformCase{"translation", AcGeMatrix3d::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
        TransformCase{"quarterTurnAboutOrigin", AcGeMatrix3d::rotation(kPi / 2, kZ), {1, 0, 5}, {0, 1, 5}},
        TransformCase{"quarterTurnAboutPoint", AcGeMatrix3d::rotation(kPi / 2, kZ, {10, 10, 0}),
                      {11, 10, 0}, {10, 11, 0}},
        TransformCase{"halfTurnAboutPoint", AcGeMatrix3d::rotation(kPi, kZ, {5, 0, 0}), {7, 1, 2}, {3, -1, 2}},
        TransformCase{"turnAboutXAxis", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis), {0, 1, 0},
                      {0, 0, 1}},
        TransformCase{"turnAboutUnnormalisedAxis", AcGeMatrix3d::rotation(2 * kPi / 3, {3, 3, 3}), {1, 0, 0},
                      {0, 1, 0}},
        TransformCase{"negativeTurn", AcGeMatrix3d::rotation(-kPi / 2, kZ, {1, 1, 0}), {1, 2, 0}, {2, 1, 0}},
        TransformCase{"uniformScaleAboutPoint", AcGeMatrix3d::scaling(2.0, {1, 1, 1}), {2, 3, 1}, {3, 5, 1}},
        TransformCase{"axisScaleAboutPoint", AcGeMatrix3d::scaling(AcGeScale3d(2, 3, 4), {1, 0, 0}),
                      {2, 1, 1}, {3, 3, 4}},
        TransformCase{"pointMirror", AcGeMatrix3d::mirroring(AcGePoint3d(1, 2, 3)), {2, 2, 2}, {0, 2, 4}},
        TransformCase{"productAppliesRightFirst",
                      AcGeMatrix3d::translation({10, 0, 0}) * AcGeMatrix3d::rotation(kPi / 2, kZ), {1, 0, 0},
                      {10, 1, 0}},
        TransformCase{"productOtherOrder",
                      AcGeMatrix3d::rotation(kPi / 2, kZ) * AcGeMatrix3d::translation({10, 0, 0}), {1, 0, 0},
                      {0, 11, 0}},
        TransformCase{"blockTransform",
                      AcGeMatrix3d::translation({100, 50, 0}) * AcGeMatrix3d::rotation(kPi / 2, kZ) *
                          AcGeMatrix3d::scaling(AcGeScale3d(2, 2, 2)),
                      {1, 0, 0}, {100, 52, 0}},
        TransformCase{"alignCoordSys",
                      AcGeMatrix3d::alignCoordSys({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 0},
                                                  {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}),
                      {1, 0, 0}, {5, 6, 0}},
        TransformCase{"planeToWorldOfNegativeZ", AcGeMatrix3d::planeToWorld({0, 0, -1}), {1, 0, 0},
                      {-1, 0, 0}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST(Matrix, ProductsWithInverseAndIdentity) {
    AcGeMatrix3d m = AcGeMatrix3d::translation({3, -2, 7}) * AcGeMatrix3d::rotation(0.7, {1, 2, 3}, {4, 5, 6}) *
                     AcGeMatrix3d::scaling(AcGeScale3d(2, 3, 0.5));
    EXPECT_TRUE((m * m.inverse()).isEqualTo(AcGeMatrix3d::kIdentity));
    EXPECT_TRUE((m.inverse() * m).isEqualTo(AcGeMatrix3d::kIdentity));
    // Exact equality here: multiplying by the identity must not change a single bit, while
    // products with the inverse are compared within tolerance.
    EXPECT_TRUE((m * AcGeMatrix3d::kIdentity) == m);
    AcGeMatrix3d pre = m, post = m;
    AcGeMatrix3d t = AcGeMatrix3d::translation({1, 0, 0});
    // preMultBy puts the argument on the left, so it acts after m; postMultBy puts it on the
    // right, so it acts before.
    pre.preMultBy(t);
    post.postMultBy(t);
    EXPECT_TRUE(pre.isEqualTo(t * m));
    EXPECT_TRUE(post.isEqualTo(m * t));
    // Moves and turns have determinant 1, so only the scale counts: 2 * 3 * 0.5 = 3.
    EXPECT_NEAR(m.det(), 3.0, 1e-9);
}

TEST(Matrix, SingularMatrixHasNoInverse) {
    // Scaling z by 0 flattens space, and the lost height cannot be restored.
    AcGeMatrix3d flat = AcGeMatrix3d::scaling(AcGeScale3d(1, 1, 0));
    AcGeMatrix3d result = AcGeMatrix3d::translation({1, 1, 1});
    EXPECT_FALSE(flat.inverse(result));
    EXPECT_TRUE(flat.isSingular());
    // The form that returns a matrix answers a singular one with the identity. A caller that must
    // tell the two apart needs the bool form or isSingular().
    EXPECT_TRUE(flat.inverse() == AcGeMatrix3d::kIdentity);
}

TEST(Matrix, VectorsIgnoreTranslation) {
    // Turning about (10, 10, 0) includes a translation: the point (1, 0, 0) would land on (20, 1,
    // 0), but the vector only turns.
    AcGeMatrix3d m = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, {10, 10, 0});
    AcGeVector3d v = m * AcGeVector3d(1, 0, 0);
    EXPECT_TRUE(v.isEqualTo({0, 1, 0}));
}

TEST(Matrix, RotationIsUniScaledOrthoAndScaleIsExtracted) {
    AcGeMatrix3d m = AcGeMatrix3d::rotation(0.3, {0, 1, 1}) * AcGeMatrix3d::scaling(2.5);
    EXPECT_TRUE(m.isUniScaledOrtho());
    EXPECT_NEAR(m.scale(), 2.5, 1e-12);
    AcGeScale3d s;
    // The scale acts first, so the columns of the product keep the lengths 2, 3 and 4 after the
    // turn, and these are the factors to recover.
    s.extractScale(AcGeMatrix3d::rotation(1, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(AcGeScale3d(2, 3, 4)));
    EXPECT_TRUE(s.isEqualTo(AcGeScale3d(2, 3, 4)));
    // The axes stay perpendicular here, but one is longer than the others, which already rules out
    // a uniform scale.
    EXPECT_FALSE(AcGeMatrix3d::scaling(AcGeScale3d(1, 2, 1)).isUniScaledOrtho());
}

TEST(Matrix, PlaneToWorldIsOrthonormalWithTheNormalAsZ) {
    // The normals include one almost on the z axis and one of length other than 1, so the choice
    // of the x axis and the normalising are both exercised.
    for (AcGeVector3d n : {AcGeVector3d(0, 0, 1), AcGeVector3d(1, 2, 3), AcGeVector3d(0.001, 0, 1),
                           AcGeVector3d(1, 0, 0)}) {
        AcGeMatrix3d m = AcGeMatrix3d::planeToWorld(n);
        AcGePoint3d o;
        AcGeVector3d x, y, z;
        m.getCoordSystem(o, x, y, z);
        EXPECT_TRUE(z.isEqualTo(n.normal()));
        EXPECT_TRUE(x.isPerpendicularTo(z) && y.isPerpendicularTo(z) && x.isPerpendicularTo(y));
        // The triple product is +1 for a right-handed frame; -1 would mean that the plane's axes
        // are mirrored.
        EXPECT_NEAR(x.crossProduct(y).dotProduct(z), 1.0, 1e-12);
        EXPECT_TRUE((AcGeMatrix3d::worldToPlane(n) * m).isEqualTo(AcGeMatrix3d::kIdentity));
    }
}

struct AngleCase {
    AcGeVector2d vector;
    double angle;
};

TEST(Vector, PlanAngleLiesInZeroToTwoPi) {
    // For (1, -1e-300) the angle is a hair below zero, and adding 2 pi rounds to exactly 2 pi,
    // outside the half-open range, so it must come out as 0. The zero vector has angle 0 by
    // convention.
    const AngleCase cases[] = {{{1, 0}, 0.0},          {{0, 1}, kPi / 2},   {{-1, 0}, kPi},
                               {{0, -1}, 3 * kPi / 2}, {{1, -1e-300}, 0.0}, {{0, 0}, 0.0},
                               {{1, 1}, kPi / 4}};
    for (const AngleCase& c : cases) {
        double a = c.vector.angle();
        EXPECT_NEAR(a, c.angle, 1e-12) << c.vector.x << "," << c.vector.y;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kPi);
    }
}

TEST(Vector, AnglesBetweenVectors) {
    EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d::kYAxis), kPi / 2, 1e-12);
    // Without a reference axis the angle is unsigned and at most pi: a direction just past the
    // half turn gives pi - 1e-9, hence the wider tolerance.
    EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo({-1, -1e-9, 0}), kPi, 1e-8);
    // With a reference axis the turn is counted counterclockwise about it. Seen from -z, going
    // from x to y takes three quarters of a turn.
    EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d::kYAxis, -AcGeVector3d::kZAxis), 3 * kPi / 2, 1e-12);
    // The 2D form is unsigned as well: pi / 2, not 3 pi / 2.
    EXPECT_NEAR(AcGeVector2d(1, 0).angleTo({0, -1}), kPi / 2, 1e-12);
    AcGeVector3d v(1, 0, 0);
    v.rotateBy(kPi / 2, AcGeVector3d::kZAxis);
    EXPECT_TRUE(v.isEqualTo(AcGeVector3d::kYAxis));
    AcGeVector2d w(2, 0);
    w.rotateBy(kPi);
    EXPECT_TRUE(w.isEqualTo({-2, 0}));
}

TEST(Vector, NormalsAndRelations) {
    EXPECT_TRUE(AcGeVector3d(3, 4, 0).normal().isEqualTo({0.6, 0.8, 0}));
    // Normalising a zero vector leaves it zero instead of dividing by its length.
    EXPECT_TRUE(AcGeVector3d().normal().isZeroLength());
    EXPECT_TRUE(AcGeVector3d(1, 2, 3).crossProduct({4, 5, 6}).isEqualTo({-3, 6, -3}));
    EXPECT_TRUE(AcGeVector3d(1, 1, 0).isParallelTo({-2, -2, 0}));
    // Opposite vectors are parallel but not codirectional, and a zero vector is parallel to
    // nothing.
    EXPECT_FALSE(AcGeVector3d(1, 1, 0).isCodirectionalTo({-2, -2, 0}));
    EXPECT_TRUE(AcGeVector3d(1, 1, 0).isPerpendicularTo({-1, 1, 0}));
    EXPECT_FALSE(AcGeVector3d().isParallelTo(AcGeVector3d::kXAxis));
}

TEST(Point, ToleranceComparesDistances) {
    AcGeTol loose;
    loose.setEqualPoint(0.01);
    // The points are 0.005 apart: within the loose tolerance of 0.01, but not within the default
    // one, which still accepts 1e-11.
    EXPECT_TRUE(AcGePoint3d(1, 1, 1).isEqualTo({1.005, 1, 1}, loose));
    EXPECT_FALSE(AcGePoint3d(1, 1, 1).isEqualTo({1.005, 1, 1}));
    EXPECT_TRUE(AcGePoint2d(1, 1).isEqualTo({1, 1 + 1e-11}));
    EXPECT_DOUBLE_EQ(AcGePoint3d(1, 2, 3).distanceTo({4, 6, 3}), 5.0);
    EXPECT_EQ(AcGePoint3d(1, 2, 3).convert2d(), AcGePoint2d(1, 2));
    EXPECT_EQ(AcGePoint2d(1, 2).convert3d(), AcGePoint3d(1, 2, 0));
    AcGePoint2d p(2, 1);
    // About (1, 1) the offset (1, 0) turns to (0, 1), giving (1, 2).
    p.rotateBy(kPi / 2, {1, 1});
    EXPECT_TRUE(p.isEqualTo({1, 2}));
}

TEST(Array, HostArrayOperations) {
    AcGePoint3dArray points;
    EXPECT_TRUE(points.isEmpty());
    // append returns the index of the new item.
    EXPECT_EQ(points.append({1, 0, 0}), 0);
    EXPECT_EQ(points.append({3, 0, 0}), 1);
    points.insertAt(1, {2, 0, 0});
    ASSERT_EQ(points.length(), 3);
    EXPECT_EQ(points[1].x, 2);
    points.setAt(0, {0, 0, 0});
    points.removeAt(2);
    EXPECT_EQ(points.logicalLength(), 2);
    EXPECT_EQ(points.last().x, 2);
    // Growing the length fills the new places with default points, here the origin.
    points.setLogicalLength(4);
    EXPECT_EQ(points.at(3), AcGePoint3d::kOrigin);
    int index = -1;
    EXPECT_TRUE(points.find({2, 0, 0}, index));
    EXPECT_EQ(index, 1);
    // With four items, 4 is the first index that at() must refuse.
    EXPECT_THROW(points.at(4), std::out_of_range);
    EXPECT_THROW(points.insertAt(6, {}), std::out_of_range);
    AcGeDoubleArray empty;
    EXPECT_THROW(empty.removeLast(), std::out_of_range);
}

// Inserts and removals anywhere (the front and the back most of all, as the outlines do them),
// with reserved room and without, against a plain vector doing the same.
TEST(Array, InsertsAndRemovalsAnywhereKeepTheOrder) {
    // One run starts without reserved room and one with room for 300. The seed is fixed for each,
    // so a failure repeats at the same step.
    for (int reserve : {0, 300}) {
        AcGeIntArray array(reserve);
        std::vector<int> expected;
        std::mt19937 random(7 + reserve);
        for (int step = 0; step < 3000; ++step) {
            const int n = array.length();
            const int kind = static_cast<int>(random() % 10);
            // Seven kinds in ten insert and three remove, so the array grows by about 0.4 items a
            // step, to some 1200 and well past the reserve. An empty array takes this branch
            // whatever the kind, which keeps the removals below from running on nothing and
            // random() % n from dividing by zero.
            if (kind < 3 || n == 0) {
                array.insertAt(0, step);
                expected.insert(expected.begin(), step);
            } else if (kind < 5) {
                array.append(step);
                expected.push_back(step);
            } else if (kind < 7) {
                // n + 1 choices, because inserting at the length itself is allowed and appends.
                const int at = static_cast<int>(random() % (n + 1));
                array.insertAt(at, step);
                expected.insert(expected.begin() + at, step);
            } else if (kind < 8) {
                array.removeFirst();
                expected.erase(expected.begin());
            } else {
                const int at = static_cast<int>(random() % n);
                array.removeAt(at);
                expected.erase(expected.begin() + at);
            }
            ASSERT_EQ(array.length(), static_cast<int>(expected.size())) << step;
        }
        // Given both ends of both ranges, std::equal compares the lengths too.
        EXPECT_TRUE(std::equal(array.begin(), array.end(), expected.begin(), expected.end()));
        // An item of the array itself, inserted where the items move to make room (a fresh
        // array has no room in front, a used one may have).
        array.insertAt(0, array[0]);
        expected.insert(expected.begin(), expected[0]);
        // The last item moves up by one place during this insertion, so its value has to be taken
        // before the move.
        array.insertAt(1, array[array.length() - 1]);
        expected.insert(expected.begin() + 1, expected.back());
        EXPECT_TRUE(std::equal(array.begin(), array.end(), expected.begin(), expected.end()));
        AcGeIntArray copy = array;
        copy.insertAt(0, -1);
        copy.removeFirst();
        // Equality must depend on the items alone, not on where the front insertion and removal
        // left them in storage.
        EXPECT_TRUE(copy == array);
    }
    AcGeIntArray fresh;
    for (int i = 1; i <= 3; ++i) fresh.append(i);
    // From 1, 2, 3 this makes 3, 1, 2, 3. Reading the third place after the shift would insert 2
    // instead.
    fresh.insertAt(0, fresh[2]);
    EXPECT_EQ(fresh[0], 3);
    EXPECT_EQ(fresh[1], 1);
}
}  // namespace
