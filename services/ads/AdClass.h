#pragma once

namespace slots {

// `adClass`: the ad mediation over the advert networks.
class AdClass {
  public:
    virtual ~AdClass() = default;
    virtual void init() = 0;
};

// `promote`: the house-ad promotion of the maker's other apps.
class Promote {
  public:
    virtual ~Promote() = default;
};

}  // namespace slots
