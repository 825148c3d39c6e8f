// Running the rmanova executable as a user's shell would, with its output captured.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rmanova::test_support {

struct ProgramRun {
    int exitCode = -1; ///< -1 when the program was killed by a signal
    std::string out;
    std::string err;
};

enum class Stdout { Captured, DevFull, Closed };

/// Runs the executable with `arguments` in `directory`, an environment of only PATH, `locale`
/// as LC_ALL and the NAME=value entries of `environment` (so no DISPLAY and no QT_QPA_PLATFORM
/// unless given), standard input from /dev/null, and a limit of 60 seconds after which it is
/// killed. A `memoryLimit` above 0 caps the program's address space at that many bytes.
ProgramRun runProgram(const std::vector<std::string> &arguments, const std::string &directory,
                      Stdout out = Stdout::Captured, const std::string &locale = "C.UTF-8",
                      const std::vector<std::string> &environment = {},
                      std::size_t memoryLimit = 0);

} // namespace rmanova::test_support
