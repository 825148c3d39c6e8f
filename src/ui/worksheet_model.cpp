#include "ui/worksheet_model.h"

#include "text/shift_jis.h"
#include "ui/qt_text.h"
#include "worksheet/editing.h"
#include "worksheet/worksheet.h"

#include <utility>

namespace rmanova {
namespace {

// Sets a flag for the duration of a shape change, also when the change throws.
class ShapeChange {
public:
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
        std::string before(sheet_.Cells(col, row));
        sheet_.setCell(col, row, encoded.bytes);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        emit cellEdited(col, row, before);
    }
    return true;
}

void WorksheetModel::setCellText(int col, int row, std::string text) {
    sheet_.setCell(col, row, std::move(text));
    const QModelIndex changed = index(row - 1, col - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

// Each command below announces the row or column that editing.h says it inserts or removes;
// the captions of the other rows or columns are rewritten, so their header sections are
// announced as changed.

void WorksheetModel::addSubject() {
    const ShapeChange change(changingShape_);
    const int row = insertedSubjectRow(sheet_) - 1;
    beginInsertRows({}, row, row);
    runBracketed(rmanova::addSubject, &WorksheetModel::endInsertRows);
}

void WorksheetModel::deleteSubject() {
    const ShapeChange change(changingShape_);
    if (const auto removed = removedSubjectRow(sheet_)) {
        beginRemoveRows({}, *removed - 1, *removed - 1);
        runBracketed(rmanova::deleteSubject, &WorksheetModel::endRemoveRows);
    } else {
        rmanova::deleteSubject(sheet_);
    }
    if (rowCount() > 1) {
        emit headerDataChanged(Qt::Vertical, 1, rowCount() - 1);
    }
}

void WorksheetModel::addCondition() {
    const ShapeChange change(changingShape_);
    const int column = insertedConditionColumn(sheet_) - 1;
    beginInsertColumns({}, column, column);
    runBracketed(rmanova::addCondition, &WorksheetModel::endInsertColumns);
    captionsChanged();
}

void WorksheetModel::deleteCondition() {
    const ShapeChange change(changingShape_);
    if (const auto removed = removedConditionColumn(sheet_)) {
        beginRemoveColumns({}, *removed - 1, *removed - 1);
        runBracketed(rmanova::deleteCondition, &WorksheetModel::endRemoveColumns);
    } else {
        rmanova::deleteCondition(sheet_);
    }
    captionsChanged();
}

void WorksheetModel::runBracketed(void (*command)(Worksheet &), void (WorksheetModel::*end)()) {
    try {
        command(sheet_);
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
        endResetModel();
        throw;
    }
    endResetModel();
}

void WorksheetModel::captionsChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace rmanova
