// An .ods table into a cell grid (the format in spreadsheet_reader.h), from content.xml in one
// pass: every table's name is noted; the chosen table's rows are read, the others skipped.
//   row   table:number-rows-repeated copies of it; rows without a cell that holds anything
//         are left out (a document ends in a million repeated empty rows), only counted;
//   cell  table:number-columns-repeated copies of it; empty ones only move the column on,
//         so that a row's cells end with its last cell that holds anything.
#include "data_file/ods_reader.h"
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

// The view points into the strings of `attributes`: use it within the same expression or copy it
// with toString(), as readCell does before it moves the reader on.
QStringView attribute(const QXmlStreamAttributes &attributes, const QString &ns, QStringView name) {
    return attributes.value(ns, name.toString());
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
// <text:tab> and <text:line-break>; notes and annotations left out.
QString readParagraph(QXmlStreamReader &xml) {
    QString text;
    int depth = 1;
    while (depth > 0 && nextToken(xml)) {
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            if (isElement(xml, kText, u"s")) {
                bool ok = false;
                const qsizetype count = attribute(xml.attributes(), kText, u"c").toLongLong(&ok);
                // A missing or unreadable count means one space, a negative one none: "a", then a
                // count of 3, then "b" gives "a   b".
                text += QString(ok ? std::clamp<qsizetype>(count, 0, kMaxSpaces) : 1, ' ');
                xml.skipCurrentElement();
            } else if (isElement(xml, kText, u"tab")) {
                text += '\t';
                xml.skipCurrentElement();
            } else if (isElement(xml, kText, u"line-break")) {
                text += '\n';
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
    return text;
}

// Turns one table into grid rows. read() walks the rows, readRow() expands the repeats, readCell()
// picks a cell's value and add() stores it. Each leaves the reader at the end of the element it
// was given, which the loops of its caller rely on.
class TableReader {
public:
    TableReader(CellGrid &grid, std::size_t maxRows) : grid_(grid), maxRows_(maxRows) {}

    // Reads the table whose start element `xml` is at, to its end.
    void read(QXmlStreamReader &xml) {
        int depth = 1;
        while (depth > 0 && nextToken(xml)) {
            if (xml.isStartElement()) {
                // Once the grid has maxRows rows, further rows fall through to the skip below, so
                // the table is still consumed to its end and the tables after it can be named.
                if (isElement(xml, kTable, u"table-row") && grid_.rowCount() < maxRows_) {
                    readRow(xml);
                } else if (isElement(xml, kTable, u"table-header-rows") ||
                           isElement(xml, kTable, u"table-row-group") ||
                           isElement(xml, kTable, u"table-rows")) {
                    // Header rows and groups are only wrappers: the loop steps into them, nested
                    // ones too, and reads their rows like any others.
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
            // The column for messages, counted from 1 and capped before the cast: after two
            // columns it is 3.
            const std::size_t at = static_cast<std::size_t>(std::min(column, kMaxColumns)) + 1;
            const GridCell cell = readCell(xml, at);
            if (!cell.empty()) {
                // Checked before the row is padded, so a large repeat cannot make cells_ grow.
                // With 16,383 columns passed, one copy still fits and two fail.
                if (column + copies > kMaxColumns) {
                    grid_.failFile(integerField(std::int64_t(row_ + 1)) + " 行目が " +
                                   integerField(std::int64_t(kMaxColumns)) + " 列を超えます");
                }
                // The empty columns passed since the last filled cell are put in only now. With
                // one cell held and column at 3, two empty cells are added and the copies start at
                // the fourth place. The size never exceeds column, so this never shrinks the row.
                cells_.resize(static_cast<std::size_t>(column), GridCell{});
                cells_.insert(cells_.end(), static_cast<std::size_t>(copies), cell);
            }
            column += copies;
        }
        if (!cells_.empty()) {
            // A repeated row counts once per copy toward maxRows, so the loop may stop in the
            // middle of a repeat.
            for (std::uint64_t i = 0; i < repeat && grid_.rowCount() < maxRows_; ++i) {
                // endRow takes a 32-bit row number; without this test the cast below would wrap to
                // a wrong row.
                if (row_ + i + 1 > std::numeric_limits<std::uint32_t>::max()) {
                    grid_.failFile("表の行が多すぎます");
                }
                for (const GridCell c : cells_) {
                    grid_.add(c);
                }
                // The number is the row's place in the sheet, not in the grid: after three empty
                // rows, a row repeated twice is numbered 4 and 5.
                grid_.endRow(static_cast<std::uint32_t>(row_ + i + 1));
            }
        }
        // Advances by the full repeat for empty rows too. The cap stops the sum from ever
        // overflowing and lies above the 32-bit limit, so a filled row after it still fails.
        row_ = std::min(row_ + repeat, std::uint64_t{1} << 40);
    }

    GridCell readCell(QXmlStreamReader &xml, std::size_t column) {
        // Taken before the loop below, because the attributes belong to the start element and
        // nextToken moves past it.
        const QXmlStreamAttributes a = xml.attributes();
        const QString type = attribute(a, kOffice, u"value-type").toString();
        const bool error = attribute(a, kCalcExt, u"value-type") == u"error";
        const bool formula = a.hasAttribute(kTable, QString::fromUtf16(u"formula"));
        const QString value = attribute(a, kOffice, u"value").toString();
        const QString date = attribute(a, kOffice, u"date-value").toString();
        const QString time = attribute(a, kOffice, u"time-value").toString();
        const QString boolean = attribute(a, kOffice, u"boolean-value").toString();
        // Optional, to tell an absent attribute from an empty one: a string-value that is present
        // wins over the paragraphs even when it is empty.
        const std::optional<QString> string =
            a.hasAttribute(kOffice, QString::fromUtf16(u"string-value"))
                ? std::optional<QString>(attribute(a, kOffice, u"string-value").toString())
                : std::nullopt;

        QString text;
        bool firstParagraph = true;
        while (nextToken(xml)) {
            if (xml.isEndElement()) {
                break;
            }
            if (!xml.isStartElement()) {
                continue;
            }
            if (isElement(xml, kText, u"p")) {
                text += firstParagraph ? QString() : QStringLiteral("\n");
                text += readParagraph(xml);
                firstParagraph = false;
            } else {
                xml.skipCurrentElement(); // annotations, drawings
            }
        }
        // Tested before the value type, so that an error cell which also carries a type is not
        // taken for a value; its shown text is kept.
        if (error) {
            return add(text, CellKind::Error, column);
        }
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            return add(value.trimmed(), CellKind::Number, column);
        }
        // The T between day and time becomes a space; the rest of the text is passed on as it
        // stands.
        if (type == u"date") {
            return add(date.trimmed().replace('T', ' '), CellKind::Date, column);
        }
        if (type == u"time") {
            return add(time.trimmed(), CellKind::Date, column);
        }
        if (type == u"boolean") {
            return add(boolean.trimmed() == u"true" ? QStringLiteral("TRUE")
                                                    : QStringLiteral("FALSE"),
                       CellKind::Boolean, column);
        }
        // Text in the cell's paragraphs is ignored here. A formula that does have a value type was
        // handled above or goes on as text below.
        if (type.isEmpty() && formula) {
            return add({}, CellKind::NoCachedValue, column);
        }
        return add(string.value_or(text), CellKind::Text, column);
    }

    GridCell add(const QString &text, CellKind kind, std::size_t column) {
        // Only empty text becomes an empty cell. Other kinds keep their kind without any
        // characters, as NoCachedValue does.
        if (text.isEmpty() && kind == CellKind::Text) {
            return GridCell{};
        }
        const std::string bytes = utf8(text);
        // The limit is on UTF-8 bytes, not characters, so it is measured after the conversion.
        if (bytes.size() > CellGrid::kMaxCellBytes) {
            grid_.fail(static_cast<std::uint32_t>(std::min<std::uint64_t>(row_ + 1, UINT32_MAX)),
                       column, "セルの文字が多すぎます");
        }
        return grid_.arenaCell(bytes, kind);
    }

    CellGrid &grid_;
    std::size_t maxRows_;
    std::uint64_t row_ = 0; // rows before this one, empty ones included
    // The current row up to its last filled cell; a member so that its memory is reused from row
    // to row.
    std::vector<GridCell> cells_;
};

} // namespace

CellGrid readOds(ZipParts &zip, const std::string &path, const std::string &sheet,
                 std::size_t maxRows, std::size_t maxCells, std::vector<std::string> *sheetNames) {
    // Stays empty until the wanted table is met, which also tells a missing sheet from one without
    // rows.
    std::optional<CellGrid> grid;
    std::vector<std::string> names;
    zip.read(QStringLiteral("content.xml"), [&](QXmlStreamReader &xml) {
        while (nextToken(xml)) {
            if (!xml.isStartElement() || !isElement(xml, kTable, u"table")) {
                continue;
            }
            const std::string name = utf8(attribute(xml.attributes(), kTable, u"name"));
            names.push_back(name);
            // Of several tables with the same name the first is read; the others are only listed.
            if (!grid && (sheet.empty() || sheet == name)) {
                grid.emplace(path, TextEncoding::Utf8, name, maxCells);
                TableReader(*grid, maxRows).read(xml);
            } else {
                xml.skipCurrentElement();
            }
        }
    });
    // Filled before the check below, so the caller has the names even when the sheet is missing.
    if (sheetNames != nullptr) {
        *sheetNames = names;
    }
    if (!grid) {
        std::string list;
        for (const std::string &name : names) {
            list += (list.empty() ? "\"" : ", \"") + quotedForMessage(name) + "\"";
        }
        // Must not return, as the grid is dereferenced next. For tables A and B the list reads
        // "A", "B".
        zip.fail(sheet.empty() ? std::string("シートがありません")
                               : "シート \"" + quotedForMessage(sheet) +
                                     "\" がありません (シート: " + list + ")");
    }
    return std::move(*grid);
}

} // namespace rmanova
