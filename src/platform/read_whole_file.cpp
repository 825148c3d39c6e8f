/*
 * Reads a regular file into one memory block, refusing folders, other non-regular files and files
 * over a byte limit. The size from fstat only sets the first block's capacity; the read loop
 * decides the real size by reading until the end of the file. FileBytes owns the block and passes
 * it on by move, while the loop counts the bytes and records them with setSize before growing or
 * returning.
 */
#include "platform/read_whole_file.h"

#include "platform/file_descriptor.h"
#include "platform/file_error.h"
#include "platform/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace rmanova {
namespace {

using file_words::kCannotOpen;
using file_words::kCannotRead;

// For refusals decided here rather than by a failed call: osError is picked by the caller, not
// taken from errno.
[[noreturn]] void refuse(const std::string &path, const Word &action, const Message &reason,
                         int osError) {
    throw FileError(fileErrorMessage(path, action, reason), osError);
}

[[noreturn]] void tooLarge(const std::string &path, std::size_t size, std::size_t maxBytes) {
    refuse(path, kCannotRead,
           fillIn(file_words::kFileTooLarge, {std::to_string(size), std::to_string(maxBytes)}),
           EFBIG);
}

} // namespace

FileBytes::FileBytes(std::size_t capacity)
    : data_(LargeBlockAllocator<char>().allocate(capacity)), capacity_(capacity) {}

FileBytes::~FileBytes() { release(); }

FileBytes::FileBytes(FileBytes &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBytes &FileBytes::operator=(FileBytes &&other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

// Needs capacity_ as it was at allocation, so the move assignment calls this before overwriting
// it.
void FileBytes::release() noexcept {
    if (data_ != nullptr) {
        LargeBlockAllocator<char>().deallocate(data_, capacity_);
        data_ = nullptr;
    }
}

// Copies only size_ bytes, so setSize must come first, and capacity must not be below size_. The
// old block is freed by the move assignment, after the copy.
void FileBytes::grow(std::size_t capacity) {
    FileBytes bigger(capacity);
    std::copy(data_, data_ + size_, bigger.data_);
    bigger.size_ = size_;
    *this = std::move(bigger);
}

FileBytes readWholeFile(const std::string &path, std::size_t maxBytes, const Progress &progress) {
    int fd;
    do { // O_NONBLOCK: opening a pipe with no writer must not wait; it is refused below
        fd = systemCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throwFileError(path, kCannotOpen, errno);
    }
    const FileDescriptor file(fd);

    struct stat info {};
    if (systemCalls().fstat(fd, &info) != 0) {
        throwFileError(path, kCannotRead, errno);
    }
    // Opening a folder read-only succeeds, so it has to be caught here.
    if (S_ISDIR(info.st_mode)) {
        throwFileError(path, kCannotOpen, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(path, kCannotOpen, file_words::kNotARegularFile, EINVAL);
    }
    const auto announced = static_cast<std::size_t>(info.st_size);
    if (announced > maxBytes) {
        tooLarge(path, announced, maxBytes);
    }

    // One read normally does it (a piece at a time while progress is told); the loop covers
    // short reads and a file that changed size since fstat (one byte more than allowed is
    // enough to know it is too large).
    const std::size_t readLimit =
        progress ? kProgressReadBytes : std::numeric_limits<std::size_t>::max();
    const auto size = static_cast<double>(std::max<std::size_t>(announced, 1)); // for the share
    // The spare byte lets the end show without growing: a 10-byte file gets 11, one read takes 10
    // and the next returns 0.
    FileBytes bytes(announced + 1);
    std::size_t done = 0;
    for (;;) {
        // A read into a full block would ask for 0 bytes and return 0, which looks like the end of
        // the file.
        if (done == bytes.capacity()) {
            if (bytes.capacity() > maxBytes) {
                tooLarge(path, bytes.capacity(), maxBytes);
            }
            bytes.setSize(done);
            // With maxBytes 100 and 10 bytes announced, capacities run 11, 22, 44, 88, 101;
            // filling 101 proves the file too large.
            bytes.grow(std::min(maxBytes + 1, bytes.capacity() * 2));
        }
        const ssize_t n = systemCalls().read(fd, bytes.data() + done,
                                             std::min(bytes.capacity() - done, readLimit));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError(path, kCannotRead, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
        // A file that grew since fstat would give a share above 1, hence the cap.
        reportProgress(progress, std::min(1.0, static_cast<double>(done) / size));
    }
    bytes.setSize(done);
    return bytes;
}

} // namespace rmanova
