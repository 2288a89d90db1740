#pragma once
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "app/ports/Countly.h"

namespace slots {

// The bucket of a device: the last decimal digit of its identifier decides (even "A", odd "B");
// an identifier without digits keeps the draw (1 "A", 2 "B").
std::string bucketFor(std::string_view deviceId, int draw);

// `utilities.ABtest`: draws once when it loads (after start-up seeded the generator); the device's
// last digit then overrides the draw.
class AbTest final : public AbBucket {
  public:
    AbTest(std::string_view deviceId, engine::Random& random);
    std::string bucket() const override { return abSplitVersion_; }

  private:
    std::string abSplitVersion_;
};

}  // namespace slots
