// The worksheet grid: a table view whose header sections are the fixed caption row and
// column, shaded and not editable, 64-pixel columns and 24-pixel rows, one current cell.
#pragma once

#include <QTableView>

namespace rmanova {

class StringGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 64;
    static constexpr int kRowHeight = 24;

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
