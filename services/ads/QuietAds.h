#pragma once
#include "app/ports/AdClass.h"

namespace slots {

// The quiet forms: no advert is ever asked for or shown, and no app is promoted.
class QuietAdClass final : public AdClass {
  public:
    void init() override {}
    std::string getOS() const override { return "android"; }
};
class QuietPromote final : public Promote {
  public:
    std::optional<std::string> getHouseAdPackageNamePopup() const override { return std::nullopt; }
    std::optional<std::string> getHouseAdPackageNameMenuItem() const override { return std::nullopt; }
    void openStore(const std::string&) override {}
    void scheduleReward(const std::string&) override {}
};

}  // namespace slots
