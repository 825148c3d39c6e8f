// Suggesting the command a mistyped word was meant to be.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace rmanova {

/// The number of single-byte insertions, deletions, substitutions and swaps of two neighbours
/// that turn `a` into `b` (the optimal string alignment distance: each byte is edited at most
/// once).
///   editDistance("sumary", "summary") -> 1      editDistance("rpeort", "report") -> 1
std::size_t editDistance(std::string_view a, std::string_view b);

/// The candidate nearest to `word` by editDistance when it is close enough to be what was
/// meant: at most 2 edits, and fewer than half the candidate's length (so "x" suggests
/// nothing). The first of equally near candidates wins.
std::optional<std::string_view> nearestCommand(std::string_view word,
                                               std::initializer_list<std::string_view> candidates);

} // namespace rmanova
