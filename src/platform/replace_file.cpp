#include "platform/replace_file.h"

#include "platform/file_error.h"
#include "platform/system_calls.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rmanova {
namespace {

using file_words::kCannotCreate;
using file_words::kCannotWrite;
constexpr int kTempNameAttempts = 100;

// Where the new file goes and what it inherits from the file it replaces.
struct Target {
    std::string path; // symbolic links resolved
    std::optional<struct stat> existing;
};

Target resolveTarget(const std::string &path) {
    if (path.empty()) {
        throwFileError(path, kCannotCreate, ENOENT);
    }
    Target target{path, std::nullopt};
    struct stat info {};
    if (systemCalls().lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            throwFileError(path, kCannotCreate, errno);
        }
        return target; // a new file; a missing folder shows when the temporary file is created
    }
    if (S_ISLNK(info.st_mode)) {
        std::array<char, PATH_MAX> resolved{};
        if (::realpath(path.c_str(), resolved.data()) == nullptr ||
            ::stat(resolved.data(), &info) != 0) {
            throwFileError(path, kCannotCreate, errno);
        }
        target.path = resolved.data();
    }
    if (S_ISDIR(info.st_mode)) {
        throwFileError(path, kCannotCreate, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) { // renaming over a device or a pipe would replace the node
        throw FileError(fileErrorMessage(path, kCannotCreate, file_words::kNotARegularFile),
                        EINVAL);
    }
    if (systemCalls().access(target.path.c_str(), W_OK) !=
        0) { // the rename alone would not ask the file
        throwFileError(path, kCannotWrite, errno);
    }
    target.existing = info;
    return target;
}

std::string folderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporaryName(const std::string &folder) {
    static std::mt19937_64 random{std::random_device{}()};
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string name = folder == "/" ? "/" : folder + "/";
    name += ".rmanova-";
    std::uint64_t bits = random();
    for (int i = 0; i < 12; ++i, bits >>= 4) {
        name += kDigits[bits & 0xF];
    }
    name += ".tmp";
    return name;
}

// Removes the temporary file unless the rename took it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            systemCalls().unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const std::string &path() const { return path_; }
    void release() { path_.clear(); }

private:
    std::string path_;
};

// Flushes a file's metadata; a failure shows again at the rename or is harmless.
void syncFile(const std::string &file) {
    const int fd = systemCalls().open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        systemCalls().fsync(fd);
        systemCalls().close(fd);
    }
}

void syncFolder(const std::string &folder) {
    const int fd = systemCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        // the rename is done: a failure here cannot be undone or usefully reported
        systemCalls().fsync(fd);
        systemCalls().close(fd);
    }
}

} // namespace

void replaceFile(const std::string &path,
                 const std::function<void(const std::string &temporaryPath)> &create) {
    const Target target = resolveTarget(path);
    const std::string folder = folderOf(target.path);

    std::optional<TemporaryFile> temporary;
    for (int attempt = 0; !temporary; ++attempt) {
        std::string name = temporaryName(folder);
        try {
            create(name);
            temporary.emplace(std::move(name)); // ours: removed on every path from here
        } catch (const FileError &e) {
            if (e.osError() == EEXIST && attempt + 1 < kTempNameAttempts) {
                continue; // somebody else's file: leave it and try another name
            }
            if (e.osError() != EEXIST) {
                systemCalls().unlink(name.c_str()); // whatever part of ours was written
            }
            // it names the temporary file; say which file it was for
            throwFileError(path, e.action() != nullptr ? *e.action() : kCannotWrite, e.osError());
        } catch (...) {
            systemCalls().unlink(name.c_str());
            throw;
        }
    }

    if (target.existing) {
        const struct stat &old = *target.existing;
        // Owner first: changing it may clear mode bits. Only the owner's own user (or root)
        // may give the file away; otherwise it stays the saver's, as when created.
        if (systemCalls().chown(temporary->path().c_str(), old.st_uid, old.st_gid) != 0 &&
            systemCalls().chown(temporary->path().c_str(), static_cast<uid_t>(-1), old.st_gid) !=
                0) {
            // keep the saver's owner and group
        }
        if (systemCalls().chmod(temporary->path().c_str(), old.st_mode & 0777) != 0) {
            throwFileError(path, kCannotWrite, errno);
        }
        syncFile(temporary->path()); // the new owner and mode reach the disk before the rename
    }
    if (systemCalls().rename(temporary->path().c_str(), target.path.c_str()) != 0) {
        throwFileError(path, kCannotWrite, errno);
    }
    temporary->release();
    syncFolder(folder);
}

} // namespace rmanova
