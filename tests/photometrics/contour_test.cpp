// Contour tracing and joining on random grids, levels equal to grid values included.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "photometrics/contours.h"

namespace {

ContourGrid randomGrid(std::mt19937& random, int rows, int cols, double holeShare) {
    std::uniform_int_distribution<int> value(0, 4);
    std::uniform_real_distribution<double> unit(0, 1);
    ContourGrid grid;
    grid.rows = rows;
    grid.cols = cols;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            grid.points.push_back(
                {12.0 * i, 12.0 * j, 0.0, unit(random) < holeShare ? -1.0 : value(random)});
    return grid;
}

using Key = std::pair<double, double>;
Key key(const AcGePoint2d& p) {
    return {p.x, p.y};
}

// Every crossing of an edge by the level (a value equal to the level counts as above it) is the
// end of two segments inside the grid and of one on its border; segments end nowhere else and
// none has zero length.
TEST(ContourTrace, EveryInteriorCrossingJoinsTwoSegments) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 400; ++trial) {
        const int rows = 2 + trial % 6, cols = 2 + (trial / 6) % 6;
        const ContourGrid grid = randomGrid(random, rows, cols, 0.0);
        const double level = 1 + trial % 3;  // equal to many grid values
        auto above = [&](int i, int j) { return grid.at(i, j).value >= level; };
        int interior = 0, border = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                if (i + 1 < rows && above(i, j) != above(i + 1, j))
                    (j == 0 || j == cols - 1 ? border : interior)++;
                if (j + 1 < cols && above(i, j) != above(i, j + 1))
                    (i == 0 || i == rows - 1 ? border : interior)++;
            }
        std::map<Key, int> ends;
        for (const ContourSegment& s : traceContourSegments(grid, {level})) {
            ASSERT_FALSE(s.start == s.end) << "trial " << trial;
            ++ends[key(s.start)];
            ++ends[key(s.end)];
        }
        int twos = 0, ones = 0;
        for (const auto& [point, count] : ends) {
            ASSERT_LE(count, 2) << "a branch in trial " << trial;
            (count == 2 ? twos : ones)++;
        }
        EXPECT_EQ(twos, interior) << "trial " << trial;
        EXPECT_EQ(ones, border) << "trial " << trial;
    }
}

// Points without a value are holes: no segment ends on an edge that touches one, and the lines
// stay clean.
TEST(ContourTrace, HolesStartAndEndNothing) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 300; ++trial) {
        const ContourGrid grid = randomGrid(random, 3 + trial % 5, 3 + trial % 4, 0.2);
        std::map<Key, int> ends;
        for (const ContourSegment& s : traceContourSegments(grid, {1, 2, 3, 2.5})) {
            ASSERT_FALSE(s.start == s.end);
            for (const AcGePoint2d& p : {s.start, s.end}) {
                ++ends[key(p)];
                // The edge the point lies on: a grid line in x or in y, between two valued points.
                const double fi = p.x / 12.0, fj = p.y / 12.0;
                const int i = static_cast<int>(std::floor(fi)),
                          j = static_cast<int>(std::floor(fj));
                const bool onRow = fi == std::floor(fi);
                const double a = grid.at(i, j).value;
                const double b = onRow ? grid.at(i, j + 1).value : grid.at(i + 1, j).value;
                EXPECT_TRUE(a >= 0 && b >= 0) << "trial " << trial;
            }
        }
        for (const auto& [point, count] : ends) ASSERT_LE(count, 2) << "trial " << trial;
    }
}

TEST(ContourTrace, EqualValuesNeverCross) {
    ContourGrid grid{2, 2, {{0, 0, 0, 3}, {0, 12, 0, 3}, {12, 0, 0, 3}, {12, 12, 0, 3}}};
    EXPECT_TRUE(traceContourSegments(grid, {3, 2, 4}).empty());
}

// The joining as first written: a quadratic scan over the whole array after every join.
std::vector<std::vector<AcGePoint2d>> joinByScanning(const std::vector<ContourSegment>& segments) {
    std::vector<std::vector<AcGePoint2d>> lines;
    for (const ContourSegment& s : segments) lines.push_back({s.start, s.end});
    for (std::size_t a = 0; a < lines.size(); ++a) {
        for (std::size_t b = 0; b < lines.size();) {
            if (b == a) {
                ++b;
                continue;
            }
            std::vector<AcGePoint2d>& A = lines[a];
            const std::vector<AcGePoint2d> B = lines[b];
            const std::size_t n = B.size();
            if (A.front() == B.front()) {
                for (std::size_t k = 1; k < n; ++k) A.insert(A.begin(), B[k]);
            } else if (A.back() == B.front()) {
                for (std::size_t k = 1; k < n; ++k) A.push_back(B[k]);
            } else if (A.front() == B.back()) {
                for (std::size_t k = n - 1; k-- > 0;) A.insert(A.begin(), B[k]);
            } else if (A.back() == B.back()) {
                for (std::size_t k = n - 1; k-- > 0;) A.push_back(B[k]);
            } else {
                ++b;
                continue;
            }
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
            if (b < a)
                --a;
            b = 0;
        }
    }
    return lines;
}

TEST(ContourJoin, GivesTheLinesOfTheScan) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 10);
    for (int trial = 0; trial < 150; ++trial) {
        ContourGrid grid =
            randomGrid(random, 3 + trial % 9, 3 + trial % 7, trial % 3 == 0 ? 0.1 : 0.0);
        if (trial % 2)
            for (PhotometricPoint& p : grid.points) p.value = p.value < 0 ? p.value : unit(random);
        const std::vector<ContourSegment> segments =
            traceContourSegments(grid, {1, 2.5, 3, 4.2, 7});
        const auto joined = joinContourSegments(segments);
        ASSERT_EQ(joined, joinByScanning(segments)) << "trial " << trial;
        std::size_t pieces = 0;
        for (const auto& line : joined) pieces += line.size() - 1;
        EXPECT_EQ(pieces, segments.size());
    }
}

TEST(ContourJoin, ALoopAroundAPeakIsOneClosedLine) {
    ContourGrid grid{3, 3, {}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid.points.push_back({10.0 * i, 10.0 * j, 0, (i == 1 && j == 1) ? 2.0 : 1.0});
    const auto lines = joinContourSegments(traceContourSegments(grid, {1.5}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[0].front(), lines[0].back());
    for (const AcGePoint2d& p : lines[0]) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 5.0, 1e-9);
}

}  // namespace
