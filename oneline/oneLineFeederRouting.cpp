// Feeder routing between its devices, the drawing and explosion of the wire with its symbols,
// and the placement of the symbols on the wire.
#include <cmath>
#include <limits>

#include "host/constants.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"

namespace {

// Directions compared within this many radians (and plan points within this many units).
constexpr double kAngleTolerance = 0.01;
// Wire pieces this short or shorter are not drawn.
constexpr double kShortestPiece = 0.01;
// An L path is taken only when its corner lies within this many device distances of the source.
constexpr double kLPathLimit = 100.0;

// The plan intersection of the lines through a in direction angleA and through b in direction
// angleB; false when they are parallel.
bool intersectPlanLines(const AcGePoint3d& a, double angleA, const AcGePoint3d& b, double angleB,
                        AcGePoint3d& result) {
    // One unit step along each angle gives the two directions, so det is the sine of the angle
    // between the lines and its limit does not depend on how far apart a and b are. t may be
    // negative: the crossing can lie behind a.
    AcGePoint3d a2 = polarPoint3d(a, angleA, 1.0);
    AcGePoint3d b2 = polarPoint3d(b, angleB, 1.0);
    double ux = a2.x - a.x, uy = a2.y - a.y;
    double wx = b2.x - b.x, wy = b2.y - b.y;
    double det = ux * wy - uy * wx;
    if (std::fabs(det) <= 1e-10)
        return false;
    double t = ((b.x - a.x) * wy - (b.y - a.y) * wx) / det;
    result = AcGePoint3d(a.x + t * ux, a.y + t * uy, 0.0);
    return true;
}

// The smallest turn between two angles, in [0, PI].
double angleBetween(double a, double b) {
    // Full turns are removed first, then a difference above half a turn is measured the other way
    // round: 6.27 against 0.01 differs by 6.26, which becomes about 0.02.
    double d = std::fmod(std::fabs(a - b), ANGLE_360);
    return d > PI ? ANGLE_360 - d : d;
}

// Accepts a null block, so an unset terminal symbol can be passed. Callers load point with the
// vertex first and ignore the result, which leaves the vertex as the fallback.
bool attributeAt(const AcDbBlockReference* block, const char* tag, AcGePoint3d& point) {
    return block != nullptr && getBlockAttributePoint(block, tag, point);
}

AcDbBlockReference* copyOfBlock(const AcDbBlockReference* block) {
    auto* copy = new AcDbBlockReference();
    copyBlockPlacement(block, copy);
    return copy;
}

}  // namespace

AcGePoint3dArray routeFeederPath(const AcGePoint3d& s, double sourceAngle, const AcGePoint3d& d,
                                 double destinationAngle) {
    AcGePoint3dArray path(4, 8);
    AcGePoint3d corner;
    // Nearly parallel directions cross far away, so the L is refused once the corner is 100 device
    // distances or more from the source. When s and d coincide the limit is 0, and the four-point
    // path is taken too.
    if (intersectPlanLines(s, sourceAngle, d, destinationAngle, corner) &&
        kLPathLimit * s.distanceTo(d) > distanceXY(s, corner)) {
        // The crossing only picks the nearer of two right-angled corners, so both legs stay
        // horizontal or vertical even when a device angle is slightly off. From (0,0) heading down
        // to (10,-20) entered sideways, the crossing (0,-20) equals alongSource, and that becomes
        // the middle point.
        AcGePoint3d alongSource(s.x, d.y, 0.0);
        AcGePoint3d alongDestination(d.x, s.y, 0.0);
        bool sourceSideNearer =
            distanceXY(alongSource, corner) < distanceXY(alongDestination, corner);
        path.append(s);
        path.append(sourceSideNearer ? alongSource : alongDestination);
        path.append(d);
        return path;
    }
    AcGePoint3d across;
    path.append(s);
    // The line square to the destination's direction tells which way to leave. If it meets the
    // source line at the source's own y, the path leaves horizontally and its middle leg is
    // vertical: (0,0) heading right to (10,4) turns at (5,0) and (5,4).
    if (intersectPlanLines(s, sourceAngle, d, destinationAngle + PI / 2.0, across) &&
        std::fabs(across.y - s.y) < kAngleTolerance) {
        double m = (s.x + d.x) / 2.0;
        path.append(AcGePoint3d(m, s.y, s.z));
        path.append(AcGePoint3d(m, d.y, s.z));
    } else {
        // Otherwise it leaves vertically and turns halfway up: (0,0) heading down to (4,-10) turns
        // at (0,-5) and (4,-5).
        double n = (s.y + d.y) / 2.0;
        path.append(AcGePoint3d(s.x, n, s.z));
        path.append(AcGePoint3d(d.x, n, s.z));
    }
    path.append(d);
    return path;
}

// --- routing
// --------------------------------------------------------------------------------------

bool oneLineConnection::route() {
    assertWriteEnabled();
    if (!source_.isValid())
        return false;
    oneLineDevice* source = nullptr;
    if (acdbOpenObject(source, source_, AcDb::kForRead) != Acad::eOk)
        return false;
    AcGePoint3d s = source->getOutputPoint();
    double sourceAngle = source->getOutputAngle();
    // Without a destination the wire becomes a stub a quarter of the drawing scale long. The
    // result is false, yet vertices_ now holds two points, enough to place symbols on; the other
    // false returns leave the old path.
    if (!destination_.isValid()) {
        source->close();
        vertices_.removeAll();
        vertices_.append(s);
        vertices_.append(polarPoint3d(s, sourceAngle, 0.25 * getDrawingScale()));
        return false;
    }
    oneLineDevice* destination = nullptr;
    // A feeder may lead back to the device it starts from. That device is opened once and used
    // through both pointers, so it must be closed only once.
    bool same = destination_ == source_;
    if (same) {
        destination = source;
    } else if (acdbOpenObject(destination, destination_, AcDb::kForRead) != Acad::eOk) {
        source->close();
        return false;
    }
    AcGePoint3d d = destination->getInputPoint(objectId());
    double destinationAngle = destination->getInputAngle();
    if (!same)
        destination->close();
    source->close();
    vertices_ = routeFeederPath(s, sourceAngle, d, destinationAngle);
    return true;
}

// --- drawing
// --------------------------------------------------------------------------------------

std::vector<std::pair<AcGePoint3d, AcGePoint3d>> oneLineConnection::wirePieces() const {
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> pieces;
    int n = vertices_.length();
    if (n < 2)
        return pieces;
    // For each segment the list holds its start, an in and out point for each symbol on it, and
    // its end. Even indexes begin a drawn stretch and odd ones end it, so symbol points must be
    // inserted in pairs.
    std::vector<AcGePoint3d> list;
    AcGePoint3d point = vertices_[0];
    attributeAt(startBlock_, "IN", point);
    list.push_back(point);
    for (int i = 1; i < n; ++i) {
        point = vertices_[i];
        if (i == n - 1)
            attributeAt(endBlock_, "IN", point);
        list.push_back(point);
        // The OCP goes in while the list is only start and end, so index 1 needs no search.
        if (ocp_.HasBlock() && ocpShown_ && ocp_.segment == i - 1) {
            list.insert(list.begin() + 1, getOCPInPoint());
            list.insert(list.begin() + 2, getOCPOutPoint());
        }
        for (const auto& wireBlock : breaks_) {
            if (!wireBlock->HasBlock() || wireBlock->segment != i - 1)
                continue;
            AcGePoint3d in = wireBlock->GetInPoint();
            AcGePoint3d out = wireBlock->GetOutPoint();
            // Looks for the first stretch end at least as far from the start as the break. On a
            // segment from 0 to 10 with the OCP at 2 to 3, the list is 0, 2, 3, 10; a break at 6
            // to 7 passes the 2, stops at the 10 and gives 0, 2, 3, 6, 7, 10.
            double reach = list.front().distanceTo(in);
            std::size_t at = list.size() - 1;
            for (std::size_t j = 1; j < list.size(); j += 2) {
                if (list.front().distanceTo(list[j]) >= reach) {
                    at = j;
                    break;
                }
            }
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), {in, out});
        }
        for (std::size_t j = 0; j + 1 < list.size(); j += 2)
            if (list[j].distanceTo(list[j + 1]) > kShortestPiece)
                pieces.emplace_back(list[j], list[j + 1]);
        AcGePoint3d keep = list.back();
        list.assign(1, keep);
    }
    return pieces;
}

Adesk::Boolean oneLineConnection::subWorldDraw(AcGiWorldDraw* w) {
    assertReadEnabled();
    AcGiSubEntityTraits& traits = w->subEntityTraits();
    AcGiWorldGeometry& geometry = w->geometry();
    // Marker 0 covers the wire, the OCP and the terminal symbols. A break gets its index plus one,
    // so marker k leads back to breaks_[k - 1]; breaks without a block still use up their number.
    traits.setSelectionMarker(0);
    for (const auto& [from, to] : wirePieces()) {
        AcGePoint3d points[2] = {from, to};
        geometry.polyline(2, points, nullptr, -1);
    }
    AcDbObjectId ownLayer = layerId();
    for (std::size_t k = 0; k < breaks_.size(); ++k) {
        if (!breaks_[k]->HasBlock())
            continue;
        traits.setSelectionMarker(static_cast<Adesk::LongPtr>(k + 1));
        breaks_[k]->Draw(w, &ownLayer);
    }
    traits.setSelectionMarker(0);
    if (ocp_.HasBlock() && ocpShown_) {
        if (ocpLayer_.isNull())
            ocpLayer_ = ownLayer;
        ocp_.Draw(w, &ocpLayer_);
    }
    if (startBlock_)
        drawBlockContents(startBlock_, w, &ownLayer);
    if (endBlock_)
        drawBlockContents(endBlock_, w, &ownLayer);
    for (COneLineLabel* label : labels_) {
        if (labelLayer_.isValid())
            traits.setLayer(labelLayer_);
        geometry.draw(label);
    }
    return false;
}

// The appended entities are new and pass to the caller, while the feeder keeps its own symbols.
// The lines come from wirePieces(), as in subWorldDraw, so both show the same gaps.
Acad::ErrorStatus oneLineConnection::subExplode(AcDbVoidPtrArray& entities) const {
    assertReadEnabled();
    AcDbObjectId ownLayer = layerId();
    for (const auto& [from, to] : wirePieces()) {
        auto* line = new AcDbLine(from, to);
        line->setLayer(ownLayer);
        entities.append(line);
    }
    for (const auto& wireBlock : breaks_)
        if (wireBlock->HasBlock())
            entities.append(copyOfBlock(wireBlock->block));
    if (ocp_.HasBlock() && ocpShown_) {
        AcDbBlockReference* copy = copyOfBlock(ocp_.block);
        if (ocpLayer_.isValid())
            copy->setLayer(ocpLayer_);
        entities.append(copy);
    }
    if (startBlock_)
        entities.append(copyOfBlock(startBlock_));
    if (endBlock_)
        entities.append(copyOfBlock(endBlock_));
    for (const COneLineLabel* label : labels_) {
        auto* text = new AcDbMText();
        text->setContents(label->contents());
        text->setLocation(label->location());
        text->setWidth(label->width());
        text->setTextHeight(label->textHeight());
        text->setRotation(label->rotation());
        text->setNormal(label->normal());
        text->setTextStyle(label->textStyle());
        text->setAttachment(label->attachment());
        text->setColorIndex(label->colorIndex());
        if (labelLayer_.isValid())
            text->setLayer(labelLayer_);
        entities.append(text);
    }
    return Acad::eOk;
}

// --- start, end and OCP blocks
// --------------------------------------------------------------------

void oneLineConnection::setStartBlock(AcDbObjectId blockId) {
    assertWriteEnabled();
    if (replaceBlockReference(startBlock_, blockId) && startBlock_) {
        startBlock_->setScaleFactors(AcGeScale3d(blockScale_, blockScale_, blockScale_));
        placeStartBlock();
    }
}

void oneLineConnection::setEndBlock(AcDbObjectId blockId) {
    assertWriteEnabled();
    if (replaceBlockReference(endBlock_, blockId) && endBlock_) {
        endBlock_->setScaleFactors(AcGeScale3d(blockScale_, blockScale_, blockScale_));
        placeEndBlock();
    }
}

void oneLineConnection::placeStartBlock() {
    int n = vertices_.length();
    if (startBlock_ == nullptr || n < 2)
        return;
    // The angle runs from the second vertex to the first and so points out of the wire, as it does
    // in placeEndBlock. A wire from (0,0) to (10,0) gives PI here and 0 at its end.
    placeBlockOnSegment(startBlock_, vertices_[0], angleFromTo(vertices_[1], vertices_[0]));
}

void oneLineConnection::placeEndBlock() {
    int n = vertices_.length();
    if (endBlock_ == nullptr || n < 2)
        return;
    placeBlockOnSegment(endBlock_, vertices_[n - 1],
                        angleFromTo(vertices_[n - 2], vertices_[n - 1]));
}

void oneLineConnection::setOCPBlock(AcDbObjectId blockId, bool show) {
    assertWriteEnabled();
    // Hiding keeps the block and its segment; wirePieces() also tests ocpShown_, so the wire
    // closes over the gap.
    if (!show) {
        ocpShown_ = false;
        return;
    }
    ocpShown_ = true;
    // Must be read before the replacement: a symbol that takes over from another stays on its
    // segment, while a first one gets -1 and the default position.
    bool hadBlock = ocp_.HasBlock();
    if (replaceBlockReference(ocp_.block, blockId) && ocp_.HasBlock()) {
        ocp_.SetScale(blockScale_);
        placeOCPBlock(hadBlock ? ocp_.segment : -1);
    }
}

void oneLineConnection::placeOCPBlock(int segment) {
    // Only -1 moves the symbol to the default, (2,0) on a first segment from (0,0) to (8,0). Other
    // values just refit it where it is.
    if (segment == -1 && ocp_.HasBlock() && vertices_.length() >= 2) {
        AcGePoint3d start, end;
        getSegment(0, start, end);
        ocp_.segment = 0;
        ocp_.block->setPosition(
            polarPoint3d(start, angleFromTo(start, end), 0.25 * start.distanceTo(end)));
    }
    fitOCPBlock();
}

void oneLineConnection::fitOCPBlock() {
    if (!ocp_.HasBlock())
        return;
    ocp_.FitToWire(this);
    ocp_.block->setRotation(ocp_.block->rotation() + getSegmentAngle(ocp_.segment) -
                            ocp_.GetAngle());
}

AcGePoint3d oneLineConnection::getOCPInPoint() const {
    return ocp_.GetInPoint();
}
AcGePoint3d oneLineConnection::getOCPOutPoint() const {
    return ocp_.GetOutPoint();
}
AcGePoint3d oneLineConnection::getOCPOffsetPoint() const {
    return ocp_.GetOffsetPoint();
}

// --- blocks on the wire
// ---------------------------------------------------------------------------

void CWireBlock::AlignToSegment(const oneLineConnection* feeder) {
    if (!block)
        return;
    // Turns by the difference because the angle from GetAngle() need not equal the block's
    // rotation. With rotation 0, a symbol angle of 90 degrees and a segment at 270, the rotation
    // becomes 180.
    block->setRotation(block->rotation() + feeder->getSegmentAngle(segment) - GetAngle());
}

void CWireBlock::FitToWire(const oneLineConnection* feeder) {
    if (!block)
        return;
    const AcGePoint3dArray& vertices = feeder->vertices_;
    int n = vertices.length();
    AcGePoint3d closest;
    int found = -1;
    if (feeder->getClosestWirePoint(block->position(), closest, found) != Acad::eOk)
        return;
    // At a vertex the closest point lies on two segments and the search can report just one. A
    // symbol at the start of its present segment keeps that segment instead of moving to the
    // neighbour.
    bool validSegment = segment >= 0 && segment + 1 < n;
    if (!validSegment || !(closest == vertices[segment]))
        segment = found;
    block->setPosition(closest);
    AlignToSegment(feeder);

    // The ends of the segment, the terminal symbols' "IN" points standing in at the feeder's
    // ends (a terminal symbol without one leaves the vertex).
    AcGePoint3d a = vertices[segment];
    AcGePoint3d b = vertices[segment + 1];
    if (segment == 0)
        attributeAt(feeder->startBlock_, "IN", a);
    if (segment == n - 2)
        attributeAt(feeder->endBlock_, "IN", b);
    AcGePoint3d in = GetInPoint();
    AcGePoint3d out = GetOutPoint();
    // The in point must lie on the wire side of a, the out point on the wire side of b. With a at
    // 0, b at 10 and a symbol reaching 1 each way placed at 0.4, in is at -0.6, opposite to the
    // segment's direction, so inOk is false.
    bool inOk = angleBetween(angleFromTo(a, in), angleFromTo(a, b)) <= kAngleTolerance;
    bool outOk = angleBetween(angleFromTo(b, out), angleFromTo(b, a)) <= kAngleTolerance;
    AcGePoint3d position = block->position();
    if (!inOk && !outOk) {
        block->setPosition(AcGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0));
    } else if (!inOk) {
        // Shifts the symbol by its own reach so that in lands on a; in that example the position
        // becomes 1. The next branch mirrors this from b.
        block->setPosition(polarPoint3d(a, GetAngle(), position.distanceTo(in)));
    } else if (!outOk) {
        block->setPosition(polarPoint3d(b, GetAngle() + PI, position.distanceTo(out)));
    }
    distance = closest.distanceTo(vertices[segment]);
}

void CWireBlock::Refit(const oneLineConnection* feeder) {
    const AcGePoint3dArray& vertices = feeder->vertices_;
    int n = vertices.length();
    if (!block || n < 2)
        return;
    // A segment that is not on the wire (also a negative one from a damaged file) starts over
    // at a quarter of the first segment.
    if (segment < 0 || segment + 1 >= n) {
        segment = 0;
        distance = 0.25 * vertices[0].distanceTo(vertices[1]);
    }
    // The position is rebuilt from segment and distance, not from where the block stands, so the
    // symbol follows vertices that have moved. A distance beyond the segment's end is pulled back
    // to the wire by FitToWire.
    block->setPosition(polarPoint3d(vertices[segment], feeder->getSegmentAngle(segment), distance));
    AlignToSegment(feeder);
    FitToWire(feeder);
}
