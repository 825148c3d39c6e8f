// Saving a plot widget as a picture: SVG for a name ending in ".svg" (any case), PNG for any
// other name. The picture is the widget as shown, caption included; the file is written whole
// or not at all (QSaveFile).
#pragma once

class QString;
class QWidget;

namespace rmanova {

/// Saves `widget` to `path`, titled `title` in an SVG. Throws std::runtime_error naming the
/// file when it cannot be written.
void savePicture(QWidget &widget, const QString &path, const QString &title);

} // namespace rmanova
