// Peak memory of the benchmark process, for counters of bytes per cell.
#pragma once

#include <fstream>
#include <string>

namespace rmanova::bench {

/// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline long long statusBytes(const std::string &field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field + ":") {
            long long kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

/// Resets the peak (VmHWM) to the current resident size, so that a later read of VmHWM gives
/// the peak of the code in between.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace rmanova::bench
