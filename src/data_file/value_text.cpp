/*
 * Reads a field's text as a number and gives it back in the form the worksheet uses. Text that
 * already reads with the sheet's separator is returned unchanged; a number in another notation is
 * rewritten through shortestText, whose result lives in scratch_ and holds only until the next
 * rewrite.
 */
#include "data_file/value_text.h"

#include "analysis/number_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rmanova {

bool isBlank(std::string_view text) {
    // Empty text is blank too. Without the cast, bytes of UTF-8 letters would be negative where
    // char is signed and count as blank.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

ValueReader::ValueReader(char sheetSeparator, bool decimalComma)
    : sheetSeparator_(sheetSeparator), decimalComma_(decimalComma) {}

std::optional<long double> ValueReader::number(std::string_view text) const {
    long double value = 0;
    if (readNumberInto(text, sheetSeparator_, value)) {
        return value;
    }
    // The sheet's own separator was tried first; a comma is tried otherwise only when
    // decimalComma_ allows it.
    for (const char separator : {'.', ','}) {
        if (separator == sheetSeparator_ || (separator == ',' && !decimalComma_)) {
            continue;
        }
        if (const auto read = readNumber(text, separator)) {
            return read;
        }
    }
    return std::nullopt;
}

ValueReader::Result ValueReader::worksheetText(std::string_view text) {
    if (isPlainNumber(text, sheetSeparator_)) { // the common case, without the division
        return {Status::Number, text};
    }
    long double value = 0;
    if (readNumberInto(text, sheetSeparator_, value)) {
        return {Status::Number, text};
    }
    if (isBlank(text)) {
        return {Status::Empty, {}};
    }
    const std::optional<long double> read = number(text);
    if (!read) {
        return {Status::NotANumber, text};
    }
    // With '.' as the sheet's separator and decimal commas allowed, "1,5" comes back as "1.5".
    return {Status::Number, shortestText(*read)};
}

std::string_view ValueReader::shortestText(long double value) {
    char buffer[64];
    const auto rounded = static_cast<double>(value);
    // "1e+400" is a number of the worksheet (extended range) but infinite as a double.
    const std::to_chars_result written =
        std::isfinite(rounded) || !std::isfinite(value)
            ? std::to_chars(buffer, buffer + sizeof buffer, rounded)
            : std::to_chars(buffer, buffer + sizeof buffer, value);
    scratch_.assign(buffer, written.ptr);
    // to_chars writes '.' whatever the locale.
    std::replace(scratch_.begin(), scratch_.end(), '.', sheetSeparator_);
    return scratch_;
}

} // namespace rmanova
