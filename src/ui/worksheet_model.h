// The grid's view of the worksheet: a table model that reads and writes the Worksheet
// itself, with no copy and no item per cell, so a worksheet of millions of cells opens at
// once. Row 0 and column 0 of the worksheet are the captions; they are the header sections,
// and the model's cells are the editable area:
//
//   model (row, column)  <->  worksheet Cells[column + 1, row + 1]
//   horizontal header c  <->  Cells[c + 1, 0]   (condition captions)
//   vertical header r    <->  Cells[0, r + 1]   (ラベル, then the subject captions)
//
// Cell texts are Shift-JIS bytes in the worksheet and QStrings here; an edit whose text has
// no Shift-JIS form is refused (the cell keeps its text) and reported by textRefused().
//
// Beside the worksheet the model keeps the subjects' ids of the data file it was imported from
// (worksheet/subject_ids.h): the four commands move them with their rows (a subject added has
// none, a deleted subject's goes), and whoever replaces the whole worksheet replaces them too.
#pragma once

#include "worksheet/subject_ids.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>

namespace rmanova {

class Worksheet;
enum class ShapeCommand;

class WorksheetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit WorksheetModel(Worksheet &sheet, QObject *parent = nullptr);

    /// The worksheet shown; changes to it go through the model's functions.
    Worksheet &worksheet() { return sheet_; }

    /// The model cell of the worksheet's current cell.
    QModelIndex currentIndex() const;
    /// True while a command changes the worksheet's shape; the view's own moves of its
    /// current cell at that time are not the user's and must not reach the worksheet.
    bool changingShape() const { return changingShape_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// Runs one of the four editing commands at the worksheet's current cell
    /// (worksheet/shape_undo.h's runShapeCommand), announced to the views as the row or column
    /// it inserts or removes.
    void changeShape(ShapeCommand command);
    /// Runs `rebuild`, which may change anything in the worksheet (loading a file), and
    /// tells the views to read everything again.
    void rebuild(const std::function<void(Worksheet &)> &rebuild);
    /// Puts `text` (Shift-JIS) into data cell (col, row) and tells the views; for taking an
    /// edit back, so it is not reported by cellEdited().
    void setCellText(int col, int row, std::string text);

    /// The subjects' ids, subject 1's first: the ids of the data file imported, none for a
    /// worksheet typed or loaded.
    const SubjectIds &subjectIds() const { return ids_; }
    /// The same for a change that moves them itself: a load or an import putting its own in
    /// place, and the undo of a row command.
    SubjectIds &subjectIds() { return ids_; }

signals:
    /// An edit was refused because `character` has no Shift-JIS form.
    void textRefused(char32_t character);
    /// An edit through setData() changed worksheet cell (col, row); `before` is its old text.
    void cellEdited(int col, int row, const std::string &before);

private:
    /// Runs a shape-changing command after its begin...() notification and sends the
    /// matching `end`, also when the command throws (then the view is reset as well).
    void runBracketed(ShapeCommand command, void (WorksheetModel::*end)());

    Worksheet &sheet_;
    SubjectIds ids_;
    bool changingShape_ = false;
};

} // namespace rmanova
