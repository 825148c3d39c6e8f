// The JSON writer against the form the summary's JSON has always had, which nlohmann::json's
// dump() gave it: hand-picked numbers and strings with the text expected, beside a generated
// table of doubles checked against the library's own output.
#include "statistics/render/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace rmanova {
namespace {

// The value goes through a temporary writer that has written nothing before it, so the string
// holds the bare number with no key, comma or bracket around it.
std::string numberText(double value) {
    std::string out;
    JsonWriter(out).number(value);
    return out;
}

// The view carries a length, so a zero byte inside the text reaches the writer; the result
// includes the quotes the writer puts round it.
std::string stringText(std::string_view text) {
    std::string out;
    JsonWriter(out).string(text);
    return out;
}

// The arguments ask for one line without indentation and for non-ASCII text left as UTF-8. The
// replace handler matters for text that is not valid UTF-8: under the library's default handler
// dump() throws instead of writing U+FFFD.
std::string dumped(const nlohmann::json &value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonWriter, WritesNumbersInTheFormTheSummaryHasAlwaysHad) {
    EXPECT_EQ(numberText(0.0), "0.0");
    EXPECT_EQ(numberText(-0.0), "-0.0");
    EXPECT_EQ(numberText(2.0), "2.0");
    EXPECT_EQ(numberText(-2.5), "-2.5");
    EXPECT_EQ(numberText(0.95), "0.95");
    EXPECT_EQ(numberText(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(numberText(0.0001), "0.0001");
    EXPECT_EQ(numberText(0.00012), "0.00012");
    // Just below 0.0001 the form changes from plain decimals to an exponent of at least two
    // digits, hence 1e-05 and not 1e-5.
    EXPECT_EQ(numberText(0.00001), "1e-05");
    EXPECT_EQ(numberText(7.3e-5), "7.3e-05");
    EXPECT_EQ(numberText(-2.5e-10), "-2.5e-10");
    EXPECT_EQ(numberText(100000000000000.0), "100000000000000.0");
    EXPECT_EQ(numberText(999999999999999.0), "999999999999999.0");
    EXPECT_EQ(numberText(123456789012.345), "123456789012.345");
    // Plain digits end here: 999999999999999.0 has 15 digits before the point, 1e15 would need 16.
    EXPECT_EQ(numberText(1e15), "1e+15");
    EXPECT_EQ(numberText(1.5e15), "1.5e+15");
    EXPECT_EQ(numberText(1e300), "1e+300");
    EXPECT_EQ(numberText(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
    EXPECT_EQ(numberText(std::numeric_limits<double>::denorm_min()), "5e-324");
    // Not the shortest form (0.741134135154564 reads back the same), but the one it has been.
    EXPECT_EQ(numberText(0.7411341351545641), "0.7411341351545641");
}

TEST(JsonWriter, WritesEveryDoubleAsTheLibraryDid) {
    std::mt19937_64 random(33);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        // Even rounds take random bit patterns, which can reach any exponent, subnormals included;
        // odd rounds take everyday sizes, a number in [0, 1) times a power of ten from -20 to 19.
        if (i % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) {
                continue;
            }
        } else {
            // The cast to int comes before the subtraction, since random() % 40 is unsigned and 3
            // - 20 would wrap to a huge exponent.
            value = unit(random) * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        }
        // An assertion, so that the loop stops at its first mismatch and reports the round.
        ASSERT_EQ(numberText(value), dumped(value)) << i;
    }
}

TEST(JsonWriter, WritesStringsEscapedAsTheLibraryDid) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"p_holm", R"("p_holm")"},
        {"a \"q\" \\ /", R"("a \"q\" \\ /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x7f", "\"\x7f\""},
        {"前\n後 η²", "\"前\\n後 η²\""},
        // A byte that is not UTF-8 becomes U+FFFD.
        {"B\xA0", "\"B\xEF\xBF\xBD\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(stringText(c.text), c.expected);
        EXPECT_EQ(stringText(c.text), dumped(c.text));
    }
}

TEST(JsonWriter, PutsTheCommasAndColons) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("a");
    w.integer(std::numeric_limits<std::int64_t>::min());
    w.key("b");
    w.beginArray();
    w.null();
    w.boolean(true);
    w.boolean(false);
    w.beginArray();
    w.endArray();
    w.beginObject();
    w.endObject();
    // A whole double keeps its .0, so this 2 comes out as 2.0, where integer() writes bare digits.
    w.number(2);
    w.endArray();
    w.key("c");
    w.beginObject();
    w.key("d");
    w.string("e");
    w.endObject();
    w.endObject();
    EXPECT_EQ(out, R"({"a":-9223372036854775808,"b":[null,true,false,[],{},2.0],"c":{"d":"e"}})");
}

} // namespace
} // namespace rmanova
