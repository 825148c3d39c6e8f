/*
 * Starts the executable in a child process, with its output streams sent to files in the working
 * directory, and waits for it by polling against a deadline. Files rather than pipes mean that a
 * program with much output cannot block on a full pipe while the parent waits.
 */
#include "cli/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace rmanova::test_support {
namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

ProgramRun runProgram(const std::vector<std::string> &arguments, const std::string &directory,
                      Stdout out, const std::string &locale,
                      const std::vector<std::string> &environment, std::size_t memoryLimit) {
    namespace fs = std::filesystem;
    // The names are fixed, so two runs at the same time need different directories.
    const std::string outPath = (fs::path(directory) / ".stdout").string();
    const std::string errPath = (fs::path(directory) / ".stderr").string();

    std::vector<std::string> words{RMANOVA_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // argv points into the strings of words, which must not change from here until execve.
    for (std::string &w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/bin:/bin";
    std::string lcAll = "LC_ALL=" + locale;
    std::vector<std::string> variables = environment;
    std::vector<char *> envp{path.data(), lcAll.data()};
    for (std::string &v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) {
            // _exit skips the exit handlers and stream buffers that the child copied from the test
            // process.
            _exit(127);
        }
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        // Standard error first, so that its file cannot take the number of a closed stdout.
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
        if (out == Stdout::Closed) {
            close(1);
        } else {
            const int o = out == Stdout::DevFull
                              ? open("/dev/full", O_WRONLY)
                              : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
        }
        // Set in the child just before execve, so the limit binds the program and not the test
        // process.
        if (memoryLimit > 0) {
            const rlimit limit{memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. The caller then sees exit code 127.
        _exit(127);
    }

    ProgramRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so no zombie remains and status records the signal,
            // giving exit code -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out == Stdout::Captured ? slurp(outPath) : std::string();
    run.err = slurp(errPath);
    // Removing a file that was never created, as with a closed stdout, is not an error.
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

} // namespace rmanova::test_support
