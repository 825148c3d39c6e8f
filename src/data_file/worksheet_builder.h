// Writing the labels and values a layout found into a new worksheet, converted and checked.
//
// Speed: the values are filled row by row, by two threads for a large worksheet (each half of
// the subjects), as the worksheet file reader fills its cells: a text of up to 15 bytes goes
// into its own cell and touches nothing else, so the halves do not meet; the second half's
// longer texts, which go to the table's shared arena, are set by the first thread when both
// are done. Each row's caption is written with its values, so that the rows' first cells
// (the worksheet's every page) are met by both threads. Each thread converts with its own
// ValueReader. When both halves refuse a value, the first half's refusal is the one reported,
// so the message names the first bad cell in reading order.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/import_progress.h"
#include "data_file/value_text.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// Throws DataFileError naming the grid's file when `conditions` x `subjects` is no worksheet:
/// no condition, no subject ("a header only"), or more than kMaxWorksheetCells cells with the
/// captions. Call it before allocating anything of the worksheet's size.
void checkWorksheetSize(const CellGrid &grid, std::int64_t conditions, std::int64_t subjects);

/// Where the value of a subject under a condition comes from.
struct ValueSource {
    enum class Kind { Empty, Cell, Number, Text };
    Kind kind = Kind::Empty;
    GridCell cell;          ///< Cell: the grid's cell
    std::size_t row = 0;    ///< Cell: where it is, for a message: the grid's row
    std::size_t column = 0; ///< and its column, from 1
    long double number = 0; ///< Number: a computed value (a mean of trials)
    /// Cell: the row's number in the file, when known; 0 takes the grid's row's number, or
    /// rowOf(rowContext, rowKey) when that is given (asked only for a message).
    std::uint32_t rowNumber = 0;
    std::uint32_t (*rowOf)(const void *rowContext, std::uint64_t rowKey) = nullptr;
    const void *rowContext = nullptr;
    std::uint64_t rowKey = 0;
    /// Text: a value's text, as a text cell of the grid (valid while the values are filled);
    /// its place for a message as a Cell's.
    std::string_view text = {};
};

class WorksheetBuilder {
public:
    /// A worksheet of `conditions` x `subjects` with its captions, after checkWorksheetSize;
    /// the subjects' captions are written with their values, by the thread that fills the row.
    WorksheetBuilder(const CellGrid &grid, char sheetSeparator, bool decimalComma,
                     std::int32_t conditions, std::int32_t subjects);

    /// The label of condition `condition` (from 1) from the grid's cell at (`rowNumber`,
    /// `column`): converted to Shift-JIS; refused for a character with no Shift-JIS form, a
    /// line break, Ctrl-Z, or a formula without a cached value.
    void setLabel(std::int32_t condition, GridCell cell, std::uint32_t rowNumber,
                  std::size_t column);
    /// The Shift-JIS label setLabel would set from the cell, refused as it refuses it.
    std::string labelText(GridCell cell, std::uint32_t rowNumber, std::size_t column) const;
    /// Sets the label of condition `condition` (from 1) to a Shift-JIS text made of labelText's.
    void setLabelText(std::int32_t condition, std::string_view shiftJis) {
        sheet_.setCell(condition, 1, shiftJis);
    }

    /// Fills every value: `sourceOf(condition, subject)` (both from 1) says where each comes
    /// from; may be called from two threads at once. A cell's or a text's worksheet text is
    /// given by value_text.h; anything but a number or a blank is refused, naming the cell. The
    /// grid's progress hears of the cells filled (the step Filled) and stops the filling with
    /// Cancelled when it says so.
    template <typename SourceOf> void fillValues(const SourceOf &sourceOf) {
        fillWith([&](ValueReader &values, std::int32_t c, std::int32_t s) {
            const ValueSource source = sourceOf(c, s);
            switch (source.kind) {
            case ValueSource::Kind::Empty:
                return std::optional<std::string_view>();
            case ValueSource::Kind::Number:
                return std::optional<std::string_view>(values.shortestText(source.number));
            case ValueSource::Kind::Text:
                if (const ValueReader::Result result = values.worksheetText(source.text);
                    result.status != ValueReader::Status::NotANumber) {
                    return std::optional<std::string_view>(result.text);
                }
                break;
            case ValueSource::Kind::Cell:
                break;
            }
            return std::optional<std::string_view>(worksheetText(values, source));
        });
    }

    /// fillValues for values that are mostly texts, without a ValueSource for each:
    /// `textOf(condition, subject)` gives each value's text, a view without data for none, or
    /// notAText() for a value `sourceOf(condition, subject)` tells; sourceOf is also asked to
    /// name a text that is refused.
    template <typename TextOf, typename SourceOf>
    void fillTexts(const TextOf &textOf, const SourceOf &sourceOf) {
        fillWith([&](ValueReader &values, std::int32_t c, std::int32_t s) {
            const std::string_view text = textOf(c, s);
            if (text.data() == nullptr) {
                return std::optional<std::string_view>();
            }
            if (text.data() == &kNotATextMark) {
                return std::optional<std::string_view>(otherValue(values, sourceOf, c, s));
            }
            const ValueReader::Result result = values.worksheetText(text);
            return std::optional<std::string_view>(result.status != ValueReader::Status::NotANumber
                                                       ? result.text
                                                       : otherValue(values, sourceOf, c, s));
        });
    }
    /// The text of a value that is no text, for fillTexts: a view of kNotATextMark, which
    /// is one object, where a literal may have as many places as uses.
    static std::string_view notAText() { return {&kNotATextMark, 0}; }
    static constexpr char kNotATextMark = 0;

    Worksheet finish() { return std::move(sheet_); }

private:
    struct LongText {
        std::int32_t condition;
        std::int32_t subject;
        std::string text;
    };

    // Fills subjects [from, end), each row its caption and the texts `textOf(values,
    // condition, subject)` gives (none: the cell stays empty); long texts go to `deferred`
    // when it is given.
    template <typename TextOf>
    void fillRows(const TextOf &textOf, std::int32_t from, std::int32_t end,
                  std::vector<LongText> *deferred) {
        ValueReader values(sheetSeparator_, decimalComma_);
        const std::int32_t conditions = sheet_.ColCount() - 1;
        const auto put = [&](std::int32_t c, std::int32_t s, std::string_view text) {
            if (deferred != nullptr && text.size() > CellStore::kInlineBytes) {
                deferred->push_back({c, s, std::string(text)});
            } else {
                sheet_.setCell(c, s + 1, text);
            }
        };
        ProgressCountdown countdown(grid_.progress());
        for (std::int32_t s = from; s < end; ++s) {
            put(0, s, subjectCaption(s + 1));
            for (std::int32_t c = 1; c <= conditions; ++c) {
                if (const std::optional<std::string_view> text = textOf(values, c, s)) {
                    put(c, s, *text);
                }
            }
            countdown.count(conditions);
        }
    }

    // The worksheet's text of a value fillTexts had no text for, or refused: out of its loop,
    // which is kept small.
    template <typename SourceOf>
    [[gnu::noinline]] std::string_view otherValue(ValueReader &values, const SourceOf &sourceOf,
                                                  std::int32_t c, std::int32_t s) const {
        const ValueSource source = sourceOf(c, s);
        return source.kind == ValueSource::Kind::Number ? values.shortestText(source.number)
                                                        : worksheetText(values, source);
    }

    // Fills every value from `textOf`, as fillRows, by two threads for a large worksheet.
    template <typename TextOf> void fillWith(const TextOf &textOf);

    std::string_view worksheetText(ValueReader &values, const ValueSource &source) const;

    const CellGrid &grid_;
    char sheetSeparator_;
    bool decimalComma_;
    Worksheet sheet_;
};

/// From this many cells on, two threads fill the values.
inline constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 16;

template <typename TextOf> void WorksheetBuilder::fillWith(const TextOf &textOf) {
    const std::int32_t subjects = sheet_.RowCount() - 2;
    const std::int64_t cells = std::int64_t{sheet_.ColCount()} * sheet_.RowCount();
    beginImportStep(grid_, ImportStep::Filled, static_cast<double>(cells));
    if (cells < kCellsForTwoThreads || subjects < 2) {
        fillRows(textOf, 1, subjects + 1, nullptr);
        return;
    }
    const std::int32_t middle = 1 + subjects / 2;
    std::vector<LongText> deferred;
    std::exception_ptr secondFailure;
    auto second = std::async(std::launch::async, [&] {
        try {
            fillRows(textOf, middle, subjects + 1, &deferred);
        } catch (...) {
            secondFailure = std::current_exception();
        }
    });
    try {
        fillRows(textOf, 1, middle, nullptr);
    } catch (...) {
        second.wait(); // the first half's failure comes first in reading order
        throw;
    }
    second.wait();
    if (secondFailure) {
        std::rethrow_exception(secondFailure);
    }
    for (const LongText &cell : deferred) {
        sheet_.setCell(cell.condition, cell.subject + 1, cell.text);
    }
}

/// The reason a text that is not blank cannot be a value: it is not a number.
Message notANumberReason(const CellGrid &grid, std::string_view text);

/// The reason a grid's cell cannot be a value, or an empty text when it can (a number in the
/// reader's reading, or blank).
Message notAValueReason(const CellGrid &grid, GridCell cell, const ValueReader &values);

/// The number a grid's value cell holds in `values`' reading; throws DataFileError naming the
/// cell (at `rowNumber`, `column`) when it holds none.
long double valueOfCell(const CellGrid &grid, const ValueReader &values, GridCell cell,
                        std::uint32_t rowNumber, std::size_t column);

} // namespace rmanova
