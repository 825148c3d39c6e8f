/*
 * Undo steps for the worksheet: an edited cell, a row or condition added or deleted, a paste and a
 * load. Each step keeps what it needs to go both ways and works through the model; all but the
 * cell edit change the sheet inside rebuild() or by changeShape(). Redo goes through the base
 * class, which decides whether the change has still to be made and then calls the step's
 * reapply().
 */
#include "ui/undo_commands.h"

#include "ui/worksheet_model.h"

#include <QCoreApplication>
#include <QString>

#include <utility>

namespace rmanova {
namespace {

// What each step is called in the menu: 元に戻す 貼り付け, やり直し 行の追加, ...
const char *shapeCommandText(ShapeCommand command) {
    switch (command) {
    case ShapeCommand::AddSubject:
        return QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "行の追加");
    case ShapeCommand::DeleteSubject:
        return QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "行の削除");
    case ShapeCommand::AddCondition:
        return QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "条件の追加");
    case ShapeCommand::DeleteCondition:
        return QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "条件の削除");
    }
    return "";
}

} // namespace

// The untranslated name is kept so that retranslate() can look it up again after a change of
// language.
void WorksheetChange::setName(const char *name) {
    name_ = name;
    retranslate();
}

void WorksheetChange::retranslate() {
    setText(QCoreApplication::translate("rmanova::WorksheetChange", name_));
}

void WorksheetChange::redo() {
    // QUndoStack calls redo() as soon as a command is pushed. While done_ is set the worksheet
    // already has the change, so that call only clears the flag; later ones reapply it.
    if (done_) {
        done_ = false;
        return;
    }
    reapply();
}

CellEditChange::CellEditChange(WorksheetModel &model, int col, int row, std::string before,
                               std::string after)
    : WorksheetChange(model), col_(col), row_(row), before_(std::move(before)),
      after_(std::move(after)) {
    setName(QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "セルの編集"));
}

void CellEditChange::undo() { put(before_); }

void CellEditChange::reapply() { put(after_); }

void CellEditChange::put(const std::string &text) {
    model_.setCellText(col_, row_, text);
    // Selects the cell, so that undo and redo both leave the user at the text that changed.
    model_.worksheet().setSelection(col_, row_);
}

RowColumnChange::RowColumnChange(WorksheetModel &model, ShapeChangeRecord record,
                                 std::string removedId)
    : WorksheetChange(model), record_(std::move(record)), removedId_(std::move(removedId)) {
    // Read from record_, since the parameter has been moved from by now.
    setName(shapeCommandText(record_.command));
}

void RowColumnChange::undo() {
    model_.rebuild([this](Worksheet &sheet) { revertShapeChange(sheet, record_); });
    if (record_.place) { // the subject's row: worksheet row 2 is subject 1, id 0
        const auto id = static_cast<std::size_t>(*record_.place - 2);
        // The ids must stay in step with the rows: place 5 is id 3, erased when an added row is
        // undone, or put back there with its old id when a deleted one is. Condition commands
        // leave the ids alone.
        if (record_.command == ShapeCommand::AddSubject) {
            model_.subjectIds().erase(id);
        } else if (record_.command == ShapeCommand::DeleteSubject) {
            model_.subjectIds().insert(id, removedId_);
        }
    }
}

void RowColumnChange::reapply() {
    // changeShape() is given the command alone, so the selection recorded with the change is
    // restored before it.
    model_.worksheet().setSelection(record_.selection.Left, record_.selection.Top);
    model_.changeShape(record_.command);
}

PasteChange::PasteChange(WorksheetModel &model, std::int32_t left, std::int32_t top,
                         std::string block, PasteUndo replaced)
    : WorksheetChange(model), left_(left), top_(top), block_(std::move(block)),
      replaced_(std::move(replaced)) {
    setName(QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "貼り付け"));
}

void PasteChange::undo() {
    model_.rebuild([this](Worksheet &sheet) { unpasteBlock(sheet, left_, top_, replaced_); });
}

void PasteChange::reapply() {
    model_.rebuild([this](Worksheet &sheet) {
        // Back to the selection from before the paste, so that the redo starts where the first
        // paste did.
        sheet.setSelection(replaced_.selection.Left, replaced_.selection.Top);
        pasteBlock(sheet, left_, top_, block_, INT64_MAX); // it fitted the first time
    });
}

LoadChange::LoadChange(WorksheetModel &model, Worksheet before, SubjectIds idsBefore)
    : WorksheetChange(model), other_(std::move(before)), otherIds_(std::move(idsBefore)) {
    setName(QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "読み込み"));
}

void LoadChange::undo() { swap(); }

void LoadChange::reapply() { swap(); }

void LoadChange::swap() {
    // An exchange is its own inverse: after an undo other_ holds the loaded sheet, ready for redo,
    // and no file is read again. Sheet and ids are swapped in one rebuild, so they belong together
    // when it ends.
    model_.rebuild([this](Worksheet &sheet) {
        std::swap(sheet, other_);
        std::swap(model_.subjectIds(), otherIds_);
    });
}

} // namespace rmanova
