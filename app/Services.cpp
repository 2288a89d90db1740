// The quiet forms: what runs until each module's own subsystem replaces it. They do nothing and
// report nothing, so start-up and the machine behave as they would with no network at all.
#include "app/Services.h"

#include "app/App.h"

namespace slots {

namespace {
class QuietAbBucket final : public AbBucket {
  public:
    explicit QuietAbBucket(std::string b) : b_(std::move(b)) {}
    std::string bucket() const override { return b_; }

  private:
    std::string b_;
};
class QuietNetworkCalls final : public NetworkCalls {
  public:
    void submitUsersData(bool, bool) override {}
    void restoreUsersData() override {}
    void getMachineConfigs() override {}
    void currentRank(double) override {}
};
class QuietAdClass final : public AdClass {
  public:
    void init() override {}
};
class QuietPromote final : public Promote {};
class QuietCountly final : public Countly {};
}  // namespace

std::unique_ptr<AbBucket> ServiceFactory::abBucket(App& app) {
    return std::make_unique<QuietAbBucket>(app.rt.random().uniformInt(0, 1) ? "B" : "A");
}
std::unique_ptr<AdClass> ServiceFactory::adClass(App&) {
    return std::make_unique<QuietAdClass>();
}
std::unique_ptr<Promote> ServiceFactory::promote(App&) {
    return std::make_unique<QuietPromote>();
}
std::unique_ptr<NetworkCalls> ServiceFactory::networkcalls(App&) {
    return std::make_unique<QuietNetworkCalls>();
}
std::unique_ptr<Countly> ServiceFactory::countly(App&) {
    return std::make_unique<QuietCountly>();
}

}  // namespace slots
