// State per ad kind: whether a load succeeds, whether an advert is cached. Loads wait in
// `loading_` and events in `events_` until update(), which settles the loads first and then hands
// out the events in order. Only the app id is kept from init; the signature is never stored.
#include "engine/platform/ScriptedAdNetwork.h"

namespace engine {

void ScriptedAdNetwork::queue(std::string phase, AdKind kind, bool isError, std::string response) {
    AdEvent e;
    e.provider = name_;
    e.phase = std::move(phase);
    e.type = adKindName(kind);
    e.isError = isError;
    e.response = std::move(response);
    events_.push(std::move(e));
}

void ScriptedAdNetwork::init(const AdInitParams& params, Listener listener) {
    calls_.push_back("init");
    listener_ = std::move(listener);
    initialized_ = true;
    appId_ = params.appId;
    AdEvent e;
    e.provider = name_;
    e.phase = "init";
    events_.push(std::move(e));
}

void ScriptedAdNetwork::load(AdKind kind, const std::string& unitId) {
    calls_.push_back(std::string("load ") + adKindName(kind) + (unitId.empty() ? "" : " " + unitId));
    if (initialized_) loading_.push_back(kind);
}

void ScriptedAdNetwork::show(AdKind kind) {
    calls_.push_back(std::string("show ") + adKindName(kind));
    if (!loaded_[index(kind)]) {
        queue("failed", kind, true, "no ad loaded");
        return;
    }
    // A banner stays cached while it shows; full-screen adverts are used up.
    if (kind != AdKind::Banner) loaded_[index(kind)] = false;
    showing_ = kind;
    queue("displayed", kind);
}

void ScriptedAdNetwork::hide() {
    calls_.push_back("hide");
    if (showing_ == AdKind::Banner) showing_.reset();
}

void ScriptedAdNetwork::closeShown() {
    if (!showing_) return;
    if (*showing_ == AdKind::RewardedVideo) queue("reward", *showing_);
    queue("closed", *showing_);
    showing_.reset();
}

void ScriptedAdNetwork::clickShown() {
    if (showing_) queue("clicked", *showing_);
}

void ScriptedAdNetwork::update() {
    while (!loading_.empty()) {
        AdKind k = loading_.front();
        loading_.pop_front();
        if (succeed_[index(k)]) {
            loaded_[index(k)] = true;
            queue("loaded", k);
        } else {
            queue("failed", k, true, "no fill");
        }
    }
    // Events raised by listeners during this walk wait for the next update.
    events_.deliver(listener_);
}

}  // namespace engine
