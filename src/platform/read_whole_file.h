// Reading a whole file into memory with one read where the file allows it.
#pragma once

#include "platform/large_block_allocator.h"
#include "platform/progress.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rmanova {

/// The bytes of a file, held in one block that is not cleared before the file is read into
/// it (a large file would otherwise be written twice).
class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(std::size_t capacity);
    ~FileBytes();
    FileBytes(FileBytes &&other) noexcept;
    FileBytes &operator=(FileBytes &&other) noexcept;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    char *data() { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    /// Sets the size to `size` <= capacity().
    void setSize(std::size_t size) { size_ = size; }
    /// A block of `capacity` bytes holding the same bytes.
    void grow(std::size_t capacity);

    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }

private:
    void release() noexcept;

    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// The bytes of the regular file at `path`. The file is opened, read and closed before this
/// returns, on every path. Throws FileError naming `path` and the reason when the file cannot
/// be opened or read, is a folder or anything else but a regular file (a pipe or a device could
/// block or never end), or holds more than `maxBytes` bytes. With a `progress`, the file is read
/// kProgressReadBytes at a time and `progress` told the share read after each piece; it throws
/// Cancelled (the file closed) when that answers false.
FileBytes readWholeFile(const std::string &path, std::size_t maxBytes,
                        const Progress &progress = {});

/// The most bytes one read takes while a progress is told.
inline constexpr std::size_t kProgressReadBytes = std::size_t{16} << 20;

} // namespace rmanova
