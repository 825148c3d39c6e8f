// JSON written straight into a string, member by member, with no tree of values in between:
// running out of memory anywhere is a std::bad_alloc from the string's growth, and nothing is
// left to clean up but the string.
//
// The form is compact, as nlohmann::json's dump() without indentation writes it, byte for
// byte:
//   {"subjects":5,"ci_level":0.95,"p":7.3e-05,"ss":2.0,"label":"前\n後","singular":false,
//    "test":null,"ci95":[null,1e+300]}
// - a double in its shortest form that reads back as the same double, by the library's own
//   conversion (Grisu2): a whole number keeps ".0" (2.0, 100000000000000.0); an exponent,
//   of at least two digits, below 1e-4 and from 1e15 on (0.0001, 7.3e-05, 1e+15); -0.0
//   keeps its sign;
// - an integer in plain digits;
// - a string in double quotes, with \" \\ \b \f \n \r \t and \u00XX for the other control
//   characters, everything else as it is (UTF-8; a byte that is not valid UTF-8 becomes
//   U+FFFD).
// The writer puts the commas and colons; the caller opens and closes what it begins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

class JsonWriter {
public:
    /// Appends to `out`, which must outlive the writer.
    explicit JsonWriter(std::string &out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// The name of the next member of the object being written.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    /// `value` must be finite (JSON has no number for infinities or NaN).
    void number(double value);
    void string(std::string_view text);

private:
    void beginValue();
    void quoted(std::string_view text);

    std::string &out_;
    // For each open object or array: whether it has a member yet (a comma goes before the next).
    std::vector<bool> open_;
    bool afterKey_ = false;
};

} // namespace rmanova
