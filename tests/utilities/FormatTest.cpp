/*
 * Pins the number and text helpers with tables of inputs and expected results, each row run
 * through one call and named in the failure message. The first half covers writing and rounding
 * numbers, the second cutting, replacing, splitting and encoding text. Two rules run through it:
 * halves round towards +infinity, and text positions count from 1. Input that makes no sense, such
 * as NaN or a word for a time, gives a plain default instead of an error.
 */
#include "utilities/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace slots {
namespace {

TEST(FormatTest, NumberFormat) {
    struct Case {
        double value;
        int places;
        const char* expected;
    };
    // Rounding comes before grouping and before the sign is dropped. So 999.999 becomes 1000.00
    // and then gains its comma, and -2.5 rounds up to -2 and is written "2"; dropping the sign
    // first would give "3".
    const Case cases[] = {
        {1234567.891, 2, "1,234,567.89"},
        {999.999, 2, "1,000.00"},
        {0.5, 2, "0.50"},
        {2.5, 0, "3"},
        {-1500, 0, "1,500"},  // the sign is never written
        {-2.5, 0, "2"},       // halves go up towards +infinity
        {0, 2, "0.00"},
        {0.07, 2, "0.07"},
        {1000000, 0, "1,000,000"},
        {12.3456, 3, "12.346"},
        {0.0001, 4, "0.0001"},
        {123456789012, 0, "123,456,789,012"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_format(c.value, c.places), c.expected) << c.value << " with " << c.places;
    }
    EXPECT_EQ(number_format(1234.5), "1,234.50");  // two places unless asked
}

TEST(FormatTest, DecimalNumberHasNoCommas) {
    // The rounding and the dropped sign are those of number_format; the commas alone are missing.
    EXPECT_EQ(decimal_number(1234567.891), "1234567.89");
    EXPECT_EQ(decimal_number(-1500, 0), "1500");
}

TEST(FormatTest, CommaValue) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Groups the digits at the start of the text, after an optional minus, and leaves the rest as
    // it is, decimals included. The minus does not count as a digit, so "-999" gets no comma.
    const Case texts[] = {
        {"-1234", "-1,234"},
        {"999", "999"},
        {"1000", "1,000"},
        {"1234567.891", "1,234,567.891"},
        {"-999", "-999"},
        {"12345678", "12,345,678"},
        {"", ""},
        {"abc1234", "abc1234"},  // only a leading run
    };
    for (const auto& c : texts) EXPECT_EQ(comma_value(std::string_view(c.text)), c.expected) << c.text;
    EXPECT_EQ(comma_value(1234567.891), "1,234,567.891");
    EXPECT_EQ(comma_value(-1234.0), "-1,234");
    // In "1e+15" the leading run of digits is just "1", so there is nothing to group.
    EXPECT_EQ(comma_value(1e15), "1e+15");  // past 15 digits a number's text has an exponent
}

TEST(FormatTest, Round) {
    struct Case {
        double value;
        std::optional<int> places;  // empty: no places given
        double expected;
    };
    // The results follow floor(value x 10^places + 0.5) / 10^places. For 1.25 at one place, 12.5
    // goes to 13 and gives 1.3; for -1.25, -12.5 goes to -12 and gives -1.2. Negative places round
    // left of the point: 1250 at -2 is 12.5, then 13, then 1300.
    const Case cases[] = {
        {2.5, {}, 3},   {-2.5, {}, -2},   {2.4999, {}, 2},         {-2.6, {}, -3},   {1.005, 1, 1.0},
        {1.25, 1, 1.3}, {-1.25, 1, -1.2}, {1234.5678, 2, 1234.57}, {1250, -2, 1300},
    };
    for (const auto& c : cases) {
        // Within this namespace the name finds the helper. The C library's round takes halves away
        // from zero and would turn -2.5 into -3.
        const double got = c.places ? round(c.value, *c.places) : round(c.value);
        EXPECT_DOUBLE_EQ(got, c.expected) << c.value << " with " << c.places.value_or(0);
    }
}

TEST(FormatTest, IsInteger) {
    EXPECT_TRUE(isInteger(3));
    // Negative zero counts as whole, while infinity and NaN do not, though infinity has no
    // fraction to show.
    EXPECT_TRUE(isInteger(-0.0));
    EXPECT_FALSE(isInteger(3.5));
    EXPECT_FALSE(isInteger(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(isInteger(std::nan("")));
}

TEST(FormatTest, SecondsToClock) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Minutes do not roll over into hours, so 10800 s is 180:00. A part of a second is cut off and
    // not rounded: 59.9 stays at 00:59.
    const Case cases[] = {
        {0, "00:00"},    {59, "00:59"},   {61, "01:01"},  {10800, "180:00"},
        {3600, "60:00"}, {59.9, "00:59"}, {600, "10:00"}, {1, "00:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(SecondsToClock(c.seconds), c.expected) << c.seconds;

    struct TextCase {
        const char* text;
        const char* expected;
    };
    // Spaces around the number are allowed, and " 125 " is 2 x 60 + 5. The whole text must be a
    // number: "12x" counts as 0, not 12.
    const TextCase texts[] = {
        {"61", "01:01"}, {" 125 ", "02:05"}, {"0", "00:00"},
        {"", "00:00"},   {"soon", "00:00"},  {"12x", "00:00"},
    };
    for (const auto& c : texts) EXPECT_EQ(SecondsToClock(std::string_view(c.text)), c.expected) << c.text;
    EXPECT_EQ(SecondsToClock(std::numeric_limits<double>::quiet_NaN()), "00:00");
}

TEST(FormatTest, Substr) {
    struct Case {
        const char* text;
        long long start;
        std::optional<long long> stop;
        const char* expected;
    };
    // A negative start counts from the end and is held to the first character. A stop is the last
    // position taken, not a length: "abc" from 3 to 2 is empty. A negative stop leaves that many
    // characters off the end, so "abcdef" from 2 with -2 stops at 6 - 2 = 4 and gives "bcd". A
    // stop past the end is cut back, and a start of 0 gives nothing.
    const Case cases[] = {
        {"25fs", -2, {}, "fs"}, {"25fs", 1, 2, "25"}, {"abc", 0, {}, ""},     {"abcdef", 2, -2, "bcd"},
        {"abc", -5, {}, "abc"}, {"abc", -1, 1, "c"},  // stop ignored
        {"abc", 2, {}, "bc"},   {"abc", 2, 10, "bc"}, {"abc", 3, 2, ""},      {"abc", 4, {}, ""},
        {"abcdef", 1, -10, ""}, {"", 1, {}, ""},      {"100fs", 1, 3, "100"},
    };
    for (const auto& c : cases) {
        const std::string got = c.stop ? substr(c.text, c.start, *c.stop) : substr(c.text, c.start);
        EXPECT_EQ(got, c.expected) << c.text << " from " << c.start;
    }
}

TEST(FormatTest, StrReplace) {
    struct Case {
        const char* search;
        const char* replace;
        const char* subject;
        const char* expected;
    };
    // The text put in is not searched again, or "%" replaced by "%%" would go on growing. In
    // "aaaaa" two pairs are replaced and the odd last letter stays.
    const Case cases[] = {
        {"MACHINE_PATH", "tarkel", "machines/MACHINE_PATH/images/x.png", "machines/tarkel/images/x.png"},
        {"images/myprofile/avatars/", "", "images/myprofile/avatars/12.png", "12.png"},
        {"aa", "b", "aaaaa", "bba"},   // non-overlapping, left to right
        {".", "!", "a.b.c", "a!b!c"},  // plain text, not a pattern
        {"%", "%%", "50%", "50%%"},
        {"x", "y", "", ""},
        {"", "y", "abc", "abc"},  // an empty search changes nothing
        {"*APP_NAME", "Tarkel Slots", "Welcome to *APP_NAME!", "Welcome to Tarkel Slots!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str_replace(c.search, c.replace, c.subject), c.expected) << c.subject;
    // A number is written in its shortest form, so 10.0 goes in as "10" and 2.5 keeps its
    // fraction.
    EXPECT_EQ(str_replace("SCATTER_FREE_SPINS", 10.0, "Win SCATTER_FREE_SPINS free spins"),
              "Win 10 free spins");
    EXPECT_EQ(str_replace("N", 2.5, "xN"), "x2.5");
}

TEST(FormatTest, Trim) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim(" \r\n "), "");
    EXPECT_EQ(trim("x"), "x");
}

TEST(FormatTest, Explode) {
    using List = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separators;  // nullptr: white space
        List expected;
    };
    // Each character of separators splits by itself, so ",;" cuts at a comma or a semicolon.
    // Neighbouring separators and those at the ends give no empty pieces, which is why ":::" gives
    // an empty list.
    const Case cases[] = {
        {"House Ad:Menu:Installed", ":", {"House Ad", "Menu", "Installed"}},
        {"", ":", {}},
        {"a::b", ":", {"a", "b"}},
        {":a:", ":", {"a"}},
        {"  one two\tthree\n", nullptr, {"one", "two", "three"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {":::", ":", {}},
        {"whole", ":", {"whole"}},
    };
    for (const auto& c : cases) {
        const List got = c.separators ? explode(c.text, c.separators) : explode(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(FormatTest, UrlencodeAndEscape) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Letters and digits stay and a space becomes "+"; other bytes turn into % and two upper-case
    // hex digits. A line feed is first widened to carriage return and line feed, hence %0D%0A.
    const Case cases[] = {
        {"a b&c", "a+b%26c"},
        {"line\nnext", "line%0D%0Anext"},
        {"-_.~", "%2D%5F%2E%7E"},  // encoded too
        {"Ab C!", "Ab+C%21"},
        {"", ""},
        {"{\"id\":1}", "%7B%22id%22%3A1%7D"},
        {"\xC3\xA9", "%C3%A9"},  // every byte of a UTF-8 character
        {"A0z9", "A0z9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlencode(c.text), c.expected) << c.text;
        EXPECT_EQ(escape(c.text), c.expected) << c.text;
    }
    // An absent text stays absent and does not turn into an empty string, so a caller can still
    // tell the two apart.
    EXPECT_EQ(urlencode(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(escape(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(urlencode(std::optional<std::string>("a b")), std::optional<std::string>("a+b"));
    EXPECT_EQ(urlencode(std::string("x y")), "x+y");
}

TEST(FormatTest, NumberText) {
    EXPECT_EQ(numberText(1500), "1500");
    EXPECT_EQ(numberText(-0.0), "0");
    // The sum is really 0.30000000000000004; the extra digits lie beyond the fourteenth and round
    // away.
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");  // at most 14 significant digits
    EXPECT_EQ(numberText(1234567.891), "1234567.891");
}

}  // namespace
}  // namespace slots
