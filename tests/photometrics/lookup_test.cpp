// Symmetry classes and the folding of directions into a candela table.
#include <gtest/gtest.h>

#include "photometrics/photometric_calc.h"
#include "tables.h"

namespace {

// A value that tells every (h, v) pair of a table apart, linear in both so that interpolation
// reproduces it exactly.
double tell(double h, double v) {
    return 10000.0 + 10.0 * h + v;
}

struct FoldCase {
    const char* name;
    int type;
    double vFirst, vLast, hFirst, hLast;
    int symmetry;
    double V, H;              // the direction asked for
    double expectV, expectH;  // the table direction whose value it gets; NAN for 0
};

class Fold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Fold, ReadsTheMirroredDirection) {
    const FoldCase& c = GetParam();
    const PhotometricData data = makeTable(
        c.type, angleRange(c.vFirst, c.vLast, 5),
        c.hFirst == c.hLast ? std::vector<double>{c.hFirst} : angleRange(c.hFirst, c.hLast, 5),
        tell);
    EXPECT_EQ(classifyCandelaSymmetry(data), c.symmetry);
    const double expected =
        std::isnan(c.expectV)
            ? 0.0
            : (data.horizontalCount == 1 ? tell(c.hFirst, c.expectV) : tell(c.expectH, c.expectV));
    EXPECT_NEAR(lookupCandela(c.V, c.H, data), expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, Fold,
    ::testing::Values(FoldCase{"C0IgnoresH", 1, 0, 90, 0, 0, 0, 42.5, 237, 42.5, 0},
                      FoldCase{"C1At135", 1, 0, 180, 0, 90, 1, 30, 135, 30, 45},
                      FoldCase{"C1At200", 1, 0, 180, 0, 90, 1, 30, 200, 30, 20},
                      FoldCase{"C1At330", 1, 0, 180, 0, 90, 1, 30, 330, 30, 30},
                      FoldCase{"C2At300", 1, 0, 180, 0, 180, 2, 60, 300, 60, 60},
                      FoldCase{"C3Full", 1, 0, 180, 0, 360, 3, 60, 300, 60, 300},
                      FoldCase{"C3BeyondLastExtrapolates", 1, 0, 180, 0, 350, 3, 60, 355, 60, 355},
                      FoldCase{"C4At30", 1, 0, 180, 90, 270, 4, 20, 30, 20, 150},
                      FoldCase{"C4At300", 1, 0, 180, 90, 270, 4, 20, 300, 20, 240},
                      FoldCase{"C4At90", 1, 0, 180, 90, 270, 4, 20, 90, 20, 90},
                      FoldCase{"CAboveTableIsZero", 1, 0, 90, 0, 0, 0, 95, 0, NAN, NAN},
                      FoldCase{"CExactAngleKeepsItsRow", 1, 0, 90, 0, 0, 0, 45, 0, 45, 0},
                      FoldCase{"B5At60", 2, -90, 90, 0, 90, 5, -20, 60, -20, 60},
                      FoldCase{"B5At120", 2, -90, 90, 0, 90, 5, -20, 120, 20, 60},
                      FoldCase{"B5LateralMirror", 2, -90, 90, 0, 90, 5, -20, 310, -20, 50},
                      FoldCase{"B6Negative", 2, -90, 90, -90, 90, 6, 35, 300, 35, -60},
                      FoldCase{"B6Back", 2, -90, 90, -90, 90, 6, 35, 200, -35, 20},
                      FoldCase{"B7MirrorsNegativeV", 2, 0, 90, 0, 90, 7, -25, 40, 25, 40},
                      FoldCase{"B7LateralMirror", 2, 0, 90, 0, 90, 7, 25, 320, 25, 40},
                      FoldCase{"A8FromZeroMirrorsV", 3, 0, 90, -90, 90, 8, -30, 300, 30, -60},
                      FoldCase{"B8FromZeroMirrorsH", 2, -90, 60, 0, 90, 8, -30, 300, -30, 60},
                      FoldCase{"B8General", 2, -90, 60, -90, 90, 8, -30, 300, -30, -60},
                      FoldCase{"B8BeyondTableIsZero", 2, -90, 60, -90, 90, 8, 75, 10, NAN, NAN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lookup, InterpolatesBetweenAnglesAndNotBeyond) {
    // 0..90 by 10, values tell(h, v): the midpoint of a cell is the mean of its corners.
    const PhotometricData data = makeTable(1, angleRange(0, 90, 10), angleRange(0, 90, 10),
                                           [](double h, double v) { return h * v; });
    EXPECT_NEAR(lookupCandela(15, 25, data), (20 * 10 + 30 * 10 + 20 * 20 + 30 * 20) / 4.0, 1e-9);
    EXPECT_EQ(lookupCandela(-0.001, 25, data), 0.0);
    EXPECT_EQ(lookupCandela(90.001, 25, data), 0.0);
}

// Beyond the last horizontal angle the last two angles extrapolate, down to 0 and not below;
// below the first horizontal angle there is nothing. Evenly and unevenly spaced tables alike.
TEST(Lookup, BeyondTheLastHorizontalAngleExtrapolatesNeverBelowZero) {
    struct Case {
        const char* name;
        std::vector<double> horizontal;
        double H, expected;
    };
    // 1000 - 3 h: 100 at 300 and 280 at 240 (and at 120 of the uneven table's last step).
    const std::vector<Case> cases{
        {"EvenBeyond", {0, 60, 120, 180, 240, 300}, 330, 10},
        {"EvenFarBeyond", {0, 60, 120, 180, 240, 300}, 355, 0},
        {"EvenAtLast", {0, 60, 120, 180, 240, 300}, 300, 100},
        {"UnevenBeyond", {0, 45, 240, 300}, 330, 10},
        {"UnevenFarBeyond", {0, 45, 240, 300}, 359, 0},
        {"BelowFirst", {120, 180, 270}, 100, 0},
    };
    for (const Case& c : cases) {
        const PhotometricData data = makeTable(1, angleRange(0, 90, 10), c.horizontal,
                                               [](double h, double) { return 1000 - 3 * h; });
        EXPECT_NEAR(lookupCandela(20, c.H, data), c.expected, 1e-9) << c.name;
    }
}

TEST(Lookup, TablesThatDoNotHoldTheirCountsGiveZero) {
    PhotometricData data =
        makeTable(1, angleRange(0, 90, 10), {0.0}, [](double, double) { return 5.0; });
    EXPECT_EQ(lookupCandela(10, 0, data), 5.0);
    PhotometricData empty = data;
    empty.verticalCount = 0;
    EXPECT_EQ(lookupCandela(10, 0, empty), 0.0);
    PhotometricData shortRows = data;
    shortRows.candela.pop_back();
    EXPECT_EQ(lookupCandela(10, 0, shortRows), 0.0);
}

}  // namespace
