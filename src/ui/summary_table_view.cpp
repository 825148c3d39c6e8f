#include "ui/summary_table_view.h"

#include "ui/summary_table_model.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

// Space above and below a row's text, and left and right of a cell's, in pixels.
constexpr int kRowPadding = 3;
constexpr int kCellPadding = 7;

// Cells of a column measured as the delegate draws them, the widest by their estimates.
constexpr std::size_t kMeasuredCells = 8;
// Code points below this index a plain array in contentWidth(); the rest go through a hash.
constexpr char16_t kAsciiEnd = 0x80;

// The code point of the UTF-8 `text` at `at`, which moves past it; a byte that starts no
// character counts as one (a control character as a space, as the model shows it).
char32_t nextCodePoint(const std::string &text, std::size_t &at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead < 0x20 || lead == 0x7F ? U' ' : lead;
    }
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For E3 81 82
    // two follow: 0xE3 & 0x0F is 3, then c becomes 0xC1, then 0x3042. A stray continuation byte
    // has none following and keeps its low six bits.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = lead & (0x3F >> extra);
    // Stops at the end of the text if a character is cut short.
    for (int i = 0; i < extra && at < text.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

// Cells with room beside their text, so that neighbouring numbers do not run together.
class PaddedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Asks for the 14 pixels that initStyleOption() takes away again.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kCellPadding, 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.adjust(kCellPadding, 0, -kCellPadding, 0);
    }
};

// A horizontal header that draws each section's RichTextRole (italics, subscripts) instead of
// its plain text. Each header's text is laid out once and kept by its HTML: a new result's
// tables come with the same headers, and laying out a rich text takes a fraction of a
// millisecond, which a table of a dozen columns would otherwise pay at every result.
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

        const QTextDocument &document = laidOut(logicalIndex);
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
        const QTextDocument &document = laidOut(logicalIndex);
        const int margin = textMargin();
        size.setWidth(std::max(size.width(), static_cast<int>(document.idealWidth()) + 2 * margin));
        size.setHeight(std::max(size.height(), static_cast<int>(document.size().height())));
        return size;
    }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange) {
            documents_.clear();
        }
        QHeaderView::changeEvent(event);
    }

private:
    // Headers kept at most; beyond, the kept ones go (each level of the intervals has its own).
    static constexpr qsizetype kKeptHeaders = 256;

    // The cells' padding plus the margin the style keeps around an item's text, so that a
    // header lines up with its column.
    int textMargin() const {
        return kCellPadding + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    }

    const QTextDocument &laidOut(int logicalIndex) const {
        const QString html =
            model()
                ->headerData(logicalIndex, Qt::Horizontal, SummaryTableModel::RichTextRole)
                .toString();
        auto known = documents_.constFind(html);
        if (known == documents_.cend()) {
            if (documents_.size() >= kKeptHeaders) {
                documents_.clear();
            }
            auto document = std::make_shared<QTextDocument>();
            document->setDocumentMargin(0);
            document->setDefaultFont(font());
            document->setHtml(html);
            known = documents_.insert(html, std::move(document));
        }
        return **known;
    }

    mutable QHash<QString, std::shared_ptr<QTextDocument>> documents_;
};

} // namespace

SummaryTableView::SummaryTableView(QWidget *parent) : QTableView(parent) {
    // Comes first because it replaces the header that the settings below apply to.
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
    // A font 16 pixels high gives rows of 22.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2 * kRowPadding);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // fitToContents() sizes them
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(0);
    // Columns other than the stretched last one have no width until fitToContents() sets it.
    horizontalHeader()->setDefaultSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SummaryTableView::fitToContents() {
    if (model() == nullptr) {
        return;
    }
    const int rows = model()->rowCount();
    // With 40 rows the view is 30 rows high and its scroll bar stays on, so the bar's width can be
    // counted in below.
    const bool scrolls = rows > kMaxRowsShown;
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int frame = 2 * frameWidth();
    setFixedHeight(frame + horizontalHeader()->sizeHint().height() +
                   std::min(rows, kMaxRowsShown) * verticalHeader()->defaultSectionSize());
    int width = frame + (scrolls ? verticalScrollBar()->sizeHint().width() : 0);
    for (int c = 0; c < model()->columnCount(); ++c) {
        // The header's hint comes from RichHeader, so a long heading over short numbers still
        // fits.
        const int column = std::max(contentWidth(c), horizontalHeader()->sectionSizeHint(c));
        horizontalHeader()->resizeSection(c, column);
        width += column;
    }
    setFixedWidth(width);
}

// Returns 0 for a model without rows, leaving the header to decide the width.
int SummaryTableView::contentWidth(int column) const {
    const QFontMetricsF metrics(font());
    // The advances of the characters of numbers, looked up rather than asked of the font for
    // every digit of thousands of cells; the others asked once each.
    std::array<qreal, kAsciiEnd> ascii{};
    for (char16_t c = 0; c < kAsciiEnd; ++c) {
        ascii[c] = metrics.horizontalAdvance(QChar(c));
    }
    QHash<char32_t, qreal> others;
    const auto advance = [&](char32_t c) {
        if (c < kAsciiEnd) {
            return ascii[c];
        }
        // The cache lives for one call, so a later call measures with the font then in use.
        auto known = others.constFind(c);
        if (known == others.cend()) {
            known = others.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
        }
        return *known;
    };
    const int rows = model()->rowCount();
    std::vector<std::pair<qreal, int>> estimates; // (width, row), the widest first once sorted
    estimates.reserve(static_cast<std::size_t>(rows));
    const auto *summary = qobject_cast<const SummaryTableModel *>(model());
    for (int r = 0; r < rows; ++r) {
        qreal estimate = 0;
        if (summary != nullptr) { // the cell's own UTF-8, without a QString made of it
            const std::string &text = summary->table()
                                          .rows[static_cast<std::size_t>(r)]
                                          .cells[static_cast<std::size_t>(column)]
                                          .text;
            for (std::size_t at = 0; at < text.size();) {
                estimate += advance(nextCodePoint(text, at));
            }
        } else {
            for (const char32_t c : model()->index(r, column).data().toString().toUcs4()) {
                estimate += advance(c);
            }
        }
        estimates.emplace_back(estimate, r);
    }
    const auto measured =
        static_cast<std::ptrdiff_t>(std::min<std::size_t>(estimates.size(), kMeasuredCells));
    // Orders just the widest few and leaves the rest unsorted. The first entry is then the largest
    // estimate of all, which the loop relies on.
    std::partial_sort(estimates.begin(), estimates.begin() + measured, estimates.end(),
                      std::greater<>());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (std::ptrdiff_t i = 0; i < measured; ++i) {
        const QModelIndex index =
            model()->index(estimates[static_cast<std::size_t>(i)].second, column);
        const int hint = itemDelegateForIndex(index)->sizeHint(option, index).width();
        widest = std::max(widest, hint);
        if (i == 0) {
            // The cells not measured: the widest estimate with the room the delegate keeps
            // beside a text.
            const qreal margins = hint - metrics.horizontalAdvance(index.data().toString());
            widest =
                std::max(widest, static_cast<int>(std::ceil(estimates.front().first + margins)));
        }
    }
    return widest;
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
    // Indexes sort by row and then column, so each line is filled from left to right as the loop
    // below needs.
    std::sort(cells.begin(), cells.end());
    const int firstColumn = std::min_element(cells.begin(), cells.end(), [](auto &a, auto &b) {
                                return a.column() < b.column();
                            })->column();
    // Keyed by row, so lines come out from top to bottom and rows without a selected cell are left
    // out.
    std::map<int, QStringList> lines;
    for (const QModelIndex &cell : cells) {
        QStringList &line = lines[cell.row()];
        // Empty fields stand in for unselected cells. With columns 2 and 4 selected, firstColumn
        // is 2 and the line gets one empty field between them.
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
