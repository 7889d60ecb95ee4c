/*
 * Draws, edits and files a rectangular panel with an optional bus line inside it and up to three
 * block references: one at each bus end and one along the bus. Four corners and two bus ends are
 * the shared state, and the blocks are private objects that the panel creates and deletes itself.
 * Blocks are placed from the bus ends, so corners come first, then the bus, then the blocks.
 * Drawing and exploding take the bus pieces from one helper, so both show the same gap at the
 * middle block. Grip listing and grip moving depend on one common numbering and must change
 * together.
 */
#include "oneline/oneLinePanel.h"

#include "host/constants.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineClass.h"
#include "oneline/oneLineFiling.h"
#include "platform/geom/linear.h"

QV_ONELINE_CLASS_MEMBERS(oneLinePanel, oneLineDevice, "QV_ELECONELINEPANEL")

namespace {

AcGePoint3d midpoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return AcGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

// The attribute point of a block, or its insertion point.
AcGePoint3d attributeOrPosition(const AcDbBlockReference* block, const char* tag) {
    AcGePoint3d point = block->position();
    // The result of the lookup is ignored. The insertion point loaded beforehand is the fallback,
    // which relies on the lookup leaving its argument alone when the tag is absent.
    getBlockAttributePoint(block, tag, point);
    return point;
}

bool hasAttribute(const AcDbBlockReference* block, const char* tag) {
    AcGePoint3d unused;
    return getBlockAttributePoint(block, tag, unused);
}

// Takes the pointer by reference so that the member itself becomes null. Deleting null does
// nothing, so calling this for an empty slot or twice in a row is harmless.
void destroy(AcDbBlockReference*& block) {
    delete block;
    block = nullptr;
}

// The unit vector from a to b; the zero vector when they coincide.
AcGeVector3d unitFromTo(const AcGePoint3d& a, const AcGePoint3d& b) {
    AcGeVector3d v = b - a;
    double length = v.length();
    // The test avoids a division by zero. From (0,0,0) to (3,4,0) the length is 5 and the result
    // (0.6, 0.8, 0); for coinciding points the zero vector makes later dot products zero, so
    // callers move nothing along it.
    return length > 0.0 ? v / length : AcGeVector3d(0, 0, 0);
}

// A copy of a bus block, on its layer when one is set.
void appendBlockCopy(const AcDbBlockReference* block, AcDbObjectId layer,
                     AcDbVoidPtrArray& entities) {
    // The new entity goes to whoever receives the array, while the panel keeps its own block, so
    // the two never share a pointer.
    auto* copy = new AcDbBlockReference();
    copyBlockPlacement(block, copy);
    if (layer.isValid())
        copy->setLayer(layer, true);
    entities.append(copy);
}

// Writes a presence flag, then the block's own fields, then its layer. For a missing block the
// flag is the whole record and the layer is not stored. readBusBlock must consume exactly the same
// sequence, or everything filed after it is misread.
Acad::ErrorStatus writeBusBlock(AcDbDwgFiler* filer, const AcDbBlockReference* block,
                                AcDbObjectId layer) {
    Acad::ErrorStatus es = filer->writeBool(block != nullptr);
    if (es != Acad::eOk || block == nullptr)
        return es;
    if ((es = block->dwgOutFields(filer)) != Acad::eOk)
        return es;
    return writeOptionalId(filer, layer, true);
}

Acad::ErrorStatus readBusBlock(AcDbDwgFiler* filer, AcDbBlockReference*& block,
                               AcDbObjectId& layer) {
    Adesk::Boolean present = false;
    Acad::ErrorStatus es = filer->readBool(&present);
    if (es != Acad::eOk)
        return es;
    // A false flag ends the record, so a block held from before the read is dropped here and no
    // layer is read.
    if (!present) {
        destroy(block);
        return Acad::eOk;
    }
    // An existing block is refilled in place. The host can read into an object that already has
    // its contents, as on undo, and allocating each time would leak the earlier block.
    if (block == nullptr)
        block = new AcDbBlockReference();
    if ((es = block->dwgInFields(filer)) != Acad::eOk)
        return es;
    return readOptionalId(filer, layer, true);
}

}  // namespace

// Moves p by the part of the offset that runs along the line from c to p, so the edge changes
// length but not direction. With c = (0,5), p = (10,5) and offset (3,2), the direction is (1,0,0),
// the dot product 3, and p ends at (13,5). If p and c coincide, p stays put.
void moveCornerAlongEdge(AcGePoint3d& p, const AcGePoint3d& c, const AcGeVector3d& offset) {
    AcGeVector3d u = unitFromTo(c, p);
    p += u * offset.dotProduct(u);
}

// Starts as a 2 by 2 square around the origin with no block ids. setGeometry then gives a
// horizontal bus from (-0.5,0) to (0.5,0) and a text height of 0.5.
oneLinePanel::oneLinePanel() {
    setGeometry(AcGePoint3d(-1, 1, 0), AcGePoint3d(1, -1, 0), AcDbObjectId::kNull,
                AcDbObjectId::kNull, AcDbObjectId::kNull);
}

// The corners are set to the origin first because setGeometry reads and keeps their z; the z of
// the two arguments is not used.
oneLinePanel::oneLinePanel(const AcGePoint3d& corner, const AcGePoint3d& oppositeCorner,
                           AcDbObjectId startBlock, AcDbObjectId endBlock, AcDbObjectId middleBlock)
    : topLeft_(AcGePoint3d::kOrigin),
      topRight_(AcGePoint3d::kOrigin),
      bottomRight_(AcGePoint3d::kOrigin),
      bottomLeft_(AcGePoint3d::kOrigin),
      busStart_(AcGePoint3d::kOrigin),
      busEnd_(AcGePoint3d::kOrigin) {
    setGeometry(corner, oppositeCorner, startBlock, endBlock, middleBlock);
}

// The blocks are deleted here because the panel holds them through raw pointers and nothing else
// frees them.
oneLinePanel::~oneLinePanel() {
    destroy(startBlock_);
    destroy(endBlock_);
    destroy(middleBlock_);
}

// Accepts any two opposite corners in either order and rebuilds everything that depends on them.
// It also turns the bus on and discards the blocks held so far, so it resets the panel rather than
// merely resizing it.
void oneLinePanel::setGeometry(const AcGePoint3d& p, const AcGePoint3d& q, AcDbObjectId startBlock,
                               AcDbObjectId endBlock, AcDbObjectId middleBlock) {
    double minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
    double minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
    topLeft_.set(minX, maxY, topLeft_.z);
    topRight_.set(maxX, maxY, topRight_.z);
    bottomRight_.set(maxX, minY, bottomRight_.z);
    bottomLeft_.set(minX, minY, bottomLeft_.z);

    double w = std::fabs(topRight_.x - topLeft_.x);
    double h = std::fabs(topRight_.y - bottomRight_.y);
    // The inset of the bus ends is the smaller of a quarter of the height and half the width. A
    // panel 40 wide and 20 high gets min(5, 20) = 5, so the bus runs from x = 5 to x = 35 at half
    // height. One 10 wide and 40 high gets min(10, 5) = 5, so it runs from y = 35 down to y = 5.
    // The bus keeps at least half of the longer side.
    double d = h / 4.0 < w / 2.0 ? h / 4.0 : w / 2.0;
    bus_ = true;
    // The bus follows the longer side, and a square counts as wide. The start is the top or left
    // end, which decides where the start block and the input point go.
    if (w < h) {
        busStart_ = midpoint(topLeft_, topRight_) - AcGeVector3d(0, d, 0);
        busEnd_ = midpoint(bottomRight_, bottomLeft_) + AcGeVector3d(0, d, 0);
    } else {
        busStart_ = midpoint(topLeft_, bottomLeft_) + AcGeVector3d(d, 0, 0);
        busEnd_ = midpoint(bottomRight_, topRight_) - AcGeVector3d(d, 0, 0);
    }
    setTextHeight(w / 4.0);
    // The old blocks go before the new ones are set, and the new ones only after the bus ends are
    // known, since each setter places its block from those points.
    destroy(startBlock_);
    destroy(endBlock_);
    destroy(middleBlock_);
    setStartBlock(startBlock);
    setEndBlock(endBlock);
    setMiddleBlock(middleBlock);
    version_ = kPanelVersion;
}

// --- host operations -----------------------------------------------------------------------------

Acad::ErrorStatus oneLinePanel::subErase(Adesk::Boolean erasing) {
    assertWriteEnabled();
    return AcDbEntity::subErase(erasing);
}

// The order of the writes is the file format: base fields, version, corners, bus flag, bus ends,
// two ids, then the start, end and middle block records. dwgInFields reads the same order, so a
// field added or moved here needs the same change there. The first failing write ends the method
// with its status.
Acad::ErrorStatus oneLinePanel::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es;
    if ((es = oneLineDevice::dwgOutFields(filer)) != Acad::eOk)
        return es;
    if ((es = filer->writeInt32(version_)) != Acad::eOk)
        return es;
    for (const AcGePoint3d& corner : {topRight_, topLeft_, bottomLeft_, bottomRight_})
        if ((es = filer->writePoint3d(corner)) != Acad::eOk)
            return es;
    if ((es = filer->writeBool(bus_)) != Acad::eOk)
        return es;
    if ((es = filer->writePoint3d(busStart_)) != Acad::eOk)
        return es;
    if ((es = filer->writePoint3d(busEnd_)) != Acad::eOk)
        return es;
    if ((es = writeOptionalId(filer, reserved_, true)) != Acad::eOk)
        return es;
    if ((es = writeOptionalId(filer, busLayer_, true)) != Acad::eOk)
        return es;
    if ((es = writeBusBlock(filer, startBlock_, startBlockLayer_)) != Acad::eOk)
        return es;
    if ((es = writeBusBlock(filer, endBlock_, endBlockLayer_)) != Acad::eOk)
        return es;
    if ((es = writeBusBlock(filer, middleBlock_, middleBlockLayer_)) != Acad::eOk)
        return es;
    return filer->filerStatus();
}

Acad::ErrorStatus oneLinePanel::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es;
    if ((es = oneLineDevice::dwgInFields(filer)) != Acad::eOk)
        return es;
    if ((es = filer->readInt32(&version_)) != Acad::eOk)
        return es;
    // Data from a newer version may be laid out differently, so nothing past the version number is
    // read. This status has the host keep the object as a proxy instead of loading it.
    if (version_ > kPanelVersion)
        return Acad::eMakeMeProxy;
    // The list holds addresses because the loop must fill the members; a list of points would only
    // fill copies.
    for (AcGePoint3d* corner : {&topRight_, &topLeft_, &bottomLeft_, &bottomRight_})
        if ((es = filer->readPoint3d(corner)) != Acad::eOk)
            return es;
    // readBool fills an Adesk::Boolean, so the flag passes through a local of that type before it
    // reaches the member.
    Adesk::Boolean bus = true;
    if ((es = filer->readBool(&bus)) != Acad::eOk)
        return es;
    bus_ = bus;
    if ((es = filer->readPoint3d(&busStart_)) != Acad::eOk)
        return es;
    if ((es = filer->readPoint3d(&busEnd_)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, reserved_, true)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, busLayer_, true)) != Acad::eOk)
        return es;
    if ((es = readBusBlock(filer, startBlock_, startBlockLayer_)) != Acad::eOk)
        return es;
    if ((es = readBusBlock(filer, endBlock_, endBlockLayer_)) != Acad::eOk)
        return es;
    if ((es = readBusBlock(filer, middleBlock_, middleBlockLayer_)) != Acad::eOk)
        return es;
    return filer->filerStatus();
}

Acad::ErrorStatus oneLinePanel::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    return oneLineDevice::dxfInFields(filer);
}

Acad::ErrorStatus oneLinePanel::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    return oneLineDevice::dxfOutFields(filer);
}

Acad::ErrorStatus oneLinePanel::intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                              AcGePoint3dArray& points, Adesk::GsMarker a,
                                              Adesk::GsMarker b) const {
    Acad::ErrorStatus es = AcDbEntity::intersectWith(other, type, points, a, b);
    if (es != Acad::eOk)
        return es;
    return subIntersectWith(other, type, points, a, b);
}

// --- drawing -------------------------------------------------------------------------------------

oneLinePanel::BusLine oneLinePanel::busLine() const {
    // The bus is one piece from from1 to to1, or two when split is set, the second from from2 to
    // to2. A block at an end pulls that end to its IN point, so the line stops at the symbol. For
    // a bus from x = 5 to 35 and a middle block with IN at 18 and OUT at 22, the pieces are 5 to
    // 18 and 22 to 35.
    BusLine line;
    line.from1 = startBlock_ ? attributeOrPosition(startBlock_, "IN") : busStart_;
    line.to2 = endBlock_ ? attributeOrPosition(endBlock_, "IN") : busEnd_;
    AcGePoint3d in;
    AcGePoint3d out;
    // Both points are needed for a gap. A middle block with only one of them leaves the bus whole
    // and is drawn over it.
    if (middleBlock_ && getBlockAttributePoint(middleBlock_, "IN", in) &&
        getBlockAttributePoint(middleBlock_, "OUT", out)) {
        line.split = true;
        line.to1 = in;
        line.from2 = out;
    } else {
        line.to1 = line.to2;
    }
    return line;
}

Adesk::Boolean oneLinePanel::subWorldDraw(AcGiWorldDraw* w) {
    assertReadEnabled();
    // Layers not set take the panel's own, and keep it.
    AcDbObjectId own = layerId();
    for (AcDbObjectId* layer : {&busLayer_, &startBlockLayer_, &endBlockLayer_, &middleBlockLayer_})
        if (layer->isNull())
            *layer = own;

    const AcGePoint3d outline[][2] = {{topRight_, topLeft_},
                                      {topLeft_, bottomLeft_},
                                      {bottomLeft_, bottomRight_},
                                      {bottomRight_, topRight_}};
    for (const auto& edge : outline) w->geometry().polyline(2, edge);

    if (bus_) {
        AcGiSubEntityTraits& traits = w->subEntityTraits();
        // The layer in force is saved and put back after the bus lines, so that the bus layer does
        // not carry over to the blocks and to what the base class draws last.
        AcDbObjectId previous = traits.layerId();
        traits.setLayer(busLayer_);
        BusLine line = busLine();
        AcGePoint3d first[2] = {line.from1, line.to1};
        w->geometry().polyline(2, first);
        if (line.split) {
            AcGePoint3d second[2] = {line.from2, line.to2};
            w->geometry().polyline(2, second);
        }
        traits.setLayer(previous);
        if (middleBlock_)
            drawBlockContents(middleBlock_, w, &middleBlockLayer_);
        if (startBlock_)
            drawBlockContents(startBlock_, w, &startBlockLayer_);
        if (endBlock_)
            drawBlockContents(endBlock_, w, &endBlockLayer_);
    }
    return oneLineDevice::subWorldDraw(w);
}

Acad::ErrorStatus oneLinePanel::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    Acad::ErrorStatus es = oneLineDevice::subGetGeomExtents(extents);
    if (es != Acad::eOk)
        return es;
    // The base class extents come first and the box only grows from there. A hidden bus adds
    // neither its ends nor its blocks, in line with what subWorldDraw shows.
    for (const AcGePoint3d& corner : {topRight_, topLeft_, bottomLeft_, bottomRight_})
        extents.addPoint(corner);
    if (bus_) {
        extents.addPoint(busStart_);
        extents.addPoint(busEnd_);
        for (const AcDbBlockReference* block : {startBlock_, endBlock_, middleBlock_}) {
            // Each block gets a fresh box, and one whose extents cannot be computed is skipped
            // without failing the whole panel.
            AcDbExtents blockExtents;
            if (block && block->getGeomExtents(blockExtents) == Acad::eOk)
                extents.addExt(blockExtents);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus oneLinePanel::subTransformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    // Corners, bus ends and blocks all take the same matrix, so their relative positions hold and
    // the blocks need no new placement afterwards.
    for (AcGePoint3d* point :
         {&topRight_, &topLeft_, &bottomLeft_, &bottomRight_, &busStart_, &busEnd_})
        point->transformBy(m);
    for (AcDbBlockReference* block : {startBlock_, endBlock_, middleBlock_})
        if (block)
            block->transformBy(m);
    return oneLineDevice::subTransformBy(m);
}

// --- grips ---------------------------------------------------------------------------------------

Acad::ErrorStatus oneLinePanel::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                                 AcDbIntArray& ids) const {
    assertReadEnabled();
    Acad::ErrorStatus es = oneLineDevice::subGetGripPoints(points, modes, ids);
    if (es != Acad::eOk)
        return es;
    // Grips follow those of the base class in a fixed order: corners 0 to 3, bus ends 4 and 5,
    // then block grips from 6 on. subMoveGripPointsAt finds a grip by this position alone.
    for (const AcGePoint3d& corner : {topRight_, topLeft_, bottomLeft_, bottomRight_})
        points.append(corner);
    if (!bus_)
        return Acad::eOk;
    points.append(busStart_);
    points.append(busEnd_);
    AcGePoint3d offset;
    // An end block has a grip only when it has an OFFSET attribute, so the numbers of the later
    // grips shift with the blocks in place.
    for (const AcDbBlockReference* block : {startBlock_, endBlock_})
        if (block && getBlockAttributePoint(block, "OFFSET", offset))
            points.append(offset);
    // The middle block adds exactly two grips. Without an OFFSET attribute the second falls on the
    // insertion point, which keeps the count the same.
    if (middleBlock_) {
        points.append(middleBlock_->position());
        points.append(attributeOrPosition(middleBlock_, "OFFSET"));
    }
    return Acad::eOk;
}

Acad::ErrorStatus oneLinePanel::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                    const AcGeVector3d& v) {
    assertWriteEnabled();
    Acad::ErrorStatus es = oneLineDevice::subMoveGripPointsAt(indices, v);
    if (es != Acad::eOk)
        return es;
    const int labelGrips = getLabelGripCount();
    for (int i = 0; i < indices.length(); ++i) {
        // The base class has already handled its own grips. Those give a negative k here, which
        // falls to the default branch and matches nothing there.
        int k = indices[i] - labelGrips;
        switch (k) {
            case 0:
                // The corner opposite the dragged one is the anchor. The two neighbours slide
                // along their edges to it, so the panel stays a rectangle, even a rotated one.
                // Dragging the top right of a 40 by 20 panel by (3,2) lifts the top left by 2,
                // pushes the bottom right out by 3, and gives 43 by 22. The bus ends stay where
                // they are.
                topRight_ += v;
                moveCornerAlongEdge(topLeft_, bottomLeft_, v);
                moveCornerAlongEdge(bottomRight_, bottomLeft_, v);
                break;
            case 1:
                topLeft_ += v;
                moveCornerAlongEdge(topRight_, bottomRight_, v);
                moveCornerAlongEdge(bottomLeft_, bottomRight_, v);
                break;
            case 2:
                bottomLeft_ += v;
                moveCornerAlongEdge(topLeft_, topRight_, v);
                moveCornerAlongEdge(bottomRight_, topRight_, v);
                break;
            case 3:
                bottomRight_ += v;
                moveCornerAlongEdge(topRight_, topLeft_, v);
                moveCornerAlongEdge(bottomLeft_, topLeft_, v);
                break;
            case 4:
            case 5: {
                // The dragged end follows; the other moves across the bus only.
                AcGeVector3d along = unitFromTo(busStart_, busEnd_);
                AcGePoint3d& other = k == 4 ? busEnd_ : busStart_;
                // The lengthwise part of the drag is taken off the other end beforehand, because
                // both ends then get the full vector. With a bus from (5,10) to (35,10) and its
                // start dragged by (2,3), the far end goes to (33,10) and then (35,13), and the
                // start to (7,13). The bus keeps its direction.
                other -= along * v.dotProduct(along);
                busStart_ += v;
                busEnd_ += v;
                placeStartBlock();
                placeEndBlock();
                break;
            }
            default:
                // Each end block with an OFFSET grip takes up one number, so k drops by one after
                // each and the following grip is tested as 6 again. With both present, 6 is the
                // start block, 7 the end block, 8 the middle block's position and 9 its offset;
                // with neither, the middle block has 6 and 7. The decrement also runs after a
                // match, so that one drag cannot act on two blocks.
                if (startBlock_ && hasAttribute(startBlock_, "OFFSET")) {
                    if (k == 6)
                        mirrorBlockToOffsetSide(startBlock_, v);
                    --k;
                }
                if (endBlock_ && hasAttribute(endBlock_, "OFFSET")) {
                    if (k == 6)
                        mirrorBlockToOffsetSide(endBlock_, v);
                    --k;
                }
                // This continues the loop over the indices, not the switch, and skips the snap
                // below, which would have no block to work on.
                if (middleBlock_ == nullptr)
                    continue;
                if (k == 6)
                    middleBlock_->transformBy(AcGeMatrix3d::translation(v));
                if (k == 7)
                    mirrorBlockToOffsetSide(middleBlock_, v);
                break;
        }
        // Brings the middle block back onto the bus after either of them moved. A free drag of
        // that block thus becomes a slide along the bus.
        snapMiddleBlockToBus();
    }
    return Acad::eOk;
}

AcGePoint3d oneLinePanel::closestBusPoint(const AcGePoint3d& point) const {
    // A segment is used, not an endless line, so the result stays between the bus ends. For a bus
    // from (5,10) to (35,10), the point (40,12) gives (35,10).
    return AcGeLineSeg3d(busStart_, busEnd_).closestPointTo(point);
}

void oneLinePanel::snapMiddleBlockToBus() {
    if (middleBlock_ == nullptr)
        return;
    middleBlock_->setPosition(closestBusPoint(middleBlock_->position()));
    alignMiddleBlock();
}

// --- snaps and intersections ---------------------------------------------------------------------

Acad::ErrorStatus oneLinePanel::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                                  const AcGePoint3d& pick, const AcGePoint3d& last,
                                                  const AcGeMatrix3d& view,
                                                  AcGePoint3dArray& points,
                                                  AcDbIntArray& geomIds) const {
    Acad::ErrorStatus es;
    const AcGePoint3d edges[][2] = {{topLeft_, topRight_},
                                    {bottomRight_, topRight_},
                                    {bottomRight_, bottomLeft_},
                                    {topLeft_, bottomLeft_}};
    for (const auto& edge : edges) {
        // A temporary line outside the database lets the host work out the points for whichever
        // snap mode is on; the panel only supplies the geometry.
        AcDbLine line(edge[0], edge[1]);
        if ((es = line.getOsnapPoints(mode, marker, pick, last, view, points, geomIds)) !=
            Acad::eOk)
            return es;
    }
    if (bus_) {
        AcDbLine line(busStart_, busEnd_);
        if ((es = line.getOsnapPoints(mode, marker, pick, last, view, points, geomIds)) !=
            Acad::eOk)
            return es;
        for (const AcDbBlockReference* block : {startBlock_, endBlock_, middleBlock_})
            if (block && (es = block->getOsnapPoints(mode, marker, pick, last, view, points,
                                                     geomIds)) != Acad::eOk)
                return es;
        AcGePoint3d point;
        // The bus was offered above as one unbroken line, so the two ends at the gap would be
        // missing from end snaps without these points.
        if (mode == AcDb::kOsModeEnd && middleBlock_) {
            if (getBlockAttributePoint(middleBlock_, "IN", point))
                points.append(point);
            if (getBlockAttributePoint(middleBlock_, "OUT", point))
                points.append(point);
        }
    }
    getLabelOsnapPoints(labels(), mode, points);
    return Acad::eOk;
}

// Hands each part to the callback in turn and stops at the first error, so both subIntersectWith
// overloads test the same parts. The bus counts as one straight line between its ends, with no
// gap, and the middle block is not passed on. With no bus, only the four edges are tested.
template <class IntersectOne>
static Acad::ErrorStatus intersectParts(const oneLinePanel& panel, bool bus,
                                        const AcGePoint3d& busStart, const AcGePoint3d& busEnd,
                                        IntersectOne intersect) {
    Acad::ErrorStatus es;
    const AcGePoint3d edges[][2] = {{panel.topLeft(), panel.topRight()},
                                    {panel.bottomRight(), panel.topRight()},
                                    {panel.bottomRight(), panel.bottomLeft()},
                                    {panel.topLeft(), panel.bottomLeft()}};
    for (const auto& edge : edges) {
        AcDbLine line(edge[0], edge[1]);
        if ((es = intersect(line)) != Acad::eOk)
            return es;
    }
    if (!bus)
        return Acad::eOk;
    AcDbLine line(busStart, busEnd);
    if ((es = intersect(line)) != Acad::eOk)
        return es;
    for (const AcDbBlockReference* block : {panel.startBlock(), panel.endBlock()})
        if (block && (es = intersect(*block)) != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus oneLinePanel::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                 const AcGePlane& plane, AcGePoint3dArray& points,
                                                 Adesk::GsMarker a, Adesk::GsMarker b) const {
    // The callback adds to the caller's array for every part, so hits on different parts pile up
    // in it. Capturing by reference works because the callback is used only during this call.
    return intersectParts(*this, bus_, busStart_, busEnd_, [&](const AcDbEntity& part) {
        return part.intersectWith(other, type, plane, points, a, b);
    });
}

Acad::ErrorStatus oneLinePanel::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                 AcGePoint3dArray& points, Adesk::GsMarker a,
                                                 Adesk::GsMarker b) const {
    return intersectParts(*this, bus_, busStart_, busEnd_, [&](const AcDbEntity& part) {
        return part.intersectWith(other, type, points, a, b);
    });
}

// --- connection points ---------------------------------------------------------------------------

AcGePoint3d oneLinePanel::getInputPoint(AcDbObjectId) const {
    // The id argument plays no role. With a bus, the connection is at the OUT point of the start
    // block, the side away from the bus line, which itself meets the block at IN. A hidden bus
    // moves the connection to the middle of the top edge.
    if (!bus_)
        return midpoint(topLeft_, topRight_);
    return startBlock_ ? attributeOrPosition(startBlock_, "OUT") : busStart_;
}

AcGePoint3d oneLinePanel::getOutputPoint() const {
    if (!bus_)
        return midpoint(bottomLeft_, bottomRight_);
    return endBlock_ ? attributeOrPosition(endBlock_, "OUT") : busEnd_;
}

double oneLinePanel::getInputAngle() const {
    return bus_ ? angleFromTo(busStart_, busEnd_) : PI * 0.5;
}

double oneLinePanel::getOutputAngle() const {
    // With a bus this is the input angle plus a quarter turn, and the sum is not wrapped to a full
    // turn. Without a bus it equals the input angle.
    return bus_ ? angleFromTo(busStart_, busEnd_) + PI * 0.5 : PI * 0.5;
}

// --- explode -------------------------------------------------------------------------------------

Acad::ErrorStatus oneLinePanel::subExplode(AcDbVoidPtrArray& entities) const {
    assertReadEnabled();
    explodeLabels(entities);
    auto addLine = [&](const AcGePoint3d& from, const AcGePoint3d& to, AcDbObjectId layer) {
        auto* line = new AcDbLine(from, to);
        // Unset layers are filled in by subWorldDraw, so an id can still be null for a panel that
        // has not been drawn. The new line then keeps its default layer.
        if (layer.isValid())
            line->setLayer(layer);
        entities.append(line);
    };
    AcDbObjectId own = layerId();
    addLine(topRight_, topLeft_, own);
    addLine(topLeft_, bottomLeft_, own);
    addLine(bottomLeft_, bottomRight_, own);
    addLine(bottomRight_, topRight_, own);
    if (!bus_)
        return Acad::eOk;
    // Uses the same pieces as drawing, so a split bus explodes into two lines with the gap kept.
    BusLine line = busLine();
    addLine(line.from1, line.to1, busLayer_);
    if (line.split)
        addLine(line.from2, line.to2, busLayer_);
    if (middleBlock_)
        appendBlockCopy(middleBlock_, middleBlockLayer_, entities);
    if (startBlock_)
        appendBlockCopy(startBlock_, startBlockLayer_, entities);
    if (endBlock_)
        appendBlockCopy(endBlock_, endBlockLayer_, entities);
    return Acad::eOk;
}

// --- bus and blocks ------------------------------------------------------------------------------

void oneLinePanel::showBus() {
    assertWriteEnabled();
    bus_ = true;
}

void oneLinePanel::hideBus() {
    assertWriteEnabled();
    // Only the flag changes. Bus ends, blocks and layers are kept, so showBus brings back the same
    // picture.
    bus_ = false;
}

bool oneLinePanel::hasBus() const {
    assertReadEnabled();
    return bus_;
}

void oneLinePanel::setStartBlock(AcDbObjectId blockId) {
    assertWriteEnabled();
    // Placement runs only when the call reports a block to place; otherwise the bus geometry is
    // left alone.
    if (replaceBlockReference(startBlock_, blockId))
        placeStartBlock();
}

void oneLinePanel::setEndBlock(AcDbObjectId blockId) {
    assertWriteEnabled();
    if (replaceBlockReference(endBlock_, blockId))
        placeEndBlock();
}

void oneLinePanel::setMiddleBlock(AcDbObjectId blockId) {
    assertWriteEnabled();
    // The pointer is used unchecked below, so a true result has to mean that a block is in place.
    if (!replaceBlockReference(middleBlock_, blockId))
        return;
    // A new middle block starts halfway along the bus and is then turned to it. Later grip moves
    // can slide it away from there.
    middleBlock_->setPosition(midpoint(busStart_, busEnd_));
    alignMiddleBlock();
}

void oneLinePanel::setBusLayerId(AcDbObjectId layerId) {
    assertWriteEnabled();
    // A null id here means the panel's own layer, which the next draw fills in. The block layer
    // setters below work the same way.
    busLayer_ = layerId;
}

void oneLinePanel::setStartBlockLayerId(AcDbObjectId layerId) {
    assertWriteEnabled();
    startBlockLayer_ = layerId;
}

void oneLinePanel::setEndBlockLayerId(AcDbObjectId layerId) {
    assertWriteEnabled();
    endBlockLayer_ = layerId;
}

void oneLinePanel::setMiddleBlockLayerId(AcDbObjectId layerId) {
    assertWriteEnabled();
    middleBlockLayer_ = layerId;
}

Acad::ErrorStatus oneLinePanel::setBlockScale(double s) {
    Acad::ErrorStatus es = Acad::eOk;
    for (AcDbBlockReference* block : {startBlock_, endBlock_, middleBlock_})
        if (block)
            es = block->setScaleFactors(AcGeScale3d(s));
    return es;
}

bool oneLinePanel::getStartBlockPosition(AcGePoint3d& position) const {
    // On false the caller's point is left untouched. A hidden bus counts as having no start block,
    // even though the block is still held.
    if (!bus_ || startBlock_ == nullptr)
        return false;
    position = startBlock_->position();
    return true;
}

void oneLinePanel::getCorners(AcGePoint3d& topLeft, AcGePoint3d& bottomRight) const {
    topLeft = topLeft_;
    bottomRight = bottomRight_;
}

void oneLinePanel::placeStartBlock() {
    // The angle runs from the far end towards this one, so the block faces out of the bus;
    // placeEndBlock mirrors this. Dragging a bus end calls both without checking for a block, so
    // the pointer passed on can be null.
    placeBlockOnSegment(startBlock_, busStart_, angleFromTo(busEnd_, busStart_));
}

void oneLinePanel::placeEndBlock() {
    placeBlockOnSegment(endBlock_, busEnd_, angleFromTo(busStart_, busEnd_));
}

void oneLinePanel::alignMiddleBlock() {
    assertWriteEnabled();
    if (middleBlock_ == nullptr)
        return;
    // The target point is worked out before the block is touched, because placing it can change
    // the position that the point derives from.
    AcGePoint3d p = closestBusPoint(middleBlock_->position());
    double a = angleFromTo(busStart_, busEnd_);
    if (hasAttribute(middleBlock_, "OUT")) {
        middleBlock_->setPosition(p);
        placeBlockOnSegment(middleBlock_, p, a);
        // Pins the insertion point to the bus again, whatever the placement did to it. A block
        // without OUT skips this and stays where placeBlockOnSegment puts it.
        middleBlock_->setPosition(p);
    } else {
        placeBlockOnSegment(middleBlock_, p, a);
    }
}
