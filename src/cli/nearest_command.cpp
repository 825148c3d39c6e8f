// The optimal string alignment distance by the usual dynamic programme over the two words,
// keeping three rows: d[i][j] is the distance between the first i bytes of a and the first j
// of b, and a swap of a[i-2], a[i-1] reaches back two rows.
#include "cli/nearest_command.h"

#include <algorithm>
#include <vector>

namespace rmanova {
namespace {

constexpr std::size_t kMaxSuggestedEdits = 2;

} // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> beforePrevious(b.size() + 1);
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] =
                std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], beforePrevious[j - 2] + 1);
            }
        }
        std::swap(beforePrevious, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::optional<std::string_view> nearestCommand(std::string_view word,
                                               std::initializer_list<std::string_view> candidates) {
    std::optional<std::string_view> nearest;
    std::size_t nearestDistance = kMaxSuggestedEdits + 1;
    for (const std::string_view candidate : candidates) {
        const std::size_t distance = editDistance(word, candidate);
        if (distance < nearestDistance && 2 * distance < candidate.size()) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace rmanova
