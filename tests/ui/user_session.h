// A main window as a user works with it in a test: a worksheet typed in, a cell edited through
// the grid, the analysis window opened with F5 and waited for, files written beside the test.
// Dialogs are answered by FakeDialogs.
#pragma once

#include "fake_dialogs.h"
#include "shown_window.h"
#include "text/shift_jis.h"
#include "ui/analysis_window.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace rmanova::test_support {

struct UserSession {
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;

    /// A new main window, shown and active.
    bool start() {
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        return showActive(*form);
    }

    Worksheet &sheet() { return form->worksheet(); }

    /// The worksheet as UTF-8 texts: the labels first, then one row per subject; no history.
    void fill(const QList<QStringList> &rows) {
        WorksheetModel &model = form->model();
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(static_cast<int>(rows[0].size()) + 1);
            s.setRowCount(static_cast<int>(rows.size()) + 1);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
        form->undoStack().clear();
    }

    /// The editable area from the label row down, as texts.
    QList<QStringList> body() {
        QList<QStringList> rows;
        for (int r = 1; r < sheet().RowCount(); ++r) {
            QStringList &row = rows.emplace_back();
            for (int c = 1; c < sheet().ColCount(); ++c) {
                row.append(fromShiftJis(sheet().Cells(c, r)));
            }
        }
        return rows;
    }

    void select(int col, int row) {
        form->StringGrid1->commitOpenEditor();
        form->StringGrid1->setCurrentIndex(form->model().index(row - 1, col - 1));
        form->StringGrid1->setFocus();
    }

    /// Presses `key` where the grid's keys go: its open editor, else the grid.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = form->StringGrid1->openEditor();
        QTest::keyClick(target != nullptr ? target : form->StringGrid1, key, modifiers);
    }

    /// Types `text` into cell (col, row) and ends it with Return; false when no editor opened.
    bool typeAndStore(int col, int row, const QString &text) {
        select(col, row);
        form->StringGrid1->edit(form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(form->StringGrid1->openEditor());
        if (line == nullptr) {
            return false;
        }
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        return QTest::qWaitFor([this] { return form->StringGrid1->openEditor() == nullptr; });
    }

    /// Opens the analysis window with F5 and waits for its result; nullptr when none came.
    AnalysisWindow *openAnalysis() {
        key(Qt::Key_F5);
        // The offscreen platform activates every new window; on a desktop the analysis window
        // opens without taking the focus.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()) || !waitForAnalysis()) {
            return nullptr;
        }
        return form->analysisWindow();
    }

    /// Waits until the analysis window shows the result for the worksheet as it is.
    bool waitForAnalysis() {
        return QTest::qWaitFor(
            [this] {
                const AnalysisWindow *window = form->analysisWindow();
                return window != nullptr && !window->computing();
            },
            60'000); // a bound for a busy machine, not a measure
    }
};

/// Writes `bytes` to `name` in `dir`; the path, or "" when it could not be written.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

inline QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace rmanova::test_support
