// The print command on the default printer. Qt draws the document with the printer's own
// engine (its page size, printable area and resolution) into a spool file, and the file is
// handed to the CUPS queue here rather than by Qt, whose engine does not report a job the
// scheduler refused.
#include "printing/printer.h"

#include "language/bilingual.h"
#include "printing/print_on_device.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <stdexcept>
#include <string>

namespace rmanova {
namespace {

constexpr Word kNoDefaultPrinter{
    "既定のプリンタが設定されていません: プリンタを既定に設定してから印刷してください",
    "No default printer is set: set a printer as the default, then print"};
constexpr const char *kJobTitle = ""; // the job carries no document name

std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

// Hands the finished document to the queue in one request: the job is created and its file
// sent, or the scheduler cancels it again.
void submitJob(const QString &queue, const QString &documentPath) {
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit(); // without "/instance"
    const QByteArray path = QFile::encodeName(documentPath);
    if (cupsPrintFile(name.constData(), path.constData(), kJobTitle, 0, nullptr) == 0) {
        const std::string reason = cupsLastErrorString(); // CUPS's words, in both languages
        throw TranslatedError<std::runtime_error>(
            Message("プリンタ \"" + utf8(queue) + "\" に印刷データを送れません: " + reason,
                    "Cannot send the print job to printer \"" + utf8(queue) + "\": " + reason));
    }
}

} // namespace

void printListing(const Worksheet &sheet, const Progress &progress) {
    // Qt quietly takes the first queue, or a PDF file, when there is no default printer.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        throw TranslatedError<std::runtime_error>(Message(kNoDefaultPrinter));
    }

    QTemporaryDir spool;
    if (!spool.isValid()) {
        const std::string reason = utf8(spool.errorString()); // Qt's words, in both languages
        throw TranslatedError<std::runtime_error>(
            Message("印刷用の一時フォルダを作成できません: " + reason,
                    "Cannot create the temporary folder for printing: " + reason));
    }
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    printer.setDocName(QString());
    // A file name without the ".pdf" suffix keeps the printer's engine and its settings; the
    // engine then writes the document to the file instead of sending it.
    printer.setOutputFileName(spool.filePath(QStringLiteral("listing")));
    printListingOn(sheet, printer, progress);
    reportProgress(progress, 1.0); // the last chance to stop: nothing is sent yet
    submitJob(defaultPrinter.printerName(), printer.outputFileName());
}

} // namespace rmanova
