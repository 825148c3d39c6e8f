// Data from the files researchers keep it in: CSV, TSV, .xlsx and .ods, in wide or long layout.
//
//   FORMAT   HOW IT IS READ
//   CSV/TSV  RFC 4180: fields between delimiters, a field in double quotes may hold delimiters,
//            line breaks and doubled quotes (""). The delimiter is ',' ';' or TAB, detected
//            (TSV: TAB) or given. UTF-8 with or without BOM, or Shift-JIS (code page 932),
//            detected (a file that is not valid UTF-8 is Shift-JIS) or given. Lines end in
//            CR LF, LF or CR. Where the delimiter is not ',', a value may have a decimal comma.
//   .xlsx    The first sheet or the one named; shared and inline strings, numbers, booleans,
//            and the cached values of formulas. A number whose style is a date or time format
//            is a date.
//   .ods     The first table or the one named; the same kinds of cell.
//
// The file's table is read as a grid of cells (cell_grid.h) and then arranged in a layout (a
// CSV or TSV file in long layout is read straight from its bytes instead, long_text.h):
//   wide   the first row that is not empty holds the condition labels; every further row is a
//          subject. A first column of subject ids is recognised (a header like "id", "No",
//          "subject", "番号" or "被験者", an empty header, no value in it a number, or a
//          header that is no number over numbers and distinct integers; the whole rule is in
//          wide_layout.cpp), chosen, or chosen to be none; the ids are checked for duplicates
//          and come beside the worksheet (ImportedWorksheet::subjectIds), whose captions number
//          its subjects itself. A first column read as a condition that counts 1, 2, ..., n is
//          warned of (DataFileWarning).
//   long   the first row holds the column names; every further row is one observation: a
//          subject, a condition and a value, in columns chosen by name or 1-based position
//          (default 1, 2 and 3). Subjects come in order of first appearance, conditions in
//          order of first appearance or sorted (as numbers when all are, else by their
//          characters); a combination never observed is an empty cell; several values for one
//          combination (trials) are refused or averaged, as chosen.
//
// A factorial design (FileDesign, below). Group columns (`between`), in either layout, hold
// each subject's level of a between-subject factor: such a column is no condition, and every
// subject needs a value in it that is not blank. In long layout a group's value must be the
// same on every row of a subject, and several condition columns make the within-subject
// factors: each column's distinct values are its levels (ordered as one condition column's
// would be), and the worksheet's conditions are the product of the levels, the last column
// varying fastest, each labelled with its levels joined by "_" (as R's pivot_wider names the
// columns of a wide file made from the same rows: "pre_1", "pre_2", ...). A combination of
// levels on no row at all is still a condition, every cell of it empty, and is warned of.
// In both, a row whose cells are all empty is skipped, and in wide layout so is a column empty
// from top to bottom at the right.
//
// Values: a value's text is copied as the file holds it where the worksheet reads it as a
// number with its decimal symbol; otherwise a number in the file's own reading (a spreadsheet
// number, a decimal comma) is written as the shortest text that reads back as the same double,
// with the worksheet's decimal symbol ("12,5" -> "12.5"). An empty or blank value is an empty
// cell. Anything else in a value column (text, a date, a boolean, an error, a formula without a
// cached value) is refused, naming the cell. Labels are converted to Shift-JIS; a character
// with no Shift-JIS form, a line break or Ctrl-Z (which the worksheet file cannot hold) is
// refused, naming the cell.
//
// Limits: the load capacity and the size limit of the worksheet file (worksheet_file.h): a file
// of more than kMaxWorksheetFileBytes, a table of more than kMaxWorksheetCells cells in the file
// or a worksheet of more than kMaxWorksheetCells cells is refused before anything is built.
// A spreadsheet may inflate to at most kMaxWorksheetFileBytes of XML, counted while reading.
//
// Every failure is a DataFileError whose message names the file, the row and column (or the
// cell of a sheet) and the reason; nothing is changed by a failed import.
//
// The plain C++ part (this target, rmanova::data_file) reads CSV and TSV and arranges any grid;
// the .xlsx and .ods readers need a zip library and an XML reader and live in the Qt back end
// rmanova::data_import (import.h), which also gives the entry points for whole files.
#pragma once

#include "language/bilingual.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

enum class DataFileFormat { Worksheet, Csv, Tsv, Xlsx, Ods };

/// The format a file's name implies: .csv, .tsv (and .tab), .xlsx, .ods, in any case; every
/// other name is a worksheet file.
DataFileFormat dataFileFormatOf(std::string_view path);

enum class DataLayout { Wide, Long };
enum class ConditionOrder { FirstAppearance, Sorted };
enum class TrialHandling { Refuse, Mean };
enum class TextEncoding { Detect, Utf8, ShiftJis };

/// Which column of the file plays a role.
struct ColumnChoice {
    enum class By {
        Default,        ///< wide: recognise a subject column; long: positions 1, 2, 3
        Name,           ///< the column whose first-row text is `name`
        Position,       ///< the column at `position`, from 1
        NameOrPosition, ///< `name` as a name, else as a position (as typed on a command line)
        None,           ///< wide only: there is no subject column
    };
    By by = By::Default;
    std::string name; ///< UTF-8
    std::int32_t position = 0;
};

/// At most this many condition and group columns together (a design's factors).
inline constexpr std::size_t kMaxFactorColumns = 10;

struct DataFileOptions {
    DataFileFormat format = DataFileFormat::Csv; ///< Worksheet: importDataFile loads it
    DataLayout layout = DataLayout::Wide;
    ColumnChoice subject;   ///< wide and long
    ColumnChoice condition; ///< long only
    ColumnChoice value;     ///< long only
    /// Long only: the second and later condition columns; with any, each condition column is a
    /// within-subject factor.
    std::vector<ColumnChoice> moreConditions;
    std::vector<ColumnChoice> between; ///< wide and long: the group columns, in order
    ConditionOrder conditionOrder = ConditionOrder::FirstAppearance;
    TrialHandling trials = TrialHandling::Refuse;
    std::string sheet;                            ///< .xlsx, .ods: UTF-8 name; empty: the first
    char delimiter = 0;                           ///< CSV, TSV: 0 detects
    TextEncoding encoding = TextEncoding::Detect; ///< CSV, TSV
    char decimalSeparator = '.';                  ///< the worksheet's decimal symbol
};

/// The factorial design a data file holds beside its worksheet: what its group columns and,
/// in long layout, its condition columns say. Empty (no factor at all) when it holds none: a
/// wide file without group columns (its within-subject factors come from the command line's
/// --within), a long file with one condition column and no group column (the one-way design),
/// a worksheet file. All texts are UTF-8, as the file writes them.
///
///   MEMBER                      WHAT                                      obk.long (afex)
///   within[f].name              condition column f's header               "phase", "hour"
///   within[f].column            its column in the file, from 1            5, 6
///   within[f].levels            its distinct values in the worksheet's    {"pre", "post",
///                               order (first appearance, or sorted)        "fup"}, {"1"..."5"}
///   between[g].name             group column g's header                   "treatment", "gender"
///   between[g].column           its column in the file, from 1            2, 3
///   between[g].levels           its distinct values, in order of first    {"control", "A",
///                               appearance over the worksheet's subjects   "B"}, {"M", "F"}
///   between[g].levelOf[s]       subject s's level (an index into levels), {0, 0, ..., 2},
///                               one per subject in the worksheet's order   {0, 0, 1, ...}
///
/// Within factors are given only by a long file with several condition columns, or with one
/// and a group column: then the worksheet's conditions are their levels' product, the last
/// factor varying fastest (condition 2 of obk.long is "pre_2": phase pre, hour 2). A group
/// column gives every subject a level; nothing here is checked against a design's needs (at
/// least two levels, every combination of groups present): that is the analysis' part.
struct FileWithinFactor {
    std::string name;
    std::size_t column = 0;
    std::vector<std::string> levels;
    friend bool operator==(const FileWithinFactor &, const FileWithinFactor &) = default;
};

struct FileBetweenFactor {
    std::string name;
    std::size_t column = 0;
    std::vector<std::string> levels;
    std::vector<std::int32_t> levelOf;
    /// Subject `subject`'s label (from 0, in the worksheet's order).
    const std::string &label(std::size_t subject) const {
        return levels[static_cast<std::size_t>(levelOf[subject])];
    }
    friend bool operator==(const FileBetweenFactor &, const FileBetweenFactor &) = default;
};

struct FileDesign {
    std::vector<FileWithinFactor> within;
    std::vector<FileBetweenFactor> between;
    bool empty() const { return within.empty() && between.empty(); }
    friend bool operator==(const FileDesign &, const FileDesign &) = default;
};

/// A choice the reading made where the file leaves a doubt, to be told to the user.
struct DataFileWarning {
    enum class Kind {
        MaybeSubjectIds,   ///< a first column read as a condition, though it may hold the ids
        EmptyCombinations, ///< a combination of condition columns' levels on no row: a condition
                           ///< of empty cells
    };
    Kind kind;
    std::size_t column; ///< the column it is about, from 1
    Message text;       ///< the words (UTF-8): the column, the choice, the options that change it
};

/// A data file that cannot be read or arranged into a worksheet. The message names the file,
/// where in it, and the reason, in both languages; a failure at a cell also tells the cell, for
/// a preview to mark. Failures of the file system itself are FileError.
class DataFileError : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
    DataFileError(Message message, std::uint32_t rowNumber, std::size_t column)
        : TranslatedError(std::move(message)), rowNumber_(rowNumber), column_(column) {}

    /// The cell's row as the file numbers it and its column, from 1; 0 for a failure of no
    /// cell (the file as a whole, a header, a choice of columns).
    std::uint32_t rowNumber() const { return rowNumber_; }
    std::size_t column() const { return column_; }

private:
    std::uint32_t rowNumber_ = 0;
    std::size_t column_ = 0;
};

} // namespace rmanova
