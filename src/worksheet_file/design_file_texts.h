// Every text of the design file that a user reads, in both languages: why a design file cannot
// be read, does not fit its worksheet, or cannot be written. "%1", "%2", ... stand for the
// parts fillIn (language/bilingual.h) puts in, in the order of its list. A member of the file
// is named by its path in the file: worksheet.labels, within[1].levels[2].
#pragma once

#include "language/bilingual.h"

namespace rmanova::design_file_texts {

// What failed. %1 the design file, %2 the reason.
inline constexpr Word kCannotRead{"ファイル \"%1\" を計画ファイルとして読み込めません: %2",
                                  "Cannot read \"%1\" as a design file: %2"};
inline constexpr Word kDoesNotFit{"ファイル \"%1\" の計画はこのワークシートに合いません: %2",
                                  "The design in \"%1\" does not fit this worksheet: %2"};
inline constexpr Word kCannotSave{"ファイル \"%1\" に計画を保存できません: %2",
                                  "Cannot save the design to \"%1\": %2"};

// Why a design file cannot be read.
inline constexpr Word kNotJson{"JSON として正しくありません (%1 バイト目)",
                               "it is not valid JSON (at byte %1)"};
inline constexpr Word kJsonCutShort{"JSON が途中で終わっています", "the JSON ends too soon"};
inline constexpr Word kNotADesignFile{
    "rmanova の計画ファイルではありません (\"format\": \"rmanova-design\" がありません)",
    "it is no rmanova design file (it has no \"format\": \"rmanova-design\")"};
/// %1 the file's version, %2 the newest this program reads.
inline constexpr Word kNewerVersion{
    "版 %1 の計画ファイルで、この rmanova が読めるのは版 %2 までです",
    "it is a design file of version %1, and this rmanova reads versions up to %2"};
inline constexpr Word kBadVersion{"version が 1 以上の整数ではありません",
                                  "version is not an integer of 1 or more"};
/// %1 the member.
inline constexpr Word kMissingMember{"%1 がありません", "%1 is missing"};
inline constexpr Word kUnknownMember{"%1 は計画ファイルの項目ではありません",
                                     "%1 is no member of a design file"};
inline constexpr Word kRepeatedMember{"%1 が 2 回あります", "%1 is given twice"};
/// %1 the member, %2 one of the kinds below.
inline constexpr Word kWrongType{"%1 が%2ではありません", "%1 is not %2"};
inline constexpr Word kString{"文字列", "a string"};
inline constexpr Word kCount{" 0 以上の整数", "an integer of 0 or more"};
inline constexpr Word kBoolean{" true か false ", "true or false"};
inline constexpr Word kArray{"配列", "an array"};
inline constexpr Word kObject{"オブジェクト", "an object"};
/// %1 the member, %2 its value, %3 the largest.
inline constexpr Word kTooLargeNumber{"%1 の %2 が大きすぎます (%3 まで)",
                                      "%2 of %1 is too large (at most %3)"};
/// %1 the array, %2 the most elements.
inline constexpr Word kTooManyElements{"%1 の要素が多すぎます (%2 個まで)",
                                       "%1 has too many elements (at most %2)"};
inline constexpr Word kNoConditions{"worksheet.conditions が 0 です", "worksheet.conditions is 0"};
/// %1 the name recorded.
inline constexpr Word kNotAFileName{"worksheet.file の「%1」がファイルの名前ではありません",
                                    "“%1” of worksheet.file is not a file's name"};
/// %1 the labels, %2 the conditions.
inline constexpr Word kLabelCount{
    "worksheet.labels のラベルが %1 個で、条件の数 %2 と合いません",
    "worksheet.labels holds %1 {1|label|labels}, which does not match the %2 "
    "{2|condition|conditions}"};

// Why a design file does not fit the worksheet loaded beside it: the design file's first, then
// the worksheet's.
inline constexpr Word kOtherConditions{
    "条件が %1 のワークシートの計画で、ワークシートの条件は %2 です",
    "it is the design of a worksheet of %1 {1|condition|conditions}, and the worksheet has %2"};
inline constexpr Word kOtherSubjects{
    "被験者が %1 人のワークシートの計画で、ワークシートの被験者は %2 人です",
    "it is the design of a worksheet of %1 {1|subject|subjects}, and the worksheet has %2"};
/// %1 the condition, %2 its label in the design file, %3 in the worksheet.
inline constexpr Word kOtherLabel{
    "条件 %1 のラベルが「%2」のワークシートの計画で、ワークシートのラベルは「%3」です",
    "it is the design of a worksheet whose condition %1 is labelled “%2”, and the worksheet's "
    "label is “%3”"};

// Why a design cannot be saved.
/// %1 the file's size, %2 the limit, in bytes.
inline constexpr Word kTooLarge{"計画ファイルが大きすぎます (%1 バイト、%2 バイトまで)",
                                "the design file is too large (%1 bytes, at most %2)"};
/// %1 the worksheet file whose design file it is.
inline constexpr Word kOtherWorksheetsFile{
    "このファイルはワークシートのファイル \"%1\" の計画です (ワークシートのファイルを別の"
    "名前で保存すると、その計画ファイルに保存できます)",
    "it is the design file of the worksheet file \"%1\" (save the worksheet file under another "
    "name to keep its design beside it)"};
inline constexpr Word kNoDesignFileThere{
    "このファイルは rmanova の計画ファイルではないため、上書きしません",
    "it is no rmanova design file, and is not overwritten"};

// Said where a design file beside a worksheet file is another's and left unused.
/// %1 the design file, %2 the worksheet file it belongs to.
inline constexpr Word kOtherWorksheetsDesign{
    "計画ファイル \"%1\" はワークシートのファイル \"%2\" の計画なので使いません",
    "the design file \"%1\" belongs to the worksheet file \"%2\" and is not used"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kCannotRead,
    &kDoesNotFit,
    &kCannotSave,
    &kNotJson,
    &kJsonCutShort,
    &kNotADesignFile,
    &kNewerVersion,
    &kBadVersion,
    &kMissingMember,
    &kUnknownMember,
    &kRepeatedMember,
    &kWrongType,
    &kString,
    &kCount,
    &kBoolean,
    &kArray,
    &kObject,
    &kTooLargeNumber,
    &kTooManyElements,
    &kNoConditions,
    &kNotAFileName,
    &kLabelCount,
    &kOtherConditions,
    &kOtherSubjects,
    &kOtherLabel,
    &kTooLarge,
    &kOtherWorksheetsFile,
    &kNoDesignFileThere,
    &kOtherWorksheetsDesign,
};

} // namespace rmanova::design_file_texts
