/*
 * Decides which kind of picture a file name and dialog choice mean, and writes pictures through
 * QSaveFile. Both savers open the file, produce the picture and commit last; an exception before
 * the commit leaves a file already under that name as it was. The filter list and PictureKind must
 * keep the same order, since an index into one is cast to the other.
 */
#include "ui/picture_file.h"

#include "platform/file_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cmath>
#include <stdexcept>

namespace rmanova {
namespace {

constexpr double kMmPerInch = 25.4;

[[noreturn]] void cannotWrite(const QString &path, const QString &why) {
    const std::string reason = why.toStdString(); // Qt's words, the same in both languages
    throw TranslatedError<std::runtime_error>(
        fileErrorMessage(path.toStdString(), file_words::kCannotWrite, Message(reason, reason)));
}

// Opens `path` to be written whole or not at all.
void open(QSaveFile &file, const QString &path) {
    if (!file.open(QIODevice::WriteOnly)) {
        cannotWrite(path, file.errorString());
    }
}

void commit(QSaveFile &file, const QString &path, bool drawn) {
    // A failed drawing skips file.commit(), so the unfinished output never replaces the target.
    if (!drawn || !file.commit()) {
        cannotWrite(path, file.errorString());
    }
}

} // namespace

// 85 / 25.4 * 300 is about 1003.94; truncating instead of rounding would give 1003.
int printWidth() { return static_cast<int>(std::lround(kPrintWidthMm / kMmPerInch * kPrintDpi)); }

QStringList pictureNameFilters() {
    return {
        QCoreApplication::translate("rmanova::PictureFile", "PNG 印刷用 (幅 %1 mm、%2 dpi) (*.png)")
            .arg(kPrintWidthMm)
            .arg(kPrintDpi),
        QCoreApplication::translate("rmanova::PictureFile", "PNG 画面の大きさ (*.png)"),
        QCoreApplication::translate("rmanova::PictureFile", "SVG 印刷用 (幅 %1 mm) (*.svg)")
            .arg(kPrintWidthMm)};
}

PictureKind pictureKind(const QString &path, const QString &filter) {
    const QStringList filters = pictureNameFilters();
    // -1 when the filter is not in the list, which includes one worded in another language than
    // the current one.
    const auto chosen = filters.indexOf(filter);
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        return PictureKind::Svg;
    }
    if (suffix.compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0) {
        // "a.PNG" with the SVG filter chosen gives PrintPng, since only the screen's filter asks
        // for the other size.
        return chosen == static_cast<qsizetype>(PictureKind::ScreenPng) ? PictureKind::ScreenPng
                                                                        : PictureKind::PrintPng;
    }
    return chosen < 0 ? PictureKind::PrintPng : static_cast<PictureKind>(chosen);
}

void savePng(const QImage &image, const QString &path, const QString &title) {
    QSaveFile file(path);
    open(file, path);
    QImageWriter writer(&file, "PNG");
    writer.setText(QStringLiteral("Title"), title);
    writer.setText(QStringLiteral("Software"), QCoreApplication::applicationName());
    const bool written = writer.write(image);
    commit(file, path, written);
}

void saveSvg(const QString &path, QSize size, int dpi, const QString &title,
             const std::function<void(QPainter &)> &draw) {
    QSaveFile file(path);
    open(file, path);
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    // Size and resolution together give the physical width: 1004 pixels at 300 dpi are 85 mm.
    generator.setResolution(dpi);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    {
        // The generator finishes the document when the painter ends, so this scope must close
        // before the commit.
        QPainter painter(&generator);
        draw(painter);
    }
    commit(file, path, true);
}

} // namespace rmanova
