/*
 * Inserts and deletes rows and columns: the place functions say where to act, moveCell shifts the
 * user's cells by one step, and the captions are then put right. The place is read before the
 * shape changes, because growing alters the counts it depends on and shrinking can move the
 * current cell. Shifts leave row 0 and column 0 alone, since captions belong to positions and are
 * rewritten there instead of moved.
 */
#include "worksheet/editing.h"

#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <string_view>

namespace rmanova {
namespace {

constexpr std::string_view kBlank = " ";

void renumberConditions(Worksheet &sheet) {
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
    }
}

} // namespace

// With RowCount 5 (rows 0 to 4), current row 3 gives 4, while rows 1 and 4 both give 5, an index
// that exists only once the row count has grown.
std::int32_t insertedSubjectRow(const Worksheet &sheet) {
    const std::int32_t t = sheet.Selection().Top;
    const std::int32_t last = sheet.RowCount(); // the new last row
    return t <= 1 || t >= last - 1 ? last : t + 1;
}

std::optional<std::int32_t> removedSubjectRow(const Worksheet &sheet) {
    const std::int32_t t = sheet.Selection().Top;
    return t > 1 ? std::optional(t) : std::nullopt;
}

std::int32_t insertedConditionColumn(const Worksheet &sheet) {
    const std::int32_t s = sheet.Selection().Left;
    const std::int32_t last = sheet.ColCount(); // the new last column
    return s >= last - 1 ? last : s + 1;
}

// Keeping one condition also keeps deleteCondition within setColCount's limit, which refuses
// counts below 2.
std::optional<std::int32_t> removedConditionColumn(const Worksheet &sheet) {
    return sheet.ColCount() > 2 ? std::optional(sheet.Selection().Left) : std::nullopt;
}

void addSubject(Worksheet &sheet) {
    const std::int32_t row = insertedSubjectRow(sheet);
    const std::int32_t cols = sheet.ColCount();
    sheet.setRowCount(sheet.RowCount() + 1);
    const std::int32_t last = sheet.RowCount() - 1;
    sheet.setCell(0, last, subjectCaption(last));
    // Goes from the bottom up because moveCell overwrites its target: with last 5 and row 4, row 4
    // moves into the still empty row 5.
    for (std::int32_t r = last; r > row; --r) { // the subjects below move down one row
        for (std::int32_t c = 1; c < cols; ++c) {
            sheet.moveCell(c, r - 1, c, r);
        }
    }
    for (std::int32_t c = 1; c < cols; ++c) {
        sheet.setCell(c, row, kBlank);
    }
}

void deleteSubject(Worksheet &sheet) {
    const std::optional<std::int32_t> row = removedSubjectRow(sheet);
    if (row) {
        const std::int32_t cols = sheet.ColCount();
        for (std::int32_t r = *row; r < sheet.RowCount() - 1; ++r) { // those below move up
            for (std::int32_t c = 1; c < cols; ++c) {
                sheet.moveCell(c, r + 1, c, r);
            }
        }
        sheet.setRowCount(sheet.RowCount() - 1);
    }
    // Runs even when no row was removed, so a delete in the label row still renumbers the
    // captions.
    for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
        sheet.setCell(0, r, subjectCaption(r));
    }
}

void addCondition(Worksheet &sheet) {
    const std::int32_t column = insertedConditionColumn(sheet);
    const std::int32_t rows = sheet.RowCount();
    sheet.setColCount(sheet.ColCount() + 1);
    const std::int32_t last = sheet.ColCount() - 1;
    renumberConditions(sheet);
    // Starts at row 1 so that a label travels with its measurements.
    for (std::int32_t r = 1; r < rows; ++r) {
        for (std::int32_t c = last; c > column; --c) { // the conditions right of it move right
            sheet.moveCell(c - 1, r, c, r);
        }
        sheet.setCell(column, r, kBlank);
    }
}

void deleteCondition(Worksheet &sheet) {
    const std::optional<std::int32_t> column = removedConditionColumn(sheet);
    if (column) {
        const std::int32_t rows = sheet.RowCount();
        for (std::int32_t r = 1; r < rows; ++r) {
            for (std::int32_t c = *column; c < sheet.ColCount() - 1; ++c) {
                sheet.moveCell(c + 1, r, c, r);
            }
        }
        sheet.setColCount(sheet.ColCount() - 1);
    }
    renumberConditions(sheet);
}

} // namespace rmanova
