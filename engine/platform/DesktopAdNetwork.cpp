// Events queue up in call order and update() hands out those that were queued before it began, so a
// listener that loads again from inside its callback hears the answer on the next frame.
#include "engine/platform/DesktopAdNetwork.h"

namespace engine {

void DesktopAdNetwork::note(const std::string& what) {
    if (log_) log_("ads " + name_ + ": " + what);
}

void DesktopAdNetwork::queue(std::string phase, std::string type, bool isError, std::string response) {
    AdEvent e;
    e.provider = name_;
    e.phase = std::move(phase);
    e.type = std::move(type);
    e.isError = isError;
    e.response = std::move(response);
    events_.push(std::move(e));
}

void DesktopAdNetwork::init(const AdInitParams&, Listener listener) {
    note("init");  // the parameters stay out of the log: one of them is a secret
    listener_ = std::move(listener);
    initialized_ = true;
    queue("init", {}, false, {});
}

void DesktopAdNetwork::load(AdKind kind, const std::string& unitId) {
    note(std::string("load ") + adKindName(kind) + (unitId.empty() ? "" : " " + unitId));
    if (initialized_) queue("failed", adKindName(kind), true, "no fill");
}

void DesktopAdNetwork::show(AdKind kind) {
    note(std::string("show ") + adKindName(kind));
    queue("failed", adKindName(kind), true, "no ad loaded");
}

void DesktopAdNetwork::hide() {
    note("hide");
}

void DesktopAdNetwork::update() {
    events_.deliver(listener_);
}

}  // namespace engine
