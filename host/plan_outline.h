// Plan outlines: whether a point lies inside a closed outline of straight edges.
#pragma once

#include <cstddef>

#include "platform/geom/point2d.h"

// The crossing rule with an upward ray from p, half-open on x: an edge counts when exactly one
// of its ends lies right of p (x > p.x) and it meets the ray above p. A vertex on the ray thus
// counts once where the outline passes through it and not at all (or twice) where the outline
// only touches it; a point on a bottom or left edge is inside, on a top or right edge outside,
// so that outlines sharing an edge never both contain a point of it. The outline is closed
// from the last vertex back to the first; fewer than three vertices contain nothing.
bool isInsideOutline(const AcGePoint2d* vertices, std::size_t count, const AcGePoint2d& p);
