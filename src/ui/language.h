// The window's language: Japanese (its texts as written) or English (their translations,
// compiled into the program). The choice is the user's, kept in their settings, and takes
// effect at once: every open window and dialog gets QEvent::LanguageChange and says its texts
// again. Qt's own texts (the standard dialogs' buttons) follow it. The results (the analysis
// window's tables, sentences and plots) are in the window's language unless chosen apart.
#pragma once

#include "language/bilingual.h"

#include <QString>

#include <exception>

namespace rmanova {

/// The language the window's texts are shown in now; Japanese until another is chosen.
Language windowLanguage();

/// Shows every window in `language` from now on and remembers it for the next start. Every
/// open window has had its LanguageChange event when this returns.
void setWindowLanguage(Language language);

/// Shows every window in `language` from now on, remembering nothing (the start-up's
/// Japanese, a test's choice).
void useWindowLanguage(Language language);

/// Applies the languages remembered from the last run (Japanese at the first start). Until
/// then the window is Japanese and the results follow it, whatever the settings hold.
void applyRememberedLanguage();

/// The language of the results as chosen in the analysis window, in this order of its list.
enum class ResultsLanguage { FollowWindow, Japanese, English };

ResultsLanguage resultsLanguageChoice();
/// Remembers the choice for the next start; the analysis window recomputes in it.
void setResultsLanguageChoice(ResultsLanguage choice);
/// The language the results are made in: the choice, or the window's.
Language resultsLanguage();

/// A word of the core in the window's language.
inline QString inWindowLanguage(const Word &word) {
    return QString::fromUtf8(word.in(windowLanguage()));
}

/// A failure's message in the window's language (a message the core gives in both
/// languages; another exception's own text).
QString failureText(const std::exception &error);

} // namespace rmanova
