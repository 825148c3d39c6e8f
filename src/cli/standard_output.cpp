#include "cli/command_line.h"
#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace rmanova {

void writeStandardOutput(const std::string &bytes) {
    // Straight to the descriptor, so that a full disk, a closed descriptor or a reader that
    // went away (SIGPIPE is ignored while the command line runs) is seen here.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CommandFailure(kExitOutputFailed,
                                 std::string("標準出力に書き込めません: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace rmanova
