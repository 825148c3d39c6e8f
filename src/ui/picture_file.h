// Saving a plot as a picture, in one of the kinds the plot's file dialog offers:
//
//   kind       size                                        written as
//   PrintPng   85 mm wide (a journal's column) at 300 dpi:  PNG, its resolution (pHYs) and
//              1004 pixels, the text 8 points high           title (tEXt) in the file
//   ScreenPng  the plot as shown, caption included           PNG at the screen's resolution
//   Svg        the print layout, as vectors                  SVG, 85 mm wide, titled
//
// The kind is the file name's when it ends in ".svg" or ".png" (any case: a ".png" takes the
// PNG size chosen, print unless the screen's), else the type chosen in the dialog. The file is
// written whole or not at all (QSaveFile).
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QPainter;

namespace rmanova {

enum class PictureKind { PrintPng, ScreenPng, Svg };

/// A print's width in millimetres, its resolution, and the size of its text in points.
inline constexpr double kPrintWidthMm = 85;
inline constexpr int kPrintDpi = 300;
inline constexpr double kPrintPointSize = 8;
/// The print's width in pixels at kPrintDpi: 1004.
int printWidth();

/// The file types of the plot's file dialog, in PictureKind's order: the first is proposed.
QStringList pictureNameFilters();
/// The kind a picture named `path` is saved as, with `filter` the type chosen in the dialog.
PictureKind pictureKind(const QString &path, const QString &filter);

/// Writes `image` to `path` as PNG, with `title` in its text. Throws std::runtime_error naming
/// the file when it cannot be written.
void savePng(const QImage &image, const QString &path, const QString &title);
/// Writes an SVG of `size` pixels at `dpi`, titled `title`, drawn by `draw`. Throws
/// std::runtime_error naming the file when it cannot be written.
void saveSvg(const QString &path, QSize size, int dpi, const QString &title,
             const std::function<void(QPainter &)> &draw);

} // namespace rmanova
