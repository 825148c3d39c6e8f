#include "ui/application.h"

#include "analysis/decimal_separator.h"
#include "printing/print_on_device.h"
#include "ui/language.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QString>
#include <QStringList>

// The icon's pictures are compiled into this library, which the linker would leave out
// unless something names them.
static void initialiseIconResource() { Q_INIT_RESOURCE(icons); }

namespace rmanova {
namespace {

// Kept here rather than as Qt's application display name, which Qt would append to every
// window caption ("Form1 — rmanova").
QString &title() {
    static QString value;
    return value;
}

} // namespace

QString titleFromProgramFile(const QString &fileName) {
    QString title = fileName.section(QLatin1Char('.'), 0, 0);
    if (title.size() > 1) {
        title = title.left(1) + title.mid(1).toLower();
    }
    return title;
}

char decimalSymbolOf(const QLocale &locale) {
    return localeDecimalSeparator(locale.decimalPoint().toStdU16String());
}

void initialiseApplication(QApplication &) {
    title() = titleFromProgramFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The window class on X11; on Wayland the desktop entry's name identifies the program.
    QCoreApplication::setApplicationName(title());
    QGuiApplication::setDesktopFileName(QStringLiteral(RMANOVA_APP_ID));

    initialiseIconResource();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/rmanova-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/rmanova-256.png"), QSize(256, 256));
    QApplication::setWindowIcon(icon);

    // The window's faces come first; the IPA faces stand in for them where they are missing.
    QFont::insertSubstitutions(QString::fromUtf8(kFormFontFamily), {"IPAPGothic", "IPAGothic"});
    QFont::insertSubstitutions(QString::fromUtf8(kGridFontFamily), {"IPAGothic", "IPAPGothic"});
    QFont::insertSubstitutions(QString::fromUtf8(kPrinterFontFamily),
                               {QString::fromUtf8(kFallbackFontFamily), "IPAPMincho"});

    // The window in Japanese, with Qt's own Japanese texts for the buttons of file dialogs and
    // message boxes; the user's own choice is applied by the program (main.cpp).
    useWindowLanguage(Language::Japanese);
}

QString applicationTitle() { return title(); }

} // namespace rmanova
