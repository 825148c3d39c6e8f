// Small tables for the statistics tests: written out, or generated reproducibly.
#pragma once

#include "analysis/data_matrix.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace rmanova::test_support {

/// The matrix with these rows (subjects), each of the same length (conditions).
inline DataMatrix table(const std::vector<std::vector<long double>> &rows) {
    DataMatrix m;
    m.n = static_cast<std::int32_t>(rows.size());
    m.k = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const auto &row : rows) {
        m.values.insert(m.values.end(), row.begin(), row.end());
    }
    return m;
}

/// A reproducible stream of numbers in [-1/2, 1/2).
class Uniform {
public:
    explicit Uniform(std::uint64_t seed) : state_(seed) {}
    long double operator()() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long double>(state_ >> 11) / 9007199254740992.0L - 0.5L;
    }

private:
    std::uint64_t state_;
};

/// n x k values with a subject effect and condition effects of unequal spread; with
/// `decimals` >= 0 rounded to that many decimals (ties), else left continuous.
inline DataMatrix generatedTable(std::int32_t n, std::int32_t k, std::uint64_t seed,
                                 int decimals = -1) {
    DataMatrix m;
    m.n = n;
    m.k = k;
    Uniform next(seed);
    long double scale = 1;
    for (int d = 0; d < decimals; ++d) {
        scale *= 10;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const long double subject = 10 * next();
        for (std::int32_t j = 0; j < k; ++j) {
            long double v = subject * (1 + 0.3L * j) + 0.2L * j + (1 + j) * next();
            if (decimals >= 0) {
                v = std::nearbyint(v * scale) / scale;
            }
            m.values.push_back(v);
        }
    }
    return m;
}

} // namespace rmanova::test_support
