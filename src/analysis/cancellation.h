// Abandoning a long computation: the caller hands in a check that the computation asks now and
// then (between passes, every so many subjects); once it answers true the computation stops
// and throws Cancelled (platform/progress.h), leaving nothing half built behind.
#pragma once

#include "platform/progress.h"

#include <functional>

namespace rmanova {

/// True when the work should be abandoned. It may be asked from several threads at once, so
/// it should only read something thread-safe (a std::atomic<bool>, say). An empty check is
/// never asked.
using CancelCheck = std::function<bool()>;

/// Throws Cancelled when `cancelled` is set and answers true.
inline void throwIfCancelled(const CancelCheck &cancelled) {
    if (cancelled && cancelled()) {
        throw Cancelled();
    }
}

} // namespace rmanova
