#include "cli/command_line.h"
#include "cli/commands.h"
#include "platform/file_descriptor.h"
#include "platform/file_error.h"

#include <cstring>
#include <unistd.h>

namespace rmanova {

void writeStandardOutput(const std::string &bytes) {
    // Straight to the descriptor, so that a full disk, a closed descriptor or a reader that
    // went away (SIGPIPE is ignored while the command line runs) is seen here.
    if (const int error = writeFully(STDOUT_FILENO, bytes); error != 0) {
        static constexpr Word kCannotWrite{"標準出力に書き込めません: %1",
                                           "cannot write to standard output: %1"};
        throw CommandFailure(kExitOutputFailed, fillIn(kCannotWrite, {osReason(error)}));
    }
}

} // namespace rmanova
