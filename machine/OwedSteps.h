#pragma once
#include <array>
#include <cstddef>
#include <optional>

namespace slots {

// What the payout chain owes the player before a spin's win is paid. Whoever finds a step adds it
// (the landing, the level bar, a popup as it closes); the chain takes them one per run, in the fixed
// order of Step, each raising its own screen. A new screen in the chain is a new Step here and a
// case in the chain, nothing more.
class OwedSteps {
  public:
    enum class Step { Minigame, FiveInARow, FreeSpins, LevelUp, Gift };
    static constexpr size_t kSteps = 5;

    void add(Step step) { flag(step) = true; }
    // Free spins with the count handed out (a gift, the shop); without a count the chain gives the
    // scatters' number. A later count replaces an earlier one still owed.
    void addFreeSpins(int count) {
        if (count <= 0) return;
        freeSpins_ = count;
        add(Step::FreeSpins);
    }
    bool owes(Step step) const { return owed_[static_cast<size_t>(step)]; }
    void drop(Step step) {
        flag(step) = false;
        if (step == Step::FreeSpins) freeSpins_ = 0;
    }
    int freeSpinsCount() const { return freeSpins_; }
    // The flag itself, for the developer console's toggles (the record outlives the console).
    bool& flag(Step step) { return owed_[static_cast<size_t>(step)]; }

    struct Taken {
        Step step;
        int freeSpins = 0;  // Step::FreeSpins: the count handed out, 0 for the scatters' number
    };
    // The first step owed, in order, taken off the record.
    std::optional<Taken> takeNext() {
        for (size_t i = 0; i < kSteps; ++i) {
            if (!owed_[i]) continue;
            const Taken taken{static_cast<Step>(i), static_cast<Step>(i) == Step::FreeSpins ? freeSpins_ : 0};
            drop(taken.step);
            return taken;
        }
        return std::nullopt;
    }

  private:
    std::array<bool, kSteps> owed_{};
    int freeSpins_ = 0;
};

}  // namespace slots
