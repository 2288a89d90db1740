#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace slots {

// SHA-256 (FIPS 180-4). The game server lists players on its boards by this one-way form of their
// device id, which is the only credential its protocol has; the game finds its own row by it.
std::array<uint8_t, 32> sha256(std::string_view data);
std::string sha256Hex(std::string_view data);  // 64 lower-case hex digits

}  // namespace slots
