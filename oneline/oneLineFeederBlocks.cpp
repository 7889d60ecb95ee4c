/*
 * Fits block references to a feeder's wire by the places of tagged attribute definitions in their
 * blocks. Both placing functions ask attributePoint where IN, OUT or OFFSET lie under the
 * reference's current transform, so the reference must have its definition and scale first, which
 * replaceBlock gives it.
 */
#include "oneline/oneLineFeederBlocks.h"

#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "platform/geom/linear.h"
#include "platform/host/dbsymtb.h"

namespace qv::feeder {

bool attributePoint(const AcDbBlockReference* block, const char* tag, AcGePoint3d& point) {
    if (block == nullptr)
        return false;
    point = block->position();
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, block->blockTableRecord(), AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    record->newIterator(it, true, true);
    for (; !found && !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        if (auto* definition = AcDbAttributeDefinition::cast(entity)) {
            if (std::string(definition->tag()) == tag) {
                point = definition->position();
                // The definition lies in block coordinates: IN at (-1,0) in a block scaled by 2
                // and inserted at (10,5) gives (8,5).
                point.transformBy(block->blockTransform());
                found = true;
            }
        }
        entity->close();
    }
    delete it;
    record->close();
    return found;
}

// False has two outcomes: with an unchanged definition the holder is untouched, with an invalid or
// refused one it ends up null. The holder owns its reference, which must not be database-resident,
// as it is deleted here.
bool replaceBlock(AcDbBlockReference*& holder, AcDbObjectId definition) {
    bool replaced = false;
    AcGePoint3d position;
    double rotation = 0.0;
    if (holder) {
        if (holder->blockTableRecord() == definition)
            return false;
        position = holder->position();
        rotation = holder->rotation();
        replaced = true;
        delete holder;
        holder = nullptr;
    }
    if (!definition.isValid())
        return false;
    holder = new AcDbBlockReference();
    if (holder->setBlockTableRecord(definition) != Acad::eOk) {
        delete holder;
        holder = nullptr;
        return false;
    }
    double s = getDrawingScale();
    holder->setScaleFactors(AcGeScale3d(s, s, s));
    if (replaced) {
        holder->setPosition(position);
        holder->setRotation(rotation);
    }
    appendBlockAttributes(holder);
    return true;
}

void placeOnSegment(AcDbBlockReference* block, const AcGePoint3d& at, double angle) {
    if (block == nullptr)
        return;
    AcGePoint3d in, out;
    if (attributePoint(block, "IN", in) && attributePoint(block, "OUT", out)) {
        // After the shift IN lies on at, so turning about at keeps it there.
        block->setPosition(block->position() + (at - in));
        block->transformBy(
            AcGeMatrix3d::rotation(angle - angleFromTo(in, out), AcGeVector3d::kZAxis, at));
    } else {
        block->setPosition(at);
        block->setRotation(angle);
    }
}

bool mirrorToOffsetSide(AcDbBlockReference* block, const AcGeVector3d& offset) {
    AcGePoint3d in, out, side;
    if (!attributePoint(block, "IN", in) || !attributePoint(block, "OUT", out) ||
        !attributePoint(block, "OFFSET", side))
        return false;
    // The signs of h and g tell the side before and after the offset. For IN (0,0), OUT (2,0),
    // OFFSET (1,1), an offset of (0,-3) gives h = -2 and g = 4, so the block flips.
    AcGeVector3d n = (out - in).crossProduct(AcGeVector3d::kZAxis);
    double h = (side - in).dotProduct(n);
    double g = (side + offset - in).dotProduct(n);
    if ((h < 0 && g > 0) || (h > 0 && g < 0))
        block->transformBy(AcGeMatrix3d::mirroring(AcGeLine3d(in, out)));
    return true;
}

}  // namespace qv::feeder
