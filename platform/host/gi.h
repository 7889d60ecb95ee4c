// World draw: how an entity tells the host what it looks like. An entity's worldDraw receives an
// AcGiWorldDraw and sends its primitives through geometry(), with the colour, layer and selection
// marker of its sub-entity traits. The host has one implementation, the recorder below, used for
// tests, extents, intersections, selection geometry, DXF export of custom entities and (with a
// sink, so that nothing is kept) plotting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbcore.h"
#include "platform/host/dbid.h"
#include "platform/host/rxobject.h"

class AcGiWorldDraw;

// Anything that can draw itself: every database object, and the entities that custom entities
// embed by value.
class AcGiDrawable : public AcRxObject {
public:
    virtual Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) = 0;
};

class AcGiSubEntityTraits {
public:
    virtual ~AcGiSubEntityTraits() = default;
    virtual void setColor(Adesk::UInt16 colorIndex) = 0;
    virtual Adesk::UInt16 color() const = 0;
    virtual void setLayer(AcDbObjectId layerId) = 0;
    virtual AcDbObjectId layerId() const = 0;
    virtual void setSelectionMarker(Adesk::LongPtr marker) = 0;
};

class AcGiWorldGeometry {
public:
    virtual ~AcGiWorldGeometry() = default;
    // A connected line through n points. normal gives the plane of the points when they are
    // collinear; marker, when not -1, becomes the selection marker of this primitive.
    virtual Adesk::Boolean polyline(Adesk::UInt32 count, const AcGePoint3d* points,
                                    const AcGeVector3d* normal = nullptr,
                                    Adesk::LongPtr marker = -1) = 0;
    virtual Adesk::Boolean circle(const AcGePoint3d& center, double radius,
                                  const AcGeVector3d& normal) = 0;
    // A filled area inside a closed outline of n points (the last joins the first); where the
    // outline runs round a part twice, that part is left open (the even-odd rule). Only the
    // picture shows it: selections and intersections see the lines an entity draws, so an
    // entity draws a fill's edges too.
    virtual Adesk::Boolean polygon(Adesk::UInt32 count, const AcGePoint3d* points) = 0;
    // One line of text at position (its insertion point), in the plane of normal, the baseline
    // along direction.
    virtual Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                const AcGeVector3d& direction, double height, double widthFactor,
                                double oblique, const char* text) = 0;
    // Draws another drawable (an embedded entity) with the current traits and transform.
    virtual Adesk::Boolean draw(AcGiDrawable* drawable) = 0;
    // Model transforms nest: what is drawn is transformed by the product of the pushed matrices.
    virtual Adesk::Boolean pushModelTransform(const AcGeMatrix3d& matrix) = 0;
    virtual Adesk::Boolean popModelTransform() = 0;
};

class AcGiWorldDraw {
public:
    virtual ~AcGiWorldDraw() = default;
    virtual AcGiWorldGeometry& geometry() const = 0;
    virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
    // Nothing stops a regeneration here.
    virtual Adesk::Boolean regenAbort() const { return false; }
};

namespace qv::gi {

// One primitive as the recorder saw it, in world coordinates (the model transforms applied),
// with the traits in force when it was drawn.
struct Primitive {
    enum class Kind { Polyline, Circle, Text };
    Kind kind = Kind::Polyline;
    std::vector<AcGePoint3d> points;  // polyline points; the centre of a circle; a text position
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    bool hasNormal = false;        // a polyline drawn with an explicit normal
    bool filled = false;           // a polygon: the polyline's points outline a filled area
    AcGeVector3d direction = AcGeVector3d::kXAxis;  // text baseline direction
    double radius = 0.0;           // circle
    double height = 0.0;           // text height
    double widthFactor = 1.0;
    std::string text;
    Adesk::UInt16 color = 256;     // colour index; 256 by layer, 0 by block
    AcDbObjectId layerId;
    Adesk::LongPtr marker = -1;    // selection marker of the primitive (traits or polyline's own)
    int depth = 0;                 // nesting depth of draw() calls
};

// A world draw that keeps everything drawn through it. Nested drawables are drawn into the
// same recording (depth counts how deep). The traits start as colour 256 and a null layer
// unless set.
class RecordingWorldDraw : public AcGiWorldDraw, private AcGiWorldGeometry, private AcGiSubEntityTraits {
public:
    RecordingWorldDraw();
    AcGiWorldGeometry& geometry() const override;
    AcGiSubEntityTraits& subEntityTraits() const override;

    const std::vector<Primitive>& primitives() const { return primitives_; }
    void clear() { primitives_.clear(); }
    // While a sink is set, each primitive goes to it as it is drawn and is not kept (plotting
    // a large drawing needs no memory for its primitives).
    void setSink(std::function<void(const Primitive&)> sink) { sink_ = std::move(sink); }
    // Sets the traits an entity is drawn with (its layer and colour), as the host does
    // before it asks an entity to draw itself, and draws it.
    void drawEntity(AcGiDrawable* entity, AcDbObjectId layerId, Adesk::UInt16 colorIndex);
    // The depth of the model-transform stack now (0 when balanced).
    int transformDepth() const { return static_cast<int>(transforms_.size()) - 1; }

private:
    Adesk::Boolean polyline(Adesk::UInt32 count, const AcGePoint3d* points,
                            const AcGeVector3d* normal, Adesk::LongPtr marker) override;
    Adesk::Boolean circle(const AcGePoint3d& center, double radius,
                          const AcGeVector3d& normal) override;
    Adesk::Boolean polygon(Adesk::UInt32 count, const AcGePoint3d* points) override;
    Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal,
                        const AcGeVector3d& direction, double height, double widthFactor,
                        double oblique, const char* text) override;
    Adesk::Boolean draw(AcGiDrawable* drawable) override;
    Adesk::Boolean pushModelTransform(const AcGeMatrix3d& matrix) override;
    Adesk::Boolean popModelTransform() override;

    void setColor(Adesk::UInt16 colorIndex) override { color_ = colorIndex; }
    Adesk::UInt16 color() const override { return color_; }
    void setLayer(AcDbObjectId layerId) override { layer_ = layerId; }
    AcDbObjectId layerId() const override { return layer_; }
    void setSelectionMarker(Adesk::LongPtr marker) override { marker_ = marker; }

    Primitive start(Primitive::Kind kind) const;
    void keep(Primitive&& primitive);
    const AcGeMatrix3d& current() const { return transforms_.back(); }

    std::vector<Primitive> primitives_;
    std::vector<AcGeMatrix3d> transforms_;
    Adesk::UInt16 color_ = 256;
    AcDbObjectId layer_;
    Adesk::LongPtr marker_ = -1;
    int depth_ = 0;
    std::function<void(const Primitive&)> sink_;
};

// Everything a drawable draws, recorded with no traits set beforehand.
std::vector<Primitive> record(AcGiDrawable* drawable);

}  // namespace qv::gi
