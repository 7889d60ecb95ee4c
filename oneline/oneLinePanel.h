// The one-line panel: a one-line device drawn as a rectangle, usually with a bus inside it (a
// straight line from which the outgoing feeders hang) and up to three bus blocks: a start block
// at the bus start (where the incoming feeder arrives, e.g. a main breaker), an end block at the
// bus end and a middle block on the bus (e.g. a bus tie).
//
// The corners keep their names after editing although moves and rotations may change which is
// uppermost; the outline runs top-right, top-left, bottom-left, bottom-right. With the bus off,
// the bus and its blocks take no part in drawing, grips, snaps and feeders, which then attach to
// the middles of the top and bottom edges.
//
// Grips after the label grips: 0 top-right, 1 top-left, 2 bottom-left, 3 bottom-right; with the
// bus on 4 bus start, 5 bus end, then the start block's "OFFSET" point and the end block's (each
// when the block has one), then the middle block's insertion point and its "OFFSET" point (its
// insertion point again without one).
#pragma once

#include "oneline/oneLineDevice.h"
#include "platform/host/dbents.h"

class oneLinePanel : public oneLineDevice {
    ACRX_DECLARE_MEMBERS(oneLinePanel)
  public:
    oneLinePanel();
    oneLinePanel(const AcGePoint3d& corner, const AcGePoint3d& oppositeCorner,
                 AcDbObjectId startBlock, AcDbObjectId endBlock, AcDbObjectId middleBlock);
    ~oneLinePanel() override;

    static constexpr Adesk::Int32 kPanelVersion = 1;

    // --- host operations -------------------------------------------------------------------------
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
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
    // The host's intersections first; the panel's own only when those succeed.
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type,
                                    AcGePoint3dArray& points, Adesk::GsMarker a = 0,
                                    Adesk::GsMarker b = 0) const override;

    // --- own operations --------------------------------------------------------------------------
    Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) override;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    AcGePoint3d getInputPoint(AcDbObjectId feederId) const override;
    AcGePoint3d getOutputPoint() const override;
    double getInputAngle() const override;
    double getOutputAngle() const override;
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

    // Corners from two opposite points, the bus inset from the edges along the longer side, the
    // text height a quarter of the width, and the three bus blocks.
    void setGeometry(const AcGePoint3d& corner, const AcGePoint3d& oppositeCorner,
                     AcDbObjectId startBlock, AcDbObjectId endBlock, AcDbObjectId middleBlock);
    void showBus();
    void hideBus();
    bool hasBus() const;
    // An invalid id removes the block.
    void setStartBlock(AcDbObjectId blockId);
    void setEndBlock(AcDbObjectId blockId);
    void setMiddleBlock(AcDbObjectId blockId);
    void setBusLayerId(AcDbObjectId layerId);
    void setStartBlockLayerId(AcDbObjectId layerId);
    void setEndBlockLayerId(AcDbObjectId layerId);
    void setMiddleBlockLayerId(AcDbObjectId layerId);
    // With the bus on and a start block: its insertion point.
    bool getStartBlockPosition(AcGePoint3d& position) const;
    void getCorners(AcGePoint3d& topLeft, AcGePoint3d& bottomRight) const;

    void placeStartBlock();
    void placeEndBlock();
    void alignMiddleBlock();

    // For inspection.
    AcGePoint3d topRight() const { return topRight_; }
    AcGePoint3d topLeft() const { return topLeft_; }
    AcGePoint3d bottomLeft() const { return bottomLeft_; }
    AcGePoint3d bottomRight() const { return bottomRight_; }
    AcGePoint3d busStart() const { return busStart_; }
    AcGePoint3d busEnd() const { return busEnd_; }
    const AcDbBlockReference* startBlock() const { return startBlock_; }
    const AcDbBlockReference* endBlock() const { return endBlock_; }
    const AcDbBlockReference* middleBlock() const { return middleBlock_; }
    AcDbObjectId busLayerId() const { return busLayer_; }
    AcDbObjectId startBlockLayerId() const { return startBlockLayer_; }
    AcDbObjectId endBlockLayerId() const { return endBlockLayer_; }
    AcDbObjectId middleBlockLayerId() const { return middleBlockLayer_; }
    Adesk::Int32 storedVersion() const { return version_; }

  private:
    struct BusLine {
        AcGePoint3d from1, to1, from2, to2;
        bool split = false;  // two pieces around the middle block
    };
    BusLine busLine() const;
    void snapMiddleBlockToBus();
    AcGePoint3d closestBusPoint(const AcGePoint3d& point) const;

    AcGePoint3d topLeft_{-1, 1, 0};
    AcGePoint3d topRight_{1, 1, 0};
    AcGePoint3d bottomRight_{1, -1, 0};
    AcGePoint3d bottomLeft_{-1, -1, 0};
    bool bus_ = true;
    AcGePoint3d busStart_{-0.5, 0, 0};
    AcGePoint3d busEnd_{0.5, 0, 0};
    AcDbBlockReference* startBlock_ = nullptr;
    AcDbBlockReference* endBlock_ = nullptr;
    AcDbBlockReference* middleBlock_ = nullptr;
    Adesk::Int32 version_ = kPanelVersion;
    AcDbObjectId reserved_;
    AcDbObjectId busLayer_;
    AcDbObjectId startBlockLayer_;
    AcDbObjectId endBlockLayer_;
    AcDbObjectId middleBlockLayer_;
};

// Moves p by the component of the offset along the direction from the fixed corner c to p; a
// corner on c (a zero-width or zero-height panel) does not move.
void moveCornerAlongEdge(AcGePoint3d& p, const AcGePoint3d& c, const AcGeVector3d& offset);
