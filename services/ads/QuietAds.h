#pragma once
#include "services/ads/AdClass.h"

namespace slots {

// The quiet forms: no advert is ever asked for or shown.
class QuietAdClass final : public AdClass {
  public:
    void init() override {}
};
class QuietPromote final : public Promote {};

}  // namespace slots
