// Axis-aligned extents of drawing geometry, as the host's entities report them. A new extents
// object is empty (its minimum above its maximum) until a point is added.
#pragma once

#include "platform/geom/point3d.h"
#include "platform/host/acadstatus.h"

class AcGeMatrix3d;

class AcDbExtents {
public:
    AcDbExtents();
    // eInvalidExtents, and no change, when min is above max in any coordinate.
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max);

    bool isEmpty() const;
    const AcGePoint3d& minPoint() const { return min_; }
    const AcGePoint3d& maxPoint() const { return max_; }
    Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
    void addPoint(const AcGePoint3d& point);
    // Adding empty extents changes nothing.
    void addExt(const AcDbExtents& other);
    // Moves the corner on the side the vector points to (per coordinate).
    void expandBy(const AcGeVector3d& vector);
    // The extents of the eight transformed corners.
    void transformBy(const AcGeMatrix3d& matrix);

private:
    AcGePoint3d min_;
    AcGePoint3d max_;
};
