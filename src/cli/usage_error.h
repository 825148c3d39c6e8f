// Wrong arguments: the command line's usage error (exit code 1), whose message is followed by
// the hint to --help. Its message is in both languages; the command line shows the one
// --language names.
#pragma once

#include "language/bilingual.h"

#include <stdexcept>

namespace rmanova {

class UsageError : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

} // namespace rmanova
