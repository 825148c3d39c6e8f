/*
 * Builds the tables of the basis once, in the constructor, and applies it in place one factor at a
 * time, without forming the matrix. Both transforms walk the cells by the same strides and scales,
 * and transformBack undoes transform, up to rounding, when given the same stride. A separate table
 * maps each coordinate to its term, for looking up the coordinates of an effect.
 */
#include "statistics/design/factorial_basis.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace rmanova::design {

FactorialBasis::FactorialBasis(std::vector<std::int32_t> levels) : levels_(std::move(levels)) {
    const std::size_t m = levels_.size();
    strides_.assign(m, 1);
    // Walking from the last factor gives it stride 1; levels 3 x 2 give strides 2 and 1 and size_
    // 6.
    for (std::size_t f = m; f-- > 0;) {
        strides_[f] = size_;
        size_ *= levels_[f];
    }
    scales_.resize(m);
    for (std::size_t f = 0; f < m; ++f) {
        const std::int32_t l = levels_[f];
        std::vector<long double> &scale = scales_[f];
        scale.resize(static_cast<std::size_t>(l));
        scale[0] = 1 / std::sqrt(static_cast<long double>(l));
        for (std::int32_t r = 1; r < l; ++r) {
            scale[static_cast<std::size_t>(r)] =
                1 / std::sqrt(static_cast<long double>(r) * static_cast<long double>(r + 1));
        }
    }
    terms_.assign(static_cast<std::size_t>(size_), 0);
    for (std::int32_t c = 0; c < size_; ++c) {
        Term term = 0;
        for (std::size_t f = 0; f < m; ++f) {
            // This is the digit of c for factor f: in 3 x 2, c = 5 has digits 2 and 1, so both
            // bits are set and the term is 3.
            if ((c / strides_[f]) % levels_[f] != 0) {
                term |= Term{1} << f;
            }
        }
        terms_[static_cast<std::size_t>(c)] = term;
    }
}

void FactorialBasis::transform(long double *v, std::ptrdiff_t stride) const {
    for (std::size_t f = 0; f < levels_.size(); ++f) {
        const std::ptrdiff_t l = levels_[f];
        const std::ptrdiff_t step = strides_[f] * stride; // between a fibre's values
        const std::ptrdiff_t block = strides_[f] * l;     // cells of one run of the factor
        const long double *const scale = scales_[f].data();
        // each fibre: the cells that differ only in factor f
        for (std::ptrdiff_t outer = 0; outer < size_; outer += block) {
            for (std::ptrdiff_t inner = 0; inner < strides_[f]; ++inner) {
                long double *const x = v + (outer + inner) * stride;
                long double prefix = x[0];
                for (std::ptrdiff_t r = 1; r < l; ++r) {
                    // The value is saved before its slot is overwritten, because later rows need
                    // it in prefix. Levels 1, 2, 6 give -1 / sqrt 2, then (3 - 12) / sqrt 6, and
                    // last 9 / sqrt 3 in x[0].
                    const long double value = x[r * step];
                    x[r * step] = (prefix - static_cast<long double>(r) * value) * scale[r];
                    prefix += value;
                }
                x[0] = prefix * scale[0];
            }
        }
    }
}

void FactorialBasis::transformBack(long double *v, std::ptrdiff_t stride) const {
    for (std::size_t f = levels_.size(); f-- > 0;) {
        const std::ptrdiff_t l = levels_[f];
        const std::ptrdiff_t step = strides_[f] * stride;
        const std::ptrdiff_t block = strides_[f] * l;
        const long double *const scale = scales_[f].data();
        // x[j] = c[0] / sqrt(l) - j s[j] c[j] + sum over r > j of s[r] c[r], from the last level
        for (std::ptrdiff_t outer = 0; outer < size_; outer += block) {
            for (std::ptrdiff_t inner = 0; inner < strides_[f]; ++inner) {
                long double *const x = v + (outer + inner) * stride;
                const long double constant = x[0] * scale[0];
                long double suffix = 0;
                // Going down lets suffix hold just the terms of the higher rows. The example of
                // transform comes back from constant = 3: 3 + 3 = 6 with c = -1.5, then 3 + 0.5 -
                // 1.5 = 2 with c = -0.5, and 3 - 2 = 1.
                for (std::ptrdiff_t j = l - 1; j >= 1; --j) {
                    const long double c = x[j * step] * scale[j];
                    x[j * step] = constant - static_cast<long double>(j) * c + suffix;
                    suffix += c;
                }
                x[0] = constant + suffix;
            }
        }
    }
}

std::vector<std::int32_t> FactorialBasis::coordinates(Term term) const {
    std::vector<std::int32_t> out;
    for (std::int32_t c = 0; c < size_; ++c) {
        if (terms_[static_cast<std::size_t>(c)] == term) {
            out.push_back(c);
        }
    }
    return out;
}

// The empty term keeps the initial 1, for its single coordinate. A one-level factor in the term
// makes the product 0, matching the empty list from coordinates.
std::int64_t FactorialBasis::degreesOfFreedom(Term term) const {
    std::int64_t df = 1;
    for (std::size_t f = 0; f < levels_.size(); ++f) {
        if (term & (Term{1} << f)) {
            df *= levels_[f] - 1;
        }
    }
    return df;
}

std::vector<Term> factorialTerms(int factors) {
    std::vector<Term> terms(std::size_t{1} << factors);
    for (Term t = 0; t < terms.size(); ++t) {
        terms[t] = t;
    }
    // Three factors give 0, 1, 2, 4, 3, 5, 6, 7, the mask deciding between terms with equally many
    // factors.
    std::stable_sort(terms.begin(), terms.end(), [](Term a, Term b) {
        return std::popcount(a) != std::popcount(b) ? std::popcount(a) < std::popcount(b) : a < b;
    });
    return terms;
}

} // namespace rmanova::design
