/*
 * Tests cell text for blankness and builds the error text for a failed conversion.
 */
#include "analysis/data_matrix.h"

#include "text/integer_field.h"
#include "text/shift_jis.h"

#include <algorithm>
#include <string_view>

namespace rmanova {

// Empty text counts as blank because all_of is true on an empty range; a tab does not.
bool isBlankCell(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string conversionMessage(const ConversionFailure &failure) {
    return "Error ===>  Cells[1," + integerField(failure.subject) +
           "] = " + shiftJisToUtf8(failure.text);
}

} // namespace rmanova
