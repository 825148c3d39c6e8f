// The operating-system calls of the file helpers (platform/ and text/) and the opening of a
// character converter, made through one table so that tests can make any of them fail, come up
// short or be interrupted, and check what the helpers then report and keep
// (tests/support/fault_injection.h). The program never changes the table: it holds the
// system's own calls unless a test installs another, which it does only while no helper runs.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace rmanova {

struct SystemCalls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void *buffer, std::size_t count);
    ssize_t (*write)(int fd, const void *buffer, std::size_t count);
    int (*fstat)(int fd, struct stat *info);
    int (*fcntl)(int fd, int command, int argument);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*lstat)(const char *path, struct stat *info);
    int (*access)(const char *path, int mode);
    int (*chown)(const char *path, uid_t owner, gid_t group);
    int (*chmod)(const char *path, mode_t mode);
    int (*rename)(const char *from, const char *to);
    int (*unlink)(const char *path);
    iconv_t (*iconvOpen)(const char *to, const char *from); ///< (iconv_t)-1 and errno on failure
};

/// The system's own calls.
extern const SystemCalls kSystemCalls;

namespace detail {
extern const SystemCalls *currentSystemCalls;
} // namespace detail

/// The table the file helpers call through.
inline const SystemCalls &systemCalls() { return *detail::currentSystemCalls; }

/// For tests only: makes the helpers call through `calls` (which must outlive its use) and
/// returns the table used until now, to be put back with another call.
const SystemCalls *replaceSystemCallsForTesting(const SystemCalls *calls);

} // namespace rmanova
