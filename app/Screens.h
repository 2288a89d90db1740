#pragma once
#include <string>

// Every screen's name, in one place, as the game's module paths name them. A name mistyped at a
// call site would silently read as "not in this build"; here it is a compile error instead.
namespace slots::screens {

inline constexpr const char* kCore = "core";
inline constexpr const char* kSplash = "scenes.splashScene";
inline constexpr const char* kWelcome = "scenes.welcome";
inline constexpr const char* kFreeSpins = "scenes.freespins";
inline constexpr const char* kFiveInRow = "scenes.fiveinrow";
inline constexpr const char* kCoinExplode = "scenes.coinexplode2";
inline constexpr const char* kLevelUp = "scenes.levelup";
inline constexpr const char* kGiftPopup = "scenes.giftpopup";
inline constexpr const char* kPowerups = "scenes.powerups";
inline constexpr const char* kPayInfo = "scenes.payinfo";
inline constexpr const char* kPaylines = "scenes.paylines";
inline constexpr const char* kMenu = "scenes.menu";
inline constexpr const char* kMyProfile = "scenes.myprofile";
inline constexpr const char* kSettings = "scenes.settings";
inline constexpr const char* kHistory = "scenes.history";
inline constexpr const char* kAutoplay = "scenes.autoplay";
inline constexpr const char* kAdPopup = "scenes.adPopup";
inline constexpr const char* kAdPromote = "scenes.adPromote";
inline constexpr const char* kDebugger = "utilities.debugger";

// A minigame's module: "minigames.<name>.<name>".
inline std::string minigame(const std::string& name) {
    return "minigames." + name + "." + name;
}

}  // namespace slots::screens
