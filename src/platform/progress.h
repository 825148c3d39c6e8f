// Long operations that say how far they have got and stop when asked: loading and saving the
// worksheet, writing the report, printing. The caller hands in a Progress; the operation calls
// it now and then with the share done, and stops with Cancelled when it answers false, leaving
// nothing half done that it would not leave after any other failure.
//
//   progress(0.25) -> true    go on
//   progress(0.50) -> false   the operation throws Cancelled at once
#pragma once

#include "language/bilingual.h"

#include <functional>
#include <stdexcept>

namespace rmanova {

/// Told the share of the work done, from 0 to 1 (never decreasing within one operation), a few
/// hundred times at most; answering false asks the operation to stop. It is called on the
/// operation's own thread, and should only touch something thread-safe (a std::atomic, say).
/// An empty Progress is never called.
using Progress = std::function<bool(double done)>;

/// Thrown by an operation that was asked to stop: by its Progress answering false, or by a
/// CancelCheck (analysis/cancellation.h) answering true.
class Cancelled : public TranslatedError<std::runtime_error> {
public:
    static constexpr Word kMessage{"中止しました", "Cancelled"};
    Cancelled() : TranslatedError(kMessage) {}
};

/// Tells `progress` that `done` of the work is done; throws Cancelled when it answers false.
inline void reportProgress(const Progress &progress, double done) {
    if (progress && !progress(done)) {
        throw Cancelled();
    }
}

/// The Progress of one part of an operation that spans [from, to] of the whole: 0.5 of a part
/// [0.2, 0.6] is 0.4 of the whole. Empty when `whole` is.
inline Progress progressPart(const Progress &whole, double from, double to) {
    if (!whole) {
        return {};
    }
    return [whole, from, to](double done) { return whole(from + (to - from) * done); };
}

} // namespace rmanova
