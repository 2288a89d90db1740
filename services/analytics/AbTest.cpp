#include "services/analytics/AbTest.h"

namespace slots {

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
