// The entry points of the photometric block forms (photometric_avx2.cpp, photometric_avx512.cpp),
// for photometric_calc.cpp to call where the processor has their instruction sets.
#pragma once

#include <cstddef>

#include "photometrics/photometric_calc.h"

namespace qv::photometric_blocks {

// The entry points, each 0 where its file was built without its instruction set: the points (or
// directions) done, all but fewer than one register's width.
std::size_t geometryAvx2(int system, const double* x, const double* y, const double* z,
                         std::size_t count, const double* frame, double* V, double* H,
                         double* factor);
std::size_t directAvx2(int system, const CandelaLookup& lookup, const double* frame,
                       double scale, const PhotometricPoint* points, std::size_t count,
                       double* totals);
std::size_t directAvx512(int system, const CandelaLookup& lookup, const double* frame,
                         double scale, const PhotometricPoint* points, std::size_t count,
                         double* totals);

}  // namespace qv::photometric_blocks
