/*
 * Checks a design against the size of the data, numbers each subject's group and turns cell
 * numbers back into factor levels. checkDesign runs from the cheap checks on names and level
 * counts to those on products and subjects, and throws DesignError at the first failure; later
 * steps rely on the ranges earlier ones have established. Groups and conditions are mixed-radix
 * numbers with the last factor as the lowest digit, so the encoding in checkDesign and the
 * decoding in mixedRadixDigits must stay in step.
 */
#include "statistics/design/design.h"

#include "statistics/design/design_texts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rmanova::design {
namespace {

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // all compare below 0x20; as unsigned they are 0x80 or more, so Japanese names pass while
        // a tab or a newline does not.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

void checkName(const std::string &name) {
    if (name.empty()) {
        throw DesignError(texts::kEmptyFactorName);
    }
    if (hasControlCharacter(name)) {
        throw DesignError(fillIn(texts::kControlInName, {name}));
    }
}

// The count is settled before the levels are read, which bounds the set below. A between factor
// with one level has a message of its own; with none it falls through to the general one. Levels
// at fault for being empty or holding a control character are reported by position, counted from
// 1.
void checkLevels(const std::string &name, const std::vector<std::string> &levels, bool between) {
    const auto count = static_cast<std::int64_t>(levels.size());
    if (between && count == 1) {
        throw DesignError(fillIn(texts::kOneGroup, {name}));
    }
    if (count < 2) {
        throw DesignError(fillIn(texts::kTooFewLevels, {name, std::to_string(count)}));
    }
    if (count > kMaxLevels) {
        throw DesignError(fillIn(texts::kTooManyLevels,
                                 {name, std::to_string(count), std::to_string(kMaxLevels)}));
    }
    // Holds views, not copies: they point into `levels`, which must not change while the set is in
    // use.
    std::unordered_set<std::string_view> seen;
    seen.reserve(levels.size());
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const std::string &level = levels[l];
        if (level.empty()) {
            throw DesignError(fillIn(texts::kEmptyLevelName, {name, std::to_string(l + 1)}));
        }
        if (hasControlCharacter(level)) {
            throw DesignError(fillIn(texts::kControlInLevel, {name, std::to_string(l + 1)}));
        }
        if (!seen.insert(level).second) {
            throw DesignError(fillIn(texts::kRepeatedLevel, {name, level}));
        }
    }
}

// A count that may be beyond 64 bits: 12, or 1.2e+20.
std::string countText(long double count) {
    // The bound lies just below 2^63 (about 9.22e18), beyond which the cast to 64 bits would be
    // undefined.
    if (count < 9.2e18L) {
        return std::to_string(static_cast<std::int64_t>(count));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3Lg", count);
    return text;
}

// "2 × 3 = 6", or "6" for one factor and "1" for none.
std::string productText(const std::vector<WithinFactor> &within, long double product) {
    std::string text;
    if (within.size() > 1) {
        for (std::size_t f = 0; f < within.size(); ++f) {
            text += (f == 0 ? "" : texts::kProductTimes) + std::to_string(within[f].levels.size());
        }
        text += texts::kProductEquals;
    }
    return text + countText(product);
}

// Takes the digits from the last factor to the first by remainder and quotient: index 5 with
// radices {3, 2} gives 5 % 2 = 1, then 5 / 2 = 2 and 2 % 3 = 2, so {2, 1}. A radix of 0 would
// divide by zero, and an index past the product wraps round instead of failing.
std::vector<std::int32_t> mixedRadixDigits(std::int32_t index,
                                           const std::vector<std::size_t> &radices) {
    std::vector<std::int32_t> digits(radices.size());
    for (std::size_t f = radices.size(); f-- > 0;) {
        const auto radix = static_cast<std::int32_t>(radices[f]);
        digits[f] = index % radix;
        index /= radix;
    }
    return digits;
}

} // namespace

CheckedDesign checkDesign(Design design, std::int32_t subjects, std::int32_t conditions) {
    if (subjects < 1) {
        throw DesignError(texts::kNoSubjects);
    }
    const std::size_t factors = design.within.size() + design.between.size();
    if (factors > static_cast<std::size_t>(kMaxFactors)) {
        throw DesignError(
            fillIn(texts::kTooManyFactors, {std::to_string(factors), std::to_string(kMaxFactors)}));
    }
    // One set serves both kinds of factor, so a within and a between factor cannot share a name
    // either. Its views point into `design`, which is therefore moved from only at the very end.
    std::unordered_set<std::string_view> names;
    const auto checkFactor = [&](const std::string &name, const std::vector<std::string> &levels,
                                 bool between) {
        checkName(name);
        if (!names.insert(name).second) {
            throw DesignError(fillIn(texts::kRepeatedFactorName, {name}));
        }
        checkLevels(name, levels, between);
    };
    // every product is at most kMaxLevels^kMaxFactors = 10^50: kept as a long double, exact
    // while it fits 64 bits, and compared with the limits beyond
    long double product = 1;
    for (const WithinFactor &f : design.within) {
        checkFactor(f.name, f.levels, false);
        product *= static_cast<long double>(f.levels.size());
    }
    // Without within factors the product stays 1, which fits only data of a single condition.
    if (product != static_cast<long double>(conditions)) {
        throw DesignError(fillIn(texts::kProductMismatch, {productText(design.within, product),
                                                           std::to_string(conditions)}));
    }

    long double groups = 1;
    for (const BetweenFactor &f : design.between) {
        checkFactor(f.name, f.levels, true);
        groups *= static_cast<long double>(f.levels.size());
    }
    // This has to come before the cast: the product may be far beyond 32 bits, where converting it
    // would be undefined.
    if (groups > kMaxGroups) {
        throw DesignError(
            fillIn(texts::kTooManyGroups, {countText(groups), std::to_string(kMaxGroups)}));
    }
    const auto g = static_cast<std::int32_t>(groups);
    // Widened before multiplying. With g at most 1,000 the product stays below about 2.2e15, well
    // inside 64 bits; 1,000 groups with 1,000 conditions just reach the limit.
    const std::int64_t products = std::int64_t{g} * g * conditions;
    if (products > kMaxGroupConditionProducts) {
        throw DesignError(
            fillIn(texts::kTooManyGroupsAndConditions,
                   {std::to_string(products), std::to_string(kMaxGroupConditionProducts)}));
    }

    CheckedDesign out;
    out.subjects = subjects;
    out.conditions = conditions;
    out.groups = g;
    // Zero is both the start of the numbering below and the final answer when there are no between
    // factors.
    out.groupOf.assign(static_cast<std::size_t>(subjects), 0);
    for (const BetweenFactor &f : design.between) {
        if (f.levelOf.size() != static_cast<std::size_t>(subjects)) {
            throw DesignError(
                fillIn(texts::kWrongSubjectCount,
                       {f.name, std::to_string(f.levelOf.size()), std::to_string(subjects)}));
        }
        const auto levels = static_cast<std::int32_t>(f.levels.size());
        for (std::size_t i = 0; i < f.levelOf.size(); ++i) {
            const std::int32_t level = f.levelOf[i];
            if (level < 0 || level >= levels) {
                throw DesignError(fillIn(texts::kLevelOutOfRange,
                                         {f.name, std::to_string(i + 1), std::to_string(level)}));
            }
            // Appends one digit per factor: levels 2 and 1 of a 3 x 2 design give 0 * 3 + 2 = 2,
            // then 2 * 2 + 1 = 5. The range check above keeps the result below g, and so a valid
            // index into groupSizes.
            out.groupOf[i] = out.groupOf[i] * levels + level;
        }
    }
    out.groupSizes.assign(static_cast<std::size_t>(g), 0);
    for (const std::int32_t group : out.groupOf) {
        ++out.groupSizes[static_cast<std::size_t>(group)];
    }
    // Only the first empty combination is named, in group order; groupName still needs `design`
    // here, before it is moved.
    const auto empty = std::find(out.groupSizes.begin(), out.groupSizes.end(), 0);
    if (empty != out.groupSizes.end()) {
        const auto group = static_cast<std::int32_t>(empty - out.groupSizes.begin());
        throw DesignError(fillIn(texts::kEmptyGroup, {groupName(design, group)}));
    }
    out.design = std::move(design);
    return out;
}

BetweenFactor betweenFactorFromLabels(std::string name, const std::vector<std::string> &labels,
                                      bool observed) {
    BetweenFactor f;
    f.name = std::move(name);
    f.observed = observed;
    f.levelOf.reserve(labels.size());
    // Keyed by views of `labels` rather than of f.levels, whose strings move when that vector
    // grows.
    std::unordered_map<std::string_view, std::int32_t> index;
    for (const std::string &label : labels) {
        // The current number of levels is the next free index; it is stored only if the label is
        // new. Labels are not validated here: an empty one, or a column with a single label, is
        // refused later by checkDesign.
        const auto [at, added] =
            index.try_emplace(label, static_cast<std::int32_t>(f.levels.size()));
        if (added) {
            f.levels.push_back(label);
        }
        f.levelOf.push_back(at->second);
    }
    return f;
}

std::vector<std::int32_t> groupLevels(const Design &design, std::int32_t group) {
    std::vector<std::size_t> radices;
    for (const BetweenFactor &f : design.between) {
        radices.push_back(f.levels.size());
    }
    return mixedRadixDigits(group, radices);
}

// Condition 4 of a 3 x 2 layout gives 4 % 2 = 0 and 4 / 2 = 2, so {2, 0}.
std::vector<std::int32_t> conditionLevels(const Design &design, std::int32_t condition) {
    std::vector<std::size_t> radices;
    for (const WithinFactor &f : design.within) {
        radices.push_back(f.levels.size());
    }
    return mixedRadixDigits(condition, radices);
}

// Works on a design not yet fully checked, as checkDesign calls it to name an empty group, but
// each between factor must already have levels. Without between factors the name is empty.
std::string groupName(const Design &design, std::int32_t group) {
    const std::vector<std::int32_t> levels = groupLevels(design, group);
    std::string name;
    for (std::size_t f = 0; f < levels.size(); ++f) {
        const BetweenFactor &factor = design.between[f];
        name += (f == 0 ? "" : texts::kGroupSeparator) +
                fillIn(texts::kGroupLevel,
                       {factor.name, factor.levels[static_cast<std::size_t>(levels[f])]});
    }
    return name;
}

} // namespace rmanova::design
