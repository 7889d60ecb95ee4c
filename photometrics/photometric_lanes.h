// The block forms of the direct illuminance, several points at a time: four with AVX2 and FMA
// (Lanes4), eight with AVX-512 (Lanes8), and each of those two registers at a time (Twice). The
// steps are those of the scalar loops of photometric_calc.cpp, written once over the lane
// operations, with changes that only round differently (the tests hold both to 1e-12): the
// direction in the fixture's frame from one product per plan axis; each arctangent reduced by
// the nearest multiple of 15 degrees through one division ((s - k b) / (b + k s) for the ratio
// s / b and the tangent k) and its series in nine terms; the distance from |L|; cos^3 / h^2 from
// 1 / sqrt(d^2); an evenly spaced axis's fraction of a cell from the same product that gives
// its index.
//
// Included only by the files built for those instruction sets (photometric_avx2.cpp,
// photometric_avx512.cpp); photometric_calc.cpp chooses among them at run time. Everything
// here has internal linkage, so that no copy built for one set stands in for another's.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "photometrics/photometric_blocks.h"
#include "photometrics/photometric_calc.h"

namespace qv::photometric_lanes {
namespace {

constexpr double kInchesPerFoot = 12.0;

// Every operation is inlined into the loops (so their registers are never passed in memory).
#define QV_LANE __attribute__((always_inline)) static inline

#if defined(__AVX2__) && defined(__FMA__)
// Four doubles in a 256-bit register; masks are registers of all-one or all-zero lanes.
struct Lanes4 {
    using V = __m256d;
    using M = __m256d;
    using I = __m128i;
    static constexpr std::size_t kWidth = 4;
    QV_LANE V set(double a) { return _mm256_set1_pd(a); }
    QV_LANE V zero() { return _mm256_setzero_pd(); }
    QV_LANE V add(V a, V b) { return _mm256_add_pd(a, b); }
    QV_LANE V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    QV_LANE V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    QV_LANE V div(V a, V b) { return _mm256_div_pd(a, b); }
    QV_LANE V sqrt(V a) { return _mm256_sqrt_pd(a); }
    QV_LANE V inverseSqrt(V a) { return div(_mm256_set1_pd(1.0), sqrt(a)); }
    QV_LANE V fmadd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    QV_LANE V fnmadd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    QV_LANE V min(V a, V b) { return _mm256_min_pd(a, b); }
    QV_LANE V max(V a, V b) { return _mm256_max_pd(a, b); }  // b where a is NaN
    QV_LANE V floor(V a) { return _mm256_floor_pd(a); }
    QV_LANE V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    QV_LANE V negate(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    QV_LANE M gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    QV_LANE M ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    QV_LANE M lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    QV_LANE M le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    QV_LANE M all() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
    QV_LANE M both(M a, M b) { return _mm256_and_pd(a, b); }
    QV_LANE M butNot(M a, M b) { return _mm256_andnot_pd(b, a); }  // a and not b
    QV_LANE V select(M m, V yes, V no) { return _mm256_blendv_pd(no, yes, m); }
    QV_LANE V keep(M m, V a) { return _mm256_and_pd(a, m); }  // 0 where m is clear
    QV_LANE I toIndex(V a) { return _mm256_cvttpd_epi32(a); }
    QV_LANE V load(const double* p) { return _mm256_loadu_pd(p); }
    QV_LANE void store(double* p, V a) { _mm256_storeu_pd(p, a); }
    QV_LANE void storeIndex(int* p, I index) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), index);
    }
    // The pairs base[i], base[i + 1] and base[i + row], base[i + row + 1] of the lanes' indices.
    QV_LANE void loadPairs(const double* base, const int* at, int row, V& c00, V& c01, V& c10,
                           V& c11) {
        pairs(base, at, c00, c01);
        pairs(base + row, at, c10, c11);
    }
    // Lanes 0 and 2 in one register, 1 and 3 in the other: unpacking gives them in order.
    QV_LANE void pairs(const double* base, const int* at, V& first, V& second) {
        const V a = _mm256_set_m128d(_mm_loadu_pd(base + at[2]), _mm_loadu_pd(base + at[0]));
        const V b = _mm256_set_m128d(_mm_loadu_pd(base + at[3]), _mm_loadu_pd(base + at[1]));
        first = _mm256_unpacklo_pd(a, b);
        second = _mm256_unpackhi_pd(a, b);
    }
    // The multiple of 15 degrees nearest the angle of the ratio small / big (0 <= small <=
    // big) as its code (here the angle itself) and its tangent: the ratio against the
    // tangents of 7.5, 22.5 and 37.5 degrees, without the division.
    QV_LANE void nearestMultiple(V small, V big, V& code, V& tangent) {
        constexpr double kPi = std::numbers::pi;
        const M m1 = gt(small, mul(big, set(0.13165249758739583)));
        const M m2 = gt(small, mul(big, set(0.41421356237309503)));
        const M m3 = gt(small, mul(big, set(0.76732698797896042)));
        tangent = select(m3, set(1.0), select(m2, set(0.57735026918962576),
                                                keep(m1, set(0.26794919243112270))));
        code = select(m3, set(kPi / 4), select(m2, set(kPi / 6), keep(m1, set(kPi / 12))));
    }
    // The angle of a reduction turned to its octant, as base + sign (ck + t p): ck where
    // neither holds, pi/2 - ck where steep, pi - ck where behind, pi/2 + ck where both; sign
    // -0.0 where the reduced angle is subtracted, else 0.0.
    QV_LANE void turn(V code, M steep, M behind, V& base, V& sign) {
        constexpr double kPi = std::numbers::pi;
        const M flip = _mm256_xor_pd(steep, behind);
        const V by = select(steep, set(kPi / 2), keep(behind, set(kPi)));
        base = select(flip, sub(by, code), add(by, code));
        sign = keep(flip, set(-0.0));
    }
    QV_LANE V flipSign(V a, V sign) {  // a, its sign turned where sign is negative
        return _mm256_xor_pd(a, _mm256_and_pd(sign, _mm256_set1_pd(-0.0)));
    }
    QV_LANE V xorBits(V a, V b) { return _mm256_xor_pd(a, b); }
    // x, y and z of four records of four doubles (x, y, z, value).
    QV_LANE void loadPoints(const double* p, V& x, V& y, V& z) {
        const V p0 = _mm256_loadu_pd(p), p1 = _mm256_loadu_pd(p + 4), p2 = _mm256_loadu_pd(p + 8),
                p3 = _mm256_loadu_pd(p + 12);
        const V xz01 = _mm256_unpacklo_pd(p0, p1), yw01 = _mm256_unpackhi_pd(p0, p1);
        const V xz23 = _mm256_unpacklo_pd(p2, p3), yw23 = _mm256_unpackhi_pd(p2, p3);
        x = _mm256_permute2f128_pd(xz01, xz23, 0x20);
        y = _mm256_permute2f128_pd(yw01, yw23, 0x20);
        z = _mm256_permute2f128_pd(xz01, xz23, 0x31);
    }
};

#endif

#if defined(__AVX512F__) && defined(__AVX512VL__)
// Eight doubles in a 512-bit register; masks are mask registers.
struct Lanes8 {
    using V = __m512d;
    using M = __mmask8;
    using I = __m256i;
    static constexpr std::size_t kWidth = 8;
    QV_LANE V set(double a) { return _mm512_set1_pd(a); }
    QV_LANE V zero() { return _mm512_setzero_pd(); }
    QV_LANE V add(V a, V b) { return _mm512_add_pd(a, b); }
    QV_LANE V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    QV_LANE V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    QV_LANE V div(V a, V b) { return _mm512_div_pd(a, b); }
    QV_LANE V sqrt(V a) { return _mm512_sqrt_pd(a); }
    // 1 / sqrt(a) to a unit or two in the last place, without the divider: the estimate to
    // 14 bits, then two Newton steps (28, then 53 bits and more).
    QV_LANE V inverseSqrt(V a) {
        V y = _mm512_rsqrt14_pd(a);
        for (int step = 0; step < 2; ++step) {
            const V e = fnmadd(mul(a, y), y, set(1.0));  // 1 - a y^2
            y = fmadd(mul(y, set(0.5)), e, y);
        }
        return y;
    }
    QV_LANE V fmadd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    QV_LANE V fnmadd(V a, V b, V c) { return _mm512_fnmadd_pd(a, b, c); }
    QV_LANE V min(V a, V b) { return _mm512_min_pd(a, b); }
    QV_LANE V max(V a, V b) { return _mm512_max_pd(a, b); }  // b where a is NaN
    QV_LANE V floor(V a) {
        return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    QV_LANE V abs(V a) { return _mm512_abs_pd(a); }
    QV_LANE V negate(V a) { return bits(_mm512_xor_si512(raw(a), raw(_mm512_set1_pd(-0.0)))); }
    QV_LANE M gt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    QV_LANE M ge(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    QV_LANE M lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    QV_LANE M le(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    QV_LANE M all() { return 0xff; }
    QV_LANE M both(M a, M b) { return a & b; }
    QV_LANE M butNot(M a, M b) { return a & static_cast<M>(~b); }
    QV_LANE V flipSign(V a, V sign) {
        // Bit by bit: a, turned where both sign and s are set.
        const __m512i s = raw(_mm512_set1_pd(-0.0));
        return bits(_mm512_ternarylogic_epi64(raw(a), raw(sign), s, 0x78));
    }
    QV_LANE V select(M m, V yes, V no) { return _mm512_mask_blend_pd(m, no, yes); }
    QV_LANE V keep(M m, V a) { return _mm512_maskz_mov_pd(m, a); }
    QV_LANE I toIndex(V a) { return _mm512_cvttpd_epi32(a); }
    QV_LANE V load(const double* p) { return _mm512_loadu_pd(p); }
    QV_LANE void store(double* p, V a) { _mm512_storeu_pd(p, a); }
    QV_LANE void storeIndex(int* p, I index) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), index);
    }
    // The pairs base[i], base[i + 1] and base[i + row], base[i + row + 1] of the lanes' indices.
    QV_LANE void loadPairs(const double* base, const int* at, int row, V& c00, V& c01, V& c10,
                           V& c11) {
        pairs(base, at, c00, c01);
        pairs(base + row, at, c10, c11);
    }
    // The multiple of 15 degrees nearest the angle of the ratio small / big (0 <= small <=
    // big) as its code (0 to 3 in the low bits) and its tangent: the ratio from the 14-bit
    // estimate of 1 / big, the multiple from a quadratic in it that puts each boundary within
    // 0.14 degrees of its place (7.5, 22.5 and 37.5 degrees), rounded by adding 2^52. The
    // reduced angle is then within 7.7 degrees of 0, where the series still holds (0 / 0 gives
    // NaN, whose low bits are 0).
    QV_LANE void nearestMultiple(V small, V big, V& code, V& tangent) {
        const V r = mul(small, _mm512_rcp14_pd(big));
        code = fmadd(r, fmadd(r, set(-0.936), set(3.988)), set(0x1p52));
        tangent = _mm512_permutexvar_pd(
            raw(code), _mm512_setr_pd(0.0, 0.26794919243112270, 0.57735026918962576, 1.0, 0.0,
                                      0.0, 0.0, 0.0));
    }
    // The angle of a reduction turned to its octant, as base + sign (ck + t p): ck where
    // neither holds, pi/2 - ck where steep, pi - ck where behind, pi/2 + ck where both; sign
    // -0.0 where the reduced angle is subtracted, else 0.0. Both from tables of the 16 cases.
    QV_LANE void turn(V code, M steep, M behind, V& base, V& sign) {
        constexpr double k = std::numbers::pi / 12;
        __m512i at = _mm512_mask_or_epi64(raw(code), steep, raw(code), _mm512_set1_epi64(4));
        at = _mm512_mask_or_epi64(at, behind, at, _mm512_set1_epi64(8));
        base = _mm512_permutex2var_pd(_mm512_setr_pd(0, k, 2 * k, 3 * k, 6 * k, 5 * k, 4 * k, 3 * k),
                                      at,
                                      _mm512_setr_pd(12 * k, 11 * k, 10 * k, 9 * k, 6 * k, 7 * k,
                                                     8 * k, 9 * k));
        sign = _mm512_permutex2var_pd(_mm512_setr_pd(0, 0, 0, 0, -0.0, -0.0, -0.0, -0.0), at,
                                      _mm512_setr_pd(-0.0, -0.0, -0.0, -0.0, 0, 0, 0, 0));
    }
    QV_LANE V xorBits(V a, V b) { return bits(_mm512_xor_si512(raw(a), raw(b))); }
    // x, y and z of eight records of four doubles (x, y, z, value).
    QV_LANE void loadPoints(const double* p, V& x, V& y, V& z) {
        const V p0 = _mm512_loadu_pd(p), p1 = _mm512_loadu_pd(p + 8), p2 = _mm512_loadu_pd(p + 16),
                p3 = _mm512_loadu_pd(p + 24);
        const __m512i xy = _mm512_setr_epi64(0, 4, 8, 12, 1, 5, 9, 13);
        const __m512i zw = _mm512_setr_epi64(2, 6, 10, 14, 3, 7, 11, 15);
        const V xy0 = _mm512_permutex2var_pd(p0, xy, p1), xy1 = _mm512_permutex2var_pd(p2, xy, p3);
        const V zw0 = _mm512_permutex2var_pd(p0, zw, p1), zw1 = _mm512_permutex2var_pd(p2, zw, p3);
        x = _mm512_shuffle_f64x2(xy0, xy1, 0x44);
        y = _mm512_shuffle_f64x2(xy0, xy1, 0xee);
        z = _mm512_shuffle_f64x2(zw0, zw1, 0x44);
    }

  private:
    // The pairs of eight lanes, four to a register; the even and the odd items of both.
    QV_LANE void pairs(const double* base, const int* at, V& first, V& second) {
        const V a = four(base, at), b = four(base, at + 4);
        first = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
        second = _mm512_permutex2var_pd(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
    }
    QV_LANE V four(const double* base, const int* at) {
        const __m256d low = _mm256_set_m128d(_mm_loadu_pd(base + at[1]), _mm_loadu_pd(base + at[0]));
        const __m256d high =
            _mm256_set_m128d(_mm_loadu_pd(base + at[3]), _mm_loadu_pd(base + at[2]));
        return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
    }
    QV_LANE __m512i raw(V a) { return _mm512_castpd_si512(a); }
    QV_LANE V bits(__m512i a) { return _mm512_castsi512_pd(a); }
};



#endif

// Two registers of lanes side by side, each operation done on both: the two halves of a block
// are independent, so their steps interleave and the processor has the one to do while the
// other waits on a latency (the loop is otherwise one long chain of dependent steps).
template <class L>
struct Twice {
    struct V {
        typename L::V a, b;
    };
    struct M {
        typename L::M a, b;
    };
    struct I {
        typename L::I a, b;
    };
    static constexpr std::size_t kWidth = 2 * L::kWidth;
    QV_LANE V set(double a) { return {L::set(a), L::set(a)}; }
    QV_LANE V zero() { return {L::zero(), L::zero()}; }
#define QV_TWICE1(name) \
    QV_LANE V name(V a) { return {L::name(a.a), L::name(a.b)}; }
#define QV_TWICE2(result, name, T) \
    QV_LANE result name(T a, T b) { return {L::name(a.a, b.a), L::name(a.b, b.b)}; }
#define QV_TWICE3(name) \
    QV_LANE V name(V a, V b, V c) { return {L::name(a.a, b.a, c.a), L::name(a.b, b.b, c.b)}; }
    QV_TWICE1(sqrt)
    QV_TWICE1(inverseSqrt)
    QV_TWICE1(floor)
    QV_TWICE1(abs)
    QV_TWICE1(negate)
    QV_TWICE2(V, add, V)
    QV_TWICE2(V, sub, V)
    QV_TWICE2(V, mul, V)
    QV_TWICE2(V, div, V)
    QV_TWICE2(V, min, V)
    QV_TWICE2(V, max, V)
    QV_TWICE2(V, flipSign, V)
    QV_TWICE2(M, gt, V)
    QV_TWICE2(M, ge, V)
    QV_TWICE2(M, lt, V)
    QV_TWICE2(M, le, V)
    QV_TWICE2(M, both, M)
    QV_TWICE2(M, butNot, M)
    QV_TWICE2(V, xorBits, V)
    QV_TWICE3(fmadd)
    QV_TWICE3(fnmadd)
#undef QV_TWICE1
#undef QV_TWICE2
#undef QV_TWICE3
    QV_LANE void nearestMultiple(V small, V big, V& code, V& tangent) {
        L::nearestMultiple(small.a, big.a, code.a, tangent.a);
        L::nearestMultiple(small.b, big.b, code.b, tangent.b);
    }
    QV_LANE void turn(V code, M steep, M behind, V& base, V& sign) {
        L::turn(code.a, steep.a, behind.a, base.a, sign.a);
        L::turn(code.b, steep.b, behind.b, base.b, sign.b);
    }
    QV_LANE M all() { return {L::all(), L::all()}; }
    QV_LANE V select(M m, V yes, V no) {
        return {L::select(m.a, yes.a, no.a), L::select(m.b, yes.b, no.b)};
    }
    QV_LANE V keep(M m, V a) { return {L::keep(m.a, a.a), L::keep(m.b, a.b)}; }
    QV_LANE I toIndex(V a) { return {L::toIndex(a.a), L::toIndex(a.b)}; }
    QV_LANE V load(const double* p) { return {L::load(p), L::load(p + L::kWidth)}; }
    QV_LANE void store(double* p, V a) {
        L::store(p, a.a);
        L::store(p + L::kWidth, a.b);
    }
    QV_LANE void storeIndex(int* p, I index) {
        L::storeIndex(p, index.a);
        L::storeIndex(p + L::kWidth, index.b);
    }
    QV_LANE void loadPairs(const double* base, const int* at, int row, V& c00, V& c01, V& c10,
                           V& c11) {
        L::loadPairs(base, at, row, c00.a, c01.a, c10.a, c11.a);
        L::loadPairs(base, at + L::kWidth, row, c00.b, c01.b, c10.b, c11.b);
    }
    QV_LANE void loadPoints(const double* p, V& x, V& y, V& z) {
        L::loadPoints(p, x.a, y.a, z.a);
        L::loadPoints(p + 4 * L::kWidth, x.b, y.b, z.b);
    }
};

#undef QV_LANE

// The arctangent of a ratio |y| / |x| in two steps around its division: the reduction by the
// nearest multiple of 15 degrees gives the ratio numerator / denominator (the tangent of the
// reduced angle), the series and the octant then give the angle from it.
template <class L>
struct AtanReduction {
    typename L::V numerator, denominator, code;  // code: the multiple, for L::turn
    typename L::M steep;                         // |y| > |x|
};

template <class L>
__attribute__((always_inline)) inline AtanReduction<L> atanReduce(typename L::V ay,
                                                                  typename L::V ax) {
    using V = typename L::V;
    const V big = L::max(ax, ay), small = L::min(ax, ay);
    AtanReduction<L> r;
    V tk;
    L::nearestMultiple(small, big, r.code, tk);
    // The denominator is 0 only where both are (the numerator too): the ratio is then 0. Any
    // other denominator is at least the smallest double and stays as it is.
    r.denominator = L::max(L::fmadd(small, tk, big), L::set(0x1p-1074));
    r.numerator = L::fnmadd(big, tk, small);
    r.steep = L::gt(ay, ax);
    return r;
}

// The angle of a reduction as base + tau p(tau^2), p the series of atan(tau) / tau: the angle
// of the reduced ratio t is ck + t p(t^2); where |y| > |x| it is turned to pi/2 minus that, and
// then where x < 0 (behind) to pi minus that. Together: base +- (ck + t p), minus where one of
// the two turns holds.
template <class L>
struct AngleParts {
    typename L::V base, tau;
};

template <class L>
__attribute__((always_inline)) inline AngleParts<L> angleParts(const AtanReduction<L>& r,
                                                               typename L::V t,
                                                               typename L::M behind) {
    AngleParts<L> parts;
    typename L::V sign;
    L::turn(r.code, r.steep, behind, parts.base, sign);
    parts.tau = L::xorBits(t, sign);
    return parts;
}

// base + tau p(tau^2): the series in nine terms, exact to double precision for
// |tau| <= tan 7.7 degrees (the next term is below a tenth of the last place), evaluated as two
// shorter chains, p = a(s) + s^5 b(s) with s = tau^2.
template <class L>
__attribute__((always_inline)) inline typename L::V angleOf(typename L::V base,
                                                            typename L::V tau) {
    using V = typename L::V;
    const V s = L::mul(tau, tau), s2 = L::mul(s, s), s5 = L::mul(L::mul(s2, s2), s);
    V a = L::fnmadd(s, L::set(1.0 / 9), L::set(1.0 / 7));
    a = L::fnmadd(a, s, L::set(1.0 / 5));
    a = L::fnmadd(a, s, L::set(1.0 / 3));
    a = L::fnmadd(a, s, L::set(1.0));
    V b = L::fnmadd(s, L::set(1.0 / 17), L::set(1.0 / 15));
    b = L::fnmadd(b, s, L::set(1.0 / 13));
    b = L::fnmadd(b, s, L::set(1.0 / 11));
    return L::fmadd(tau, L::fnmadd(b, s5, a), base);
}

// The fixture's frame of DirectIlluminance for the lanes: the direction to a point in the
// fixture's own frame is L = n h + A (x - fx) + B (y - fy), h = fz - z, where A and B are the
// images of the plan axes (the rotation and the plan scale folded in).
template <class L>
struct FrameLanes {
    typename L::V fx, fy, fz, nx, ny, nz, Ax, Ay, Az, Bx, By, Bz;
};

template <class L>
__attribute__((always_inline)) inline FrameLanes<L> frameLanes(const double* c) {
    // c: position, plan scale, cos and sin of the rotation, n, a, b (DirectIlluminance::frame).
    const double scale = c[3], cr = c[4], sr = c[5];
    const double* a = c + 9;
    const double* b = c + 12;
    FrameLanes<L> f;
    f.fx = L::set(c[0]);
    f.fy = L::set(c[1]);
    f.fz = L::set(c[2]);
    f.nx = L::set(c[6]);
    f.ny = L::set(c[7]);
    f.nz = L::set(c[8]);
    // u = dx cr + dy sr, v = dy cr - dx sr: a u + b v = dx (a cr - b sr) + dy (a sr + b cr).
    f.Ax = L::set(scale * (a[0] * cr - b[0] * sr));
    f.Ay = L::set(scale * (a[1] * cr - b[1] * sr));
    f.Az = L::set(scale * (a[2] * cr - b[2] * sr));
    f.Bx = L::set(scale * (a[0] * sr + b[0] * cr));
    f.By = L::set(scale * (a[1] * sr + b[1] * cr));
    f.Bz = L::set(scale * (a[2] * sr + b[2] * cr));
    return f;
}

// The direction to the lanes' points in the fixture's own frame, and their depth below it.
template <class L>
__attribute__((always_inline)) inline void directionLanes(const FrameLanes<L>& f,
                                                          typename L::V x, typename L::V y,
                                                          typename L::V z, typename L::V& h,
                                                          typename L::V& lx, typename L::V& ly,
                                                          typename L::V& lz) {
    h = L::sub(f.fz, z);
    const typename L::V dx = L::sub(x, f.fx), dy = L::sub(y, f.fy);
    lx = L::fmadd(f.nx, h, L::fmadd(f.Ax, dx, L::mul(f.Bx, dy)));
    ly = L::fmadd(f.ny, h, L::fmadd(f.Ay, dx, L::mul(f.By, dy)));
    lz = L::fmadd(f.nz, h, L::fmadd(f.Az, dx, L::mul(f.Bz, dy)));
}

// The two angles of the directions L at depths h, each as the parts of angleOf (radians), and
// the geometric factor times factorScale.
template <class L>
struct DirectionAngles {
    AngleParts<L> vertical, horizontal;
    typename L::V factor;
};

template <class L, int System>
__attribute__((always_inline)) inline DirectionAngles<L> directionAngles(
    typename L::V h, typename L::V lx, typename L::V ly, typename L::V lz, double factorScale) {
    using Vd = typename L::V;
    const Vd zero = L::zero();
    // The frame is orthonormal: |L|^2 is the distance squared.
    Vd d2;
    // Type C and A: V = atan2(sqrt(lx^2 + ly^2), -lz), H = atan2(ly, lx); type B: V =
    // atan2(lx, -lz), H = atan2(ly, sqrt(lx^2 + lz^2)). Each as |y| / |x| and its octant.
    Vd upY, upX, acrossY, acrossX;
    const Vd ax = L::abs(lx), ay = L::abs(ly), az = L::abs(lz);
    if constexpr (System == 2) {
        const Vd xz2 = L::fmadd(lx, lx, L::mul(lz, lz));
        d2 = L::fmadd(ly, ly, xz2);
        upY = ax;
        upX = az;
        acrossY = ay;
        acrossX = L::sqrt(xz2);
    } else {
        const Vd xy2 = L::fmadd(lx, lx, L::mul(ly, ly));
        d2 = L::fmadd(lz, lz, xy2);
        upY = L::sqrt(xy2);
        upX = az;
        acrossY = ay;
        acrossX = ax;
    }
    const AtanReduction<L> up = atanReduce<L>(upY, upX);
    const AtanReduction<L> across = atanReduce<L>(acrossY, acrossX);
    // cos^3(theta) / hFeet^2 = (h / d)^3 / (h / 12)^2 = 144 h / d^3
    const Vd n3 = L::mul(L::set(kInchesPerFoot * kInchesPerFoot * factorScale), h);
    const Vd r = L::inverseSqrt(d2);
    DirectionAngles<L> a;
    a.vertical = angleParts<L>(up, L::div(up.numerator, up.denominator), L::gt(lz, zero));
    if constexpr (System == 2) {
        a.vertical.base = L::flipSign(a.vertical.base, lx);
        a.vertical.tau = L::flipSign(a.vertical.tau, lx);
    }
    if constexpr (System == 3)
        a.vertical.base = L::sub(a.vertical.base, L::set(std::numbers::pi / 2));
    // Type B: the plan length is never below 0, so never behind.
    a.horizontal = angleParts<L>(across, L::div(across.numerator, across.denominator),
                                 System == 2 ? L::lt(lx, lx) : L::lt(lx, zero));
    a.horizontal.base = L::flipSign(a.horizontal.base, ly);
    a.horizontal.tau = L::flipSign(a.horizontal.tau, ly);
    a.factor = L::keep(L::gt(h, zero), L::mul(L::mul(n3, r), L::mul(r, r)));
    return a;
}

// The angles in degrees, H from 0 to 360.
template <class L>
__attribute__((always_inline)) inline void anglesInDegrees(const AngleParts<L>& vertical,
                                                           const AngleParts<L>& horizontal,
                                                           typename L::V& V, typename L::V& H) {
    const typename L::V toDegrees = L::set(180.0 / std::numbers::pi);
    const typename L::V h = angleOf<L>(horizontal.base, horizontal.tau);
    V = L::mul(angleOf<L>(vertical.base, vertical.tau), toDegrees);
    H = L::fmadd(h, toDegrees, L::keep(L::lt(h, L::zero()), L::set(360.0)));
}

// The angles (degrees) and the geometric factor of the lanes' points.
template <class L, int System>
__attribute__((always_inline)) inline void geometryLanes(const FrameLanes<L>& f, typename L::V x,
                                                         typename L::V y, typename L::V z,
                                                         typename L::V& V, typename L::V& H,
                                                         typename L::V& factor) {
    typename L::V h, lx, ly, lz;
    directionLanes<L>(f, x, y, z, h, lx, ly, lz);
    const DirectionAngles<L> a = directionAngles<L, System>(h, lx, ly, lz, 1.0);
    anglesInDegrees<L>(a.vertical, a.horizontal, V, H);
    factor = a.factor;
}

// Which of the five ranges of the fold each lane's angle lies in: up to 90, 180, 270, 360;
// the value in each range, chosen from the last range back to the first.
template <class L>
__attribute__((always_inline)) inline typename L::V pickRange(const typename L::M (&in)[4],
                                                              typename L::V r0, typename L::V r1,
                                                              typename L::V r2, typename L::V r3,
                                                              typename L::V r4) {
    typename L::V r = L::select(in[3], r3, r4);
    r = L::select(in[2], r2, r);
    r = L::select(in[1], r1, r);
    return L::select(in[0], r0, r);
}

// The horizontal fold of foldHorizontal for the lanes; V negated where the class says.
template <class L>
__attribute__((always_inline)) inline typename L::V foldLanes(int symmetry, typename L::V g,
                                                              typename L::V& V) {
    using Vd = typename L::V;
    using M = typename L::M;
    const Vd c90 = L::set(90.0), c180 = L::set(180.0), c360 = L::set(360.0);
    const M le90 = L::le(g, c90), le270 = L::le(g, L::set(270.0));
    const M in[4] = {le90, L::le(g, c180), le270, L::le(g, c360)};
    const Vd minus180 = L::sub(g, c180), from180 = L::sub(c180, g), from360 = L::sub(c360, g),
             minus360 = L::sub(g, c360);
    const M flip = L::butNot(le270, le90);  // 90 < g <= 270
    switch (symmetry) {
        case 0:
            return L::zero();
        case 1:
        case 7:
            return pickRange<L>(in, g, from180, minus180, from360, g);
        case 2:
            return pickRange<L>(in, g, g, from360, from360, g);
        case 3:
            return g;
        case 4: {
            const Vd r0 = L::select(L::lt(g, c90), from180, g);
            const Vd beyond = L::sub(L::set(540.0), g);
            return pickRange<L>(in, r0, g, g, beyond, beyond);
        }
        case 5:
            V = L::select(flip, L::negate(V), V);
            return pickRange<L>(in, g, from180, minus180, from360, g);
        case 6:
            V = L::select(flip, L::negate(V), V);
            return pickRange<L>(in, g, minus180, minus180, minus360, g);
        default:
            return pickRange<L>(in, g, from180, from180, minus360, g);
    }
}

// One axis of a table, prepared for the lanes: the cell of a value is
// floor((value - origin) / step), clamped to the table, and the fraction the rest. A single
// angle has one cell (step 0) and bounds that let every value in (horizontal) or none but its
// own (vertical).
template <class L>
struct AxisConstants {
    typename L::V origin, low, high, inverseStep, lastCell;
};

template <class L>
__attribute__((always_inline)) inline AxisConstants<L> axisConstants(const CandelaAxis& axis,
                                                                      bool everyValue) {
    AxisConstants<L> a;
    const bool single = axis.count == 1;
    a.origin = L::set(axis.angles[0]);
    a.low = L::set(single && everyValue ? -HUGE_VAL : axis.angles[0]);
    a.high = L::set(single && everyValue ? HUGE_VAL : axis.angles[axis.count - 1]);
    a.inverseStep = L::set(single ? 0.0 : axis.inverseStep);
    a.lastCell = L::set(single ? 0 : axis.count - 2);
    return a;
}

// The cell index (as a double) and the fraction of the lanes' values on the axis.
template <class L>
struct AxisLanes {
    typename L::V cell, t;
};

template <class L>
__attribute__((always_inline)) inline AxisLanes<L> axisLanes(const AxisConstants<L>& axis,
                                                             typename L::V value) {
    AxisLanes<L> lanes;
    const typename L::V position = L::mul(L::sub(value, axis.origin), axis.inverseStep);
    // max before min: a NaN position lands in cell 0 (its lane is not inside).
    lanes.cell = L::min(L::max(L::floor(position), L::zero()), axis.lastCell);
    lanes.t = L::sub(position, lanes.cell);
    return lanes;
}

// A table prepared for the lanes.
template <class L>
struct TableConstants {
    AxisConstants<L> horizontal, vertical;
    const double* candela;
    typename L::V rowLength;
    typename L::M mirrorVertical;  // every lane or none
    int nextRow;                   // 0 for a single horizontal angle
};

template <class L>
__attribute__((always_inline)) inline TableConstants<L> tableConstants(
    const CandelaLookup& lookup) {
    const PhotometricData& data = lookup.data();
    TableConstants<L> c;
    // Beyond the last horizontal angle the last cell extrapolates (see CandelaAxis::bracket).
    c.horizontal = axisConstants<L>(lookup.horizontal(), true);
    c.vertical = axisConstants<L>(lookup.vertical(), false);
    c.candela = data.candela.data();
    c.rowLength = L::set(data.verticalCount);
    c.mirrorVertical = lookup.mirrorVertical() ? L::all() : L::lt(c.rowLength, c.rowLength);
    c.nextRow = data.horizontalCount > 1 ? data.verticalCount : 0;
    return c;
}

// Where the lanes' directions (degrees) fall in the table: the index of each cell's first
// value, the fractions of the cell across and up, the weight (the factor where the direction is
// inside the table, else 0) and the least value (0 beyond the last horizontal angle, where the
// last cell extrapolates and never gives less, else -inf).
template <class L>
struct CellLanes {
    typename L::I index;
    typename L::V across, up, weight, least;
};

template <class L, int System, int Fold>
__attribute__((always_inline)) inline CellLanes<L> cellLanes(const TableConstants<L>& c,
                                                             typename L::V V, typename L::V H,
                                                             typename L::V factor) {
    using Vd = typename L::V;
    const Vd g = foldLanes<L>(Fold, H, V);  // a constant: the switch folds away
    if constexpr (System != 1)              // type C tables never mirror V
        V = L::select(c.mirrorVertical, L::abs(V), V);
    const AxisLanes<L> across = axisLanes<L>(c.horizontal, g);
    const AxisLanes<L> up = axisLanes<L>(c.vertical, V);
    const typename L::M inside =
        L::both(L::ge(g, c.horizontal.low),
                L::both(L::ge(V, c.vertical.low), L::le(V, c.vertical.high)));
    CellLanes<L> cell;
    cell.index = L::toIndex(L::fmadd(across.cell, c.rowLength, up.cell));
    cell.across = across.t;
    cell.up = up.t;
    cell.weight = L::keep(inside, factor);
    cell.least = L::select(L::gt(g, c.horizontal.high), L::zero(), L::set(-HUGE_VAL));
    return cell;
}

// The candela values of the lanes' cells, interpolated bilinearly (at is the index of each
// cell's first value). The table has two vertical angles or more, so that each cell's pairs of
// neighbouring values lie within it.
template <class L>
__attribute__((always_inline)) inline typename L::V interpolateLanes(const TableConstants<L>& c,
                                                                     const int* at,
                                                                     typename L::V across,
                                                                     typename L::V up,
                                                                     typename L::V least) {
    using Vd = typename L::V;
    Vd c00, c01, c10, c11;
    L::loadPairs(c.candela, at, c.nextRow, c00, c01, c10, c11);
    const Vd w1 = L::fmadd(across, L::sub(c10, c00), c00);
    const Vd w2 = L::fmadd(across, L::sub(c11, c01), c01);
    return L::max(L::fmadd(up, L::sub(w2, w1), w1), least);
}

// The whole calculation of count points from their records to the totals (before any
// obstruction test), one register's width at a time: total = I factor scale where it exceeds
// 0.0001, else 0. Returns the points done.
//
// Points go in blocks, each in four passes (the directions; their angles' reductions and the
// factors; the angles and the table cells; the look-ups), with the results kept in arrays in
// between. Every step of a point waits for the one before it: one pass over all the steps is a
// chain longer than the processor can look ahead, so it worked on hardly more than one point at
// a time (twice the time per point, measured), while the short chains of the passes overlap.
template <class L, int System, int Fold>
__attribute__((always_inline)) inline std::size_t directLanes(const CandelaLookup& lookup,
                                                              const double* frame, double scale,
                                                              const PhotometricPoint* points,
                                                              std::size_t count, double* totals) {
    static_assert(sizeof(PhotometricPoint) == 4 * sizeof(double));
    using Vd = typename L::V;
    constexpr std::size_t kBlock = 128;
    static_assert(kBlock % L::kWidth == 0);
    const FrameLanes<L> f = frameLanes<L>(frame);
    const TableConstants<L> c = tableConstants<L>(lookup);
    const Vd threshold = L::set(0.0001);
    // The steps of one block of points: each pass's results in arrays of their own, some
    // reused once their values are read.
    alignas(64) double depths[kBlock], lx[kBlock], ly[kBlock], lz[kBlock];
    alignas(64) double vBase[kBlock], vTau[kBlock], hBase[kBlock], hTau[kBlock], factors[kBlock];
    alignas(64) int index[kBlock];
    double* const across = depths;
    double* const up = lx;
    double* const weights = ly;
    double* const least = lz;
    const std::size_t done = count - count % L::kWidth;
    for (std::size_t start = 0; start < done; start += kBlock) {
        const std::size_t n = std::min(kBlock, done - start);
        for (std::size_t k = 0; k < n; k += L::kWidth) {
            Vd x, y, z, h, dx, dy, dz;
            L::loadPoints(&points[start + k].x, x, y, z);
            directionLanes<L>(f, x, y, z, h, dx, dy, dz);
            L::store(depths + k, h);
            L::store(lx + k, dx);
            L::store(ly + k, dy);
            L::store(lz + k, dz);
        }
        for (std::size_t k = 0; k < n; k += L::kWidth) {
            const DirectionAngles<L> a = directionAngles<L, System>(
                L::load(depths + k), L::load(lx + k), L::load(ly + k), L::load(lz + k), scale);
            L::store(vBase + k, a.vertical.base);
            L::store(vTau + k, a.vertical.tau);
            L::store(hBase + k, a.horizontal.base);
            L::store(hTau + k, a.horizontal.tau);
            L::store(factors + k, a.factor);
        }
        for (std::size_t k = 0; k < n; k += L::kWidth) {
            Vd V, H;
            anglesInDegrees<L>({L::load(vBase + k), L::load(vTau + k)},
                               {L::load(hBase + k), L::load(hTau + k)}, V, H);
            const CellLanes<L> cell = cellLanes<L, System, Fold>(c, V, H, L::load(factors + k));
            L::storeIndex(index + k, cell.index);
            L::store(across + k, cell.across);
            L::store(up + k, cell.up);
            L::store(weights + k, cell.weight);
            L::store(least + k, cell.least);
        }
        for (std::size_t k = 0; k < n; k += L::kWidth) {
            const Vd I = interpolateLanes<L>(c, index + k, L::load(across + k), L::load(up + k),
                                             L::load(least + k));
            const Vd E = L::mul(I, L::load(weights + k));
            L::store(totals + start + k, L::keep(L::gt(E, threshold), E));
        }
    }
    return done;
}

// directLanes for the table's fold, each its own loop: two registers' width at a time, then
// one.
template <class L, int System>
std::size_t directForFold(const CandelaLookup& lookup, const double* frame, double scale,
                          const PhotometricPoint* points, std::size_t count, double* totals) {
    switch (lookup.fold()) {
#define QV_FOLD(n)                                                                             \
    case n: {                                                                                  \
        const std::size_t k =                                                                  \
            directLanes<Twice<L>, System, n>(lookup, frame, scale, points, count, totals);     \
        return k + directLanes<L, System, n>(lookup, frame, scale, points + k, count - k,      \
                                             totals + k);                                      \
    }
        QV_FOLD(0) QV_FOLD(1) QV_FOLD(2) QV_FOLD(3) QV_FOLD(4) QV_FOLD(5) QV_FOLD(6) QV_FOLD(7)
        QV_FOLD(8)
#undef QV_FOLD
    }
    return 0;
}

// directLanes for the angle system (1 type C, 2 type B, 3 type A).
template <class L>
std::size_t directForSystem(int system, const CandelaLookup& lookup, const double* frame,
                            double scale, const PhotometricPoint* points, std::size_t count,
                            double* totals) {
    if (system == 2)
        return directForFold<L, 2>(lookup, frame, scale, points, count, totals);
    if (system == 3)
        return directForFold<L, 3>(lookup, frame, scale, points, count, totals);
    return directForFold<L, 1>(lookup, frame, scale, points, count, totals);
}

}  // namespace
}  // namespace qv::photometric_lanes
