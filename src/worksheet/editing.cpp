#include "worksheet/editing.h"

#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <string>
#include <utility>

namespace rmanova {
namespace {

const std::string kBlank = " ";

void renumberConditions(Worksheet &sheet) {
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
    }
}

} // namespace

void addSubject(Worksheet &sheet) {
    const std::int32_t t = sheet.Selection().Top;
    const std::int32_t cols = sheet.ColCount();
    sheet.setRowCount(sheet.RowCount() + 1);
    const std::int32_t last = sheet.RowCount() - 1;
    sheet.setCell(0, last, subjectCaption(last));
    for (std::int32_t c = 1; c < cols; ++c) {
        sheet.setCell(c, last, kBlank);
    }
    if (t <= 1 || t >= last - 1) {
        return; // the blank subject is already where it belongs: last
    }
    for (std::int32_t r = last; r >= t + 2; --r) {
        for (std::int32_t c = 1; c < cols; ++c) {
            sheet.cell(c, r) = std::move(sheet.cell(c, r - 1));
        }
    }
    for (std::int32_t c = 1; c < cols; ++c) {
        sheet.setCell(c, t + 1, kBlank);
    }
}

void deleteSubject(Worksheet &sheet) {
    const std::int32_t t = sheet.Selection().Top;
    const std::int32_t cols = sheet.ColCount();
    if (t > 1 && t < sheet.RowCount() - 1) {
        for (std::int32_t r = t; r <= sheet.RowCount() - 2; ++r) {
            for (std::int32_t c = 1; c < cols; ++c) {
                sheet.cell(c, r) = std::move(sheet.cell(c, r + 1));
            }
        }
    }
    if (t > 1 && sheet.RowCount() > 2) {
        sheet.setRowCount(sheet.RowCount() - 1);
    }
    for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
        sheet.setCell(0, r, subjectCaption(r));
    }
}

void addCondition(Worksheet &sheet) {
    const std::int32_t s = sheet.Selection().Left;
    const std::int32_t rows = sheet.RowCount();
    sheet.setColCount(sheet.ColCount() + 1);
    const std::int32_t last = sheet.ColCount() - 1;
    renumberConditions(sheet);
    for (std::int32_t r = 1; r < rows; ++r) {
        sheet.setCell(last, r, kBlank);
    }
    if (s >= last - 1) {
        return;
    }
    for (std::int32_t r = 1; r < rows; ++r) {
        for (std::int32_t c = last; c >= s + 2; --c) {
            sheet.cell(c, r) = std::move(sheet.cell(c - 1, r));
        }
        sheet.setCell(s + 1, r, kBlank);
    }
}

void deleteCondition(Worksheet &sheet) {
    const std::int32_t s = sheet.Selection().Left;
    const std::int32_t rows = sheet.RowCount();
    if (s < sheet.ColCount() - 1) {
        for (std::int32_t r = 1; r < rows; ++r) {
            for (std::int32_t c = s; c <= sheet.ColCount() - 2; ++c) {
                sheet.cell(c, r) = std::move(sheet.cell(c + 1, r));
            }
        }
    }
    if (sheet.ColCount() > 2) {
        sheet.setColCount(sheet.ColCount() - 1);
    }
    renumberConditions(sheet);
}

} // namespace rmanova
