// A DataMatrix from a readable table of rows, for the tests.
#pragma once

#include "analysis/data_matrix.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace rmanova::test_support {

/// The matrix of `rows`, one per subject: n = rows, k = the rows' length. No rows is n = 0 and
/// k = 0, since nothing says how many conditions there were; a test of no subjects under k
/// conditions says so itself (DataMatrix{.n = 0, .k = k, .values = {}}). Rows of different
/// lengths are a mistake in the test and throw.
inline DataMatrix matrix(const std::vector<std::vector<long double>> &rows) {
    DataMatrix m;
    m.n = static_cast<std::int32_t>(rows.size());
    m.k = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const auto &row : rows) {
        if (static_cast<std::int32_t>(row.size()) != m.k) {
            throw std::invalid_argument("matrix(): rows of different lengths");
        }
        m.values.insert(m.values.end(), row.begin(), row.end());
    }
    return m;
}

} // namespace rmanova::test_support
