// Fits the mixed model of random factorial designs with missing cells (up to 3 within factors
// of 2 or 3 levels and 2 between factors of 2 or 3 levels, groups of unequal sizes) to extreme,
// repeated, missing and far-from-zero values, and checks what holds whatever the data:
//   - every number is finite, or not defined with a reason; a model not fitted leaves every
//     variance and test undefined with its reason;
//   - every p lies in [0, 1]; every df2 is positive; every variance is at least 0, and a
//     singular model has a random term's variance at 0;
//   - the counts of values and subjects are those of the matrix.
//   byte 0: within factors (1..3), bits 2-3 between factors (0..2);
//   byte 1: bits 0-2 each within factor's levels (2 + bit), bits 4-5 each between factor's;
//   byte 2: subjects beyond one per group (0..31);
//   then one byte per subject beyond the first of each group (its group), then two bytes a
//   cell, subject by subject (missing bytes read as 0):
//     a >= 0xE0  a missing cell
//     a >= 0xC0  the value of an earlier cell (a & 0x1F counted back), for ties
//     else       the integer (int8) b times 10 to a power picked by a & 0x0F, from 0 to
//                +-4931; bit 4 adds 0.25 times it; bit 5 makes it 10^15 + b.
#include "statistics/mixed/design_mixed_model.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace rmanova;
using namespace rmanova::design;

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_design_mixed: %s\n", what);
        std::abort();
    }
}

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

long double cellValue(std::uint8_t a, std::uint8_t byte, const std::vector<long double> &earlier) {
    const auto b = static_cast<std::int8_t>(byte);
    if (a >= 0xE0) {
        return std::numeric_limits<long double>::quiet_NaN();
    }
    if (a >= 0xC0) {
        return earlier.empty() ? 0 : earlier[earlier.size() - 1 - (a & 0x1Fu) % earlier.size()];
    }
    if (a & 0x20u) {
        return 1e15L + b;
    }
    static constexpr int kPowers[16] = {0,  0,  0,   1,   -1,   2,    -3,    6,
                                        -9, 15, -15, 300, -300, 4000, -4000, 4931};
    const long double v = b * std::pow(10.0L, kPowers[a & 0x0Fu]);
    return (a & 0x10u) ? v + v / 4 : v;
}

void checkValue(const Value &v, const char *what) {
    if (v.defined()) {
        check(std::isfinite(*v.value), what);
    } else {
        check(!v.reason.empty(), "a number not given without a reason");
    }
}

void checkPositive(const Value &v, const char *what) {
    checkValue(v, what);
    check(!v.defined() || *v.value > 0, what);
}

void checkShare(const Value &v, const char *what) {
    checkValue(v, what);
    check(!v.defined() || (*v.value >= 0 && *v.value <= 1), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t shape = in.next();
    const std::uint8_t levels = in.next();
    const std::uint8_t subjectsByte = in.next();
    const int withinCount = 1 + shape % 3;
    const int betweenCount = ((shape >> 2) & 3) % 3;

    Design design;
    std::int32_t k = 1;
    for (int f = 0; f < withinCount; ++f) {
        WithinFactor factor{"W" + std::to_string(f), {}};
        const int count = 2 + ((levels >> f) & 1);
        for (int l = 0; l < count; ++l) {
            factor.levels.push_back(std::to_string(l));
        }
        k *= count;
        design.within.push_back(std::move(factor));
    }
    std::int32_t groups = 1;
    for (int f = 0; f < betweenCount; ++f) {
        BetweenFactor factor{"B" + std::to_string(f), {}, {}, false};
        const int count = 2 + ((levels >> (4 + f)) & 1);
        for (int l = 0; l < count; ++l) {
            factor.levels.push_back(std::to_string(l));
        }
        groups *= count;
        design.between.push_back(std::move(factor));
    }

    // each subject's group: every group once, then the rest from the input
    std::vector<std::int32_t> groupOf;
    for (std::int32_t c = 0; c < groups; ++c) {
        groupOf.push_back(groups - 1 - c);
    }
    for (int i = 0; i < subjectsByte % 32; ++i) {
        groupOf.push_back(in.next() % groups);
    }
    const auto n = static_cast<std::int32_t>(groupOf.size());
    for (BetweenFactor &factor : design.between) {
        factor.levelOf.assign(groupOf.size(), 0);
    }
    for (std::size_t i = 0; i < groupOf.size(); ++i) {
        std::int32_t group = groupOf[i];
        for (std::size_t f = design.between.size(); f-- > 0;) {
            const auto count = static_cast<std::int32_t>(design.between[f].levels.size());
            design.between[f].levelOf[i] = group % count;
            group /= count;
        }
    }

    DataMatrix x;
    x.n = n;
    x.k = k;
    std::vector<long double> earlier;
    std::int64_t observed = 0;
    std::int32_t used = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        bool any = false;
        for (std::int32_t j = 0; j < k; ++j) {
            const std::uint8_t a = in.next();
            const long double v = cellValue(a, in.next(), earlier);
            if (!std::isnan(v)) {
                earlier.push_back(v);
                ++observed;
                any = true;
            }
            x.values.push_back(v);
        }
        used += any ? 1 : 0;
    }

    const CheckedDesign checked = checkDesign(design, n, k);
    const mixed::DesignMixedModel m = mixed::fitDesignMixedModel(x, checked);
    check(m.observedCells == observed, "the values counted wrong");
    check(m.subjectsUsed == used && m.subjectsWithoutData == n - used,
          "the subjects counted wrong");
    bool zero = false;
    for (std::size_t v = 0; v < m.variances.size(); ++v) {
        const Value &variance = m.variances[v].variance;
        checkValue(variance, "a variance that is not finite");
        check(!variance.defined() || *variance.value >= 0, "a negative variance");
        check(m.reason.empty() || variance.reason == m.reason, "a variance of a model not fitted");
        zero = zero || (v + 1 < m.variances.size() && variance.defined() && *variance.value == 0);
    }
    check(!m.singular || zero, "singular without a zero variance");
    checkValue(m.logLikelihood, "a log-likelihood that is not finite");
    for (const mixed::DesignMixedTest &t : m.tests) {
        checkValue(t.F, "an F that is not finite");
        checkValue(t.FKenwardRoger, "a Kenward-Roger F that is not finite");
        check(!t.F.defined() || *t.F.value >= 0, "a negative F");
        checkPositive(t.df2Satterthwaite, "a Satterthwaite df that is not positive");
        checkPositive(t.df2KenwardRoger, "a Kenward-Roger df that is not positive");
        checkShare(t.pSatterthwaite, "a p outside [0, 1]");
        checkShare(t.pKenwardRoger, "a Kenward-Roger p outside [0, 1]");
        check(m.reason.empty() || t.F.reason == m.reason, "a test of a model not fitted");
    }
    for (const mixed::DesignMixedMean &mean : m.means) {
        for (const Value *v : {&mean.mean, &mean.ciLow, &mean.ciHigh}) {
            checkValue(*v, "a mean that is not finite");
        }
        checkPositive(mean.se, "a mean's SE that is not positive");
        checkPositive(mean.df, "a mean's df that is not positive");
    }
    return 0;
}
