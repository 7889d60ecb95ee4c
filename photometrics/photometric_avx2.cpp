// The block forms with AVX2 and FMA (this file is built with them on x86-64).
// GCC 12's intrinsic headers start some operations from an undefined register and then warn
// about it where they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "photometrics/photometric_lanes.h"

namespace qv::photometric_blocks {

#if defined(__AVX2__) && defined(__FMA__)
using namespace qv::photometric_lanes;
using L = Lanes4;

namespace {

// Fills whole registers only and returns how many directions were written; the caller continues
// from that index. System is a template argument so that the angle system is chosen once, outside
// the loop.
template <int System>
std::size_t geometryLoop(const double* x, const double* y, const double* z, std::size_t count,
                         const double* frame, double* V, double* H, double* factor) {
    const FrameLanes<L> f = frameLanes<L>(frame);
    std::size_t k = 0;
    // The bound keeps a load from reading past count: with a width of 4 and count = 10 the loop
    // ends at k = 8, leaving two.
    for (; k + L::kWidth <= count; k += L::kWidth) {
        L::V v, h, g;
        geometryLanes<L, System>(f, L::load(x + k), L::load(y + k), L::load(z + k), v, h, g);
        L::store(V + k, v);
        L::store(H + k, h);
        L::store(factor + k, g);
    }
    return k;
}

}  // namespace

// Turns the run-time system into a template argument. Values other than 2 and 3 take form 1, as in
// the scalar switch of DirectIlluminance::geometry, so both treat a table alike.
std::size_t geometryAvx2(int system, const double* x, const double* y, const double* z,
                         std::size_t count, const double* frame, double* V, double* H,
                         double* factor) {
    if (system == 2)
        return geometryLoop<2>(x, y, z, count, frame, V, H, factor);
    if (system == 3)
        return geometryLoop<3>(x, y, z, count, frame, V, H, factor);
    return geometryLoop<1>(x, y, z, count, frame, V, H, factor);
}

// Shares its template with the AVX-512 form; only the lane type differs.
std::size_t directAvx2(int system, const CandelaLookup& lookup, const double* frame,
                       double scale, const PhotometricPoint* points, std::size_t count,
                       double* totals) {
    return directForSystem<L>(system, lookup, frame, scale, points, count, totals);
}
#else
// Zero means that no output was written, so the caller's scalar loop starts at the first
// direction.
std::size_t geometryAvx2(int, const double*, const double*, const double*, std::size_t,
                         const double*, double*, double*, double*) {
    return 0;
}
std::size_t directAvx2(int, const CandelaLookup&, const double*, double,
                       const PhotometricPoint*, std::size_t, double*) {
    return 0;
}
#endif

}  // namespace qv::photometric_blocks
