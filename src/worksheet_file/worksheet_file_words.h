// The messages of the worksheet file in both languages: why a file cannot be loaded and why a
// worksheet cannot be saved. Each follows the file's name and the action (platform/file_error.h):
//   ファイル "a.txt" を読み込めません: 2 行目の "x" は整数ではありません
//   Cannot read "a.txt": "x" on line 2 is not an integer
#pragma once

#include "language/bilingual.h"

namespace rmanova::worksheet_file_words {

/// %1 the condition (for saving).
inline constexpr Word kLabelNotStorable{"条件 %1 のラベルに改行か Ctrl-Z が含まれています",
                                        "the label of condition %1 holds a line break or Ctrl-Z"};
/// %1 the condition, %2 the subject.
inline constexpr Word kValueNotStorable{"条件 %1 の %2番目の値に改行か Ctrl-Z が含まれています",
                                        "value %2 of condition %1 holds a line break or Ctrl-Z"};
/// %1 the line, %2 the count as read.
inline constexpr Word kTooFewConditions{"%1 行目の %2 では条件の数が 1 未満になります",
                                        "%2 on line %1 makes fewer than 1 condition"};
inline constexpr Word kNegativeSubjects{"%1 行目の %2 では被験者の数が負になります",
                                        "%2 on line %1 makes the number of subjects negative"};
/// %1 columns, %2 rows, %3 their product, %4 the limit.
inline constexpr Word kTableTooLarge{
    "表が大きすぎます: %1 列 × %2 行 = %3 セル (上限 %4 セル)",
    "the table is too large: %1 {1|column|columns} × %2 {2|row|rows} = %3 cells (at most %4 "
    "cells)"};
/// %1 the line, %2 the count's first bytes, %3 the most bytes read.
inline constexpr Word kCountTooLong{
    "%1 行目の \"%2…\" は長すぎて整数として読めません (%3 バイトまで)",
    "\"%2…\" on line %1 is too long to read as an integer (at most %3 bytes)"};
/// %1 the line, %2 the count as written.
inline constexpr Word kNotAnInteger{"%1 行目の \"%2\" は整数ではありません",
                                    "\"%2\" on line %1 is not an integer"};
inline constexpr Word kCountOutOfRange{"%1 行目の \"%2\" は 32 ビットの整数に収まりません",
                                       "\"%2\" on line %1 does not fit in a 32-bit integer"};
/// %1 the line.
inline constexpr Word kNoCount{"%1 行目の \"\" は読めません", "line %1 holds no count"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kLabelNotStorable, &kValueNotStorable, &kTooFewConditions, &kNegativeSubjects, &kTableTooLarge,
    &kCountTooLong,     &kNotAnInteger,     &kCountOutOfRange,  &kNoCount,
};

} // namespace rmanova::worksheet_file_words
