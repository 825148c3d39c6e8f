/*
 * Builds the numbered captions by joining fixed Shift-JIS bytes to the number that integerField()
 * writes.
 */
#include "worksheet/captions.h"

#include "text/integer_field.h"

namespace rmanova {
namespace {

constexpr std::string_view kConditionPrefix = "\x8F\xF0\x8C\x8F\x20"; // 条件 (and a space)
constexpr std::string_view kSubjectSuffix = "\x94\xD4\x96\xDA";       // 番目

} // namespace

std::string conditionCaption(std::int32_t column) {
    std::string text(kConditionPrefix);
    text += integerField(column);
    return text;
}

std::string subjectCaption(std::int32_t row) {
    // Widened to 64 bits first, so subtracting 1 cannot overflow.
    std::string text = integerField(static_cast<std::int64_t>(row) - 1);
    text += kSubjectSuffix;
    return text;
}

} // namespace rmanova
