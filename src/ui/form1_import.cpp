// Data files into the worksheet: ファイルから取り込み… in the context menu, a data file dropped on
// the window or named on the command line. Each goes through the data file's dialog
// (import_dialog.h); the whole file is then read as the dialog's choices say and replaces the
// worksheet as a load does: on a thread of its own with a progress dialog that can cancel it
// (long_operation.h), all or nothing, one undo step.
#include "data_file/import.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/long_operation.h"
#include "ui/qt_text.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace rmanova {
namespace {

constexpr const char *kImportTitle = QT_TRANSLATE_NOOP("rmanova::TForm1", "ファイルから取り込み");

// The design a data file holds (its condition and group columns), as the window keeps it;
// none for a file without one.
std::shared_ptr<const design::Design> designOfFile(FileDesign &file) {
    if (file.empty()) {
        return nullptr;
    }
    auto d = std::make_shared<design::Design>();
    for (FileWithinFactor &f : file.within) {
        d->within.push_back({std::move(f.name), std::move(f.levels)});
    }
    for (FileBetweenFactor &f : file.between) {
        d->between.push_back({std::move(f.name), std::move(f.levels), std::move(f.levelOf), false});
    }
    return d;
}

} // namespace

void TForm1::chooseDataFile() {
    runCommand([this] {
        if (DataFileDialog.nameFilters.isEmpty()) {
            DataFileDialog.nameFilters = {tr("データファイル (*.csv *.tsv *.tab *.xlsx *.ods)"),
                                          QStringLiteral("CSV (*.csv)"),
                                          QStringLiteral("TSV (*.tsv *.tab)"),
                                          QStringLiteral("Excel (*.xlsx)"),
                                          QStringLiteral("OpenDocument (*.ods)"),
                                          tr("すべてのファイル (*)")};
            DataFileDialog.selectedNameFilter = DataFileDialog.nameFilters.front();
        }
        DataFileDialog.title = tr(kImportTitle);
        if (!dialogs_.execute(DataFileDialog, this)) {
            return; // dismissed: nothing is read
        }
        const QString fileName = DataFileDialog.fileName;
        if (!isDataFileName(fileName)) { // a worksheet file by its name: read as 読出 reads it
            OpenDialog1.fileName = fileName;
            loadFile(fileName);
            return;
        }
        importChosenFile(fileName);
    });
}

void TForm1::importFile(const QString &fileName) {
    runCommand([this, &fileName] { importChosenFile(fileName); });
}

void TForm1::importChosenFile(const QString &fileName) {
    const std::string path = localPath(fileName);
    DataFileOptions choices = rememberedImportChoices();
    choices.format = dataFileFormatOf(path);
    choices.decimalSeparator = decimalSymbol_;
    {
        // The dialog holds a text file's bytes for its preview: they go before the whole file
        // is read again.
        ImportDialog dialog(fileName, choices, this);
        if (!dialogs_.runImportDialog(dialog)) {
            return; // dismissed: nothing changes
        }
        choices = dialog.options();
    }
    rememberImportChoices(choices); // also when the file then fails: the user adjusts them
    DataFileDialog.fileName = fileName;
    // Read aside on the operation's thread; a cancel or a failure leaves the worksheet as it is.
    ImportedWorksheet imported;
    LongOperation operation(*this, dialogs_, tr("取り込んでいます…"),
                            LongOperation::Cancelling::Offered);
    operation.run([&](const Progress &progress) {
        imported = importDataFileWithWarnings(path, choices, progress);
    });
    replaceWorksheet(
        [&imported](Worksheet &sheet) {
            // The current cell stays where it was, inside the new table, as after a load.
            Worksheet &read = imported.worksheet;
            read.setSelection(std::min(sheet.Selection().Left, read.ColCount() - 1),
                              std::min(sheet.Selection().Top, read.RowCount() - 1));
            sheet = std::move(read);
        },
        QT_TRANSLATE_NOOP("rmanova::WorksheetChange", "取り込み"), std::move(imported.subjectIds),
        designOfFile(imported.design));
}

} // namespace rmanova
