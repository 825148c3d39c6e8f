// An .xlsx sheet into a cell grid (the format in spreadsheet_reader.h):
//   1. _rels/.rels names the workbook part; its relationships name the sheets' parts, the
//      shared strings and the styles;
//   2. the workbook: the sheets in order, their relationship ids, and the date system;
//   3. the styles: for each cell style (cellXfs), whether its number format is a date;
//   4. the shared strings, each kept once in the grid's arena;
//   5. the sheet, row by row: each cell that holds anything is added after empty cells for
//      the columns skipped before it; rows without such a cell are left out.
#include "data_file/xlsx_reader.h"
#include "data_file/data_file_words.h"
#include "data_file/date_format.h"
#include "data_file/import_progress.h"
#include "data_file/zip_parts.h"
#include "text/integer_field.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <charconv>

namespace rmanova {
namespace {

// The limits of an Excel sheet, whose last cell is XFD1048576. SheetReader refuses a row number or
// cell reference beyond them.
constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::size_t kMaxColumns = 16'384;

// What one .rels part says. The two strings stay empty when no relationship of their type is
// found, which readXlsx tests before reading those parts.
struct Relationships {
    QHash<QString, QString> targets; // id -> part
    QString sharedStrings;
    QString styles;
};

// "xl/" + "worksheets/sheet1.xml"; "/xl/x.xml" is from the root; ".." climbs.
QString resolvePart(const QString &folder, const QString &target) {
    // A leading slash drops the folder, so the steps of the target start from the root of the zip.
    QStringList parts =
        target.startsWith('/') ? QStringList{} : folder.split('/', Qt::SkipEmptyParts);
    for (const QString &step : target.split('/', Qt::SkipEmptyParts)) {
        if (step == QLatin1String("..")) {
            // A ".." at the root is ignored: "../../x.xml" from "xl" gives "x.xml".
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else if (step != QLatin1String(".")) {
            parts.append(step);
        }
    }
    return parts.join('/');
}

QString folderOf(const QString &part) {
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name, which stands for the
// whole package, gives "_rels/.rels".
QString relationshipsOf(const QString &part) {
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + '/') + "_rels/" + name + ".rels";
}

Relationships readRelationships(ZipParts &zip, const QString &part) {
    Relationships rels;
    // Targets are relative to the folder of the part itself, not to the _rels folder their list
    // lies in.
    const QString folder = folderOf(part);
    zip.read(relationshipsOf(part), [&](QXmlStreamReader &xml) {
        while (nextToken(xml)) {
            if (!xml.isStartElement() || xml.name() != u"Relationship") {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            // An external target lies outside the zip, so resolving it to a part name would be
            // meaningless.
            if (a.value(QLatin1String("TargetMode")) == u"External") {
                continue;
            }
            const QString target = resolvePart(folder, a.value(QLatin1String("Target")).toString());
            const QStringView type = a.value(QLatin1String("Type"));
            rels.targets.insert(a.value(QLatin1String("Id")).toString(), target);
            // Compared by its ending, because the address before it differs between the
            // transitional and strict forms of the format.
            if (type.endsWith(u"/sharedStrings")) {
                rels.sharedStrings = target;
            } else if (type.endsWith(u"/styles")) {
                rels.styles = target;
            } else if (type.endsWith(u"/officeDocument")) {
                // Kept under a fixed key beside the ids, so that readXlsx finds the workbook
                // whatever id its relationship has.
                rels.targets.insert(QStringLiteral("officeDocument"), target);
            }
        }
    });
    return rels;
}

// The text of a string item (<si> or <is>): its <t> texts, the runs' included, without the
// phonetic guides, appended to `utf8`; false once it would pass `maxBytes`.
bool readStringItem(QXmlStreamReader &xml, std::string &utf8, std::size_t maxBytes) {
    // The caller has already read the start tag of the item, hence 1. For two runs,
    // <si><r><t>A</t></r><r><t>B</t></r></si>, the depth goes 1, 2, 1, 2, 1, 0 and the text is
    // "AB"; a <t> or a skipped element is consumed with its end tag and leaves the depth alone.
    int depth = 1;
    while (depth > 0 && nextToken(xml)) {
        if (xml.isStartElement()) {
            if (xml.name() == u"t") {
                if (!readElementUtf8(xml, utf8, maxBytes)) {
                    // The reader now stands inside the item, so the callers give up the file
                    // instead of reading on.
                    return false;
                }
            } else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // Also reached when the XML breaks off inside the item, so true does not mean that the item
    // was complete.
    return true;
}

// The whole text must be digits: from_chars takes no sign or leading space for an unsigned type,
// the pointer test refuses a rest as in "12a", and a number beyond 64 bits comes back as an error.
std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> unsignedNumber(QStringView text) {
    // A named local, because the view passed on points into its bytes.
    const QByteArray bytes = text.toLatin1();
    return unsignedNumber(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// "B3" -> column 2; nullopt when it is not letters then digits.
std::optional<std::size_t> referenceColumn(QStringView reference) {
    std::size_t column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        // Letters are digits from 1 to 26 in base 26, without a zero: "AA" is 1 * 26 + 1 = 27 and
        // "XFD" is (24 * 26 + 6) * 26 + 4 = 16384.
        column = column * 26 + static_cast<std::size_t>(reference[i].unicode() - 'A' + 1);
        if (column > kMaxColumns) {
            // Stopping here keeps a long run of letters from overflowing the sum. The value is one
            // past the limit, which readCell refuses.
            return kMaxColumns + 1;
        }
    }
    // Either no letter at the start, as in "3", or nothing after the letters, as in "B".
    if (i == 0 || i == reference.size()) {
        return std::nullopt;
    }
    return column;
}

// Reads the rows of one sheet into the grid. column_ follows the cells met in the XML while cells_
// counts those added to the grid, so the two part over empty cells and meet again when a filled
// cell is added. The grid, the shared strings and the date styles are held by reference: they must
// outlive the reader, and the strings must be complete before read() is called.
class SheetReader {
public:
    SheetReader(CellGrid &grid, const std::vector<GridCell> &shared, const std::vector<bool> &dates,
                bool date1904, std::size_t maxRows, std::size_t maxCellBytes, XmlReadCount &read)
        : grid_(grid), shared_(shared), dates_(dates), date1904_(date1904), maxRows_(maxRows),
          maxCellBytes_(maxCellBytes), read_(read) {}

    void read(QXmlStreamReader &xml) {
        read_.startPart();
        // maxRows_ bounds the rows kept, not the row numbers: rows left out as empty do not use it
        // up.
        while (grid_.rowCount() < maxRows_ && nextToken(xml)) {
            if (xml.isStartElement() && xml.name() == u"row") {
                readRow(xml);
                read_.count(xml);
            }
        }
    }

private:
    void readRow(QXmlStreamReader &xml) {
        const QStringView r = xml.attributes().value(QLatin1String("r"));
        std::uint64_t number = row_ + 1;
        if (!r.isEmpty()) {
            const auto given = unsignedNumber(r);
            // A row without a number follows the last one. Given numbers may leave gaps but must
            // rise: after row 5, 9 is taken, while 5 or 3 is refused.
            if (!given || *given <= row_ || *given > kMaxRows) {
                grid_.failFile(fillIn(data_file_words::kBadRowNumber,
                                      {utf8(r), integerField(std::int64_t(row_))}));
            }
            number = *given;
        }
        row_ = number;
        column_ = 0;
        cells_ = 0;
        while (nextToken(xml)) {
            // readCell and skipCurrentElement consume their elements up to the end tag, so this
            // end tag is the row's own.
            if (xml.isEndElement() && xml.name() == u"row") {
                break;
            }
            if (xml.isStartElement()) {
                if (xml.name() == u"c") {
                    readCell(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
        if (cells_ > 0) {
            // The number from the file goes along, because rows left out make the grid's own index
            // fall behind it.
            grid_.endRow(static_cast<std::uint32_t>(row_));
        }
    }

    void readCell(QXmlStreamReader &xml) {
        const QXmlStreamAttributes a = xml.attributes();
        std::size_t column = column_ + 1;
        if (const QStringView reference = a.value(QLatin1String("r")); !reference.isEmpty()) {
            const auto given = referenceColumn(reference);
            // Columns must rise within a row, since cells are only ever appended to the grid. The
            // last test also catches the "too far" value of referenceColumn.
            if (!given || *given <= column_ || *given > kMaxColumns) {
                grid_.failFile(fillIn(data_file_words::kBadCellReference, {utf8(reference)}));
            }
            column = *given;
        }
        // Set before the cell is read, so that tooLong names this column, and so that a cell found
        // empty still moves the position on for a following cell without a reference.
        column_ = column;
        const QString type = a.value(QLatin1String("t")).toString();
        const auto style = unsignedNumber(a.value(QLatin1String("s")));

        // The texts are read into buffers kept from cell to cell, and refused as soon as they
        // pass the limit of a cell.
        value_.clear();
        inlineText_.clear();
        bool hasValue = false;
        bool hasFormula = false;
        while (nextToken(xml)) {
            if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() == u"v") {
                // A second <v> replaces the first instead of being appended to it.
                value_.clear();
                if (!readElementUtf8(xml, value_, maxCellBytes_)) {
                    tooLong();
                }
                hasValue = true;
            } else if (xml.name() == u"f") {
                xml.skipCurrentElement();
                // The formula itself is not evaluated. That there is one tells a missing result
                // from a cell that is merely empty.
                hasFormula = true;
            } else if (xml.name() == u"is") {
                inlineText_.clear();
                if (!readStringItem(xml, inlineText_, maxCellBytes_)) {
                    tooLong();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        // An XML error ends the loop above with the cell read in part, which must not reach the
        // grid.
        if (xml.hasError()) {
            return;
        }

        // Text and error cells take the value as it stands, spaces included; numbers, indexes,
        // booleans and dates take the trimmed one. Both are views into value_ and hold until the
        // next cell clears it.
        const std::string_view value = value_;
        const std::string_view trimmed = trimmedSpaces(value);
        GridCell cell;
        // Tested before hasValue, because an inline text comes in <is> and has no <v>.
        if (type == u"inlineStr") {
            cell = text(inlineText_, CellKind::Text);
        } else if (!hasValue || (hasFormula && type != u"str" && trimmed.empty())) {
            // A formula's <v> left empty (as some writers leave it) holds no result either;
            // only a text result can be empty.
            if (!hasFormula) {
                return; // a cell with a style only: empty
            }
            // Kept as a kind of its own rather than dropped as blank, so that a label or value
            // taken from it is refused with a reason.
            cell = text({}, CellKind::NoCachedValue);
        } else if (type == u"s") {
            const auto index = unsignedNumber(trimmed);
            // Indexes count from 0: with 3 shared strings, 2 is the last one taken and 3 is
            // refused.
            if (!index || *index >= shared_.size()) {
                grid_.fail(static_cast<std::uint32_t>(row_), column,
                           fillIn(data_file_words::kBadSharedString, {value}));
            }
            // Copies the cell, not the text, so a string used in many cells stays in the arena
            // once.
            cell = shared_[*index];
        } else if (type == u"str") {
            cell = text(value, CellKind::Text);
        } else if (type == u"b") {
            cell = text(trimmed == "1" ? "TRUE" : "FALSE", CellKind::Boolean);
        } else if (type == u"e") {
            cell = text(value, CellKind::Error);
        } else if (type == u"d") {
            std::string date(trimmed);
            // ISO 8601 puts a T between date and time; a space reads better in the message that
            // quotes the cell.
            std::replace(date.begin(), date.end(), 'T', ' ');
            cell = text(date, CellKind::Date);
        } else if (style && *style < dates_.size() && dates_[*style]) {
            bool ok = false;
            const double serial =
                QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
                    .toDouble(&ok);
            // The same serial means a different day in the 1904 system, hence the flag. A text
            // that is no number is kept as it is, still marked as a date.
            cell =
                text(ok ? dateSerialText(serial, date1904_) : std::string(trimmed), CellKind::Date);
        } else {
            // The digits stay text here; turning them into a number is left to the ValueReader
            // that later reads the grid.
            cell = text(trimmed, CellKind::Number);
        }
        // Nothing is added for an empty cell, so empty cells at the end of a row take no room and
        // a row of them is left out.
        if (cell.empty()) {
            return;
        }
        // With A filled and D next, cells_ is 1 and column is 4: two empty cells are added for B
        // and C, then D, and cells_ equals column again.
        while (cells_ + 1 < column) {
            grid_.add(GridCell{});
            ++cells_;
        }
        grid_.add(cell);
        ++cells_;
    }

    // The bytes go to the grid's arena because value_ and inlineText_ are reused for the next
    // cell.
    GridCell text(std::string_view bytes, CellKind kind) { return grid_.arenaCell(bytes, kind); }

    [[noreturn]] void tooLong() const {
        grid_.fail(static_cast<std::uint32_t>(row_), column_, data_file_words::kCellTooLong);
    }

    CellGrid &grid_;
    const std::vector<GridCell> &shared_;
    const std::vector<bool> &dates_;
    bool date1904_;
    std::size_t maxRows_;
    std::size_t maxCellBytes_;
    XmlReadCount &read_;
    std::string value_;      // the cell's <v>
    std::string inlineText_; // the cell's <is>
    std::uint64_t row_ = 0;  // the last row's number
    std::size_t column_ = 0; // the last cell's column in this row
    std::size_t cells_ = 0;  // cells added for this row
};

// For each cell style, whether it shows a date.
std::vector<bool> readDateStyles(ZipParts &zip, const QString &part) {
    // Number format id to "is a date". One pass is enough because the styles part lists its numFmt
    // elements before cellXfs.
    QHash<qulonglong, bool> customDates;
    std::vector<bool> dates;
    zip.read(part, [&](QXmlStreamReader &xml) {
        // <xf> elements also occur in cellStyleXfs. Those must not be counted, as the s of a cell
        // is an index into cellXfs.
        bool inCellStyles = false;
        while (nextToken(xml)) {
            if (xml.isStartElement() && xml.name() == u"numFmt") {
                const auto id = unsignedNumber(xml.attributes().value(QLatin1String("numFmtId")));
                if (id) {
                    customDates.insert(*id, isDateFormatCode(utf8(xml.attributes().value(
                                                QLatin1String("formatCode")))));
                }
            } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
                inCellStyles = true;
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellStyles = false;
            } else if (inCellStyles && xml.isStartElement() && xml.name() == u"xf") {
                // A missing or unreadable id counts as 0, the General format, which is no date.
                const auto id =
                    unsignedNumber(xml.attributes().value(QLatin1String("numFmtId"))).value_or(0);
                // One entry for each <xf>, so that positions match the style indexes. A format
                // defined in the file goes before the built-in ones, and the bound of 1000 keeps
                // the cast to int in range.
                dates.push_back(customDates.contains(id)
                                    ? customDates.value(id)
                                    : id < 1000 && isBuiltInDateFormat(static_cast<int>(id)));
            }
        }
    });
    return dates;
}

} // namespace

CellGrid readXlsx(ZipParts &zip, const std::string &path, const std::string &sheet,
                  std::size_t maxRows, const SpreadsheetLimits &limits,
                  std::vector<std::string> *sheetNames, SharedProgress *progress) {
    // The usual place, kept when the package has no root relationships or they name no workbook.
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (zip.contains(QStringLiteral("_rels/.rels"))) {
        const Relationships root = readRelationships(zip, QStringLiteral(""));
        workbook = root.targets.value(QStringLiteral("officeDocument"), workbook);
    }
    const Relationships rels = readRelationships(zip, workbook);

    struct Sheet {
        std::string name;
        QString id;
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;
    zip.read(workbook, [&](QXmlStreamReader &xml) {
        while (nextToken(xml)) {
            if (!xml.isStartElement()) {
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                const QStringView flag = a.value(QLatin1String("date1904"));
                date1904 = flag == u"1" || flag == u"true";
            } else if (xml.name() == u"sheet") {
                Sheet s{utf8(a.value(QLatin1String("name"))), {}};
                // The relationship id is found by local name and namespace, since a file may
                // choose another prefix than "r". Both the transitional and the strict namespace
                // contain this word.
                for (const QXmlStreamAttribute &attribute : a) {
                    if (attribute.name() == u"id" &&
                        attribute.namespaceUri().contains(u"relationships")) {
                        s.id = attribute.value().toString();
                    }
                }
                sheets.push_back(std::move(s));
            }
        }
    });
    // Handed out before the choice below, so the caller has the names even when the sheet asked
    // for is not found.
    if (sheetNames != nullptr) {
        for (const Sheet &s : sheets) {
            sheetNames->push_back(s.name);
        }
    }
    const Sheet *chosen = nullptr;
    for (const Sheet &s : sheets) {
        // An empty name takes the first sheet. The pointer stays valid because `sheets` is not
        // changed after this.
        if (sheet.empty() || s.name == sheet) {
            chosen = &s;
            break;
        }
    }
    if (chosen == nullptr) {
        std::string names;
        for (const Sheet &s : sheets) {
            names += (names.empty() ? "\"" : ", \"") + quotedForMessage(s.name) + "\"";
        }
        zip.fail(sheet.empty()
                     ? Message(data_file_words::kNoSheet)
                     : fillIn(data_file_words::kNoSheetNamed, {quotedForMessage(sheet), names}));
    }
    const QString part = rels.targets.value(chosen->id);
    // Chart sheets are listed among the sheets too, but their parts lie in another folder. An id
    // without a relationship gives an empty part and is refused in the same way.
    if (part.isEmpty() || !part.contains(QLatin1String("worksheets/"), Qt::CaseInsensitive)) {
        zip.fail(fillIn(data_file_words::kNotATable, {quotedForMessage(chosen->name)}));
    }

    CellGrid grid(path, TextEncoding::Utf8, chosen->name, limits.maxCells);
    grid.setProgress(progress);
    // The caller's limit can lower the grid's own limit for a cell but not raise it.
    const std::size_t maxCellBytes = std::min(limits.maxCellBytes, CellGrid::kMaxCellBytes);
    std::vector<bool> dates;
    // Without styles the table stays empty, and numbers are then not taken for dates.
    if (!rels.styles.isEmpty() && zip.contains(rels.styles)) {
        dates = readDateStyles(zip, rels.styles);
    }
    // The progress by the characters of the shared strings and the sheet read.
    const bool hasShared = !rels.sharedStrings.isEmpty() && zip.contains(rels.sharedStrings);
    beginImportStep(grid, ImportStep::Parsed,
                    static_cast<double>((hasShared ? zip.announcedSize(rels.sharedStrings) : 0) +
                                        zip.announcedSize(part)));
    // One counter serves both parts, as the total announced above is the sum of their sizes.
    XmlReadCount read(progress);
    std::vector<GridCell> shared;
    if (hasShared) {
        zip.read(rels.sharedStrings, [&](QXmlStreamReader &xml) {
            read.startPart();
            std::string text;
            while (nextToken(xml)) {
                if (xml.isStartElement() && xml.name() == u"si") {
                    text.clear();
                    if (!readStringItem(xml, text, maxCellBytes)) {
                        // Refused without a row and column, because a shared string belongs to no
                        // single cell.
                        zip.fail(data_file_words::kSharedStringTooLong);
                    }
                    // An empty item is added as well: cells refer to strings by position, and
                    // leaving one out would shift those after it.
                    shared.push_back(grid.arenaCell(text));
                    read.count(xml);
                }
            }
        });
    }
    SheetReader reader(grid, shared, dates, date1904, maxRows, maxCellBytes, read);
    zip.read(part, [&](QXmlStreamReader &xml) { reader.read(xml); });
    return grid;
}

} // namespace rmanova
