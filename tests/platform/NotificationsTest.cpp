/*
 * Runs the same schedule tests against the desktop and the recording form of the notifications,
 * then checks the extra history that the recording form keeps. Scheduling turns a delay into a due
 * time by adding the injected wall clock, while deliverDue() is told the current time by its
 * caller. Tests can therefore place both moments exactly without waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Notifications.h"

namespace {

using engine::Notification;
using engine::Notifications;

// Both forms keep the schedule the game relies on: delivery when due on the wall clock.
struct Form {
    // Becomes the suffix of the generated test names, so it may hold letters, digits and
    // underscores.
    const char* name;
    // Builds a fresh object for each test around that test's own clock.
    std::function<std::unique_ptr<Notifications>(std::function<int64_t()> wall)> make;
};
class NotificationForms : public ::testing::TestWithParam<Form> {};

TEST_P(NotificationForms, DeliversDueOnesOnceEarliestFirst) {
    int64_t wall = 1000;
    auto form = GetParam().make([&] { return wall; });
    Notifications& n = *form;
    std::vector<std::string> got;
    n.setListener([&](const Notification& x) { got.push_back(x.alertText); });

    n.schedule(10800, "gift");
    n.schedule(60, "b");
    wall = 1010;
    n.schedule(50, "a");  // due at 1060 like "b", scheduled later
    // A negative delay is accepted: 1010 - 5 gives a due time of 1005, which puts this one at the
    // front of the pending list.
    n.schedule(-5, "now");
    auto pending = n.pending();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending.front().alertText, "now");
    EXPECT_EQ(pending.back().dueSeconds, 1000 + 10800);

    // At 1059 just the one due at 1005 is ready. "b" (1000 + 60) and "a" (1010 + 50) are both due
    // at 1060, and the tie goes to the one scheduled first.
    EXPECT_EQ(n.deliverDue(1059), 1);
    EXPECT_EQ(n.deliverDue(5000), 2);
    EXPECT_EQ(n.deliverDue(5000), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"now", "b", "a"}));
    // A due time equal to the given time counts as due: 1000 + 10800 is 11800.
    EXPECT_EQ(n.deliverDue(1000 + 10800), 1);
    EXPECT_TRUE(n.pending().empty());
}

TEST_P(NotificationForms, CancelAndRescheduleFromTheListener) {
    int64_t wall = 0;
    auto form = GetParam().make([&] { return wall; });
    Notifications& n = *form;
    auto keep = n.schedule(10, "keep");
    auto drop = n.schedule(10, "drop");
    EXPECT_TRUE(n.cancel(drop));
    EXPECT_FALSE(n.cancel(drop));
    int delivered = 0;
    n.setListener([&](const Notification& x) {
        ++delivered;
        EXPECT_EQ(x.id, keep);
        wall = 10;
        // Its due time is 10 + 0 = 10, which the running deliverDue(10) would also accept; the
        // count of 1 shows that the pass does not pick up what its listener adds.
        n.schedule(0, "again");  // due at once, but waits for the next delivery
    });
    EXPECT_EQ(n.deliverDue(10), 1);
    EXPECT_EQ(n.pending().size(), 1u);
    n.cancelAll();
    EXPECT_EQ(n.deliverDue(100), 0);
    EXPECT_EQ(delivered, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NotificationForms,
    ::testing::Values(
        Form{"Desktop",
             [](auto wall) { return std::make_unique<engine::DesktopNotifications>(std::move(wall)); }},
        Form{"Recording",
             [](auto wall) { return std::make_unique<engine::RecordingNotifications>(std::move(wall)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingNotifications, KeepsEveryScheduledAndDeliveredOne) {
    int64_t wall = 500;
    engine::RecordingNotifications n([&] { return wall; });
    n.schedule(100, "bonus");
    const uint64_t cancelled = n.schedule(50, "gone");
    n.cancel(cancelled);
    EXPECT_EQ(n.deliverDue(600), 1);  // no listener: delivered all the same
    // The history keeps the cancelled entry too; cancelling affects delivery, not this record.
    ASSERT_EQ(n.scheduled().size(), 2u);
    EXPECT_EQ(n.scheduled()[1].alertText, "gone");
    EXPECT_EQ(n.scheduled()[1].dueSeconds, 550);
    ASSERT_EQ(n.delivered().size(), 1u);
    EXPECT_EQ(n.delivered()[0].alertText, "bonus");
    EXPECT_EQ(n.delivered()[0].dueSeconds, 600);
}

}  // namespace
