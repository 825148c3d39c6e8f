// Making the file helpers' system calls fail, come up short or be interrupted
// (platform/system_calls.h), to test each failure path's message and that nothing is lost.
//
//   FaultInjection faults;                                  // from here on, calls go through it
//   faults.fail(Call::Rename, EIO);                         // every rename fails with EIO
//   faults.fail(Call::Write, ENOSPC).after(2);              // writes 3, 4, ... fail
//   faults.fail(Call::Fsync, EIO).onPath(".rmanova-");      // only on the temporary file
//   faults.fail(Call::Read, EINTR).times(3);                // the first three reads interrupted
//   faults.limitTransfer(7);                                // reads and writes move <= 7 bytes
//   EXPECT_EQ(faults.openDescriptors(), 0U);                 // every descriptor closed again
//
// A failed call does nothing, except close, which releases the descriptor as Linux's close
// does whatever it reports. Descriptors remember the path they were opened with, so a rule
// with a path applies to the calls on them too. One FaultInjection at a time, on the test's
// own thread.
#pragma once

#include "platform/system_calls.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace rmanova::test_support {

enum class Call {
    Open,
    Read,
    Write,
    Fstat,
    Fcntl,
    Fsync,
    Close,
    Lstat,
    Access,
    Chown,
    Chmod,
    Rename,
    Unlink,
    IconvOpen, ///< the path of a rule is the encoding converted from
    kCount
};

class FaultInjection {
public:
    /// Which calls of one kind fail, and how.
    class Rule {
    public:
        /// Lets this many matching calls pass first.
        Rule &after(int calls) {
            after_ = calls;
            return *this;
        }
        /// Fails this many matching calls, then lets them pass again (default: all of them).
        Rule &times(int calls) {
            times_ = calls;
            return *this;
        }
        /// Matches only calls on a path holding `text`.
        Rule &onPath(std::string text) {
            path_ = std::move(text);
            return *this;
        }

    private:
        friend class FaultInjection;
        Rule(Call call, int error) : call_(call), error_(error) {}
        Call call_;
        int error_;
        int after_ = 0;
        int times_ = -1;
        std::string path_;
        int seen_ = 0;
        int failed_ = 0;
    };

    FaultInjection() : previous_(replaceSystemCallsForTesting(&kInjected)) { active() = this; }
    ~FaultInjection() {
        replaceSystemCallsForTesting(previous_);
        active() = nullptr;
    }
    FaultInjection(const FaultInjection &) = delete;
    FaultInjection &operator=(const FaultInjection &) = delete;

    /// Makes the calls of `call` fail with `error`: all of them, or those the rule's after(),
    /// times() and onPath() pick.
    Rule &fail(Call call, int error) { return rules_.emplace_back(Rule(call, error)); }
    /// Lets every read and write move at most `bytes` bytes: short reads and writes.
    void limitTransfer(std::size_t bytes) { limit_ = bytes; }
    /// How many calls of `call` were made, failed ones included.
    int count(Call call) const { return counts_[static_cast<std::size_t>(call)]; }
    /// Descriptors opened through this object and not closed yet.
    std::size_t openDescriptors() const { return paths_.size(); }

private:
    static FaultInjection *&active() {
        static FaultInjection *injection = nullptr;
        return injection;
    }

    // Counts the call; true (with errno set) when a rule makes it fail.
    bool fails(Call call, const std::string &path) {
        ++counts_[static_cast<std::size_t>(call)];
        for (Rule &rule : rules_) {
            if (rule.call_ != call || path.find(rule.path_) == std::string::npos) {
                continue;
            }
            if (rule.seen_++ < rule.after_) {
                continue;
            }
            if (rule.times_ < 0 || rule.failed_ < rule.times_) {
                ++rule.failed_;
                errno = rule.error_;
                return true;
            }
        }
        return false;
    }
    std::string pathOf(int fd) const {
        const auto found = paths_.find(fd);
        return found == paths_.end() ? std::string() : found->second;
    }
    std::size_t limited(std::size_t count) const { return count < limit_ ? count : limit_; }

    static const SystemCalls kInjected;

    const SystemCalls *previous_;
    std::deque<Rule> rules_; // a deque: the Rule& handed out stays valid
    std::array<int, static_cast<std::size_t>(Call::kCount)> counts_{};
    std::map<int, std::string> paths_;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};

inline const SystemCalls FaultInjection::kInjected = {
    [](const char *path, int flags, mode_t mode) {
        if (active()->fails(Call::Open, path)) {
            return -1;
        }
        const int fd = kSystemCalls.open(path, flags, mode);
        if (fd >= 0) {
            active()->paths_[fd] = path;
        }
        return fd;
    },
    [](int fd, void *buffer, std::size_t count) -> ssize_t {
        FaultInjection &self = *active();
        if (self.fails(Call::Read, self.pathOf(fd))) {
            return -1;
        }
        return kSystemCalls.read(fd, buffer, self.limited(count));
    },
    [](int fd, const void *buffer, std::size_t count) -> ssize_t {
        FaultInjection &self = *active();
        if (self.fails(Call::Write, self.pathOf(fd))) {
            return -1;
        }
        return kSystemCalls.write(fd, buffer, self.limited(count));
    },
    [](int fd, struct stat *info) {
        FaultInjection &self = *active();
        return self.fails(Call::Fstat, self.pathOf(fd)) ? -1 : kSystemCalls.fstat(fd, info);
    },
    [](int fd, int command, int argument) {
        FaultInjection &self = *active();
        return self.fails(Call::Fcntl, self.pathOf(fd)) ? -1
                                                        : kSystemCalls.fcntl(fd, command, argument);
    },
    [](int fd) {
        FaultInjection &self = *active();
        return self.fails(Call::Fsync, self.pathOf(fd)) ? -1 : kSystemCalls.fsync(fd);
    },
    [](int fd) {
        FaultInjection &self = *active();
        const bool failed = self.fails(Call::Close, self.pathOf(fd));
        const int error = errno;
        self.paths_.erase(fd);
        const int result = kSystemCalls.close(fd); // released either way, as Linux does
        if (failed) {
            errno = error;
            return -1;
        }
        return result;
    },
    [](const char *path, struct stat *info) {
        return active()->fails(Call::Lstat, path) ? -1 : kSystemCalls.lstat(path, info);
    },
    [](const char *path, int mode) {
        return active()->fails(Call::Access, path) ? -1 : kSystemCalls.access(path, mode);
    },
    [](const char *path, uid_t owner, gid_t group) {
        return active()->fails(Call::Chown, path) ? -1 : kSystemCalls.chown(path, owner, group);
    },
    [](const char *path, mode_t mode) {
        return active()->fails(Call::Chmod, path) ? -1 : kSystemCalls.chmod(path, mode);
    },
    [](const char *from, const char *to) {
        return active()->fails(Call::Rename, from) ? -1 : kSystemCalls.rename(from, to);
    },
    [](const char *path) {
        return active()->fails(Call::Unlink, path) ? -1 : kSystemCalls.unlink(path);
    },
    [](const char *to, const char *from) {
        return active()->fails(Call::IconvOpen, from) ? reinterpret_cast<iconv_t>(-1)
                                                      : kSystemCalls.iconvOpen(to, from);
    },
};

} // namespace rmanova::test_support
