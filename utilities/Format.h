#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Number, clock and text helpers that every screen uses. Numbers are doubles throughout (the game's
// values are never integers in disguise); positions in texts are 1-based and count bytes.
namespace slots {

std::string numberText(double value);  // a number's plain decimal text: 1500, 0.5, 1234567.891

std::string comma_value(double value);                     // thousands commas in the leading run of digits
std::string comma_value(std::string_view text);            // the same on a decimal text ("-1234" -> "-1,234")
double round(double value);                                // half up to a whole number (-2.5 -> -2)
double round(double value, int places);                    // half up to that many decimal places
std::string number_format(double value, int places = 2);   // magnitude, commas, exactly `places` decimals
std::string decimal_number(double value, int places = 2);  // as number_format without the commas
bool isInteger(double value);                              // true for a whole, finite number

std::string SecondsToClock(double seconds);            // "mm:ss" with no hours field (3600 -> "60:00")
std::string SecondsToClock(std::string_view seconds);  // numeric text; any other text counts as 0

std::string substr(std::string_view text, long long start);                  // from start to the end
std::string substr(std::string_view text, long long start, long long stop);  // 1-based, both ends in

std::string str_replace(std::string_view search, std::string_view replace, std::string_view subject);
std::string str_replace(std::string_view search, double replace, std::string_view subject);
std::string trim(std::string_view text);  // without leading and trailing white space

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
std::vector<std::string> explode(std::string_view text, std::string_view separators = kWhiteSpace);

std::string urlencode(std::string_view text);  // form encoding; only letters and digits stay
inline std::string urlencode(const char* text) {
    return urlencode(std::string_view(text));
}
inline std::string urlencode(const std::string& text) {
    return urlencode(std::string_view(text));
}
std::optional<std::string> urlencode(const std::optional<std::string>& text);  // absent stays absent

std::string escape(std::string_view text);  // the same encoding as urlencode, under its second name
inline std::string escape(const char* text) {
    return escape(std::string_view(text));
}
inline std::string escape(const std::string& text) {
    return escape(std::string_view(text));
}
std::optional<std::string> escape(const std::optional<std::string>& text);

}  // namespace slots
