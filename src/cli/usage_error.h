// Wrong arguments: the command line's usage error (exit code 1), whose message is followed by
// the hint to --help.
#pragma once

#include <stdexcept>

namespace rmanova {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rmanova
