// Feeder grips, stretching, object snaps, transformation, moving its ends and the wire edits.
// Every edit keeps the path orthogonal and keeps each symbol on its own segment: after the
// vertices change, the symbols' segment indices follow and the symbols are fitted again.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "host/constants.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"

namespace {

// What getClosestWirePoint answers when no segment is nearer than the first vertex.
constexpr Acad::ErrorStatus kNoWirePoint = static_cast<Acad::ErrorStatus>(5);

bool hasAttribute(const AcDbBlockReference* block, const char* tag, AcGePoint3d& point) {
    return block != nullptr && getBlockAttributePoint(block, tag, point);
}

// The foot of point on the unbounded line through a and b (a when they coincide).
AcGePoint3d footOnLine(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& point) {
    AcGeVector3d ab = b - a;
    double lengthSqrd = ab.lengthSqrd();
    if (lengthSqrd == 0.0)
        return a;
    // For a (0,0), b (4,0) and point (6,3) the factor is 24 / 16 = 1.5, and the foot (6,0) lies
    // past b.
    return a + ab * ((point - a).dotProduct(ab) / lengthSqrd);
}

AcGePoint3d closestOnSegment(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& point) {
    AcGeVector3d ab = b - a;
    double lengthSqrd = ab.lengthSqrd();
    if (lengthSqrd == 0.0)
        return a;
    // The clamp holds the result between a and b: the same point (6,3) gives t = 1 and therefore b
    // itself, (4,0).
    double t = std::clamp((point - a).dotProduct(ab) / lengthSqrd, 0.0, 1.0);
    return a + ab * t;
}

}  // namespace

// --- geometry helpers
// -----------------------------------------------------------------------------

bool oneLineConnection::findNearestSegment(const AcGePoint3d& point, AcGePoint3d& closest,
                                           int& segment) const {
    assertReadEnabled();
    // Distances are taken to the unbounded lines, so closest can lie outside the segment it names.
    // On a tie the lowest index wins. With fewer than two vertices the answer is false and the
    // outputs stay as they were.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < vertices_.length(); ++i) {
        AcGePoint3d foot = footOnLine(vertices_[i], vertices_[i + 1], point);
        double d = foot.distanceTo(point);
        if (d < best) {
            best = d;
            closest = foot;
            segment = i;
        }
    }
    return best != std::numeric_limits<double>::infinity();
}

Acad::ErrorStatus oneLineConnection::getClosestWirePoint(const AcGePoint3d& point,
                                                         AcGePoint3d& closest, int& segment) const {
    assertReadEnabled();
    // The first vertex is the point to beat: a point nearest to it takes no segment, so no
    // break goes there and a symbol dragged there stays where it was.
    if (vertices_.isEmpty())
        return kNoWirePoint;
    double best = vertices_[0].distanceTo(point);
    bool found = false;
    for (int i = 0; i + 1 < vertices_.length(); ++i) {
        AcGePoint3d candidate = closestOnSegment(vertices_[i], vertices_[i + 1], point);
        double d = candidate.distanceTo(point);
        // The strict comparison decides both ties. On (0,0), (10,0), (10,10) the point (-2,1) is
        // nearest to the first vertex, which segment 0 only equals, so kNoWirePoint results; (4,1)
        // is 1 away from segment 0 and takes it. A point nearest to an inner corner goes to the
        // earlier segment.
        if (d < best) {
            best = d;
            closest = candidate;
            segment = i;
            found = true;
        }
    }
    return found ? Acad::eOk : kNoWirePoint;
}

bool oneLineConnection::getSegment(int index, AcGePoint3d& start, AcGePoint3d& end) const {
    assertReadEnabled();
    // Segment i joins vertices i and i + 1, so the highest valid index is the vertex count less 2.
    if (index < 0 || index + 1 >= vertices_.length())
        return false;
    start = vertices_[index];
    end = vertices_[index + 1];
    return true;
}

// A missing segment answers 0.0, the same as one running along +x; callers that must tell them
// apart need getSegment.
double oneLineConnection::getSegmentAngle(int index) const {
    AcGePoint3d start, end;
    return getSegment(index, start, end) ? angleFromTo(start, end) : 0.0;
}

// Takes a vertex index as well as a segment index: the last vertex answers for the last segment,
// and an index beyond it counts as 0. The comparison is exact, which works because the edits copy
// coordinates between neighbours. A segment of no length counts as vertical.
bool oneLineConnection::isSegmentVertical(int index) const {
    assertReadEnabled();
    int n = vertices_.length();
    if (index < 0 || n < 2)
        return false;
    if (index >= n)
        index = 0;
    if (index == n - 1)
        return vertices_[n - 1].x == vertices_[n - 2].x;
    return vertices_[index].x == vertices_[index + 1].x;
}

// Drops the first segment and slides the second onto the first vertex, so the path still starts
// there. (0,0), (0,5), (8,5), (8,9) becomes (0,0), (8,0), (8,9). With three vertices this would
// shift the far end, so removeWirePoint turns that case away first.
void oneLineConnection::collapseFirstJog() {
    assertWriteEnabled();
    if (vertices_.length() < 3)
        return;
    AcGePoint3d first = vertices_[0];
    if (isSegmentVertical(0)) {
        vertices_[1].y = first.y;
        vertices_[2].y = first.y;
    } else {
        vertices_[1].x = first.x;
        vertices_[2].x = first.x;
    }
    vertices_.removeAt(0);
}

// Mirror image of collapseFirstJog: (0,0), (0,5), (8,5), (8,9) becomes (0,0), (0,9), (8,9), with
// the last point unmoved.
void oneLineConnection::collapseLastJog() {
    assertWriteEnabled();
    int n = vertices_.length();
    if (n < 3)
        return;
    AcGePoint3d last = vertices_[n - 1];
    if (isSegmentVertical(n - 1)) {
        vertices_[n - 2].y = last.y;
        vertices_[n - 3].y = last.y;
    } else {
        vertices_[n - 2].x = last.x;
        vertices_[n - 3].x = last.x;
    }
    vertices_.removeLast();
}

// --- keeping symbols on the wire
// ------------------------------------------------------------------

void oneLineConnection::renumberAndRefit(const std::function<int(int, const CWireBlock&)>& remap) {
    // Call this once vertices_ has its new shape; remap receives the old segment number. The clamp
    // to the segments that now exist lets remaps stay simple, such as answering -1 for a dropped
    // segment 0. Below two vertices the number becomes 0.
    int last = vertices_.length() - 2;
    forEachWireBlock([&](CWireBlock& wireBlock) {
        if (!wireBlock.HasBlock())
            return;
        // remap runs before FitToWire, so it still sees the wire block's distance from before the
        // edit.
        wireBlock.segment = std::clamp(remap(wireBlock.segment, wireBlock), 0, std::max(last, 0));
        wireBlock.FitToWire(this);
    });
    placeStartBlock();
    placeEndBlock();
    fitOCPBlock();
}

void oneLineConnection::refitWireBlocks() {
    forEachWireBlock([&](CWireBlock& wireBlock) { wireBlock.Refit(this); });
}

// --- grips
// ----------------------------------------------------------------------------------------

std::vector<oneLineConnection::Grip> oneLineConnection::ownGrips() const {
    // The order of this list is a contract: a grip number from the host, less the label grips, is
    // an index into it. Both move methods rebuild the list and look the grip up, so a new kind of
    // grip has to be added here and handled there.
    std::vector<Grip> grips;
    if (ocp_.HasBlock()) {
        grips.push_back({Grip::OcpPosition, 0, ocp_.block->position()});
        grips.push_back({Grip::OcpOffset, 0, ocp_.GetOffsetPoint()});
    }
    AcGePoint3d offset;
    if (hasAttribute(startBlock_, "OFFSET", offset))
        grips.push_back({Grip::StartOffset, 0, offset});
    if (hasAttribute(endBlock_, "OFFSET", offset))
        grips.push_back({Grip::EndOffset, 0, offset});
    for (std::size_t k = 0; k < breaks_.size(); ++k) {
        const CWireBlock& wireBlock = *breaks_[k];
        if (!wireBlock.HasBlock())
            continue;
        // Breaks without a block give no grips, so the grip stores the position in breaks_ rather
        // than a running count: if break 0 has no block, the first break grip carries index 1.
        int index = static_cast<int>(k);
        grips.push_back({Grip::BreakPosition, index, wireBlock.block->position()});
        grips.push_back({Grip::BreakIn, index, wireBlock.GetInPoint()});
        grips.push_back({Grip::BreakOut, index, wireBlock.GetOutPoint()});
        grips.push_back({Grip::BreakOffset, index, wireBlock.GetOffsetPoint()});
    }
    int n = vertices_.length();
    for (int i = 0; i < n; ++i) {
        // Even numbers are vertices and odd ones segment midpoints, which moveWireGrip decodes.
        // Three vertices give 0 to 4, where 3 is the middle of segment 1.
        grips.push_back({Grip::Wire, 2 * i, vertices_[i]});
        if (i + 1 < n) {
            const AcGePoint3d& a = vertices_[i];
            const AcGePoint3d& b = vertices_[i + 1];
            grips.push_back({Grip::Wire, 2 * i + 1,
                             AcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2)});
        }
    }
    return grips;
}

Acad::ErrorStatus oneLineConnection::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                                      AcDbIntArray& ids) const {
    assertReadEnabled();
    // Label grips come first and the feeder's own follow. The move methods count on this order.
    if (Acad::ErrorStatus es = getLabelGripPoints(labels_, points, modes, ids); es != Acad::eOk)
        return es;
    for (const Grip& grip : ownGrips()) points.append(grip.point);
    return Acad::eOk;
}

// Stretch points are the grip points in the same order, so one index means the same thing in both.
Acad::ErrorStatus oneLineConnection::subGetStretchPoints(AcGePoint3dArray& points) const {
    AcDbIntArray modes, ids;
    return subGetGripPoints(points, modes, ids);
}

void oneLineConnection::moveWireGrip(int w, const AcGeVector3d& v) {
    int n = vertices_.length();
    // The segments moved across themselves, each with the offset it moved by (x or y).
    struct Moved {
        int segment;
        bool inX;
    };
    std::vector<Moved> moved;
    // A midpoint moves its segment across itself and the part of v along it is dropped:
    // (0,0)-(10,0) dragged by (3,2) becomes (0,2)-(10,2). The neighbours stand at right angles, so
    // they only change length. An end segment takes the path's end with it.
    if (w % 2 == 1) {
        int s = (w - 1) / 2;
        if (s + 1 >= n)
            return;
        bool vertical = isSegmentVertical(s);
        double delta = vertical ? v.x : v.y;
        for (int k : {s, s + 1}) (vertical ? vertices_[k].x : vertices_[k].y) += delta;
        moved.push_back({s, vertical});
    } else {
        int k = w / 2;
        if (k >= n)
            return;
        // Has to be read before the vertex moves, since the test compares exact coordinates. For
        // the last vertex it describes the segment before it.
        bool segmentVertical = isSegmentVertical(k);
        vertices_[k] += v;
        const AcGePoint3d& p = vertices_[k];
        // The next vertex takes the coordinate it shares with segment k, and the previous one
        // takes the other, because its segment is perpendicular. Dragging the corner of (0,0),
        // (10,0), (10,10) by (2,3) gives (0,3), (12,3), (12,10).
        if (k + 1 < n) {
            (segmentVertical ? vertices_[k + 1].x : vertices_[k + 1].y) =
                segmentVertical ? p.x : p.y;
            moved.push_back({k, segmentVertical});
        }
        if (k > 0) {
            if (k == n - 1) {
                // The last vertex: the last segment keeps its direction.
                (segmentVertical ? vertices_[k - 1].x : vertices_[k - 1].y) =
                    segmentVertical ? p.x : p.y;
                moved.push_back({k - 1, segmentVertical});
            } else {
                (segmentVertical ? vertices_[k - 1].y : vertices_[k - 1].x) =
                    segmentVertical ? p.y : p.x;
                moved.push_back({k - 1, !segmentVertical});
            }
        }
    }
    placeStartBlock();
    placeEndBlock();
    forEachWireBlock([&](CWireBlock& wireBlock) {
        if (!wireBlock.HasBlock())
            return;
        // A symbol follows its segment only in the direction the segment shifted: in a corner drag
        // by (2,3), one on the vertical segment moves by 2 in x and one on the horizontal segment
        // by 3 in y. Segments that merely grew are not in moved, so their symbols stay. A segment
        // is listed at most once, hence the break.
        for (const Moved& m : moved) {
            if (m.segment != wireBlock.segment)
                continue;
            AcGePoint3d position = wireBlock.block->position();
            (m.inX ? position.x : position.y) += m.inX ? v.x : v.y;
            wireBlock.block->setPosition(position);
            wireBlock.FitToWire(this);
            break;
        }
    });
    placeOCPBlock(ocp_.segment);
}

Acad::ErrorStatus oneLineConnection::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                         const AcGeVector3d& v) {
    assertWriteEnabled();
    // Taken once before anything moves. The loop uses just the kind and index, which stay valid
    // because no case below adds or removes a vertex or a break.
    std::vector<Grip> grips = ownGrips();
    for (int index : indices) {
        int g = index;
        Acad::ErrorStatus es = moveLabelGripPoint(g, labels_, v);
        if (es == Acad::eOk)
            continue;
        // Status 2 lets the index go on to the feeder's own grips; another failure ends the call,
        // with the grips handled so far already moved.
        if (es != static_cast<Acad::ErrorStatus>(2))
            return es;
        if (g < 0 || g >= static_cast<int>(grips.size()))
            continue;
        const Grip& grip = grips[static_cast<std::size_t>(g)];
        switch (grip.kind) {
            case Grip::OcpPosition: {
                AcGePoint3d closest;
                int segment = 0;
                // The symbol may land on another segment. If none qualifies it stays put and the
                // remaining grips are still handled, whereas a break in that position ends the
                // call with the status.
                if (getClosestWirePoint(ocp_.block->position() + v, closest, segment) ==
                    Acad::eOk) {
                    ocp_.block->setPosition(closest);
                    ocp_.FitToWire(this);
                }
                break;
            }
            case Grip::OcpOffset:
                mirrorBlockToOffsetSide(ocp_.block, v);
                break;
            case Grip::StartOffset:
                mirrorBlockToOffsetSide(startBlock_, v);
                break;
            case Grip::EndOffset:
                mirrorBlockToOffsetSide(endBlock_, v);
                break;
            case Grip::BreakPosition:
            case Grip::BreakIn:
            case Grip::BreakOut:
            case Grip::BreakOffset: {
                CWireBlock& wireBlock = *breaks_[static_cast<std::size_t>(grip.index)];
                if (grip.kind == Grip::BreakPosition) {
                    AcGePoint3d closest;
                    int segment = 0;
                    es = getClosestWirePoint(wireBlock.block->position() + v, closest, segment);
                    if (es != Acad::eOk)
                        return es;
                    wireBlock.block->setPosition(closest);
                } else if (grip.kind == Grip::BreakOffset) {
                    mirrorBlockToOffsetSide(wireBlock.block, v);
                } else {
                    // Dragging an end of the symbol along its own line scales it about the
                    // other end; a drag that leaves no length (or starts from none) does nothing.
                    AcGePoint3d in = wireBlock.GetInPoint();
                    AcGePoint3d out = wireBlock.GetOutPoint();
                    bool dragIn = grip.kind == Grip::BreakIn;
                    AcGePoint3d fixed = dragIn ? out : in;
                    // With IN (0,0) and OUT (2,0), dragging OUT by (1,5) puts it at (3,0): the
                    // length goes from 2 to 3 and the scale grows by 1.5.
                    AcGePoint3d dragged = footOnLine(in, out, (dragIn ? in : out) + v);
                    double before = in.distanceTo(out);
                    double after = fixed.distanceTo(dragged);
                    if (before > 0.0 && after > 0.0) {
                        double factor = after / before;
                        AcGeScale3d scale = wireBlock.block->scaleFactors();
                        wireBlock.block->setScaleFactors(
                            AcGeScale3d(scale.sx * factor, scale.sy * factor, scale.sz * factor));
                        // The insertion point goes midway between the two ends, (1.5,0) in that
                        // example. This holds the other end still for a symbol inserted midway
                        // between IN and OUT.
                        wireBlock.block->setPosition(AcGePoint3d((fixed.x + dragged.x) / 2,
                                                                 (fixed.y + dragged.y) / 2,
                                                                 (fixed.z + dragged.z) / 2));
                    }
                }
                wireBlock.FitToWire(this);
                break;
            }
            case Grip::Wire:
                moveWireGrip(grip.index, v);
                break;
        }
    }
    // Done once after all the grips, as a wire grip may have moved the segment under this symbol.
    fitOCPBlock();
    return Acad::eOk;
}

Acad::ErrorStatus oneLineConnection::subMoveStretchPointsAt(const AcDbIntArray& indices,
                                                            const AcGeVector3d& v) {
    assertWriteEnabled();
    std::vector<Grip> grips = ownGrips();
    // Each label accounts for six grips ahead of the feeder's own; this must agree with what
    // getLabelGripPoints appends.
    int labelGrips = 6 * labels_.length();
    int n = vertices_.length();
    // A set, because neighbouring vertices share a segment that must move just once. With five
    // vertices, selecting 1 and 2 gives midpoints 3 and 5, although both vertices ask for 3.
    std::set<int> midpoints;
    for (int index : indices) {
        int g = index - labelGrips;
        if (g < 0 || g >= static_cast<int>(grips.size()))
            continue;
        const Grip& grip = grips[static_cast<std::size_t>(g)];
        if (grip.kind != Grip::Wire || grip.index % 2 != 0)
            continue;
        int k = grip.index / 2;
        // The path's ends do not stretch, and neither do the first and last segments, which would
        // drag an end along. Other corners follow v through their two segments, each adding the
        // component across itself.
        if (k == 0 || k >= n - 1)
            continue;
        if (k > 1)
            midpoints.insert(2 * (k - 1) + 1);
        if (k < n - 2)
            midpoints.insert(2 * k + 1);
    }
    for (int w : midpoints) moveWireGrip(w, v);
    if (!midpoints.empty())
        fitOCPBlock();
    return Acad::eOk;
}

// --- snaps and transformation
// ---------------------------------------------------------------------

Acad::ErrorStatus oneLineConnection::subGetOsnapPoints(
    AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick, const AcGePoint3d& last,
    const AcGeMatrix3d& view, AcGePoint3dArray& points, AcDbIntArray& geomIds) const {
    assertReadEnabled();
    for (const AcDbBlockReference* block : {static_cast<const AcDbBlockReference*>(ocp_.block),
                                            static_cast<const AcDbBlockReference*>(startBlock_),
                                            static_cast<const AcDbBlockReference*>(endBlock_)}) {
        if (block == nullptr)
            continue;
        if (Acad::ErrorStatus es =
                block->getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
            es != Acad::eOk)
            return es;
    }
    for (int i = 1; i < vertices_.length(); ++i) {
        // A temporary line stands in for each segment, so the host's own line snaps apply to the
        // wire.
        AcDbLine line(vertices_[i - 1], vertices_[i]);
        if (Acad::ErrorStatus es =
                line.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
            es != Acad::eOk)
            return es;
    }
    getLabelOsnapPoints(labels_, mode, points);
    return Acad::eOk;
}

Acad::ErrorStatus oneLineConnection::subTransformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    int n = vertices_.length();
    if (n == 0)
        return Acad::eOk;
    // The ends belong to the devices, which move them; the segments next to them keep their
    // direction.
    bool firstVertical = isEndSegmentVertical(true);
    // Both directions are read before the inner vertices move, since the exact comparison may no
    // longer hold afterwards.
    bool lastVertical = isEndSegmentVertical(false);
    for (int i = 1; i < n - 1; ++i) vertices_[i].transformBy(m);
    // Moving (0,0), (0,5), (8,5), (8,9) by (5,5) yields (0,0), (0,10), (8,10), (8,9): just the
    // middle segment shifts. With three vertices the one corner takes a coordinate from each end
    // and so returns to its place.
    if (n > 2) {
        (firstVertical ? vertices_[1].x : vertices_[1].y) =
            firstVertical ? vertices_[0].x : vertices_[0].y;
        (lastVertical ? vertices_[n - 2].x : vertices_[n - 2].y) =
            lastVertical ? vertices_[n - 1].x : vertices_[n - 1].y;
    }
    placeStartBlock();
    placeEndBlock();
    for (COneLineLabel* label : labels_) label->ResetOrientation(m);
    refitWireBlocks();
    return Acad::eOk;
}

// --- moving an end

bool oneLineConnection::isEndSegmentVertical(bool atStart) const {
    int n = vertices_.length();
    int end = atStart ? 0 : n - 1;
    int next = atStart ? 1 : n - 2;
    // A segment of no length (a Z path between aligned devices) has no direction of its own: it
    // runs across the segment beside it, so that the end it joins keeps the path square.
    if (n >= 3 && vertices_[end] == vertices_[next]) {
        int beyond = atStart ? 1 : n - 3;
        const AcGePoint3d& a = vertices_[beyond];
        const AcGePoint3d& b = vertices_[beyond + 1];
        // (0,0), (0,0), (0,9) answers false at the start, although equal x values alone would call
        // the empty segment vertical. If the segment beside it is empty too, that plain test
        // decides.
        if (!(a == b))
            return a.x != b.x;
    }
    return isSegmentVertical(end);
}
// --------------------------------------------------------------------------------

void oneLineConnection::moveEnd(bool atStart, const AcGePoint3d& p) {
    int n = vertices_.length();
    if (n == 0)
        return;
    int end = atStart ? 0 : n - 1;
    if (n == 1) {
        vertices_[0] = p;
    } else {
        int next = atStart ? 1 : n - 2;
        // The direction must be known before the end is overwritten, as the new point need not
        // line up with its neighbour.
        bool vertical = isEndSegmentVertical(atStart);
        AcGePoint3d far = vertices_[next];
        bool farOnDevice = atStart ? destination_.isValid() : source_.isValid();
        bool farMoves = vertical ? far.x != p.x : far.y != p.y;
        vertices_[end] = p;
        if (n == 2 && farOnDevice && farMoves) {
            // A straight feeder between two devices: its far end stays on its device, and a
            // jog across the middle joins the moved end to it.
            AcGePoint3d a = atStart ? p : far;
            AcGePoint3d b = atStart ? far : p;
            AcGePoint3dArray path(4, 8);
            path.append(a);
            if (vertical) {
                // Moving the start of (0,0)-(0,10) to (4,0) gives (4,0), (4,5), (0,5), (0,10).
                // Were the far end on no device, it would follow instead, giving (4,0)-(4,10).
                double m = (a.y + b.y) / 2.0;
                path.append(AcGePoint3d(a.x, m, a.z));
                path.append(AcGePoint3d(b.x, m, a.z));
            } else {
                double m = (a.x + b.x) / 2.0;
                path.append(AcGePoint3d(m, a.y, a.z));
                path.append(AcGePoint3d(m, b.y, a.z));
            }
            path.append(b);
            vertices_ = path;
        } else {
            (vertical ? vertices_[next].x : vertices_[next].y) = vertical ? p.x : p.y;
        }
    }
    if (atStart)
        placeStartBlock();
    else
        placeEndBlock();
    refitWireBlocks();
}

void oneLineConnection::setStartPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    moveEnd(true, point);
}

void oneLineConnection::setEndPoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    moveEnd(false, point);
}

void oneLineConnection::transformStartPoint(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    if (vertices_.isEmpty())
        return;
    AcGePoint3d point = vertices_.first();
    // Goes through setStartPoint rather than writing the vertex, so the neighbouring vertex
    // follows and the path stays square.
    setStartPoint(point.transformBy(m));
}

void oneLineConnection::transformEndPoint(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    if (vertices_.isEmpty())
        return;
    AcGePoint3d point = vertices_.last();
    setEndPoint(point.transformBy(m));
}

// --- wire edits
// -----------------------------------------------------------------------------------

bool oneLineConnection::addWirePoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    AcGePoint3d closest;
    int s = 0;
    if (!findNearestSegment(point, closest, s))
        return false;
    double split = vertices_[s].distanceTo(closest);
    // The point goes in twice, which leaves the wire's shape unchanged but lets either half be
    // dragged aside, opening a jog. Adding near (4,1) on (0,0)-(10,0) gives (0,0), (4,0), (4,0),
    // (10,0); a symbol 6 along goes to segment 2, one 3 along stays on 0.
    vertices_.insertAt(s + 1, closest);
    vertices_.insertAt(s + 1, closest);
    // Segment s became s, a zero-length s + 1 and s + 2; the later ones moved up by two.
    renumberAndRefit([&](int segment, const CWireBlock& wireBlock) {
        if (segment > s)
            return segment + 2;
        if (segment == s && wireBlock.distance > split)
            return s + 2;
        return segment;
    });
    return true;
}

bool oneLineConnection::addWirePointAtEnd(const AcGePoint3d& point) {
    assertWriteEnabled();
    int n = vertices_.length();
    if (n < 2)
        return false;
    double d = 0.25 * getDrawingScale();
    // The nearer end gets the new jog; on a tie it is the last one.
    bool atFront = point.distanceTo(vertices_[0]) < point.distanceTo(vertices_[n - 1]);
    int first, second, inner;
    if (atFront) {
        // Doubling the end vertex keeps the end where it is while the former end segment is
        // shifted by d. With d = 0.25, (0,0), (0,10), (6,10) becomes (0,0), (0.25,0), (0.25,10),
        // (6,10).
        vertices_.insertAt(0, vertices_[0]);
        first = 1, second = 2, inner = 2;
    } else {
        vertices_.append(vertices_[n - 1]);
        first = n - 2, second = n - 1, inner = n - 2;
    }
    if (vertices_[first].x == vertices_[second].x) {
        vertices_[first].x += d;
        vertices_[second].x += d;
    } else if (vertices_[inner].y != 0.0) {
        double y = vertices_[inner].y + d;
        vertices_[first].y = y;
        vertices_[second].y = y;
    }
    // A new first segment pushes the others up by one; a new last segment changes no number.
    renumberAndRefit(
        [&](int segment, const CWireBlock&) { return atFront ? segment + 1 : segment; });
    return true;
}

bool oneLineConnection::removeWirePoint(const AcGePoint3d& point) {
    assertWriteEnabled();
    int n = vertices_.length();
    // A straight wire has no point to remove, and that counts as success.
    if (n <= 2)
        return true;
    // Three vertices: removing one would pull an end off its device.
    if (n == 3)
        return false;
    AcGePoint3d closest;
    int s = 0;
    // At least four vertices remain here, so a segment is found and the result needs no check.
    findNearestSegment(point, closest, s);
    std::function<int(int, const CWireBlock&)> remap;
    // Segments at either end collapse towards that end. With four vertices the middle segment is
    // also treated as the last, since merging three segments into one would leave no corner.
    if (s == 0 || n == 4 || s >= n - 2) {
        if (s == 0) {
            collapseFirstJog();
            remap = [](int segment, const CWireBlock&) { return segment - 1; };
        } else {
            collapseLastJog();
            remap = [](int segment, const CWireBlock&) { return segment; };
        }
    } else if (s == 1) {
        bool firstVertical = isSegmentVertical(0);
        // The higher index goes first so that the lower one still names the same vertex. (0,0),
        // (0,5), (8,5), (8,9), (12,9) becomes (0,0), (0,9), (12,9): the corner slides along the
        // first segment and both ends stay. Old segments 1 to 3 merge into 1, and 4 becomes 2.
        vertices_.removeAt(3);
        vertices_.removeAt(2);
        (firstVertical ? vertices_[1].y : vertices_[1].x) =
            firstVertical ? vertices_[2].y : vertices_[2].x;
        remap = [](int segment, const CWireBlock&) {
            return segment <= 0 ? segment : (segment <= 3 ? 1 : segment - 2);
        };
    } else {
        // Read before both ends of s are removed. Segments s - 1, s and s + 1 become one, and its
        // start slides along segment s - 2, which is parallel to s. For s = 2, old segments 1 to 3
        // map to 1 and 4 maps to 2.
        bool vertical = isSegmentVertical(s);
        vertices_.removeAt(s + 1);
        vertices_.removeAt(s);
        (vertical ? vertices_[s - 1].y : vertices_[s - 1].x) =
            vertical ? vertices_[s].y : vertices_[s].x;
        remap = [s](int segment, const CWireBlock&) {
            return segment < s - 1 ? segment : (segment <= s + 1 ? s - 1 : segment - 2);
        };
    }
    renumberAndRefit(remap);
    return true;
}

bool oneLineConnection::insertBreak(const AcGePoint3d& point, AcDbObjectId blockId) {
    assertWriteEnabled();
    AcGePoint3d closest;
    int segment = 0;
    // A point nearest to the first vertex is refused here, before anything has been allocated.
    if (getClosestWirePoint(point, closest, segment) != Acad::eOk)
        return false;
    auto wireBlock = std::make_unique<CWireBlock>();
    wireBlock->segment = segment;
    wireBlock->block = new AcDbBlockReference(closest, blockId);
    // Segment, block and scale are set before the fit, which works on the finished symbol.
    // Appending at the end leaves the positions of the earlier breaks unchanged.
    wireBlock->SetScale(blockScale_);
    wireBlock->FitToWire(this);
    breaks_.push_back(std::move(wireBlock));
    return true;
}

bool oneLineConnection::removeNearestBreak(const AcGePoint3d& point) {
    assertWriteEnabled();
    auto nearest = breaks_.end();
    double best = std::numeric_limits<double>::infinity();
    for (auto it = breaks_.begin(); it != breaks_.end(); ++it) {
        if (!(*it)->HasBlock())
            continue;
        // Measured to the insertion point and without a distance limit, so the nearest symbol goes
        // however far away the point is. False means that no break has a block.
        double d = (*it)->block->position().distanceTo(point);
        if (d < best) {
            best = d;
            nearest = it;
        }
    }
    if (nearest == breaks_.end())
        return false;
    // Erasing destroys the wire block and moves later breaks down by one, so break indices from an
    // earlier ownGrips no longer apply.
    breaks_.erase(nearest);
    return true;
}
