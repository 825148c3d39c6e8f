// Saving and loading worksheet files on a real file system: round trips, what a save does to
// the file it replaces, and real failures (as root too) leaving the old worksheet or file intact.
#include "worksheet_file/worksheet_file.h"

#include "text/text_file.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <random>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::body;
using test_support::makeSheet;
using Rows = std::vector<std::vector<std::string>>;

// The customary number of the user nobody on Linux; the tests use it as a group number too.
constexpr uid_t kNobody = 65534;

// Binary mode keeps CR LF and invalid bytes as they are. A file that cannot be opened gives the
// empty string, the same as an empty file.
std::string contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void putFile(const fs::path &path, std::string_view bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names starting with a dot are listed as well, so a leftover temporary file shows up in the
// comparisons.
std::vector<std::string> namesIn(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // The order of a directory iterator is unspecified; sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The descriptor that the listing itself holds is counted too. It is in both counts of a test, so
// comparing before with after still works.
std::size_t openFileCount() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// Turns the outcome into text, so that it can be compared directly and also sent back from a child
// process. A command that unexpectedly succeeds gives "no error", which then fails the comparison.
std::string errorOf(const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "no error";
}

// The expected text for a failed system call, such as: ファイル "/tmp/x.txt" を開けません: followed by the
// system's text for the error number.
std::string message(const fs::path &path, std::string_view action, int error) {
    return "ファイル \"" + path.string() + "\" " + std::string(action) + ": " +
           std::strerror(error);
}

// Runs `body` in a child process (after `prepare`, which may refuse) and returns the text it
// returns; the test process keeps its user, limits and signal handlers.
std::string inChildProcess(const std::function<bool()> &prepare,
                           const std::function<std::string()> &body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    // The child leaves through _exit, so it never returns into the test framework: TearDown does
    // not run twice on the same folder, and buffered output inherited from the parent is not
    // flushed a second time.
    if (child == 0) {
        ::close(channel[0]);
        // When `prepare` refuses, `body` is not run at all, and the text returned instead makes
        // the caller's comparison fail.
        const std::string result = prepare() ? body() : "could not prepare the child process";
        [[maybe_unused]] const ssize_t n = ::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    // The read ends with 0 once all write ends are closed, which is why the parent closes its own
    // copy first; otherwise it would wait for itself. Reading to the end before waitpid keeps the
    // child from blocking on a full pipe.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// Runs `body` as an ordinary user, for whom permission bits hold: as root in a child process
// that first becomes nobody; otherwise the test already is one.
std::string asOrdinaryUser(const std::function<std::string()> &body) {
    // Root passes over permission bits, so a test expecting EACCES would see the call succeed if
    // it ran as root.
    if (::geteuid() != 0) {
        return body();
    }
    return inChildProcess(
        [] {
            // The order matters: setuid comes last, because after giving up root the process may
            // no longer change its groups. The && stops at the first refusal, and `body` is then
            // skipped.
            return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        },
        body);
}

// Gives each test a folder of its own, on which a test may also mount a small file system;
// `mounted_` tells TearDown to take that away again.
class WorksheetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("rmanova-wsfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name, since process numbers are
        // reused.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Set explicitly, because the mode that create_directories gives is reduced by the umask.
        fs::permissions(dir_, fs::perms::all); // an ordinary user may work here as well
    }
    void TearDown() override {
        // The mount has to go before the folder: a mount point cannot be removed, and a read-only
        // file system would refuse to delete its files.
        if (mounted_) {
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
        fs::remove_all(dir_);
    }

    // Mounts a tmpfs of `options` on the test folder; false when this process may not mount.
    bool mountTmpfs(const char *options) {
        // Call this before putting files in the folder, since the mount hides what is already
        // there. On failure errno still holds the reason, which the callers put in their skip
        // message.
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
        return mounted_;
    }

    // Two conditions with two subjects: columns 0 to 2 and rows 0 to 3, captions included. The
    // label is split before "A" because a hex escape would otherwise take the letter as a further
    // digit.
    static Worksheet sampleSheet() {
        Worksheet sheet = makeSheet({"\x83\x89\x83\x78\x83\x8B"
                                     "A",
                                     "B"}, // ラベルA
                                    {{"1", "2"}, {" 3.5 ", ""}});
        // Selects the last cell, so that a failed load that moved the selection to the first value
        // would be noticed.
        sheet.setSelection(2, 3);
        return sheet;
    }

    // The counts cover the caption row and column, which `body` leaves out; the selection is not
    // part of `body` either.
    static void expectSameSheet(const Worksheet &actual, const Worksheet &expected) {
        EXPECT_EQ(actual.ColCount(), expected.ColCount());
        EXPECT_EQ(actual.RowCount(), expected.RowCount());
        EXPECT_EQ(body(actual), body(expected));
        EXPECT_EQ(actual.Selection(), expected.Selection());
    }

    fs::path dir_;
    bool mounted_ = false;
};

// --- round trips ---------------------------------------------------------------------------

TEST_F(WorksheetFileTest, SaveWritesLabelsAsHeldAndValuesStripped) {
    // The last value begins with 81 40, the full-width space of Shift JIS. It is not one of the
    // blanks that a save strips.
    Worksheet sheet = makeSheet({" A", "B "}, {{"12", " 15\t"},
                                               {"9.5", "11"},
                                               {" ", "\x81\x40"
                                                     "7"}});
    const auto path = dir_ / "sheet.txt";
    saveWorksheet(sheet, path.string());
    // The first line is the number of conditions less one, here 2 - 1 = 1, and the second the
    // number of subjects. Then each condition follows as a block: its label and its values, one to
    // a line. The value of a single blank becomes an empty line, so the count still fits.
    EXPECT_EQ(contents(path), "1\r\n3\r\n A\r\n12\r\n9.5\r\n\r\nB \r\n15\r\n11\r\n\x81\x40"
                              "7\r\n");

    saveWorksheet(makeSheet({"A", "B"}, {}), path.string());
    // Without subjects the labels are still written, each directly after the other.
    EXPECT_EQ(contents(path), "1\r\n0\r\nA\r\nB\r\n");
}

TEST_F(WorksheetFileTest, SaveThenLoadGivesBackTheWorksheet) {
    Worksheet saved;
    saved.Initialise(); // its caption "条件 １" comes back in the ASCII form
    // Four rows are the caption, the label and two values.
    saved.setRowCount(4);
    saved.setCell(1, 1, "\x83\x89\x83\x78\x83\x8B\x82\x50 \x80\xFF\x82"); // ラベル１, invalid bytes
    saved.setCell(1, 2, "  -1.25e3 ");
    saved.setCell(1, 3, " ");
    const auto path = dir_ / "sheet.txt";
    saveWorksheet(saved, path.string());

    // The target has more conditions, fewer subjects and a selection in column 3, which the loaded
    // worksheet does not have, so leftovers of the old contents would show.
    Worksheet loaded = makeSheet({"x", "y", "z"}, {{"1", "2", "3"}});
    loaded.setSelection(3, 2);
    loadWorksheet(loaded, path.string());
    EXPECT_EQ(body(loaded),
              (Rows{{"\x83\x89\x83\x78\x83\x8B\x82\x50 \x80\xFF\x82"}, {"-1.25e3"}, {""}}));
    EXPECT_EQ(loaded.Cells(1, 0), conditionCaption(1));
    EXPECT_EQ(loaded.Cells(0, 3), subjectCaption(3));
    // The selection ends on the first value: column 1, row 2.
    EXPECT_EQ(loaded.Selection(), (GridRect{1, 2, 1, 2}));
}

// Files of several MiB are read into a block of their own rather than the ordinary heap; the
// texts, short and long, must come back all the same.
TEST_F(WorksheetFileTest, ALargeFileLoadsWhole) {
    constexpr std::int32_t kSubjects = 400'000;
    const std::string longText(40, 'L'); // longer than a cell holds inline
    std::string file = "1\r\n" + std::to_string(kSubjects) + "\r\nA\r\n";
    for (std::int32_t i = 0; i < kSubjects; ++i) {
        file += std::to_string(i) + "\r\n";
    }
    file += longText + "\r\n";
    for (std::int32_t i = 0; i < kSubjects; ++i) {
        // The long texts are scattered among short ones, so both ways of holding a cell occur side
        // by side in the same column.
        file += (i % 1000 == 0 ? longText : std::to_string(-i)) + "\r\n";
    }
    // The first condition alone takes 3,088,890 bytes with its line ends, and the second more
    // because of the minus signs, so the file passes 5 MiB. The check keeps a smaller `kSubjects`
    // from quietly turning this into a test of the ordinary path.
    ASSERT_GT(file.size(), std::size_t{5} << 20);
    const auto path = dir_ / "large.txt";
    putFile(path, file);

    Worksheet sheet;
    sheet.Initialise();
    loadWorksheet(sheet, path.string());
    ASSERT_EQ(sheet.ColCount(), 3);
    ASSERT_EQ(sheet.RowCount(), kSubjects + 2);
    EXPECT_EQ(sheet.Cells(1, 2), "0");
    // Subject i, counted from 0, is in row i + 2, so the last one, 399,999, is in row 400,001.
    EXPECT_EQ(sheet.Cells(1, kSubjects + 1), std::to_string(kSubjects - 1));
    EXPECT_EQ(sheet.Cells(2, 1), longText);
    EXPECT_EQ(sheet.Cells(2, 2), longText);
    EXPECT_EQ(sheet.Cells(2, 3), "-1");
    EXPECT_EQ(sheet.Cells(2, kSubjects + 1), std::to_string(-(kSubjects - 1)));
    EXPECT_EQ(formatWorksheet(sheet, path.string()), file) << "saved again, byte for byte";
}

TEST_F(WorksheetFileTest, RandomWorksheetsComeBackAfterSaveAndLoad) {
    // Any bytes but line ends and Ctrl-Z in labels; values gain blanks that the save strips.
    std::mt19937 random(20240601);
    // Makes a text of 0 to 12 bytes. For a value, bytes up to 0x20 are drawn again as well, since
    // the save would strip them at the ends and the expected text would no longer match.
    const auto text = [&](bool value) {
        std::string t;
        const int length = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < length; ++i) {
            char b;
            // The comparison with 0x20 goes through unsigned char: where char is signed, bytes
            // from 0x80 up are negative and would all be rejected as blanks.
            do {
                b = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            } while (b == '\n' || b == '\r' || b == '\x1A' ||
                     (value && static_cast<unsigned char>(b) <= 0x20));
            t += b;
        }
        return t;
    };
    const auto path = dir_ / "sheet.txt";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int k = std::uniform_int_distribution<int>(1, 6)(random);
        // Zero subjects is among the cases, which leaves files of labels alone.
        const int n = std::uniform_int_distribution<int>(0, 8)(random);
        std::vector<std::string> labels;
        for (int c = 0; c < k; ++c) {
            labels.push_back(text(false));
        }
        Rows data(static_cast<std::size_t>(n)), expected(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < k; ++c) {
                const std::string value = text(true);
                expected[r].push_back(value);
                // The padding changes with the round: round 5 puts two spaces before and one tab
                // after, while round 6 adds nothing. `expected` keeps the bare value.
                data[r].push_back(std::string(round % 3, ' ') + value +
                                  std::string(round % 2, '\t'));
            }
        }
        saveWorksheet(makeSheet(labels, data), path.string());
        Worksheet loaded;
        loaded.Initialise();
        loadWorksheet(loaded, path.string());
        // `body` gives the labels as its first row, so they go in front of the values.
        expected.insert(expected.begin(), labels);
        EXPECT_EQ(body(loaded), expected);
    }
}

TEST_F(WorksheetFileTest, LoadThenSaveGivesBackCanonicalFilesByteForByte) {
    // The 4 stands for the five conditions made below, since the file holds their number less one.
    std::string generated = "4\r\n300\r\n";
    for (int c = 1; c <= 5; ++c) {
        generated += "\x8F\xF0\x8C\x8F" + std::to_string(c) + "\r\n"; // 条件c
        for (int r = 0; r < 300; ++r) {
            // For c = 1 and r = 1 this is (7919 + 104729) % 100000 = 12648, written as "12648.1".
            // The largest sum, about 31 million, fits an int.
            generated += std::to_string((c * 7919 + r * 104729) % 100000) + "." +
                         std::to_string(r % 10) + "\r\n";
        }
    }
    // Canonical here means CR LF at each line end and no blanks around values, so the save has
    // nothing to normalise. The first file is the smallest: one condition with an empty label and
    // no subjects. The third has blanks around a label, which must stay, and bytes that are not
    // valid text.
    const std::string files[] = {
        "0\r\n0\r\n\r\n",
        "1\r\n3\r\nA\r\n12\r\n9.5\r\n\r\nB\r\n15\r\n11\r\n7\r\n",
        "1\r\n1\r\n \x83\x89\x83\x78\x83\x8B\x82\x50\t\r\n\x81\x40"
        "1\r\n\x80\xA0\xFD\xFE\xFF\x82\r\n"
        "\x82\xA0\x83\x41\r\n",
        generated,
    };
    // Input and output are separate files, so a save that wrote nothing could not pass by leaving
    // the input in place.
    const auto in = dir_ / "in.txt";
    const auto out = dir_ / "out.txt";
    for (const auto &file : files) {
        SCOPED_TRACE(file.substr(0, 40));
        putFile(in, file);
        Worksheet sheet;
        sheet.Initialise();
        loadWorksheet(sheet, in.string());
        saveWorksheet(sheet, out.string());
        EXPECT_EQ(contents(out), file);
    }
}

// --- what a save does to the file it replaces -----------------------------------------------

TEST_F(WorksheetFileTest, SaveReplacesTheFileBehindALinkAndKeepsItsPermissions) {
    const auto real = dir_ / "real.txt";
    const auto link = dir_ / "link.txt";
    putFile(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The target is relative and is resolved from the folder of the link, not from the working
    // folder of the test.
    fs::create_symlink("real.txt", link);
    const bool root = ::geteuid() == 0;
    if (root) { // only root may give a file away; then the replacement must keep the owner
        ASSERT_EQ(::chown(real.c_str(), kNobody, kNobody), 0);
    }

    saveWorksheet(sampleSheet(), link.string());
    // A rename onto the link's own name would replace the link with a regular file and leave the
    // old contents in real.txt.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(real), formatWorksheet(sampleSheet(), ""));
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"link.txt", "real.txt"}));
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, root ? kNobody : ::geteuid());
}

TEST_F(WorksheetFileTest, SaveRefusesWhatItCannotWriteFaithfullyBeforeTouchingTheFile) {
    const auto path = dir_ / "sheet.txt";
    // Row 1 is the label and row r from 2 on is value r - 1, so the text in row 3 is reported as
    // the second value. The label "A\r" is refused although the line end is last, because labels
    // are saved without stripping.
    const struct {
        std::int32_t col, row;
        const char *text;
        const char *reason;
    } cases[] = {
        {1, 1, "A\r\nB", "条件 1 のラベルに改行か Ctrl-Z が含まれています"},
        {2, 1, "A\r", "条件 2 のラベルに改行か Ctrl-Z が含まれています"},
        {2, 3, " 1\n2 ", "条件 2 の 2番目の値に改行か Ctrl-Z が含まれています"},
        {1, 2,
         "1\x1A"
         "2",
         "条件 1 の 1番目の値に改行か Ctrl-Z が含まれています"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The old contents are put back for each case, so one case cannot hide the damage done by
        // another.
        putFile(path, "old");
        Worksheet sheet = sampleSheet();
        sheet.setCell(c.col, c.row, c.text);
        EXPECT_EQ(errorOf([&] { saveWorksheet(sheet, path.string()); }),
                  "ファイル \"" + path.string() + "\" に保存できません: " + c.reason);
        EXPECT_EQ(contents(path), "old");
        EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"sheet.txt"});
    }
    // Line ends around a value are blanks and go with them.
    Worksheet sheet = sampleSheet();
    sheet.setCell(1, 2, "\r\n5\r\n");
    saveWorksheet(sheet, path.string());
    EXPECT_NE(contents(path).find("\r\n5\r\n"), std::string::npos);
}

// --- failures, each leaving the old worksheet or the old file intact ------------------------

TEST_F(WorksheetFileTest, LoadFailuresNameTheFileAndLeaveTheWorksheet) {
    const auto folder = dir_ / "folder";
    fs::create_directory(folder);
    const auto fifo = dir_ / "fifo";
    // Opening a pipe for reading normally waits for a writer, and there is none here; a load that
    // did so would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const auto link = dir_ / "loop";
    fs::create_symlink("loop", link);
    const auto huge = dir_ / "huge.txt"; // sparse: costs no disk, and is refused unread
    putFile(huge, "0\r\n0\r\n");
    // One byte over the limit of 1,073,741,824, which gives the 1,073,741,825 in the expected
    // message.
    fs::resize_file(huge, kMaxWorksheetFileBytes + 1);
    // Cases with an error number build their text with `message`. The pipe and the oversized file
    // have no failed system call behind them, so their reasons are written out.
    const struct {
        const char *name;
        fs::path path;
        std::string expected;
    } cases[] = {
        {"missing file", dir_ / "missing.txt",
         message(dir_ / "missing.txt", "を開けません", ENOENT)},
        {"a folder", folder, message(folder, "を開けません", EISDIR)},
        {"a pipe, which must not block", fifo,
         "ファイル \"" + fifo.string() + "\" を開けません: 通常のファイルではありません"},
        {"a link to itself", link, message(link, "を開けません", ELOOP)},
        {"empty name", "", message("", "を開けません", ENOENT)},
        {"more than the capacity in bytes", huge,
         "ファイル \"" + huge.string() +
             "\" を読み込めません: ファイルが大きすぎます: 1073741825 バイト (上限 1073741824 "
             "バイト)"},
    };
    const std::size_t openBefore = openFileCount();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh worksheet for each case, compared below with another fresh one.
        Worksheet sheet = sampleSheet();
        EXPECT_EQ(errorOf([&] { loadWorksheet(sheet, c.path.string()); }), c.expected);
        expectSameSheet(sheet, sampleSheet());
    }
    // Counted after all the cases, so a descriptor left open by one of the refusals shows up here.
    EXPECT_EQ(openFileCount(), openBefore);
}

TEST_F(WorksheetFileTest, LoadOfAFileWithoutReadPermissionLeavesTheWorksheet) {
    const auto path = dir_ / "secret.txt";
    putFile(path, "0\r\n1\r\nA\r\n1\r\n");
    // No bits at all, so the load is refused both to the owner and to the user nobody.
    fs::permissions(path, fs::perms::none);
    const std::string result = asOrdinaryUser([&] {
        Worksheet sheet = sampleSheet();
        std::string error = errorOf([&] { loadWorksheet(sheet, path.string()); });
        // This may run in a child process, whose failed EXPECT would not reach the parent. A
        // changed worksheet is therefore added to the returned text, which then differs from the
        // expected message. Three columns are the caption and two conditions.
        if (body(sheet) != body(sampleSheet()) || sheet.ColCount() != 3) {
            error += " (worksheet changed)";
        }
        return error;
    });
    EXPECT_EQ(result, message(path, "を開けません", EACCES));
}

TEST_F(WorksheetFileTest, SaveRefusalsNameTheFileAndLeaveNoTrace) {
    const auto folder = dir_ / "folder";
    fs::create_directory(folder);
    putFile(folder / "inside.txt", "kept");
    const auto dangling = dir_ / "dangling";
    // The folder of the target does not exist either, so the save can neither find the file nor
    // create it there, and the link must stay as it is.
    fs::create_symlink("nowhere/sheet.txt", dangling);
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const struct {
        const char *name;
        fs::path path;
        std::string expected;
    } cases[] = {
        {"a folder", folder, message(folder, "を作成できません", EISDIR)},
        {"missing folder", dir_ / "no" / "sheet.txt",
         message(dir_ / "no" / "sheet.txt", "を作成できません", ENOENT)},
        {"a link pointing nowhere", dangling, message(dangling, "を作成できません", ENOENT)},
        {"a pipe", fifo,
         "ファイル \"" + fifo.string() + "\" を作成できません: 通常のファイルではありません"},
        {"empty name", "", message("", "を作成できません", ENOENT)},
    };
    const std::size_t openBefore = openFileCount();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { saveWorksheet(sampleSheet(), c.path.string()); }), c.expected);
    }
    EXPECT_EQ(openFileCount(), openBefore);
    // The folder "no" is absent from the list: a save does not create missing folders.
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"dangling", "fifo", "folder"}));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"inside.txt"});
    EXPECT_TRUE(fs::is_symlink(dangling));
}

// Two different refusals: in a read-only folder no new file can be created beside the old one, and
// a read-only file must be refused even though its folder would allow replacing it.
TEST_F(WorksheetFileTest, SaveWithoutPermissionLeavesTheOldFile) {
    const auto readOnlyFolder = dir_ / "read-only";
    fs::create_directory(readOnlyFolder);
    const auto inReadOnlyFolder = readOnlyFolder / "sheet.txt";
    putFile(inReadOnlyFolder, "old");
    fs::permissions(inReadOnlyFolder, fs::perms::all); // the file itself may be written
    const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    // Done after the file is in place, because without write permission an ordinary user could no
    // longer create it.
    fs::permissions(readOnlyFolder, readAndEnter);
    const auto readOnlyFile = dir_ / "read-only.txt";
    putFile(readOnlyFile, "old");
    fs::permissions(readOnlyFile,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    for (const auto &[path, expected] :
         {std::pair{inReadOnlyFolder, message(inReadOnlyFolder, "を作成できません", EACCES)},
          std::pair{readOnlyFile, message(readOnlyFile, "に書き込めません", EACCES)}}) {
        SCOPED_TRACE(path.string());
        // The save runs as an ordinary user, while the checks on the file and the folder below are
        // made by the test process itself.
        EXPECT_EQ(asOrdinaryUser([&] {
                      return errorOf([&] { saveWorksheet(sampleSheet(), path.string()); });
                  }),
                  expected);
        EXPECT_EQ(contents(path), "old");
    }
    EXPECT_EQ(namesIn(readOnlyFolder), std::vector<std::string>{"sheet.txt"});
    fs::permissions(readOnlyFolder, fs::perms::owner_all); // so that the test folder can go
}

TEST_F(WorksheetFileTest, SaveOnAFullDiskLeavesTheOldFile) {
    if (!mountTmpfs("size=64k")) {
        GTEST_SKIP() << "a full disk needs a small tmpfs, and this process may not mount one ("
                     << std::strerror(errno) << "); the file size limit test covers the writes";
    }
    const auto path = dir_ / "sheet.txt";
    // A complete worksheet rather than "old", because it is loaded again at the end: two
    // conditions and no subjects.
    putFile(path, "1\r\n0\r\nA\r\nB\r\n");
    // Each line takes 13 bytes with CR LF, so the 20,000 values need 260,000 bytes, about four
    // times the 65,536 of the file system.
    Worksheet big = makeSheet({"A"}, Rows(20000, std::vector<std::string>{"1234567.125"}));
    EXPECT_EQ(errorOf([&] { saveWorksheet(big, path.string()); }),
              message(path, "に書き込めません", ENOSPC));
    EXPECT_EQ(contents(path), "1\r\n0\r\nA\r\nB\r\n");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"sheet.txt"});

    Worksheet loaded = sampleSheet(); // and the old file still loads
    loadWorksheet(loaded, path.string());
    // With no subjects, `body` is the row of labels alone.
    EXPECT_EQ(body(loaded), (Rows{{"A", "B"}}));
}

TEST_F(WorksheetFileTest, SaveOnAReadOnlyFileSystemLeavesTheOldFile) {
    if (!mountTmpfs("size=64k")) {
        GTEST_SKIP() << "a read-only file system needs a tmpfs, and this process may not mount "
                        "one ("
                     << std::strerror(errno) << "); the read-only folder test covers the refusal";
    }
    const auto path = dir_ / "sheet.txt";
    putFile(path, "old");
    // The file system is mounted writable first so that the old file can be put there, and made
    // read-only just before the save.
    ASSERT_EQ(::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    EXPECT_EQ(errorOf([&] { saveWorksheet(sampleSheet(), path.string()); }),
              message(path, "に書き込めません", EROFS));
    EXPECT_EQ(contents(path), "old");
}

TEST_F(WorksheetFileTest, SaveBeyondTheFileSizeLimitLeavesTheOldFile) {
    // The same failure as a full disk, in a form every user has: writes past RLIMIT_FSIZE fail.
    const auto path = dir_ / "sheet.txt";
    putFile(path, "old");
    const std::string result = inChildProcess(
        [] {
            // The limit counts for regular files and not for pipes, so the child can still send
            // its result back.
            const rlimit limit{4096, 4096};
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG,
            // which the save can report.
            return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
                   ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&] {
            // 2,000 lines of 13 bytes make 26,000 bytes, well past the limit of 4,096.
            Worksheet big = makeSheet({"A"}, Rows(2000, std::vector<std::string>{"1234567.125"}));
            return errorOf([&] { saveWorksheet(big, path.string()); });
        });
    EXPECT_EQ(result, message(path, "に書き込めません", EFBIG));
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"sheet.txt"});
}

} // namespace
} // namespace rmanova
