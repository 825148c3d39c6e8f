// The ids a data file gives its subjects ("s01", a chick's number), kept beside the worksheet,
// whose own captions stay 1番目, 2番目, ...: one UTF-8 text per subject, from the first, empty
// for a subject without one. A subject past the last one held has none, so that rows added at
// the end need nothing here.
//
// Compact, since a long file may hold millions of subjects: the texts one after another and
// where each one ends, 8 bytes a subject besides its text. Inserting and erasing move the
// texts after the place, as a row command moves the worksheet's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

class SubjectIds {
public:
    /// The subjects held: the last one with an id, or after it.
    std::size_t size() const { return ends_.size(); }
    /// Whether no subject has an id.
    bool empty() const { return texts_.empty(); }

    /// Subject `i`'s id, from 0; empty for none, also past the end.
    std::string_view operator[](std::size_t i) const;

    /// Room for `subjects` ids of `bytes` bytes in all.
    void reserve(std::size_t subjects, std::size_t bytes);
    /// Adds the next subject's id ("" for none).
    void push_back(std::string_view id);
    /// Puts a subject with `id` at `i`, the ones from there on moving down by one; a subject
    /// without an id past the end changes nothing.
    void insert(std::size_t i, std::string_view id);
    /// Takes subject `i` out, the ones after it moving up by one; nothing past the end.
    void erase(std::size_t i);

    friend bool operator==(const SubjectIds &, const SubjectIds &) = default;

private:
    std::string texts_;
    std::vector<std::uint64_t> ends_; // where each subject's text ends in texts_
};

} // namespace rmanova
