#include "ui/undo_commands.h"

#include "ui/worksheet_model.h"

#include <utility>

namespace rmanova {

void WorksheetChange::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    reapply();
}

CellEditChange::CellEditChange(WorksheetModel &model, int col, int row, std::string before,
                               std::string after)
    : WorksheetChange(model), col_(col), row_(row), before_(std::move(before)),
      after_(std::move(after)) {}

void CellEditChange::undo() { put(before_); }

void CellEditChange::reapply() { put(after_); }

void CellEditChange::put(const std::string &text) {
    model_.setCellText(col_, row_, text);
    model_.worksheet().setSelection(col_, row_);
}

RowColumnChange::RowColumnChange(WorksheetModel &model, ShapeChangeRecord record)
    : WorksheetChange(model), record_(std::move(record)) {}

void RowColumnChange::run(WorksheetModel &model, ShapeCommand command) {
    switch (command) {
    case ShapeCommand::AddSubject:
        model.addSubject();
        break;
    case ShapeCommand::DeleteSubject:
        model.deleteSubject();
        break;
    case ShapeCommand::AddCondition:
        model.addCondition();
        break;
    case ShapeCommand::DeleteCondition:
        model.deleteCondition();
        break;
    }
}

void RowColumnChange::undo() {
    model_.rebuild([this](Worksheet &sheet) { revertShapeChange(sheet, record_); });
}

void RowColumnChange::reapply() {
    model_.worksheet().setSelection(record_.selection.Left, record_.selection.Top);
    run(model_, record_.command);
}

PasteChange::PasteChange(WorksheetModel &model, std::int32_t left, std::int32_t top,
                         std::string block, PasteUndo replaced)
    : WorksheetChange(model), left_(left), top_(top), block_(std::move(block)),
      replaced_(std::move(replaced)) {}

void PasteChange::undo() {
    model_.rebuild([this](Worksheet &sheet) { unpasteBlock(sheet, left_, top_, replaced_); });
}

void PasteChange::reapply() {
    model_.rebuild([this](Worksheet &sheet) {
        sheet.setSelection(replaced_.selection.Left, replaced_.selection.Top);
        pasteBlock(sheet, left_, top_, block_, INT64_MAX); // it fitted the first time
    });
}

LoadChange::LoadChange(WorksheetModel &model, Worksheet before)
    : WorksheetChange(model), other_(std::move(before)) {}

void LoadChange::undo() { swap(); }

void LoadChange::reapply() { swap(); }

void LoadChange::swap() {
    model_.rebuild([this](Worksheet &sheet) { std::swap(sheet, other_); });
}

} // namespace rmanova
