// A table view for one table of the summary, sized to show it whole: no scroll bar of its own
// up to kMaxRowsShown rows (the page around it scrolls instead), as wide as its columns, each
// as wide as its content (the last one stretching over any rounding), rows as high as the
// font. The sizes are worked out once per model change by fitToContents(), never by Qt
// measuring every cell: the rows are all one height and the columns' widths are fixed, so a
// table of a thousand rows costs the window's thread no more than a short one. The headers are
// drawn as rich text (the statistics' symbols in italics, subscripts), and Ctrl+C copies the
// selected cells as tab-separated lines.
#pragma once

#include <QTableView>

namespace rmanova {

class SummaryTableView : public QTableView {
    Q_OBJECT

public:
    /// Tables up to this many rows are shown whole (4,950 pairs of 100 conditions); longer ones
    /// (a row per condition of 10^5 conditions) scroll inside the view, whose height could not
    /// hold them.
    static constexpr int kMaxRowsShown = 100'000;

    explicit SummaryTableView(QWidget *parent = nullptr);

    /// Fits the height to the rows and the width to the columns; call after the model changed.
    void fitToContents();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The width `column`'s cells need, from their texts: the cells whose texts are the widest
    // by the sum of their characters' advances are measured as the delegate draws them, the
    // rest are taken at that sum, so that a table of a thousand rows is sized in a millisecond
    // or two rather than by measuring every cell.
    int contentWidth(int column) const;
};

} // namespace rmanova
