/*
 * Parses the option's text from the outside in: parseWithinOption cuts it at ";", and parseFactor
 * cuts a part at its "=" and the levels at ",". The pieces are views into the caller's text until
 * a name or level is stored in a WithinFactor. The first violation throws a DesignError, so no
 * partial list is returned; positions in the messages count from 1.
 */
#include "statistics/design/within_option.h"

#include "statistics/design/design_texts.h"

#include <algorithm>
#include <string>

namespace rmanova::design {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part. The result
// therefore has at least one element, which parseFactor relies on when it takes levels.front().
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// Empty text does not count as digits, so "A=" falls through to the empty level error instead of
// being read as a count.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

WithinFactor parseFactor(std::string_view part, std::size_t position) {
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
        throw DesignError(fillIn(texts::kWithinNoEquals, {part}));
    }
    if (part.find('=', equals + 1) != std::string_view::npos) {
        throw DesignError(fillIn(texts::kWithinTwoEquals, {part}));
    }
    WithinFactor f;
    const std::string_view name = trimmed(part.substr(0, equals));
    if (name.empty()) {
        throw DesignError(fillIn(texts::kWithinEmptyName, {std::to_string(position)}));
    }
    if (name.find(',') != std::string_view::npos) {
        throw DesignError(fillIn(texts::kWithinCommaInName, {name}));
    }
    f.name = name;
    const std::vector<std::string_view> levels = split(part.substr(equals + 1), ',');
    const std::string_view only = trimmed(levels.front());
    // Only a single item can be a count; in "3,4" the digits are level names.
    if (levels.size() == 1 && allDigits(only)) {
        // at most 7 digits are read: any more is beyond kMaxLevels whatever they say
        const std::string_view digits =
            only.substr(std::min(only.find_first_not_of('0'), only.size()));
        // Leading zeros are gone by now, so "007" counts as 7. A text of zeros alone leaves digits
        // empty and count 0, which returns a factor without levels.
        std::int64_t count = 0;
        for (const char c : digits.substr(0, 7)) {
            count = count * 10 + (c - '0');
        }
        if (digits.size() > 7 || count > kMaxLevels) {
            throw DesignError(fillIn(texts::kTooManyLevels,
                                     {f.name, std::string(digits), std::to_string(kMaxLevels)}));
        }
        for (std::int64_t l = 1; l <= count; ++l) {
            f.levels.push_back(std::to_string(l));
        }
        return f;
    }
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const std::string_view level = trimmed(levels[l]);
        if (level.empty()) {
            throw DesignError(fillIn(texts::kWithinEmptyLevel, {f.name, std::to_string(l + 1)}));
        }
        f.levels.emplace_back(level);
    }
    return f;
}

} // namespace

std::vector<WithinFactor> parseWithinOption(std::string_view text) {
    // Checked before splitting, which would otherwise report a blank text as an empty first
    // factor.
    if (trimmed(text).empty()) {
        throw DesignError(texts::kWithinEmpty);
    }
    std::vector<WithinFactor> factors;
    const std::vector<std::string_view> parts = split(text, ';');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = trimmed(parts[i]);
        // A trailing ";" also ends up here: "A=2;" splits into two parts and fails at factor 2.
        if (part.empty()) {
            throw DesignError(fillIn(texts::kWithinEmptyFactor, {std::to_string(i + 1)}));
        }
        factors.push_back(parseFactor(part, i + 1));
    }
    return factors;
}

} // namespace rmanova::design
