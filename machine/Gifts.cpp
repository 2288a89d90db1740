// Everything here is scheduled in the scene's scope. A gift that pays through the payout chain locks
// the machine at once and waits for a spin in progress, or a screen that is up, to end (Grants).
#include "machine/Gifts.h"

#include <cmath>

#include "app/Events.h"
#include "app/Screens.h"
#include "machine/CoreScene.h"

namespace slots {

using namespace engine;

Gifts::Gifts(CoreScene& machine) : m_(machine), s_(machine.state_), rt_(machine.rt()) {}

Gifts::~Gifts() {
    if (attached_) rt_.notifications().setListener({});
}

void Gifts::attach() {
    rt_.notifications().setListener([this](const Notification& n) { onNotification(n); });
    attached_ = true;
}

void Gifts::setupNotification(int64_t delaySeconds) {
    const Json& entries = jsonList(m_.machineData, "notifications");
    if (entries.empty()) return;  // a machine that promises no gift schedules none
    const auto pick = rt_.random().uniformInt(1, static_cast<int64_t>(entries.size()));
    const Json& entry = entries[static_cast<size_t>(pick - 1)];
    notificationId_ = rt_.notifications().schedule(delaySeconds, jsonText(entry, "message"));
    App& app = m_.app();
    app.storeTable.set(store::giftType, jsonText(entry, "item"));
    app.saveStore();
}

void Gifts::showGiftPopup() {
    s_.boolean.areReelsSpinning = true;
    // Without the popup in this build the chain runs as if it had closed with nothing to pay.
    if (!rt_.scenes().showOverlay(screens::kGiftPopup, {.isModal = true, .fade = true})) m_.runPayout(0);
}

void Gifts::onNotification(const Notification&) {
    App& app = m_.app();
    PlayerStore& s = app.storeTable;
    const std::optional<std::string> giftType = s.text(store::giftType.key);
    if (app.isDebug) app.log.print({Json("Notification"), Json(giftType.value_or(""))});
    s.set(store::bonusTimer, static_cast<double>(rt_.wallClock().now() + kGiftEverySeconds));
    app.saveStore();
    // No gift type stored is the plain gift; a type the game does not know gives nothing.
    const std::optional<GiftType> gift = giftType ? GiftType::parse(*giftType) : GiftType{};
    if (!gift) return;
    switch (gift->kind) {
        case GiftKind::FreeGift:
            m_.grants().whenIdle([this] { showGiftPopup(); });
            break;
        case GiftKind::FreeSpins:
            m_.grants().whenIdle([this, n = gift->freeSpins] {
                s_.boolean.areReelsSpinning = true;
                m_.showFreeSpinPopup(n);
            });
            break;
        case GiftKind::FreeMinigame:
            m_.grants().whenIdle(
                [this] {
                    s_.boolean.areReelsSpinning = true;
                    m_.startMinigame();
                },
                750);
            break;
        case GiftKind::DoubleDiamonds:
            m_.runPowerupItem(PowerupKind::DoubleDiamonds, 600);
            m_.updateTextFields();
            break;
    }
}

void Gifts::onSystemEvent(LifecycleEvent e) {
    App& app = m_.app();
    PlayerStore& s = app.storeTable;
    if (e == LifecycleEvent::Suspend || e == LifecycleEvent::Exit) {
        // One gift notification at a time: a second suspend without a return schedules nothing more.
        if (!notificationId_ && s.get(store::notifications)) setupNotification(kGiftEverySeconds);
        m_.boosts().removePowerupTimers();
        return;
    }
    // Started or resumed, in this order.
    rt_.after(m_.scope(), 2000, [this](const TimerEvent&) { m_.boosts().createPowerupTimers(); });
    rt_.after(m_.scope(), 3000, [this](const TimerEvent&) {
        rt_.events().emit(kAdListener, AdListenerEvent{"banner", "show"});
    });
    rt_.notifications().cancelAll();
    notificationId_.reset();
    if (app.didTapYesOnAd) {
        if (rt_.storePopup().isInstalled(app.houseAdPackageID))
            app.designEvent("House Ad:Popup:Installed:" + app.houseAdPackageID);
        app.didTapYesOnAd = false;
    }
    // Without notifications the gift comes as a popup once it is due.
    auto due = [this] {
        const PlayerStore& s = m_.app().storeTable;
        return !s.get(store::notifications) &&
               static_cast<double>(rt_.wallClock().now()) >= s.get(store::bonusTimer);
    };
    if (!due()) return;
    auto give = [this, due] {
        if (!due()) return;  // another return got there first
        m_.app().storeTable.set(store::bonusTimer,
                                static_cast<double>(rt_.wallClock().now() + kGiftEverySeconds));
        showGiftPopup();
        m_.app().saveStore();
    };
    // At a launch, start-up lays the splash over the machine in the same step as this start: the
    // first look waits a frame, so the gift never opens under the splash only to be replaced by it
    // (and lost). It then waits for the splash, like any other screen, to go.
    if (e == LifecycleEvent::Start)
        m_.grants().whenIdle(give, 0);
    else
        m_.grants().whenIdle(give);
}

}  // namespace slots
