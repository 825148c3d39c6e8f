#pragma once

#include <cstdint>
#include <string>

namespace rmanova {

/// The decimal digits of `value`, with a leading '-' when negative, right-aligned with spaces
/// to `width` characters. A text already `width` long or longer is neither padded nor cut;
/// width 0 means no padding.
///   integerField(7, 5)  -> "    7"
///   integerField(-12, 2) -> "-12"
std::string integerField(std::int64_t value, int width = 0);

} // namespace rmanova
