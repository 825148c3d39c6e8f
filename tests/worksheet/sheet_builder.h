// Builds worksheets from readable tables for the tests. Texts are UTF-8 here and stored as
// Shift-JIS only where a test needs Japanese; the captions are regenerated in ASCII form.
#pragma once

#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <string>
#include <vector>

namespace rmanova::test_support {

/// labels: one per condition; data: one row of texts per subject.
inline Worksheet makeSheet(const std::vector<std::string> &labels,
                           const std::vector<std::vector<std::string>> &data) {
    Worksheet sheet;
    sheet.Initialise();
    const auto k = static_cast<std::int32_t>(labels.size());
    const auto n = static_cast<std::int32_t>(data.size());
    sheet.setColCount(k + 1);
    sheet.setRowCount(n + 2);
    for (std::int32_t c = 1; c <= k; ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
        sheet.setCell(c, 1, labels[static_cast<std::size_t>(c - 1)]);
    }
    for (std::int32_t r = 2; r < n + 2; ++r) {
        sheet.setCell(0, r, subjectCaption(r));
        for (std::int32_t c = 1; c <= k; ++c) {
            sheet.setCell(c, r, data[static_cast<std::size_t>(r - 2)][static_cast<std::size_t>(c - 1)]);
        }
    }
    return sheet;
}

/// The editable area, row by row from the label row: {labels, subject 1, subject 2, ...}.
inline std::vector<std::vector<std::string>> body(const Worksheet &sheet) {
    std::vector<std::vector<std::string>> rows;
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        std::vector<std::string> row;
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            row.emplace_back(sheet.Cells(c, r));
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace rmanova::test_support
