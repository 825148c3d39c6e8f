// Each subject's group from a short pattern, as a user writes it for a between-subject factor:
//   "1-8: A, 9-16: B"          subjects 1 to 8 in A, 9 to 16 in B
//   "1-5: 統制、6-10: 訓練"     the same with Japanese separators
//   "1: x; 2-3: y"             a single subject, and ';' between the parts
// Parts are separated by ',', '、', ';' or a line break; a part is a subject or a range of
// subjects (from 1; '-', '–', '~' or '〜' between its ends), a colon (':' or '：') and the
// group's label. Blanks around the numbers and the label are left out. A subject the pattern
// does not name keeps no label. Refused, naming the part (group_pattern_words below): a part
// without a colon or a label, a number that is none, a range whose end comes before its start,
// a subject beyond the data's, a subject named twice.
#pragma once

#include "language/bilingual.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova::design {

/// A pattern that cannot be read; the message names the part and the reason.
class GroupPatternError : public TranslatedError<std::invalid_argument> {
public:
    using TranslatedError::TranslatedError;
};

/// Each of `subjects` subjects' label (UTF-8) by `pattern` (UTF-8), "" for a subject it does
/// not name. Throws GroupPatternError.
std::vector<std::string> parseGroupPattern(std::string_view pattern, std::int32_t subjects);

namespace group_pattern_words {

inline constexpr Word kNoColon{"「%1」に「:」がありません (例: 1-8: A)",
                               "“%1” has no “:” (for example 1-8: A)"};
inline constexpr Word kNoLabel{"「%1」に群の名前がありません", "“%1” names no group"};
inline constexpr Word kNotASubject{"「%1」の「%2」は被験者の番号ではありません",
                                   "“%2” in “%1” is not a subject's number"};
inline constexpr Word kReversedRange{"「%1」の範囲は終わりが始めより前です",
                                     "the range in “%1” ends before it starts"};
inline constexpr Word kBeyondSubjects{
    "「%1」の被験者 %2 はいません (被験者は %3 人)",
    "there is no subject %2 in “%1” (the data have %3 {3|subject|subjects})"};
inline constexpr Word kTwice{"被験者 %1 が 2 回指定されています (「%2」)",
                             "subject %1 is given twice (“%2”)"};

inline constexpr const Word *kAllWords[] = {&kNoColon,       &kNoLabel,        &kNotASubject,
                                            &kReversedRange, &kBeyondSubjects, &kTwice};

} // namespace group_pattern_words

} // namespace rmanova::design
