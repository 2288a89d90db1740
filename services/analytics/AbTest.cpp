#include "services/analytics/AbTest.h"

namespace slots {

std::string houseAdMenuStringFor(const std::string& bucket) {
    return bucket == "B" ? "Get 10,000 free credits!\nTap and install out latest app"
                         : "Download our latest app!\nGet 10,000 free credits";
}

std::string AbBucket::houseAdMenuString() const {
    return houseAdMenuStringFor(bucket());
}

std::string bucketFor(std::string_view deviceId, int draw) {
    for (auto it = deviceId.rbegin(); it != deviceId.rend(); ++it)
        if (*it >= '0' && *it <= '9') return (*it - '0') % 2 == 0 ? "A" : "B";
    return draw == 2 ? "B" : "A";
}

// The draw is taken even when the identifier decides, so the generator moves the same way on every
// device and what start-up draws after it does not depend on the identifier.
AbTest::AbTest(std::string_view deviceId, engine::Random& random)
    : abSplitVersion_(bucketFor(deviceId, static_cast<int>(random.uniformInt(1, 2)))) {}

}  // namespace slots
