// The caption texts of the worksheet, as Shift-JIS bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rmanova {

inline constexpr std::string_view kLabelRowCaption = "\x83\x89\x83\x78\x83\x8B"; // ラベル
/// The start-up caption of condition 1, with a full-width digit one: 条件 １
inline constexpr std::string_view kStartupConditionCaption = "\x8F\xF0\x8C\x8F\x20\x82\x50";
/// The start-up label of condition 1, with a full-width digit one: ラベル１
inline constexpr std::string_view kStartupLabel = "\x83\x89\x83\x78\x83\x8B\x82\x50";

/// The caption of condition column c: "条件 " and c in ASCII digits (column 12 -> 条件 12).
std::string conditionCaption(std::int32_t column);
/// The caption of data row r: r - 1 in ASCII digits and "番目" (row 2 -> 1番目).
std::string subjectCaption(std::int32_t row);

} // namespace rmanova
