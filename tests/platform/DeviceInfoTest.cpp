/*
 * Checks device facts from two sources. A DeviceInfo built from given values takes its clock and
 * script memory from lambdas, so exact numbers can be expected; the desktop form varies with the
 * machine, so its values are checked for shape, bounds and repeatability.
 */
#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/DeviceInfo.h"

namespace {

TEST(DeviceInfo, CommandLineSettingsAndMeters) {
    double now = 0;
    engine::DeviceValues values;
    values.identifier = "abc";
    engine::DeviceInfo device(
        values, [&] { return now; }, [] { return uint64_t{2048}; });
    EXPECT_EQ(device.platformName(), "Android");
    EXPECT_TRUE(device.setPlatform("ios"));
    EXPECT_EQ(device.platformName(), "iPhone OS");
    EXPECT_TRUE(device.isIOS());
    // An unknown platform name is refused and the earlier choice stands.
    EXPECT_FALSE(device.setPlatform("windows"));
    EXPECT_EQ(device.platformName(), "iPhone OS");
    device.setIdentifier("not_signed_in");
    device.setSimulator(true);
    device.setTextureMemoryUsed(123456);
    // The clock lambda reads this variable by reference, so moving it from 0 to 1500 gives 1500 ms
    // since start.
    now = 1500;
    EXPECT_EQ(device.identifier(), "not_signed_in");
    EXPECT_TRUE(device.isSimulator());
    EXPECT_EQ(device.textureMemoryUsed(), 123456u);
    EXPECT_EQ(device.scriptMemoryUsed(), 2048u);
    EXPECT_EQ(device.msSinceStart(), 1500);
}

TEST(DeviceInfo, DesktopFormIsStableAndHidesTheMachineId) {
    auto a = engine::desktopDeviceInfo("Slots Game", "1.2");
    auto b = engine::desktopDeviceInfo("Slots Game", "1.2");
    EXPECT_TRUE(std::regex_match(a.identifier(), std::regex("[0-9a-f]{16}"))) << a.identifier();
    EXPECT_EQ(a.identifier(), b.identifier());
    EXPECT_EQ(a.appDisplayName(), "Slots Game");
    EXPECT_FALSE(a.architecture().empty());
    EXPECT_GT(a.scriptMemoryUsed(), 0u);
    EXPECT_GE(a.msSinceStart(), 0);
    EXPECT_FALSE(a.isSimulator());
}

}  // namespace
