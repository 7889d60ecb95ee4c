// Walls and solids that stop light. The LISP layer draws them as old-style 2D polylines tagged
// under "QUORVANE" with the kind ("LOO LINE", "LOO SOLID" or "LOO BOX" = "YES") and the bottom
// and top elevations "Z1" and "Z2" (a real or an integer, inches). An open polyline is a wall
// along its edges; a closed one is a solid with its outline at both elevations.
//
// A calculation gathers them once (collectObstructions) and builds an ObstructionPlan: the
// geometry read once, its edges and solids filed in a plan grid, so that a light path is tested
// only against what lies near it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"

struct ObstructionExtent {
    double minX = 1.0, maxX = 0.0, minY = 1.0, maxY = 0.0;  // plan box of the vertices
    AcDbObjectId id;
    // The geometry as gathered: the drawn vertices in order, closure and elevations.
    std::vector<AcGePoint2d> vertices;
    bool closed = false;
    double z1 = 0.0, z2 = 0.0;

    bool boxContains(const AcGePoint2d& p) const {
        return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY;
    }
};

using ObstructionList = std::vector<ObstructionExtent>;

// Appends every polyline of the drawing tagged with key = "YES" (exact). A tagged polyline
// without a number under "Z1" or "Z2" is not gathered and counts in missingElevations.
void collectObstructions(const CString& key, ObstructionList& list, int& missingElevations);

// The first obstruction of the list whose own closed outline contains p (isInsideOutline);
// open polylines contain nothing. The null id when none does.
AcDbObjectId findObstructionAtPoint(const AcGePoint2d& p, const ObstructionList& list);

class ObstructionPlan {
  public:
    explicit ObstructionPlan(ObstructionList list);

    const ObstructionList& obstructions() const { return list_; }
    bool empty() const { return list_.empty(); }

    // Whether the path from source to target is blocked. A hit is a crossing of a wall's or a
    // solid's edge between its elevations, or of a solid's top or bottom face inside its own
    // outline; an edge crossed exactly at a vertex counts once (half-open on the side of the
    // path line). With tolerateOne the path may have one hit.
    bool isPathObstructed(const AcGePoint3d& source, const AcGePoint3d& target,
                          bool tolerateOne) const;

    // Per-query marks, so that an edge or solid filed in several cells is tested once. The
    // plan keeps one set for the form above; a thread that tests paths of a shared plan at the
    // same time as others brings its own.
    struct Marks {
        std::vector<std::uint32_t> edge, solid;
        std::uint32_t query = 0;
    };
    Marks newMarks() const;
    bool isPathObstructed(const AcGePoint3d& source, const AcGePoint3d& target, bool tolerateOne,
                          Marks& marks) const;

  private:
    struct Edge {
        AcGePoint2d a, b;
        int owner;
    };
    void file(int item, double minX, double maxX, double minY, double maxY, bool isSolid);
    int cellX(double x) const;
    int cellY(double y) const;

    ObstructionList list_;
    std::vector<Edge> edges_;
    std::vector<int> solids_;  // indexes of closed obstructions
    double minX_ = 0.0, minY_ = 0.0, cellW_ = 1.0, cellH_ = 1.0;
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<int>> cellEdges_;
    std::vector<std::vector<int>> cellSolids_;
    mutable Marks marks_;
};
