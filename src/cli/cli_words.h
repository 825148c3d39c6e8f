// The words the command line's commands share, in both languages (each file's own words are
// beside its code).
#pragma once

#include "language/bilingual.h"

namespace rmanova::cli_words {

/// %1 the file, %2 what is wrong with it.
inline constexpr Word kFileAndMessage{"%1: %2", "%1: %2"};
/// %1 the file being analysed.
inline constexpr Word kNoMemory{"%1: メモリが足りません", "%1: not enough memory"};

} // namespace rmanova::cli_words
