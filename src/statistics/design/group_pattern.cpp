/*
 * Cuts the pattern into parts from left to right, one per turn of the loop, and writes each part's
 * label to the subjects it names. The text is handled as views into the caller's pattern, trimmed
 * and split without copying; strings are made only for stored labels and messages. The first part
 * that cannot be read throws, so a caller gets labels for the whole pattern or none.
 */
#include "statistics/design/group_pattern.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace rmanova::design {
namespace {

namespace w = group_pattern_words;

// Marks are strings because some take three bytes in UTF-8; findFirst therefore returns the length
// to skip along with the position.
constexpr std::array<std::string_view, 5> kPartSeparators{",", "、", ";", "\n", "\r"};
constexpr std::array<std::string_view, 2> kColons{":", "："};
constexpr std::array<std::string_view, 4> kDashes{"-", "–", "~", "〜"};

std::string_view trimmed(std::string_view text) {
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '\t') {
            text.remove_prefix(1);
        } else if (text.starts_with("\u3000")) {
            // U+3000, the ideographic space, is three bytes in UTF-8.
            text.remove_prefix(3);
        } else {
            break;
        }
    }
    while (!text.empty()) {
        if (text.back() == ' ' || text.back() == '\t') {
            text.remove_suffix(1);
        } else if (text.ends_with("\u3000")) {
            text.remove_suffix(3);
        } else {
            break;
        }
    }
    return text;
}

// Where the first of `marks` is in `text`, and its length.
template <std::size_t N>
std::optional<std::pair<std::size_t, std::size_t>>
findFirst(std::string_view text, const std::array<std::string_view, N> &marks) {
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (const std::string_view mark : marks) {
        const std::size_t at = text.find(mark);
        // The earliest place in the text wins, whatever the order of the marks in the array.
        if (at != std::string_view::npos && (!first || at < first->first)) {
            first = std::pair{at, mark.size()};
        }
    }
    return first;
}

std::int64_t subjectNumber(std::string_view text, std::string_view part) {
    const std::string_view digits = trimmed(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so the end is compared to refuse
    // "3x"; it also takes a minus sign, so the range is checked. Overflow comes back as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < 1) {
        throw GroupPatternError(fillIn(w::kNotASubject, {std::string(part), std::string(digits)}));
    }
    return value;
}

} // namespace

std::vector<std::string> parseGroupPattern(std::string_view pattern, std::int32_t subjects) {
    std::vector<std::string> labels(static_cast<std::size_t>(std::max(subjects, 0)));
    std::vector<bool> named(labels.size(), false);
    std::string_view rest = pattern;
    while (!rest.empty()) {
        const auto separator = findFirst(rest, kPartSeparators);
        const std::string_view raw = separator ? rest.substr(0, separator->first) : rest;
        rest = separator ? rest.substr(separator->first + separator->second) : std::string_view();
        const std::string_view part = trimmed(raw);
        // Empty parts come from a trailing separator, a blank line or the gap within "\r\n".
        if (part.empty()) {
            continue;
        }
        // Only the first colon splits, so "1: a:b" gives the label "a:b".
        const auto colon = findFirst(part, kColons);
        if (!colon) {
            throw GroupPatternError(fillIn(w::kNoColon, {std::string(part)}));
        }
        const std::string_view range = part.substr(0, colon->first);
        const std::string_view label = trimmed(part.substr(colon->first + colon->second));
        if (label.empty()) {
            throw GroupPatternError(fillIn(w::kNoLabel, {std::string(part)}));
        }
        // Dashes are sought only before the colon, so a label such as "pre-test" stays whole.
        const auto dash = findFirst(range, kDashes);
        const std::int64_t first = subjectNumber(dash ? range.substr(0, dash->first) : range, part);
        const std::int64_t last =
            dash ? subjectNumber(range.substr(dash->first + dash->second), part) : first;
        if (last < first) {
            throw GroupPatternError(fillIn(w::kReversedRange, {std::string(part)}));
        }
        // Checked before the loop, as this bounds both its length and the indexes below.
        if (last > subjects) {
            throw GroupPatternError(
                fillIn(w::kBeyondSubjects, {std::string(part), std::to_string(last),
                                            std::to_string(std::max(subjects, 0))}));
        }
        for (std::int64_t s = first; s <= last; ++s) {
            // Subjects count from 1 and the vectors from 0: "2-3" fills entries 1 and 2.
            const auto at = static_cast<std::size_t>(s - 1);
            if (named[at]) {
                throw GroupPatternError(fillIn(w::kTwice, {std::to_string(s), std::string(part)}));
            }
            named[at] = true;
            labels[at] = std::string(label);
        }
    }
    return labels;
}

} // namespace rmanova::design
