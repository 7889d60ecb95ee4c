// Selection sets. acedSSGet computes a selection from the entities' drawn geometry (their world
// draw, in plan) over the working drawing:
//
//   "X"   every entity of the drawing's layouts (model and paper space)
//   "C"   crossing window: pt1 and pt2 are opposite corners (ads_point, world x-y); an entity is
//         selected when any of its drawn geometry lies in the window or touches its edges
//   "W"   window: the entity's geometry lies wholly inside (edges included)
//   "F"   fence: pt1 is a result-buffer list of RTPOINT/RT3DPOINT items; an entity is selected
//         when the fence path meets its geometry
//   NULL  interactive ("\nSelect objects: "), answered from the scripted input queue
//   ":$"  interactive with the prompts pt1 points to (const char* const[2]: adding, removing)
//   ":S"  interactive, one answer only
//
// Interactive answers: an entity pick (by name, or by a point within the pick aperture), a
// selection answer with text "W", "C" or "F" and the corner / fence point coordinates (x y pairs),
// the keyword "R" (remove from now on) or "A" (add again); Enter ends the selection, Cancel drops
// it (RTCAN).
//
// A filter may name the DXF type (group 0) and the layer (group 8), each with wildcards "*" and
// "?" and alternatives separated by ",", without regard to case; every item must match. Any
// other filter item is refused with a message and RTERROR.
// The host's order: the most recently created entity first. RTNORM when something was selected,
// else RTERROR (and no set is made).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/geom/point3d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbid.h"

class AcDbDatabase;
class AcDbEntity;

int acedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter,
              ads_name set);
int acedSSLength(const ads_name set, long* length);
int acedSSName(const ads_name set, long index, ads_name entity);
// RTERROR for a set that is not (or no longer) there.
int acedSSFree(const ads_name set);
// With no set: a new set holding the entity (an empty set when entity is NULL too). With a set:
// the entity is added to it unless it is there already, and result names that set. RTERROR for
// an unknown set or a name that is not an entity's.
int acedSSAdd(const ads_name entity, const ads_name set, ads_name result);
// Takes the entity out of the set; RTERROR when it was not in it.
int acedSSDel(const ads_name entity, const ads_name set);

namespace qv::selection {

// An entity's drawn geometry in plan: line pieces and, for texts, their boxes as closed
// outlines. Circles come as polygons fine enough for picking.
struct Shape {
    std::vector<std::pair<AcGePoint2d, AcGePoint2d>> segments;
    std::vector<std::vector<AcGePoint2d>>
        areas;  // closed outlines that count when a point is inside
    bool empty() const { return segments.empty() && areas.empty(); }
};
Shape shapeOf(AcDbEntity* entity);

// Plan tests on a shape; touching counts (closed bounds, within a small tolerance). A window is
// a convex outline (a rectangle of the user coordinate system seen in world plan).
bool crosses(const Shape& shape, const std::vector<AcGePoint2d>& window);
bool inside(const Shape& shape, const std::vector<AcGePoint2d>& window);
bool meetsFence(const Shape& shape, const std::vector<AcGePoint2d>& fence);
// The window of two opposite corners given in user coordinates, in world plan.
std::vector<AcGePoint2d> windowOf(const AcGePoint3d& corner1, const AcGePoint3d& corner2);
// Distance from a point to the shape (0 inside an area); a huge number for an empty shape.
double distanceTo(const Shape& shape, const AcGePoint2d& point);

// The block table records of the layouts: model space, then paper space.
std::vector<AcDbObjectId> layoutIds(AcDbDatabase* database);
// The entities of a database's layouts in the host's order (most recent first).
std::vector<AcDbObjectId> layoutEntities(AcDbDatabase* database);
// The entity of model space whose geometry is nearest to the point and within aperture; the
// null id when none is.
AcDbObjectId entityAt(AcDbDatabase* database, const AcGePoint2d& point, double aperture);

// The number of selection sets still allocated (tests check that callers free theirs).
int openSetCount();
// The members of a set; false for an unknown set.
bool members(const ads_name set, std::vector<AcDbObjectId>& out);

}  // namespace qv::selection
