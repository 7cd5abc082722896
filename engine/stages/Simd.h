/*
 * Gives the stages two small vector types, F4 with four float lanes and D2 with two double lanes,
 * with arithmetic, lane access, conversions between the two widths and a few bit-level helpers.
 * With SSE2 each operation maps to one or a few intrinsics. Without it, each operation is a loop
 * over plain arrays that applies the same operation lane by lane, and min and max copy the
 * intrinsics' handling of values that are not numbers. lowHalf, highHalf and toFloats let float
 * samples be widened, worked on two at a time in double precision and narrowed back into one F4.
 * loadPart and storePart carry a block tail of fewer than four samples and serve both builds.
 */
#pragma once

#include <cmath>
#include <cstddef>

// Four float lanes and two double lanes, for stages whose two channels run
// side by side (lane 0 left, lane 1 right) or whose samples stand alone. SSE2
// is part of every x86-64 processor; elsewhere plain loops do the same
// arithmetic lane by lane, operation for operation, so the results agree.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 // MSVC on x64 does not define __SSE2__, so its x64 macros are checked as well.
 #define ZORV_SIMD_SSE2 1
#else
 // Any other target, including 32-bit x86 without these macros, takes the plain-loop branch.
 #define ZORV_SIMD_SSE2 0
#endif

namespace simd
{
#if ZORV_SIMD_SSE2
    // Each wrapper holds one register value, so the overloaded operators below apply to these
    // types alone.
    struct F4 { __m128 v; };
    struct D2 { __m128d v; };

    // _mm_setr_ps takes its arguments in lane order, so a lands in lane 0; c and d default to 0
    // when only two channels are carried.
    inline F4 set (float a, float b, float c = 0.0f, float d = 0.0f) { return { _mm_setr_ps (a, b, c, d) }; }
    inline F4 splat (float a)                { return { _mm_set1_ps (a) }; }
    // These are unaligned loads and stores, so p needs no 16-byte alignment, but it must have four
    // readable or writable floats.
    inline F4 load (const float* p)          { return { _mm_loadu_ps (p) }; }
    inline void store (float* p, F4 a)       { _mm_storeu_ps (p, a.v); }
    inline F4 operator+ (F4 a, F4 b)         { return { _mm_add_ps (a.v, b.v) }; }
    inline F4 operator- (F4 a, F4 b)         { return { _mm_sub_ps (a.v, b.v) }; }
    inline F4 operator* (F4 a, F4 b)         { return { _mm_mul_ps (a.v, b.v) }; }
    inline F4 operator/ (F4 a, F4 b)         { return { _mm_div_ps (a.v, b.v) }; }
    inline F4 sqrt (F4 a)                    { return { _mm_sqrt_ps (a.v) }; }
    // Where either lane is not a number, the second operand comes out, and the fallback repeats
    // this.
    inline F4 min (F4 a, F4 b)               { return { _mm_min_ps (a.v, b.v) }; }
    inline F4 max (F4 a, F4 b)               { return { _mm_max_ps (a.v, b.v) }; }
    // This clears the sign bit: andnot with -0.0f keeps every bit but the top one.
    inline F4 abs (F4 a)                     { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    // The magnitude of the first with the sign of the second.
    inline F4 copySign (F4 a, F4 b)
    {
        const auto sign = _mm_set1_ps (-0.0f);
        // The magnitude bits of a and the sign bit of b are joined with or; copySign (2, -0.0f)
        // gives -2.
        return { _mm_or_ps (_mm_andnot_ps (sign, a.v), _mm_and_ps (sign, b.v)) };
    }
    // Lane by lane: a < b ? yes : no (false where either is not a number).
    inline F4 ifLess (F4 a, F4 b, F4 yes, F4 no)
    {
        // cmplt gives all-ones lanes where a < b and zeros elsewhere, including where either value
        // is NaN; the mask then picks yes or no bit by bit.
        const auto mask = _mm_cmplt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (mask, yes.v), _mm_andnot_ps (mask, no.v)) };
    }
    inline F4 ifGreater (F4 a, F4 b, F4 yes, F4 no) { return ifLess (b, a, yes, no); }
    inline float lane0 (F4 a)                { return _mm_cvtss_f32 (a.v); }
    // The shuffle broadcasts lane 1 into lane 0, which is where cvtss reads.
    inline float lane1 (F4 a)                { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (1, 1, 1, 1))); }

    inline D2 set (double a, double b)       { return { _mm_setr_pd (a, b) }; }
    inline D2 splat (double a)               { return { _mm_set1_pd (a) }; }
    // cvtps_pd reads only the low two floats, so lanes 0 and 1 become the two doubles.
    inline D2 lowHalf (F4 a)                 { return { _mm_cvtps_pd (a.v) }; }
    // movehl brings lanes 2 and 3 down to lanes 0 and 1 before they are widened.
    inline D2 highHalf (F4 a)                { return { _mm_cvtps_pd (_mm_movehl_ps (a.v, a.v)) }; }
    // Each cvtpd_ps leaves its two floats in the low half, and movelh puts low's pair in lanes 0
    // and 1 and high's pair in lanes 2 and 3.
    inline F4 toFloats (D2 low, D2 high)     { return { _mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v)) }; }
    inline D2 operator+ (D2 a, D2 b)         { return { _mm_add_pd (a.v, b.v) }; }
    inline D2 operator- (D2 a, D2 b)         { return { _mm_sub_pd (a.v, b.v) }; }
    inline D2 operator* (D2 a, D2 b)         { return { _mm_mul_pd (a.v, b.v) }; }
    inline D2 operator/ (D2 a, D2 b)         { return { _mm_div_pd (a.v, b.v) }; }
    inline D2 min (D2 a, D2 b)               { return { _mm_min_pd (a.v, b.v) }; }
    inline D2 max (D2 a, D2 b)               { return { _mm_max_pd (a.v, b.v) }; }
    inline D2 sqrt (D2 a)                    { return { _mm_sqrt_pd (a.v) }; }
    inline D2 abs (D2 a)                     { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }
    inline D2 copySign (D2 a, D2 b)
    {
        const auto sign = _mm_set1_pd (-0.0);
        return { _mm_or_pd (_mm_andnot_pd (sign, a.v), _mm_and_pd (sign, b.v)) };
    }
    // The nearest whole number, ties to even, for magnitudes below 2^31.
    inline D2 nearestInteger (D2 a)          { return { _mm_cvtepi32_pd (_mm_cvtpd_epi32 (a.v)) }; }
    // 2^k for whole numbers k from -1022 to 1023, built from its exponent bits.
    inline D2 powerOfTwo (D2 k)
    {
        // Each k is converted to int32 and the exponent bias 1023 is added, so k = 3 gives 1026.
        const auto biased = _mm_add_epi32 (_mm_cvtpd_epi32 (k.v), _mm_set1_epi32 (1023));
        // Unpacking with zeros puts each biased value in the top 32 bits of a 64-bit lane, and
        // shifting 20 more places moves it to bit 52, the exponent field, over a zero fraction;
        // 1026 becomes 2^3 = 8.0.
        return { _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (_mm_setzero_si128(), biased), 20)) };
    }
    inline double lane0 (D2 a)               { return _mm_cvtsd_f64 (a.v); }
    // unpackhi copies the high double into the low slot, which is where cvtsd reads.
    inline double lane1 (D2 a)               { return _mm_cvtsd_f64 (_mm_unpackhi_pd (a.v, a.v)); }
#else
    // These are plain arrays in lane order, with index 0 as lane 0.
    struct F4 { float v[4]; };
    struct D2 { double v[2]; };

    // These apply a binary operation lane by lane; the fallback's arithmetic, min, max and
    // copySign all go through them.
    template <typename Op> inline F4 each (F4 a, F4 b, Op op) { F4 r; for (int i = 0; i < 4; ++i) r.v[i] = op (a.v[i], b.v[i]); return r; }
    template <typename Op> inline D2 each (D2 a, D2 b, Op op) { D2 r; for (int i = 0; i < 2; ++i) r.v[i] = op (a.v[i], b.v[i]); return r; }

    inline F4 set (float a, float b, float c = 0.0f, float d = 0.0f) { return { { a, b, c, d } }; }
    inline F4 splat (float a)                { return { { a, a, a, a } }; }
    inline F4 load (const float* p)          { return { { p[0], p[1], p[2], p[3] } }; }
    inline void store (float* p, F4 a)       { for (int i = 0; i < 4; ++i) p[i] = a.v[i]; }
    inline F4 operator+ (F4 a, F4 b)         { return each (a, b, [] (float x, float y) { return x + y; }); }
    inline F4 operator- (F4 a, F4 b)         { return each (a, b, [] (float x, float y) { return x - y; }); }
    inline F4 operator* (F4 a, F4 b)         { return each (a, b, [] (float x, float y) { return x * y; }); }
    inline F4 operator/ (F4 a, F4 b)         { return each (a, b, [] (float x, float y) { return x / y; }); }
    inline F4 sqrt (F4 a)                    { for (auto& x : a.v) x = std::sqrt (x); return a; }
    // As the SSE2 instructions: the second operand wins when either is not a number.
    inline F4 min (F4 a, F4 b)               { return each (a, b, [] (float x, float y) { return x < y ? x : y; }); }
    inline F4 max (F4 a, F4 b)               { return each (a, b, [] (float x, float y) { return x > y ? x : y; }); }
    inline F4 abs (F4 a)                     { for (auto& x : a.v) x = std::fabs (x); return a; }
    inline F4 copySign (F4 a, F4 b)          { return each (a, b, [] (float x, float y) { return std::copysign (x, y); }); }
    inline F4 ifLess (F4 a, F4 b, F4 yes, F4 no)
    {
        F4 r;
        for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] < b.v[i] ? yes.v[i] : no.v[i];
        return r;
    }
    inline F4 ifGreater (F4 a, F4 b, F4 yes, F4 no) { return ifLess (b, a, yes, no); }
    inline float lane0 (F4 a)                { return a.v[0]; }
    inline float lane1 (F4 a)                { return a.v[1]; }

    inline D2 set (double a, double b)       { return { { a, b } }; }
    inline D2 splat (double a)               { return { { a, a } }; }
    inline D2 lowHalf (F4 a)                 { return { { a.v[0], a.v[1] } }; }
    inline D2 highHalf (F4 a)                { return { { a.v[2], a.v[3] } }; }
    inline F4 toFloats (D2 low, D2 high)     { return { { (float) low.v[0], (float) low.v[1], (float) high.v[0], (float) high.v[1] } }; }
    inline D2 operator+ (D2 a, D2 b)         { return each (a, b, [] (double x, double y) { return x + y; }); }
    inline D2 operator- (D2 a, D2 b)         { return each (a, b, [] (double x, double y) { return x - y; }); }
    inline D2 operator* (D2 a, D2 b)         { return each (a, b, [] (double x, double y) { return x * y; }); }
    inline D2 operator/ (D2 a, D2 b)         { return each (a, b, [] (double x, double y) { return x / y; }); }
    inline D2 min (D2 a, D2 b)               { return each (a, b, [] (double x, double y) { return x < y ? x : y; }); }
    inline D2 max (D2 a, D2 b)               { return each (a, b, [] (double x, double y) { return x > y ? x : y; }); }
    inline D2 sqrt (D2 a)                    { for (auto& x : a.v) x = std::sqrt (x); return a; }
    inline D2 abs (D2 a)                     { for (auto& x : a.v) x = std::fabs (x); return a; }
    inline D2 copySign (D2 a, D2 b)          { return each (a, b, [] (double x, double y) { return std::copysign (x, y); }); }
    // nearbyint follows the current rounding mode, which rounds ties to even by default, as the
    // SSE2 conversion does.
    inline D2 nearestInteger (D2 a)          { for (auto& x : a.v) x = std::nearbyint (x); return a; }
    // ldexp (1, k) is exactly 2^k; the cast to int assumes k is already a whole number.
    inline D2 powerOfTwo (D2 k)              { for (auto& x : k.v) x = std::ldexp (1.0, (int) x); return k; }
    inline double lane0 (D2 a)               { return a.v[0]; }
    inline double lane1 (D2 a)               { return a.v[1]; }
#endif

    // Up to four samples of one channel (the tail of a block), the lanes past
    // them left at 0; and the way back, writing only those samples.
    inline F4 loadPart (const float* p, size_t n)
    {
        // The array is zero-initialised, so lanes n to 3 read 0 and p is never read past its n
        // samples.
        float lanes[4] {};
        for (size_t i = 0; i < n; ++i)
            lanes[i] = p[i];
        return load (lanes);
    }

    inline void storePart (float* p, size_t n, F4 a)
    {
        // The whole vector lands in a local array first, so only n floats of p are written, and a
        // tail shorter than four never overruns the block.
        float lanes[4];
        store (lanes, a);
        for (size_t i = 0; i < n; ++i)
            p[i] = lanes[i];
    }
}
