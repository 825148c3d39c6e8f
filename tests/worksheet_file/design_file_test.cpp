// The design file: what is written reads back as the same design, damaged and foreign files
// are refused with their reason, a design made for another worksheet is told apart, and the
// file beside a worksheet file is found, replaced and removed as its rules say.
#include "worksheet_file/design_beside.h"
#include "worksheet_file/design_file.h"

#include "platform/file_error.h"
#include "support/bilingual_check.h"
#include "support/expect_throw.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/design_file_texts.h"
#include "worksheet_file/worksheet_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::Call;
using test_support::FaultInjection;
using test_support::ScratchFolder;
using test_support::thrownBy;

// Checks design files at two levels: formatDesignFile and parseDesignFile on bytes in memory, then
// saveDesignBeside and loadDesignBeside on real files in a scratch folder. Worksheet labels are
// held in Shift-JIS while the design and its file are in UTF-8, so outlines are built through this
// conversion and parsed labels are compared as UTF-8. Refusals are caught with thrownBy and
// compared by kind and by whole message: Damaged for content that cannot be used, Stale for a
// design of another worksheet, Occupied for a file that must not be overwritten. The
// DesignBesideTest cases start from a saved data.txt with no design file beside it, and each test
// makes the one it needs.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// Angle x noise on four subjects in two groups, the group measured; two labels as a worksheet
// may hold them (blank, and one with a quote and a tab).
design::Design angleNoise() {
    design::Design d;
    d.within = {{"角度", {"0", "4", "8"}}, {"騒音", {"なし", "あり"}}};
    // One level number per subject, counted from 0: subjects 1 and 3 are in the first group, 2 and
    // 4 in the second. The last member marks the factor as observed.
    d.between = {{"群", {"統制", "処置"}, {0, 1, 0, 1}, true}};
    return d;
}
WorksheetOutline angleNoiseOutline() {
    // 3 angles x 2 noises give the 6 conditions, with noise changing fastest. The blank label is
    // condition 3 and the one with the quote and tab is condition 5; later tests rely on these
    // places.
    return {6, 4, {sjis("0なし"), sjis("0あり"), "", sjis("4あり"), "8 \"n\"\t", sjis("8あり")}};
}

void expectSameDesign(const design::Design &actual, const design::Design &expected) {
    // The size assertions come before the loops because the loops index both designs by the
    // expected size. A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.within.size(), expected.within.size());
    for (std::size_t f = 0; f < expected.within.size(); ++f) {
        EXPECT_EQ(actual.within[f].name, expected.within[f].name);
        EXPECT_EQ(actual.within[f].levels, expected.within[f].levels);
    }
    ASSERT_EQ(actual.between.size(), expected.between.size());
    for (std::size_t f = 0; f < expected.between.size(); ++f) {
        EXPECT_EQ(actual.between[f].name, expected.between[f].name);
        EXPECT_EQ(actual.between[f].levels, expected.between[f].levels);
        EXPECT_EQ(actual.between[f].levelOf, expected.between[f].levelOf);
        EXPECT_EQ(actual.between[f].observed, expected.between[f].observed);
    }
}

TEST(DesignFile, WhatIsWrittenReadsBackAsTheSameDesign) {
    const WorksheetOutline outline = angleNoiseOutline();
    const std::string bytes = formatDesignFile(angleNoise(), outline, "実験.txt", "d.json");
    const DesignFile file = parseDesignFile(bytes, "d.json");
    EXPECT_EQ(file.worksheetFile, "実験.txt");
    EXPECT_EQ(file.conditions, 6);
    EXPECT_EQ(file.subjects, 4);
    // The outline went in as Shift-JIS and comes out as UTF-8, so these literals are not passed
    // through sjis().
    EXPECT_EQ(file.labels,
              (std::vector<std::string>{"0なし", "0あり", "", "4あり", "8 \"n\"\t", "8あり"}));
    expectSameDesign(file.design, angleNoise());
    // The check takes the Shift-JIS outline again, so it must bring both sides to one encoding
    // before comparing labels.
    EXPECT_NO_THROW(requireDesignFits(file, outline, "d.json"));

    // Within factors alone, and a worksheet file's name that is not UTF-8: left out.
    design::Design within = angleNoise();
    within.between.clear();
    const DesignFile alone =
        parseDesignFile(formatDesignFile(within, outline, "\xff.txt", "d.json"), "d.json");
    // The byte 0xFF never occurs in UTF-8, so the name cannot be stored in the file. Writing still
    // succeeds, and the name reads back as empty.
    EXPECT_EQ(alone.worksheetFile, "");
    expectSameDesign(alone.design, within);
}

TEST(DesignFile, IsWrittenInTheDocumentedLayout) {
    design::Design d;
    d.within = {{"A", {"a1", "a2"}}};
    d.between = {{"G", {"g1", "g2"}, {1, 0}, false}};
    // Compares every byte, so spacing, the order of members and the line breaks are part of the
    // check. The second label is given in Shift-JIS and must appear as UTF-8.
    EXPECT_EQ(formatDesignFile(d, {2, 2, {"x", sjis("後")}}, "s.txt", "d.json"),
              "{\n"
              "  \"format\": \"rmanova-design\",\n"
              "  \"version\": 1,\n"
              "  \"worksheet\": {\n"
              "    \"file\": \"s.txt\",\n"
              "    \"conditions\": 2,\n"
              "    \"subjects\": 2,\n"
              "    \"labels\": [\"x\", \"後\"]\n"
              "  },\n"
              "  \"within\": [\n"
              "    {\"name\": \"A\", \"levels\": [\"a1\", \"a2\"]}\n"
              "  ],\n"
              "  \"between\": [\n"
              "    {\"name\": \"G\", \"levels\": [\"g1\", \"g2\"], \"observed\": false,\n"
              "     \"subject_levels\": [1, 0]}\n"
              "  ]\n"
              "}\n");
}

// A small valid file to spoil, one member a line.
const std::string kValid = R"({
"format": "rmanova-design",
"version": 1,
"worksheet": {"file": "s.txt", "conditions": 2, "subjects": 3, "labels": ["x", "y"]},
"within": [{"name": "A", "levels": ["a1", "a2"]}],
"between": [{"name": "G", "levels": ["g1", "g2"], "observed": false, "subject_levels": [0, 1, 1]}]
})";

// Changes the first occurrence only. When the text is not found, the calling test fails and gets
// the text unchanged, so a case that no longer spoils kValid is noticed instead of quietly testing
// the valid file.
std::string replaced(std::string text, const std::string &what, const std::string &with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(DesignFile, OtherFormsOfTheSameFileAreRead) {
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"as written", kValid},
        {"with a byte order mark", "\xEF\xBB\xBF" + kValid},
        {"on one line, members in another order",
         R"({"between":[],"within":[{"levels":["a1","a2"],"name":"A"}],"version":1,)"
         R"("worksheet":{"labels":["x","y"],"subjects":3,"conditions":2},"format":"rmanova-design"})"},
        {"with escapes", replaced(kValid, R"("a1", "a2")", R"("\u0061\u0031", "a\u0032")")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed once just to show the refusal's message if there is one; the second parse is for
        // the content.
        const auto file = thrownBy<DesignFileError>([&] { parseDesignFile(c.bytes, "d.json"); });
        EXPECT_FALSE(file) << file->what();
        const DesignFile read = parseDesignFile(c.bytes, "d.json");
        EXPECT_EQ(read.design.within[0].levels, (std::vector<std::string>{"a1", "a2"}));
    }
}

// Several cases also fix which fault is told when a file has more than one. A newer version is
// named before its unknown members, so "factors" is not complained of; a misspelt member is named
// as unknown, not as "observed" missing; and the deep nesting must be got through without
// exhausting the stack, to end in the plain complaint about x.
TEST(DesignFile, DamagedAndForeignFilesAreRefusedWithTheirReason) {
    // read past while it is not yet known to be a design file
    const std::string deep = R"({"x": )" + std::string(100'000, '[') + std::string(100'000, ']') +
                             R"(, "format": "rmanova-design", "version": 1})";
    std::string manyLevels = R"({"format": "rmanova-design", "version": 1, "within": [
        {"name": "A", "levels": [)";
    // Runs up to and including kMaxLevels, which gives one level more than is allowed. The names
    // are all different, so a repeated level cannot be the reason for the refusal.
    for (int l = 0; l <= design::kMaxLevels; ++l) {
        manyLevels += (l == 0 ? "\"" : ", \"") + std::to_string(l) + "\"";
    }
    manyLevels += "]}]}";
    const struct {
        const char *name;
        std::string bytes;
        // The part of the message after the common opening. Byte positions count from 1: "design:
        // A=3" fails at byte 1, and an "x" added to the end at size + 1. For the byte 0xFF, find()
        // gives the quote's position from 0, so the quote is byte + 1, the "g" + 2 and the bad
        // byte + 3.
        std::string reason;
    } cases[] = {
        // not a design file at all
        {"empty", "", "JSON が途中で終わっています"},
        {"not JSON", "design: A=3", "JSON として正しくありません (1 バイト目)"},
        {"a worksheet file", "1\r\n3\r\nA\r\n1\r\n",
         "rmanova の計画ファイルではありません "
         "(\"format\": \"rmanova-design\" がありません)"},
        {"an array", "[1, 2]",
         "rmanova の計画ファイルではありません (\"format\": "
         "\"rmanova-design\" がありません)"},
        {"another program's JSON", R"({"name": "x", "version": "1.2.0"})",
         "rmanova の計画ファイルではありません (\"format\": \"rmanova-design\" がありません)"},
        {"another format", replaced(kValid, "rmanova-design", "rmanova-report"),
         "rmanova の計画ファイルではありません (\"format\": \"rmanova-design\" がありません)"},
        // versions
        {"a newer version of another shape",
         R"({"format": "rmanova-design", "version": 2, "factors": {"A": 2}})",
         "版 2 の計画ファイルで、この rmanova が読めるのは版 1 までです"},
        {"a version in text", replaced(kValid, "\"version\": 1", "\"version\": \"1\""),
         "version が 1 以上の整数ではありません"},
        {"version 0", replaced(kValid, "\"version\": 1", "\"version\": 0"),
         "version が 1 以上の整数ではありません"},
        {"version 1.0", replaced(kValid, "\"version\": 1", "\"version\": 1.0"),
         "version が 1 以上の整数ではありません"},
        {"no version", replaced(kValid, "\"version\": 1,", ""),
         "version が 1 以上の整数ではありません"},
        // damaged JSON
        {"cut short", kValid.substr(0, kValid.size() / 2), "JSON が途中で終わっています"},
        {"something after it", kValid + "x",
         "JSON として正しくありません (" + std::to_string(kValid.size() + 1) + " バイト目)"},
        {"a byte that is not UTF-8", replaced(kValid, "\"g1\"", "\"g\xff\""),
         "JSON として正しくありません (" + std::to_string(kValid.find("\"g1\"") + 3) +
             " バイト目)"},
        // members
        {"a member left out", replaced(kValid, ", \"labels\": [\"x\", \"y\"]", ""),
         "worksheet.labels がありません"},
        {"a misspelt member", replaced(kValid, "\"observed\"", "\"obsereved\""),
         "between[0].obsereved は計画ファイルの項目ではありません"},
        {"a member twice", replaced(kValid, "\"name\": \"A\"", "\"name\": \"A\", \"name\": \"B\""),
         "within[0].name が 2 回あります"},
        {"a count in text", replaced(kValid, "\"subjects\": 3", "\"subjects\": \"3\""),
         "worksheet.subjects が 0 以上の整数ではありません"},
        {"a negative level", replaced(kValid, "[0, 1, 1]", "[0, -1, 1]"),
         "between[0].subject_levels[1] が 0 以上の整数ではありません"},
        {"a fraction", replaced(kValid, "[0, 1, 1]", "[0, 1, 1.5]"),
         "between[0].subject_levels[2] が 0 以上の整数ではありません"},
        {"a count too large", replaced(kValid, "\"subjects\": 3", "\"subjects\": 3000000000"),
         "worksheet.subjects の 3000000000 が大きすぎます (2147483647 まで)"},
        {"observed as a number", replaced(kValid, "\"observed\": false", "\"observed\": 0"),
         "between[0].observed が true か false ではありません"},
        {"a factor that is no object", replaced(kValid, "\"within\": [{", "\"within\": [\"A\", {"),
         "within[0] がオブジェクトではありません"},
        {"labels that are no array", replaced(kValid, "[\"x\", \"y\"]", "\"x, y\""),
         "worksheet.labels が配列ではありません"},
        {"a folder in the worksheet file's name", replaced(kValid, "s.txt", "../s.txt"),
         "worksheet.file の「../s.txt」がファイルの名前ではありません"},
        {"too many levels", manyLevels, "within[0].levels の要素が多すぎます (100000 個まで)"},
        {"nested deep in an unknown member", deep, "x は計画ファイルの項目ではありません"},
        // a design that does not fit its own counts
        {"no conditions",
         replaced(replaced(kValid, "\"conditions\": 2", "\"conditions\": 0"), "[\"x\", \"y\"]",
                  "[]"),
         "worksheet.conditions が 0 です"},
        {"a label too few", replaced(kValid, "[\"x\", \"y\"]", "[\"x\"]"),
         "worksheet.labels のラベルが 1 個で、条件の数 2 と合いません"},
        {"levels against the conditions",
         replaced(kValid, "[\"a1\", \"a2\"]", "[\"a1\", \"a2\", \"a3\"]"),
         "被験者内要因の水準の積 3 が条件の数 2 と合いません"},
        {"a level twice", replaced(kValid, "[\"g1\", \"g2\"]", "[\"g1\", \"g1\"]"),
         "要因「G」の水準「g1」が 2 回あります"},
        {"a subject's level too few", replaced(kValid, "[0, 1, 1]", "[0, 1]"),
         "被験者間要因「G」の水準は被験者 2 人分ありますが、データの被験者は 3 人です"},
        {"a level beyond the levels", replaced(kValid, "[0, 1, 1]", "[0, 1, 2]"),
         "被験者間要因「G」で被験者 3 の水準の番号 2 が範囲外です"},
        {"a group without a subject", replaced(kValid, "[0, 1, 1]", "[1, 1, 1]"),
         "群 (G = g1) に被験者がいません。被験者間要因の水準の組み合わせごとに 1 人以上必要です"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = thrownBy<DesignFileError>([&] { parseDesignFile(c.bytes, "d.json"); });
        ASSERT_TRUE(e);
        // Foreign files and newer versions are Damaged too, not only broken JSON.
        EXPECT_EQ(e->kind(), DesignFileError::Kind::Damaged);
        EXPECT_EQ(std::string(e->what()),
                  "ファイル \"d.json\" を計画ファイルとして読み込めません: " + c.reason);
    }
}

TEST(DesignFile, ADesignMadeForAnotherWorksheetIsToldApart) {
    // Written without a worksheet name, so only counts and labels can tell the worksheets apart.
    const DesignFile file = parseDesignFile(
        formatDesignFile(angleNoise(), angleNoiseOutline(), "", "d.json"), "d.json");
    // A message shows 40 of these 50 characters, followed by an ellipsis.
    const std::string longLabel(50, 'a');
    // Counts are compared before labels: the first case has 7 conditions and no labels at all, and
    // the reason is the 7. Of several differing labels the first is told: in the third case
    // conditions 3, 5 and 6 differ, and condition 3 is named.
    const struct {
        const char *name;
        WorksheetOutline outline;
        std::string reason;
    } cases[] = {
        {"a condition more",
         {7, 4, {}},
         "条件が 6 のワークシートの計画で、ワークシートの条件は 7 です"},
        {"a subject less",
         {6, 3, angleNoiseOutline().labels},
         "被験者が 4 人のワークシートの計画で、ワークシートの被験者は 3 人です"},
        {"another label",
         {6, 4, {sjis("0なし"), sjis("0あり"), sjis("4なし"), sjis("4あり"), "8", "8"}},
         "条件 3 のラベルが「」のワークシートの計画で、ワークシートのラベルは「4なし」です"},
        {"a long label, shown cut",
         {6, 4, {sjis("0なし"), sjis("0あり"), "", sjis("4あり"), longLabel, ""}},
         "条件 5 のラベルが「8 \"n\"\t」のワークシートの計画で、ワークシートのラベルは「" +
             longLabel.substr(0, 40) + "…」です"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto e =
            thrownBy<DesignFileError>([&] { requireDesignFits(file, c.outline, "d.json"); });
        ASSERT_TRUE(e);
        // Stale, not Damaged: the file itself reads well, and only the worksheet differs.
        EXPECT_EQ(e->kind(), DesignFileError::Kind::Stale);
        EXPECT_EQ(std::string(e->what()),
                  "ファイル \"d.json\" の計画はこのワークシートに合いません: " + c.reason);
        // the same reason without a file's name
        const std::optional<Message> mismatch = mismatchOf(file, c.outline);
        ASSERT_TRUE(mismatch);
        // mismatchOf returns the bare reason, which requireDesignFits puts after the file's name.
        EXPECT_EQ(mismatch->ja, c.reason);
    }
    // An empty result means that the design fits.
    EXPECT_FALSE(mismatchOf(file, angleNoiseOutline()));
}

TEST(DesignFile, ADesignThatDoesNotFitItsWorksheetIsNotWritten) {
    // Five conditions against 3 x 2 = 6 from the design. The labels are five blanks, so their
    // number agrees with the count and only the product is wrong.
    const WorksheetOutline fewerConditions{5, 4, std::vector<std::string>(5)};
    // The conditions fit here; the group factor has levels for 4 subjects only, and the outline
    // has 5.
    const WorksheetOutline moreSubjects{6, 5, angleNoiseOutline().labels};
    EXPECT_THROW_MSG(formatDesignFile(angleNoise(), fewerConditions, "", "d.json"), DesignFileError,
                     "ファイル \"d.json\" に計画を保存できません: 被験者内要因の水準の積 3 × 2 = 6 "
                     "が条件の数 5 と合いません");
    EXPECT_THROW_MSG(
        formatDesignFile(angleNoise(), moreSubjects, "", "d.json"), DesignFileError,
        "ファイル \"d.json\" に計画を保存できません: 被験者間要因「群」の水準は被験者 4 "
        "人分ありますが、データの被験者は 5 人です");
}

// Each refusal in English too, the design's own reasons included.
TEST(DesignFile, SaysItsRefusalsInBothLanguages) {
    test_support::expectBothLanguages(design_file_texts::kAllWords);
    const auto e = thrownBy<DesignFileError>(
        [] { parseDesignFile(replaced(kValid, "[0, 1, 1]", "[0, 1, 1.5]"), "d.json"); });
    ASSERT_TRUE(e);
    // The path to the faulty value counts from 0, so the third subject's 1.5 is subject_levels[2].
    EXPECT_EQ(e->message().en, "Cannot read \"d.json\" as a design file: "
                               "between[0].subject_levels[2] is not an integer of 0 or more");
    const auto unsaved = thrownBy<DesignFileError>([] {
        formatDesignFile(angleNoise(), {5, 4, std::vector<std::string>(5)}, "", "d.json");
    });
    ASSERT_TRUE(unsaved);
    // The reason comes from checking the design against the counts, and it must be in English as
    // well, not only the opening around it.
    EXPECT_EQ(unsaved->message().en, "Cannot save the design to \"d.json\": the product of the "
                                     "within-subject levels 3 × 2 = 6 does not match the 5 "
                                     "conditions");
}

TEST(DesignBeside, TheDesignFileIsNamedByTheWorksheetFilesStem) {
    // Only what follows the last dot of the file's own name is dropped, so "exp.2024.txt" keeps
    // ".2024". A leading dot starts no extension, a trailing dot goes, and a dot in a folder's
    // name does not count. A name that already ends like a design file gets the ending once more.
    const struct {
        const char *worksheet;
        const char *design;
    } cases[] = {
        {"data.txt", "data.rmanova-design.json"},
        {"exp.2024.txt", "exp.2024.rmanova-design.json"},
        {"data", "data.rmanova-design.json"},
        {".data", ".data.rmanova-design.json"},
        {"data.", "data.rmanova-design.json"},
        {"a.b/data", "a.b/data.rmanova-design.json"},
        {"/home/u/実験.dat", "/home/u/実験.rmanova-design.json"},
        {"x.rmanova-design.json", "x.rmanova-design.rmanova-design.json"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(designFilePath(c.worksheet), c.design) << c.worksheet;
    }
}

// Gives each test its own folder holding data.txt, written from a sheet whose labels match
// angleNoiseOutline() and whose four subjects match the design's groups.
class DesignBesideTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet_ = test_support::makeSheet(
            {sjis("0なし"), sjis("0あり"), "", sjis("4あり"), "8 \"n\"\t", sjis("8あり")},
            {{"1", "2", "3", "4", "5", "6"},
             {"2", "3", "4", "5", "6", "7"},
             {"3", "1", "4", "1", "5", "9"},
             {"2", "7", "1", "8", "2", "8"}});
        data_ = folder_.file("data.txt");
        saveWorksheet(sheet_, data_);
    }
    // Spelt out instead of asking designFilePath, so a change in the naming rule makes these tests
    // fail.
    std::string designPath() const { return folder_.file("data.rmanova-design.json"); }
    // A null design means saving without one, which removes the worksheet's design file. The
    // outline is taken from sheet_ as it is at the call, so a test that changes sheet_ changes
    // what is saved.
    void saveDesign(const std::string &worksheet, const design::Design *d) {
        saveDesignBeside(worksheet, d, outlineOf(sheet_));
    }

    ScratchFolder folder_;
    Worksheet sheet_;
    std::string data_;
    // A fresh copy for each test, free to be changed.
    design::Design design_ = angleNoise();
};

TEST_F(DesignBesideTest, SavedDesignLoadsWithItsWorksheetAndGoesWhenSavedWithoutOne) {
    ::chmod(data_.c_str(), 0600);
    // The worksheet was made private just before, and no design file exists yet, so the new file's
    // mode can only follow the worksheet's.
    saveDesign(data_, &design_);
    struct stat info {};
    ASSERT_EQ(::stat(designPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "a new design file is as private as its worksheet";

    Worksheet loaded;
    loadWorksheet(loaded, data_);
    // The outline comes from the worksheet read back, not from sheet_, so the labels have been
    // through the file as well.
    const std::optional<design::Design> design = loadDesignBeside(data_, outlineOf(loaded));
    ASSERT_TRUE(design);
    expectSameDesign(*design, design_);

    saveDesign(data_, nullptr);
    EXPECT_FALSE(fs::exists(designPath()));
    // No design file is an ordinary answer, an empty optional, and not an error.
    EXPECT_FALSE(loadDesignBeside(data_, outlineOf(loaded)));
    saveDesign(data_, nullptr); // nothing to remove
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"data.txt"});
}

TEST_F(DesignBesideTest, AStaleDesignFileIsRefusedAndTheWorksheetStillLoads) {
    saveDesign(data_, &design_);
    // Column 3, row 1 holds the label of condition 3, which was blank when the design was saved.
    sheet_.setCell(3, 1, sjis("4なし"));
    saveWorksheet(sheet_, data_); // changed by something that knows no design file

    Worksheet loaded;
    loadWorksheet(loaded, data_);
    EXPECT_EQ(loaded.Cells(3, 1), sjis("4なし"));
    // The worksheet has loaded by now; only the design is refused, so a caller can go on without
    // it.
    const auto e = thrownBy<DesignFileError>([&] { loadDesignBeside(data_, outlineOf(loaded)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), DesignFileError::Kind::Stale);
    EXPECT_EQ(std::string(e->what()),
              "ファイル \"" + designPath() +
                  "\" の計画はこのワークシートに合いません: 条件 3 のラベルが「」のワークシート"
                  "の計画で、ワークシートのラベルは「4なし」です");
}

// data.txt and data.bak have the same stem and so share one design file path. The worksheet name
// stored in the file says whose it is.
TEST_F(DesignBesideTest, AnotherWorksheetFilesDesignIsNeitherUsedNorRemovedNorOverwritten) {
    saveDesign(data_, &design_);
    const std::string before = ScratchFolder::contents(designPath());
    const std::string backup = folder_.file("data.bak");
    saveWorksheet(sheet_, backup);

    std::string other;
    // For another worksheet's design the load answers empty instead of throwing, and puts the
    // owner's name in the last argument.
    EXPECT_FALSE(loadDesignBeside(backup, outlineOf(sheet_), &other));
    EXPECT_EQ(other, "data.txt");
    // Saving without a design would remove the file if it were data.bak's own; here it must do
    // nothing, and without an error.
    saveDesign(backup, nullptr);
    EXPECT_EQ(ScratchFolder::contents(designPath()), before);
    // Saving a design cannot be passed over in silence as the removal is, since the user's design
    // would be lost, so it throws.
    const auto e = thrownBy<DesignFileError>([&] { saveDesign(backup, &design_); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), DesignFileError::Kind::Occupied);
    EXPECT_EQ(std::string(e->what()),
              "ファイル \"" + designPath() +
                  "\" に計画を保存できません: このファイルはワークシートのファイル \"data.txt\" "
                  "の計画です (ワークシートのファイルを別の名前で保存すると、その計画ファイルに保存"
                  "できます)");
    EXPECT_EQ(ScratchFolder::contents(designPath()), before);

    // A pair copied under another name is the copy's.
    const std::string copy = folder_.file("copy.txt");
    saveWorksheet(sheet_, copy);
    fs::copy_file(designPath(), folder_.file("copy.rmanova-design.json"));
    // The copied bytes still name data.txt, which still exists, but data.txt's own design file has
    // another path. The stored name alone therefore does not decide the owner.
    EXPECT_TRUE(loadDesignBeside(copy, outlineOf(sheet_)));
    // Once data.txt is gone (renamed to data.bak with it), the design file is data.bak's.
    fs::remove(data_);
    // The same bytes at the same path that were refused to data.bak above; only data.txt's absence
    // has changed.
    EXPECT_TRUE(loadDesignBeside(backup, outlineOf(sheet_)));
}

TEST_F(DesignBesideTest, AFileThatIsNoDesignFileIsLeftAlone) {
    // another worksheet file that happens to have the design file's name
    saveWorksheet(sheet_, designPath());
    const std::string before = ScratchFolder::contents(designPath());
    // Returns without an error although a file is there: a file that is not recognised as a design
    // file is not removed.
    saveDesign(data_, nullptr);
    EXPECT_EQ(ScratchFolder::contents(designPath()), before);
    const auto e = thrownBy<DesignFileError>([&] { saveDesign(data_, &design_); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), DesignFileError::Kind::Occupied);
    EXPECT_EQ(ScratchFolder::contents(designPath()), before);
    // Loading does not treat the foreign file as if there were no design; it throws.
    EXPECT_THROW(loadDesignBeside(data_, outlineOf(sheet_)), DesignFileError);

    // but a damaged design file of its own is replaced or removed
    folder_.write("data.rmanova-design.json", R"({"format": "rmanova-design", "version": 1, "wi)");
    // The content is cut off in the middle of a member, but its format member can still be read,
    // and no other worksheet is named as the owner. That is enough to replace it.
    saveDesign(data_, &design_);
    EXPECT_TRUE(loadDesignBeside(data_, outlineOf(sheet_)));
    folder_.write("data.rmanova-design.json", R"({"format": "rmanova-design", "version": 1, "wi)");
    // Removal follows the same rule as replacement: damaged, but recognisable as a design file.
    saveDesign(data_, nullptr);
    EXPECT_FALSE(fs::exists(designPath()));
}

TEST_F(DesignBesideTest, SavingFollowsALinkAndKeepsTheFilesPermissions) {
    saveDesign(data_, &design_);
    fs::rename(designPath(), folder_.file("kept.json"));
    // The target is relative, so it is looked up in the link's own folder.
    fs::create_symlink("kept.json", designPath());
    ::chmod(folder_.file("kept.json").c_str(), 0640);
    // Makes the second save differ from the first, so that the last check can tell that kept.json
    // was really rewritten.
    design_.between[0].observed = false;
    saveDesign(data_, &design_);
    // Renaming a new file onto the link's path would have put a plain file in its place and left
    // kept.json with the old design.
    EXPECT_TRUE(fs::is_symlink(designPath()));
    struct stat info {};
    ASSERT_EQ(::stat(folder_.file("kept.json").c_str(), &info), 0);
    // A design file that exists keeps its own mode; the worksheet's mode serves only for a new
    // one.
    EXPECT_EQ(info.st_mode & 0777, 0640U);
    EXPECT_FALSE(readDesignFile(folder_.file("kept.json")).design.between[0].observed);
}

TEST_F(DesignBesideTest, AFailedWriteOrRemovalLeavesTheDesignFileAndSaysSo) {
    saveDesign(data_, &design_);
    const std::string before = ScratchFolder::contents(designPath());
    // Differs from the saved design, so a write that got through in spite of the error would
    // change the bytes compared at the end.
    design::Design other = design_;
    other.between[0].observed = false;
    {
        // Each fault lives in its own block, so it is gone before the next one is set and before
        // the folder is looked at.
        FaultInjection faults;
        // Fails at the step that puts the new content in place, when it has already been written
        // out under another name.
        faults.fail(Call::Rename, EIO);
        EXPECT_THROW_MSG(saveDesign(data_, &other), FileError,
                         "ファイル \"" + designPath() + "\" に書き込めません: Input/output error");
    }
    {
        FaultInjection faults;
        // Fails earlier, while the new content is being written, so the old file must not have
        // been opened for overwriting.
        faults.fail(Call::Write, ENOSPC);
        EXPECT_THROW_MSG(saveDesign(data_, &other), FileError,
                         "ファイル \"" + designPath() +
                             "\" に書き込めません: No space left on device");
    }
    {
        FaultInjection faults;
        // Limited to paths with this ending, so the removal of another file would not meet the
        // fault.
        faults.fail(Call::Unlink, EACCES).onPath(".rmanova-design.json");
        EXPECT_THROW_MSG(saveDesign(data_, nullptr), FileError,
                         "ファイル \"" + designPath() + "\" を削除できません: Permission denied");
    }
    EXPECT_EQ(ScratchFolder::contents(designPath()), before);
    // Neither failed save may leave a temporary file in the folder.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"data.rmanova-design.json", "data.txt"}));
}

TEST_F(DesignBesideTest, ADesignFileBeyondTheLimitIsRefusedUnread) {
    { std::ofstream(designPath()) << ""; }
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(designPath(), kMaxDesignFileBytes + 1); // sparse: no disk taken
    // A FileError, not a DesignFileError: the size alone decides, before the content is judged.
    // Had the zeros been parsed, the refusal would have been about damaged JSON.
    const auto e = thrownBy<FileError>([&] { loadDesignBeside(data_, outlineOf(sheet_)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->osError(), EFBIG);
    EXPECT_NE(std::string(e->what()).find(designPath()), std::string::npos) << e->what();
}

} // namespace
} // namespace rmanova
