/*
 * Turns a gift's written form into a GiftType and back: a name in the table gives its kind, and
 * other text must read as a free-spin count or is refused.
 */
#include "machine/MachineIds.h"

namespace slots {

namespace {
constexpr int kMostFreeSpins = 1000000;
constexpr std::string_view kFreeSpinsSuffix = "fs";
}  // namespace

std::optional<int> parseFreeSpinsCount(std::string_view text) {
    // The size must exceed the suffix's, so at least one character is left to read: "fs" alone is
    // refused, "10fs" leaves "10".
    if (text.size() <= kFreeSpinsSuffix.size() || !text.ends_with(kFreeSpinsSuffix)) return std::nullopt;
    const std::string_view digits = text.substr(0, text.size() - kFreeSpinsSuffix.size());
    if (digits.size() > 7) return std::nullopt;  // more than the most there can be, and no overflow
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kMostFreeSpins) return std::nullopt;
    return n;
}

std::string freeSpinsText(int count) {
    return std::to_string(count) + std::string(kFreeSpinsSuffix);
}

std::optional<GiftType> GiftType::parse(std::string_view stored) {
    if (const auto kind = parseId(kGiftNames, stored)) return GiftType{*kind, 0};
    if (const auto spins = parseFreeSpinsCount(stored)) return GiftType{GiftKind::FreeSpins, *spins};
    return std::nullopt;
}

std::string GiftType::stored() const {
    // FreeSpins has no row in kGiftNames, so idName would return an empty name for it.
    return kind == GiftKind::FreeSpins ? freeSpinsText(freeSpins) : std::string(idName(kGiftNames, kind));
}

}  // namespace slots
