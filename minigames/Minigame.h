#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/core/ListenerList.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;
class Machine;

// One bonus minigame: an overlay "minigames.<name>.<name>" whose files lie in minigames/<name>/
// (pictures under images/, sounds under sounds/). The machine opens it (modal, with a fade) with its
// guard `isInMinigame` set; the game plays, sets its prize and closes itself. When it is fully
// hidden, however that came about, the base removes the game's sounds, releases the guard and hands
// the prize to the machine's payout chain, exactly once. There is no close control.
class Minigame : public engine::Scene {
  public:
    Minigame(App& app, std::string name);

    // Reads the prize scale, then builds the game (build()). A level-up while it plays changes nothing.
    void create(const engine::SceneParams& params) final;
    // Did: hidden() first, then the sounds go, the guard is released and the prize is paid.
    void hide(engine::ScenePhase phase) final;

    const std::string& gameName() const { return name_; }
    double level() const { return level_; }  // `storeTable.level` as it was when the game opened
    double prize() const { return prize_; }  // whole credits, 0 or more
    bool closing() const { return closing_; }

    // The folder's files, relative to the resources: "minigames/<name>/" + file.
    std::string path(const std::string& file) const;
    std::string imagePath(const std::string& file) const;  // "minigames/<name>/images/" + file
    // "minigames/<name>/sounds/<id>.<ext>": mp3 when the app's `OS` is "ios", else ogg.
    std::string soundPath(const std::string& id) const;

  protected:
    virtual void build() = 0;  // the screen, into view(); level() is set
    virtual void hidden() {}   // fully hidden, before the sounds go and the prize is paid

    void setPrize(double credits);  // anything not finite or below 0 counts as 0
    // The game's sounds, registered with the sound manager from soundPath(id) and removed when the
    // game is hidden. Channel -1 plays on any of 20..32.
    void addSound(const std::string& id, int channel);     // loaded whole
    void addStream(const std::string& id, int channel);    // streamed (long loops)
    void addMusic(const std::string& id, int channel);     // streamed, at the music volume
    void playSound(const std::string& id, int plays = 1);  // 0 loops until stopped
    void stopSound(const std::string& id);
    void hideBanner();  // the app-wide `adListener`: banner, hide
    // Hides this overlay (with the fade it was opened with, or as told); later calls do nothing.
    void close(std::optional<bool> fade = std::nullopt);
    // Runs `step` once for every 1000/60 ms that passes from now on, so a game that moves by frames
    // moves the same on any machine: a long frame runs every step it owes (at most kMaxStepsPerFrame,
    // the rest of a stall is dropped), a short one may run none. `step` returns false to end.
    static constexpr int kMaxStepsPerFrame = 60;
    engine::ListenerRef everyStep(std::function<bool()> step);

    Machine* machine() const;  // the machine beneath; null without one

    App& app_;

  private:
    std::string name_;
    double level_ = 1;
    double prize_ = 0;
    bool closing_ = false;
    bool paid_ = false;
    std::set<std::string> sounds_;
};

}  // namespace slots
