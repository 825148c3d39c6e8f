// One table of the summary model (statistics/tables/summary_model.h) as a Qt item model, for a
// table view: a thin adapter that reads the table's cells and nothing else. It shares the
// table with the result it comes from rather than copying it, so that showing a new result of
// thousands of rows costs the window's thread nothing per row.
//
//   DisplayRole        the cell's text on one line (the headers' plain text)
//   ToolTipRole        the exact value ("p = 0.000123456789012"), or why it is not defined
//   TextAlignmentRole  numbers right, labels left
//   ExactRole          the exact value as a double (an interval's low end); none for a label
//   UpperRole          an interval's high end
//   RichTextRole       (headers) the header as Qt rich text, italics and subscripts included
//                      (the HTML of span_writer.h)
#pragma once

#include "statistics/tables/summary_model.h"

#include <QAbstractTableModel>

#include <memory>

namespace rmanova {

class SummaryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int ExactRole = Qt::UserRole + 1;
    static constexpr int UpperRole = Qt::UserRole + 2;
    static constexpr int RichTextRole = Qt::UserRole + 3;

    /// A model of `table`, shared with whoever else holds it; none: an empty table.
    explicit SummaryTableModel(std::shared_ptr<const Table> table, QObject *parent = nullptr);
    /// A model of a copy of `table`.
    explicit SummaryTableModel(Table table, QObject *parent = nullptr);

    const Table &table() const { return *table_; }
    /// Shows `table` in place of the current one (a model reset); none: an empty table.
    void setTable(std::shared_ptr<const Table> table);
    /// The language the table is in, for the words the model adds (a reason's tooltip).
    void setLanguage(Language language) { language_ = language; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const Table> table_; // never null
    Language language_ = Language::Japanese;
};

} // namespace rmanova
