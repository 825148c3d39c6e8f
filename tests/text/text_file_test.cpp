/*
 * Writes files through TextFileWriter and replaceTextFile, then compares the bytes on disk and the
 * error number and text of any FileError. The first tests use the real system: a missing folder, a
 * pipe, a full device. The later ones put a FaultInjection in front of the system calls, and there
 * it must be alive before the writer opens its file, because only descriptors opened through it
 * are counted. It must also outlive the writer, so that the writer's last flush and close still
 * pass through it.
 */
#include "text/text_file.h"
#include "support/expect_throw.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rmanova {
namespace {

using test_support::thrownBy;

namespace fs = std::filesystem;

// Gives each test a folder named after the process and the test, so that test processes running
// side by side do not share files.
class TextFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("rmanova-text-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run may have left a folder of the same name; a leftover pipe in it would make
        // mkfifo fail with EEXIST.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string contents(const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST_F(TextFileWriterTest, WritesBytesWithCrLfAndEmptiesAnExistingFile) {
    const auto path = dir_ / "out.txt";
    std::ofstream(path) << "old contents that are longer than the new ones\n";
    TextFileWriter file(path.string());
    // These bytes come back unchanged in the expected contents, so the writer passes text through
    // without converting it.
    file.writeLine("\x83\x66\x81\x5B\x83\x5E");
    file.write("a");
    // Without an argument it only ends the line that write("a") began, giving "a\r\n".
    file.writeLine();
    file.writeLine(std::string(100000, 'x'));
    file.close();
    EXPECT_EQ(contents(path), "\x83\x66\x81\x5B\x83\x5E\r\na\r\n" + std::string(100000, 'x') + "\r\n");
}

TEST_F(TextFileWriterTest, DestructorKeepsWhatWasWritten) {
    const auto path = dir_ / "out.txt";
    {
        TextFileWriter file(path.string());
        file.write("partial");
    }
    // Read after the block, once the destructor has run. No line end is added to the unfinished
    // line.
    EXPECT_EQ(contents(path), "partial");
}

TEST_F(TextFileWriterTest, CreateFailuresNameTheFileAndTheReason) {
    const struct {
        const char *name;
        std::string path;
        int error;
    } cases[] = {
        {"missing folder", (dir_ / "no" / "out.txt").string(), ENOENT},
        {"a folder", dir_.string(), EISDIR},
        {"empty name", "", ENOENT},
        {"a pipe nobody reads", (dir_ / "fifo").string(), ENXIO},
    };
    // The table holds only the pipe's path, so the pipe has to be made before the loop. A
    // non-blocking open for writing fails with ENXIO while nobody reads; a blocking one would wait
    // for a reader and hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = thrownBy<FileError>([&] { TextFileWriter file(c.path); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()),
                  "ファイル \"" + c.path + "\" を作成できません: " + std::strerror(c.error));
    }
}

TEST_F(TextFileWriterTest, CreateNewRefusesAnExistingFile) {
    const auto path = dir_ / "out.txt";
    std::ofstream(path) << "keep";
    EXPECT_THROW(TextFileWriter(path.string(), TextFileWriter::Mode::CreateNew), FileError);
    // The refused open must not have truncated the file either.
    EXPECT_EQ(contents(path), "keep");
}

TEST_F(TextFileWriterTest, AFullDiskIsReportedAtTheWrite) {
    TextFileWriter file("/dev/full");
    // Outside thrownBy, so an exception here would fail the test: the short line has to stay
    // buffered until close() flushes it to the device, where every write fails with ENOSPC.
    file.writeLine("data");
    const auto e = thrownBy<FileError>([&] { file.close(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->osError(), ENOSPC);
    EXPECT_EQ(std::string(e->what()),
              std::string("ファイル \"/dev/full\" に書き込めません: ") + std::strerror(ENOSPC));
}

using test_support::Call;
using test_support::FaultInjection;
using test_support::ScratchFolder;

TEST(TextFileWriterFaults, WritesEveryByteThroughShortAndInterruptedWrites) {
    const ScratchFolder folder;
    const std::string big(150'000, 'b'); // written straight, past the buffer
    FaultInjection faults;
    // The file is 7 + 150,000 + 6 bytes, so at 1,000 bytes a call it takes at least 151 successful
    // writes.
    faults.limitTransfer(1000);
    // Writes 1 to 3 pass, 4 and 5 are interrupted, and from 6 on they pass again.
    faults.fail(Call::Write, EINTR).after(3).times(2);
    faults.fail(Call::Open, EINTR).times(1);
    TextFileWriter file(folder.file("out.txt"));
    file.writeLine("first");
    file.write(big);
    file.writeLine("last");
    file.close();
    EXPECT_EQ(ScratchFolder::contents(folder.file("out.txt")), "first\r\n" + big + "last\r\n");
    EXPECT_EQ(faults.openDescriptors(), 0U);
}

TEST(TextFileWriterFaults, EachFailureIsReportedWithTheFileAndItsDescriptorGoes) {
    const ScratchFolder folder;
    const std::string path = folder.file("out.txt");
    const auto message = [&](const char *action, int error) {
        return "ファイル \"" + path + "\" " + action + ": " + std::strerror(error);
    };
    // `arrange` sets the rules before the file is opened and `use` then works on the open writer.
    // Where `use` is empty the constructor itself must throw. Both are plain function pointers, so
    // their lambdas cannot capture anything.
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
        void (*use)(TextFileWriter &);
        int error;
        std::string message;
    } cases[] = {
        {"the descriptor's mode cannot be read", [](FaultInjection &f) { f.fail(Call::Fcntl, EBADF); },
         [](TextFileWriter &) {}, EBADF, message("を作成できません", EBADF)},
        {"the descriptor cannot be made blocking",
         [](FaultInjection &f) { f.fail(Call::Fcntl, EINVAL).after(1); },
         [](TextFileWriter &) {}, EINVAL, message("を作成できません", EINVAL)},
        {"a full disk at the close", [](FaultInjection &f) { f.fail(Call::Write, ENOSPC); },
         [](TextFileWriter &w) {
             // The failed flush inside close() is reported as a write error, not as a failure to
             // close.
             w.writeLine("data");
             w.close();
         },
         ENOSPC, message("に書き込めません", ENOSPC)},
        {"a full disk at a large write", [](FaultInjection &f) { f.fail(Call::Write, ENOSPC); },
         [](TextFileWriter &w) { w.write(std::string(100'000, 'x')); }, ENOSPC,
         message("に書き込めません", ENOSPC)},
        {"fsync fails", [](FaultInjection &f) { f.fail(Call::Fsync, EIO); },
         [](TextFileWriter &w) {
             w.writeLine("data");
             w.sync();
         },
         EIO, message("に書き込めません", EIO)},
        {"close fails", [](FaultInjection &f) { f.fail(Call::Close, EIO); },
         [](TextFileWriter &w) {
             w.writeLine("data");
             w.close();
         },
         EIO, message("を閉じられません", EIO)},
        {"a write after the close", [](FaultInjection &) {},
         [](TextFileWriter &w) {
             // No rule is set for this case: the error comes from using a writer that is already
             // closed.
             w.close();
             w.write("late");
         },
         EBADF, message("に書き込めません", EBADF)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaultInjection faults;
        c.arrange(faults);
        // The writer lives inside the lambda, so it is gone before the descriptors are counted.
        // When the constructor throws, no destructor runs, and the constructor has to release the
        // descriptor itself.
        const auto e = thrownBy<FileError>([&] {
            TextFileWriter file(path);
            c.use(file);
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()), c.message);
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

TEST(TextFileWriterFaults, AnInterruptedCloseHasClosedTheFile) {
    const ScratchFolder folder;
    FaultInjection faults;
    // Without times() the rule fails every close, so a retry would show up in the count below.
    faults.fail(Call::Close, EINTR);
    TextFileWriter file(folder.file("out.txt"));
    file.writeLine("data");
    file.close(); // Linux has released the descriptor: nothing to retry, nothing to report
    file.close(); // and a second close does nothing
    EXPECT_EQ(ScratchFolder::contents(folder.file("out.txt")), "data\r\n");
    // Failed calls count too, so 1 means that neither a retry nor the second close() reached the
    // system.
    EXPECT_EQ(faults.count(Call::Close), 1);
}

TEST(TextFileWriterFaults, TheDestructorSwallowsAFailedFlushAndStillCloses) {
    const ScratchFolder folder;
    FaultInjection faults;
    // The flush in the destructor meets this error. An exception leaving a destructor would end
    // the program, so reaching the check below shows that it was swallowed.
    faults.fail(Call::Write, EIO);
    {
        TextFileWriter file(folder.file("out.txt"));
        file.writeLine("lost");
    }
    EXPECT_EQ(faults.openDescriptors(), 0U);
}

TEST(ReplaceTextFile, EachFailureLeavesTheOldFileAndNamesIt) {
    const ScratchFolder folder;
    const std::string path = folder.file("report.txt");
    const auto message = [&](const char *action, int error) {
        return "ファイル \"" + path + "\" " + action + ": " + std::strerror(error);
    };
    // Messages name the target path even when the temporary file is what failed. The rule on
    // ".rmanova-" does not match the scratch folder, whose name begins without the dot.
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
        int error;
        std::string message;
    } cases[] = {
        {"the temporary file cannot be created",
         [](FaultInjection &f) { f.fail(Call::Open, EACCES).onPath(".rmanova-"); }, EACCES,
         message("を作成できません", EACCES)},
        {"a full disk", [](FaultInjection &f) { f.fail(Call::Write, ENOSPC); }, ENOSPC,
         message("に書き込めません", ENOSPC)},
        {"a full disk half way",
         [](FaultInjection &f) {
             // The new text is 2,000 lines of 55 bytes, 110,000 in all. Three writes move at most
             // 12,288 of them before the fourth fails, so the failure comes with the text partly
             // written.
             f.limitTransfer(4096);
             f.fail(Call::Write, ENOSPC).after(3);
         },
         ENOSPC, message("に書き込めません", ENOSPC)},
        {"fsync fails", [](FaultInjection &f) { f.fail(Call::Fsync, EIO).times(1); }, EIO,
         message("に書き込めません", EIO)},
        {"close fails", [](FaultInjection &f) { f.fail(Call::Close, EIO).times(1); }, EIO,
         message("を閉じられません", EIO)},
        {"the rename fails", [](FaultInjection &f) { f.fail(Call::Rename, EXDEV); }, EXDEV,
         message("に書き込めません", EXDEV)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each case, so that one case that did replace the file cannot spoil the
        // next.
        folder.write("report.txt", "old");
        FaultInjection faults;
        c.arrange(faults);
        const auto e = thrownBy<FileError>([&] {
            replaceTextFile(path, [](TextFileWriter &file) {
                for (int i = 0; i < 2000; ++i) {
                    file.writeLine("a line of the new text, written in full or not at all");
                }
            });
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()), c.message);
        EXPECT_EQ(ScratchFolder::contents(path), "old");
        // A single name left means the temporary file was removed as well.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"report.txt"});
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

} // namespace
} // namespace rmanova
