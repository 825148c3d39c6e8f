// Checking what a statement throws, down to the message.
//
//   EXPECT_THROW_MSG(computeSquares(x, t), ArithmeticError, "F 値の計算で...");
//   const auto e = thrownBy<FileError>([&] { TextFileWriter file(path); });
//   ASSERT_TRUE(e); EXPECT_EQ(e->osError(), ENOENT);
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rmanova::test_support {

/// The exception of type E that `body` throws, or nullopt when it returns normally. An
/// exception of another type passes through and fails the test.
template <class E, class Body> std::optional<E> thrownBy(Body &&body) {
    try {
        body();
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace rmanova::test_support

/// Expects `statement` to throw `exception_type` with what() equal to `message`.
#define EXPECT_THROW_MSG(statement, exception_type, message)                                   \
    do {                                                                                       \
        const auto thrown_ =                                                                   \
            ::rmanova::test_support::thrownBy<exception_type>([&] { statement; });             \
        if (thrown_) {                                                                         \
            EXPECT_EQ(std::string(thrown_->what()), std::string(message));                    \
        } else {                                                                               \
            ADD_FAILURE() << "Expected: " #statement " throws " #exception_type                \
                             ".\n  Actual: it returns normally.";                              \
        }                                                                                      \
    } while (false)
