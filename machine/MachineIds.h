#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace slots {

// The names a machine's files use for what the game acts on, each set in one table beside the
// game's own value for it. The files are read through the table once (MachineDescription), the
// machine check lists the same table, and the game switches on the value: a name known to the
// check is one the game acts on, and the other way round.
template <class Id>
struct IdName {
    Id id;
    std::string_view name;
};

// textfields.json "id"
enum class TextFieldId { Credits, AmountWon, BetAmount, TotalBet, MachineData };
inline constexpr IdName<TextFieldId> kTextFieldIds[] = {
    {TextFieldId::Credits, "creditsText"},         {TextFieldId::AmountWon, "amountWonText"},
    {TextFieldId::BetAmount, "betAmountText"},     {TextFieldId::TotalBet, "totalBetText"},
    {TextFieldId::MachineData, "machineDataText"},
};

// buttons.json "id"
enum class ButtonId {
    Spin,
    Leaderboards,
    Powerups,
    Paylines,
    Bet,
    MaxBet,
    LowerBet,
    HigherBet,
    Options,
    Sound,
    SoundMute
};
inline constexpr IdName<ButtonId> kButtonIds[] = {
    {ButtonId::Spin, "spinButton"},
    {ButtonId::Leaderboards, "leaderboardsButton"},
    {ButtonId::Powerups, "powerupsButton"},
    {ButtonId::Paylines, "paylineButton"},
    {ButtonId::Bet, "betButton"},
    {ButtonId::MaxBet, "maxBetButton"},
    {ButtonId::LowerBet, "lowerBetButton"},
    {ButtonId::HigherBet, "higherBetButton"},
    {ButtonId::Options, "optionsButton"},
    {ButtonId::Sound, "soundButton"},
    {ButtonId::SoundMute, "soundButtonMute"},
};

// machinedata.json "powerUps[].name": what the shop, a video and a gift hand out. The first three
// are timed boosts (an end time in the store); the others pay through the payout chain.
enum class PowerupKind { DoubleCredits, DoubleDiamonds, MinigameOdds, Credits, FreeSpins, MiniGame };
inline constexpr IdName<PowerupKind> kPowerupKinds[] = {
    {PowerupKind::DoubleCredits, "doubleCredits"}, {PowerupKind::DoubleDiamonds, "doubleDiamonds"},
    {PowerupKind::MinigameOdds, "minigameOdds"},   {PowerupKind::Credits, "credits"},
    {PowerupKind::FreeSpins, "freeSpins"},         {PowerupKind::MiniGame, "miniGame"},
};
constexpr bool paysThroughChain(PowerupKind k) {
    return k == PowerupKind::Credits || k == PowerupKind::FreeSpins || k == PowerupKind::MiniGame;
}

// machinedata.json "settings[].name": what a settings row switches (or, for the two volumes, sets).
enum class SettingId { Sounds, Notifications, MusicVolume, EffectsVolume, QuickSpin, ReducedMotion };
inline constexpr IdName<SettingId> kSettingIds[] = {
    {SettingId::Sounds, "sounds"},
    {SettingId::Notifications, "notifications"},
    {SettingId::MusicVolume, "musicVolume"},
    {SettingId::EffectsVolume, "effectsVolume"},
    {SettingId::QuickSpin, "quickSpin"},
    {SettingId::ReducedMotion, "reducedMotion"},
};

// machinedata.json "notifications[].item", stored as `giftType`: what a gift notification gives.
// Free spins are written as their count and "fs" ("10fs"); the others by name.
enum class GiftKind { FreeGift, FreeMinigame, DoubleDiamonds, FreeSpins };
inline constexpr IdName<GiftKind> kGiftNames[] = {
    {GiftKind::FreeGift, "freeGift"},
    {GiftKind::FreeMinigame, "freeMinigame"},
    {GiftKind::DoubleDiamonds, "doubleDiamonds"},
};

template <class Id, size_t N>
constexpr std::optional<Id> parseId(const IdName<Id> (&table)[N], std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name) return entry.id;
    return std::nullopt;
}

template <class Id, size_t N>
constexpr std::string_view idName(const IdName<Id> (&table)[N], Id id) {
    for (const auto& entry : table)
        if (entry.id == id) return entry.name;
    return {};
}

// The table's names for a message: "a", "b" or "c".
template <class Id, size_t N>
std::string quotedNames(const IdName<Id> (&table)[N], std::string_view lastJoin = " or ") {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += i + 1 == N ? std::string(lastJoin) : std::string(", ");
        out += '"' + std::string(table[i].name) + '"';
    }
    return out;
}

// A count of free spins in its written form "<n>fs": 1 to 1,000,000, digits only.
std::optional<int> parseFreeSpinsCount(std::string_view text);
std::string freeSpinsText(int count);

// A gift type as the store and the machine's file hold it, read once.
struct GiftType {
    GiftKind kind = GiftKind::FreeGift;
    int freeSpins = 0;  // GiftKind::FreeSpins only

    static std::optional<GiftType> parse(std::string_view stored);
    std::string stored() const;  // the written form, byte for byte what was read
    bool operator==(const GiftType&) const = default;
};

}  // namespace slots
