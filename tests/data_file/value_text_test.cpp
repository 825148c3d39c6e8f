// The worksheet's text for a value: kept where the worksheet reads it, else rewritten.
#include "data_file/value_text.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

// Each row gives one text, the two settings of the reader, and what should come back. Text that
// already reads with the worksheet's separator returns byte for byte, so " -0.50 " keeps its
// spaces and its trailing zero. Other numbers are rewritten from their value: with a '.' sheet and
// decimal commas in the file, "1,5e-3" becomes "0.0015".
TEST(ValueText, KeepsWhatTheWorksheetReadsAndRewritesTheFilesNumbers) {
    using Status = ValueReader::Status;
    struct Case {
        const char *text;
        char sheetSeparator;
        // True lets a comma in the file's text stand for the decimal point. The same "12,5" on a
        // '.' sheet is 12.5 with it and NotANumber without it.
        bool decimalComma;
        Status status;
        // For NotANumber the input comes back unchanged; for Empty the text is "", even when the
        // input was blanks.
        const char *worksheetText;
    };
    const Case cases[] = {
        {"12.5", '.', false, Status::Number, "12.5"},
        {"-.5", '.', false, Status::Number, "-.5"},
        {"7.", '.', false, Status::Number, "7."},
        {".", '.', false, Status::Number, "."},
        {"12345678901234567890.5", '.', false, Status::Number, "12345678901234567890.5"},
        {" -0.50 ", '.', false, Status::Number, " -0.50 "},
        {"1E500", '.', false, Status::Number, "1E500"}, // beyond a double, read all the same
        {"12,5", '.', true, Status::Number, "12.5"},
        {"0,1", '.', true, Status::Number, "0.1"},
        {"1,5e-3", '.', true, Status::Number, "0.0015"},
        {"1,5e400", '.', true, Status::Number, "1.5e+400"}, // the extended value's digits
        {"12.5", ',', false, Status::Number, "12,5"},
        {"12,5", ',', true, Status::Number, "12,5"},
        {"", '.', false, Status::Empty, ""},
        {" \t", '.', false, Status::Empty, ""},
        {"12,5", '.', false, Status::NotANumber, "12,5"},
        {"1.2.3", '.', true, Status::NotANumber, "1.2.3"},
        {"-", '.', false, Status::NotANumber, "-"},
        {"--1", '.', false, Status::NotANumber, "--1"},
        {"NaN", '.', false, Status::NotANumber, "NaN"},
        {"１２", '.', false, Status::NotANumber, "１２"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ValueReader reader(c.sheetSeparator, c.decimalComma);
        const ValueReader::Result result = reader.worksheetText(c.text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.text, c.worksheetText);
    }
}

// The argument is a long double, but the digits are those that identify the nearest double, so
// 5.0L / 3 stops after 17 digits. The reader's separator is used here too; -1e-07 has a single
// digit before its exponent and so shows none.
TEST(ValueText, WritesComputedValuesAsTheShortestDoubleText) {
    ValueReader reader(',', false);
    EXPECT_EQ(reader.shortestText(5.0L / 3), "1,6666666666666667");
    EXPECT_EQ(reader.shortestText(4), "4");
    EXPECT_EQ(reader.shortestText(-1e-7L), "-1e-07");
}

} // namespace
} // namespace rmanova
