/*
 * Shows the program's dialogs modally: exec() blocks until the user closes the dialog, and
 * acceptance is returned as true. The file dialog takes its settings from a FileDialog, which also
 * carries the answer back. The base class's import and design dialogs answer as if cancelled,
 * without showing anything.
 */
#include "ui/dialogs.h"

#include "ui/design_dialog.h"
#include "ui/import_dialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace rmanova {

bool ModalDialogs::execute(FileDialog &dialog, QWidget *parent) {
    QFileDialog fileDialog(parent, dialog.title);
    fileDialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    fileDialog.setAcceptMode(dialog.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    fileDialog.setFileMode(QFileDialog::AnyFile); // the file need not exist
    fileDialog.setSizeGripEnabled(true);
    if (!dialog.nameFilters.isEmpty()) {
        // A name typed without an extension takes the chosen type's first one.
        auto takeSuffix = [&fileDialog](const QString &filter) {
            // Takes the text after the first "*.": a filter "Data (*.csv *.txt)" gives "csv". One
            // with no "*." gives an empty suffix, and then nothing is appended.
            static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.([^ )]+)"));
            fileDialog.setDefaultSuffix(firstSuffix.match(filter).captured(1));
        };
        fileDialog.setNameFilters(dialog.nameFilters);
        fileDialog.selectNameFilter(dialog.selectedNameFilter);
        // Called once by hand, because filterSelected is emitted when the user picks a filter, not
        // for the one set here.
        takeSuffix(fileDialog.selectedNameFilter());
        QObject::connect(&fileDialog, &QFileDialog::filterSelected, &fileDialog, takeSuffix);
    }
    if (!dialog.fileName.isEmpty()) {
        fileDialog.selectFile(dialog.fileName);
    }
    if (fileDialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = fileDialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    // The answer is written after acceptance only, so a cancelled dialog leaves the caller's name
    // and filter unchanged.
    dialog.fileName = chosen.front();
    dialog.selectedNameFilter = fileDialog.selectedNameFilter();
    return true;
}

void ModalDialogs::showMessage(const QString &caption, const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}

void ModalDialogs::showError(const QString &caption, const QString &text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.exec();
}

bool Dialogs::runImportDialog(ImportDialog &) { return false; }

bool ModalDialogs::runImportDialog(ImportDialog &dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool Dialogs::runDesignDialog(DesignDialog &) { return false; }

bool ModalDialogs::runDesignDialog(DesignDialog &dialog) {
    return dialog.exec() == QDialog::Accepted;
}

} // namespace rmanova
