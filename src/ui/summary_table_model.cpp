/*
 * Answers Qt's item-model queries from one shared, constant statistics table, converting a cell
 * only when a view asks for it. A null table becomes an empty one on the way in, at construction
 * and in setTable(), so the readers use table_ without a check. The row and column counts come
 * from that table and bound the access in data() and headerData(); a column's kind decides its
 * alignment and the form of its tooltips.
 */
#include "ui/summary_table_model.h"

#include "statistics/render/span_writer.h"
#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

// Digits of an exact value in a tooltip: as many as a double holds.
constexpr int kExactDigits = 15;

// Narrowed to double because QString::number takes no long double; the 'g' format drops trailing
// zeros, so 0.05 reads "0.05" and not a row of fifteen digits.
QString exact(long double v) { return QString::number(static_cast<double>(v), 'g', kExactDigits); }

QString tooltip(const Cell &cell, ColumnKind kind, Language language) {
    // The reason is tested first, so a cell that has one shows it whatever numbers it also holds.
    if (!cell.reason.empty()) {
        return QString::fromStdString(
            fillIn(words::kUndefinedWithReason.in(language), {cell.reason}));
    }
    if (!cell.value && !cell.upper) {
        return {};
    }
    switch (kind) {
    case ColumnKind::Interval:
        return QStringLiteral("[%1, %2]").arg(exact(*cell.value), exact(*cell.upper));
    case ColumnKind::P:
        return QStringLiteral("p = ") + exact(*cell.value);
    case ColumnKind::Flag:
        return {}; // はい or いいえ says it all
    default:
        return exact(*cell.value);
    }
}

} // namespace

namespace {

std::shared_ptr<const Table> orEmpty(std::shared_ptr<const Table> table) {
    return table ? std::move(table) : std::make_shared<const Table>();
}

} // namespace

SummaryTableModel::SummaryTableModel(std::shared_ptr<const Table> table, QObject *parent)
    : QAbstractTableModel(parent), table_(orEmpty(std::move(table))) {}

SummaryTableModel::SummaryTableModel(Table table, QObject *parent)
    : SummaryTableModel(std::make_shared<const Table>(std::move(table)), parent) {}

void SummaryTableModel::setTable(std::shared_ptr<const Table> table) {
    // Views drop their indexes and selection on a reset, so the table must change between the two
    // calls and not outside them.
    beginResetModel();
    table_ = orEmpty(std::move(table));
    endResetModel();
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells have no children: the table is flat.
    return parent.isValid() ? 0 : static_cast<int>(table_->rows.size());
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_->columns.size());
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const {
    // The upper bounds keep a stale index from reading past the table: row 5 of a table of 3 rows
    // yields an empty value.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Cell &cell = table_->rows[static_cast<std::size_t>(index.row())]
                           .cells[static_cast<std::size_t>(index.column())];
    const ColumnKind kind = table_->columns[static_cast<std::size_t>(index.column())].kind;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(oneLine(cell.text));
    case Qt::ToolTipRole:
        return tooltip(cell, kind, language_);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (kind == ColumnKind::Label ? Qt::AlignLeft : Qt::AlignRight));
    case ExactRole:
        // An empty QVariant keeps a missing value distinct from a real 0.
        return cell.value ? QVariant(static_cast<double>(*cell.value)) : QVariant();
    case UpperRole:
        return cell.upper ? QVariant(static_cast<double>(*cell.upper)) : QVariant();
    default:
        return {};
    }
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Row headers, and sections out of range, get Qt's default, which numbers sections from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const Column &column = table_->columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(column.header.plain());
    case RichTextRole:
        return QString::fromStdString(htmlSpans(column.header));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter | (column.kind == ColumnKind::Label ? Qt::AlignLeft : Qt::AlignRight));
    default:
        return {};
    }
}

} // namespace rmanova
