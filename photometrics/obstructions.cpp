/*
 * Gathers tagged polylines from the drawing into vertex lists with plan boxes, then decides
 * whether a straight light path is blocked by them. Gathering comes first: the plan takes the
 * finished list and reads nothing from the drawing afterwards. Its constructor turns the outlines
 * into edges and solids and files their indexes in a grid of plan cells. A query clips the path to
 * that grid, walks its cells in order and stops once the hits exceed what is tolerated. Marks
 * carried through the query keep an item filed in several cells from counting twice.
 */
#include "photometrics/obstructions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/entity_tags.h"
#include "host/plan_outline.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbents.h"
#include "platform/host/selection.h"

namespace {

// Releases the chain when the scope ends, so the readers below can return from any branch. It must
// not be copied, since both copies would release the same chain.
struct RbChain {
    resbuf* head = nullptr;
    ~RbChain() { acutRelRb(head); }
};

// Returns false when there is no value, when its type is not numeric, or when a real is infinite
// or not a number. In the last case value has already been overwritten, so it is usable only after
// true.
bool readElevation(AcDbObject* object, const char* key, double& value) {
    RbChain v{getXDataValue(object, key)};
    if (!v.head)
        return false;
    switch (v.head->restype) {
        case RTREAL:
            value = v.head->resval.rreal;
            return std::isfinite(value);
        case RTLONG:
            value = static_cast<double>(v.head->resval.rlong);
            return true;
        case RTSHORT:
            value = static_cast<double>(v.head->resval.rint);
            return true;
        default:
            return false;
    }
}

bool isTagged(AcDbObject* object, const CString& key) {
    RbChain v{getXDataValue(object, key)};
    return v.head && v.head->restype == RTSTR && v.head->resval.rstring &&
           CString(v.head->resval.rstring) == "YES";
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

}  // namespace

void collectObstructions(const CString& key, ObstructionList& list, int& missingElevations) {
    resbuf* filter = acutBuildList(RTDXF0, "POLYLINE", 0);
    ads_name set;
    int rc = acedSSGet("X", nullptr, nullptr, filter, set);
    // Released before the result is looked at, so that both exits are covered.
    acutRelRb(filter);
    if (rc != RTNORM)
        return;
    long length = 0;
    acedSSLength(set, &length);
    for (long i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk)
            continue;
        AcDbObjectPointer<AcDb2dPolyline> polyline(id, AcDb::kForRead);
        if (polyline.openStatus() != Acad::eOk)
            continue;
        if (!isTagged(polyline.object(), key))
            continue;
        ObstructionExtent entry;
        entry.id = id;
        // The short circuit makes a polyline count once, even when both elevations are missing.
        if (!readElevation(polyline.object(), "Z1", entry.z1) ||
            !readElevation(polyline.object(), "Z2", entry.z2)) {
            ++missingElevations;
            continue;
        }
        // The path tests need z1 <= z <= z2, so a pair stored upside down is put in order: 96 and
        // 0 become 0 and 96.
        if (entry.z1 > entry.z2)
            std::swap(entry.z1, entry.z2);
        entry.closed = polyline->isClosed();
        std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            auto* vertex = AcDb2dVertex::cast(it->entity());
            // A spline-fitted polyline draws its fitted vertices, not its control frame.
            if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex)
                continue;
            AcGePoint3d p = vertex->position();
            // The first vertex has to seed the box, because the default box runs from 1 down to 0
            // and would distort the extremes: a lone vertex at x = 5 would get minX = 1. Without
            // vertices the default stays and contains no point.
            if (entry.vertices.empty()) {
                entry.minX = entry.maxX = p.x;
                entry.minY = entry.maxY = p.y;
            } else {
                entry.minX = std::min(entry.minX, p.x);
                entry.maxX = std::max(entry.maxX, p.x);
                entry.minY = std::min(entry.minY, p.y);
                entry.maxY = std::max(entry.maxY, p.y);
            }
            entry.vertices.emplace_back(p.x, p.y);
        }
        list.push_back(std::move(entry));
    }
    acedSSFree(set);
}

// List order decides between overlapping outlines. The box test is a cheap rejection before the
// outline test, and elevations play no part.
AcDbObjectId findObstructionAtPoint(const AcGePoint2d& p, const ObstructionList& list) {
    for (const ObstructionExtent& entry : list) {
        if (!entry.closed || !entry.boxContains(p))
            continue;
        if (isInsideOutline(entry.vertices.data(), entry.vertices.size(), p))
            return entry.id;
    }
    return AcDbObjectId::kNull;
}

// The stages depend on one another: the extent and the edge count give the cell size, the cells
// must exist before anything is filed, and the marks are sized last from the final counts. Without
// edges nx_ stays 0, which a query takes to mean that nothing blocks.
ObstructionPlan::ObstructionPlan(ObstructionList list) : list_(std::move(list)) {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int k = 0; k < static_cast<int>(list_.size()); ++k) {
        const ObstructionExtent& o = list_[k];
        const std::size_t n = o.vertices.size();
        // An outline that is not all in the plan (a coordinate not a number, or infinite) is left
        // out, as its box would be.
        const bool finite = std::all_of(
            o.vertices.begin(), o.vertices.end(),
            [](const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
        // A skipped outline keeps its place in list_, so the owner indexes of the others stay
        // right.
        if (n == 0 || !finite)
            continue;
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
        for (std::size_t i = 0; i + 1 < n; ++i)
            edges_.push_back({o.vertices[i], o.vertices[i + 1], k});
        // With only two vertices the closing edge would repeat the first one and count a crossing
        // twice, and there would be no area for a face.
        if (o.closed && n > 2) {
            edges_.push_back({o.vertices[n - 1], o.vertices[0], k});
            solids_.push_back(k);
        }
    }
    if (edges_.empty() && solids_.empty())
        return;
    // About one edge per cell, at most 512 cells a side.
    const int side = std::clamp(
        static_cast<int>(std::ceil(std::sqrt(static_cast<double>(edges_.size())))), 1, 512);
    // A single wall along an axis has no extent the other way; the minimum keeps the cell sizes
    // above zero for the divisions in cellX and cellY.
    const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
    // The longer side gets all the cells and the shorter its proportion, at least one. 100 edges
    // over 200 by 100 give side = 10, nx_ = 10 and ny_ = 5.
    nx_ = w >= h ? side : std::max(1, static_cast<int>(side * w / h));
    ny_ = w >= h ? std::max(1, static_cast<int>(side * h / w)) : side;
    minX_ = minX;
    minY_ = minY;
    cellW_ = w / nx_;
    cellH_ = h / ny_;
    cellEdges_.resize(static_cast<std::size_t>(nx_) * ny_);
    cellSolids_.resize(cellEdges_.size());
    for (int e = 0; e < static_cast<int>(edges_.size()); ++e) {
        const Edge& edge = edges_[e];
        // An edge goes into each cell its box touches, not just those it crosses, so a long
        // diagonal one is met repeatedly and relies on the marks.
        file(e, std::min(edge.a.x, edge.b.x), std::max(edge.a.x, edge.b.x),
             std::min(edge.a.y, edge.b.y), std::max(edge.a.y, edge.b.y), false);
    }
    for (int s = 0; s < static_cast<int>(solids_.size()); ++s) {
        const ObstructionExtent& o = list_[solids_[s]];
        file(s, o.minX, o.maxX, o.minY, o.maxY, true);
    }
    marks_ = newMarks();
}

ObstructionPlan::Marks ObstructionPlan::newMarks() const {
    Marks marks;
    marks.edge.assign(edges_.size(), 0);
    marks.solid.assign(solids_.size(), 0);
    return marks;
}

int ObstructionPlan::cellX(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - minX_) / cellW_)), 0, nx_ - 1);
}
int ObstructionPlan::cellY(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - minY_) / cellH_)), 0, ny_ - 1);
}

void ObstructionPlan::file(int item, double minX, double maxX, double minY, double maxY,
                           bool isSolid) {
    // A box on a cell border is filed on both sides, so that a path along the border finds it.
    const double eps = 1e-9 * std::max(cellW_, cellH_);
    for (int j = cellY(minY - eps); j <= cellY(maxY + eps); ++j)
        for (int i = cellX(minX - eps); i <= cellX(maxX + eps); ++i) {
            auto& cell = isSolid ? cellSolids_[static_cast<std::size_t>(j) * nx_ + i]
                                 : cellEdges_[static_cast<std::size_t>(j) * nx_ + i];
            cell.push_back(item);
        }
}

bool ObstructionPlan::isPathObstructed(const AcGePoint3d& S, const AcGePoint3d& T,
                                       bool tolerateOne) const {
    return isPathObstructed(S, T, tolerateOne, marks_);
}

// Treats the path as S + t (T - S) with t from 0 to 1. Passing through a solid from side to side
// makes two hits, so tolerateOne lets a path through one wall but not through such a solid. The
// marks must come from newMarks of this same plan, since they are indexed by its edge and solid
// numbers.
bool ObstructionPlan::isPathObstructed(const AcGePoint3d& S, const AcGePoint3d& T,
                                       bool tolerateOne, Marks& marks) const {
    if (nx_ == 0)
        return false;
    // A path without a place in the plan (not a number, or infinite) crosses nothing.
    for (double v : {S.x, S.y, S.z, T.x, T.y, T.z})
        if (!std::isfinite(v))
            return false;
    const int allowed = tolerateOne ? 1 : 0;
    int hits = 0;
    // A new query number outdates the earlier marks without clearing the arrays. Marks start at 0,
    // so 0 cannot serve as a number: when the counter wraps round to it, the arrays are cleared
    // and counting restarts at 1.
    if (++marks.query == 0) {
        std::fill(marks.edge.begin(), marks.edge.end(), 0);
        std::fill(marks.solid.begin(), marks.solid.end(), 0);
        marks.query = 1;
    }
    const std::uint32_t query = marks.query;
    const double rx = T.x - S.x, ry = T.y - S.y, rz = T.z - S.z;

    auto testEdge = [&](int e) {
        if (marks.edge[e] == query)
            return false;
        marks.edge[e] = query;
        const Edge& edge = edges_[e];
        // The edge's ends on either side of the path line (on the line counts as left).
        const double sa = cross(rx, ry, edge.a.x - S.x, edge.a.y - S.y);
        const double sb = cross(rx, ry, edge.b.x - S.x, edge.b.y - S.y);
        if ((sa >= 0.0) == (sb >= 0.0))
            return false;
        const double qx = edge.b.x - edge.a.x, qy = edge.b.y - edge.a.y;
        const double denom = cross(rx, ry, qx, qy);
        if (denom == 0.0)
            return false;
        // The side test has shown that the path's line passes between the edge's ends, so only t
        // needs a range check. A path from (0, 0) to (10, 0) and an edge from (4, -1) to (4, 1)
        // give 8 / 20 = 0.4.
        const double t = cross(edge.a.x - S.x, edge.a.y - S.y, qx, qy) / denom;
        if (t < 0.0 || t > 1.0)
            return false;
        const ObstructionExtent& o = list_[edge.owner];
        const double z = S.z + t * rz;
        return z >= o.z1 && z <= o.z2;
    };
    auto testSolid = [&](int s) {
        if (marks.solid[s] == query)
            return 0;
        marks.solid[s] = query;
        const ObstructionExtent& o = list_[solids_[s]];
        int faceHits = 0;
        // A level path meets no face. When both elevations are equal the two faces are one, and
        // the loop stops after it so that it counts once.
        for (double z : {o.z2, o.z1}) {
            if (rz == 0.0)
                break;
            const double t = (z - S.z) / rz;
            if (t < 0.0 || t > 1.0)
                continue;
            const AcGePoint2d p(S.x + t * rx, S.y + t * ry);
            if (o.boxContains(p) && isInsideOutline(o.vertices.data(), o.vertices.size(), p))
                ++faceHits;
            if (o.z1 == o.z2)
                break;
        }
        return faceHits;
    };
    auto visit = [&](int i, int j) {
        const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
        for (int e : cellEdges_[c])
            if (testEdge(e) && ++hits > allowed)
                return true;
        for (int s : cellSolids_[c])
            if ((hits += testSolid(s)) > allowed)
                return true;
        return false;
    };

    // The plan path clipped to the grid (Liang-Barsky), then the cells it passes in order.
    const double maxX = minX_ + cellW_ * nx_, maxY = minY_ + cellH_ * ny_;
    const double slackX = 1e-9 * cellW_, slackY = 1e-9 * cellH_;
    double t0 = 0.0, t1 = 1.0;
    // Narrows [t0, t1] by one side of the grid: with p < 0 the path enters across it and t0 rises,
    // with p > 0 it leaves and t1 falls. With p = 0 it runs parallel and is kept only when it lies
    // inside.
    auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!clip(-rx, S.x - (minX_ - slackX)) || !clip(rx, (maxX + slackX) - S.x) ||
        !clip(-ry, S.y - (minY_ - slackY)) || !clip(ry, (maxY + slackY) - S.y))
        return false;
    const double x0 = S.x + t0 * rx, y0 = S.y + t0 * ry;
    int i = cellX(x0), j = cellY(y0);
    const int iEnd = cellX(S.x + t1 * rx), jEnd = cellY(S.y + t1 * ry);
    const int stepX = rx > 0 ? 1 : (rx < 0 ? -1 : 0), stepY = ry > 0 ? 1 : (ry < 0 ? -1 : 0);
    const double span = t1 - t0;
    // A clipped path without length touches the grid at one point, so one cell is enough. A
    // vertical path has span 1 instead and ends after its first cell, which is also its end cell.
    if (!(span > 0.0))
        return visit(i, j);
    const double dxLen = std::fabs(rx * span), dyLen = std::fabs(ry * span);
    // Path fraction (of the clipped part) to the next cell border in x and in y, and per cell.
    double nextX =
        stepX == 0
            ? HUGE_VAL
            : ((stepX > 0 ? minX_ + (i + 1) * cellW_ - x0 : x0 - (minX_ + i * cellW_)) / dxLen);
    double nextY =
        stepY == 0
            ? HUGE_VAL
            : ((stepY > 0 ? minY_ + (j + 1) * cellH_ - y0 : y0 - (minY_ + j * cellH_)) / dyLen);
    // With minX_ = 0, cells 10 wide, x0 = 3 and a clipped path running 20 to the right, nextX is 7
    // / 20 = 0.35 and deltaX 0.5, so borders are crossed at 0.35 and 0.85.
    const double deltaX = stepX == 0 ? HUGE_VAL : cellW_ / dxLen;
    const double deltaY = stepY == 0 ? HUGE_VAL : cellH_ / dyLen;
    // Each step moves one way in x or in y, so the bound covers any walk across the grid; it ends
    // the loop should rounding carry the walk past the end cell.
    for (int guard = nx_ + ny_ + 2; guard > 0; --guard) {
        if (visit(i, j))
            return true;
        if (i == iEnd && j == jEnd)
            break;
        if (nextX < nextY) {
            i += stepX;
            nextX += deltaX;
        } else {
            j += stepY;
            nextY += deltaY;
        }
        if (i < 0 || i >= nx_ || j < 0 || j >= ny_)
            break;
    }
    return false;
}
