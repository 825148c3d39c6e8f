// Reading a whole file: every byte whatever the reads return, and each failure named with the
// file and the reason, its descriptor closed.
#include "platform/file_error.h"
#include "platform/read_whole_file.h"
#include "support/bilingual_check.h"
#include "support/expect_throw.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace rmanova {
namespace {

using test_support::Call;
using test_support::FaultInjection;
using test_support::ScratchFolder;
using test_support::thrownBy;

// 200,000 bytes of every value, so that a byte lost or read twice shows.
std::string sampleBytes() {
    std::string bytes(200'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 131 is odd, so each run of 256 positions holds every byte value once, and i / 256 shifts
        // the next run by one: position 0 gives 0, position 256 gives 1. With a plain i & 0xFF,
        // losing or repeating 256 bytes would leave the following bytes looking right.
        bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    }
    return bytes;
}

TEST(ReadWholeFile, ReadsEveryByteWhateverTheReadsReturn) {
    const ScratchFolder folder;
    const std::string bytes = sampleBytes();
    const std::string path = folder.write("data", bytes);
    // The arrange members are plain function pointers, so their lambdas cannot capture; a case
    // acts only through the FaultInjection it is given. 4093 does not divide 200,000: 48 full
    // reads bring 196,464 bytes and one more brings the last 3,536.
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
    } cases[] = {
        {"short reads", [](FaultInjection &f) { f.limitTransfer(4093); }},
        {"interrupted reads", [](FaultInjection &f) { f.fail(Call::Read, EINTR).times(3); }},
        {"an interrupted open", [](FaultInjection &f) { f.fail(Call::Open, EINTR).times(2); }},
        {"interrupted in the middle",
         [](FaultInjection &f) {
             // Five reads of at most 1000 bytes go through before two are interrupted, so the
             // retry has to go on from the offset reached, not from the start of the block.
             f.limitTransfer(1000);
             f.fail(Call::Read, EINTR).after(5).times(2);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaultInjection faults;
        c.arrange(faults);
        // The limit equals the file's size, so a file exactly at the limit must be accepted. The
        // view is compared within the expression that made the FileBytes, while that object still
        // owns the block.
        EXPECT_EQ(readWholeFile(path, bytes.size()).view(), bytes);
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

TEST(ReadWholeFile, AFileLongerThanItsSizeSaysIsReadWholeOrRefused) {
    // /proc files are regular files whose size says 0: the block grows as they are read.
    const FileBytes status = readWholeFile("/proc/self/status", 1 << 20);
    EXPECT_THAT(std::string(status.view()), ::testing::StartsWith("Name:"));
    EXPECT_GT(status.size(), 100U);
    const auto e = thrownBy<FileError>([] { readWholeFile("/proc/self/status", 40); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->osError(), EFBIG);
    // The message says 41 bytes, one more than the limit, although the file has over 100: with a
    // size of 0 to go by, the count is how far the reading came, not the file's length.
    EXPECT_EQ(std::string(e->what()), "ファイル \"/proc/self/status\" を読み込めません: "
                                      "ファイルが大きすぎます: 41 バイト (上限 40 バイト)");
}

TEST(ReadWholeFile, FailuresNameTheFileAndTheReasonAndCloseIt) {
    const ScratchFolder folder;
    const std::string path = folder.write("data", "1234567890");
    const std::string small = folder.write("small", "12345678901");
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer,
    // so the pipe case also shows that the refusal comes without waiting.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // The result is a std::string, so the reason is copied before the next strerror call, which
    // may reuse its buffer.
    const auto message = [](const std::string &file, const char *action, const char *reason) {
        return "ファイル \"" + file + "\" " + action + ": " + reason;
    };
    const struct {
        const char *name;
        std::string path;
        void (*arrange)(FaultInjection &);
        int error;
        std::string message;
    } cases[] = {
        {"open fails", path, [](FaultInjection &f) { f.fail(Call::Open, EACCES); }, EACCES,
         message(path, "を開けません", std::strerror(EACCES))},
        {"too many files open", path, [](FaultInjection &f) { f.fail(Call::Open, EMFILE); }, EMFILE,
         message(path, "を開けません", std::strerror(EMFILE))},
        {"fstat fails", path, [](FaultInjection &f) { f.fail(Call::Fstat, EIO); }, EIO,
         message(path, "を読み込めません", std::strerror(EIO))},
        {"the first read fails", path, [](FaultInjection &f) { f.fail(Call::Read, EIO); }, EIO,
         message(path, "を読み込めません", std::strerror(EIO))},
        {"a later read fails", path,
         [](FaultInjection &f) {
             // Two reads of 3 bytes bring 6 of the 10 bytes and the third read fails, so a partly
             // filled block has to be given up.
             f.limitTransfer(3);
             f.fail(Call::Read, EIO).after(2);
         },
         EIO, message(path, "を読み込めません", std::strerror(EIO))},
        {"missing", folder.file("missing"), [](FaultInjection &) {}, ENOENT,
         message(folder.file("missing"), "を開けません", std::strerror(ENOENT))},
        {"a folder", folder.path().string(), [](FaultInjection &) {}, EISDIR,
         message(folder.path().string(), "を開けません", std::strerror(EISDIR))},
        {"a pipe", folder.file("fifo"), [](FaultInjection &) {}, EINVAL,
         message(folder.file("fifo"), "を開けません", "通常のファイルではありません")},
        {"larger than allowed (11 bytes)", small, [](FaultInjection &) {}, EFBIG,
         message(small, "を読み込めません", "ファイルが大きすぎます: 11 バイト (上限 10 バイト)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaultInjection faults;
        c.arrange(faults);
        // The limit of 10 is exactly the length of "data", so only the 11-byte file is refused for
        // its size; the other cases fail for their own reason.
        const auto e = thrownBy<FileError>([&] { readWholeFile(c.path, 10); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()), c.message);
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

// The same failures in English: the action before the file, the OS reason in its English words.
TEST(ReadWholeFile, FailuresSayTheSameInEnglish) {
    const ScratchFolder folder;
    const std::string large = folder.write("large", "12345678901");
    const std::string missing = folder.file("missing");
    const std::string directory = folder.path().string();
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // No faults are injected here: the file system itself gives each error, and the expected
    // reasons are literals instead of strerror's text.
    const struct {
        std::string path;
        std::string english;
    } cases[] = {
        {missing, "Cannot open \"" + missing + "\": No such file or directory"},
        {directory, "Cannot open \"" + directory + "\": Is a directory"},
        {folder.file("fifo"), "Cannot open \"" + folder.file("fifo") + "\": not a regular file"},
        {large,
         "Cannot read \"" + large + "\": the file is too large: 11 bytes (at most 10 bytes)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        try {
            readWholeFile(c.path, 10);
            // Reached only when nothing was thrown. It records the failure without throwing, so
            // the handler below does not run.
            ADD_FAILURE() << "read";
        } catch (const FileError &e) {
            EXPECT_EQ(e.message().en, c.english);
            EXPECT_STREQ(e.what(), e.message().ja.c_str());
        }
    }
    test_support::expectBothLanguages(file_words::kAllWords);
}

TEST(FileBytes, MovesItsBlockAndKeepsItAcrossGrowing) {
    FileBytes bytes(4);
    std::memcpy(bytes.data(), "abcd", 4);
    // Writing through data() does not change the size; setSize says how many bytes of the block
    // count, and those are what grow has to carry over.
    bytes.setSize(4);
    bytes.grow(1000);
    EXPECT_EQ(bytes.view(), "abcd");
    // grow takes the new total capacity, not an increment: 1000, not 1004.
    EXPECT_EQ(bytes.capacity(), 1000U);

    FileBytes moved(std::move(bytes));
    EXPECT_EQ(moved.view(), "abcd");
    // Reading the moved-from object is intended: it must be left empty, not merely unspecified.
    EXPECT_EQ(bytes.size(), 0U);
    FileBytes &same = moved;
    moved = std::move(same); // assigning a block to itself keeps it
    EXPECT_EQ(moved.view(), "abcd");
    // The target already has a block of its own, so this assignment has to replace one, unlike the
    // move construction above.
    FileBytes other(1);
    other = std::move(moved);
    EXPECT_EQ(other.view(), "abcd");
    EXPECT_EQ(moved.capacity(), 0U);
}

} // namespace
} // namespace rmanova
