// An open file descriptor owned by an object: closed when the owner goes, on every path; and
// writing all of a text to a descriptor.
#pragma once

#include "platform/system_calls.h"

#include <cerrno>
#include <string_view>

namespace rmanova {

/// Owns a descriptor open for reading and closes it on destruction. For a file only read
/// there is nothing to learn from close(), so its result is not looked at; a file written to
/// needs its close checked (TextFileWriter::close).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            systemCalls().close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

/// Writes all of `bytes` to `fd`, going on after a partial or interrupted write. Returns 0, or
/// the errno of the write that failed.
inline int writeFully(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = systemCalls().write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace rmanova
