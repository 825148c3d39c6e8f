#include "ui/application.h"

#include "ui/qt_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace rmanova {
namespace {

constexpr const char *kMincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"; // ＭＳ 明朝

} // namespace

QString titleFromProgramFile(const QString &fileName) {
    QString title = fileName.section(QLatin1Char('.'), 0, 0);
    if (title.size() > 1) {
        title = title.left(1) + title.mid(1).toLower();
    }
    return title;
}

char decimalSymbolOf(const QLocale &locale) {
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.';
}

void initialiseApplication(QApplication &app) {
    QGuiApplication::setApplicationDisplayName(
        titleFromProgramFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    // The window's faces come first; the IPA faces stand in for them where they are missing.
    QFont::insertSubstitutions(fromShiftJis(kFormFontFamily), {"IPAPGothic", "IPAGothic"});
    QFont::insertSubstitutions(fromShiftJis(kGridFontFamily), {"IPAGothic", "IPAPGothic"});
    QFont::insertSubstitutions(fromShiftJis(kMincho), {"IPAMincho", "IPAPMincho"});

    // Qt's own Japanese texts for the buttons of file dialogs and message boxes. Missing
    // translations leave the English texts; that is no reason to stop.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

QString applicationTitle() { return QGuiApplication::applicationDisplayName(); }

} // namespace rmanova
