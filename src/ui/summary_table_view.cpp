#include "ui/summary_table_view.h"

#include "ui/summary_table_model.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <map>

namespace rmanova {
namespace {

// Space above and below a row's text, and left and right of a cell's, in pixels.
constexpr int kRowPadding = 3;
constexpr int kCellPadding = 7;

// Cells with room beside their text, so that neighbouring numbers do not run together.
class PaddedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kCellPadding, 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.adjust(kCellPadding, 0, -kCellPadding, 0);
    }
};

// A horizontal header that draws each section's RichTextRole (italics, subscripts) instead of
// its plain text.
class RichHeader : public QHeaderView {
public:
    explicit RichHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
        if (!rect.isValid()) {
            return;
        }
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

        QTextDocument document;
        layOut(document, logicalIndex);
        const int margin = textMargin();
        const auto alignment =
            model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        const qreal width = document.idealWidth();
        const qreal x = (alignment & Qt::AlignRight) != 0 ? rect.right() - margin - width
                                                          : rect.left() + margin;
        const qreal y = rect.top() + (rect.height() - document.size().height()) / 2;
        painter->save();
        painter->translate(x, y);
        painter->setClipRect(QRectF(0, 0, rect.width(), rect.height()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(QPalette::ButtonText));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sectionSizeFromContents(int logicalIndex) const override {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        QTextDocument document;
        layOut(document, logicalIndex);
        const int margin = textMargin();
        size.setWidth(std::max(size.width(), static_cast<int>(document.idealWidth()) + 2 * margin));
        size.setHeight(std::max(size.height(), static_cast<int>(document.size().height())));
        return size;
    }

private:
    // The cells' padding plus the margin the style keeps around an item's text, so that a
    // header lines up with its column.
    int textMargin() const {
        return kCellPadding + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    }

    void layOut(QTextDocument &document, int logicalIndex) const {
        document.setDocumentMargin(0);
        document.setDefaultFont(font());
        document.setHtml(
            model()
                ->headerData(logicalIndex, Qt::Horizontal, SummaryTableModel::RichTextRole)
                .toString());
    }
};

} // namespace

SummaryTableView::SummaryTableView(QWidget *parent) : QTableView(parent) {
    setHorizontalHeader(new RichHeader(this));
    setItemDelegate(new PaddedDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2 * kRowPadding);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SummaryTableView::fitToContents() {
    if (model() == nullptr) {
        return;
    }
    const int rows = model()->rowCount();
    const bool scrolls = rows > kMaxRowsShown;
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int frame = 2 * frameWidth();
    setFixedHeight(frame + horizontalHeader()->sizeHint().height() +
                   std::min(rows, kMaxRowsShown) * verticalHeader()->defaultSectionSize());
    int width = frame + (scrolls ? verticalScrollBar()->sizeHint().width() : 0);
    for (int c = 0; c < model()->columnCount(); ++c) {
        width += std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
    }
    setFixedWidth(width);
}

void SummaryTableView::keyPressEvent(QKeyEvent *event) {
    if (!event->matches(QKeySequence::Copy)) {
        QTableView::keyPressEvent(event);
        return;
    }
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty()) {
        return;
    }
    std::sort(cells.begin(), cells.end());
    const int firstColumn = std::min_element(cells.begin(), cells.end(), [](auto &a, auto &b) {
                                return a.column() < b.column();
                            })->column();
    std::map<int, QStringList> lines;
    for (const QModelIndex &cell : cells) {
        QStringList &line = lines[cell.row()];
        while (line.size() < cell.column() - firstColumn) {
            line.append(QString());
        }
        line.append(cell.data().toString());
    }
    QString text;
    for (const auto &[row, line] : lines) {
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

} // namespace rmanova
