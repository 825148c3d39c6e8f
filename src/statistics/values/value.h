// A number of the analysis that may not exist: the type every result of the statistics library
// is made of.
#pragma once

#include <optional>
#include <string>

namespace rmanova {

/// A number, or "not defined" with the reason (UTF-8, Japanese, no final full stop).
struct Value {
    std::optional<long double> value;
    std::string reason; ///< empty when defined

    bool defined() const { return value.has_value(); }
    static Value of(long double v) { return Value{v, {}}; }
    static Value undefined(std::string why) { return Value{std::nullopt, std::move(why)}; }
    /// The same for a reason of reasons.h: the text is copied here rather than into a
    /// std::string at every call, which would give each call its own clean-up path.
    static Value undefined(const char *why) {
        Value v;
        v.reason = why;
        return v;
    }
};

} // namespace rmanova
