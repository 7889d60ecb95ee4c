// The host's coordinate transformation between the world and the current user coordinate
// system. The current UCS is one matrix for the process (UCS to WCS), the identity until a test or
// a script (qv:ucs) sets another. Typed points (scripted input) are in the current UCS.
#pragma once

#include "platform/geom/matrix3d.h"
#include "platform/host/adslisp.h"

// Transforms point from the system named by from to the one named by to; each names it with an
// integer item (RTSHORT or RTLONG): 0 the world, 1 the current UCS. With disp non-zero the
// point is a displacement (no translation). RTNORM, or RTERROR (result untouched) for another
// code, a UCS that cannot be inverted, or while the host refuses.
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp, ads_point result);

namespace qv::ucs {
// The current UCS as the matrix from UCS to world coordinates.
const AcGeMatrix3d& current();
void setCurrent(const AcGeMatrix3d& ucsToWorld);
// The UCS of an origin and its x axis, with the y axis in the plane of xAxis and yAxis (made
// square to x, as the host's UCS command does). False, and no change, when the axes are zero or
// parallel.
bool setFromAxes(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis);
// While set, every acedTrans answers RTERROR (to exercise callers' failure paths).
void setRefused(bool refused);
}  // namespace qv::ucs
