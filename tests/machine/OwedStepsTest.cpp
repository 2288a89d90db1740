// The chain's owed steps: added in any order, taken in the chain's.
#include <gtest/gtest.h>

#include <vector>

#include "machine/OwedSteps.h"

using slots::OwedSteps;
using Step = OwedSteps::Step;

namespace {

TEST(OwedSteps, AreTakenOnePerRunInTheChainsOrderWhateverOrderTheyCameIn) {
    OwedSteps owed;
    owed.add(Step::Gift);
    owed.add(Step::LevelUp);
    owed.addFreeSpins(15);
    owed.add(Step::FiveInARow);
    owed.add(Step::Minigame);
    owed.add(Step::Minigame);  // owed twice is owed once: one screen per step
    std::vector<Step> taken;
    while (const auto t = owed.takeNext()) {
        taken.push_back(t->step);
        EXPECT_EQ(t->freeSpins, t->step == Step::FreeSpins ? 15 : 0);
    }
    EXPECT_EQ(taken, (std::vector<Step>{Step::Minigame, Step::FiveInARow, Step::FreeSpins, Step::LevelUp,
                                        Step::Gift}));
    EXPECT_EQ(owed.freeSpinsCount(), 0);
}

TEST(OwedSteps, FreeSpinsCarryTheLastCountGivenOrNoneForTheScatters) {
    OwedSteps owed;
    owed.addFreeSpins(0);  // a count of nothing owes nothing
    EXPECT_FALSE(owed.owes(Step::FreeSpins));
    owed.addFreeSpins(10);
    owed.addFreeSpins(20);
    EXPECT_EQ(owed.takeNext()->freeSpins, 20);
    owed.add(Step::FreeSpins);  // the scatters': the chain gives the machine's number
    EXPECT_EQ(owed.takeNext()->freeSpins, 0);
    owed.addFreeSpins(5);
    owed.drop(Step::FreeSpins);
    EXPECT_FALSE(owed.takeNext());
}

}  // namespace
