/*
 * Keeps all ids in one joined text with a non-decreasing list of end offsets, so a subject's id
 * runs from the previous end (0 for the first) to its own. Ids "s01", "", "s3" give ends 3, 3, 5.
 */
#include "worksheet/subject_ids.h"

namespace rmanova {

std::string_view SubjectIds::operator[](std::size_t i) const {
    if (i >= ends_.size()) {
        return {};
    }
    const std::uint64_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(texts_).substr(start, ends_[i] - start);
}

void SubjectIds::reserve(std::size_t subjects, std::size_t bytes) {
    ends_.reserve(subjects);
    texts_.reserve(bytes);
}

void SubjectIds::push_back(std::string_view id) {
    texts_.append(id);
    ends_.push_back(texts_.size());
}

void SubjectIds::insert(std::size_t i, std::string_view id) {
    if (i >= ends_.size() && id.empty()) {
        return;
    }
    while (ends_.size() < i) {
        ends_.push_back(texts_.size()); // those before it, without an id
    }
    const std::uint64_t start = i == 0 ? 0 : ends_[i - 1];
    texts_.insert(start, id);
    // Enters as an empty text at start; the loop then widens it and shifts the later ends.
    // Inserting "ab" at 1 into ends 3, 5 gives 3, 3, 5, then 3, 5, 7.
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(i), start);
    for (std::size_t j = i; j < ends_.size(); ++j) {
        ends_[j] += id.size();
    }
}

void SubjectIds::erase(std::size_t i) {
    if (i >= ends_.size()) {
        return;
    }
    const std::uint64_t start = i == 0 ? 0 : ends_[i - 1];
    // Must be taken before the entry is erased, as ends_[i] then belongs to the next subject.
    const std::uint64_t size = ends_[i] - start;
    texts_.erase(start, size);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t j = i; j < ends_.size(); ++j) {
        ends_[j] -= size;
    }
}

} // namespace rmanova
