#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/GameHistory.h"
#include "app/PlayerStore.h"
#include "app/Settings.h"
#include "app/ports/AdClass.h"
#include "app/ports/Countly.h"
#include "app/ports/NetworkCalls.h"
#include "engine/runtime/Runtime.h"
#include "utilities/JsonFiles.h"
#include "utilities/Log.h"
#include "utilities/MemoryMeter.h"
#include "utilities/OnScreenPrint.h"
#include "utilities/PopupKit.h"
#include "utilities/Sounds.h"

namespace slots {

// `loadsave`: the only way the player store reaches the disk. A save of the store is written when the
// frame's work is done (the runtime's flush hook, which also runs before the app is suspended or
// exits), not at each call: a spin asks for several, and each would be a whole write and two fsyncs.
// What is written is the store as it is then, so the last state of the frame wins.
class LoadSave {
  public:
    explicit LoadSave(engine::Files& files) : files_(files) {}
    // A record with no owner to read later is written at once.
    void saveTable(const Json& record, const std::string& fileName) {
        if (held_.count(fileName)) return;
        slots::saveTable(files_, record, fileName);
    }
    void saveTable(const PlayerStore& store, const std::string& fileName) {
        if (held_.count(fileName)) return;
        for (auto& p : pending_)
            if (p.fileName == fileName) {
                p.store = &store;
                return;
            }
        pending_.push_back({fileName, &store});
    }
    // A record with an owner that keeps it (the game history) waits for the frame's end too.
    void saveRecord(const Json& record, const std::string& fileName) {
        if (held_.count(fileName)) return;
        for (auto& p : pending_)
            if (p.fileName == fileName) return;
        pending_.push_back({fileName, nullptr, &record});
    }
    // Writes every save asked for since the last flush; nothing when none was. The stores go first:
    // a record that follows from the store (a finished round in the history) must never reach the
    // disk ahead of it.
    void flush() {
        auto pending = std::move(pending_);
        pending_.clear();
        for (const auto& p : pending)
            if (p.store) write(p);
        for (const auto& p : pending)
            if (!p.store) write(p);
    }
    bool hasPending() const { return !pending_.empty(); }
    uint64_t storeWrites() const { return storeWrites_; }  // whole writes of a store so far
    std::optional<Json> loadTable(const std::string& fileName) { return slots::loadTable(files_, fileName); }
    LoadedTable loadTableChecked(const std::string& fileName) {
        return slots::loadTableChecked(files_, fileName);
    }
    // The file on disk holds a record this run could not read or keep aside, or one that must stay as
    // it is (the console's reset): no save of this run writes over it (the game plays on in memory and
    // the next launch tries the file again). A save asked for before the hold is written first, as it
    // would have been had it not waited for the frame's end.
    void holdFile(const std::string& fileName) {
        flushFile(fileName);
        held_.insert(fileName);
    }
    bool isHeld(const std::string& fileName) const { return held_.count(fileName) > 0; }

  private:
    struct Pending {
        std::string fileName;
        const PlayerStore* store;
        const Json* record = nullptr;
    };
    void flushFile(const std::string& fileName) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->fileName == fileName) {
                const Pending p = *it;
                pending_.erase(it);
                write(p);
                return;
            }
    }
    // One save asked for: a store's record or a kept one, unless its file is held.
    void write(const Pending& p) {
        if (held_.count(p.fileName)) return;
        if (!p.store) return slots::saveTable(files_, *p.record, p.fileName);
        slots::saveTable(files_, p.store->json(), p.fileName);
        ++storeWrites_;
    }

    engine::Files& files_;
    std::set<std::string> held_;
    std::vector<Pending> pending_;
    uint64_t storeWrites_ = 0;
};

// The app-wide values and modules, created once in main and passed by reference to every screen.
struct App {
    explicit App(engine::Runtime& runtime)
        : rt(runtime), loadsave(runtime.files()), flushSaves(rt.addFlushHook([this] { flushSavesNow(); })) {}
    // A save asked for on the way out still reaches the disk.
    ~App() { flushSavesNow(); }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    engine::Runtime& rt;
    Settings settings;
    PlayerStore storeTable;

    bool isDebug = false;
    bool isExiting = false;
    // Start-up found a round the last run left unfinished: the machine that comes up finishes it.
    bool finishLastRound = false;
    bool isIOS = false;
    bool didTapYesOnAd = false;
    std::string houseAdPackageID;  // the promoted app the player agreed to install
    std::string OS = "android";
    std::string machineName;
    std::string appKey;
    std::vector<std::string> launchArgs;
    std::array<std::string, 3> fonts{"ChunkFive Ex", "Bebas Neue", "Star Jedi"};
    double sessionStartSpins = 0;
    double splashTime = 3000;
    std::optional<uint64_t> fixedSeed;  // a driven run's seed; otherwise start-up seeds from the clock
    bool developerMode = false;         // the simulator or the reserved name: the on-screen log is up

    GameLog log;
    LoadSave loadsave;
    GameHistory history;  // loaded at start-up
    // Run just before a save of the store is written: the machine puts the round under way into the
    // store then, so the write holds the credits and the round's state as one.
    std::function<void()> beforeStoreWrite;
    engine::Subscription flushSaves;  // the runtime writes the frame's saves through it
    std::unique_ptr<AbBucket> abBucket;
    std::unique_ptr<AdClass> adClass;
    std::unique_ptr<Promote> promote;
    std::unique_ptr<NetworkCalls> networkcalls;
    std::unique_ptr<Countly> countly;
    std::unique_ptr<Sounds> sounds;  // made at start-up, before any screen can want it
    // Developer mode only; absent otherwise. Shared so that the game log's feed into it can tell
    // when it is gone (the log outlives it as the app is taken down).
    std::shared_ptr<OnScreenPrint> onScreenPrint;
    std::unique_ptr<MemoryMeter> fps;  // the memory meter, when the settings ask for one

    // Which free channel a sound takes is a look: it draws from the cosmetic generator.
    void makeSounds() { sounds = std::make_unique<Sounds>(rt.audio(), rt.assets(), rt.cosmeticRandom(), OS); }

    void saveStore() { loadsave.saveTable(storeTable, "gamestore.json"); }
    void flushSavesNow() {
        if (beforeStoreWrite && loadsave.hasPending()) beforeStoreWrite();
        loadsave.flush();
    }
    // The store's music and effects levels to the sound manager (the mute stays as it is).
    void applySoundLevels() {
        if (sounds)
            sounds->setVolumes(static_cast<float>(storeTable.get(store::musicVolume)),
                               static_cast<float>(storeTable.get(store::effectsVolume)));
    }
    // A design event for analytics ("Buttons:Mute", ...): `analytics.addDesignEvent`, which records
    // nothing; the game log keeps a line of it for whoever reads the log.
    // Where a debug build writes what it noticed; null in a shipped one.
    GameLog* debugLog() { return isDebug ? &log : nullptr; }
    // The player (or the system, where it says so) asked for less motion: celebrations keep their
    // results and payments, not their showers.
    bool reducedMotion() const { return storeTable.get(store::reducedMotion) || rt.device().prefersReducedMotion(); }
    // A popup's or minigame's particle shower (popups::burst); none with reduced motion.
    engine::DisplayObject* burst(engine::Group& parent, const std::string& description, const std::string& texture,
                                 double scale, double opacity) {
        if (reducedMotion()) return nullptr;
        return popups::burst(rt, debugLog(), parent, description, texture, scale, opacity);
    }
    void designEvent(const std::string& eventId) {
        if (countly) countly->analytics().addDesignEvent({eventId});
        log.line("design event " + eventId);
    }
};

}  // namespace slots
