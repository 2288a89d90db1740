// Included before every source of the browser build. Emscripten 3.1.6 comes with libc++ 13, which
// predates three C++20/C++17 library parts the game uses; the compiler under it has what they
// need, and the C library reads and writes doubles exactly. Only with that library is this used.
#pragma once
#if defined(__cplusplus) && defined(__EMSCRIPTEN__)
#include <__config>
#if _LIBCPP_VERSION < 14000
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

// The shortest digits that read back as the same double (the first precision that does is also
// the correctly rounded one, as the standard's to_chars picks), laid out in fixed notation.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    if (format != chars_format::fixed || !std::isfinite(value)) return {last, errc::invalid_argument};
    char buf[40];
    for (int precision = 0; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    string text(buf);  // [-]d[.ddd]e[+-]xx
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const size_t e = text.find('e');
    const int point = std::atoi(text.c_str() + e + 1) + 1;  // digits before the decimal point
    string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    string out;
    if (point > 0 && static_cast<size_t>(point) > digits.size()) {
        // A whole number past its shortest digits: the exact digits are as short as zeros would be
        // and nearer, so they are the ones to give (as the standard's to_chars does).
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
        out = whole;
    } else if (point <= 0)
        out = "0." + string(static_cast<size_t>(-point), '0') + digits;
    else if (static_cast<size_t>(point) == digits.size())
        out = digits;
    else
        out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    if (value == 0) out = "0";
    if (negative) out.insert(0, "-");
    if (out.size() > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), errc()};
}

// Plain decimal text only ([-]digits[.digits][e[+-]digits]), as strtod reads it, within the range.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    string text(first, last);
    const char* start = text.c_str();
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) ||
        text.find_first_of("xXpPnNiI") != string::npos)
        return {first, errc::invalid_argument};
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end == start) return {first, errc::invalid_argument};
    const char* stop = first + (end - start);
    if (std::isinf(v)) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

}  // namespace std
#endif
#endif
