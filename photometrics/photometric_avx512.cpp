// The block form with AVX-512 (this file is built with it on x86-64).
// GCC 12's intrinsic headers start some operations from an undefined register and then warn
// about it where they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "photometrics/photometric_lanes.h"

namespace qv::photometric_blocks {

#if defined(__AVX512F__) && defined(__AVX512VL__)
using namespace qv::photometric_lanes;

std::size_t directAvx512(int system, const CandelaLookup& lookup, const double* frame,
                         double scale, const PhotometricPoint* points, std::size_t count,
                         double* totals) {
    return directForSystem<Lanes8>(system, lookup, frame, scale, points, count, totals);
}
#else
std::size_t directAvx512(int, const CandelaLookup&, const double*, double,
                         const PhotometricPoint*, std::size_t, double*) {
    return 0;
}
#endif

}  // namespace qv::photometric_blocks
