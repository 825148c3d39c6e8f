// The worksheet grid: a table view whose header sections are the fixed caption row and
// column, shaded and not editable, one current cell. Every cell, captions included, is 64 x 24
// pixels with a 1-pixel line after it, so cells repeat every 65 x 25 pixels.
#pragma once

#include <QTableView>

namespace rmanova {

class StringGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 64; // a cell, without the line to its right
    static constexpr int kRowHeight = 24;   // a cell, without the line below it
    static constexpr int kLineWidth = 1;
    static constexpr int kColumnPitch = kColumnWidth + kLineWidth;
    static constexpr int kRowPitch = kRowHeight + kLineWidth;

    explicit StringGrid(QWidget *parent = nullptr);

    /// Stores the text of the open in-place editor in the worksheet and closes the editor,
    /// so that a command sees exactly what was typed. Does nothing when no editor is open.
    void commitOpenEditor();
    /// The open in-place editor, or nullptr.
    QWidget *openEditor() const;

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace rmanova
