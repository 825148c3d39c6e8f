// The fixed-point field's 128-bit path: step 2 of fixed_field.h computed in integers, bit for
// bit as the extended arithmetic computes it, for 0 and the normal values below 2^67; and the
// half-up cut of step 3 on its N when fewer than 18 digits are wanted.
#pragma once

#include "analysis/fixed_field_parts.h"

#include <cstdint>
#include <optional>

namespace rmanova {

namespace fixed_field {

/// Step 2 for the value with significand `m` and biased exponent `biased` (sign ignored):
/// 0 and normal values below 2^67; nullopt for everything else.
std::optional<detail::ScaledDigits> scaledDigitsInIntegers(std::uint64_t m, int biased);

/// Steps 2 and 3 for 0 <= decimals < 18: |x| in units of the last decimal, or kNotKept where
/// scaledDigitsInIntegers has no digits or 18 digits or more are wanted.
std::uint64_t keptByDigits(const Fields &f, int decimals);

} // namespace fixed_field

namespace detail {

/// Step 2 by the 128-bit path where it goes, else by the extended one: the same result as
/// scaledDigitsExtended, for a finite a >= 0.
ScaledDigits scaledDigits(long double a);

} // namespace detail

} // namespace rmanova
