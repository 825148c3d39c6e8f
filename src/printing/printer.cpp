// The print command on the default printer. Qt draws the document with the printer's own
// engine (its page size, printable area and resolution) into a spool file, and the file is
// handed to the CUPS queue here rather than by Qt, whose engine does not report a job the
// scheduler refused.
#include "printing/printer.h"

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

constexpr const char *kNoDefaultPrinter =
    "既定のプリンタが設定されていません: プリンタを既定に設定してから印刷してください";
constexpr const char *kJobTitle = ""; // the job carries no document name

std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

// Hands the finished document to the queue in one request: the job is created and its file
// sent, or the scheduler cancels it again.
void submitJob(const QString &queue, const QString &documentPath) {
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit(); // without "/instance"
    const QByteArray path = QFile::encodeName(documentPath);
    if (cupsPrintFile(name.constData(), path.constData(), kJobTitle, 0, nullptr) == 0) {
        throw std::runtime_error("プリンタ \"" + utf8(queue) +
                                 "\" に印刷データを送れません: " + cupsLastErrorString());
    }
}

} // namespace

void printListing(const Worksheet &sheet, const Progress &progress) {
    // Qt quietly takes the first queue, or a PDF file, when there is no default printer.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        throw std::runtime_error(kNoDefaultPrinter);
    }

    QTemporaryDir spool;
    if (!spool.isValid()) {
        throw std::runtime_error("印刷用の一時フォルダを作成できません: " +
                                 utf8(spool.errorString()));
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
