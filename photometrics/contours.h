// Iso-illuminance contours over a rectangular grid of calculated values.
//
// Point (i, j) of the grid has the x of row i and the y and value of pair j of that row; a
// negative value marks a point without a value, which no contour piece starts or ends at. For
// each level the crossings of the grid edges are found (open below, closed above: a value equal
// to the level counts as above it) and each grid cell's crossings are paired into segments by
// fixed rules; segments that share an end are then joined into longer lines.
//
// A crossing is computed once per edge, from the edge's lower-numbered point, and kept at least
// a millionth of the edge away from both of its points, so that a level equal to a grid value
// gives lines that never touch one another: no piece has zero length and no end is shared by
// more than two pieces.
#pragma once

#include <vector>

#include "photometrics/photometric_calc.h"
#include "platform/geom/point2d.h"

struct ContourGrid {
    int rows = 0;
    int cols = 0;
    std::vector<PhotometricPoint> points;  // rows x cols, row by row

    const PhotometricPoint& at(int i, int j) const {
        return points[static_cast<std::size_t>(i) * cols + j];
    }
};

struct ContourSegment {
    AcGePoint2d start;  // the second crossing of the rule that made it
    AcGePoint2d end;    // the first
};

// The segments of every level in order of grid point and level. progress, when given, is called
// once per grid point and once per level at each point that has a value.
std::vector<ContourSegment> traceContourSegments(const ContourGrid& grid,
                                                 const std::vector<double>& levels,
                                                 void (*progress)() = nullptr);

// Joins segments that share an end into lines, in linear time. The lines come in the order of
// their first segments; each one is grown from its first segment by the lowest-numbered
// remaining segment that shares either of its ends: a segment sharing its start is put in front
// of it, one sharing its end after it, reversed where needed.
std::vector<std::vector<AcGePoint2d>> joinContourSegments(
    const std::vector<ContourSegment>& segments);
