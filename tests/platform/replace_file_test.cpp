// Replacing a file: at every failure the old file stays as it was, no temporary file is left
// and the message names the file the user chose.
#include "platform/file_error.h"
#include "platform/replace_file.h"
#include "platform/system_calls.h"
#include "support/expect_throw.h"
#include "support/fault_injection.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace rmanova {
namespace {

using test_support::Call;
using test_support::FaultInjection;
using test_support::ScratchFolder;
using test_support::thrownBy;

// The create step as replaceFile's contract asks for it: the file only if nothing is there,
// all of `bytes`, flushed and closed, a FileError naming the temporary file on any failure.
std::function<void(const std::string &)> creating(const std::string &bytes) {
    // The bytes are copied into the closure because callers pass literals: the std::string made
    // from one ends with the calling expression, while the returned function may be kept longer.
    return [bytes](const std::string &temporary) {
        const SystemCalls &os = systemCalls();
        // The calls go through systemCalls() so that injected faults reach this step too. O_EXCL
        // turns a taken name into EEXIST, the error on which replaceFile tries another name. 0666
        // is only a starting mode, cut by the umask.
        const int fd = os.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            throwFileError(temporary, "を作成できません", errno);
        }
        // A short write counts as a failure as well, and fsync runs only once all the bytes were
        // accepted.
        if (os.write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            os.fsync(fd) != 0) {
            // The close below may change errno, so the reason is kept first.
            const int error = errno;
            os.close(fd);
            throwFileError(temporary, "に書き込めません", error);
        }
        // Close can report a late write error, so its result decides whether the file counts as
        // written. The descriptor is not closed a second time after a failure.
        if (os.close(fd) != 0) {
            throwFileError(temporary, "を閉じられません", errno);
        }
    };
}

mode_t modeOf(const std::string &path) {
    // Zeroed, so that a failed stat gives mode 0, which matches none of the modes the tests
    // expect.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Only the permission bits are kept; the file type and the set-id and sticky bits are dropped.
    // For a regular file with mode 0640, st_mode is 0100640 and the result 0640.
    return info.st_mode & 0777;
}

TEST(ReplaceFile, ReplacesTheFileAndKeepsItsPermissions) {
    const ScratchFolder folder;
    const std::string target = folder.write("target.txt", "old");
    // With the usual umask of 022 a new file would get 0644, so 0640 afterwards shows that the
    // mode was taken from the old file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    replaceFile(target, creating("new"));
    EXPECT_EQ(ScratchFolder::contents(target), "new");
    EXPECT_EQ(modeOf(target), 0640U);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});

    const std::string fresh = folder.file("fresh.txt"); // a new file needs no old one
    replaceFile(fresh, creating("first"));
    EXPECT_EQ(ScratchFolder::contents(fresh), "first");
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    const ScratchFolder folder;
    const std::string target = folder.file("target.txt");
    // The expected text names the target even where the fault strikes the temporary file, whose
    // name the user never chose.
    const auto message = [&](const char *action, const char *reason) {
        return "ファイル \"" + target + "\" " + action + ": " + reason;
    };
    // The failing call decides the action in the message: lstat and open give "を作成できません", close
    // gives "を閉じられません", and access, write, fsync, chmod and rename give "に書き込めません". In the last
    // case each attempt at a temporary name meets EEXIST, so the test ends only because
    // replaceFile limits its attempts.
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
        int error;
        std::string message;
    } cases[] = {
        {"the target cannot be looked at", [](FaultInjection &f) { f.fail(Call::Lstat, EACCES); },
         EACCES, message("を作成できません", std::strerror(EACCES))},
        {"the target may not be written", [](FaultInjection &f) { f.fail(Call::Access, EROFS); },
         EROFS, message("に書き込めません", std::strerror(EROFS))},
        {"the temporary file cannot be created",
         [](FaultInjection &f) { f.fail(Call::Open, EACCES).onPath(".rmanova-"); }, EACCES,
         message("を作成できません", std::strerror(EACCES))},
        {"the disk is full", [](FaultInjection &f) { f.fail(Call::Write, ENOSPC); }, ENOSPC,
         message("に書き込めません", std::strerror(ENOSPC))},
        {"fsync fails", [](FaultInjection &f) { f.fail(Call::Fsync, EIO).times(1); }, EIO,
         message("に書き込めません", std::strerror(EIO))},
        {"close fails", [](FaultInjection &f) { f.fail(Call::Close, EIO).times(1); }, EIO,
         message("を閉じられません", std::strerror(EIO))},
        {"the permissions cannot be given", [](FaultInjection &f) { f.fail(Call::Chmod, EPERM); },
         EPERM, message("に書き込めません", std::strerror(EPERM))},
        {"the rename fails", [](FaultInjection &f) { f.fail(Call::Rename, EIO); }, EIO,
         message("に書き込めません", std::strerror(EIO))},
        {"every temporary name is taken",
         [](FaultInjection &f) { f.fail(Call::Open, EEXIST).onPath(".rmanova-"); }, EEXIST,
         message("を作成できません", std::strerror(EEXIST))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same contents and mode, whatever the one before did. Both are
        // set before the FaultInjection exists, so the preparation does not meet the faults.
        folder.write("target.txt", "old");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        FaultInjection faults;
        c.arrange(faults);
        const auto e = thrownBy<FileError>([&] { replaceFile(target, creating("new")); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->osError(), c.error);
        EXPECT_EQ(std::string(e->what()), c.message);
        EXPECT_EQ(ScratchFolder::contents(target), "old");
        EXPECT_EQ(modeOf(target), 0640U);
        // The list must hold the target alone: a temporary file left behind would appear here
        // under its ".rmanova-" name.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

TEST(ReplaceFile, TriesAnotherNameWhileATemporaryNameIsTaken) {
    const ScratchFolder folder;
    const std::string target = folder.write("target.txt", "old");
    // The faults below are tied to ".rmanova-" paths, so opening anything else does not use up one
    // of the three.
    FaultInjection faults;
    // As if three other files had the names drawn first: they are neither used nor removed.
    faults.fail(Call::Open, EEXIST).times(3).onPath(".rmanova-");
    replaceFile(target, creating("new"));
    EXPECT_EQ(ScratchFolder::contents(target), "new");
    // The three refused opens created nothing and the fourth file was renamed to the target, so an
    // unlink here could only have hit a file belonging to someone else.
    EXPECT_EQ(faults.count(Call::Unlink), 0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});
}

TEST(ReplaceFile, FailuresAfterTheRenameOrOfTheOwnerAreNoFailure) {
    const ScratchFolder folder;
    // The counts follow the order of the calls. The first open creates the temporary file, the
    // second is for flushing its metadata and the third opens the folder; fsync runs in the same
    // order, so after(2) reaches the folder. The first chown tries owner and group together, so
    // times(1) leaves the attempt with the group alone to succeed. An open or fsync added to
    // replaceFile or creating() would shift these numbers.
    const struct {
        const char *name;
        void (*arrange)(FaultInjection &);
    } cases[] = {
        // A user may not give a file to another user: the saver keeps it.
        {"the owner cannot be kept, the group can",
         [](FaultInjection &f) { f.fail(Call::Chown, EPERM).times(1); }},
        {"neither owner nor group can be kept",
         [](FaultInjection &f) { f.fail(Call::Chown, EPERM); }},
        {"the metadata cannot be flushed",
         [](FaultInjection &f) { f.fail(Call::Open, EACCES).after(1).times(1); }},
        {"the folder cannot be opened",
         [](FaultInjection &f) { f.fail(Call::Open, EACCES).after(2); }},
        {"the folder cannot be flushed",
         [](FaultInjection &f) { f.fail(Call::Fsync, EIO).after(2); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder.write("target.txt", "old");
        // 0604 gives the group less than others, which the usual umasks do not produce from 0666,
        // so finding it afterwards shows that the mode was kept even when the owner was not.
        ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        FaultInjection faults;
        c.arrange(faults);
        // An exception here would fail the test. Once the rename is done the new contents are in
        // place, and an error would wrongly tell the user that the old file is still there.
        replaceFile(target, creating("new"));
        EXPECT_EQ(ScratchFolder::contents(target), "new");
        EXPECT_EQ(modeOf(target), 0604U);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});
        EXPECT_EQ(faults.openDescriptors(), 0U);
    }
}

TEST(ReplaceFile, RefusesWhatItMustNotReplaceBeforeCreatingAnything) {
    const ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // The link itself exists but its target does not, so lstat on the link succeeds and only
    // following it gives ENOENT.
    ASSERT_EQ(::symlink("nowhere", folder.file("dangling").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.file("sub").c_str(), 0700), 0);
    const struct {
        const char *name;
        std::string path;
        std::string message;
    } cases[] = {
        {"an empty name", "",
         "ファイル \"\" を作成できません: " + std::string(std::strerror(ENOENT))},
        {"a folder", folder.file("sub"),
         "ファイル \"" + folder.file("sub") + "\" を作成できません: " + std::strerror(EISDIR)},
        {"a pipe", folder.file("fifo"),
         "ファイル \"" + folder.file("fifo") + "\" を作成できません: 通常のファイルではありません"},
        {"a link to nothing", folder.file("dangling"),
         "ファイル \"" + folder.file("dangling") + "\" を作成できません: " + std::strerror(ENOENT)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set by the create step, so it stays false only if replaceFile refuses the path before
        // calling that step.
        bool created = false;
        EXPECT_THROW_MSG(replaceFile(c.path, [&](const std::string &) { created = true; }),
                         FileError, c.message);
        EXPECT_FALSE(created);
    }
    // The expected names are in alphabetical order, not in the order of creation. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dangling", "fifo", "sub"}));
}

TEST(ReplaceFile, AnotherFailureOfTheCreateStepPassesThroughAndItsFileGoes) {
    const ScratchFolder folder;
    const std::string target = folder.write("target.txt", "old");
    // The temporary file is complete and closed when the step throws, so replaceFile has a real
    // file to remove, and it must let the exception out with its own type instead of turning it
    // into a FileError.
    EXPECT_THROW_MSG(replaceFile(target,
                                 [](const std::string &temporary) {
                                     creating("half")(temporary);
                                     throw std::runtime_error("stopped");
                                 }),
                     std::runtime_error, "stopped");
    EXPECT_EQ(ScratchFolder::contents(target), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});
}

TEST(ReplaceFile, AFileErrorOfTheCreateStepNamesTheTargetWithItsAction) {
    const ScratchFolder folder;
    const std::string target = folder.write("target.txt", "old");
    // An empty action falls back to "に書き込めません"; one that is given is kept.
    const struct {
        const char *action; // as the create step's FileError gives it
        std::string message;
    } cases[] = {
        {"", "ファイル \"" + target + "\" に書き込めません: " + std::strerror(EIO)},
        {"を閉じられません", "ファイル \"" + target + "\" を閉じられません: " + std::strerror(EIO)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_THROW_MSG(replaceFile(target,
                                     [&](const std::string &temporary) {
                                         creating("half")(temporary);
                                         // This text must not reach the user: only the error
                                         // number and the action are carried over, and the message
                                         // is built anew around the target's name.
                                         throw FileError("the create step's own words", EIO,
                                                         c.action);
                                     }),
                         FileError, c.message);
        EXPECT_EQ(ScratchFolder::contents(target), "old");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"target.txt"});
    }
}

// The create step's action is kept in English too, for the target's name.
TEST(ReplaceFile, TheCreateStepsActionSaysTheSameInEnglish) {
    const ScratchFolder folder;
    const std::string target = folder.write("target.txt", "old");
    try {
        replaceFile(target, [](const std::string &temporary) {
            creating("half")(temporary);
            // The action is given as a file_words constant, not as a Japanese string, so that the
            // English wording can follow it into the new message.
            throwFileError(temporary, file_words::kCannotClose, EIO);
        });
        ADD_FAILURE() << "replaced";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message().en, "Cannot close \"" + target + "\": Input/output error");
        // Addresses are compared: the rebuilt error has to point to the same constant, not to a
        // copy with equal words.
        EXPECT_EQ(e.action(), &file_words::kCannotClose);
    }
    EXPECT_EQ(ScratchFolder::contents(target), "old");
}

TEST(ReplaceFile, ARelativePathIsReplacedInTheCurrentFolder) {
    const ScratchFolder folder;
    folder.write("relative.txt", "old");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // The path has no folder part, so the place for the temporary file has to be worked out as the
    // current folder.
    replaceFile("relative.txt", creating("new"));
    // The current folder belongs to the whole process, so it is set back before the scratch folder
    // is removed and other tests run.
    std::filesystem::current_path(before);
    EXPECT_EQ(ScratchFolder::contents(folder.file("relative.txt")), "new");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"relative.txt"});
}

TEST(ReplaceFile, AFileInTheRootFolderGetsItsTemporaryFileThere) {
    // Nothing is created: the create step only says where it was asked to write.
    std::string asked;
    EXPECT_THROW_MSG(replaceFile("/rmanova-test-no-such-file",
                                 [&](const std::string &temporary) {
                                     asked = temporary;
                                     throw std::runtime_error("not written");
                                 }),
                     std::runtime_error, "not written");
    EXPECT_EQ(asked.rfind("/.rmanova-", 0), 0U) << asked; // "/" once, not "//"
    // The search starts at 1 to pass over the leading slash; finding no other shows that the name
    // lies directly in the root folder.
    EXPECT_EQ(asked.find('/', 1), std::string::npos) << asked;
}

TEST(ReplaceFile, ALinkStaysALinkToTheReplacedFile) {
    const ScratchFolder folder;
    const std::string real = folder.write("real.txt", "old");
    ASSERT_EQ(::symlink("real.txt", folder.file("link.txt").c_str()), 0);
    // The link's target is relative to the link's folder, not to the current one, and has to be
    // resolved from there. Renaming onto the link's own name would turn it into a regular file and
    // leave real.txt with "old".
    replaceFile(folder.file("link.txt"), creating("new"));
    EXPECT_EQ(ScratchFolder::contents(real), "new");
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(::lstat(folder.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

} // namespace
} // namespace rmanova
