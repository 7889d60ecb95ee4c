// The host's standard entities: line, circle, lightweight and old-style 2D polylines, text,
// multi-line text, leader, block reference with attributes, attribute definition, and the proxy
// that stands in for a custom entity whose class cannot read it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbentity.h"

// Walks the objects held inside another (attributes of a block reference, vertices of a 2D
// polyline), as they were when it was made. objectId is null while the owner is not in a
// database; entity() works always. Up to kInline items are kept inside the iterator, and a
// thread reuses the memory of the iterator it deleted last: a walk of block references, which
// makes one per reference, allocates nothing.
class AcDbObjectIterator {
public:
    AcDbObjectIterator() = default;
    AcDbObjectIterator(const AcDbObjectIterator&) = delete;
    AcDbObjectIterator& operator=(const AcDbObjectIterator&) = delete;
    bool done() const { return pos_ >= count_; }
    void step() { ++pos_; }
    void start() { pos_ = 0; }
    AcDbObjectId objectId() const;
    AcDbEntity* entity() const { return done() ? nullptr : item(pos_); }

    // The owners fill it: every item of [first, last) for which keep is true.
    template <class It, class Keep>
    void qvFill(It first, It last, Keep keep) {
        for (; first != last; ++first) {
            if (!keep(*first)) continue;
            if (count_ < kInline) {
                inline_[count_] = *first;
            } else {
                if (count_ == kInline) more_.assign(inline_, inline_ + kInline);
                more_.push_back(*first);
            }
            ++count_;
        }
    }
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

private:
    static constexpr std::size_t kInline = 8;
    AcDbEntity* item(std::size_t i) const { return count_ <= kInline ? inline_[i] : more_[i]; }
    AcDbEntity* inline_[kInline] = {};
    std::vector<AcDbEntity*> more_;  // all items, when there are more than kInline
    std::size_t count_ = 0;
    std::size_t pos_ = 0;
};

// --- line and circle -------------------------------------------------------------------------------
class AcDbLine : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbLine)
public:
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
    AcGePoint3d startPoint() const;
    AcGePoint3d endPoint() const;
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& point);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& point);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    // Stretch points: the two ends (the midpoint grip moves the whole line, stretching does not).
    Acad::ErrorStatus getStretchPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    std::vector<AcGePoint3d> qvPath() const override { return {start_, end_}; }

private:
    AcGePoint3d start_;
    AcGePoint3d end_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class AcDbCircle : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbCircle)
public:
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
        : center_(center), normal_(normal), radius_(radius) {}
    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Adesk::Boolean isClosed() const override { return true; }
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    std::vector<AcGePoint3d> qvPath() const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    double radius_ = 0.0;
};

// --- polylines -------------------------------------------------------------------------------------------
class AcDb2dPolyline;

// The lightweight polyline: 2D vertices with bulges and widths at one elevation. Its parameter
// is the vertex index (a fraction between two vertices).
class AcDbPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbPolyline)
public:
    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int reserve) { vertices_.reserve(reserve); }
    unsigned int numVerts() const;
    // index may equal numVerts (append). Widths below 0 take the default 0.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& point);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    void setClosed(Adesk::Boolean closed);
    double elevation() const;
    void setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    void reset(bool reuse, unsigned int numVerts);
    // A new old-style 2D polyline with the same vertices, bulges, widths, closure and
    // properties. With transferId, the new polyline takes this one's place in the database and
    // this one is left outside it. The caller owns whichever is not in the database.
    Acad::ErrorStatus convertTo(AcDb2dPolyline*& result, Adesk::Boolean transferId = true);

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    // The enclosed area of the vertices (bulges included), as if closed.
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };
    const qv::FrontVector<Vertex>& qvVertices() const { return vertices_; }

protected:
    std::vector<AcGePoint3d> qvPath() const override;

private:
    qv::FrontVector<Vertex> vertices_;  // inserts at the front as cheap as at the back
    bool closed_ = false;
    double elevation_ = 0.0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

class AcDb2dVertex : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDb2dVertex)
public:
    AcDb2dVertex() = default;
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                          double endWidth = 0.0)
        : position_(position), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth) {}
    AcDb::Vertex2dType vertexType() const;
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const;
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const;
    double endWidth() const;
    Acad::ErrorStatus setStartWidth(double width);
    Acad::ErrorStatus setEndWidth(double width);
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    void qvSetType(AcDb::Vertex2dType type) { type_ = type; }

private:
    friend class AcDb2dPolyline;
    AcGePoint3d position_;
    double bulge_ = 0.0;
    double startWidth_ = 0.0;
    double endWidth_ = 0.0;
    AcDb::Vertex2dType type_ = AcDb::k2dVertex;
};

// The old-style 2D polyline: its vertices are objects of their own (AcDb2dVertex), owned by it.
// splineFit turns the vertices into the control frame of a cubic B-spline and adds the fitted
// vertices, which are what is drawn.
class AcDb2dPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline)
public:
    AcDb2dPolyline() = default;
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                   Adesk::Boolean closed = false, double defaultStartWidth = 0.0,
                   double defaultEndWidth = 0.0, const AcGeDoubleArray* bulges = nullptr);
    ~AcDb2dPolyline() override;

    AcDb::Poly2dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double defaultStartWidth() const { return startWidth_; }
    double defaultEndWidth() const { return endWidth_; }
    // Takes the vertex (it must not be in a database); a resident polyline makes it resident.
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
    // Every vertex (control and fitted) in order. The caller deletes the iterator.
    AcDbObjectIterator* vertexIterator() const;
    // Cubic B-spline through the current vertices as control points, segments per span.
    Acad::ErrorStatus splineFit();
    Acad::ErrorStatus splineFit(AcDb::Poly2dType type, Adesk::Int16 segmentsPerSpan);
    // Back to the control vertices as plain vertices.
    Acad::ErrorStatus straighten();

    Adesk::Boolean isClosed() const override;
    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    std::vector<AcDbObject*> qvSubObjects() const override;
    const std::vector<AcDb2dVertex*>& qvVertices() const { return vertices_; }
    // The type as read from a file (the fitted vertices come with it).
    void qvSetPolyType(AcDb::Poly2dType type) { type_ = type; }

protected:
    std::vector<AcGePoint3d> qvPath() const override;
    void qvForEachSubEntity(const std::function<void(AcDbEntity*)>& f) override;

private:
    void clearVertices();
    // Deletes the spline-fit vertices and gives those that stay the type keptType.
    void dropFitVertices(AcDb::Vertex2dType keptType);
    std::vector<AcDb2dVertex*> vertices_;  // owned
    AcDb::Poly2dType type_ = AcDb::k2dSimplePoly;
    bool closed_ = false;
    double elevation_ = 0.0;
    double startWidth_ = 0.0;
    double endWidth_ = 0.0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// --- texts -----------------------------------------------------------------------------------------------
// Single-line text. With the default justification (left, baseline) the position places it;
// with any other the alignment point does, and the position follows from it.
class AcDbText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbText)
public:
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0.0, double rotation = 0.0);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGePoint3d alignmentPoint() const;
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    bool isDefaultAlignment() const;
    AcDb::TextHorzMode horizontalMode() const;
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const;
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
    // Recomputes the position from the alignment point (the host does it when the text is
    // added to a database or its justification changes).
    Acad::ErrorStatus adjustAlignment(const AcDbDatabase* database = nullptr);
    const char* textString() const;
    Acad::ErrorStatus setTextString(const char* text);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    double height() const;
    Acad::ErrorStatus setHeight(double height);
    double rotation() const;
    Acad::ErrorStatus setRotation(double rotation);
    double widthFactor() const;
    Acad::ErrorStatus setWidthFactor(double factor);
    double oblique() const;
    Acad::ErrorStatus setOblique(double angle);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    // The four corners of the text's box: bottom-left, bottom-right, top-right, top-left.
    std::vector<AcGePoint3d> qvBox() const;

private:
    AcGePoint3d position_;
    AcGePoint3d alignment_;
    std::string text_;
    AcDbObjectId style_;
    double height_ = 0.2;
    double rotation_ = 0.0;
    double widthFactor_ = 1.0;
    double oblique_ = 0.0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    AcDb::TextHorzMode horz_ = AcDb::kTextLeft;
    AcDb::TextVertMode vert_ = AcDb::kTextBase;
};

// Multi-line text: paragraphs separated by "\P" in the contents, wrapped at the defined width
// (0: no wrapping). The location is the attachment point of the text's box. Exactly four grips:
// the box corners in the order of getBoundingPoints.
class AcDbMText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbMText)
public:
    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter, kTopRight, kMiddleLeft, kMiddleCenter, kMiddleRight,
        kBottomLeft, kBottomCenter, kBottomRight,
    };
    // Characters are taken as 0.6 text heights wide and lines as 5/3 text heights apart.
    static constexpr double kCharWidth = 0.6;
    static constexpr double kLineSpacing = 5.0 / 3.0;

    AcDbMText() = default;
    const char* contents() const;
    Acad::ErrorStatus setContents(const char* text);
    // The contents without format codes, paragraphs joined by new lines.
    std::string text() const;
    AcGePoint3d location() const;
    Acad::ErrorStatus setLocation(const AcGePoint3d& point);
    // The defined width (what the user set; 0 means no wrapping).
    double width() const;
    Acad::ErrorStatus setWidth(double width);
    // The width and height the wrapped text really takes.
    double actualWidth() const;
    double actualHeight() const;
    double textHeight() const;
    Acad::ErrorStatus setTextHeight(double height);
    double rotation() const;
    Acad::ErrorStatus setRotation(double rotation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // The baseline direction (from rotation and normal).
    AcGeVector3d direction() const;
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    AttachmentPoint attachment() const;
    Acad::ErrorStatus setAttachment(AttachmentPoint attachment);
    // The corners of the text's box in this order: top-left, top-right, bottom-left,
    // bottom-right.
    void getBoundingPoints(AcGePoint3dArray& points) const;
    // The wrapped lines as drawn.
    std::vector<std::string> qvLines() const;

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    // Grips 0 and 2 (left side) move the text; 1 and 3 (right side) change the width.
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    std::string contents_;
    AcGePoint3d location_;
    double width_ = 0.0;
    double height_ = 0.2;
    double rotation_ = 0.0;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
    AcDbObjectId style_;
    AttachmentPoint attachment_ = kTopLeft;
};

// --- leader ----------------------------------------------------------------------------------------------
class AcDbLeader : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbLeader)
public:
    int numVertices() const;
    AcGePoint3d vertexAt(int index) const;
    Adesk::Boolean appendVertex(const AcGePoint3d& point);
    Adesk::Boolean setVertexAt(int index, const AcGePoint3d& point);
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    AcGeVector3d normal() const;

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

protected:
    std::vector<AcGePoint3d> qvPath() const override { return vertices_; }

private:
    std::vector<AcGePoint3d> vertices_;
    bool arrow_ = true;
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// --- blocks and attributes -------------------------------------------------------------------------------------
class AcDbAttributeDefinition : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
public:
    AcDbAttributeDefinition() = default;
    AcDbAttributeDefinition(const AcGePoint3d& position, const char* text, const char* tag,
                            const char* prompt, AcDbObjectId style = AcDbObjectId::kNull);
    const char* tag() const;
    Acad::ErrorStatus setTag(const char* tag);
    const char* prompt() const;
    Acad::ErrorStatus setPrompt(const char* prompt);
    bool isConstant() const;
    Acad::ErrorStatus setConstant(bool constant);
    bool isInvisible() const;
    Acad::ErrorStatus setInvisible(bool invisible);
    bool isPreset() const;
    Acad::ErrorStatus setPreset(bool preset);

    // An attribute definition is not drawn in a block reference, only in its block's editor.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    std::string tag_;
    std::string prompt_;
    bool constant_ = false;
    bool invisible_ = false;
    bool preset_ = false;
};

class AcDbAttribute : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttribute)
    friend class AcDbBlockReference;
public:
    AcDbAttribute() = default;
    const char* tag() const;
    Acad::ErrorStatus setTag(const char* tag);
    bool isConstant() const;
    bool isInvisible() const;
    Acad::ErrorStatus setInvisible(bool invisible);
    // Takes tag, text, style, height, justification and properties from the definition, and
    // places it as the block reference's transform places the definition.
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                            const AcGeMatrix3d& blockTransform);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    std::string tag_;
    bool constant_ = false;
    bool invisible_ = false;
};

class AcDbBlockReference : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbBlockReference)
public:
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);
    ~AcDbBlockReference() override;

    AcDbObjectId blockTableRecord() const;
    // eNullObjectId for a null id; eInvalidInput for an id that is not a block table record.
    virtual Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    AcGePoint3d position() const;
    virtual Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double rotation() const;
    virtual Acad::ErrorStatus setRotation(double rotation);
    AcGeScale3d scaleFactors() const;
    virtual Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    AcGeVector3d normal() const;
    virtual Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    // Block coordinates to world: translation(position) x plane(normal) x rotation x scaling x
    // translation(-block origin).
    AcGeMatrix3d blockTransform() const;
    // Takes the attribute (not yet in a database); in a resident reference it becomes resident
    // and stays open for write, for the caller to close.
    Acad::ErrorStatus appendAttribute(AcDbAttribute* attribute);
    Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute);
    // The caller deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getGripPoints(AcGePoint3dArray& points, AcDbIntArray& osnapModes,
                                    AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
    Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker, const AcGePoint3d& pick,
                                     const AcGePoint3d& last, const AcGeMatrix3d& view,
                                     AcGePoint3dArray& points, AcDbIntArray& geomIds) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& transform) override;
    // The block's entities placed by the block transform (attribute definitions left out),
    // then the attributes as texts.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    std::vector<AcDbObject*> qvSubObjects() const override;
    const std::vector<AcDbAttribute*>& qvAttributes() const { return attributes_; }

protected:
    void qvForEachSubEntity(const std::function<void(AcDbEntity*)>& f) override;

private:
    void clearAttributes();
    // The position and the attributes side by side: a walk for connection points reads both.
    AcDbObjectId block_;
    AcGePoint3d position_;
    std::vector<AcDbAttribute*> attributes_;  // owned
    double rotation_ = 0.0;
    AcGeScale3d scale_ = AcGeScale3d(1.0);
    AcGeVector3d normal_ = AcGeVector3d::kZAxis;
};

// A custom entity that the code could not read (its class is missing, or its stored format is
// newer than the class). Its record is kept byte for byte and written back unchanged.
class AcDbProxyEntity : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbProxyEntity)
public:
    const char* originalClassName() const { return className_.c_str(); }
    const char* originalDxfName() const { return dxfName_.c_str(); }
    // Erasing is what proxy flags 1 allow: every class of the module sets it.
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

    void qvSetOriginal(std::string className, std::string dxfName, int proxyFlags,
                       std::vector<std::uint8_t> record) {
        className_ = std::move(className);
        dxfName_ = std::move(dxfName);
        proxyFlags_ = proxyFlags;
        record_ = std::move(record);
    }
    const std::vector<std::uint8_t>& qvRecord() const { return record_; }
    std::vector<std::uint8_t>& qvMutableRecord() { return record_; }

private:
    std::string className_;
    std::string dxfName_;
    int proxyFlags_ = 1;
    std::vector<std::uint8_t> record_;
};
