// Long text straight into the reshaping:
//   1. the header: the first record with a field that is not empty, kept as the one row of a
//      grid that otherwise only names the file in messages and lends its bytes to the cells;
//      the columns are chosen from it;
//   2. the records after it, in one or two parts: each record's fields are counted (the common
//      record read quickly, any other parsed), and only the subject's, the condition's and the
//      value's are kept (and the further condition columns' and the group columns'); while the
//      record's bytes are still in the cache, the condition gets its number (with factors, each
//      column its level and the record the number of their combination, long_factors.h), the
//      subject its head and hash, and the value its slot, and the record goes to its subject's
//      partition (long_table.h);
//   3. the table is reshaped (long_table.h) as the grid's would be.
//
// Two parts: a text of kBytesForTwoParts and more is split after the line end nearest its
// middle, and a second thread reads from there with conditions of its own. The split is right
// when the first part's last record ends exactly there; when it does not (the line end was
// inside a quoted field), the first part goes on to the end and the second is dropped. The
// second part's conditions are then looked up among the first's (new ones added in their
// order), so that they keep the order of first appearance, and its line numbers move by the
// first part's lines; its subjects are numbered with the first's by the reshaping.
//
// Failures come in the order the grid's reader and layout find them: a failure of the text
// itself (an unclosed quote, text after a closing quote, a field too long, too many fields)
// first, wherever it is, the earliest in the file; then an empty file; then the columns' choice;
// then the first row too short for the chosen columns; then what the reshaping refuses. So a
// part keeps a failure of the rows as a note and reads on, only parsing, and the second part's
// notes wait for the first part's to be known.
#include "data_file/long_text.h"

#include "data_file/data_file_words.h"
#include "data_file/delimited_fields.h"
#include "data_file/import_progress.h"
#include "data_file/long_records.h"
#include "data_file/long_regular.h"
#include "data_file/long_table.h"
#include "data_file/value_text.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>

namespace rmanova {
namespace {

using long_records::Cursor;
using long_records::estimatedRecords;
using long_records::Field;
using long_records::FieldCount;
using long_records::QuickRecords;
using long_records::RecordSink;
using long_records::TextFailure;

// The header: its record's fields, to be kept as the grid's row when one is not empty.
class HeaderSink {
public:
    HeaderSink(CellGrid &grid, FieldCount &fields) : grid_(grid), fields_(fields) {}
    void startRecord() {
        cells_.clear();
        texts_.clear();
        empty_ = true;
    }
    void view(std::size_t offset, std::size_t size, std::size_t) {
        fields_.add();
        empty_ = empty_ && size == 0;
        cells_.push_back({offset, size, false});
    }
    void pieced(std::string_view text, std::size_t) {
        fields_.add();
        empty_ = empty_ && text.empty();
        cells_.push_back({texts_.size(), text.size(), true});
        texts_.append(text);
    }
    [[noreturn]] void fail(std::size_t line, std::size_t column, const Message &reason) {
        grid_.fail(static_cast<std::uint32_t>(line), column, reason);
    }
    bool empty() const { return empty_; }
    void keep(std::uint32_t line) {
        for (const Cell &cell : cells_) {
            grid_.add(cell.pieced
                          ? grid_.arenaCell(std::string_view(texts_).substr(cell.offset, cell.size))
                          : grid_.sourceCell(cell.offset, cell.size));
        }
        grid_.endRow(line);
    }

private:
    struct Cell {
        std::size_t offset;
        std::size_t size;
        bool pieced;
    };
    CellGrid &grid_;
    FieldCount &fields_;
    std::vector<Cell> cells_;
    std::string texts_;
    bool empty_ = true;
};

// A row too short for the chosen columns, noted with the part's own line number.
struct ShortRow {
    std::size_t line;
    std::size_t fields;
};

// One part of the records: what it found, in its own numbers.
struct Part {
    explicit Part(unsigned partitionBits) : records(partitionBits) {}
    KeyIndex conditions;
    std::vector<ConditionCell> conditionCells;
    LongFactors factors; // with factors, in place of the two above
    LongRecords records;
    std::vector<GridCell> cells; // the values of cell slots
    std::string arena;           // kept fields with doubled quotes; the cells' offsets are in it
    std::optional<ShortRow> shortRow;
    std::optional<TextFailure> failure;
};

// Reads the records of a part as observations, from `start` (at line `line`) up to the first
// record that starts at or after a limit. Without columns (their choice failed) it only parses
// and counts.
class ObservationReader {
public:
    ObservationReader(Part &part, std::string_view bytes, std::size_t start, std::size_t line,
                      char delimiter, const LongColumns *columns, std::size_t budget,
                      SharedProgress *progress)
        : part_(part), bytes_(bytes), fields_(budget), sink_(bytes, columns, fields_),
          parser_(bytes, start, delimiter, line), countdown_(progress), counted_(start),
          columns_(columns), needed_(columns == nullptr ? 0 : long_records::neededFields(*columns)),
          factors_(columns != nullptr && columns->factors()) {
        if (columns != nullptr) {
            quick_.emplace(bytes, delimiter, *columns, budget);
            if (columns->factors()) {
                part.factors = LongFactors(columns->conditionColumns(),
                                           columns->more.size() + 1 - columns->conditionColumns());
            }
        }
    }

    /// Reads the records that start before `limit`; stops early once `stop` is set. Throws
    /// TextFailure, and Cancelled when the progress says so.
    void read(std::size_t limit, const std::atomic<bool> *stop = nullptr) {
        Cursor at{parser_.position(), parser_.line(), fields_.count()};
        for (std::size_t count = 0;; ++count) {
            if ((count & 0xFF) == 0) {
                if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                    break;
                }
                countdown_.count(static_cast<std::int64_t>(at.pos - counted_)); // the bytes read
                counted_ = at.pos;
            }
            // The common record quickly, until a row too short leaves the rest to parsing.
            if (quick_ && !part_.shortRow && at.pos < limit &&
                at.pos + QuickRecords::kWindow <= bytes_.size() && quick_->read(record_, at)) {
                observe(record_);
                continue;
            }
            parser_.moveTo(at.pos, at.line);
            fields_.setCount(at.fields);
            if (!parser_.startRecord(limit)) {
                break;
            }
            const std::size_t line = parser_.line();
            sink_.startRecord();
            std::size_t column = 1;
            while (parser_.field(sink_, column) == Parser::After::Delimiter) {
                ++column;
            }
            if (!sink_.empty() && columns_ != nullptr && !part_.shortRow) {
                observe(static_cast<std::uint32_t>(line));
            }
            at = {parser_.position(), parser_.line(), fields_.count()};
        }
        parser_.moveTo(at.pos, at.line);
        fields_.setCount(at.fields);
    }

    std::size_t position() const { return parser_.position(); }
    std::size_t line() const { return parser_.line(); }
    std::size_t fields() const { return fields_.count(); }

private:
    using Parser = DelimitedFieldParser<RecordSink>;

    void observe(std::uint32_t line) {
        if (sink_.recordFields() < needed_) {
            part_.shortRow = ShortRow{line, sink_.recordFields()}; // the rest is only parsed
            return;
        }
        const Field &subject = sink_.subject();
        const Field &condition = sink_.condition();
        const Field &value = sink_.value();
        std::uint32_t c = 0;
        if (factors_) {
            for (std::size_t f = 0; f < part_.factors.columnCount(); ++f) {
                const Field &field = f == 0 ? condition : sink_.more(f - 1);
                part_.factors.setLevel(f, field.text, keyHead(field.text, readable(field)),
                                       !field.pieced, line, [&] { return cellOf(field); });
            }
            c = part_.factors.combination();
        } else {
            c = part_.conditions.indexOf(condition.text, !condition.pieced);
            if (c == part_.conditionCells.size()) {
                part_.conditionCells.push_back({cellOf(condition), line});
            }
        }
        // The subject's head and hash, and the value's slot, while their bytes are at hand.
        const std::uint64_t head = keyHead(subject.text, readable(subject));
        part_.records.add(keyHash(subject.text, head),
                          {head, cellOf(subject), c, line, slotOf(value)});
    }

    // A record the quick reading read: its fields are views of the bytes.
    void observe(const long_records::Record &record) {
        const long_records::Key &condition = record.condition();
        std::uint32_t c = 0;
        if (factors_) {
            for (std::size_t f = 0; f < part_.factors.columnCount(); ++f) {
                const long_records::Key &key = f == 0 ? condition : record.more(f - 1);
                part_.factors.setLevel(f, long_records::textOf(bytes_, key), key.head, true,
                                       record.line, [&] {
                                           return GridCell{key.offset, key.size, 0, 0};
                                       });
            }
            c = part_.factors.combination();
        } else {
            c = part_.conditions.indexOf(long_records::textOf(bytes_, condition), condition.head,
                                         true);
            if (c == part_.conditionCells.size()) {
                part_.conditionCells.push_back(
                    {GridCell{condition.offset, condition.size, 0, 0}, record.line});
            }
        }
        const long_records::Key &subject = record.subject();
        const long_records::Key &value = record.value();
        const char *p = bytes_.data() + value.offset;
        std::uint64_t slot = value_slot::kNone;
        if (value.size == 0 ||
            (static_cast<unsigned char>(*p) <= 0x20 && isBlank({p, value.size}))) {
            slot = value_slot::kNone;
        } else if (value.size <= value_slot::kHeldBytes) {
            slot = value_slot::held(p, value.size, bytes_.size() - value.offset);
        } else {
            slot = value_slot::sourceText(value.offset, value.size); // within the window
        }
        part_.records.add(
            long_records::hashOf(bytes_, subject),
            {subject.head, GridCell{subject.offset, subject.size, 0, 0}, c, record.line, slot});
    }

    // How many bytes from a field's text may be read.
    std::size_t readable(const Field &field) const {
        return field.pieced ? field.text.size() : bytes_.size() - field.offset;
    }

    std::uint64_t slotOf(const Field &value) {
        const std::size_t size = value.text.size();
        if (isBlank(value.text)) {
            return value_slot::kNone;
        }
        if (size <= value_slot::kHeldBytes) {
            return value_slot::held(value.text.data(), size, readable(value));
        }
        if (!value.pieced && size <= value_slot::kMaxSourceSize) {
            return value_slot::sourceText(value.offset, size);
        }
        part_.cells.push_back(cellOf(value));
        return value_slot::cell(static_cast<std::uint32_t>(part_.cells.size() - 1));
    }

    GridCell cellOf(const Field &field) {
        GridCell cell;
        cell.size = static_cast<std::uint32_t>(field.text.size());
        if (!field.pieced) {
            cell.offset = static_cast<std::uint32_t>(field.offset);
        } else {
            cell.offset = static_cast<std::uint32_t>(part_.arena.size());
            cell.inArena = 1;
            part_.arena.append(field.text);
        }
        return cell;
    }

    Part &part_;
    std::string_view bytes_;
    FieldCount fields_;
    RecordSink sink_;
    Parser parser_;
    ProgressCountdown countdown_;
    std::size_t counted_; // the bytes up to here are counted
    const LongColumns *columns_;
    std::size_t needed_;
    bool factors_; // the records' conditions are combinations of levels
    std::optional<QuickRecords> quick_;
    long_records::Record record_;
};

// Moves a part's cells in its arena to where the arena lies in the grid's, giving the offset
// they move by (the records' subjects move as they are read): its conditions' (or levels') and
// its values'.
std::uint32_t placeArena(CellGrid &grid, Part &part) {
    if (part.arena.empty()) {
        return 0;
    }
    const std::uint32_t base = grid.appendArena(part.arena);
    for (ConditionCell &cell : part.conditionCells) {
        cell.cell.offset += cell.cell.inArena ? base : 0;
    }
    part.factors.moveArenaCells(base);
    for (GridCell &cell : part.cells) {
        cell.offset += cell.inArena ? base : 0;
    }
    return base;
}

} // namespace

namespace long_text_detail {

ImportedWorksheet readLongText(std::string_view bytes, const DelimitedTextFormat &format,
                               const std::string &path, const DataFileOptions &options,
                               std::size_t bytesForTwoParts, std::size_t maxFields,
                               std::optional<unsigned> partitionBits, SharedProgress *progress) {
    CellGrid grid(path, format.encoding, "", maxFields);
    prepareTextGrid(grid, bytes, format.delimiter);
    grid.setProgress(progress);

    // 1. The header, and the columns chosen from it.
    std::size_t budget = maxFields;
    FieldCount headerFields(budget);
    HeaderSink header(grid, headerFields);
    DelimitedFieldParser<HeaderSink> headerParser(bytes, std::min(format.bomBytes, bytes.size()),
                                                  format.delimiter);
    try {
        while (grid.rowCount() == 0 && headerParser.startRecord()) {
            const auto line = static_cast<std::uint32_t>(headerParser.line());
            header.startRecord();
            std::size_t column = 1;
            while (headerParser.field(header, column) ==
                   DelimitedFieldParser<HeaderSink>::After::Delimiter) {
                ++column;
            }
            if (!header.empty()) {
                header.keep(line);
            }
        }
    } catch (const TextFailure &) { // too many fields: the only failure the sink throws so
        grid.tooManyCells();
    }
    if (grid.rowCount() == 0) {
        grid.failFile(data_file_words::kEmptyFile);
    }
    budget -= headerFields.count();
    std::optional<LongColumns> columns;
    std::exception_ptr columnsFailure;
    try {
        columns = longColumns(grid, 0, options);
    } catch (const DataFileError &) {
        columnsFailure = std::current_exception();
    }
    const LongColumns *chosen = columns ? &*columns : nullptr;
    if (chosen != nullptr) {
        if (std::optional<ImportedWorksheet> sheet =
                readRegularLongText({grid, bytes, headerParser.position(), headerParser.line(),
                                     format.delimiter, *chosen, budget, bytesForTwoParts},
                                    options)) {
            return std::move(*sheet);
        }
    }

    // 2. The records, in one part or two.
    const std::size_t start = headerParser.position();
    const std::size_t split = long_records::secondPartStart(bytes, start, bytesForTwoParts);
    const unsigned bits = partitionBits
                              ? *partitionBits
                              : rmanova::partitionBits(estimatedRecords(bytes.substr(start)));
    Part first(bits);
    Part second(bits);
    beginImportStep(grid, ImportStep::Parsed, static_cast<double>(bytes.size() - start));
    ObservationReader firstReader(first, bytes, start, headerParser.line(), format.delimiter,
                                  chosen, budget, progress);
    std::atomic<bool> stopSecond = false;
    std::size_t secondFields = 0;
    SecondThread secondThread(stopSecond);
    if (split != std::string_view::npos) {
        secondThread.start([&] {
            ObservationReader reader(second, bytes, split, 1, format.delimiter, chosen, budget,
                                     progress);
            try {
                reader.read(bytes.size(), &stopSecond);
            } catch (const TextFailure &failure) {
                second.failure = failure;
            }
            secondFields = reader.fields();
        });
    }
    bool secondCounts = false;
    try {
        firstReader.read(split == std::string_view::npos ? bytes.size() : split);
        secondCounts = split != std::string_view::npos && firstReader.position() == split;
        if (split != std::string_view::npos && !secondCounts) {
            stopSecond = true; // the split was inside a quoted field: the first part reads on
            firstReader.read(bytes.size());
        }
    } catch (const TextFailure &failure) {
        if (failure.tooManyFields) {
            grid.tooManyCells();
        }
        grid.fail(static_cast<std::uint32_t>(failure.line), failure.column, failure.reason);
    }
    secondThread.wait();
    const std::size_t lineShift = firstReader.line() - 1; // the second part's line 1
    if (secondCounts) {
        if (secondThread.failure()) {
            std::rethrow_exception(secondThread.failure());
        }
        // The second part's fields count after the first's; the field beyond the limit fails
        // before any failure that follows it.
        const std::size_t secondBudget = budget - firstReader.fields();
        const bool failsAtField = second.failure && second.failure->tooManyFields;
        if (secondFields + (failsAtField ? 1 : 0) > secondBudget) {
            grid.tooManyCells();
        }
        if (second.failure) {
            grid.fail(static_cast<std::uint32_t>(second.failure->line + lineShift),
                      second.failure->column, second.failure->reason);
        }
    }
    if (columnsFailure) {
        std::rethrow_exception(columnsFailure);
    }
    const std::size_t needed = long_records::neededFields(*columns);
    if (first.shortRow) {
        failShortRow(grid, static_cast<std::uint32_t>(first.shortRow->line), first.shortRow->fields,
                     needed);
    }
    if (secondCounts && second.shortRow) {
        failShortRow(grid, static_cast<std::uint32_t>(second.shortRow->line + lineShift),
                     second.shortRow->fields, needed);
    }

    // The table: the first part's, and the second's conditions looked up in it.
    LongTable table;
    table.parts.reserve(2);
    const std::uint32_t firstBase = placeArena(grid, first);
    table.conditions = std::move(first.conditions);
    table.conditionCells = std::move(first.conditionCells);
    table.factors = std::move(first.factors);
    LongTable::Part &firstPart = table.parts.emplace_back(std::move(first.records));
    firstPart.arenaBase = firstBase;
    table.cells = std::move(first.cells);
    if (secondCounts) {
        const std::uint32_t secondBase = placeArena(grid, second);
        std::vector<std::uint32_t> conditionOf(second.conditions.size());
        for (std::uint32_t c = 0; c < second.conditions.size(); ++c) {
            conditionOf[c] =
                table.conditions.indexOf(second.conditions.text(c), !second.conditions.ownsText(c));
            if (conditionOf[c] == table.conditionCells.size()) {
                ConditionCell cell = second.conditionCells[c];
                cell.rowNumber += static_cast<std::uint32_t>(lineShift);
                table.conditionCells.push_back(cell);
            }
        }
        if (columns->factors()) {
            conditionOf =
                table.factors.merge(second.factors, static_cast<std::uint32_t>(lineShift));
        }
        LongTable::Part &secondPart = table.parts.emplace_back(std::move(second.records));
        secondPart.arenaBase = secondBase;
        secondPart.rowShift = static_cast<std::uint32_t>(lineShift);
        secondPart.cellBase = static_cast<std::uint32_t>(table.cells.size());
        secondPart.conditionOf = std::move(conditionOf);
        table.cells.insert(table.cells.end(), second.cells.begin(), second.cells.end());
    }
    std::size_t records = 0;
    for (const LongTable::Part &part : table.parts) {
        records += part.records.size();
    }
    beginImportStep(grid, ImportStep::Arranged, kReshapeUnitsPerRecord * records);
    return reshapeLong(grid, table, *columns, options);
}

} // namespace long_text_detail

ImportedWorksheet readLongText(std::string_view bytes, const DelimitedTextFormat &format,
                               const std::string &path, const DataFileOptions &options,
                               SharedProgress *progress) {
    return long_text_detail::readLongText(bytes, format, path, options, kBytesForTwoParts,
                                          static_cast<std::size_t>(kMaxWorksheetCells),
                                          std::nullopt, progress);
}

} // namespace rmanova
