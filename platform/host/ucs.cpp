/*
 * Keeps one matrix and one refusal flag for the process and applies the matrix, or its inverse, to
 * coordinate triples. The functions in qv::ucs write this state and acedTrans reads it on each
 * call, so a change shows at the next transformation. Requests are checked in full before the
 * result is touched.
 */
#include "platform/host/ucs.h"

namespace {
AcGeMatrix3d g_ucsToWorld;
bool g_refused = false;

// 0 for the world, 1 for the UCS, -1 for anything else.
int systemCode(const resbuf* rb) {
    if (rb == nullptr) return -1;
    long code = -1;
    if (rb->restype == RTSHORT) code = rb->resval.rint;
    else if (rb->restype == RTLONG) code = rb->resval.rlong;
    return (code == 0 || code == 1) ? static_cast<int>(code) : -1;
}
}  // namespace

int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    int fromCode = systemCode(from), toCode = systemCode(to);
    if (g_refused || point == nullptr || result == nullptr || fromCode < 0 || toCode < 0) return RTERROR;
    AcGeMatrix3d m;  // the identity when both name the same system
    if (fromCode == 1 && toCode == 0) m = g_ucsToWorld;
    else if (fromCode == 0 && toCode == 1 && !g_ucsToWorld.inverse(m)) return RTERROR;
    double out[3];
    if (disp != 0) {
        // A vector takes no translation: under a UCS moved to (10,0,0), (1,0,0) stays as it is,
        // where a point becomes (11,0,0).
        AcGeVector3d v = m * AcGeVector3d(point[0], point[1], point[2]);
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    } else {
        AcGePoint3d p = m * AcGePoint3d(point[0], point[1], point[2]);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    }
    for (int i = 0; i < 3; ++i) result[i] = out[i];
    return RTNORM;
}

namespace qv::ucs {
const AcGeMatrix3d& current() { return g_ucsToWorld; }
void setCurrent(const AcGeMatrix3d& ucsToWorld) { g_ucsToWorld = ucsToWorld; }
bool setFromAxes(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis) {
    AcGeVector3d z = xAxis.crossProduct(yAxis);
    // Parallel axes show up only as a zero cross product, which normal() could not turn into a
    // direction.
    if (xAxis.isZeroLength() || yAxis.isZeroLength() || z.isZeroLength()) return false;
    AcGeVector3d x = xAxis.normal();
    z = z.normal();
    // yAxis only fixes the plane and the side: x (1,0,0) with y (1,1,0) gives z (0,0,1) and y
    // (0,1,0).
    AcGeVector3d y = z.crossProduct(x);
    AcGeMatrix3d m;
    m.setCoordSystem(origin, x, y, z);
    g_ucsToWorld = m;
    return true;
}
void setRefused(bool refused) { g_refused = refused; }
}  // namespace qv::ucs
