// Telling dates from numbers in a spreadsheet, and writing a date serial number as a date.
//
// A spreadsheet stores a date as a number of days (the serial number) and shows it as a date
// through the cell's number format. A format is a date or time format when it is one of the
// built-in ones (14-22, 45-47, and the East Asian 27-36 and 50-58), or when its first section,
// without its quoted texts ("..."), escaped characters (\x), spacing and fill (_x, *x) and
// bracketed parts ([Red], [$-411]; but [h], [mm], [ss] are elapsed time), holds one of the date
// and time letters d m y h s, or g and b (eras), in either case, the word General aside:
//   "yyyy/mm/dd" "h:mm AM/PM" "[h]:mm" "ggge\"年\"m\"月\"d\"日\""      dates or times
//   "0.00" "#,##0" "0.00E+00" "General" "\"d\"0" "[Red]0.0" "@"        not
#pragma once

#include <string>
#include <string_view>

namespace rmanova {

/// Whether the built-in number format `id` shows a date or a time.
bool isBuiltInDateFormat(int id);

/// Whether the number format `code` shows a date or a time.
bool isDateFormatCode(std::string_view code);

/// The date and time of a serial number as ISO 8601 text: "2024-01-15", "2024-01-15 13:30:00",
/// or "13:30:00" for a time alone (below 1 in the 1900 system). The 1900 system counts
/// 1900-01-01 as 1 and keeps its fictitious 1900-02-29 (60); the 1904 system counts
/// 1904-01-01 as 0. Seconds are rounded. A serial outside 0 .. 2958465 (9999-12-31), or not
/// a number, is written as the number itself.
std::string dateSerialText(double serial, bool date1904);

} // namespace rmanova
