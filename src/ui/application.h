// Application-wide set-up of the window: its title, fonts, Japanese dialog texts and the
// user's decimal symbol.
#pragma once

class QApplication;
class QLocale;
class QString;

namespace rmanova {

/// The window's font families, as Shift-JIS bytes; initialiseApplication() maps them to the
/// installed IPA faces.
inline constexpr const char *kFormFontFamily =
    "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"; // ＭＳ Ｐゴシック
inline constexpr const char *kGridFontFamily =
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"; // ＭＳ ゴシック

/// The application's title from the program file's name: the name up to its first full stop,
/// its first character kept and the rest in lower case ("RMANOVA.EXE" -> "Rmanova",
/// "rmanova" -> "rmanova").
QString titleFromProgramFile(const QString &fileName);

/// The decimal symbol that `locale` uses, or '.' when it is not a single ASCII character
/// (Arabic "٫", for instance); the calculate command reads numbers with it.
char decimalSymbolOf(const QLocale &locale);

/// Sets the title from the running program's file name, maps the fonts the window asks for
/// ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝") to the installed IPA faces, and loads
/// Qt's Japanese texts for dialogs and message boxes.
void initialiseApplication(QApplication &app);

/// The title set by initialiseApplication(): the caption of every message box.
QString applicationTitle();

} // namespace rmanova
