// Conversions between the worksheet's Shift-JIS bytes and Qt's strings.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace rmanova {

/// Shift-JIS bytes as a QString; bytes that are not valid Shift-JIS show as U+FFFD.
QString fromShiftJis(std::string_view shiftJis);

/// A path from a file dialog in the form the C++ file functions take (the file system's
/// encoding, UTF-8 here).
std::string localPath(const QString &path);

} // namespace rmanova
