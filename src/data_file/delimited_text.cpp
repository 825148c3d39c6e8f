// Reading a whole text into a grid, and finding its format: the delimiter that splits its first
// records evenly, and its encoding.
#include "data_file/delimited_text.h"

#include "data_file/data_file_words.h"
#include "data_file/delimited_fields.h"
#include "data_file/import_progress.h"
#include "platform/read_whole_file.h"
#include "text/integer_field.h"
#include "text/text_file.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rmanova {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void refuse(std::string_view path, const Message &reason) {
    throw DataFileError(fileErrorMessage(path, file_words::kCannotRead, reason));
}

// The line of `offset`, from 1, counting CR LF, LF and a lone CR as line ends.
std::size_t lineOf(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

// Every field becomes a cell of the grid.
struct GridSink {
    CellGrid &grid;
    // A field that lies in one run of the text becomes a cell by offset and size, with no copy
    // made; the grid must already have its source view.
    void view(std::size_t offset, std::size_t size, std::size_t) {
        grid.add(grid.sourceCell(offset, size));
    }
    void pieced(std::string_view text, std::size_t) { grid.add(grid.arenaCell(text)); }
    [[noreturn]] void fail(std::size_t line, std::size_t column, const Message &reason) {
        grid.fail(static_cast<std::uint32_t>(line), column, reason);
    }
};

// The number of fields of each of the first records when split at `delimiter`, quotes
// respected; a quote left open ends the sample.
std::vector<std::size_t> sampleFieldCounts(std::string_view bytes, std::size_t start,
                                           char delimiter) {
    std::vector<std::size_t> counts;
    std::size_t pos = start;
    std::size_t fields = 1;
    bool quoted = false;
    bool atRecordStart = true;
    while (pos < bytes.size() && counts.size() < kDelimiterSampleRecords) {
        const char c = bytes[pos++];
        if (quoted) {
            // A doubled quote closes and at once reopens the field, so it needs no look ahead: in
            // "a"",b" the comma still counts as quoted.
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            ++fields;
        } else if (c == '\r' || c == '\n') {
            // An empty line and the LF of a CR LF both come at a record's start and add no count:
            // "a,b\r\n\r\nc,d" gives 2 and 2.
            if (!atRecordStart) {
                counts.push_back(fields);
            }
            fields = 1;
            atRecordStart = true;
            continue;
        }
        atRecordStart = false;
    }
    // The last record counts even without a line end, unless the text stops inside quotes, where
    // its number of fields is not known.
    if (!atRecordStart && !quoted && counts.size() < kDelimiterSampleRecords) {
        counts.push_back(fields);
    }
    return counts;
}

char detectDelimiter(std::string_view bytes, std::size_t start) {
    constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
    char best = kCandidates[0];
    std::size_t bestFields = 1;
    for (const char candidate : kCandidates) {
        const std::vector<std::size_t> counts = sampleFieldCounts(bytes, start, candidate);
        // A text of empty lines, or one whose first record never closes its quote, gives no
        // counts, and counts[0] below needs one.
        if (counts.empty()) {
            continue;
        }
        const bool even = std::all_of(counts.begin(), counts.end(),
                                      [&](std::size_t n) { return n == counts[0]; });
        // Strictly more fields are needed, so an earlier candidate keeps a tie. For the records
        // "a;b;c" and "1,5;2;3" the comma gives 1 and 2, which is uneven, and the semicolon 3 and
        // 3, so the semicolon wins.
        if (even && counts[0] > bestFields) {
            best = candidate;
            bestFields = counts[0];
        }
    }
    return best;
}

// About how many fields and records the whole text holds, from its first 64 KiB: enough room
// to read it without the cells being moved as they grow.
std::pair<std::size_t, std::size_t> estimatedSize(std::string_view bytes, char delimiter,
                                                  std::size_t maxRows) {
    constexpr std::size_t kSample = 1 << 16;
    // A short preview needs no room set aside, and for an empty text the division by the sample's
    // size below would be one by zero.
    if (maxRows < kDelimiterSampleRecords || bytes.empty()) {
        return {0, 0};
    }
    const std::string_view sample = bytes.substr(0, kSample);
    const auto lines = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n')) + 1;
    const auto fields =
        static_cast<std::size_t>(std::count(sample.begin(), sample.end(), delimiter)) + lines;
    // The division rounds down, so 1 is added: 200,000 bytes give 3 + 1 = 4 samples, and a text
    // within one sample gives 2, twice the room counted. The result is only a reservation, so it
    // need not be exact.
    const std::size_t scale = bytes.size() / sample.size() + 1;
    return {fields * scale, lines * scale};
}

} // namespace

bool isValidUtf8(std::string_view bytes, std::size_t *invalidAt) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // ASCII, 32 bytes at a time, then 8.
        if (i + 32 <= size) {
            std::uint64_t words[4];
            std::memcpy(words, p + i, sizeof words);
            // The combined word has a top bit set in some byte exactly when one of the 32 bytes is
            // not ASCII; the block is then gone through in smaller pieces.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;  // the range of the second byte, which rules out overlong
        unsigned char high = 0xBF; // forms, surrogates and code points beyond U+10FFFF
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        }
        // The length is tested before p[i + 1] is read, so a character cut off at the end is
        // refused without reading past it.
        bool ok = length != 0 && i + length <= size && p[i + 1] >= low && p[i + 1] <= high;
        for (std::size_t k = 2; ok && k < length; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
        }
        if (!ok) {
            // The offset is that of the lead byte, not of the byte that broke the sequence: C3 28
            // after one ASCII byte gives 1. For valid input it is left as it was.
            if (invalidAt != nullptr) {
                *invalidAt = i;
            }
            return false;
        }
        i += length;
    }
    return true;
}

DelimitedTextFormat detectDelimitedTextFormat(std::string_view bytes,
                                              const DataFileOptions &options,
                                              std::string_view path) {
    // This comes before the options are looked at, so a UTF-16 mark is refused whatever encoding
    // was asked for.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        refuse(path, data_file_words::kUtf16);
    }
    DelimitedTextFormat format;
    format.bomBytes = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    switch (options.encoding) {
    case TextEncoding::Utf8: {
        std::size_t bad = 0;
        if (!isValidUtf8(bytes, &bad)) {
            refuse(path, fillIn(data_file_words::kNotUtf8,
                                {integerField(static_cast<std::int64_t>(lineOf(bytes, bad)))}));
        }
        format.encoding = TextEncoding::Utf8;
        break;
    }
    case TextEncoding::ShiftJis:
        format.encoding = TextEncoding::ShiftJis;
        format.bomBytes = 0;
        break;
    case TextEncoding::Detect:
        format.encoding = isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
        // Bytes that begin with the UTF-8 mark but are not valid UTF-8 throughout are read as
        // Shift-JIS from their first byte, the mark included.
        if (format.encoding == TextEncoding::ShiftJis) {
            format.bomBytes = 0;
        }
        break;
    }
    if (options.delimiter == '"' || options.delimiter == '\r' || options.delimiter == '\n') {
        refuse(path, data_file_words::kBadDelimiter);
    }
    if (options.delimiter != 0) {
        format.delimiter = options.delimiter;
    } else if (options.format == DataFileFormat::Tsv) {
        format.delimiter = '\t';
    } else {
        // The sample starts behind the mark, so bomBytes has to be settled by now.
        format.delimiter = detectDelimiter(bytes, format.bomBytes);
    }
    return format;
}

void prepareTextGrid(CellGrid &grid, std::string_view bytes, char delimiter) {
    if (bytes.size() > kMaxWorksheetFileBytes) {
        grid.failFile(fillIn(file_words::kFileTooLarge,
                             {integerField(static_cast<std::int64_t>(bytes.size())),
                              integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes))}));
    }
    grid.setSourceView(bytes);
    grid.setCountsFields(true);
    grid.setDecimalComma(delimiter != ',');
}

CellGrid readDelimitedText(std::string_view bytes, const DelimitedTextFormat &format,
                           const std::string &path, std::size_t maxRows, SharedProgress *progress) {
    CellGrid grid(path, format.encoding, "", static_cast<std::size_t>(kMaxWorksheetCells));
    prepareTextGrid(grid, bytes, format.delimiter);
    // beginImportStep on the grid reads both its progress and whether it counts fields, so this
    // and prepareTextGrid have to come before it.
    grid.setProgress(progress);
    beginImportStep(grid, ImportStep::Parsed, static_cast<double>(bytes.size()));
    const auto [fields, records] = estimatedSize(bytes, format.delimiter, maxRows);
    grid.reserve(fields, records);
    GridSink sink{grid};
    DelimitedFieldParser<GridSink> parser(bytes, std::min(format.bomBytes, bytes.size()),
                                          format.delimiter);
    ProgressCountdown countdown(progress); // by the bytes read
    std::size_t counted = parser.position();
    while (grid.rowCount() < maxRows && parser.startRecord()) {
        // Taken before the fields are read, since a quoted field with line breaks moves the parser
        // on to later lines.
        const auto line = static_cast<std::uint32_t>(parser.line());
        std::size_t column = 1;
        // Each call reads one field, and a delimiter after it promises another, even an empty one:
        // "a,," makes three fields.
        while (parser.field(sink, column) == DelimitedFieldParser<GridSink>::After::Delimiter) {
            ++column;
        }
        grid.endRow(line);
        countdown.count(static_cast<std::int64_t>(parser.position() - counted));
        counted = parser.position();
    }
    return grid;
}

CellGrid readDelimitedTextFile(const std::string &path, const DataFileOptions &options,
                               std::size_t maxRows, SharedProgress *progress) {
    beginImportStep(progress, ImportStep::FileRead, false, 1);
    FileBytes bytes = readWholeFile(path, kMaxWorksheetFileBytes,
                                    progress != nullptr ? progress->stepProgress() : Progress());
    const DelimitedTextFormat format = detectDelimitedTextFormat(bytes, options, path);
    CellGrid grid = readDelimitedText(bytes, format, path, maxRows, progress);
    // Without this the cells would point into a buffer that ends with this function.
    grid.setSource(std::move(bytes)); // the same block: the cells' views stay valid
    return grid;
}

} // namespace rmanova
