// Pure formatting and text helpers. They hold no state. The rules follow how the game has always
// shown its values: a number's text is its plain decimal form (no exponent for whole numbers below
// 10^15, at most 14 significant digits otherwise), rounding goes half up towards +infinity, and
// texts are byte strings indexed from 1 with both ends inclusive.
#include "utilities/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace slots {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Shortest fixed-notation text that reads back as the same double (0.5, 0.07, 0).
std::string shortestFixed(double value) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return numberText(value);
    return std::string(buf, res.ptr);
}

// Whole numbers padded with zeros to at least two digits, as the clock shows them.
std::string twoDigits(double whole) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02.0f", whole);
    return buf;
}

// The shared steps of number_format and decimal_number.
std::string formatMagnitude(double value, int places, bool commas) {
    if (!std::isfinite(value)) return numberText(std::fabs(value));
    const double whole = std::floor(std::fabs(round(value, places)));
    std::string text = commas ? comma_value(whole) : numberText(whole);
    if (places > 0) {
        double fraction = round(std::fabs(value) - whole, places);
        // A rounding error just below zero would otherwise print its minus sign's digits.
        if (fraction < 0) fraction = 0;
        std::string digits = shortestFixed(fraction);
        digits = digits.size() > 2 ? digits.substr(2) : std::string();
        if (digits.size() < static_cast<size_t>(places)) digits.append(places - digits.size(), '0');
        text += '.';
        text += digits;
    }
    return text;
}

std::string formEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        // A line feed goes on the wire as the carriage return + line feed pair.
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (isAsciiAlnum(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string numberText(double value) {
    char buf[64];
    if (value == 0) return "0";  // also turns -0 into 0
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
    } else {
        std::snprintf(buf, sizeof buf, "%.14g", value);
    }
    return buf;
}

std::string comma_value(double value) {
    return comma_value(numberText(value));
}

std::string comma_value(std::string_view text) {
    std::string out(text);
    const size_t begin = (!out.empty() && out[0] == '-') ? 1 : 0;
    size_t end = begin;
    while (end < out.size() && isAsciiDigit(out[end])) ++end;
    // Each pass puts a comma before the last three digits of the leading run, which then shrinks.
    while (end - begin >= 4) {
        end -= 3;
        out.insert(end, 1, ',');
    }
    return out;
}

double round(double value) {
    return std::floor(value + 0.5);
}

double round(double value, int places) {
    const double scale = std::pow(10.0, places);
    return std::floor(value * scale + 0.5) / scale;
}

std::string number_format(double value, int places) {
    return formatMagnitude(value, places, true);
}

std::string decimal_number(double value, int places) {
    return formatMagnitude(value, places, false);
}

bool isInteger(double value) {
    return std::isfinite(value) && value == std::floor(value);
}

std::string SecondsToClock(double seconds) {
    if (seconds == 0 || !std::isfinite(seconds)) return "00:00";
    const double minutes = std::floor(seconds / 60);
    const double rest = std::floor(seconds - minutes * 60);
    return twoDigits(minutes) + ":" + twoDigits(rest);
}

std::string SecondsToClock(std::string_view seconds) {
    const std::string text = trim(seconds);
    if (text.empty()) return SecondsToClock(0.0);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return SecondsToClock(0.0);
    return SecondsToClock(value);
}

std::string substr(std::string_view text, long long start) {
    return substr(text, start, static_cast<long long>(text.size()));
}

std::string substr(std::string_view text, long long start, long long stop) {
    const long long length = static_cast<long long>(text.size());
    if (start <= 0) {
        // The last |start| characters, whatever the stop is.
        const long long count = std::min(-start, length);
        return std::string(text.substr(static_cast<size_t>(length - count)));
    }
    if (stop < 0) stop = length + stop;
    stop = std::min(stop, length);
    if (start > stop) return std::string();
    return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(stop - start + 1)));
}

std::string str_replace(std::string_view search, std::string_view replace, std::string_view subject) {
    // An empty search text would match everywhere; the subject is left as it is.
    if (search.empty()) return std::string(subject);
    std::string out;
    size_t from = 0;
    for (size_t at = subject.find(search); at != std::string_view::npos; at = subject.find(search, from)) {
        out.append(subject.substr(from, at - from));
        out.append(replace);
        from = at + search.size();
    }
    out.append(subject.substr(from));
    return out;
}

std::string str_replace(std::string_view search, double replace, std::string_view subject) {
    return str_replace(search, numberText(replace), subject);
}

std::string trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return std::string();
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> explode(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    size_t at = text.find_first_not_of(separators);
    while (at != std::string_view::npos) {
        const size_t end = text.find_first_of(separators, at);
        pieces.emplace_back(
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = text.find_first_not_of(separators, end);
    }
    return pieces;
}

std::string urlencode(std::string_view text) {
    return formEncode(text);
}

std::optional<std::string> urlencode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return formEncode(*text);
}

std::string escape(std::string_view text) {
    return formEncode(text);
}

std::optional<std::string> escape(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return formEncode(*text);
}

}  // namespace slots
