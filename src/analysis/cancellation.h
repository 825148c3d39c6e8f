// Abandoning a long computation: the caller hands in a check that the computation asks now and
// then (between passes, every so many subjects); once it answers true the computation stops
// and throws Cancelled, leaving nothing half built behind.
#pragma once

#include <functional>
#include <stdexcept>

namespace rmanova {

/// True when the work should be abandoned. It may be asked from several threads at once, so
/// it should only read something thread-safe (a std::atomic<bool>, say). An empty check is
/// never asked.
using CancelCheck = std::function<bool()>;

/// Thrown by a computation whose CancelCheck answered true.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("計算を中止しました") {}
};

/// Throws Cancelled when `cancelled` is set and answers true.
inline void throwIfCancelled(const CancelCheck &cancelled) {
    if (cancelled && cancelled()) {
        throw Cancelled();
    }
}

} // namespace rmanova
