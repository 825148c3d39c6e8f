// The worksheet's undo history: one QUndoCommand per change. Every command is pushed after its
// change has been made (the change may fail, and a failed change must leave no step behind),
// so each one's first redo() does nothing. undo() and redo() also put back the current cell
// the change was made at; the window shows it afterwards. Each command's text names the change
// for the menu: セルの編集, 貼り付け, 行の追加, 行の削除, 条件の追加, 条件の削除, 読み込み.
#pragma once

#include "worksheet/block_paste.h"
#include "worksheet/shape_undo.h"
#include "worksheet/subject_ids.h"
#include "worksheet/worksheet.h"

#include <QUndoCommand>

#include <string>

namespace rmanova {

class WorksheetModel;

/// Base of the commands below: skips the first redo().
class WorksheetChange : public QUndoCommand {
public:
    explicit WorksheetChange(WorksheetModel &model) : model_(model) {}
    void redo() final;
    /// Names the change `name` (a text of the window, in Japanese) in the window's language.
    void setName(const char *name);
    /// Says the name again in the window's language, after it has changed.
    void retranslate();

protected:
    virtual void reapply() = 0;
    WorksheetModel &model_;

private:
    bool done_ = true;
    const char *name_ = "";
};

/// A stored cell edit.
class CellEditChange : public WorksheetChange {
public:
    CellEditChange(WorksheetModel &model, int col, int row, std::string before, std::string after);
    void undo() override;

protected:
    void reapply() override;

private:
    void put(const std::string &text);
    int col_;
    int row_;
    std::string before_;
    std::string after_;
};

/// One of the four row and condition commands; a deleted subject's id comes back with it.
class RowColumnChange : public WorksheetChange {
public:
    RowColumnChange(WorksheetModel &model, ShapeChangeRecord record, std::string removedId = {});
    void undo() override;

protected:
    void reapply() override;

private:
    ShapeChangeRecord record_;
    std::string removedId_;
};

/// A block pasted at (left, top).
class PasteChange : public WorksheetChange {
public:
    PasteChange(WorksheetModel &model, std::int32_t left, std::int32_t top, std::string block,
                PasteUndo replaced);
    void undo() override;

protected:
    void reapply() override;

private:
    std::int32_t left_;
    std::int32_t top_;
    std::string block_; // the clipboard text, in the worksheet's bytes
    PasteUndo replaced_;
};

/// A loaded file: the worksheet before it is kept whole with its subjects' ids, and undo and
/// redo swap them with the current ones.
class LoadChange : public WorksheetChange {
public:
    LoadChange(WorksheetModel &model, Worksheet before, SubjectIds idsBefore);
    void undo() override;

protected:
    void reapply() override;

private:
    void swap();
    Worksheet other_;
    SubjectIds otherIds_;
};

} // namespace rmanova
