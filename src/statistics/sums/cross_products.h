// The two kernels the passes over the conditions share (sums/condition_moments.cpp for one
// factor, design/group_moments.cpp by group for a design): Knuth's rounding error of a
// difference, and the lower triangle of a block's cross products.
#pragma once

#include <cstddef>

namespace rmanova::moments {

// a - b - d exactly, for d = a - b rounded (Knuth's TwoSum of a and -b).
inline long double roundingError(long double a, long double b, long double d) {
    const long double aPart = d + b;
    const long double bPart = d - aPart;
    return (a - aPart) + (-b - bPart);
}

// The lower triangle of Z'Z for the column-major block z (column j at z + j * stride, `rows`
// values each) into out (row a holding columns 0..a). Two by two: each four values loaded
// feed four products, the accumulators staying in the x87 registers; loading an 80-bit value
// costs more than the product.
inline void lowerCrossProducts(const long double *z, std::size_t stride, std::size_t rows,
                               std::size_t k, long double *out) {
    std::size_t a = 0;
    for (; a + 1 < k; a += 2) {
        const long double *const a0 = z + a * stride;
        const long double *const a1 = a0 + stride;
        for (std::size_t b = 0; b < a; b += 2) {
            const long double *const b0 = z + b * stride;
            const long double *const b1 = b0 + stride;
            long double s00 = 0, s01 = 0, s10 = 0, s11 = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                const long double x0 = a0[r], x1 = a1[r], y0 = b0[r], y1 = b1[r];
                s00 += x0 * y0;
                s01 += x0 * y1;
                s10 += x1 * y0;
                s11 += x1 * y1;
            }
            out[a * k + b] = s00;
            out[a * k + b + 1] = s01;
            out[(a + 1) * k + b] = s10;
            out[(a + 1) * k + b + 1] = s11;
        }
        long double s00 = 0, s10 = 0, s11 = 0; // the 2 x 2 block on the diagonal
        for (std::size_t r = 0; r < rows; ++r) {
            const long double x0 = a0[r], x1 = a1[r];
            s00 += x0 * x0;
            s10 += x1 * x0;
            s11 += x1 * x1;
        }
        out[a * k + a] = s00;
        out[(a + 1) * k + a] = s10;
        out[(a + 1) * k + a + 1] = s11;
    }
    if (a < k) { // the last row of an odd k
        const long double *const za = z + a * stride;
        for (std::size_t b = 0; b <= a; ++b) {
            const long double *const zb = z + b * stride;
            long double s = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                s += za[r] * zb[r];
            }
            out[a * k + b] = s;
        }
    }
}

} // namespace rmanova::moments
