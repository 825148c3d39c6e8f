/*
 * Turns Shift-JIS into a QString by way of UTF-8, and a QString path into encoded bytes.
 */
#include "ui/qt_text.h"

#include "text/shift_jis.h"

#include <QFile>

namespace rmanova {

QString fromShiftJis(std::string_view shiftJis) {
    return QString::fromStdString(shiftJisToUtf8(shiftJis));
}

std::string localPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace rmanova
