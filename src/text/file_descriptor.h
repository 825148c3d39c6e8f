// An open file descriptor owned by an object: closed when the owner goes, on every path.
#pragma once

#include <unistd.h>

namespace rmanova {

/// Owns a descriptor open for reading and closes it on destruction. For a file only read
/// there is nothing to learn from close(), so its result is not looked at; a file written to
/// needs its close checked (TextFileWriter::close).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace rmanova
