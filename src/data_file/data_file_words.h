// The messages of data files in both languages: where in the file, and why it cannot be read
// or arranged into a worksheet. Each follows the file's name and the action
// (platform/file_error.h), and where it names a cell, the place:
//   ファイル "d.csv" を読み込めません: 3 行目 2 列目: "x" は数値ではありません
//   Cannot read "d.csv": line 3, column 2: "x" is not a number
#pragma once

#include "language/bilingual.h"

namespace rmanova::data_file_words {

// Where: %1 the sheet, %2 the column's letters, %3 the row; %1 the line, %2 the column.
inline constexpr Word kSheetCell{"シート \"%1\" の %2%3", "sheet \"%1\", cell %2%3"};
inline constexpr Word kLineColumn{"%1 行目 %2 列目", "line %1, column %2"};
/// %1 the place, %2 the reason.
inline constexpr Word kAtPlace{"%1: %2", "%1: %2"};

// The table as read.
inline constexpr Word kTooMuchText{"表の文字が多すぎます", "the table holds too much text"};
inline constexpr Word kTooManyCells{"表が大きすぎます: セルが %1 を超えます",
                                    "the table is too large: more than %1 cells"};
inline constexpr Word kTooManyRows{"表の行が多すぎます", "the table has too many rows"};
inline constexpr Word kRowTooWide{"%1 行目が %2 列を超えます", "row %1 has more than %2 columns"};
inline constexpr Word kCellTooLong{"セルの文字が多すぎます", "the cell holds too much text"};
inline constexpr Word kFieldTooLong{"フィールドが長すぎます (%1 バイトまで)",
                                    "the field is too long (at most %1 bytes)"};
inline constexpr Word kQuoteNotClosed{"引用符 \" が閉じられていません",
                                      "the quote \" is not closed"};
inline constexpr Word kAfterClosingQuote{"引用符で囲んだフィールドの閉じる \" の後に文字があります",
                                         "characters follow the closing \" of a quoted field"};

// Text files.
inline constexpr Word kUtf16{
    "UTF-16 のファイルは読めません (UTF-8 か Shift-JIS で保存してください)",
    "UTF-16 files cannot be read (save the file as UTF-8 or Shift-JIS)"};
inline constexpr Word kNotUtf8{"%1 行目: UTF-8 として正しくないバイトがあります",
                               "line %1: bytes that are not valid UTF-8"};
inline constexpr Word kBadDelimiter{"引用符と改行は区切りの文字に使えません",
                                    "a quote or a line break cannot be the delimiter"};
inline constexpr Word kEmptyFile{"ファイルが空です", "the file is empty"};

// The columns, by their role.
inline constexpr Word kSubjectRole{"被験者", "subject"};
inline constexpr Word kConditionRole{"条件", "condition"};
inline constexpr Word kValueRole{"値", "value"};
inline constexpr Word kGroupRole{"群", "group"};
/// %1 the role, %2 the name, %3 and %4 the two columns.
inline constexpr Word kColumnTwice{"%1の列 \"%2\" が 2 つあります (%3 列目と %4 列目)",
                                   "there are two %1 columns \"%2\" (columns %3 and %4)"};
/// %1 the role, %2 the position, %3 the columns there are.
inline constexpr Word kNoColumnAt{"%1の列 %2 がありません (列は %3 個)",
                                  "there is no %1 column %2 (the table has %3 "
                                  "{3|column|columns})"};
/// %1 the role, %2 the name.
inline constexpr Word kNoColumnNamed{"見出しの行に%1の列 \"%2\" がありません",
                                     "the header row has no %1 column \"%2\""};
/// %1, %2, %3 the subject's, the condition's and the value's columns.
inline constexpr Word kSameColumns{
    "被験者、条件、値には別々の列を選んでください (%1 列目、%2 列目、%3 列目)",
    "choose different columns for the subject, the condition and the value (columns %1, %2 "
    "and %3)"};
/// A column of the file in a message: %1 its number, %2 its header.
inline constexpr Word kColumnPlace{"%1 列目 \"%2\"", "column %1 \"%2\""};
/// %1 the role, %2 the column (kColumnPlace).
inline constexpr Word kColumnChosenTwice{
    "%1の列に %2 が 2 回選ばれています (別々の列を選んでください)",
    "%2 is chosen twice for the %1 columns (choose different columns)"};
/// %1 and %2 the roles, %3 the column (kColumnPlace).
inline constexpr Word kColumnChosenForTwo{
    "%1の列と%2の列に同じ %3 が選ばれています (別々の列を選んでください)",
    "the same %3 is chosen for the %1 column and the %2 column (choose different columns)"};
/// %1 the limit, %2 the columns chosen.
inline constexpr Word kTooManyFactorColumns{
    "条件の列と群の列は合わせて %1 列までです (%2 列)",
    "at most %1 condition and group columns together (%2 {2|column|columns} chosen)"};
/// %1 the fields there are, %2 the last column read.
inline constexpr Word kShortRow{"フィールドが %1 個しかありません (%2 列目まで読みます)",
                                "only %1 {1|field|fields} (columns up to %2 are read)"};
/// %1 the fields there are, %2 the header's.
inline constexpr Word kWrongFieldCount{"フィールドが %1 個あります (見出しの行は %2 個)",
                                       "%1 {1|field|fields} (the header row has %2)"};
/// %1 the subject, %2 the row of the first.
inline constexpr Word kRepeatedSubject{"被験者 \"%1\" が %2 行目にもあります",
                                       "the subject \"%1\" is also in row %2"};
/// %1 the subject, %2 the condition (with several condition columns, the labels of its levels
/// joined by _), %3 the row of the first value.
inline constexpr Word kRepeatedObservation{
    "被験者 \"%1\"、条件 \"%2\" の値が %3 行目にもあります "
    "(同じ組み合わせの値は平均する指定のときだけ"
    "読みます)",
    "the subject \"%1\" has a value for the condition \"%2\" in row %3 too (several values of "
    "one combination are read only when they are averaged)"};
/// A group column: %1 the subject, %2 the column's header, %3 the value here, %4 the row of
/// the subject's first value, %5 the value there.
inline constexpr Word kGroupChanges{
    "被験者 \"%1\" の群の列 \"%2\" の値 \"%3\" が %4 行目の \"%5\" と違います "
    "(群の値は被験者のどの行でも同じにしてください)",
    "the group \"%3\" of the subject \"%1\" in the group column \"%2\" differs from \"%5\" in "
    "row %4 (a subject's group must be the same on all its rows)"};
/// %1 the cell's text.
inline constexpr Word kErrorAsSubject{"数式のエラー (%1) は被験者として読みません",
                                      "a formula error (%1) is not read as a subject"};
/// %1 the cell's text.
inline constexpr Word kErrorAsGroup{"数式のエラー (%1) は群の値として読みません",
                                    "a formula error (%1) is not read as a group"};
/// %1 the column's header.
inline constexpr Word kEmptyGroupValue{
    "群の列 \"%1\" の値が空です (被験者ごとに群の値が必要です)",
    "the group column \"%1\" has no value here (every subject needs a group)"};
/// The condition columns' combinations of levels on no row, read as conditions without values:
/// %1 the columns, %2 the first such combination's labels joined by _, %3 how many more.
inline constexpr Word kEmptyCombination{
    "条件の列 %1 の水準の組み合わせ \"%2\" には行がないため、値のない条件として読みました",
    "the combination \"%2\" of the levels of the condition columns %1 is on no row, so it was "
    "read as a condition without values"};
inline constexpr Word kEmptyCombinations{
    "条件の列 %1 の水準の組み合わせ \"%2\" ほか %3 個には行がないため、値のない条件として読みま"
    "した",
    "the combination \"%2\" of the levels of the condition columns %1 and %3 more "
    "{3|combination|combinations} are on no row, so they were read as conditions without "
    "values"};
/// Between the columns' names in kEmptyCombination: "\"A\"、\"B\" と \"C\"".
inline constexpr Word kNameSeparator{"、", ", "};
inline constexpr Word kLastNameSeparator{" と ", " and "};
/// A first column read as data that counts like the subjects' numbers (the first column that
/// is no group column): %1 its number, %2 its header, %3 and %4 the first and last numbers, %5
/// the --subject value that chooses it.
inline constexpr Word kMayBeSubjectIds{
    "%1 列目 \"%2\" は値が %3 から %4 "
    "までの連番で、被験者の番号かもしれませんが、条件として読みました "
    "(被験者の番号なら --subject %5、条件なら --no-subject を指定してください)",
    "column %1 \"%2\" counts from %3 to %4 and may hold the subjects' numbers, but was read as a "
    "condition (give --subject %5 if it holds the subjects' numbers, or --no-subject if it is a "
    "condition)"};

// The worksheet to be made. %1 conditions, %2 subjects, %3 the cells, %4 the limit.
inline constexpr Word kNoConditionColumn{"条件の列がありません", "there is no condition column"};
inline constexpr Word kNoDataRows{"データの行がありません (見出しの行だけです)",
                                  "there are no data rows (only the header row)"};
inline constexpr Word kWorksheetTooLarge{
    "表が大きすぎます: %1 条件 × %2 被験者で %3 セル (上限 %4 セル)",
    "the table is too large: %1 {1|condition|conditions} × %2 {2|subject|subjects} make %3 "
    "cells (at most %4 cells)"};
/// %1 the condition columns' numbers of levels joined by " × ", %2 the limit.
inline constexpr Word kTooManyCombinations{
    "表が大きすぎます: 条件の列の水準の組み合わせが %1 個あり、上限の %2 セルを超えます",
    "the table is too large: the condition columns' levels make %1 combinations, more than the "
    "limit of %2 cells"};

// Cells.
inline constexpr Word kNoCachedValue{"数式の計算結果がファイルに保存されていません",
                                     "the formula's result is not saved in the file"};
/// %1 the character as "U+XXXX (c)".
inline constexpr Word kLabelNotShiftJis{"ラベルの文字 %1 は Shift-JIS にありません",
                                        "the label's character %1 has no Shift-JIS form"};
inline constexpr Word kLabelLineBreak{"ラベルに改行か Ctrl-Z があります",
                                      "the label holds a line break or Ctrl-Z"};
/// %1 the cell's text.
inline constexpr Word kNotANumber{"\"%1\" は数値ではありません", "\"%1\" is not a number"};
inline constexpr Word kDateValue{"日付か時刻 (%1) は値として読みません",
                                 "a date or time (%1) is not read as a value"};
inline constexpr Word kBooleanValue{"真偽値 (%1) は数値ではありません",
                                    "a boolean (%1) is not a number"};
inline constexpr Word kErrorValue{"数式のエラー (%1) は数値ではありません",
                                  "a formula error (%1) is not a number"};
inline constexpr Word kNotAValue{"数値ではありません", "not a number"};

// Spreadsheets.
inline constexpr Word kNoSheet{"シートがありません", "the file has no sheet"};
/// %1 the sheet asked for, %2 the sheets there are.
inline constexpr Word kNoSheetNamed{"シート \"%1\" がありません (シート: %2)",
                                    "there is no sheet \"%1\" (sheets: %2)"};
inline constexpr Word kNotATable{"シート \"%1\" は表ではありません",
                                 "the sheet \"%1\" is not a table"};
/// %1 the number as written, %2 the row before.
inline constexpr Word kBadRowNumber{"シートの行番号 \"%1\" が正しくありません (%2 行目の次)",
                                    "the sheet's row number \"%1\" is wrong (after row %2)"};
inline constexpr Word kBadCellReference{"シートのセル番地 \"%1\" が正しくありません",
                                        "the sheet's cell reference \"%1\" is wrong"};
inline constexpr Word kBadSharedString{"共有文字列の番号 \"%1\" が正しくありません",
                                       "the shared string number \"%1\" is wrong"};
inline constexpr Word kSharedStringTooLong{"共有文字列が長すぎます", "a shared string is too long"};
inline constexpr Word kNotAZip{"zip 形式のファイルではありません (.xlsx と .ods は zip 形式です)",
                               "not a zip file (.xlsx and .ods files are zip files)"};
/// %1 the part of the zip file.
inline constexpr Word kMissingPart{"中に %1 がありません", "%1 is missing from it"};
inline constexpr Word kCannotInflate{"%1 を展開できません (壊れているか暗号化されています)",
                                     "%1 cannot be unpacked (it is damaged or encrypted)"};
/// %1 the limit in bytes.
inline constexpr Word kInflatesTooLarge{
    "展開すると大きすぎます: %1 バイトを超えます (zip 爆弾の疑い)",
    "too large when unpacked: more than %1 bytes (possibly a zip bomb)"};
/// %1 the part, %2 the line, %3 the XML reader's words.
inline constexpr Word kBrokenXml{"%1 の XML が壊れています (%2 行目: %3)",
                                 "the XML of %1 is broken (line %2: %3)"};
inline constexpr Word kBadChecksum{"%1 が壊れています (チェックサムが合いません)",
                                   "%1 is damaged (its checksum does not match)"};
inline constexpr Word kNoDtd{"文書型宣言 (DTD) は読みません",
                             "document type declarations (DTD) are not read"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kSheetCell,
    &kLineColumn,
    &kAtPlace,
    &kTooMuchText,
    &kTooManyCells,
    &kTooManyRows,
    &kRowTooWide,
    &kCellTooLong,
    &kFieldTooLong,
    &kQuoteNotClosed,
    &kAfterClosingQuote,
    &kUtf16,
    &kNotUtf8,
    &kBadDelimiter,
    &kEmptyFile,
    &kSubjectRole,
    &kConditionRole,
    &kValueRole,
    &kGroupRole,
    &kColumnTwice,
    &kNoColumnAt,
    &kNoColumnNamed,
    &kSameColumns,
    &kColumnPlace,
    &kColumnChosenTwice,
    &kColumnChosenForTwo,
    &kTooManyFactorColumns,
    &kShortRow,
    &kWrongFieldCount,
    &kRepeatedSubject,
    &kRepeatedObservation,
    &kGroupChanges,
    &kErrorAsSubject,
    &kErrorAsGroup,
    &kEmptyGroupValue,
    &kEmptyCombination,
    &kEmptyCombinations,
    &kNameSeparator,
    &kLastNameSeparator,
    &kMayBeSubjectIds,
    &kNoConditionColumn,
    &kNoDataRows,
    &kWorksheetTooLarge,
    &kTooManyCombinations,
    &kNoCachedValue,
    &kLabelNotShiftJis,
    &kLabelLineBreak,
    &kNotANumber,
    &kDateValue,
    &kBooleanValue,
    &kErrorValue,
    &kNotAValue,
    &kNoSheet,
    &kNoSheetNamed,
    &kNotATable,
    &kBadRowNumber,
    &kBadCellReference,
    &kBadSharedString,
    &kSharedStringTooLong,
    &kNotAZip,
    &kMissingPart,
    &kCannotInflate,
    &kInflatesTooLarge,
    &kBrokenXml,
    &kBadChecksum,
    &kNoDtd,
};

} // namespace rmanova::data_file_words
