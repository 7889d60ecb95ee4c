/*
 * Turns a grid of values into contour lines in two steps. The tracer takes each grid point with
 * each level and links the level's crossings on two edges of a cell into a short segment;
 * joinContourSegments then chains the segments wherever their ends coincide bit for bit. That
 * exact match works only because crossing computes an edge's point the same way from either end.
 * Grid points with negative values take no part.
 */
#include "photometrics/contours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

namespace {

constexpr double kEndClearance = 1e-6;  // of the edge, from either of its points

class Tracer {
  public:
    Tracer(const ContourGrid& grid, std::vector<ContourSegment>& out) : grid_(grid), out_(out) {}

    void setLevel(double level) {
        level_ = level;
        // The next larger double. With level 5, a grid value of 5 is read as slightly more than 5,
        // so no value equals the level and each end of an edge is plainly below or above it.
        above_ = std::nextafter(level, std::numeric_limits<double>::infinity());
    }
    // The value as the rules see it: one equal to the level lies just above it.
    double v(int i, int j) const {
        const double value = grid_.at(i, j).value;
        return value == level_ ? above_ : value;
    }
    // The crossing of the level on the edge between two grid points, from the lower-numbered one.
    bool crossing(int i1, int j1, int i2, int j2, AcGePoint2d& p) const {
        // Both cells that share an edge must get identical bits, or joinContourSegments would not
        // see the two ends as one point; a fixed order of the points rules out rounding
        // differences.
        if (i2 < i1 || (i2 == i1 && j2 < j1)) {
            std::swap(i1, i2);
            std::swap(j1, j2);
        }
        const double va = v(i1, j1), vb = v(i2, j2);
        if (va == vb)
            return false;
        if (!((va < level_ && level_ <= vb) || (vb < level_ && level_ <= va)))
            return false;
        // t runs from b to a. With va = 2, vb = 6 and level 3, t = -3 / -4 = 0.75, so the point
        // lies a quarter of the way from a to b. The clamp keeps it off the grid points, where
        // crossings of different edges would coincide.
        const double t = std::clamp((level_ - vb) / (va - vb), kEndClearance, 1.0 - kEndClearance);
        const PhotometricPoint& a = grid_.at(i1, j1);
        const PhotometricPoint& b = grid_.at(i2, j2);
        p = AcGePoint2d(b.x + t * (a.x - b.x), b.y + t * (a.y - b.y));
        return true;
    }
    void add(const AcGePoint2d& p1, int i1, int j1, int i2, int j2) {
        AcGePoint2d p2;
        if (crossing(i1, j1, i2, j2, p2))
            out_.push_back({p2, p1});
    }

    void tracePoint(int i, int j) {
        // A cell has six pairs of edges, and each pair has one add call below, so a segment is not
        // found twice. The pair that meets in (i + 1, j + 1) is found from (i, j + 1), which looks
        // back at the cell on its j - 1 side.
        const int nRows = grid_.rows, nCols = grid_.cols;
        const double L = level_;
        const double vA = v(i, j);
        AcGePoint2d p1;
        if (i < nRows - 1) {
            const double vB = v(i + 1, j);
            if (vB >= 0 && crossing(i, j, i + 1, j, p1)) {
                if (j < nCols - 1) {
                    const double vC = v(i, j + 1), vD = v(i + 1, j + 1);
                    if (((vA < vB && vC < vD) || (vA > vB && vC > vD)) && vC >= 0 && vD >= 0)
                        add(p1, i, j + 1, i + 1, j + 1);
                    // A corner above its neighbours is cut off without a further test, a low one
                    // only if the opposite corner is above the level. Where high and low corners
                    // face each other diagonally, this separates the high ones and keeps the two
                    // possible pairings from mixing.
                    if (((vA < vB && vD < vB) || (vA > vB && vD > vB && vC > L)) && vB >= 0 &&
                        vD >= 0)
                        add(p1, i + 1, j, i + 1, j + 1);
                }
                if (j > 0) {
                    // A negative opposite corner does not hold this segment back; only the three
                    // corners that its two edges touch must not be negative.
                    const double vE = v(i + 1, j - 1), vF = v(i, j - 1);
                    if (((vA < vB && vE < vB) || (vA > vB && vE > vB && (vF > L || vF < 0))) &&
                        vB >= 0 && vE >= 0)
                        add(p1, i + 1, j, i + 1, j - 1);
                }
            }
        }
        if (j < nCols - 1 && i < nRows - 1) {
            const double vB = v(i, j + 1);
            if (vB >= 0 && crossing(i, j, i, j + 1, p1)) {
                const double vD = v(i + 1, j + 1), vE = v(i + 1, j);
                if (((vA < vB && vD < vB) || (vA > vB && vD > vB && (vE > L || vE < 0))) &&
                    vB >= 0 && vD >= 0)
                    add(p1, i, j + 1, i + 1, j + 1);
                if (((vA < vB && vE < vD) || (vA > vB && vE > vD)) && vE >= 0 && vD >= 0)
                    add(p1, i + 1, j, i + 1, j + 1);
                if (((vE < vA && vB < vA) || (vE > vA && vB > vA && (vD > L || vD < 0))) &&
                    vE >= 0 && vA >= 0)
                    add(p1, i + 1, j, i, j);
            }
        }
    }

  private:
    const ContourGrid& grid_;
    std::vector<ContourSegment>& out_;
    double level_ = 0.0;
    double above_ = 0.0;
};

struct PointKey {
    std::uint64_t x, y;
    bool operator==(const PointKey&) const = default;
};
struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const {
        return std::hash<std::uint64_t>()(k.x * 0x9E3779B97F4A7C15ull ^ k.y);
    }
};
PointKey keyOf(const AcGePoint2d& p) {
    PointKey k;
    const double x = p.x == 0.0 ? 0.0 : p.x, y = p.y == 0.0 ? 0.0 : p.y;  // -0 and 0 alike
    std::memcpy(&k.x, &x, sizeof x);
    std::memcpy(&k.y, &y, sizeof y);
    return k;
}

}  // namespace

std::vector<ContourSegment> traceContourSegments(const ContourGrid& grid,
                                                 const std::vector<double>& levels,
                                                 void (*progress)()) {
    std::vector<ContourSegment> segments;
    if (grid.rows <= 0 || grid.cols <= 0 ||
        grid.points.size() !=
            static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols))
        return segments;
    Tracer tracer(grid, segments);
    for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.cols; ++j) {
            if (progress)
                progress();
            if (grid.at(i, j).value < 0)
                continue;
            for (double level : levels) {
                if (progress)
                    progress();
                tracer.setLevel(level);
                tracer.tracePoint(i, j);
            }
        }
    return segments;
}

std::vector<std::vector<AcGePoint2d>> joinContourSegments(
    const std::vector<ContourSegment>& segments) {
    const int n = static_cast<int>(segments.size());
    std::vector<std::deque<AcGePoint2d>> lines(n);
    std::vector<bool> alive(n, true);
    // The lines that have an end at each point (a line's two ends may be one point).
    std::unordered_map<PointKey, std::vector<int>, PointKeyHash> ends;
    ends.reserve(static_cast<std::size_t>(n) * 2);
    for (int k = 0; k < n; ++k) {
        lines[k] = {segments[k].start, segments[k].end};
        ends[keyOf(segments[k].start)].push_back(k);
        ends[keyOf(segments[k].end)].push_back(k);
    }
    auto unlink = [&](const AcGePoint2d& p, int line) {
        auto it = ends.find(keyOf(p));
        if (it == ends.end())
            return;
        auto& owners = it->second;
        // Removes one entry only: a closed line is listed twice at its point and is unlinked once
        // for each end.
        auto pos = std::find(owners.begin(), owners.end(), line);
        if (pos != owners.end())
            owners.erase(pos);
    };
    auto lowestOther = [&](const AcGePoint2d& p, int self, int best) {
        auto it = ends.find(keyOf(p));
        if (it == ends.end())
            return best;
        for (int owner : it->second)
            if (owner != self && alive[owner] && (best < 0 || owner < best))
                best = owner;
        return best;
    };

    std::vector<std::vector<AcGePoint2d>> result;
    for (int a = 0; a < n; ++a) {
        if (!alive[a])
            continue;
        std::deque<AcGePoint2d>& A = lines[a];
        for (;;) {
            const int b = lowestOther(A.back(), a, lowestOther(A.front(), a, -1));
            if (b < 0)
                break;
            std::deque<AcGePoint2d>& B = lines[b];
            const PointKey aStart = keyOf(A.front()), aEnd = keyOf(A.back());
            const PointKey bStart = keyOf(B.front()), bEnd = keyOf(B.back());
            unlink(B.front(), b);
            unlink(B.back(), b);
            // B[0] is the shared point and is skipped. A = p, q and B = p, r become r, p, q; only
            // A's front has moved, so only that end is indexed anew.
            if (aStart == bStart) {
                unlink(A.front(), a);
                for (std::size_t k = 1; k < B.size(); ++k) A.push_front(B[k]);
                ends[keyOf(A.front())].push_back(a);
            } else if (aEnd == bStart) {
                unlink(A.back(), a);
                for (std::size_t k = 1; k < B.size(); ++k) A.push_back(B[k]);
                ends[keyOf(A.back())].push_back(a);
            } else if (aStart == bEnd) {
                unlink(A.front(), a);
                // With three points in B this visits 1 and then 0: the last point is the shared
                // one, and the test comes before the decrement, so the loop ends after B[0].
                for (std::size_t k = B.size() - 1; k-- > 0;) A.push_front(B[k]);
                ends[keyOf(A.front())].push_back(a);
            } else {
                unlink(A.back(), a);
                for (std::size_t k = B.size() - 1; k-- > 0;) A.push_back(B[k]);
                ends[keyOf(A.back())].push_back(a);
            }
            alive[b] = false;
            B.clear();
        }
        // No other living line shares an end with this one any more, and merging makes no new
        // ends, so later lines cannot reach it. A closed contour repeats its first point at the
        // end.
        result.emplace_back(A.begin(), A.end());
    }
    return result;
}
