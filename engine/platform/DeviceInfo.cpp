// DeviceInfo is a value holder plus two meters. The desktop identifier is a 64-bit FNV-1a hash of
// /etc/machine-id written as 16 hex digits, the length of an Android id: stable across runs on
// one machine, and the raw machine id never leaves it.
#include "engine/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace engine {

DeviceInfo::DeviceInfo(DeviceValues values, MsSinceStart msSinceStart, MemoryMeter scriptMemoryKb)
    : v_(std::move(values)),
      msSinceStart_(std::move(msSinceStart)),
      scriptMemoryKb_(std::move(scriptMemoryKb)) {
    // msSinceStart() calls the meter unchecked, so an empty one is replaced here; the lambda holds
    // its start time by value and outlives this constructor.
    if (!msSinceStart_) {
        auto start = std::chrono::steady_clock::now();
        msSinceStart_ = [start] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        };
    }
}

uint64_t DeviceInfo::scriptMemoryUsed() const {
    // Calling an empty std::function throws, so a missing meter reads as 0.
    return scriptMemoryKb_ ? scriptMemoryKb_() : 0;
}
double DeviceInfo::msSinceStart() const {
    return msSinceStart_();
}

// The match is exact and case-sensitive. Name and version change together, and isIOS() follows
// because it compares platformName.
bool DeviceInfo::setPlatform(std::string_view option) {
    if (option == "android") {
        v_.platformName = "Android";
        v_.platformVersion = "13";
    } else if (option == "ios") {
        v_.platformName = "iPhone OS";
        v_.platformVersion = "17.0";
    } else {
        return false;
    }
    return true;
}

namespace {

std::string machineHashId() {
    std::string seed;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        // Extraction stops at whitespace, so the trailing newline is not hashed; an absent or
        // empty file moves on to the next.
        if (in >> seed && !seed.empty()) break;
    }
    if (seed.empty()) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        seed = host;
    }
    uint64_t h = 1469598103934665603ull;
    // Unsigned bytes keep values above 127 from sign-extending into the xor. Changing the prefix
    // changes every identifier.
    for (unsigned char c : "slots-device:" + seed) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminator; zero padding keeps the length fixed, so 0xabc ends in
    // "abc" after thirteen zeros.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

uint64_t residentKb() {
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    // statm counts pages: 2560 resident pages of 4096 bytes give 10240 kilobytes.
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

}  // namespace

DeviceInfo desktopDeviceInfo(std::string appDisplayName, std::string appVersion,
                             DeviceInfo::MsSinceStart msSinceStart) {
    // Fields not set below keep their DeviceValues defaults, such as Android 13 and 720 by 1280.
    DeviceValues v;
    v.identifier = machineHashId();
    v.appDisplayName = std::move(appDisplayName);
    v.appVersion = std::move(appVersion);
    utsname u{};
    v.architecture = ::uname(&u) == 0 ? u.machine : "unknown";
    return DeviceInfo(std::move(v), std::move(msSinceStart), residentKb);
}

}  // namespace engine
