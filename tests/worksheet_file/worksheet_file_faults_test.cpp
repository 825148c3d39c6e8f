// Saving and loading when the system calls fail, come up short or are interrupted: the old file
// or the old worksheet stays exactly as it was, and the message names the file and the reason.
#include "worksheet_file/worksheet_file.h"

#include "platform/file_error.h"
#include "support/expect_throw.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace rmanova {
namespace {

using test_support::body;
using test_support::Call;
using test_support::FaultInjection;
using test_support::makeSheet;
using test_support::ScratchFolder;
using test_support::thrownBy;

// Enough subjects that the file takes several writes and reads.
Worksheet largeSheet(const std::string &value) {
    // With the value "1" a subject takes 3 + 5 + 4 = 12 bytes, CR LF included, so 20,000 subjects
    // make about 240,000 bytes, far more than the transfer limits of 3,001 to 10,000 bytes set in
    // the tests below.
    std::vector<std::vector<std::string>> rows(20'000, {value, "2.5", "-3"});
    return makeSheet({"A", "B", "C"}, rows);
}

// One failure to provoke: `arrange` sets it up before the call under test, `error` is the errno
// expected as the reason, and `action` is the phrase that stands between the file name and that
// reason in the message.
struct Fault {
    const char *name;
    // A plain function pointer is enough because the lambdas in the tables capture nothing; a
    // capturing lambda would not convert to it.
    void (*arrange)(FaultInjection &);
    int error;
    const char *action;
};

TEST(WorksheetFileFaults, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const ScratchFolder folder;
    const std::string path = folder.file("data.txt");
    const Fault faults[] = {
        {"the temporary file cannot be created",
         [](FaultInjection &f) { f.fail(Call::Open, EMFILE).onPath(".rmanova-"); }, EMFILE,
         "を作成できません"},
        {"a full disk half way",
         [](FaultInjection &f) {
             f.limitTransfer(10'000);
             f.fail(Call::Write, ENOSPC).after(4);
         },
         ENOSPC, "に書き込めません"},
        {"fsync fails", [](FaultInjection &f) { f.fail(Call::Fsync, EIO).times(1); }, EIO,
         "に書き込めません"},
        {"close fails", [](FaultInjection &f) { f.fail(Call::Close, EIO).times(1); }, EIO,
         "を閉じられません"},
        {"the rename fails", [](FaultInjection &f) { f.fail(Call::Rename, EIO); }, EIO,
         "に書き込めません"},
    };
    // The old file is saved before an injection exists, so `before` holds the bytes of an
    // undisturbed save.
    saveWorksheet(makeSheet({"old"}, {{"1"}}), path);
    const std::string before = ScratchFolder::contents(path);
    for (const Fault &c : faults) {
        SCOPED_TRACE(c.name);
        FaultInjection injection;
        c.arrange(injection);
        const auto e = thrownBy<FileError>([&] { saveWorksheet(largeSheet("1"), path); });
        // This has to be an ASSERT, because the lines below dereference `e`.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()),
                  "ファイル \"" + path + "\" " + c.action + ": " + std::strerror(c.error));
        EXPECT_EQ(ScratchFolder::contents(path), before);
        // The data file must be the single name left, so a temporary file has to be removed after
        // a late failure such as the rename as well.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"data.txt"});
        EXPECT_EQ(injection.openDescriptors(), 0U);
    }
}

TEST(WorksheetFileFaults, AFailedLoadLeavesTheWorksheet) {
    const ScratchFolder folder;
    const std::string path = folder.file("data.txt");
    saveWorksheet(largeSheet("7"), path);
    const Fault faults[] = {
        {"open fails", [](FaultInjection &f) { f.fail(Call::Open, EACCES); }, EACCES,
         "を開けません"},
        {"fstat fails", [](FaultInjection &f) { f.fail(Call::Fstat, EIO); }, EIO,
         "を読み込めません"},
        {"a read fails half way",
         [](FaultInjection &f) {
             f.limitTransfer(8192);
             f.fail(Call::Read, EIO).after(5);
         },
         EIO, "を読み込めません"},
    };
    Worksheet sheet = makeSheet({"keep"}, {{"1"}, {"2"}});
    // Row 3 holds the second value, below the captions in row 0, the label in row 1 and the first
    // value in row 2.
    sheet.setSelection(1, 3);
    const Worksheet before = sheet;
    for (const Fault &c : faults) {
        SCOPED_TRACE(c.name);
        FaultInjection injection;
        c.arrange(injection);
        const auto e = thrownBy<FileError>([&] { loadWorksheet(sheet, path); });
        ASSERT_TRUE(e);
        EXPECT_EQ(std::string(e->what()),
                  "ファイル \"" + path + "\" " + c.action + ": " + std::strerror(c.error));
        EXPECT_EQ(body(sheet), body(before));
        // `body` gives just the texts of labels and values, so the selection needs its own
        // comparison.
        EXPECT_EQ(sheet.Selection(), before.Selection());
        EXPECT_EQ(injection.openDescriptors(), 0U);
    }
}

// A line "12.25" takes 7 bytes with CR LF. The limits 3,001 and 4,099 leave remainders of 5 and 4
// when divided by 7, so full transfers end at shifting places inside the lines of the first
// condition.
TEST(WorksheetFileFaults, ShortAndInterruptedCallsSaveAndLoadTheSameWorksheet) {
    const ScratchFolder folder;
    const std::string path = folder.file("data.txt");
    const Worksheet saved = largeSheet("12.25");
    {
        FaultInjection injection;
        injection.limitTransfer(3001);
        // Three interruptions follow each other, so a save that retries just once after EINTR
        // would fail here.
        injection.fail(Call::Write, EINTR).after(2).times(3);
        saveWorksheet(saved, path);
    }
    FaultInjection injection;
    injection.limitTransfer(4099);
    injection.fail(Call::Read, EINTR).after(1).times(3);
    Worksheet loaded;
    loaded.Initialise();
    loadWorksheet(loaded, path);
    EXPECT_EQ(body(loaded), body(saved));
}

} // namespace
} // namespace rmanova
