#pragma once
#include <deque>
#include <string>

#include "engine/platform/AdNetwork.h"
#include "engine/platform/LogSink.h"

namespace engine {

// Desktop form of an ad network: desktops have no advert SDK, so the network starts and then has no
// fill. Every load fails with "no fill" and showing reports an error, as a phone network does when
// it has nothing to show; the game carries on without the advert. Each call is a line in the log
// (the app signature never is). Events wait for update(), as on the phone.
class DesktopAdNetwork final : public AdNetwork {
  public:
    DesktopAdNetwork(std::string name, LogSink log) : name_(std::move(name)), log_(std::move(log)) {}

    std::string name() const override { return name_; }
    void init(const AdInitParams& params, Listener listener) override;
    void load(AdKind kind, const std::string& unitId) override;
    bool isLoaded(AdKind) const override { return false; }
    void show(AdKind kind) override;
    void hide() override;
    void update() override;

  private:
    void note(const std::string& what);
    void queue(std::string phase, std::string type, bool isError, std::string response);
    std::string name_;
    LogSink log_;
    Listener listener_;
    bool initialized_ = false;
    AdEventQueue events_;
};

}  // namespace engine
