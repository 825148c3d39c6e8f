// An .ods table into a cell grid (the format in spreadsheet_reader.h), from content.xml in one
// pass: every table's name is noted; the chosen table's rows are read, the others skipped.
//   row   table:number-rows-repeated copies of it; rows without a cell that holds anything
//         are left out (a document ends in a million repeated empty rows), only counted;
//   cell  table:number-columns-repeated copies of it; empty ones only move the column on,
//         so that a row's cells end with its last cell that holds anything.
#include "data_file/ods_reader.h"
#include "data_file/data_file_words.h"
#include "data_file/import_progress.h"
#include "data_file/zip_parts.h"
#include "text/integer_field.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace rmanova {
namespace {

// A filled cell may end at this column at the latest; empty ones may run past it, since readRow
// checks the limit only for cells that hold something.
constexpr std::uint64_t kMaxColumns = 16'384;
// Bounding one repeat keeps the sums of row_ and column with a repeat far from the end of 64 bits.
constexpr std::uint64_t kMaxRepeat = std::uint64_t{1} << 32;
// Without this bound a single short element could demand a string of any length.
constexpr qsizetype kMaxSpaces = 1 << 16; // one <text:s text:c="..."/>

// Elements and attributes are matched by namespace URI, not by prefix, so a document may bind
// whatever prefixes it likes.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kCalcExt =
    QStringLiteral("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

// The attribute's value; nullopt when the element has none. Compared in place, since a cell
// is looked up for several.
std::optional<QStringView> findAttribute(const QXmlStreamAttributes &attributes, const QString &ns,
                                         QStringView name) {
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == name && a.namespaceUri() == ns) {
            return a.value();
        }
    }
    return std::nullopt;
}

QStringView attribute(const QXmlStreamAttributes &attributes, const QString &ns, QStringView name) {
    return findAttribute(attributes, ns, name).value_or(QStringView());
}

bool isElement(const QXmlStreamReader &xml, const QString &ns, QStringView name) {
    return xml.namespaceUri() == ns && xml.name() == name;
}

// table:number-*-repeated: 1 when absent or not a positive number, at most kMaxRepeat.
std::uint64_t repeatOf(const QXmlStreamReader &xml, QStringView name) {
    bool ok = false;
    const qulonglong n = attribute(xml.attributes(), kTable, name).toULongLong(&ok);
    return ok && n > 0 ? std::min<std::uint64_t>(n, kMaxRepeat) : 1;
}

// The text of a <text:p>: its characters, spans and links included; <text:s> as spaces,
// <text:tab> and <text:line-break>; notes and annotations left out. Appended to `utf8`; false
// once it would pass `maxBytes`.
bool readParagraph(QXmlStreamReader &xml, std::string &utf8, std::size_t maxBytes) {
    int depth = 1;
    const auto append = [&](std::string_view text) {
        if (utf8.size() + text.size() > maxBytes) {
            return false;
        }
        utf8 += text;
        return true;
    };
    while (depth > 0 && nextToken(xml)) {
        if (xml.isCharacters()) {
            if (!appendUtf8(utf8, xml.text(), maxBytes)) {
                return false;
            }
        } else if (xml.isStartElement()) {
            if (isElement(xml, kText, u"s")) {
                bool ok = false;
                const qsizetype count = attribute(xml.attributes(), kText, u"c").toLongLong(&ok);
                if (!append(
                        std::string(ok ? std::clamp<qsizetype>(count, 0, kMaxSpaces) : 1, ' '))) {
                    return false;
                }
                xml.skipCurrentElement();
            } else if (isElement(xml, kText, u"tab")) {
                if (!append("\t")) {
                    return false;
                }
                xml.skipCurrentElement();
            } else if (isElement(xml, kText, u"line-break")) {
                if (!append("\n")) {
                    return false;
                }
                xml.skipCurrentElement();
            } else if (isElement(xml, kText, u"note") || isElement(xml, kOffice, u"annotation")) {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return true;
}

class TableReader {
public:
    TableReader(CellGrid &grid, std::size_t maxRows, std::size_t maxCellBytes, XmlReadCount &read)
        : grid_(grid), maxRows_(maxRows), maxCellBytes_(maxCellBytes), read_(read) {}

    // Reads the table whose start element `xml` is at, to its end.
    void read(QXmlStreamReader &xml) {
        int depth = 1;
        while (depth > 0 && nextToken(xml)) {
            if (xml.isStartElement()) {
                if (isElement(xml, kTable, u"table-row") && grid_.rowCount() < maxRows_) {
                    readRow(xml);
                    read_.count(xml);
                } else if (isElement(xml, kTable, u"table-header-rows") ||
                           isElement(xml, kTable, u"table-row-group") ||
                           isElement(xml, kTable, u"table-rows")) {
                    ++depth;
                } else {
                    xml.skipCurrentElement();
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
    }

private:
    void readRow(QXmlStreamReader &xml) {
        const std::uint64_t repeat = repeatOf(xml, u"number-rows-repeated");
        cells_.clear();
        std::uint64_t column = 0; // cells so far, empty ones included
        while (nextToken(xml)) {
            if (xml.isEndElement()) {
                break; // the row's own end: every child is read to its end
            }
            if (!xml.isStartElement()) {
                continue;
            }
            if (!isElement(xml, kTable, u"table-cell") &&
                !isElement(xml, kTable, u"covered-table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const std::uint64_t copies = repeatOf(xml, u"number-columns-repeated");
            const std::size_t at = static_cast<std::size_t>(std::min(column, kMaxColumns)) + 1;
            const GridCell cell = readCell(xml, at);
            if (!cell.empty()) {
                if (column + copies > kMaxColumns) {
                    grid_.failFile(fillIn(data_file_words::kRowTooWide,
                                          {integerField(std::int64_t(row_ + 1)),
                                           integerField(std::int64_t(kMaxColumns))}));
                }
                cells_.resize(static_cast<std::size_t>(column), GridCell{});
                cells_.insert(cells_.end(), static_cast<std::size_t>(copies), cell);
            }
            column += copies;
        }
        if (!cells_.empty()) {
            std::size_t added = 0; // copies inflate nothing: the progress is asked by their cells
            for (std::uint64_t i = 0; i < repeat && grid_.rowCount() < maxRows_; ++i) {
                if (row_ + i + 1 > std::numeric_limits<std::uint32_t>::max()) {
                    grid_.failFile(data_file_words::kTooManyRows);
                }
                for (const GridCell c : cells_) {
                    grid_.add(c);
                }
                grid_.endRow(static_cast<std::uint32_t>(row_ + i + 1));
                added += cells_.size();
                if (added >= kCellsPerAsk && grid_.progress() != nullptr) {
                    grid_.progress()->ask();
                    added = 0;
                }
            }
        }
        row_ = std::min(row_ + repeat, std::uint64_t{1} << 40);
    }

    GridCell readCell(QXmlStreamReader &xml, std::size_t column) {
        const QXmlStreamAttributes a = xml.attributes(); // the views below are into it
        const QStringView type = attribute(a, kOffice, u"value-type");
        const bool error = attribute(a, kCalcExt, u"value-type") == u"error";
        const bool formula = findAttribute(a, kTable, u"formula").has_value();
        const std::optional<QStringView> string = findAttribute(a, kOffice, u"string-value");

        // The paragraphs are the cell's text only where no attribute gives its value; they are
        // read into a buffer kept from cell to cell, and refused as soon as they pass the
        // limit of a cell.
        const bool typed = type == u"float" || type == u"percentage" || type == u"currency" ||
                           type == u"date" || type == u"time" || type == u"boolean";
        const bool readsText = error || (!typed && !(type.isEmpty() && formula) && !string);
        text_.clear();
        bool firstParagraph = true;
        while (nextToken(xml)) {
            if (xml.isEndElement()) {
                break;
            }
            if (!xml.isStartElement()) {
                continue;
            }
            if (readsText && isElement(xml, kText, u"p")) {
                if ((!firstParagraph && !appendUtf8(text_, u"\n", maxCellBytes_)) ||
                    !readParagraph(xml, text_, maxCellBytes_)) {
                    tooLong(column);
                }
                firstParagraph = false;
            } else {
                xml.skipCurrentElement(); // annotations, drawings
            }
        }
        if (error) {
            return add(text_, CellKind::Error, column);
        }
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            return add(attribute(a, kOffice, u"value").trimmed(), CellKind::Number, column);
        }
        if (type == u"date") {
            return add(attribute(a, kOffice, u"date-value").trimmed().toString().replace('T', ' '),
                       CellKind::Date, column);
        }
        if (type == u"time") {
            return add(attribute(a, kOffice, u"time-value").trimmed(), CellKind::Date, column);
        }
        if (type == u"boolean") {
            return add(attribute(a, kOffice, u"boolean-value").trimmed() == u"true" ? u"TRUE"
                                                                                    : u"FALSE",
                       CellKind::Boolean, column);
        }
        if (type.isEmpty() && formula) {
            return add(std::string_view(), CellKind::NoCachedValue, column);
        }
        return string ? add(*string, CellKind::Text, column) : add(text_, CellKind::Text, column);
    }

    GridCell add(QStringView text, CellKind kind, std::size_t column) {
        return add(utf8(text), kind, column);
    }

    GridCell add(std::string_view bytes, CellKind kind, std::size_t column) {
        if (bytes.empty() && kind == CellKind::Text) {
            return GridCell{};
        }
        if (bytes.size() > maxCellBytes_) {
            tooLong(column);
        }
        return grid_.arenaCell(bytes, kind);
    }

    [[noreturn]] void tooLong(std::size_t column) const {
        grid_.fail(static_cast<std::uint32_t>(std::min<std::uint64_t>(row_ + 1, UINT32_MAX)),
                   column, data_file_words::kCellTooLong);
    }

    // Copies of a repeated row added between two questions to the progress.
    static constexpr std::size_t kCellsPerAsk = std::size_t{1} << 20;

    CellGrid &grid_;
    std::size_t maxRows_;
    std::size_t maxCellBytes_;
    XmlReadCount &read_;
    std::string text_;      // the cell's paragraphs
    std::uint64_t row_ = 0; // rows before this one, empty ones included
    // The current row up to its last filled cell; a member so that its memory is reused from row
    // to row.
    std::vector<GridCell> cells_;
};

} // namespace

CellGrid readOds(ZipParts &zip, const std::string &path, const std::string &sheet,
                 std::size_t maxRows, const SpreadsheetLimits &limits,
                 std::vector<std::string> *sheetNames, SharedProgress *progress) {
    const std::size_t maxCellBytes = std::min(limits.maxCellBytes, CellGrid::kMaxCellBytes);
    std::optional<CellGrid> grid;
    std::vector<std::string> names;
    const QString content = QStringLiteral("content.xml");
    beginImportStep(progress, ImportStep::Parsed, true,
                    static_cast<double>(zip.announcedSize(content)));
    XmlReadCount read(progress);
    zip.read(content, [&](QXmlStreamReader &xml) {
        while (nextToken(xml)) {
            if (!xml.isStartElement() || !isElement(xml, kTable, u"table")) {
                continue;
            }
            const std::string name = utf8(attribute(xml.attributes(), kTable, u"name"));
            names.push_back(name);
            if (!grid && (sheet.empty() || sheet == name)) {
                grid.emplace(path, TextEncoding::Utf8, name, limits.maxCells);
                grid->setProgress(progress);
                TableReader(*grid, maxRows, maxCellBytes, read).read(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
    });
    if (sheetNames != nullptr) {
        *sheetNames = names;
    }
    if (!grid) {
        std::string list;
        for (const std::string &name : names) {
            list += (list.empty() ? "\"" : ", \"") + quotedForMessage(name) + "\"";
        }
        zip.fail(sheet.empty()
                     ? Message(data_file_words::kNoSheet)
                     : fillIn(data_file_words::kNoSheetNamed, {quotedForMessage(sheet), list}));
    }
    return std::move(*grid);
}

} // namespace rmanova
