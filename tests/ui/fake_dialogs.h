// Dialogs for the window's tests: records every file dialog, message and progress dialog the
// window runs, and answers them as the test says, so that nothing blocks.
#pragma once

#include "ui/design_dialog.h"
#include "ui/dialogs.h"
#include "ui/import_dialog.h"

#include <QDialogButtonBox>
#include <QList>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

namespace rmanova::test_support {

class FakeDialogs final : public Dialogs {
public:
    struct FileCall {
        FileDialog::Kind kind;
        QString title;
        QString proposed;
    };
    QList<FileCall> fileCalls;
    QStringList messages;
    QStringList errors;
    QStringList captions; ///< of the messages and errors, in order
    /// The file dialogs' answer; none: the user dismisses them.
    std::optional<QString> answer;
    std::optional<QString> filter; ///< the file type chosen; none: the one proposed
    /// Answers the data file's dialog as a user would: sets its controls, true for 取り込み,
    /// which is then pressed (and does nothing while it is disabled).
    std::function<bool(ImportDialog &)> importAnswer;
    int importDialogs = 0;
    /// Answers the design dialog (計画…) the same way: sets its controls, true for OK, which is
    /// then pressed (and does nothing while it is disabled).
    std::function<bool(DesignDialog &)> designAnswer;
    int designDialogs = 0;
    QString cancelAt;          ///< the progress dialog's text at which Cancel is pressed
    /// The progress dialog's text at which Cancel is pressed once its bar has moved, in the
    /// middle of the work: at the first value between its minimum and its maximum.
    QString cancelMovingAt;
    int cancelledAtValue = -1; ///< the bar's value when it was pressed there
    QStringList progressTexts; ///< every step's progress dialog text
    Qt::WindowModality modality = Qt::NonModal;

    bool execute(FileDialog &dialog, QWidget *) override {
        fileCalls.append({dialog.kind, dialog.title, dialog.fileName});
        if (!answer) {
            return false;
        }
        dialog.fileName = *answer;
        if (filter) {
            dialog.selectedNameFilter = *filter;
        }
        return true;
    }
    void showMessage(const QString &caption, const QString &text) override {
        captions.append(caption);
        messages.append(text);
    }
    void showError(const QString &caption, const QString &text) override {
        captions.append(caption);
        errors.append(text);
    }
    void progressStarted(QProgressDialog &progress) override {
        progressTexts.append(progress.labelText());
        modality = progress.windowModality();
        if (!cancelAt.isEmpty() && progress.labelText() == cancelAt) {
            QPushButton *cancel = progress.findChild<QPushButton *>();
            QVERIFY(cancel);
            cancel->click();
        }
        if (!cancelMovingAt.isEmpty() && progress.labelText() == cancelMovingAt) {
            QPushButton *cancel = progress.findChild<QPushButton *>();
            auto *bar = progress.findChild<QProgressBar *>();
            QVERIFY(cancel && bar);
            QObject::connect(bar, &QProgressBar::valueChanged, cancel, [this, bar, cancel](int v) {
                if (cancelledAtValue < 0 && v > bar->minimum() && v < bar->maximum()) {
                    cancelledAtValue = v;
                    cancel->click();
                }
            });
        }
    }
    bool runImportDialog(ImportDialog &dialog) override {
        ++importDialogs;
        if (!importAnswer || !importAnswer(dialog)) {
            return false;
        }
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
        return dialog.result() == QDialog::Accepted;
    }
    bool runDesignDialog(DesignDialog &dialog) override {
        ++designDialogs;
        if (!designAnswer || !designAnswer(dialog)) {
            return false;
        }
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
        return dialog.result() == QDialog::Accepted;
    }
};

} // namespace rmanova::test_support
