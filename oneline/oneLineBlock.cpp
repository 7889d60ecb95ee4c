/*
 * Draws a one-line device as a symbol by handing the graphical work to an embedded block
 * reference, and supplies helpers that find points in such symbols and replace, place or mirror
 * them. Labels and links come from the base class, whose results are combined with those of the
 * block. Connection points are not stored: getBlockAttributePoint looks them up in the block
 * definition and maps them through the reference's present transform, so they follow its moves,
 * turns and scaling. Placing and mirroring rest on that same lookup.
 */
#include "oneline/oneLineBlock.h"

#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "oneline/oneLineClass.h"
#include "platform/geom/linear.h"
#include "platform/host/dbsymtb.h"

QV_ONELINE_CLASS_MEMBERS(oneLineBlock, oneLineDevice, "QV_ELECONELINEBLOCK")

oneLineBlock::oneLineBlock() = default;

oneLineBlock::oneLineBlock(const AcGePoint3d& position, AcDbObjectId blockDefinition) {
    block_.setBlockTableRecord(blockDefinition);
    block_.setPosition(position);
    block_.setScaleFactors(AcGeScale3d(getDrawingScale()));
}

oneLineBlock::~oneLineBlock() = default;

// --- host operations -----------------------------------------------------------------------------

Acad::ErrorStatus oneLineBlock::subErase(Adesk::Boolean erasing) {
    assertWriteEnabled();
    return AcDbEntity::subErase(erasing);
}

// The order here is the file format: device fields, version, block reference, rotation flag.
// dwgInFields reads in the same order, so a further field belongs at the end, together with a
// higher kBlockVersion and a version test in the reader.
Acad::ErrorStatus oneLineBlock::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es;
    if ((es = oneLineDevice::dwgOutFields(filer)) != Acad::eOk)
        return es;
    if ((es = filer->writeInt32(kBlockVersion)) != Acad::eOk)
        return es;
    if ((es = block_.dwgOutFields(filer)) != Acad::eOk)
        return es;
    filer->writeBool(keepRotation_);
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineBlock::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es;
    if ((es = oneLineDevice::dwgInFields(filer)) != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if ((es = filer->readInt32(&version)) != Acad::eOk)
        return es;
    // A newer layout cannot be interpreted here. This status makes the host keep the object as a
    // proxy instead of reading on with the wrong layout.
    if (version > kBlockVersion)
        return Acad::eMakeMeProxy;
    if ((es = block_.dwgInFields(filer)) != Acad::eOk)
        return es;
    // Version 1 holds no flag, so its blocks turn with the entity. The value is set explicitly
    // because the host may read into an object that already has one, as it does for undo.
    keepRotation_ = true;
    if (version >= 2) {
        Adesk::Boolean keep = true;
        if ((es = filer->readBool(&keep)) != Acad::eOk)
            return es;
        keepRotation_ = keep;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineBlock::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = filer->writePoint3d(10, block_.position());
    if (es != Acad::eOk)
        return es;
    return oneLineDevice::dxfOutFields(filer);
}

// --- own operations ------------------------------------------------------------------------------

Adesk::Boolean oneLineBlock::subWorldDraw(AcGiWorldDraw* w) {
    AcDbObjectId layer = layerId();
    // The embedded reference is not in the drawing, so the host does not draw it by itself. Its
    // contents appear as part of this entity, whose layer is passed along.
    drawBlockContents(&block_, w, &layer);
    return oneLineDevice::subWorldDraw(w);
}

Acad::ErrorStatus oneLineBlock::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    Acad::ErrorStatus es = block_.getGeomExtents(extents);
    if (es != Acad::eOk)
        return es;
    return oneLineDevice::subGetGeomExtents(extents);
}

Acad::ErrorStatus oneLineBlock::subTransformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    Acad::ErrorStatus es = block_.transformBy(m);
    if (es != Acad::eOk)
        return es;
    // The insertion point follows the matrix in full, but the symbol is set upright again. Turning
    // the entity by 90 degrees about a distant point carries the block around that point and
    // leaves its rotation at 0.
    if (!keepRotation_)
        block_.setRotation(0.0);
    return oneLineDevice::subTransformBy(m);
}

Acad::ErrorStatus oneLineBlock::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                                 AcDbIntArray& ids) const {
    assertReadEnabled();
    Acad::ErrorStatus es = oneLineDevice::subGetGripPoints(points, modes, ids);
    if (es != Acad::eOk)
        return es;
    // subMoveGripPointsAt recognises this grip by an index equal to getLabelGripCount(), so it has
    // to come directly after the label grips. With three label grips, 0 to 2, it is number 3.
    points.append(block_.position());
    return Acad::eOk;
}

Acad::ErrorStatus oneLineBlock::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                    const AcGeVector3d& offset) {
    assertWriteEnabled();
    Acad::ErrorStatus es = oneLineDevice::subMoveGripPointsAt(indices, offset);
    if (es != Acad::eOk)
        return es;
    const int insertionGrip = getLabelGripCount();
    for (int i = 0; i < indices.length(); ++i)
        if (indices[i] == insertionGrip)
            transformBy(AcGeMatrix3d::translation(offset));
    return Acad::eOk;
}

void oneLineBlock::subList() const {
    assertReadEnabled();
    oneLineDevice::subList();
}

AcGePoint3d oneLineBlock::getInputPoint(AcDbObjectId feederId) const {
    AcGePoint3d point = block_.position();
    if (feederId == getInput1()) {
        // A block with a single arrival point may tag it "IN" instead of "IN1". Each failed lookup
        // sets the point back to the insertion point, which is the answer when neither tag exists.
        if (!getBlockAttributePoint(&block_, "IN1", point))
            getBlockAttributePoint(&block_, "IN", point);
    } else if (!getInput2().isNull()) {
        // Reached for a feeder that is not the first input while a second input is linked. The
        // feeder is not compared with that second input.
        getBlockAttributePoint(&block_, "IN2", point);
    }
    return point;
}

AcGePoint3d oneLineBlock::getOutputPoint() const {
    AcGePoint3d point = block_.position();
    getBlockAttributePoint(&block_, "OUT", point);
    return point;
}

Acad::ErrorStatus oneLineBlock::setBlockScale(double s) {
    return block_.setScaleFactors(AcGeScale3d(s));
}

Acad::ErrorStatus oneLineBlock::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                 const AcGePlane& plane, AcGePoint3dArray& points,
                                                 Adesk::GsMarker a, Adesk::GsMarker b) const {
    // Intersections are computed against the block alone; labels take no part.
    return block_.intersectWith(other, type, plane, points, a, b);
}

Acad::ErrorStatus oneLineBlock::subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                                 AcGePoint3dArray& points, Adesk::GsMarker a,
                                                 Adesk::GsMarker b) const {
    return block_.intersectWith(other, type, points, a, b);
}

Acad::ErrorStatus oneLineBlock::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                                  const AcGePoint3d& pick, const AcGePoint3d& last,
                                                  const AcGeMatrix3d& view,
                                                  AcGePoint3dArray& points,
                                                  AcDbIntArray& geomIds) const {
    // Label points go into the array first and the block adds its own after them. The status
    // returned is the block's only.
    getLabelOsnapPoints(labels(), mode, points);
    return block_.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
}

Acad::ErrorStatus oneLineBlock::subExplode(AcDbVoidPtrArray& entities) const {
    assertReadEnabled();
    explodeLabels(entities);
    // The caller takes over the exploded pieces, so it gets a new reference; block_ is a member
    // and cannot be given away.
    auto* copy = new AcDbBlockReference();
    copyBlockPlacement(&block_, copy);
    // The embedded reference need not be on the entity's layer, so the copy is put there
    // explicitly.
    copy->setLayer(layerId(), true);
    entities.append(copy);
    return Acad::eOk;
}

CString oneLineBlock::getBlockName() const {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, block_.blockTableRecord(), AcDb::kForRead) != Acad::eOk)
        return CString();
    CString name = record->getName();
    record->close();
    return name;
}

// --- block helpers -------------------------------------------------------------------------------

bool getBlockAttributePoint(const AcDbBlockReference* reference, const char* tag,
                            AcGePoint3d& point) {
    if (reference == nullptr)
        return false;
    point = reference->position();
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    record->newIterator(it, true, true);
    // The first definition with the tag wins if a block repeats it. An entity that does not open
    // is skipped, and the loop still steps on.
    for (; !found && !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        if (auto* definition = AcDbAttributeDefinition::cast(entity);
            definition != nullptr && std::string(definition->tag()) == tag) {
            point = definition->position();
            // The definition's position is in block coordinates. With the block's base point at
            // its origin, a tag at (2,0) in a block scaled by 10 and inserted unrotated at
            // (100,50) lands at (120,50).
            point.transformBy(reference->blockTransform());
            found = true;
        }
        entity->close();
    }
    delete it;
    record->close();
    return found;
}

bool replaceBlockReference(AcDbBlockReference*& holder, AcDbObjectId blockDefinition) {
    bool replacing = false;
    AcGePoint3d position;
    double rotation = 0.0;
    if (holder != nullptr) {
        if (holder->blockTableRecord() == blockDefinition)
            return false;
        replacing = true;
        // Placement is copied out before the old reference is deleted.
        position = holder->position();
        rotation = holder->rotation();
        delete holder;
        holder = nullptr;
    }
    if (blockDefinition.isValid()) {
        auto* fresh = new AcDbBlockReference();
        if (fresh->setBlockTableRecord(blockDefinition) != Acad::eOk) {
            // The holder stays empty rather than holding a reference without a definition.
            delete fresh;
            return false;
        }
        holder = fresh;
        // The scale is not carried over from the old reference; the drawing scale applies to each
        // replacement.
        holder->setScaleFactors(AcGeScale3d(getDrawingScale()));
        // A block put into an empty holder has no placement to inherit, so the caller has to
        // position it.
        if (replacing) {
            holder->setPosition(position);
            holder->setRotation(rotation);
        }
        appendBlockAttributes(holder);
    }
    return holder != nullptr;
}

void placeBlockOnSegment(AcDbBlockReference* reference, const AcGePoint3d& at, double angle) {
    if (reference == nullptr)
        return;
    AcGePoint3d in;
    AcGePoint3d out;
    if (getBlockAttributePoint(reference, "IN", in) &&
        getBlockAttributePoint(reference, "OUT", out)) {
        // The move comes first, so that "IN" already lies on the centre of the turn and stays
        // there.
        reference->transformBy(AcGeMatrix3d::translation(at - in));
        // Only the difference in direction is turned: a block running at 90 degrees and wanted at
        // 135 turns by 45, and a repeated call turns it by 0. Both points were taken before the
        // move, which does not matter because a translation keeps the direction.
        reference->transformBy(
            AcGeMatrix3d::rotation(angle - angleFromTo(in, out), AcGeVector3d::kZAxis, at));
    } else {
        reference->setPosition(at);
        reference->setRotation(angle);
    }
}

bool mirrorBlockToOffsetSide(AcDbBlockReference* reference, const AcGeVector3d& offset) {
    AcGePoint3d in;
    AcGePoint3d out;
    AcGePoint3d side;
    if (!getBlockAttributePoint(reference, "IN", in) ||
        !getBlockAttributePoint(reference, "OUT", out) ||
        !getBlockAttributePoint(reference, "OFFSET", side))
        return false;
    // The sign of a dot product with this normal tells the side of the wire. For "IN" (0,0) and
    // "OUT" (10,0) it is (0,-10); an "OFFSET" point at (5,2) gives -20, and dragged by (0,-5) it
    // gives 30, so the block flips.
    AcGeVector3d n = (out - in).crossProduct(AcGeVector3d::kZAxis);
    double before = (side - in).dotProduct(n);
    double after = (side + offset - in).dotProduct(n);
    // A point that starts or lands exactly on the wire gives 0 and causes no flip. "IN" and "OUT"
    // lie on the mirror axis and keep their places.
    if ((before < 0.0 && after > 0.0) || (before > 0.0 && after < 0.0))
        reference->transformBy(AcGeMatrix3d::mirroring(AcGeLine3d(in, out)));
    // True means the three points were found, not that the block was flipped.
    return true;
}
