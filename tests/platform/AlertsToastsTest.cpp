#include <gtest/gtest.h>

#include "engine/platform/Alerts.h"
#include "engine/platform/Toasts.h"

namespace {

TEST(Alerts, AnsweringPressesOneButtonOfTheAlertOnScreen) {
    engine::Alerts alerts;
    std::vector<int> answers;
    alerts.show("Please rate us!", "Would you like to...", {"No Thanks :(", "Cool, lets do it"},
                [&](int i) { answers.push_back(i); });
    alerts.show("Second", "", {}, [&](int i) { answers.push_back(100 + i); });
    ASSERT_NE(alerts.pending(), nullptr);
    EXPECT_EQ(alerts.pending()->title, "Please rate us!");
    EXPECT_EQ(alerts.pending()->buttons.size(), 2u);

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

TEST(Toasts, RecordedInOrderAndVisibleForTheirDuration) {
    double now = 0;
    engine::Toasts toasts([&] { return now; });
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
    EXPECT_EQ(texts(toasts.visible(1000)),
              (std::vector<std::string>{"machinedata.json MISSING", "NEW LEADERBOARD RANK: \n#42"}));
    EXPECT_EQ(texts(toasts.visible(2500)), std::vector<std::string>{"NEW LEADERBOARD RANK: \n#42"});
    EXPECT_TRUE(toasts.visible(3000).empty());
    EXPECT_EQ(toasts.texts().size(), 3u);
    EXPECT_EQ(toasts.shown()[2].align, engine::ToastAlign::Left);
}

}  // namespace
