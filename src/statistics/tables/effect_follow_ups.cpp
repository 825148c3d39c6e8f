#include "statistics/tables/effect_follow_ups.h"

#include <charconv>
#include <string>

namespace rmanova {
namespace {

constexpr std::string_view kMarginalMeans = "marginal_means_";
constexpr std::string_view kPostHoc = "posthoc_";
constexpr std::string_view kSimpleEffects = "simple_effects";

// The effect's number that `id` starts with after `prefix`, and what follows it.
bool effectNumber(std::string_view id, std::string_view prefix, std::size_t &number,
                  std::string_view &rest) {
    if (!id.starts_with(prefix)) {
        return false;
    }
    id.remove_prefix(prefix.size());
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (error != std::errc() || end == id.data()) {
        return false;
    }
    rest = id.substr(static_cast<std::size_t>(end - id.data()));
    return true;
}

} // namespace

bool isEffectFollowUp(std::string_view id) {
    std::size_t number = 0;
    std::string_view rest;
    return id == kSimpleEffects ||
           (effectNumber(id, kMarginalMeans, number, rest) && rest.empty()) ||
           (effectNumber(id, kPostHoc, number, rest) && rest.starts_with('_'));
}

bool isFollowUpOf(std::string_view id, std::size_t effect, std::size_t factors) {
    if (id == kSimpleEffects) {
        return factors == 2;
    }
    std::size_t number = 0;
    std::string_view rest;
    if (effectNumber(id, kMarginalMeans, number, rest)) {
        return rest.empty() && number == effect + 1;
    }
    return effectNumber(id, kPostHoc, number, rest) && rest.starts_with('_') &&
           number == effect + 1;
}

} // namespace rmanova
