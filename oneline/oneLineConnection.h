// The feeder of a one-line diagram: an orthogonal wire from the output of one device to an
// input of another, linked to its circuit row (ixCircuit, -1 for none), with an overcurrent
// symbol (the OCP block), optional start and end symbols, wire breaks and label fields.
//
// The feeder owns every block reference it shows; none of them is ever database-resident: they
// are drawn through their block definition's contents. Symbols on the wire (the OCP block and
// the breaks) are CWireBlock records that know which segment holds them and how far along it.
//
// The path has consecutive segments horizontal or vertical; its first vertex sits on the
// source's output point and its last on the destination's input point, which the devices move
// through setStartPoint and setEndPoint. Operations that read the first or last vertex are safe
// on a feeder with fewer than two vertices (routing leaves one so only when its source cannot
// be opened): they then do nothing.
//
// Drawing-file format 7; formats 1 to 6 are read and upgraded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/entity_forwarding.h"
#include "oneline/oneLineLabel.h"
#include "platform/geom/acarray.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbents.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"

class oneLineConnection;

// A symbol placed on a feeder's wire: its block reference (owned), the index of the segment
// that holds it (from vertex segment to vertex segment + 1) and the distance from that
// segment's first vertex to the block's insertion point.
class CWireBlock {
  public:
    CWireBlock() = default;
    ~CWireBlock();
    CWireBlock(const CWireBlock&) = delete;
    CWireBlock& operator=(const CWireBlock&) = delete;

    bool HasBlock() const { return block != nullptr; }
    void DeleteBlock();
    // The block's scale factors become (s, s, s) when there is a block.
    void SetScale(double s);
    // The named attribute's position, else the block's position (the origin without a block).
    AcGePoint3d GetInPoint() const;
    AcGePoint3d GetOutPoint() const;
    AcGePoint3d GetOffsetPoint() const;
    // The plan angle from the "IN" point to the "OUT" point; the block's rotation when its block
    // lacks either.
    double GetAngle() const;
    // The block's definition gives an "IN" or an "OUT" point.
    bool HasConnectionPoints() const;
    void Draw(AcGiWorldDraw* w, const AcDbObjectId* layerId) const;

    // Turns the block about its position so that its IN->OUT direction runs along its segment.
    void AlignToSegment(const oneLineConnection* feeder);
    // Puts the block on the wire point nearest to it, on the segment found there, turned along
    // it and kept within the segment's ends; the distance is measured again.
    void FitToWire(const oneLineConnection* feeder);
    // Puts the block back at its distance along its segment (a segment that no longer exists
    // gives segment 0 at a quarter of its length), then aligns and fits it.
    void Refit(const oneLineConnection* feeder);

    // DWG fields: Bool (a block) + the block's fields, Int32 segment, Double distance, then Bool
    // (a block) + Double scale X, Double scale Y, Point3d position.
    Acad::ErrorStatus WriteFields(AcDbDwgFiler* filer) const;
    // version is the feeder's format: the scale-and-position group exists above 3.
    Acad::ErrorStatus ReadFields(AcDbDwgFiler* filer, Adesk::Int32 version);

    AcDbBlockReference* block = nullptr;
    Adesk::Int32 segment = 0;
    double distance = 0.0;
};

class oneLineConnection : public FeederFamilyEntity {
    // rxInit also gives the devices the hook through which they move feeder ends.
    ACRX_DECLARE_MEMBERS(oneLineConnection)
  public:
    static constexpr Adesk::Int32 kVersion = 7;

    oneLineConnection();
    ~oneLineConnection() override;

    // --- host operations -----------------------------------------------------------------------
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entities) const override {
        return subExplode(entities);
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // --- own operations ------------------------------------------------------------------------
    Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) override;
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                        const AcGePoint3d& pick, const AcGePoint3d& last,
                                        const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                        AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) override;
    Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entities) const;

    // --- circuit and links ---------------------------------------------------------------------
    Adesk::Int32 getIxCircuit() const;
    void setIxCircuit(Adesk::Int32 ixCircuit);
    // The first / last vertex; the origin for a feeder without vertices.
    AcGePoint3d getStartPoint() const;
    AcGePoint3d getEndPoint() const;
    AcDbObjectId getSource() const;
    AcDbObjectId getDestination() const;
    bool isSource(AcDbObjectId id) const;
    bool isDestination(AcDbObjectId id) const;
    // The device records the feeder among its outgoing feeders (when it opens for write); the
    // id is stored; a feeder that had no source is routed.
    void setSource(AcDbObjectId deviceId);
    // The device records the feeder as its input-1 feeder for inputNumber 1, else input 2.
    void setDestination(AcDbObjectId deviceId, int inputNumber);

    // --- labels and their style ----------------------------------------------------------------
    void setTextStyleId(AcDbObjectId id) { textStyle_ = id; }
    void setTextHeight(double height) { textHeight_ = height; }
    void setLabelLayerId(AcDbObjectId id) { labelLayer_ = id; }
    void setOCPLayerId(AcDbObjectId id);
    AcDbObjectId getTextStyleId() const { return textStyle_; }
    double getTextHeight() const { return textHeight_; }
    AcDbObjectId getLabelLayerId() const { return labelLayer_; }
    AcDbObjectId getOCPLayerId() const { return ocpLayer_; }
    // Stores s and gives every block of the feeder the scale (s, s, s).
    void setBlockScale(double s);
    double getBlockScale() const { return blockScale_; }
    resbuf* getLabelListResult() const;
    bool findLabel(const CString& key, CString& prefix, CString& suffix) const;
    bool hasLabel(const CString& key) const;
    void addLabel(const CString& key, const CString& prefix, const CString& suffix,
                  const AcGePoint3d& location);
    void updateLabel(const CString& key, const CString& prefix, const CString& suffix);
    void removeLabel(const CString& key);
    Adesk::Int32 markAllLabels();
    void removeMarkedLabels();
    // Recomputes every label's text from the circuit row; without the row the labels stay.
    void updateTextFieldValues();
    void doubleFeederWidth();
    const COneLineLabelArray& labels() const { return labels_; }

    // --- routing and symbols -------------------------------------------------------------------
    // Rebuilds the path from the devices: an L path where their direction lines meet near
    // enough, else a Z path; a stub without a destination. False when a device cannot be opened
    // (the path then stays, except for the stub).
    bool route();
    // show: a block id shows that block (placed where the old one was, or at a quarter of the
    // first segment when new); show false only hides the OCP, the block stays.
    void setOCPBlock(AcDbObjectId blockId, bool show);
    // A null id removes the block.
    void setStartBlock(AcDbObjectId blockId);
    void setEndBlock(AcDbObjectId blockId);
    void placeStartBlock();
    void placeEndBlock();
    // segment -1 places a new OCP block at a quarter of segment 0 first.
    void placeOCPBlock(int segment);
    void fitOCPBlock();
    AcGePoint3d getOCPInPoint() const;
    AcGePoint3d getOCPOutPoint() const;
    AcGePoint3d getOCPOffsetPoint() const;
    bool isOCPShown() const { return ocpShown_; }
    const CWireBlock& getOCPBlock() const { return ocp_; }
    const AcDbBlockReference* getStartBlock() const { return startBlock_; }
    const AcDbBlockReference* getEndBlock() const { return endBlock_; }
    const std::vector<std::unique_ptr<CWireBlock>>& getBreaks() const { return breaks_; }
    const AcGePoint3dArray& getVertices() const { return vertices_; }
    Adesk::Int32 getStoredVersion() const { return storedVersion_; }

    // --- editing -------------------------------------------------------------------------------
    void setStartPoint(const AcGePoint3d& point);
    void setEndPoint(const AcGePoint3d& point);
    void transformStartPoint(const AcGeMatrix3d& m);
    void transformEndPoint(const AcGeMatrix3d& m);
    bool addWirePoint(const AcGePoint3d& point);
    bool addWirePointAtEnd(const AcGePoint3d& point);
    bool removeWirePoint(const AcGePoint3d& point);
    bool insertBreak(const AcGePoint3d& point, AcDbObjectId blockId);
    bool removeNearestBreak(const AcGePoint3d& point);

    // --- geometry helpers ----------------------------------------------------------------------
    // The segment whose unbounded line is nearest (the first on a tie); false without segments.
    bool findNearestSegment(const AcGePoint3d& point, AcGePoint3d& closest, int& segment) const;
    // The nearest point of the bounded segments when one is strictly nearer than the first
    // vertex; eInvalidInput (5) otherwise (no segments, or the first vertex is nearest).
    Acad::ErrorStatus getClosestWirePoint(const AcGePoint3d& point, AcGePoint3d& closest,
                                          int& segment) const;
    bool getSegment(int index, AcGePoint3d& start, AcGePoint3d& end) const;
    // 0 for a segment that does not exist.
    double getSegmentAngle(int index) const;
    bool isSegmentVertical(int index) const;
    void collapseFirstJog();
    void collapseLastJog();

    // The vertices as routing or a test gives them (no symbol moves).
    void setVertices(const AcGePoint3dArray& vertices);

  private:
    friend class CWireBlock;
    // Every wire block: the OCP block, then the breaks.
    template <class F>
    void forEachWireBlock(F&& f) {
        f(ocp_);
        for (auto& wireBlock : breaks_) f(*wireBlock);
    }
    // The wire pieces between the symbols, as drawn and exploded.
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> wirePieces() const;
    // After the vertices changed: each wire block's segment through remap (old -> new index),
    // then fitted to the wire; the start and end blocks placed again.
    void renumberAndRefit(const std::function<int(int, const CWireBlock&)>& remap);
    void refitWireBlocks();
    void moveEnd(bool atStart, const AcGePoint3d& point);
    // Whether the first (last) segment runs vertically; one of no length runs across its
    // neighbour.
    bool isEndSegmentVertical(bool atStart) const;
    // The feeder's own grips (after the label grips), with what each one moves.
    struct Grip {
        enum Kind {
            OcpPosition,
            OcpOffset,
            StartOffset,
            EndOffset,
            BreakPosition,
            BreakIn,
            BreakOut,
            BreakOffset,
            Wire
        } kind;
        int index;  // the break, or the wire grip w
        AcGePoint3d point;
    };
    std::vector<Grip> ownGrips() const;
    void moveWireGrip(int w, const AcGeVector3d& v);

    AcDbObjectId source_;
    AcDbObjectId destination_;
    AcGePoint3dArray vertices_{0, 8};
    Adesk::Int32 storedVersion_ = kVersion;
    bool ocpShown_ = true;
    CWireBlock ocp_;
    AcDbBlockReference* startBlock_ = nullptr;
    AcDbBlockReference* endBlock_ = nullptr;
    std::vector<std::unique_ptr<CWireBlock>> breaks_;
    COneLineLabelArray labels_{0, 8};
    AcDbObjectId textStyle_;
    AcDbObjectId labelLayer_;
    double textHeight_ = 0.0;
    AcDbObjectId ocpLayer_;
    AcDbObjectId startLayer_;
    AcDbObjectId endLayer_;
    AcDbObjectId breakLayer_;
    double blockScale_ = 1.0;
    Adesk::Int32 ixCircuit_ = -1;
};

// The orthogonal path from s (leaving in the plan direction sourceAngle) to d (arriving along
// the line of destinationAngle): S, corner, D where the two direction lines meet within 100
// device distances of S (the corner nearer to their meeting point, (d.x, s.y) on a tie); else
// the Z path S, two vertices across the middle, D.
AcGePoint3dArray routeFeederPath(const AcGePoint3d& s, double sourceAngle, const AcGePoint3d& d,
                                 double destinationAngle);
