/*
 * Turns worksheet cells into a matrix of subjects by conditions, and computes each condition's
 * interval from such a matrix. analysedData appends one whole subject after another;
 * withinSubjectIntervals first needs every subject's mean and the grand mean, then goes through
 * the conditions. Both answer nullopt rather than a partial result.
 */
#include "ui/plot_data.h"

#include "analysis/number_reader.h"
#include "worksheet/worksheet.h"

#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace rmanova {
namespace {

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

} // namespace

std::optional<DataMatrix> analysedData(const Worksheet &sheet, char decimalSeparator,
                                       bool excludeIncomplete) {
    DataMatrix x;
    x.k = sheet.conditionCount();
    x.values.reserve(static_cast<std::size_t>(x.k) *
                     static_cast<std::size_t>(std::max(0, sheet.subjectCount())));
    // Holds one subject until its row proves complete, so a row given up half way leaves nothing
    // in the matrix.
    std::vector<long double> line(static_cast<std::size_t>(x.k));
    for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
        bool complete = true;
        for (std::int32_t c = 1; c <= x.k; ++c) {
            const std::string_view text = sheet.Cells(c, r);
            if (excludeIncomplete && isBlank(text)) {
                complete = false;
                // Cells right of the blank are not read: 3, blank, abc drops the subject, while 3,
                // abc, blank makes the whole result nullopt.
                break;
            }
            const std::optional<long double> value = readNumber(text, decimalSeparator);
            if (!value) {
                return std::nullopt;
            }
            line[static_cast<std::size_t>(c - 1)] = *value;
        }
        if (complete) {
            x.values.insert(x.values.end(), line.begin(), line.end());
            ++x.n;
        }
    }
    return x;
}

std::optional<std::vector<Interval>> withinSubjectIntervals(const DataMatrix &x) {
    // One subject would leave t with 0 degrees of freedom, and one condition would make the
    // correction divide by zero.
    if (x.n < 2 || x.k < 2) {
        return std::nullopt;
    }
    const auto n = static_cast<long double>(x.n);
    const auto k = static_cast<long double>(x.k);
    std::vector<long double> subjectMean(static_cast<std::size_t>(x.n));
    long double grand = 0;
    for (std::int32_t i = 1; i <= x.n; ++i) {
        long double sum = 0;
        for (std::int32_t j = 1; j <= x.k; ++j) {
            sum += x(i, j);
        }
        subjectMean[static_cast<std::size_t>(i - 1)] = sum / k;
        grand += sum;
    }
    grand /= n * k;
    const long double t =
        boost::math::quantile(boost::math::complement(boost::math::students_t(n - 1), 0.025L));
    // Makes up for the variance that the normalising removes; it shrinks as conditions are added,
    // from 1.414 for 2 to 1.054 for 10.
    const long double correction = std::sqrt(k / (k - 1));
    std::vector<Interval> intervals;
    for (std::int32_t j = 1; j <= x.k; ++j) {
        long double mean = 0;
        for (std::int32_t i = 1; i <= x.n; ++i) {
            mean += x(i, j);
        }
        mean /= n;
        long double squares = 0;
        for (std::int32_t i = 1; i <= x.n; ++i) {
            const long double normalised =
                x(i, j) - subjectMean[static_cast<std::size_t>(i - 1)] + grand;
            const long double d = normalised - mean; // the normalised values keep the mean
            squares += d * d;
        }
        const long double half = t * correction * std::sqrt(squares / (n - 1)) / std::sqrt(n);
        intervals.push_back({mean - half, mean + half});
    }
    return intervals;
}

} // namespace rmanova
