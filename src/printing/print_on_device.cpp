#include "printing/print_on_device.h"

#include "language/bilingual.h"
#include "printing/listing.h"
#include "printing/page_layout.h"
#include "text/shift_jis.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {
namespace {

constexpr double kPointsPerInch = 72.0;
// Lines drawn between two reports of progress.
constexpr std::size_t kPiecesPerReport = 4096;

std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

// Names the output in messages: the queue, or the file when printing to one.
Message targetName(const QPrinter &printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const std::string name = "\"" + utf8(printer.outputFileName()) + "\"";
        return {"ファイル " + name, "file " + name};
    }
    const std::string name = "\"" + utf8(printer.printerName()) + "\"";
    return {"プリンタ " + name, "printer " + name};
}

// "印刷を開始できません" on the printer or the file, in both languages.
[[noreturn]] void cannot(const QPrinter &printer, const char *japanese, const char *english) {
    const Message target = targetName(printer);
    throw TranslatedError<std::runtime_error>(
        Message(target.ja + " で" + japanese, std::string(english) + " on " + target.en));
}

// "ＭＳ 明朝" first, IPA Mincho when it is missing; the character height is 16/72 inch in
// device units, rounded (67 at 300 dpi). No kerning, so a line is as wide as its characters.
QFont printerFont(const QPrinter &printer) {
    QFont font;
    font.setFamilies(
        {QString::fromUtf8(kPrinterFontFamily), QString::fromUtf8(kFallbackFontFamily)});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(
        static_cast<int>(std::lround(kPrinterFontPoints * printer.logicalDpiY() / kPointsPerInch)));
    font.setKerning(false);
    return font;
}

// Character widths by Shift-JIS code, measured once each: a listing of a million cells has
// few distinct characters.
class CharWidthCache {
public:
    explicit CharWidthCache(const QFontMetricsF &metrics)
        : metrics_(metrics), widths_(0x10000, -1) {}

    int operator()(std::string_view sjisChar) {
        unsigned code = static_cast<unsigned char>(sjisChar[0]);
        if (sjisChar.size() == 2) {
            code = code << 8 | static_cast<unsigned char>(sjisChar[1]);
        }
        int &width = widths_[code];
        if (width < 0) {
            const QString text = QString::fromStdString(shiftJisToUtf8(sjisChar));
            width = static_cast<int>(std::ceil(metrics_.horizontalAdvance(text)));
        }
        return width;
    }

private:
    const QFontMetricsF &metrics_;
    std::vector<int> widths_; // -1: not measured yet
};

// Ends the document on every path: a document left by an exception is aborted, so no job
// is left half-open.
class PrintSession {
public:
    PrintSession(QPrinter &printer) : printer_(printer) {
        if (!painter_.begin(&printer_)) {
            cannot(printer_, "印刷を開始できません", "Cannot start printing");
        }
    }
    ~PrintSession() {
        if (painter_.isActive()) {
            printer_.abort();
            painter_.end();
        }
    }
    PrintSession(const PrintSession &) = delete;
    PrintSession &operator=(const PrintSession &) = delete;

    QPainter &painter() { return painter_; }

    void newPage() {
        if (!printer_.newPage()) {
            cannot(printer_, "改ページできません", "Cannot start a new page");
        }
    }

    void finish() {
        const bool ended = painter_.end();
        if (!ended || printer_.printerState() == QPrinter::Error ||
            printer_.printerState() == QPrinter::Aborted) {
            cannot(printer_, "印刷を終了できません", "Cannot finish printing");
        }
    }

private:
    QPrinter &printer_;
    QPainter painter_;
};

} // namespace

void printListingOn(const Worksheet &sheet, QPrinter &printer, const Progress &progress) {
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("printListingOn needs a QGuiApplication");
    }
    const std::vector<std::string> lines = listingLines(sheet);

    PrintSession session(printer);
    QPainter &painter = session.painter();
    painter.setFont(printerFont(printer));
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font(), &printer);

    const DeviceMetrics device{static_cast<int>(std::ceil(metrics.height())), printer.width(),
                               printer.height()};
    CharWidthCache widths(metrics);
    const PageLayout layout =
        layOutPages(lines, device, [&widths](std::string_view c) { return widths(c); });

    int page = 0;
    const auto pieces = static_cast<double>(layout.pieces.size());
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        if (i % kPiecesPerReport == 0) {
            reportProgress(progress, static_cast<double>(i) / pieces);
        }
        const PlacedText &piece = layout.pieces[i];
        for (; page < piece.page; ++page) {
            session.newPage();
        }
        const std::string_view bytes =
            std::string_view(lines[piece.line]).substr(piece.begin, piece.end - piece.begin);
        const qreal baseline = static_cast<qreal>(piece.y) + metrics.ascent();
        painter.drawText(QPointF(0, baseline), QString::fromStdString(shiftJisToUtf8(bytes)));
    }
    session.finish();
}

} // namespace rmanova
