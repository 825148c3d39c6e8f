// The one failure of the analysis itself: nothing is left to analyse.
#pragma once

#include <stdexcept>

namespace rmanova {

/// Thrown when not even the ANOVA table exists (n = 0 or k = 0 after exclusions, or sums of
/// squares beyond the range).
class AnalysisUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rmanova
