/*
 * Captures what a row or column command is about to lose, runs the command, and later rebuilds the
 * worksheet from that record. The order is recordShapeChange, runShapeCommand, revertShapeChange,
 * and the worksheet must still be as the command left it when it is reverted, because the record
 * holds a position and the lost texts, not a copy of the table. Reverting takes out or puts back
 * the row or column, then restores the captions, then the current cell.
 */
#include "worksheet/shape_undo.h"

#include "worksheet/captions.h"
#include "worksheet/editing.h"

namespace rmanova {
namespace {

bool isSubjectCommand(ShapeCommand command) {
    return command == ShapeCommand::AddSubject || command == ShapeCommand::DeleteSubject;
}

// Returns the captions of one axis, or nothing when each equals its generated form, so an empty
// result tells revertShapeChange to generate them again. A single differing caption makes it keep
// the whole axis, so that entries are found by position: row r at r - 2, column c at c - 1.
std::vector<std::string> unnumberedCaptions(const Worksheet &sheet, bool subjects) {
    std::vector<std::string> captions;
    bool numbered = true;
    if (subjects) {
        for (std::int32_t r = 2; r < sheet.RowCount() && numbered; ++r) {
            numbered = sheet.Cells(0, r) == subjectCaption(r);
        }
        if (!numbered) {
            for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
                captions.emplace_back(sheet.Cells(0, r));
            }
        }
    } else {
        for (std::int32_t c = 1; c < sheet.ColCount() && numbered; ++c) {
            numbered = sheet.Cells(c, 0) == conditionCaption(c);
        }
        if (!numbered) {
            for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
                captions.emplace_back(sheet.Cells(c, 0));
            }
        }
    }
    return captions;
}

void copyCell(Worksheet &sheet, std::int32_t toCol, std::int32_t toRow, std::int32_t fromCol,
              std::int32_t fromRow) {
    sheet.setCell(toCol, toRow, std::string(sheet.Cells(fromCol, fromRow)));
}

// Row `row` out: rows below move up one.
void removeRow(Worksheet &sheet, std::int32_t row) {
    // The last row is copied up but not cleared, as setRowCount then drops it. Column 0 is left
    // out because revertShapeChange rewrites the captions.
    for (std::int32_t r = row; r + 1 < sheet.RowCount(); ++r) {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            copyCell(sheet, c, r, c, r + 1);
        }
    }
    sheet.setRowCount(sheet.RowCount() - 1);
}

// A row in at `row` holding `cells` (columns 1..): rows from there move down one.
void insertRow(Worksheet &sheet, std::int32_t row, const std::vector<std::string> &cells) {
    sheet.setRowCount(sheet.RowCount() + 1);
    // Goes from the bottom up so that a row is copied before it is overwritten. Undoing the delete
    // of row 3 out of 5 grows 4 rows to 5, copies row 3 to row 4, then fills row 3.
    for (std::int32_t r = sheet.RowCount() - 1; r > row; --r) {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            copyCell(sheet, c, r, c, r - 1);
        }
    }
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        sheet.setCell(c, row, cells[static_cast<std::size_t>(c - 1)]);
    }
}

void removeColumn(Worksheet &sheet, std::int32_t column) {
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = column; c + 1 < sheet.ColCount(); ++c) {
            copyCell(sheet, c, r, c + 1, r);
        }
    }
    sheet.setColCount(sheet.ColCount() - 1);
}

void insertColumn(Worksheet &sheet, std::int32_t column, const std::vector<std::string> &cells) {
    sheet.setColCount(sheet.ColCount() + 1);
    // Row 1 is included, so the label comes back with its measurements; `cells` needs an entry for
    // each row from 1 on, row r at r - 1.
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = sheet.ColCount() - 1; c > column; --c) {
            copyCell(sheet, c, r, c - 1, r);
        }
        sheet.setCell(column, r, cells[static_cast<std::size_t>(r - 1)]);
    }
}

} // namespace

ShapeChangeRecord recordShapeChange(const Worksheet &sheet, ShapeCommand command) {
    ShapeChangeRecord record;
    record.command = command;
    record.selection = sheet.Selection();
    record.colCount = sheet.ColCount();
    record.rowCount = sheet.RowCount();
    switch (command) {
    case ShapeCommand::AddSubject:
        record.place = insertedSubjectRow(sheet);
        break;
    case ShapeCommand::DeleteSubject:
        record.place = removedSubjectRow(sheet);
        if (record.place) {
            for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
                // Copied into a string because a view from Cells is valid only until the worksheet
                // changes, which the command is about to do.
                record.removed.emplace_back(sheet.Cells(c, *record.place));
            }
        }
        break;
    case ShapeCommand::AddCondition:
        record.place = insertedConditionColumn(sheet);
        break;
    case ShapeCommand::DeleteCondition:
        record.place = removedConditionColumn(sheet);
        if (record.place) {
            for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
                record.removed.emplace_back(sheet.Cells(*record.place, r));
            }
        }
        break;
    }
    // Taken even when there is no place, since a delete that removes nothing still rewrites
    // captions.
    record.captions = unnumberedCaptions(sheet, isSubjectCommand(command));
    return record;
}

void runShapeCommand(Worksheet &sheet, ShapeCommand command) {
    switch (command) {
    case ShapeCommand::AddSubject:
        addSubject(sheet);
        break;
    case ShapeCommand::DeleteSubject:
        deleteSubject(sheet);
        break;
    case ShapeCommand::AddCondition:
        addCondition(sheet);
        break;
    case ShapeCommand::DeleteCondition:
        deleteCondition(sheet);
        break;
    }
}

void revertShapeChange(Worksheet &sheet, const ShapeChangeRecord &record) {
    if (record.place) {
        const std::int32_t at = *record.place;
        switch (record.command) {
        case ShapeCommand::AddSubject:
            removeRow(sheet, at);
            break;
        case ShapeCommand::DeleteSubject:
            insertRow(sheet, at, record.removed);
            break;
        case ShapeCommand::AddCondition:
            removeColumn(sheet, at);
            break;
        case ShapeCommand::DeleteCondition:
            insertColumn(sheet, at, record.removed);
            break;
        }
    }
    // Follows the row or column step because the captions were recorded for the counts that step
    // restores; only then does each index match its entry.
    if (isSubjectCommand(record.command)) {
        for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
            sheet.setCell(0, r,
                          record.captions.empty()
                              ? subjectCaption(r)
                              : record.captions[static_cast<std::size_t>(r - 2)]);
        }
    } else {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            sheet.setCell(c, 0,
                          record.captions.empty()
                              ? conditionCaption(c)
                              : record.captions[static_cast<std::size_t>(c - 1)]);
        }
    }
    // Comes last because setSelection refuses a cell outside the worksheet: after deleting row 4
    // of 5, row 4 exists again only once insertRow has run.
    sheet.setSelection(record.selection.Left, record.selection.Top);
}

} // namespace rmanova
