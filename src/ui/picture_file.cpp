#include "ui/picture_file.h"

#include "platform/file_error.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QString>
#include <QSvgGenerator>
#include <QWidget>

#include <stdexcept>

namespace rmanova {
namespace {

[[noreturn]] void cannotWrite(const QString &path, const QString &why) {
    const std::string reason = why.toStdString(); // Qt's words, the same in both languages
    throw std::runtime_error(
        fileErrorMessage(path.toStdString(), file_words::kCannotWrite, Message(reason, reason)).ja);
}

} // namespace

void savePicture(QWidget &widget, const QString &path, const QString &title) {
    const bool svg =
        QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        cannotWrite(path, file.errorString());
    }
    bool drawn = true;
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(widget.size());
        generator.setViewBox(widget.rect());
        generator.setTitle(title);
        QPainter painter(&generator);
        widget.render(&painter);
    } else {
        drawn = widget.grab().save(&file, "PNG");
    }
    if (!drawn || !file.commit()) {
        cannotWrite(path, file.errorString());
    }
}

} // namespace rmanova
