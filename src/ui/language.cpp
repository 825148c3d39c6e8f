/*
 * Holds the current window and results languages in one function-local object and mirrors the
 * user's choices in the settings. Each window language change passes through install(), which
 * swaps the application's translators and delivers the change events before it returns. The
 * setters update that object first and then write the settings; applyRememberedLanguage() reads
 * both choices back. Results that follow the window have their language worked out when asked for,
 * not stored.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

// The translations are compiled into this library, which the linker would leave out unless
// something names them.
static void initialiseTranslationResource() { Q_INIT_RESOURCE(translations); }

namespace rmanova {
namespace {

const QString kWindowKey = QStringLiteral("language/window");
const QString kResultsKey = QStringLiteral("language/results");

QSettings userSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("rmanova"),
                     QStringLiteral("rmanova"));
}

struct Translators {
    Language language = Language::Japanese;
    ResultsLanguage results = ResultsLanguage::FollowWindow;
    // False until the first install(), so that a first request for Japanese, already the default
    // value, still loads Qt's own texts.
    bool installed = false;
    QTranslator own;  // the window's texts; empty in Japanese, their source language
    QTranslator qtts; // Qt's own texts, for the standard dialogs' buttons
};

Translators &translators() {
    static Translators value;
    return value;
}

void install(Language language) {
    Translators &t = translators();
    if (t.installed && t.language == language) {
        return;
    }
    // Both come out before anything is loaded into them again; removing one that was never
    // installed does nothing.
    QCoreApplication::removeTranslator(&t.own);
    QCoreApplication::removeTranslator(&t.qtts);
    // Set before the windows get their events, so that a handler asking windowLanguage() hears the
    // new one.
    t.language = language;
    t.installed = true;
    // Missing translations of Qt's own leave its English texts; that is no reason to stop.
    const QLocale locale = language == Language::English
                               ? QLocale(QLocale::English)
                               : QLocale(QLocale::Japanese, QLocale::Japan);
    if (t.qtts.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&t.qtts);
    }
    if (language == Language::English) {
        initialiseTranslationResource();
        if (t.own.load(QStringLiteral(":/i18n/rmanova_en.qm"))) {
            // Qt searches the last installed translator first, so the window's texts win over
            // Qt's.
            QCoreApplication::installTranslator(&t.own);
        }
    }
    // Each window hears of the change now rather than at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

Language languageOfCode(const QString &code) {
    // A missing setting arrives as an empty string and so gives Japanese, as does an unknown code.
    return code == QLatin1String("en") ? Language::English : Language::Japanese;
}

} // namespace

Language windowLanguage() { return translators().language; }

void useWindowLanguage(Language language) { install(language); }

void setWindowLanguage(Language language) {
    install(language);
    // Written even when install() returned early, so a language set by useWindowLanguage() can
    // still be remembered.
    userSettings().setValue(kWindowKey, QString::fromLatin1(languageCode(language)));
}

void applyRememberedLanguage() {
    const QSettings settings = userSettings();
    const QString results = settings.value(kResultsKey).toString();
    // Goes before install(), whose events may make windows ask for the results' language.
    // "window", a missing value and an unknown one all mean FollowWindow.
    translators().results = results == QLatin1String("ja")   ? ResultsLanguage::Japanese
                            : results == QLatin1String("en") ? ResultsLanguage::English
                                                             : ResultsLanguage::FollowWindow;
    install(languageOfCode(settings.value(kWindowKey).toString()));
}

ResultsLanguage resultsLanguageChoice() { return translators().results; }

void setResultsLanguageChoice(ResultsLanguage choice) {
    translators().results = choice;
    const char *code = choice == ResultsLanguage::Japanese  ? "ja"
                       : choice == ResultsLanguage::English ? "en"
                                                            : "window";
    userSettings().setValue(kResultsKey, QString::fromLatin1(code));
}

Language resultsLanguage() {
    switch (resultsLanguageChoice()) {
    case ResultsLanguage::Japanese:
        return Language::Japanese;
    case ResultsLanguage::English:
        return Language::English;
    case ResultsLanguage::FollowWindow:
        break;
    }
    return windowLanguage();
}

QString failureText(const std::exception &error) {
    return QString::fromStdString(messageIn(error, windowLanguage()));
}

} // namespace rmanova
