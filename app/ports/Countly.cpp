/*
 * Picks the menu's house-ad label from the bucket a subclass reports: exactly "B" gets one text,
 * anything else, even "b" or empty, the other.
 */
#include "app/ports/Countly.h"

namespace slots {

std::string houseAdMenuStringFor(const std::string& bucket) {
    return bucket == "B" ? "Get 10,000 free credits!\nTap and install out latest app"
                         : "Download our latest app!\nGet 10,000 free credits";
}

std::string AbBucket::houseAdMenuString() const {
    return houseAdMenuStringFor(bucket());
}

}  // namespace slots
