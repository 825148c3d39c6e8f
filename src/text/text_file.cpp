#include "text/text_file.h"

#include "platform/file_descriptor.h"
#include "platform/replace_file.h"
#include "platform/system_calls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rmanova {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

TextFileWriter::TextFileWriter(std::string path, Mode mode) : path_(std::move(path)) {
    // O_NONBLOCK only for the open itself: a FIFO nobody reads then fails at once (ENXIO)
    // instead of hanging the window; regular files are not affected by it.
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (mode == Mode::CreateNew ? O_EXCL : O_TRUNC);
    do {
        fd_ = systemCalls().open(path_.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        throwFileError(path_, file_words::kCannotCreate, errno);
    }
    const int status = systemCalls().fcntl(fd_, F_GETFL, 0);
    if (status < 0 || systemCalls().fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) < 0) {
        const int error = errno;
        systemCalls().close(fd_);
        fd_ = -1;
        throwFileError(path_, file_words::kCannotCreate, error);
    }
    buffer_.reserve(kBufferBytes);
}

TextFileWriter::~TextFileWriter() {
    if (fd_ >= 0) {
        try {
            flush();
        } catch (const FileError &) {
            // The owner is already unwinding from a failure or chose not to close();
            // the file is released all the same.
        }
        systemCalls().close(fd_);
    }
}

void TextFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) {
        throwFileError(path_, file_words::kCannotWrite, EBADF);
    }
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        flush();
    }
    if (bytes.size() >= kBufferBytes) {
        writeAll(bytes); // straight from the caller's bytes, without a copy
    } else {
        buffer_.append(bytes);
    }
}

void TextFileWriter::writeLine(std::string_view bytes) {
    write(bytes);
    write(kLineEnd);
}

void TextFileWriter::writeAll(std::string_view bytes) {
    if (const int error = writeFully(fd_, bytes); error != 0) {
        throwFileError(path_, file_words::kCannotWrite, error);
    }
}

void TextFileWriter::flush() {
    try {
        writeAll(buffer_);
    } catch (const FileError &) {
        buffer_.clear(); // not offered again
        throw;
    }
    buffer_.clear();
}

void TextFileWriter::sync() {
    flush();
    if (systemCalls().fsync(fd_) != 0) {
        throwFileError(path_, file_words::kCannotWrite, errno);
    }
}

void TextFileWriter::close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    try {
        flush();
    } catch (...) {
        fd_ = -1;
        systemCalls().close(fd);
        throw;
    }
    fd_ = -1;
    if (systemCalls().close(fd) != 0 && errno != EINTR) {
        throwFileError(path_, file_words::kCannotClose, errno);
    }
}

void replaceTextFile(const std::string &path, const std::function<void(TextFileWriter &)> &write) {
    replaceFile(path, [&write](const std::string &temporaryPath) {
        TextFileWriter file(temporaryPath, TextFileWriter::Mode::CreateNew);
        write(file);
        file.sync();
        file.close();
    });
}

} // namespace rmanova
