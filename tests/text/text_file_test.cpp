#include "text/text_file.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace rmanova {
namespace {

using test_support::thrownBy;

namespace fs = std::filesystem;

class TextFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("rmanova-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    file.writeLine("\x83\x66\x81\x5B\x83\x5E");
    file.write("a");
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
    EXPECT_EQ(contents(path), "keep");
}

TEST_F(TextFileWriterTest, AFullDiskIsReportedAtTheWrite) {
    TextFileWriter file("/dev/full");
    file.writeLine("data");
    const auto e = thrownBy<FileError>([&] { file.close(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->osError(), ENOSPC);
    EXPECT_EQ(std::string(e->what()),
              std::string("ファイル \"/dev/full\" に書き込めません: ") + std::strerror(ENOSPC));
}

} // namespace
} // namespace rmanova
