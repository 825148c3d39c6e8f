#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace rmanova {

bool ModalDialogs::execute(FileDialog &dialog, QWidget *parent) {
    QFileDialog fileDialog(parent, dialog.title);
    fileDialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    fileDialog.setAcceptMode(dialog.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    fileDialog.setFileMode(QFileDialog::AnyFile); // the file need not exist
    fileDialog.setSizeGripEnabled(true);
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
    dialog.fileName = chosen.front();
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

} // namespace rmanova
