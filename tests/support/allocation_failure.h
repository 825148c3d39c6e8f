// Making one allocation of an operation fail, for every allocation it makes in turn, to test that
// running out of memory anywhere leaves the operation with std::bad_alloc and nothing else: no
// crash, no other exception, no different result, no leak (under the sanitizers).
//
//   const std::string expected = render(summaryModel(summarise(x)));
//   forEachAllocationFailure([&] { return render(summaryModel(summarise(x))); }, expected);
//
// Only a test executable that links allocation_failure.cpp has the failing operator new; it
// replaces the global operator new and delete (not the aligned forms) for the whole executable,
// and fails nothing until an AllocationFailure is armed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <typeinfo>

namespace rmanova::test_support {

/// While it lives, allocation number `n` from now on (1 is the next one), on whatever thread,
/// throws std::bad_alloc; those before and after it succeed.
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t n);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure &) = delete;
    AllocationFailure &operator=(const AllocationFailure &) = delete;

    /// Whether the allocation has been made (and failed).
    bool happened() const;
};

/// While it lives, allocations neither count nor fail: for a test's own work inside an
/// operation (reading what it wrote, say), which would otherwise take the failure itself.
class AllocationsPaused {
public:
    AllocationsPaused();
    ~AllocationsPaused();
    AllocationsPaused(const AllocationsPaused &) = delete;
    AllocationsPaused &operator=(const AllocationsPaused &) = delete;

private:
    std::size_t toGo_;
};

/// Runs `operation` (returning a std::string) with its first allocation failing, then its
/// second, and so on, until a run in which no allocation failed. Each run must either throw
/// std::bad_alloc or return `expected`; anything else is a test failure naming the allocation.
/// `afterBadAlloc` is called after each run that threw, to check what it left. Returns the
/// number of runs.
template <class Operation, class Check = void (*)()>
std::size_t forEachAllocationFailure(
    Operation operation, const std::string &expected, Check afterBadAlloc = [] {}) {
    for (std::size_t n = 1;; ++n) {
        std::string result;
        bool threw = false;
        bool failed = false;
        try {
            AllocationFailure failure(n);
            try {
                result = operation();
            } catch (...) {
                failed = failure.happened();
                throw;
            }
            failed = failure.happened();
        } catch (const std::bad_alloc &) {
            threw = true;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "allocation " << n << (failed ? " failing" : " (none failing)")
                          << " threw " << typeid(e).name() << ": " << e.what();
            if (!failed) {
                return n; // every later run would do the same
            }
            continue;
        }
        if (threw) {
            if (!failed) {
                ADD_FAILURE() << "std::bad_alloc without a failing allocation, run " << n;
                return n;
            }
            SCOPED_TRACE("after allocation " + std::to_string(n) + " failed");
            afterBadAlloc();
            continue;
        }
        EXPECT_EQ(result, expected) << "allocation " << n << " failing changed the result";
        if (!failed) {
            return n;
        }
    }
}

} // namespace rmanova::test_support
