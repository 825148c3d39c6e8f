#include "ui/string_grid.h"

#include <QEvent>
#include <QHeaderView>

namespace rmanova {
namespace {

// Caption cells in the button-face colour with the same thin lines as the data cells, their
// text 2 pixels in from the left and top edges.
constexpr const char *kHeaderStyle =
    "QHeaderView::section { background-color: palette(button); color: palette(button-text);"
    " border: none; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid);"
    " padding-left: 2px; padding-top: 2px; }";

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

} // namespace

StringGrid::StringGrid(QWidget *parent) : QTableView(parent) {
    fixSections(horizontalHeader(), kColumnWidth);
    fixSections(verticalHeader(), kRowHeight);
    horizontalHeader()->setFixedHeight(kRowHeight);
    verticalHeader()->setFixedWidth(kColumnWidth);
    setCornerButtonEnabled(false);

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
