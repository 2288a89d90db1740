#pragma once
#include <string>
#include <utility>

#include "app/ports/Countly.h"

namespace slots {

// The quiet forms: nothing is recorded or sent; the bucket is still drawn, as the game expects one.
class QuietCountly final : public Countly {};
class QuietAbBucket final : public AbBucket {
  public:
    explicit QuietAbBucket(std::string b) : b_(std::move(b)) {}
    std::string bucket() const override { return b_; }

  private:
    std::string b_;
};

}  // namespace slots
