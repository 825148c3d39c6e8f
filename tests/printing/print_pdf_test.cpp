/*
 * Prints worksheets through Qt into PDF files and reads them back with the poppler tools, so the
 * real fonts, page breaks and text output are covered without a print queue. The fixture gives
 * each test a temporary folder, and its print() sends a sheet through printListingOn and returns
 * the file's path. Expected lines come from listingLines and pass through the same normalisation
 * as the text read back, since the PDF tools cannot tell some characters and blanks apart.
 */
#include "printing/listing.h"
#include "printing/print_on_device.h"

#include "gui_app.h"
#include "pdf_text.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <thread>

namespace rmanova {
namespace {

using test_support::makeSheet;
using test_support::normalisedText;
using test_support::pdfLines;
using Lines = std::vector<std::string>;

// Test texts are UTF-8 in the source, while the worksheet's cells hold Shift-JIS.
std::string sj(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override {
        // A QPrinter needs the application object, so it has to exist before a test makes its
        // first printer.
        test_support::ensureGuiApplication();
        ASSERT_TRUE(dir_.isValid());
    }

    // Prints `sheet` as a PDF file and returns its path.
    std::string print(const Worksheet &sheet, int dotsPerInch = 1200) {
        // The name is the same for each call, so a second print within one test overwrites the
        // first file; read a result before printing again.
        const QString path = dir_.filePath("listing.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(dotsPerInch);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printListingOn(sheet, printer);
        return path.toStdString();
    }

    // The listing's text lines as pdftotext should give them back.
    static Lines expectedLines(const Worksheet &sheet) {
        Lines lines;
        for (const auto &line : listingLines(sheet)) {
            // pdfLines drops blank lines, so they are left out on this side as well.
            if (!line.empty()) {
                lines.push_back(normalisedText(shiftJisToUtf8(line)));
            }
        }
        return lines;
    }

    QTemporaryDir dir_;
};

TEST_F(PrintToPdf, PrintsEveryLineInOrderJapaneseIncluded) {
    const auto sheet = makeSheet({sj("反応時間（秒）～"), sj("ｶﾀｶﾅ￡￠￢")},
                                 {{"12", "15"}, {"9.5", " "}, {sj("１２"), "-3"}});
    const auto path = print(sheet);
    EXPECT_EQ(pdfLines(path), expectedLines(sheet));
    // The same lines written out, so that a mistake shared by listingLines and the normalisation
    // would still be noticed. The cell holding one blank cannot be seen in a PDF and leaves the
    // "3" alone on its line.
    EXPECT_EQ(pdfLines(path), (Lines{"Data =", "第1条件 ==> 反応時間（秒）〜", "2 12", "3 9.5",
                                     "4 １２", "第2条件 ==> ｶﾀｶﾅ£¢¬", "2 15", "3", "4 -3"}));
}

TEST_F(PrintToPdf, UsesAMinchoFace) {
    // pdffonts lists the fonts used in the file. The name is searched for as a part, because an
    // embedded font's name may carry more around it.
    const auto fonts = test_support::runCommand("pdffonts '" + print(makeSheet({"A"}, {{"1"}})) + "'");
    EXPECT_NE(fonts.find("Mincho"), std::string::npos) << fonts;
}

TEST_F(PrintToPdf, TheFontIsSixteenPointsAtAnyResolution) {
    // A half-width character of the Mincho face is half an em wide: 8 points at 16 points.
    // At 300 dpi the character height rounds to 67 dots, 16.08 points.
    for (const int dpi : {300, 600, 1200}) {
        SCOPED_TRACE(dpi);
        const auto lines = test_support::pdfWordLines(print(makeSheet({"A"}, {{"1"}}), dpi));
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines[0][0].text, "Data");
        // "Data" is four half-width characters, 32 points in all. At 300 dpi, 67 dots make it
        // about 32.16, well within the tolerance of half a point.
        EXPECT_NEAR(lines[0][0].xMax - lines[0][0].xMin, 4 * 8.0, 0.5);
    }
}

TEST_F(PrintToPdf, ALongListingContinuesOnFurtherPages) {
    std::vector<std::vector<std::string>> data;
    for (int i = 1; i <= 150; ++i) {
        data.push_back({std::to_string(i), std::to_string(-i)});
    }
    const auto sheet = makeSheet({"A", "B"}, data);
    const auto path = print(sheet);
    EXPECT_EQ(pdfLines(path), expectedLines(sheet));
    const auto info = test_support::runCommand("pdfinfo '" + path + "'");
    // Only a count of exactly one page is ruled out, since the real number depends on the paper
    // size.
    EXPECT_EQ(info.find("Pages:           1\n"), std::string::npos) << info;

    // On every page the row numbers end, and the values start, at the same place.
    std::size_t valueLines = 0;
    const auto lines = test_support::pdfWordLines(path);
    for (const auto &words : lines) {
        // Picks the value rows by their two words, number and value. A condition heading has three
        // words, and "Data =", which also has two, is excluded by its text.
        if (words.size() == 2 && words[0].text != "Data") {
            ++valueLines;
            // lines[2] is the first value row, after "Data =" and the first heading. Row numbers
            // run from 2 to 151 and are right-aligned, so their right edges are compared; values
            // start at a common left edge.
            EXPECT_NEAR(words[0].xMax, lines[2][0].xMax, 0.5) << words[0].text;
            EXPECT_NEAR(words[1].xMin, lines[2][1].xMin, 0.5) << words[1].text;
        }
    }
    // 150 rows for each of two conditions. Without this count the loop could pass without having
    // compared anything.
    EXPECT_EQ(valueLines, 300u);
}

// The print command draws on a thread of its own and tells its progress; the listing is the
// same, and a stop leaves the document aborted.
TEST_F(PrintToPdf, OnAnotherThreadToldItsProgressItPrintsTheSameListing) {
    std::vector<std::vector<std::string>> data;
    // Enough rows, 10000 value lines in all, for several progress reports during one print.
    for (int i = 1; i <= 5000; ++i) {
        data.push_back({std::to_string(i), std::to_string(-i)});
    }
    const auto sheet = makeSheet({"A", "B"}, data);
    const QString path = dir_.filePath("listing.pdf");
    const auto printOnThread = [&](const Progress &progress) {
        // An exception that left the thread function would end the whole program. It is carried
        // over in this pointer instead, and read only after join, when the thread can no longer
        // write to it.
        std::exception_ptr error;
        std::thread([&] {
            try {
                // Made on the thread that draws, and destroyed there before join returns, so the
                // file is finished when the test reads it.
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                printListingOn(sheet, printer, progress);
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        if (error) {
            std::rethrow_exception(error);
        }
    };

    std::vector<double> shares;
    printOnThread([&](double done) {
        shares.push_back(done);
        return true;
    });
    // Read back here because the cancelled print below uses the same path.
    EXPECT_EQ(pdfLines(path.toStdString()), expectedLines(sheet));
    EXPECT_GE(shares.size(), 3u);
    // Equal neighbours are allowed; the share must only never go back.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));

    // The callback returns false from the first report of 0.5 or more, which stops the print
    // midway and must surface as Cancelled.
    EXPECT_THROW(printOnThread([](double done) { return done < 0.5; }), Cancelled);
}

TEST_F(PrintToPdf, BytesThatAreNotShiftJisPrintAsReplacementMarks) {
    // 0x82 lacks a valid trail byte and 0xFF is no character, so each becomes a mark of its own
    // with the blank between them kept. The row after it shows that printing goes on normally.
    const auto sheet = makeSheet({"A"}, {{"\x82\x20\xFF"}, {"7"}});
    EXPECT_EQ(pdfLines(print(sheet)), (Lines{"Data =", "第1条件 ==> A", "2 \uFFFD \uFFFD", "3 7"}));
}

TEST_F(PrintToPdf, AnOutputThatCannotBeOpenedEndsWithItsName) {
    // The folder "missing" is never created, so the file cannot be opened.
    const std::string path = dir_.filePath("missing/listing.pdf").toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    EXPECT_THROW_MSG(printListingOn(makeSheet({"A"}, {{"1"}}), printer), std::runtime_error,
                     "ファイル \"" + path + "\" で印刷を開始できません");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace rmanova
