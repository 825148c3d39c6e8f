// A number of the analysis that may not exist: the type every result of the statistics library
// is made of.
#pragma once

#include "language/bilingual.h"

#include <optional>

namespace rmanova {

/// A number, or "not defined" with the reason in both languages (reasons.h: no final full
/// stop).
struct Value {
    std::optional<long double> value;
    Message reason; ///< empty when defined

    bool defined() const { return value.has_value(); }
    static Value of(long double v) { return Value{v, {}}; }
    static Value undefined(Message why) { return Value{std::nullopt, std::move(why)}; }
    /// The same for a reason of reasons.h: the texts are copied here rather than into a
    /// Message at every call, which would give each call its own clean-up path.
    static Value undefined(const Word &why) {
        Value v;
        v.reason = why;
        return v;
    }
    /// A reason that is one text in both languages; the analysis's own reasons are Words.
    static Value undefined(const char *why) { return undefined(Message(why, why)); }
};

} // namespace rmanova
