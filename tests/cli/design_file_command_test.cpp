// The design file on the command line, through the real executable: summary uses the one
// beside a worksheet file, or the one --design names, or none with --no-design; the command
// line wins over it part by part and says so; one that cannot be used is exit 2 with its
// reason; convert keeps the design beside the worksheet file it writes.
#include "cli/design_file_texts.h"
#include "cli/run_program.h"
#include "statistics/design/design_reference.h"
#include "support/bilingual_check.h"
#include "support/scratch_folder.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/worksheet_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::runProgram;
using test_support::ScratchFolder;
using ::testing::HasSubstr;
using Arguments = std::vector<std::string>;

std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

constexpr const char *kWithin = "角度=0,4,8;騒音=なし,あり";
// kWithin's design in the form that can be saved. The tests expect a file saved from this and a
// run with kWithin to give identical output, so the two change together.
const std::vector<design::WithinFactor> kAngleNoise{{"角度", {"0", "4", "8"}},
                                                    {"騒音", {"なし", "あり"}}};
// Two groups of five, as an experimenter might have assigned them.
design::BetweenFactor groups(bool observed) {
    // The third member gives the index of the level for one subject after another: the first five
    // are in A, the last five in B. It needs as many entries as the worksheet has subjects, ten.
    return {"群", {"A", "B"}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, observed};
}

// Starts with the file and has no command, so the same list serves summary and convert. What a run
// adds, such as convert's output file, comes behind these options.
const Arguments kObkLong{"r_obk_long.csv", "--layout",  "long",        "--subject", "id",
                         "--value",        "value",     "--condition", "phase",     "--condition",
                         "hour",           "--between", "treatment",   "--between", "gender"};

// Takes the first list by value and returns the extended copy, so shared constants such as
// kObkLong stay unchanged and calls can be nested to join command, file and options.
Arguments with(Arguments arguments, const Arguments &more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Gives a test a scratch folder with md.txt and the long file. The helper summary is for runs that
// must succeed in silence; run is for those expected to warn or fail.
class DesignFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Maxwell & Delaney's angle x noise data as a worksheet file, its conditions labelled
        const design::DesignReference &r = design::designReference("md_12.1");
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(r.n));
        for (int i = 0; i < r.n; ++i) {
            for (int j = 0; j < r.k; ++j) {
                rows[static_cast<std::size_t>(i)].push_back(
                    std::to_string(static_cast<int>(r.x[static_cast<std::size_t>(i * r.k + j)])));
            }
        }
        sheet_ = test_support::makeSheet({sjis("0なし"), sjis("0あり"), sjis("4なし"),
                                          sjis("4あり"), sjis("8なし"), sjis("8あり")},
                                         rows);
        saveWorksheet(sheet_, folder_.file("md.txt"));
        fs::copy_file(fs::path(RMANOVA_DATA_FIXTURES) / "r_obk_long.csv",
                      folder_.path() / "r_obk_long.csv");
    }

    ProgramRun run(const Arguments &arguments) const {
        return runProgram(arguments, folder_.path().string());
    }
    // The summary's standard output, which must succeed with nothing on standard error.
    std::string summary(const Arguments &arguments) const {
        const ProgramRun r = run(with({"summary"}, arguments));
        // These checks cannot be fatal, since a fatal assertion does not compile in a function
        // that returns a value. After a failure the caller still gets the output and goes on
        // comparing.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }
    // Saves `d` as the design of the worksheet file `worksheet` (md's sheet).
    void keep(const std::string &worksheet, const design::Design &d) const {
        // The design's file name is the worksheet's with its extension replaced: "md.txt" gives
        // "md.rmanova-design.json". The outline is sheet_'s whatever the name, so the design fits
        // files with that sheet's labels and number of subjects.
        saveDesignBeside(folder_.file(worksheet), &d, outlineOf(sheet_));
    }
    static design::Design designOf(std::vector<design::WithinFactor> within,
                                   std::vector<design::BetweenFactor> between = {}) {
        return {std::move(within), std::move(between)};
    }

    ScratchFolder folder_;
    Worksheet sheet_;
};

TEST_F(DesignFileCommands, TheDesignFileBesideAWorksheetFileGivesItsDesign) {
    // Taken before keep puts a design file beside md.txt; after that the same command gives the
    // design's tables.
    const std::string oneWay = summary({"md.txt", "--json"});
    keep("md.txt", designOf(kAngleNoise));
    const std::string design = summary({"md.txt", "--json"});
    // --no-design keeps the file out of the second run. Without it --within would replace the
    // file's factors with a warning, and summary fails on a warning.
    EXPECT_EQ(design, summary({"md.txt", "--no-design", "--within", kWithin, "--json"}));
    EXPECT_THAT(design, HasSubstr(R"("effect":"角度:騒音")"));
    EXPECT_EQ(summary({"md.txt", "--no-design", "--json"}), oneWay);

    // --design names one anywhere, for a worksheet file or a data file
    fs::rename(folder_.file("md.rmanova-design.json"), folder_.file("angle noise.json"));
    EXPECT_EQ(summary({"md.txt", "--json"}), oneWay);
    EXPECT_EQ(summary({"md.txt", "--design", "angle noise.json", "--json"}), design);
    // The header repeats the worksheet's labels in UTF-8 and has no id column, which is why the
    // runs on md.csv need --no-subject.
    std::string csv = "0なし,0あり,4なし,4あり,8なし,8あり\n";
    // Cells takes the column first. Row 1 holds the condition labels and the scores begin at row
    // 2; column 0 is no condition, so the columns begin at 1.
    for (std::int32_t r = 2; r < sheet_.RowCount(); ++r) {
        for (std::int32_t c = 1; c < sheet_.ColCount(); ++c) {
            csv += std::string(sheet_.Cells(c, r)) + (c + 1 < sheet_.ColCount() ? "," : "\n");
        }
    }
    folder_.write("md.csv", csv);
    // The design was saved for md.txt and still fits here, because the CSV has the same condition
    // labels and the same ten subjects.
    EXPECT_EQ(summary({"md.csv", "--no-subject", "--design", "angle noise.json", "--json"}),
              design);
    // ... but a data file's own name finds none: its design is in its columns
    fs::copy_file(folder_.file("angle noise.json"), folder_.file("md.rmanova-design.json"));
    EXPECT_EQ(summary({"md.csv", "--no-subject", "--json"}), oneWay);
}

TEST_F(DesignFileCommands, TheCommandLineWinsOverTheDesignFileAndSaysSo) {
    // The groups are in the file as assigned, not measured. The cases replace the within factors,
    // the measured mark or both, and the groups themselves have to survive from the file.
    keep("md.txt", designOf(kAngleNoise, {groups(false)}));
    const std::string saying = "rmanova: 警告: 計画ファイル \"md.rmanova-design.json\" より"
                               "コマンドラインの指定を優先します: ";
    // what the design file would be with the command line's parts in place of its own
    const auto asFile = [&](const char *name, const design::Design &d) {
        saveDesignBeside(folder_.file(name), &d, outlineOf(sheet_));
        // The result can be compared with a run on md.txt because summary's JSON does not depend
        // on the worksheet file's name.
        return summary({name, "--json"});
    };
    // The copies must exist before the cases are set up, as asFile runs a summary while that array
    // is being initialised. With a copy for each case, md.txt's design stays as saved above.
    fs::copy_file(folder_.file("md.txt"), folder_.file("six.txt"));
    fs::copy_file(folder_.file("md.txt"), folder_.file("measured.txt"));
    fs::copy_file(folder_.file("md.txt"), folder_.file("both.txt"));
    const std::vector<design::WithinFactor> six{{"A", {"1", "2", "3", "4", "5", "6"}}};
    // In the third case --observed comes before --within, while the expected text names --within
    // first: the message follows the parts of the design, not the order of the command line.
    const struct {
        Arguments options;
        std::string expected;
        std::string replaced;
    } cases[] = {
        {{"--within", "A=6"},
         asFile("six.txt", designOf(six, {groups(false)})),
         "被験者内要因は --within"},
        {{"--observed", "群"},
         asFile("measured.txt", designOf(kAngleNoise, {groups(true)})),
         "測定した要因は --observed"},
        {{"--observed", "群", "--within", "A=6"},
         asFile("both.txt", designOf(six, {groups(true)})),
         "被験者内要因は --within、測定した要因は --observed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.replaced);
        const ProgramRun r = run(with({"summary", "md.txt", "--json"}, c.options));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, saying + c.replaced + "\n");
    }

    // A long file's condition and group columns win over the one --design names.
    ASSERT_EQ(run(with({"convert"}, with(kObkLong, {"obk.txt", "--observed", "gender"}))).exitCode,
              0);
    // The convert above wrote obk.rmanova-design.json with gender marked as measured; this run
    // names that file but does not repeat --observed.
    const ProgramRun columns =
        run(with({"summary"}, with(kObkLong, {"--design", "obk.rmanova-design.json"})));
    EXPECT_EQ(columns.exitCode, 0) << columns.err;
    // Equal to the summary without a design file: the between factors from the columns also
    // replace the file's measured mark for gender, which would otherwise change generalized eta
    // squared.
    EXPECT_EQ(columns.out, summary(kObkLong));
    EXPECT_EQ(columns.err, "rmanova: 警告: 計画ファイル \"obk.rmanova-design.json\" より"
                           "コマンドラインの指定を優先します: 被験者内要因は --condition の列、"
                           "被験者間要因は --between の列\n");
}

TEST_F(DesignFileCommands, ADesignFileThatCannotBeUsedIsRefusedWithItsReason) {
    keep("md.txt", designOf(kAngleNoise));
    // md.txt's design beside worksheets changed without it
    Worksheet relabelled = sheet_;
    // setCell takes the column, then the row: column 3 of row 1 is the label of condition 3, "4なし"
    // before. "4" is ASCII and needs no conversion to Shift-JIS.
    relabelled.setCell(3, 1, "4");
    saveWorksheet(relabelled, folder_.file("relabelled.txt"));
    fs::copy_file(folder_.file("md.rmanova-design.json"),
                  folder_.file("relabelled.rmanova-design.json"));
    Worksheet longer = sheet_;
    // One row more makes eleven subjects, where the outline in the design file says ten.
    longer.setRowCount(longer.RowCount() + 1);
    saveWorksheet(longer, folder_.file("longer.txt"));
    fs::copy_file(folder_.file("md.rmanova-design.json"),
                  folder_.file("longer.rmanova-design.json"));
    fs::copy_file(folder_.file("md.txt"), folder_.file("damaged.txt"));
    // This text stops inside an object and fails as JSON. The next one is complete JSON and fails
    // the later test for its "format" member.
    folder_.write("damaged.rmanova-design.json", "{\"format\": \"rmanova-design\", ");
    folder_.write("foreign.json", "{\"name\": \"x\"}");

    // Expected where the design file was found beside the worksheet file; the cases that name a
    // file with --design are written without this hint.
    const std::string noDesign = " (計画ファイルを使わないときは --no-design を指定してください)";
    // Exit code 2 goes with a design file that cannot be read or does not fit, 1 with options used
    // wrongly. There is no x.json, so its case also shows that the clash of the options is
    // reported before the file is opened.
    const struct {
        Arguments arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"summary", "relabelled.txt"},
         2,
         "ファイル \"relabelled.rmanova-design.json\" の計画はこのワークシートに合いません: 条件 3 "
         "のラベルが「4なし」のワークシートの計画で、ワークシートのラベルは「4」です" +
             noDesign},
        {{"summary", "longer.txt"},
         2,
         "ファイル \"longer.rmanova-design.json\" の計画はこのワークシートに合いません: 被験者が "
         "10 人のワークシートの計画で、ワークシートの被験者は 11 人です" +
             noDesign},
        {{"summary", "damaged.txt"},
         2,
         "ファイル \"damaged.rmanova-design.json\" を計画ファイルとして読み込めません: JSON が途中"
         "で終わっています" +
             noDesign},
        {{"summary", "md.txt", "--design", "foreign.json"},
         2,
         "ファイル \"foreign.json\" を計画ファイルとして読み込めません: rmanova の計画ファイルでは"
         "ありません (\"format\": \"rmanova-design\" がありません)"},
        {{"summary", "md.txt", "--design", "none.json"},
         2,
         "ファイル \"none.json\" を開けません: No such file or directory"},
        {{"summary", "md.txt", "--design", "x.json", "--no-design"},
         1,
         "--design と --no-design は一緒には指定できません"},
        {{"summary", "md.txt", "--design="}, 1, "--design には計画ファイルを指定してください"},
        {{"report", "md.txt", "report.txt", "--no-design"},
         1,
         "--no-design は summary と convert だけのオプションです"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, ::testing::StartsWith("rmanova: " + c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(folder_.file("report.txt")));
    // a refusal of the design says whose design it is, after the line saying what wins
    const ProgramRun observed = run({"summary", "md.txt", "--observed", "群"});
    // md.txt's design has no between-subject factor, so 群 cannot be marked as measured. The option
    // is what does not fit, hence 1 and not 2, although the design came from a file.
    EXPECT_EQ(observed.exitCode, 1);
    EXPECT_THAT(observed.err,
                ::testing::EndsWith("(計画ファイル \"md.rmanova-design.json\" の計画を使っています。"
                                    "使わないときは --no-design を指定してください)\n"));
    EXPECT_EQ(observed.out, "");
    // without the design file each still loads
    EXPECT_EQ(summary({"relabelled.txt", "--no-design", "--json"}).empty(), false);
    // damaged.txt is a byte for byte copy of md.txt, so with its design file ignored the two
    // outputs have to be equal.
    EXPECT_EQ(summary({"damaged.txt", "--no-design"}), summary({"md.txt", "--no-design"}));
}

// With --language en the design file's refusals, the line saying what the command line
// replaced and the options' usage errors are English.
TEST_F(DesignFileCommands, SaysEverythingOfTheDesignFileInEnglishWhenAsked) {
    test_support::expectBothLanguages(cli_texts::kAllWords);
    keep("md.txt", designOf(kAngleNoise));
    Worksheet relabelled = sheet_;
    relabelled.setCell(3, 1, "4");
    saveWorksheet(relabelled, folder_.file("relabelled.txt"));
    fs::copy_file(folder_.file("md.rmanova-design.json"),
                  folder_.file("relabelled.rmanova-design.json"));
    // The second case succeeds with a warning and prints its tables, so the loop compares the exit
    // code and standard error and leaves standard output aside.
    const struct {
        Arguments arguments;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"summary", "relabelled.txt"},
         2,
         "rmanova: The design in \"relabelled.rmanova-design.json\" does not fit this worksheet: "
         "it is the design of a worksheet whose condition 3 is labelled “4なし”, and the "
         "worksheet's label is “4” (give --no-design to do without the design file)\n"},
        {{"summary", "md.txt", "--within", "A=6"},
         0,
         "rmanova: warning: the command line takes precedence over the design file "
         "\"md.rmanova-design.json\": the within-subject factors from --within\n"},
        {{"summary", "md.txt", "--design", "x.json", "--no-design"},
         1,
         "rmanova: --design and --no-design cannot be given together (rmanova --help shows the "
         "usage)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        const ProgramRun r = run(with(c.arguments, {"--language", "en"}));
        EXPECT_EQ(r.exitCode, c.exitCode);
        // The label “4なし” is expected in UTF-8 although the worksheet holds it in Shift-JIS, so
        // this equality covers its conversion for the message too.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(DesignFileCommands, AnotherWorksheetFilesDesignFileIsLeftUnused) {
    const std::string oneWay = summary({"md.txt"});
    keep("md.txt", designOf(kAngleNoise));
    // Replacing the extension gives md.bak the same design file name as md.txt. The file says
    // which worksheet file it belongs to, and that decides here, since the two worksheets are
    // identical.
    fs::copy_file(folder_.file("md.txt"), folder_.file("md.bak"));
    const ProgramRun backup = run({"summary", "md.bak"});
    // Another file's design is passed over with a warning and exit code 0, unlike a file's own
    // design that does not fit, which is refused with 2.
    EXPECT_EQ(backup.exitCode, 0);
    EXPECT_EQ(backup.out, oneWay);
    EXPECT_EQ(backup.err, "rmanova: 警告: 計画ファイル \"md.rmanova-design.json\" はワークシートの"
                          "ファイル \"md.txt\" の計画なので使いません\n");
}

TEST_F(DesignFileCommands, ConvertKeepsTheDesignBesideTheWorksheetFileItWrites) {
    // a long file's design, with --observed, as its summary analyses it
    const Arguments observed{"--observed", "gender"};
    // The nested calls give convert, the data file with its options, the output name and then
    // --observed.
    const ProgramRun obk = run(with({"convert"}, with(kObkLong, with({"obk.txt"}, observed))));
    ASSERT_EQ(obk.exitCode, 0) << obk.err;
    EXPECT_EQ(obk.err, "");
    // The left run has no design options: the factors and gender's measured mark must come from
    // the design file convert wrote, while the right run takes them from the command line.
    EXPECT_EQ(summary({"obk.txt", "--json"}), summary(with(kObkLong, with({"--json"}, observed))));

    // --within for a worksheet file, convert writing a design file of its own
    ASSERT_EQ(run({"convert", "md.txt", "angle.txt", "--within", kWithin}).exitCode, 0);
    EXPECT_EQ(summary({"angle.txt"}), summary({"md.txt", "--within", kWithin}));

    // a design that does not fit, and a design file that is another worksheet file's: nothing
    // written
    const std::string design = ScratchFolder::contents(folder_.file("obk.rmanova-design.json"));
    // The second case ends in exit code 5, a failure to save: obk.bak would need
    // obk.rmanova-design.json, which belongs to obk.txt. In the first, 5 levels cannot cover 6
    // conditions.
    const struct {
        Arguments arguments;
        int exitCode;
        std::string message;
    } refused[] = {
        {{"convert", "md.txt", "out.txt", "--within", "A=5"},
         1,
         "md.txt: 被験者内要因の水準の積 5 が条件の数 6 と合いません"},
        {with({"convert"}, with(kObkLong, {"obk.bak"})), 5,
         "ファイル \"obk.rmanova-design.json\" に計画を保存できません: このファイルはワーク"
         "シートのファイル \"obk.txt\" の計画です"},
        {{"convert", "md.txt", "out.txt", "--ci-level", "0.9"},
         1,
         "--ci-level は summary だけのオプションです"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, ::testing::StartsWith("rmanova: " + c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder_.file("out.txt")));
    // Here it is the design that could not be saved; the worksheet file must not be left behind
    // without it.
    EXPECT_FALSE(fs::exists(folder_.file("obk.bak")));
    EXPECT_EQ(ScratchFolder::contents(folder_.file("obk.rmanova-design.json")), design);

    // Converting a file without a design over obk.txt takes its old design away with it.
    ASSERT_EQ(run({"convert", "md.txt", "obk.txt"}).exitCode, 0);
    // Had the old file stayed, the new obk.txt with its six conditions would have a design for
    // fifteen beside it, and the summary below would be refused.
    EXPECT_FALSE(fs::exists(folder_.file("obk.rmanova-design.json")));
    EXPECT_EQ(summary({"obk.txt"}), summary({"md.txt"}));
}

} // namespace
} // namespace rmanova
