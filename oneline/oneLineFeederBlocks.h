// The block helpers the feeder uses for the symbols on its wire: connection attribute points,
// replacing a reference, placing a block on a segment and flipping it to its offset side.
#pragma once

#include "platform/geom/point3d.h"
#include "platform/host/dbents.h"

namespace qv::feeder {
// The tagged attribute definition's position as the reference places it; false (point left as
// the reference's position) when the block has no such definition.
bool attributePoint(const AcDbBlockReference* block, const char* tag, AcGePoint3d& point);
// A fresh reference to the definition in the holder's place; false when nothing new results.
bool replaceBlock(AcDbBlockReference*& holder, AcDbObjectId definition);
// Puts the "IN" point on at and turns the block so that IN->OUT runs at angle.
void placeOnSegment(AcDbBlockReference* block, const AcGePoint3d& at, double angle);
// Mirrors the block about its IN-OUT line when the offset carries "OFFSET" across it.
bool mirrorToOffsetSide(AcDbBlockReference* block, const AcGeVector3d& offset);
}  // namespace qv::feeder
