// Application-wide set-up of the window: its title, class and icon, fonts, Japanese dialog
// texts and the user's decimal symbol.
#pragma once

class QApplication;
class QLocale;
class QString;

namespace rmanova {

/// The window's font families; initialiseApplication() maps them to the installed IPA faces.
inline constexpr const char *kFormFontFamily = "ＭＳ Ｐゴシック"; // full-width ＭＳ and Ｐ
inline constexpr const char *kGridFontFamily = "ＭＳ ゴシック";

/// The application's title from the program file's name: the name up to its first full stop,
/// its first character kept and the rest in lower case ("RMANOVA.EXE" -> "Rmanova",
/// "rmanova" -> "rmanova").
QString titleFromProgramFile(const QString &fileName);

/// The decimal symbol that `locale` uses, or '.' when it is not a single ASCII character
/// (Arabic "٫", for instance); the calculate command reads numbers with it. The rule is
/// localeDecimalSeparator's (analysis/decimal_separator.h), which the command line uses too.
char decimalSymbolOf(const QLocale &locale);

/// Sets the title from the running program's file name and makes it the window class (the
/// name the desktop shows for the program), sets the program's icon, maps the fonts the
/// window asks for ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝") to the installed IPA faces,
/// and shows the window in Japanese, with Qt's Japanese texts for dialogs and message boxes. Window
/// captions stay exactly as each window sets them: the title is not appended to them.
void initialiseApplication(QApplication &app);

/// The title set by initialiseApplication(): the caption of every message box.
QString applicationTitle();

} // namespace rmanova
