#include "platform/system_calls.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace rmanova {

// open and fcntl take their last argument through "...": wrapped to fixed types here.
const SystemCalls kSystemCalls = {
    [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::read,
    ::write,
    ::fstat,
    [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    ::fsync,
    ::close,
    ::lstat,
    ::access,
    ::chown,
    ::chmod,
    ::rename,
    ::unlink,
    ::iconv_open,
};

namespace detail {
const SystemCalls *currentSystemCalls = &kSystemCalls;
} // namespace detail

const SystemCalls *replaceSystemCallsForTesting(const SystemCalls *calls) {
    const SystemCalls *previous = detail::currentSystemCalls;
    detail::currentSystemCalls = calls;
    return previous;
}

} // namespace rmanova
