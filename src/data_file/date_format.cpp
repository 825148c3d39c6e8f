/*
 * Decides whether a spreadsheet number format shows a date or time, by built-in id or by scanning
 * the format code, and turns a serial number into ISO 8601 text. The functions share no state and
 * do not call one another's tests: dateSerialText converts whatever serial it is given, so the
 * format has to be judged beforehand. For example, 45306.5625 in the 1900 system becomes
 * "2024-01-15 13:30:00".
 */
#include "data_file/date_format.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace rmanova {
namespace {

constexpr double kLastSerial = 2958465; // 9999-12-31 in the 1900 system
constexpr int kSecondsPerDay = 86400;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "[h]", "[mm]", "[ss]": elapsed hours, minutes, seconds.
bool isElapsedTime(std::string_view bracketed) {
    if (bracketed.empty()) {
        return false;
    }
    const char first = lower(bracketed[0]);
    if (first != 'h' && first != 'm' && first != 's') {
        return false;
    }
    // One letter repeated throughout is required, so "hh" passes while "hm" or "Red" does not.
    for (const char c : bracketed) {
        if (lower(c) != first) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool isDateFormatCode(std::string_view code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        switch (c) {
        case ';':
            return false; // only the first section decides
        case '"': {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            i = close;
            continue;
        }
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is shown (or spaced or repeated), not read
            continue;
        case '[': {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            if (isElapsedTime(code.substr(i + 1, close - i - 1))) {
                return true;
            }
            i = close;
            continue;
        }
        default:
            break;
        }
        // General begins with the era letter g, so it has to be stepped over before the letter
        // test below. Adding 6 here and 1 in the loop passes its seven characters.
        if (lower(c) == 'g' && code.size() - i >= 7) {
            std::string word;
            for (std::size_t k = 0; k < 7; ++k) {
                word += lower(code[i + k]);
            }
            if (word == "general") {
                i += 6;
                continue;
            }
        }
        switch (lower(c)) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
        case 'g':
        case 'b':
            return true;
        default:
            break;
        }
    }
    return false;
}

std::string dateSerialText(double serial, bool date1904) {
    // Written as a negated range so that NaN, which fails both comparisons, also takes this branch
    // and never reaches the integer conversions.
    if (!(serial >= 0 && serial <= kLastSerial)) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", serial);
        return number;
    }
    auto days = static_cast<long>(std::floor(serial));
    auto seconds = std::lround((serial - static_cast<double>(days)) * kSecondsPerDay);
    // Rounding can fill the day: 1.999999 gives 86399.91 seconds, rounded to 86400. Without the
    // carry the time would read 24:00:00 on day 1 instead of midnight on day 2.
    if (seconds == kSecondsPerDay) {
        ++days;
        seconds = 0;
    }
    char time[48];
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    // Tested after the carry, so 0.5 gives "12:00:00", but 0.999999 has become day 1 and is
    // written as 1900-01-01.
    if (!date1904 && days == 0) {
        return time;
    }
    using namespace std::chrono;
    year_month_day date;
    if (date1904) {
        date = year_month_day{sys_days{year{1904} / January / 1} + std::chrono::days{days}};
    } else if (days == 60) {
        date = year{1900} / February / 29; // a day that never was, kept for compatibility
    } else {
        // The fictitious day 60 shifts the base by one: 59 counts from 1899-12-31 to 1900-02-28,
        // and 61 counts from 1899-12-30 to 1900-03-01.
        const sys_days base =
            days < 60 ? sys_days{year{1899} / December / 31} : sys_days{year{1899} / December / 30};
        date = year_month_day{base + std::chrono::days{days}};
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return seconds == 0 ? std::string(text) : std::string(text) + " " + time;
}

} // namespace rmanova
