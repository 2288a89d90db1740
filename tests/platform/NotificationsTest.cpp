#include <gtest/gtest.h>

#include "engine/platform/Notifications.h"

namespace {

using engine::Notification;
using engine::Notifications;

TEST(Notifications, DeliversDueOnesOnceEarliestFirst) {
    int64_t wall = 1000;
    Notifications n([&] { return wall; });
    std::vector<std::string> got;
    n.setListener([&](const Notification& x) { got.push_back(x.alertText); });

    n.schedule(10800, "gift");
    n.schedule(60, "b");
    wall = 1010;
    n.schedule(50, "a");  // due at 1060 like "b", scheduled later
    n.schedule(-5, "now");
    auto pending = n.pending();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending.front().alertText, "now");
    EXPECT_EQ(pending.back().dueSeconds, 1000 + 10800);

    EXPECT_EQ(n.deliverDue(1059), 1);
    EXPECT_EQ(n.deliverDue(5000), 2);
    EXPECT_EQ(n.deliverDue(5000), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"now", "b", "a"}));
    EXPECT_EQ(n.deliverDue(1000 + 10800), 1);
    EXPECT_TRUE(n.pending().empty());
}

TEST(Notifications, CancelAndRescheduleFromTheListener) {
    int64_t wall = 0;
    Notifications n([&] { return wall; });
    auto keep = n.schedule(10, "keep");
    auto drop = n.schedule(10, "drop");
    EXPECT_TRUE(n.cancel(drop));
    EXPECT_FALSE(n.cancel(drop));
    int delivered = 0;
    n.setListener([&](const Notification& x) {
        ++delivered;
        EXPECT_EQ(x.id, keep);
        wall = 10;
        n.schedule(0, "again");  // due at once, but waits for the next delivery
    });
    EXPECT_EQ(n.deliverDue(10), 1);
    EXPECT_EQ(n.pending().size(), 1u);
    n.cancelAll();
    EXPECT_EQ(n.deliverDue(100), 0);
    EXPECT_EQ(delivered, 1);
}

}  // namespace
