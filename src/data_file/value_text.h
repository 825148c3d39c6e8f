// The worksheet's text for a value read from a data file.
//
//   the file's text                          the worksheet's decimal symbol '.'   ','
//   "12.5"                                   "12.5" (as held)                     "12,5"
//   "12,5" (a file whose delimiter is not ,) "12.5"                               "12,5" (as held)
//   " 7 "                                    " 7 " (as held: a number with blanks)
//   "", "  "                                 "" (an empty cell)
//   "abc", "1.2.3"                           not a number
//
// A text is kept as it is wherever the worksheet reads it as a number (readNumber with its
// decimal symbol), so nothing of its digits is lost. Otherwise, when the file's own reading
// makes it a number ('.' always, ',' too where allowed), it becomes the shortest text that
// reads back as the same double (std::to_chars), with the worksheet's decimal symbol; a value
// beyond the double's range keeps every digit of the extended value instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rmanova {

class ValueReader {
public:
    /// `sheetSeparator`: the worksheet's decimal symbol; `decimalComma`: whether the file may
    /// write ',' for the decimal point.
    ValueReader(char sheetSeparator, bool decimalComma);

    enum class Status { Number, Empty, NotANumber };
    struct Result {
        Status status;
        std::string_view text; ///< the worksheet's text; valid until the next call
    };

    /// The worksheet's text for the value `text`.
    Result worksheetText(std::string_view text);

    /// The number `text` holds in the worksheet's reading or the file's, or nullopt (empty and
    /// blank texts included).
    std::optional<long double> number(std::string_view text) const;

    /// The shortest text of `value` rounded to double that reads back as it, with the
    /// worksheet's decimal symbol; valid until the next call.
    std::string_view shortestText(long double value);

private:
    char sheetSeparator_;
    bool decimalComma_;
    std::string scratch_;
};

/// Whether every byte of `text` is a blank (a byte up to 0x20, as the worksheet file strips);
/// an empty text is blank.
bool isBlank(std::string_view text);

} // namespace rmanova
