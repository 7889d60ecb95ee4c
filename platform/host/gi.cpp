/*
 * Turns the drawing calls of a drawable into world-space primitives. A drawing call copies the
 * current traits through start(), applies the top matrix of the transform stack and passes the
 * result to keep(), which feeds the sink or the stored list. One object serves as world draw,
 * geometry and traits, so a trait set between two calls affects only what is drawn later. Nested
 * drawables share those traits and that stack, so whatever they leave changed carries over to what
 * follows.
 */
#include "platform/host/gi.h"

namespace qv::gi {

// The identity at the bottom lets current() read the top of the stack before anything is pushed.
RecordingWorldDraw::RecordingWorldDraw() { transforms_.push_back(AcGeMatrix3d::kIdentity); }

// The interface makes this accessor const although drawing changes the recorder, hence the cast;
// the reference is to this same object.
AcGiWorldGeometry& RecordingWorldDraw::geometry() const {
    return const_cast<RecordingWorldDraw&>(*this);
}

AcGiSubEntityTraits& RecordingWorldDraw::subEntityTraits() const {
    return const_cast<RecordingWorldDraw&>(*this);
}

Primitive RecordingWorldDraw::start(Primitive::Kind kind) const {
    Primitive p;
    p.kind = kind;
    p.color = color_;
    p.layerId = layer_;
    p.marker = marker_;
    p.depth = depth_;
    return p;
}

Adesk::Boolean RecordingWorldDraw::polyline(Adesk::UInt32 count, const AcGePoint3d* points,
                                            const AcGeVector3d* normal, Adesk::LongPtr marker) {
    if (count == 0 || points == nullptr) return false;
    Primitive p = start(Primitive::Kind::Polyline);
    for (Adesk::UInt32 i = 0; i < count; ++i) p.points.push_back(AcGePoint3d(points[i]).transformBy(current()));
    if (normal) {
        p.hasNormal = true;
        p.normal = AcGeVector3d(*normal).transformBy(current());
    }
    // A marker of -1 leaves the one start() took from the traits.
    if (marker != -1) p.marker = marker;
    keep(std::move(p));
    return false;
}

Adesk::Boolean RecordingWorldDraw::polygon(Adesk::UInt32 count, const AcGePoint3d* points) {
    if (count == 0 || points == nullptr) return false;
    Primitive p = start(Primitive::Kind::Polyline);
    p.filled = true;
    for (Adesk::UInt32 i = 0; i < count; ++i) p.points.push_back(AcGePoint3d(points[i]).transformBy(current()));
    // Repeats the first point at the end unless the outline already closes, so three corners of a
    // triangle are stored as four points.
    if (!p.points.front().isEqualTo(p.points.back())) p.points.push_back(p.points.front());
    keep(std::move(p));
    return false;
}

Adesk::Boolean RecordingWorldDraw::circle(const AcGePoint3d& center, double radius,
                                          const AcGeVector3d& normal) {
    Primitive p = start(Primitive::Kind::Circle);
    p.points.push_back(AcGePoint3d(center).transformBy(current()));
    AcGeVector3d n = AcGeVector3d(normal).transformBy(current());
    // A radius vector in the circle's plane tells how the transform scales it.
    AcGeVector3d r = normal.perpVector();
    // Normalizing first makes the vector exactly radius long, whatever length perpVector() gives:
    // radius 2 under a uniform scale of 3 is recorded as 6.
    r.normalize();
    r *= radius;
    p.radius = AcGeVector3d(r).transformBy(current()).length();
    p.normal = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
    keep(std::move(p));
    return false;
}

Adesk::Boolean RecordingWorldDraw::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                        const AcGeVector3d& direction, double height,
                                        double widthFactor, double, const char* text) {
    Primitive p = start(Primitive::Kind::Text);
    p.points.push_back(AcGePoint3d(position).transformBy(current()));
    p.normal = AcGeVector3d(normal).transformBy(current());
    p.direction = AcGeVector3d(direction).transformBy(current());
    // The stretch of the baseline scales the height: direction (2,0,0) under a uniform scale of 3
    // becomes 6 long, so scale is 3 and height 2.5 becomes 7.5. This must be measured before the
    // direction is normalized.
    double scale = p.direction.length() / (direction.length() > 0 ? direction.length() : 1.0);
    if (!p.direction.isZeroLength()) p.direction.normalize();
    if (!p.normal.isZeroLength()) p.normal.normalize();
    p.height = height * scale;
    p.widthFactor = widthFactor;
    p.text = text ? text : "";
    keep(std::move(p));
    return false;
}

void RecordingWorldDraw::keep(Primitive&& primitive) {
    if (sink_) sink_(primitive);
    else primitives_.push_back(std::move(primitive));
}

void RecordingWorldDraw::drawEntity(AcGiDrawable* entity, AcDbObjectId layerId, Adesk::UInt16 colorIndex) {
    if (entity == nullptr) return;
    layer_ = layerId;
    color_ = colorIndex;
    // Clears a marker left by the entity drawn before.
    marker_ = -1;
    entity->worldDraw(this);
}

Adesk::Boolean RecordingWorldDraw::draw(AcGiDrawable* drawable) {
    if (drawable == nullptr) return false;
    ++depth_;
    drawable->worldDraw(this);
    --depth_;
    return false;
}

Adesk::Boolean RecordingWorldDraw::pushModelTransform(const AcGeMatrix3d& matrix) {
    // The new matrix goes on the right, so it acts on points first and the outer transforms
    // follow.
    transforms_.push_back(current() * matrix);
    return false;
}

Adesk::Boolean RecordingWorldDraw::popModelTransform() {
    // The bottom identity stays even when there are more pops than pushes.
    if (transforms_.size() > 1) transforms_.pop_back();
    return false;
}

std::vector<Primitive> record(AcGiDrawable* drawable) {
    RecordingWorldDraw w;
    if (drawable) drawable->worldDraw(&w);
    return w.primitives();
}

}  // namespace qv::gi
