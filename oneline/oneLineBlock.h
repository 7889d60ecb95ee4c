// The one-line block: a one-line device drawn as a symbol block (transformers, switches,
// breakers, equipment). It embeds a block reference that is never added to the drawing, draws
// that reference's block contents as its own graphics, and reads the points where feeders attach
// from the block's connection attribute definitions, found by tag (exact):
//   "IN"  where a feeder arrives (on a wire: where the wire enters the block)
//   "IN1", "IN2"  where the feeders of the first and second input arrive
//   "OUT" where outgoing feeders leave (on a wire: where the wire leaves the block)
//   "OFFSET" a point beside the wire on the side of the symbol's body
// Without them the insertion point serves.
//
// The block helpers below serve every one-line entity's symbol blocks.
#pragma once

#include "oneline/oneLineDevice.h"
#include "platform/host/dbents.h"

class oneLineBlock : public oneLineDevice {
    ACRX_DECLARE_MEMBERS(oneLineBlock)
  public:
    oneLineBlock();
    // A symbol of the block definition at the position, at the drawing scale.
    oneLineBlock(const AcGePoint3d& position, AcDbObjectId blockDefinition);
    ~oneLineBlock() override;

    static constexpr Adesk::Int32 kBlockVersion = 2;

    // --- host operations -------------------------------------------------------------------------
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override {
        return subExplode(entities);
    }
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                     const AcGePoint3d& pick, const AcGePoint3d& last,
                                     const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                     AcDbIntArray& geomIds) const override {
        return subGetOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    }
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    const AcGePlane& plane, AcGePoint3dArray& points,
                                    Adesk::GsMarker a = 0, Adesk::GsMarker b = 0) const override {
        return subIntersectWith(other, type, plane, points, a, b);
    }
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points, Adesk::GsMarker a = 0,
                                    Adesk::GsMarker b = 0) const override {
        return subIntersectWith(other, type, points, a, b);
    }

    // --- own operations --------------------------------------------------------------------------
    Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) override;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    void subList() const override;
    AcGePoint3d getInputPoint(AcDbObjectId feederId) const override;
    AcGePoint3d getOutputPoint() const override;
    Acad::ErrorStatus setBlockScale(double s) override;
    virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                               const AcGePlane& plane, AcGePoint3dArray& points,
                                               Adesk::GsMarker a, Adesk::GsMarker b) const;
    virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                               AcGePoint3dArray& points, Adesk::GsMarker a,
                                               Adesk::GsMarker b) const;
    virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                                const AcGePoint3d& pick, const AcGePoint3d& last,
                                                const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                                AcDbIntArray& geomIds) const;
    virtual Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entities) const;

    // The name of the block definition; empty when it cannot be opened.
    CString getBlockName() const;
    const AcDbBlockReference& block() const { return block_; }
    bool keepsRotation() const { return keepRotation_; }

  private:
    AcDbBlockReference block_;
    bool keepRotation_ = true;
};

// The drawing position of the attribute definition with the tag (exact) in the reference's
// block. Without a reference: false, point untouched. Otherwise point starts as the insertion
// point and is replaced when the tag is found; false when it is not.
bool getBlockAttributePoint(const AcDbBlockReference* reference, const char* tag,
                            AcGePoint3d& point);
// Puts a fresh reference to the definition in the holder's place, keeping the old insertion
// point and rotation. True when the holder now holds a new reference; false when nothing changed
// (same definition), when the old one was only removed (invalid id), or when the definition was
// refused (the holder is then empty).
bool replaceBlockReference(AcDbBlockReference*& holder, AcDbObjectId blockDefinition);
// Puts the block's "IN" point on the point, its "IN" to "OUT" direction along the angle; without
// both, the insertion point on the point and the rotation the angle. NULL is ignored.
void placeBlockOnSegment(AcDbBlockReference* reference, const AcGePoint3d& at, double angle);
// Flips the block across its own wire (the line "IN" to "OUT") when the drag offset carries its
// "OFFSET" point to the other side. False when the reference is NULL or lacks one of the three.
bool mirrorBlockToOffsetSide(AcDbBlockReference* reference, const AcGeVector3d& offset);
