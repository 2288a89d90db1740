/*
 * Checks the queue of modal alerts and the timed toasts without a real screen or clock. Alerts
 * wait in show order, and only the one at the front can be answered; its callback gets the number
 * of the pressed button. Toasts are stamped with the time from a clock function handed in at
 * construction, while what is visible is asked for at a time the caller passes. The tests move the
 * local variable behind that clock between calls, so no test sleeps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Alerts.h"
#include "engine/platform/Toasts.h"

namespace {

TEST(Alerts, AnsweringPressesOneButtonOfTheAlertOnScreen) {
    engine::Alerts alerts;
    std::vector<int> answers;
    alerts.show("Please rate us!", "Would you like to...", {"No Thanks :(", "Cool, lets do it"},
                [&](int i) { answers.push_back(i); });
    // An empty button list still gives an alert with one "OK" button, so it can be answered;
    // pressing that button reports 1, which the callback records as 101.
    alerts.show("Second", "", {}, [&](int i) { answers.push_back(100 + i); });
    ASSERT_NE(alerts.pending(), nullptr);
    EXPECT_EQ(alerts.pending()->title, "Please rate us!");
    EXPECT_EQ(alerts.pending()->buttons.size(), 2u);

    // Buttons count from 1. With two buttons, 0 and 3 are both out of range: the answer is
    // refused, no callback runs and the alert stays in front.
    EXPECT_FALSE(alerts.answer(0));
    EXPECT_FALSE(alerts.answer(3));
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(alerts.answer(2));
    ASSERT_NE(alerts.pending(), nullptr);
    EXPECT_EQ(alerts.pending()->buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_EQ(answers, (std::vector<int>{2, 101}));
    EXPECT_EQ(alerts.pending(), nullptr);
    EXPECT_FALSE(alerts.answer(1));
}

TEST(Alerts, CallbackMayOpenAnotherAndCancelRemovesUnanswered) {
    engine::Alerts alerts;
    int answered = 0;
    auto first = alerts.show("A", "", {"x"}, [&](int) {
        ++answered;
        // Shown from inside the callback, while the answer to "A" is still being handled. "B"
        // joins behind "C", so cancelling "C" leaves "B" in front.
        alerts.show("B", "", {"y"}, [&](int) { ++answered; });
    });
    auto other = alerts.show("C", "", {"z"}, [&](int) { ADD_FAILURE() << "cancelled alert answered"; });
    EXPECT_TRUE(alerts.answer(1));
    EXPECT_NE(first, other);
    EXPECT_TRUE(alerts.cancel(other));
    EXPECT_EQ(alerts.pending()->title, "B");
    alerts.answer(1);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(alerts.count(), 0u);
}

// Both forms report what is on screen by time, as the system layer draws them.
struct ToastForm {
    const char* name;
    std::function<std::unique_ptr<engine::Toasts>(std::function<double()> nowMs)> make;
};
class ToastForms : public ::testing::TestWithParam<ToastForm> {};

// The three toasts start at 0, 500 and 500. The first covers 0 to 1000 and the last 500 to 3000.
TEST_P(ToastForms, VisibleForTheirDurationOldestFirst) {
    double now = 0;
    auto form = GetParam().make([&] { return now; });
    engine::Toasts& toasts = *form;
    toasts.show("Submitting Score", 1000);
    now = 500;
    toasts.show("machinedata.json MISSING");  // the short default
    toasts.show("NEW LEADERBOARD RANK: \n#42", 2500, engine::ToastAlign::Left);

    auto texts = [](const std::vector<engine::Toast>& v) {
        std::vector<std::string> out;
        for (auto& t : v) out.push_back(t.text);
        return out;
    };
    EXPECT_EQ(texts(toasts.visible(999)).size(), 3u);
    // The end time is exclusive: a toast shown at 0 for 1000 ms is there at 999 and gone at 1000.
    // The default toast, shown at 500, is still there at 1000 and gone by 2500, so its duration is
    // over 500 ms and at most 2000.
    EXPECT_EQ(texts(toasts.visible(1000)),
              (std::vector<std::string>{"machinedata.json MISSING", "NEW LEADERBOARD RANK: \n#42"}));
    EXPECT_EQ(texts(toasts.visible(2500)), std::vector<std::string>{"NEW LEADERBOARD RANK: \n#42"});
    EXPECT_TRUE(toasts.visible(3000).empty());
    ASSERT_EQ(toasts.visible(2500).size(), 1u);
    EXPECT_EQ(toasts.visible(2500)[0].align, engine::ToastAlign::Left);
    EXPECT_EQ(toasts.visible(2500)[0].durationMs, 2500);

    const auto early = toasts.visible(999);
    now = 4000;
    toasts.show("A negative time", -50);  // counts as 0: never on screen
    toasts.show("Later");
    const auto later = toasts.visible(4000);
    EXPECT_EQ(texts(later), std::vector<std::string>{"Later"});
    EXPECT_LT(early.back().id, later.front().id);  // ids grow with show order
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ToastForms,
    ::testing::Values(
        ToastForm{"Desktop", [](auto now) { return std::make_unique<engine::DesktopToasts>(now); }},
        ToastForm{"Recording", [](auto now) { return std::make_unique<engine::RecordingToasts>(now); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingToasts, KeepEveryToastInOrder) {
    double now = 0;
    engine::RecordingToasts toasts([&] { return now; });
    toasts.show("Submitting Score", 1000);
    now = 5000;
    toasts.show("NEW LEADERBOARD RANK: \n#42", 2500, engine::ToastAlign::Left);
    EXPECT_EQ(toasts.texts(), (std::vector<std::string>{"Submitting Score", "NEW LEADERBOARD RANK: \n#42"}));
    ASSERT_EQ(toasts.shown().size(), 2u);
    EXPECT_DOUBLE_EQ(toasts.shown()[0].shownAtMs, 0);
    EXPECT_EQ(toasts.shown()[1].align, engine::ToastAlign::Left);
}

// A long driven run keeps the latest toasts only; their ids still count every toast shown, and the
// one on screen is still drawn.
TEST(RecordingToasts, ALongRunKeepsTheLatestAndCountsEveryOne) {
    double now = 0;
    engine::RecordingToasts toasts([&] { return now; });
    constexpr size_t kCap = engine::RecordingToasts::kMaxKept;
    // Toast i is shown at (i - 1) * 3000. Five more than the cap are shown, so ids 1 to 5 are
    // dropped and 6 becomes the oldest kept.
    for (size_t i = 1; i <= kCap + 5; ++i, now += 3000) toasts.show("toast " + std::to_string(i));
    ASSERT_EQ(toasts.shown().size(), kCap);
    EXPECT_EQ(toasts.shown().front().id, 6u);
    EXPECT_EQ(toasts.shown().front().text, "toast 6");
    EXPECT_EQ(toasts.shown().back().id, kCap + 5);
    EXPECT_EQ(toasts.texts().back(), "toast " + std::to_string(kCap + 5));
    // The loop moves the clock once more after the last toast, so stepping back 3000 gives the
    // moment that toast was shown. The one before it has run out by then.
    const auto visible = toasts.visible(now - 3000);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].id, kCap + 5);
}

}  // namespace
