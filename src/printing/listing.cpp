/*
 * Builds the listing in memory as Shift-JIS bytes, walking the grid condition by condition; row 0
 * and column 0 are not read.
 */
#include "printing/listing.h"

#include "text/integer_field.h"
#include "worksheet/worksheet.h"

namespace rmanova {
namespace {

constexpr const char *kDataHeading = "Data =";
// Written as byte escapes so that the bytes do not depend on the source file's encoding.
constexpr const char *kConditionPrefix = "\x91\xE6";              // 第
constexpr const char *kConditionSuffix = "\x8F\xF0\x8C\x8F ==> "; // 条件 ==>
constexpr int kRowFieldWidth = 5;
constexpr const char *kRowSeparator = "   ";

} // namespace

std::vector<std::string> listingLines(const Worksheet &sheet) {
    std::vector<std::string> lines;
    // Three heading lines plus a label and the values per condition: 2 conditions and 2 subjects
    // give 3 + 2 * 3 = 9.
    lines.reserve(3 + static_cast<std::size_t>(sheet.ColCount() - 1) *
                          static_cast<std::size_t>(sheet.RowCount() - 1));
    lines.emplace_back();
    lines.emplace_back();
    lines.emplace_back(kDataHeading);
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        lines.push_back(kConditionPrefix + integerField(c) + kConditionSuffix);
        lines.back().append(sheet.Cells(c, 1));
        for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
            lines.push_back(integerField(r, kRowFieldWidth) + kRowSeparator);
            lines.back().append(sheet.Cells(c, r));
        }
    }
    return lines;
}

} // namespace rmanova
