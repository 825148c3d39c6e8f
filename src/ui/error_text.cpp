#include "ui/error_text.h"

#include <QList>
#include <QString>

namespace rmanova {

QString withFullStop(const QString &description) {
    if (description.isEmpty()) {
        return description;
    }
    // Compare code points, so a character outside the BMP counts once and sorts high.
    const auto codePoints = description.toUcs4();
    if (codePoints.back() > U'.') {
        return description + QLatin1Char('.');
    }
    return description;
}

} // namespace rmanova
