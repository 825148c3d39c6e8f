// Reading spreadsheets beside the text forms of data_file_bench.cpp, in the same run: the same
// data (10 conditions of 10^4, 10^5 and 10^6 subjects, values of two decimals) as an .xlsx sheet
// as spreadsheet programs write it (a number cell <c r="B2"><v>12.34</v></c>, the labels as
// shared strings) and as an .ods table (float cells with their displayed text); and the
// bombs: a file of about 1.2 MB whose one cell inflates to 1.2 GB of spaces, as an .xlsx
// inline string and as an .ods paragraph, which must be refused. The files are written by
// QuaZip at the first run. Reports the cells per second, the file's size and the peak resident
// memory above what the process held before (per cell; for a bomb in MB, with its time).
#include "data_file/import.h"
#include "support/memory.h"
#include "support/sample_sheet.h"

#include <QFile>
#include <QString>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using bench::kConditions;

// The order matters: fileFor uses the enumerator's value as an index into kNames, so a new form
// needs its file name at the same position.
enum class Sheet { Xlsx, Ods, XlsxBomb, OdsBomb };

// Larger than the 1 GiB (1,073,741,824 bytes) a spreadsheet may inflate to, so reading it has to
// end in a refusal.
constexpr std::int64_t kBombBytes = 1'200'000'000;

// The folder is made on the first call and removed with its files when the static is destroyed at
// exit. The process id in its name keeps runs at the same time apart.
const fs::path &benchFolder() {
    static const struct Folder {
        fs::path path =
            fs::temp_directory_path() / ("rmanova-sheet-bench-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    return folder.path;
}

void put(QuaZipFile &file, std::string_view text) { file.write(text.data(), qint64(text.size())); }

// A zip of the parts `write` adds: write(name, text) for a whole part, or a part written in
// pieces by the function given.
class ZipWriter {
public:
    explicit ZipWriter(const fs::path &path) : zip_(QString::fromStdString(path.string())) {
        if (!zip_.open(QuaZip::mdCreate)) {
            throw std::runtime_error("cannot create " + path.string());
        }
    }
    // Closing writes the zip's central directory, so the file can be read only once the writer has
    // gone out of scope. In fileFor that happens on return, before the path is used.
    ~ZipWriter() { zip_.close(); }

    /// Deflated quickly, or stored (`level` 0), or as small as it gets (a bomb's part).
    void part(const char *name, const std::function<void(QuaZipFile &)> &write,
              int level = Z_BEST_SPEED) {
        // A zip takes one open part at a time: `write` must not add another part to the same
        // archive, and the part is closed before the next one starts.
        QuaZipFile file(&zip_);
        // Method 0 stores the bytes as they are. Any other level goes with deflate, so method and
        // level have to change together.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0,
                       level == 0 ? 0 : Z_DEFLATED, level)) {
            throw std::runtime_error(std::string("cannot write ") + name);
        }
        write(file);
        file.close();
    }
    // A string literal lands here, as it converts to std::string but is not callable. Capturing
    // `text` by reference is enough because the other overload runs the function before it
    // returns.
    void part(const char *name, const std::string &text, int level = Z_BEST_SPEED) {
        part(
            name, [&](QuaZipFile &file) { put(file, text); }, level);
    }

private:
    QuaZip zip_;
};

constexpr const char *kXlsxMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of an .xlsx besides its one sheet: the package's and the workbook's relationships,
// the workbook, and `shared` (the <si> items) as the shared strings.
void xlsxFrame(ZipWriter &zip, const std::string &shared) {
    const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    zip.part("[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    // A reader follows a chain: this part leads to the workbook, the workbook names its sheet by
    // rId1, and the workbook's relationships resolve rId1 to the sheet's part. The ids and targets
    // must agree across the three.
    zip.part("_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" +
                                rels + "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                                "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // Targets are relative to xl/, so "worksheets/sheet1.xml" means xl/worksheets/sheet1.xml. The
    // caller must add a part of exactly that name, since the frame does not.
    zip.part("xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + rels +
                 "\"><Relationship Id=\"rId1\" Type=\"" + kRelationships +
                 "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                 "Type=\"" +
                 kRelationships +
                 "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    zip.part("xl/workbook.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                                            "xmlns=\"") +
                                    kXlsxMain + "\" xmlns:r=\"" + kRelationships +
                                    "\"><sheets><sheet name=\"data\" sheetId=\"1\" "
                                    "r:id=\"rId1\"/></sheets></workbook>");
    zip.part("xl/sharedStrings.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                                 "xmlns=\"") +
                                         kXlsxMain + "\">" + shared + "</sst>");
}

constexpr const char *kOdsNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

// Writes the parts around the rows; `table` supplies complete table:table-row elements, using the
// prefixes declared in kOdsNamespaces. `level` applies to content.xml alone.
void odsFrame(ZipWriter &zip, const std::function<void(QuaZipFile &)> &table,
              int level = Z_BEST_SPEED) {
    // OpenDocument wants this part first and uncompressed, so that the file type can be recognised
    // from the leading bytes. Hence the level 0 and the place before content.xml.
    zip.part("mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0);
    zip.part(
        "content.xml",
        [&](QuaZipFile &file) {
            put(file,
                std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") +
                    kOdsNamespaces +
                    "><office:body><office:spreadsheet><table:table table:name=\"data\">");
            table(file);
            file.write(
                "</table:table></office:spreadsheet></office:body></office:document-content>");
        },
        level);
}

// Writes `text` to `file` in pieces of about a megabyte, the last one included.
void flushed(QuaZipFile &file, std::string &text, bool last = false) {
    // Below the threshold nothing happens, so it can be called after each row, and the buffer
    // grows to little more than 1 MiB instead of holding the whole sheet. Without a final call
    // with `last` the remaining rows would be lost.
    if (text.size() > (1u << 20) || last) {
        put(file, text);
        text.clear();
    }
}

// Spaces, `bytes` of them, in pieces.
void spaces(QuaZipFile &file, std::int64_t bytes) {
    const std::string piece(1 << 20, ' ');
    // `left` is signed because it ends at or below zero. For 1,200,000,000 bytes there are 1145
    // writes: 1144 full pieces and a last one of 429,056 bytes, after which `left` is -619,520.
    for (std::int64_t left = bytes; left > 0; left -= std::int64_t(piece.size())) {
        file.write(piece.data(), std::min<qint64>(left, qint64(piece.size())));
    }
}

// A single letter is enough up to column 26; the tenth condition gives J.
std::string columnName(int column) { // 1 -> A; the bench has at most 11 columns
    return std::string(1, static_cast<char>('A' + column - 1));
}

fs::path fileFor(Sheet form, std::int32_t subjects) {
    static const char *const kNames[] = {"sheet.xlsx", "sheet.ods", "bomb.xlsx", "bomb.ods"};
    const fs::path path =
        benchFolder() / (std::to_string(subjects) + "-" + kNames[static_cast<int>(form)]);
    // The benchmark function may be entered several times for one size while the iteration count
    // is being settled; the file from the first call is then reused. The test must come before the
    // ZipWriter, which creates the file.
    if (fs::exists(path)) {
        return path;
    }
    ZipWriter zip(path);
    if (form == Sheet::XlsxBomb) {
        // The bomb's text is inline in its cell, so the shared strings stay empty, though the part
        // is still there for the relationship that names it.
        xlsxFrame(zip, "");
        zip.part(
            "xl/worksheets/sheet1.xml",
            [](QuaZipFile &file) {
                put(file,
                    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") +
                        kXlsxMain +
                        "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
                spaces(file, kBombBytes);
                file.write("</t></is></c></row></sheetData></worksheet>");
            },
            Z_BEST_COMPRESSION);
        return path;
    }
    if (form == Sheet::OdsBomb) {
        odsFrame(
            zip,
            [](QuaZipFile &file) {
                file.write("<table:table-row><table:table-cell "
                           "office:value-type=\"string\"><text:p>");
                spaces(file, kBombBytes);
                file.write("</text:p></table:table-cell></table:table-row>");
            },
            Z_BEST_COMPRESSION);
        return path;
    }
    const Worksheet &sheet = bench::sampleSheet(subjects);
    // Row 1 of the sample is kept for labels, so subject 1 is in row 2. The labels c1 to c10 are
    // written by the code below and not taken from the sample.
    const auto value = [&](std::int32_t c, std::int32_t s) { return sheet.Cells(c, s + 1); };
    if (form == Sheet::Xlsx) {
        std::string shared;
        for (int c = 1; c <= kConditions; ++c) {
            shared += "<si><t>c" + std::to_string(c) + "</t></si>";
        }
        xlsxFrame(zip, shared);
        zip.part("xl/worksheets/sheet1.xml", [&](QuaZipFile &file) {
            std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                           "xmlns=\"") +
                               kXlsxMain + "\"><sheetData><row r=\"1\">";
            // A cell of type "s" holds a zero-based index into the shared strings: the cell for c3
            // has the value 2, the third <si> item added above.
            for (int c = 1; c <= kConditions; ++c) {
                text += "<c r=\"" + columnName(c) + "1\" t=\"s\"><v>" + std::to_string(c - 1) +
                        "</v></c>";
            }
            text += "</row>";
            for (std::int32_t s = 1; s <= subjects; ++s) {
                const std::string row = std::to_string(s + 1);
                text += "<row r=\"" + row + "\">";
                for (int c = 1; c <= kConditions; ++c) {
                    text += "<c r=\"" + columnName(c) + row + "\"><v>";
                    text += value(c, s);
                    text += "</v></c>";
                }
                text += "</row>";
                flushed(file, text);
            }
            text += "</sheetData></worksheet>";
            flushed(file, text, true);
        });
        return path;
    }
    odsFrame(zip, [&](QuaZipFile &file) {
        std::string text = "<table:table-row>";
        for (int c = 1; c <= kConditions; ++c) {
            text += "<table:table-cell office:value-type=\"string\" "
                    "calcext:value-type=\"string\"><text:p>c" +
                    std::to_string(c) + "</text:p></table:table-cell>";
        }
        text += "</table:table-row>";
        for (std::int32_t s = 1; s <= subjects; ++s) {
            text += "<table:table-row>";
            for (int c = 1; c <= kConditions; ++c) {
                // The number goes in twice, as the cell's value and as its displayed text, which
                // is much of why an .ods cell takes more bytes than an .xlsx one.
                const std::string v(value(c, s));
                text += "<table:table-cell office:value-type=\"float\" office:value=\"" + v +
                        "\" calcext:value-type=\"float\"><text:p>" + v +
                        "</text:p></table:table-cell>";
            }
            text += "</table:table-row>";
            flushed(file, text);
        }
        // One short element stands for 1,048,000 x 1024 empty cells, over 10^9 of them. The reader
        // must neither expand them nor count them as rows, or the size check in BM_ReadSheet
        // fails.
        text += "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                "table:number-columns-repeated=\"1024\"/></table:table-row>";
        flushed(file, text, true);
    });
    return path;
}

// The file is written before the loop, outside the timing. For a bomb the exception is the
// expected result, and the time reported is the time to refuse it.
void BM_ReadSheet(benchmark::State &state, Sheet form) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const fs::path path = fileFor(form, subjects);
    DataFileOptions options;
    options.format =
        form == Sheet::Xlsx || form == Sheet::XlsxBomb ? DataFileFormat::Xlsx : DataFileFormat::Ods;
    const bool bomb = form == Sheet::XlsxBomb || form == Sheet::OdsBomb;
    std::int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Worksheet>();
        sheet->Initialise();
        // The empty worksheet is already allocated here, so it counts in `before` and not in the
        // peak. Peak and baseline are taken anew in each iteration, and the counters show the last
        // one.
        bench::resetPeak();
        const std::int64_t before = bench::statusBytes("VmRSS");
        state.ResumeTiming();

        // Stays empty when the import succeeds. The message is copied because the exception is
        // gone after the handler; exceptions of other types are not caught here.
        std::string refusal;
        try {
            *sheet = importDataFile(path.string(), options);
        } catch (const DataFileError &e) {
            refusal = e.what();
        }

        state.PauseTiming();
        // Read before the worksheet is released and before anything else allocates, so that the
        // high-water mark belongs to the import.
        peak = bench::statusBytes("VmHWM") - before;
        if (bomb && refusal.empty()) {
            state.SkipWithError("the bomb was read");
            break;
        }
        // Cells are addressed from 1, and index 0 adds one to each count: 10 conditions give 11
        // columns, and 10,000 subjects with the label row give 10,002 rows.
        if (!bomb && (!refusal.empty() || sheet->ColCount() != kConditions + 1 ||
                      sheet->RowCount() != subjects + 2)) {
            state.SkipWithError(refusal.empty() ? "the worksheet has the wrong size"
                                                : refusal.c_str());
            break;
        }
        // Freed while the timer is paused; left to the end of the body, the release would be timed
        // as part of the read.
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    // A bomb is a single cell, so figures per cell would say nothing.
    if (bomb) {
        state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
        return;
    }
    const double cells = static_cast<double>(subjects) * kConditions;
    // `cells` is the count of one iteration; the flag multiplies it by the iterations before
    // dividing by the time.
    state.counters["cells/s"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_B/cell"] = static_cast<double>(peak) / cells;
}

// An .ods table of 10^7 cells would inflate to more than the 1 GiB a spreadsheet may (about
// 130 bytes a cell): it stops at 5 * 10^6.
#define RMANOVA_READ_SHEET(name, form, largest)                                                    \
    BENCHMARK_CAPTURE(BM_ReadSheet, name, form)                                                    \
        ->Arg(10'000)                                                                              \
        ->Arg(100'000)                                                                             \
        ->Arg(largest)                                                                             \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()
RMANOVA_READ_SHEET(xlsx_sheet, Sheet::Xlsx, 1'000'000);
// 500,000 subjects are 5 * 10^6 cells, about 650 MB of XML at 130 bytes each; twice as many would
// be about 1.3 GB and be refused.
RMANOVA_READ_SHEET(ods_sheet, Sheet::Ods, 500'000);
// The argument is no data size here: for a bomb it goes only into the file name, "1-bomb.xlsx".
BENCHMARK_CAPTURE(BM_ReadSheet, xlsx_bomb, Sheet::XlsxBomb)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadSheet, ods_bomb, Sheet::OdsBomb)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace rmanova
