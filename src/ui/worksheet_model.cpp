/*
 * Answers Qt's views straight from the live worksheet, so sizes, texts and captions are whatever
 * the sheet holds at the moment of the call. That makes the order of notifications binding:
 * changeShape() and rebuild() send the begin...() call before the worksheet is touched and the
 * matching end after it. Single-cell changes take a shorter path: the cell is written first, then
 * dataChanged makes the views read it again.
 */
#include "ui/worksheet_model.h"

#include "text/shift_jis.h"
#include "ui/qt_text.h"
#include "worksheet/editing.h"
#include "worksheet/shape_undo.h"
#include "worksheet/worksheet.h"

#include <utility>

namespace rmanova {
namespace {

// Sets a flag for the duration of a shape change, also when the change throws.
class ShapeChange {
public:
    // The destructor writes false, not the earlier value, so these guards must not nest: an inner
    // one would clear the flag while the outer change still runs.
    explicit ShapeChange(bool &flag) : flag_(flag) { flag_ = true; }
    ~ShapeChange() { flag_ = false; }
    ShapeChange(const ShapeChange &) = delete;
    ShapeChange &operator=(const ShapeChange &) = delete;

private:
    bool &flag_;
};

} // namespace

WorksheetModel::WorksheetModel(Worksheet &sheet, QObject *parent)
    : QAbstractTableModel(parent), sheet_(sheet) {}

QModelIndex WorksheetModel::currentIndex() const {
    const GridRect &current = sheet_.Selection();
    return index(current.Top - 1, current.Left - 1);
}

int WorksheetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : sheet_.RowCount() - 1;
}

int WorksheetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : sheet_.ColCount() - 1;
}

QVariant WorksheetModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return fromShiftJis(sheet_.Cells(index.column() + 1, index.row() + 1));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    default:
        return {};
    }
}

QVariant WorksheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        // Sections run one short of the worksheet's count: with ColCount() 5, sections 0 to 3 read
        // columns 1 to 4 and section 4 gives an empty QVariant.
        return section + 1 < sheet_.ColCount() ? fromShiftJis(sheet_.Cells(section + 1, 0))
                                               : QVariant();
    }
    return section + 1 < sheet_.RowCount() ? fromShiftJis(sheet_.Cells(0, section + 1))
                                           : QVariant();
}

Qt::ItemFlags WorksheetModel::flags(const QModelIndex &index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool WorksheetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    ShiftJisEncoding encoded = utf8ToShiftJis(value.toString().toStdString());
    if (!encoded.ok()) {
        emit textRefused(*encoded.unencodable);
        return false;
    }
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (sheet_.Cells(col, row) != encoded.bytes) {
        // Copied out before setCell() replaces it, because cellEdited still has to hand the old
        // text on.
        std::string before(sheet_.Cells(col, row));
        sheet_.setCell(col, row, encoded.bytes);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        emit cellEdited(col, row, before);
    }
    return true;
}

void WorksheetModel::setCellText(int col, int row, std::string text) {
    sheet_.setCell(col, row, std::move(text));
    // index() takes the row first, the worksheet the column first: worksheet cell (3, 5) is
    // index(4, 2).
    const QModelIndex changed = index(row - 1, col - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

// A command announces the row or column that editing.h says it inserts or removes. A delete
// renumbers the captions of the rows or columns after it, and a condition command all the
// condition captions, so those header sections are announced as changed; an added subject's
// caption is its new row's own.
void WorksheetModel::changeShape(ShapeCommand command) {
    // Declared first and so destroyed last: the flag stays up through the end...() calls and the
    // header signals below.
    const ShapeChange change(changingShape_);
    switch (command) {
    case ShapeCommand::AddSubject: {
        const int row = insertedSubjectRow(sheet_) - 1;
        beginInsertRows({}, row, row);
        runBracketed(command, &WorksheetModel::endInsertRows);
        // Id slots start at worksheet row 2, as row 1 holds ラベル: a subject inserted at worksheet
        // row 5 has model row 4 and id slot 3.
        ids_.insert(static_cast<std::size_t>(row - 1), {}); // the new subject has none
        break;
    }
    case ShapeCommand::DeleteSubject:
        // With no row to remove the command still runs, but without a bracket, since an announced
        // removal must match a real drop in rowCount().
        if (const auto removed = removedSubjectRow(sheet_)) {
            beginRemoveRows({}, *removed - 1, *removed - 1);
            runBracketed(command, &WorksheetModel::endRemoveRows);
            // Here the row is a worksheet row, hence 2 and not 1: row 5 was subject 4, in slot 3.
            ids_.erase(static_cast<std::size_t>(*removed - 2));
        } else {
            runShapeCommand(sheet_, command);
        }
        // Model row 0 is ラベル, so the numbered captions start at 1; the test avoids a backward
        // range of 1 to 0 when no subject is left.
        if (rowCount() > 1) {
            emit headerDataChanged(Qt::Vertical, 1, rowCount() - 1);
        }
        break;
    case ShapeCommand::AddCondition: {
        const int column = insertedConditionColumn(sheet_) - 1;
        beginInsertColumns({}, column, column);
        runBracketed(command, &WorksheetModel::endInsertColumns);
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        break;
    }
    case ShapeCommand::DeleteCondition:
        if (const auto removed = removedConditionColumn(sheet_)) {
            beginRemoveColumns({}, *removed - 1, *removed - 1);
            runBracketed(command, &WorksheetModel::endRemoveColumns);
        } else {
            runShapeCommand(sheet_, command);
        }
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        break;
    }
}

// `end` is a member pointer because inserting and removing rows and columns each close with a
// different call. It runs once on either path, as Qt needs each begin matched.
void WorksheetModel::runBracketed(ShapeCommand command, void (WorksheetModel::*end)()) {
    try {
        runShapeCommand(sheet_, command);
    } catch (...) {
        // Only running out of memory gets here; the bracket is closed and the view starts
        // afresh from whatever the worksheet now holds.
        (this->*end)();
        beginResetModel();
        endResetModel();
        throw;
    }
    (this->*end)();
}

void WorksheetModel::rebuild(const std::function<void(Worksheet &)> &rebuild) {
    const ShapeChange change(changingShape_);
    beginResetModel();
    try {
        rebuild(sheet_);
    } catch (...) {
        // The reset is closed on failure too, or the views would stay in the middle of it; they
        // then read what the worksheet holds now.
        endResetModel();
        throw;
    }
    endResetModel();
}

} // namespace rmanova
