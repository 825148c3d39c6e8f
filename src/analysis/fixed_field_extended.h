// The fixed-point field's exact path: every step as fixed_field.h writes it, in extended
// arithmetic and on the digit string. It takes every value the integer paths leave out
// (subnormals, |x| >= 2^67 or 18 digits and more, infinities and NaN), and it is the reference
// they are checked against.
#pragma once

#include "analysis/fixed_field_parts.h"

#include <string>

namespace rmanova::detail {

/// Step 2 in extended arithmetic throughout, for a finite a >= 0.
ScaledDigits scaledDigitsExtended(long double a);

/// appendFixedField with every step in extended arithmetic and on the digit string.
void appendFixedFieldExtended(std::string &out, long double x, int width, int decimals);

} // namespace rmanova::detail
