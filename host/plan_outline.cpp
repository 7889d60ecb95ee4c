/*
 * Decides whether a point is inside an outline by flipping a flag at each edge that passes above
 * it.
 */
#include "host/plan_outline.h"

bool isInsideOutline(const AcGePoint2d* vertices, std::size_t count, const AcGePoint2d& p) {
    if (count < 3)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const AcGePoint2d& a = vertices[j];
        const AcGePoint2d& b = vertices[i];
        if ((a.x > p.x) == (b.x > p.x))
            continue;
        // The ends lie on different sides of p.x here, so b.x - a.x cannot be zero.
        const double y = a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (y > p.y)
            inside = !inside;
    }
    return inside;
}
