// Every text of the design file that a user reads: why a design file cannot be read, does not
// fit its worksheet, or cannot be written. "%1", "%2", ... stand for the parts fill()
// (statistics/design/design_texts.h) puts in, in the order of its list. A member of the file is
// named by its path in the file: worksheet.labels, within[1].levels[2].
#pragma once

namespace rmanova::design_file_texts {

// What failed, after the file's name: ファイル "data.rmanova-design.json" <action>: <reason>.
inline constexpr const char *kCannotRead = "を計画ファイルとして読み込めません";
inline constexpr const char *kDoesNotFit = "の計画はこのワークシートに合いません";
inline constexpr const char *kCannotSave = "に計画を保存できません";
inline constexpr const char *kCannotRemove = "を削除できません";

// Why a design file cannot be read.
inline constexpr const char *kNotJson = "JSON として正しくありません (%1 バイト目)";
inline constexpr const char *kJsonCutShort = "JSON が途中で終わっています";
inline constexpr const char *kNotADesignFile =
    "rmanova の計画ファイルではありません (\"format\": \"rmanova-design\" がありません)";
inline constexpr const char *kNewerVersion =
    "版 %1 の計画ファイルで、この rmanova が読めるのは版 %2 までです";
inline constexpr const char *kBadVersion = "version が 1 以上の整数ではありません";
inline constexpr const char *kMissingMember = "%1 がありません";
inline constexpr const char *kUnknownMember = "%1 は計画ファイルの項目ではありません";
inline constexpr const char *kRepeatedMember = "%1 が 2 回あります";
/// %1 the member, %2 one of the kinds below.
inline constexpr const char *kWrongType = "%1 が%2ではありません";
inline constexpr const char *kString = "文字列";
inline constexpr const char *kCount = " 0 以上の整数";
inline constexpr const char *kBoolean = " true か false ";
inline constexpr const char *kArray = "配列";
inline constexpr const char *kObject = "オブジェクト";
inline constexpr const char *kTooLargeNumber = "%1 の %2 が大きすぎます (%3 まで)";
inline constexpr const char *kTooManyElements = "%1 の要素が多すぎます (%2 個まで)";
inline constexpr const char *kNoConditions = "worksheet.conditions が 0 です";
inline constexpr const char *kNotAFileName =
    "worksheet.file の「%1」がファイルの名前ではありません";
inline constexpr const char *kLabelCount =
    "worksheet.labels のラベルが %1 個で、条件の数 %2 と合いません";

// Why a design file does not fit the worksheet loaded beside it.
inline constexpr const char *kOtherConditions =
    "条件が %1 のワークシートの計画で、ワークシートの条件は %2 です";
inline constexpr const char *kOtherSubjects =
    "被験者が %1 人のワークシートの計画で、ワークシートの被験者は %2 人です";
inline constexpr const char *kOtherLabel =
    "条件 %1 のラベルが「%2」のワークシートの計画で、ワークシートのラベルは「%3」です";

// Why a design cannot be saved.
inline constexpr const char *kTooLarge = "計画ファイルが大きすぎます (%1 バイト、%2 バイトまで)";
inline constexpr const char *kOtherWorksheetsFile =
    "このファイルはワークシートのファイル \"%1\" の計画です (ワークシートのファイルを別の"
    "名前で保存すると、その計画ファイルに保存できます)";
inline constexpr const char *kNoDesignFileThere =
    "このファイルは rmanova の計画ファイルではないため、上書きしません";

// Said where a design file beside a worksheet file is another's and left unused.
/// %1 the design file, %2 the worksheet file it belongs to.
inline constexpr const char *kOtherWorksheetsDesign =
    "計画ファイル \"%1\" はワークシートのファイル \"%2\" の計画なので使いません";

} // namespace rmanova::design_file_texts
