#include "ui/string_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace rmanova {
namespace {

// Caption cells in the button-face colour with the same thin lines as the data cells, their
// text 2 pixels in from the left and top edges. Past the last caption the header shows the
// grid's own background, as the data area does past the last cell.
constexpr const char *kHeaderStyle =
    "QHeaderView { background-color: palette(base); }"
    " QHeaderView::section { background-color: palette(button); color: palette(button-text);"
    " border: none; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
    " padding-left: 2px; padding-top: 2px; }";
// The corner cell, where the caption row and column meet, is drawn like the captions.
constexpr const char *kCornerStyle =
    "QTableCornerButton::section { background-color: palette(button); border: none;"
    " border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }";

void fixSections(QHeaderView *header, int size) {
    // Fixed sizes: sizing sections to their contents would read every caption of a large
    // worksheet.
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(size);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Clicking a caption neither selects its row or column nor moves the current cell.
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    header->setStyleSheet(QString::fromLatin1(kHeaderStyle));
}

// Draws a cell's text in one line, 2 pixels in from its left and top edges and clipped to
// the cell, like the captions; background, selection and focus frame are the style's.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QWidget *widget = cell.widget;
        QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        const QPalette::ColorGroup group =
            cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        painter->drawText(cell.rect.adjusted(kTextInset, kTextInset, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    static constexpr int kTextInset = 2;
};

} // namespace

StringGrid::StringGrid(QWidget *parent) : QTableView(parent) {
    // A section holds a cell and the line after it: the view draws its grid lines, and the
    // headers their borders, on a section's last pixel column and row.
    fixSections(horizontalHeader(), kColumnPitch);
    fixSections(verticalHeader(), kRowPitch);
    horizontalHeader()->setFixedHeight(kRowPitch);
    verticalHeader()->setFixedWidth(kColumnPitch);
    setCornerButtonEnabled(false);
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->setStyleSheet(QString::fromLatin1(kCornerStyle));
    }

    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QWidget *StringGrid::openEditor() const {
    if (state() != QAbstractItemView::EditingState) {
        return nullptr;
    }
    return indexWidget(currentIndex());
}

void StringGrid::changeEvent(QEvent *event) {
    // The captions are cells of the grid and share its font; the headers' style sheet would
    // otherwise keep them at the font they had when it was set.
    if (event->type() == QEvent::FontChange) {
        horizontalHeader()->setFont(font());
        verticalHeader()->setFont(font());
    }
    QTableView::changeEvent(event);
}

void StringGrid::commitOpenEditor() {
    if (QWidget *editor = openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

} // namespace rmanova
