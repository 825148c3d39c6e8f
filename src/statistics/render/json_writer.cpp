#include "statistics/render/json_writer.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace rmanova {
namespace {

// Bytes written as they are: printable ASCII but the two that JSON escapes. Anything else
// (control characters, UTF-8 beyond ASCII) is left to the library, whose rules for escapes
// and for bytes that are not UTF-8 the output has always followed.
bool plain(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

void JsonWriter::beginValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!open_.empty()) {
        if (open_.back()) {
            out_ += ',';
        }
        open_.back() = true;
    }
}

void JsonWriter::beginObject() {
    beginValue();
    out_ += '{';
    open_.push_back(false);
}

void JsonWriter::endObject() {
    open_.pop_back();
    out_ += '}';
}

void JsonWriter::beginArray() {
    beginValue();
    out_ += '[';
    open_.push_back(false);
}

void JsonWriter::endArray() {
    open_.pop_back();
    out_ += ']';
}

void JsonWriter::key(std::string_view name) {
    beginValue();
    quoted(name);
    out_ += ':';
    afterKey_ = true;
}

void JsonWriter::null() {
    beginValue();
    out_ += "null";
}

void JsonWriter::boolean(bool value) {
    beginValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::integer(std::int64_t value) {
    beginValue();
    std::array<char, 24> digits;
    const char *const end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void JsonWriter::number(double value) {
    beginValue();
    // the buffer the library's own serializer gives the conversion
    std::array<char, 64> digits;
    const char *const end =
        nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void JsonWriter::string(std::string_view text) {
    beginValue();
    quoted(text);
}

void JsonWriter::quoted(std::string_view text) {
    if (plain(text)) {
        out_ += '"';
        out_ += text;
        out_ += '"';
        return;
    }
    // Destroying a string value only frees its text: it is an array's or an object's
    // destructor that allocates (and may then end the program when memory runs out).
    out_ += nlohmann::json(std::string(text))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace rmanova
