// An owned descriptor and writing all of a text to one, whatever each write manages.
#include "platform/file_descriptor.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace rmanova {
namespace {

using test_support::Call;
using test_support::FaultInjection;
using test_support::ScratchFolder;

// Two descriptors go out of scope but only one close is expected, because -1 owns nothing. The
// inner block ends first so that both destructors have run before the counts are read.
TEST(FileDescriptor, ClosesWhatItOwnsAndNothingElse) {
    const ScratchFolder folder;
    const std::string path = folder.write("file", "x");
    FaultInjection faults;
    {
        const FileDescriptor owned(systemCalls().open(path.c_str(), O_RDONLY, 0));
        EXPECT_GE(owned.get(), 0);
        const FileDescriptor none(-1); // a failed open: nothing to close
    }
    EXPECT_EQ(faults.count(Call::Close), 1);
    EXPECT_EQ(faults.openDescriptors(), 0U);
}

TEST(WriteFully, WritesEveryByteAndReportsTheFailureThatStopsIt) {
    const ScratchFolder folder;
    std::string text(100'000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pattern repeats every 251 bytes, which divides neither 997 nor 10,000, so a piece
        // lost or written twice shifts everything after it and the comparison fails.
        text[i] = static_cast<char>(i % 251);
    }
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
        int error; // 0: all written
    } cases[] = {
        {"short writes", [](FaultInjection &f) { f.limitTransfer(997); }, 0},
        {"interrupted writes",
         [](FaultInjection &f) {
             f.limitTransfer(10'000);
             // The first write passes, the next four are interrupted, and writing must then go on
             // from byte 10,000 without reporting EINTR.
             f.fail(Call::Write, EINTR).after(1).times(4);
         },
         0},
        {"a full disk half way",
         [](FaultInjection &f) {
             f.limitTransfer(10'000);
             // Three writes of 10,000 bytes pass and the fourth fails, which leaves exactly 30,000
             // of the 100,000 bytes in the file.
             f.fail(Call::Write, ENOSPC).after(3);
         },
         ENOSPC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        FaultInjection faults;
        c.arrange(faults);
        {
            // The descriptor lives in its own block, so the file is closed before its contents are
            // read back.
            const FileDescriptor file(
                systemCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
            // The error number is the return value, with 0 for success; nothing is expected to be
            // thrown.
            EXPECT_EQ(writeFully(file.get(), text), c.error);
        }
        const std::string written = ScratchFolder::contents(path);
        if (c.error == 0) {
            EXPECT_EQ(written, text);
        } else {
            EXPECT_EQ(written, text.substr(0, 30'000)); // what got there before the failure
        }
    }
}

} // namespace
} // namespace rmanova
