#include <gtest/gtest.h>

#include <sstream>

#include "engine/display/Display.h"
#include "engine/runtime/Driver.h"

using namespace engine;

namespace {
struct Game {
    Runtime rt;
    std::ostringstream out, err;
    Driver driver{rt, out};
    int spins = 0;
    Game() {
        Rect& spin = newRect(rt.sceneLayer(), 360, 1150, 200, 200);
        spin.id = "spinButton";
        spin.onTap([this](const TapEvent&) {
            ++spins;
            rt.after(1000, [this](auto&) {
                newText(rt.sceneLayer(), "no win spin again", 360, 900, "Bebas Neue", 30);
            });
            return true;
        });
        driver.addDump("spins", [this](std::ostream& o) { o << spins << "\n"; });
    }
    int play(const std::string& script) {
        std::istringstream in(script);
        return driver.run(in, err);
    }
};
}  // namespace

TEST(Driver, PlaysAScriptOnTheVirtualClockAndDumps) {
    Game g;
    EXPECT_EQ(g.play("seed 7\nnow 1767225600   # new year\n\ntap-id spinButton\nwait 500\ndump spins\n"
                     "tap 360 1150\nwait 1000\ndump tree\ndump overlay\nexit\ntap 0 0\n"),
              0);
    EXPECT_EQ(g.spins, 2);
    const std::string out = g.out.str();
    EXPECT_NE(out.find("1\n"), std::string::npos);
    EXPECT_NE(out.find("rect id=spinButton rect=260,1050,200x200 alpha=100%"), std::string::npos) << out;
    EXPECT_NE(out.find("text text=\"no win spin again\""), std::string::npos);
    EXPECT_NE(out.find("none\n"), std::string::npos);
    EXPECT_TRUE(g.driver.exited());
    EXPECT_EQ(g.rt.wallClock().now(), 1767225601);  // 1.5 s of play after `now`
}

struct BadLine {
    const char* name;
    const char* script;
    const char* message;
};

class DriverErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(DriverErrors, StopWithTheLineAndAReason) {
    Game g;
    EXPECT_EQ(g.play(std::string("wait 10\n") + GetParam().script + "\ntap-id spinButton\n"), 2);
    EXPECT_NE(g.err.str().find("script line 2: "), std::string::npos) << g.err.str();
    EXPECT_NE(g.err.str().find(GetParam().message), std::string::npos) << g.err.str();
    EXPECT_EQ(g.spins, 0);  // nothing after the bad line ran
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DriverErrors,
    ::testing::Values(BadLine{"UnknownCommand", "jump 3", "unknown command 'jump'"},
                      BadLine{"WaitForAWord", "wait soon", "'soon' is not a number"},
                      BadLine{"TapWithOneNumber", "tap 10", "'tap' takes 2 numbers"},
                      BadLine{"TapIdOfNothing", "tap-id nothing", "no visible object with id 'nothing'"},
                      BadLine{"DumpOfNothing", "dump everything", "cannot dump 'everything'"},
                      BadLine{"AlertWithNoneOpen", "alert 1", "no open alert"},
                      BadLine{"ScreenshotWithoutFile", "screenshot", "takes one file name"},
                      BadLine{"NegativeWait", "wait -5", "0 or more"}),
    [](const auto& info) { return std::string(info.param.name); });
