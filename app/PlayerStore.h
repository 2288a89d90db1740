#pragma once
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "utilities/JsonKeyIndex.h"

namespace slots {

using Json = nlohmann::ordered_json;

// The store's fields, each declared once here with its type, the value a read gives when the field
// is absent or of the wrong type, and the value start-up fills in when it is missing (`initial`;
// none where start-up computes it or leaves the field to its owner).
template <class T>
struct StoreField {
    const char* key;
    T fallback;
    std::optional<T> initial = std::nullopt;
};
using NumberField = StoreField<double>;
using FlagField = StoreField<bool>;
using TextField = StoreField<std::string>;

namespace store {
inline const NumberField credits{"credits", 0, 1000};
inline const FlagField soundeffects{"soundeffects", true, true};
inline const NumberField timesplayed{"timesplayed", 0, 0};
inline const NumberField bonusTimer{"bonusTimer", 0};  // start-up: now + 3 hours
inline const NumberField betAmount{"betAmount", 5, 5};
inline const TextField username{"username", ""};  // start-up: "Player" and a random number
inline const TextField avatar{"avatar", "0", "0"};
inline const NumberField level{"level", 1, 1};
inline const NumberField freeSpins{"freeSpins", 0, 0};
inline const NumberField currentRank{"currentRank", -1, -1};
inline const TextField giftType{"giftType", "", ""};
inline const NumberField doubleCredits{"doubleCredits", -1, -1};
inline const NumberField videoPopupTimer{"videoPopupTimer", 0};  // start-up: now + 60 s
inline const NumberField minigameOddsIncrease{"minigameOddsIncrease", 0, 0};
inline const NumberField totalDiamonds{"diamonds.totalDiamonds", 0, 0};
inline const NumberField doubleDiamondTime{"diamonds.doubleTime", 0, 0};
inline const NumberField spins{"stats.spins", 0, 0};
inline const NumberField highestRank{"stats.highestRank", 0, 0};
inline const NumberField statsCurrentRank{"stats.currentRank", 0, 0};
inline const NumberField lastHouseAdsCheck{"lastHouseAdsCheck", 0, 0};
inline const TextField deviceID{"deviceID", ""};
// Gift notifications wanted: absent counts as off for the machine (the settings switch shows it on).
inline const FlagField notifications{"notifications", false};  // start-up's account check settles it
// The player's sound levels (0..1), quick spins and reduced motion, from the settings screen; absent
// until changed.
inline const NumberField musicVolume{"musicVolume", 1};
inline const NumberField effectsVolume{"effectsVolume", 1};
inline const FlagField quickSpin{"quickSpin", false};
// Reduced motion: every result and payment as always, without the screen-filling motion.
inline const FlagField reducedMotion{"reducedMotion", false};
// The autoplay panel's last choices, shown again next time: the spins (0 until stopped) and the stop
// rules (0 or false: off). Never a run under way: autoplay starts only from the panel.
inline const NumberField autoplaySpins{"autoplay.spins", 10};
inline const NumberField autoplayWinBets{"autoplay.winBets", 0};
inline const FlagField autoplayOnFeature{"autoplay.onFeature", false};
inline const NumberField autoplayCreditFloor{"autoplay.creditFloor", 0};
inline const NumberField autoplayWinAbove{"autoplay.winAbove", 0};

// The bounds of what the record can hold, shared by the load and the restore.
inline constexpr double kMaxLevel = 1000000;  // the need stays below 2^53 (level 1000 needs 2.7 million)
inline constexpr double kMaxCount = 9007199254740992.0;    // 2^53: every whole number up to it is exact
inline constexpr double kMaxTime = 9223372036854775808.0;  // 2^63: the times a 64-bit clock can name
}  // namespace store

// What a number field can hold. A value outside it is nonsense the game must not play on (credits of
// 1e308 shown as "1e+308", a boost that never ends): a restore refuses it and keeps what the record
// had; start-up's load corrects it (`fix`) and keeps the record as it was aside.
struct NumberRange {
    const NumberField* field;
    double min, max;
    bool whole;
    enum class Fix { Clamp, Initial } fix;  // the nearest value it can hold, or the field's initial one
    bool holds(double v) const {
        return std::isfinite(v) && v >= min && v <= max && (!whole || v == std::floor(v));
    }
    double corrected(double v) const;
};
namespace store {
// Fields not named here take any finite number.
inline const NumberRange kRanges[] = {
    {&credits, 0, kMaxCount, true, NumberRange::Fix::Clamp},
    // A bet that is not a whole number from 1 would pay for spinning; the initial bet is on every ladder
    // we ship (the machine moves one off its own ladder to the ladder's first).
    {&betAmount, 1, kMaxCount, true, NumberRange::Fix::Initial},
    {&level, 1, kMaxLevel, true, NumberRange::Fix::Clamp},
    {&freeSpins, 0, kMaxCount, true, NumberRange::Fix::Clamp},
    {&totalDiamonds, 0, kMaxCount, true, NumberRange::Fix::Clamp},
    // Boost end times: one past any clock never ends, so it is switched off rather than held there.
    {&doubleCredits, -kMaxTime, kMaxTime, false, NumberRange::Fix::Initial},
    {&minigameOddsIncrease, -kMaxTime, kMaxTime, false, NumberRange::Fix::Initial},
    {&doubleDiamondTime, -kMaxTime, kMaxTime, false, NumberRange::Fix::Initial},
    {&musicVolume, 0, 1, false, NumberRange::Fix::Clamp},
    {&effectsVolume, 0, 1, false, NumberRange::Fix::Clamp},
};
// The range of the field with this key ("diamonds.totalDiamonds"), or null when it has none.
const NumberRange* rangeOf(std::string_view key);
}  // namespace store

// What start-up's fill found in the record besides absent fields.
struct FillReport {
    std::vector<std::string> converted;  // numeric texts ("2500") now held as their numbers
    std::vector<std::string> unusable;   // present, but of a type no reader can use: they took defaults
    std::vector<std::string> corrected;  // numbers outside their range (store::kRanges), brought into it
};

// The player's one persisted record, `storeTable`. It is kept as an ordered JSON object so that what
// we write keeps the order we found it in, and fields we do not know (a server restore may add some)
// survive a save. Readers go through typed accessors: a field of the wrong type, from disk or from the
// server, reads as absent and never throws. Every change goes through this class, which keeps an index
// of the record's keys (and of each nested record it reaches into) so a field is one hash away however
// many fields the record holds.
class PlayerStore {
  public:
    PlayerStore() : data_(Json::object()) { index_.build(object()); }
    explicit PlayerStore(Json record);

    const Json& json() const { return data_; }
    void replace(Json record);  // the whole record at once (a reset); not an object: an empty one

    // Keys may name a nested field with a dot: "diamonds.totalDiamonds".
    bool has(std::string_view key) const { return find(key) != nullptr; }
    std::optional<double> number(std::string_view key) const;  // finite numbers only
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    const Json* find(std::string_view key) const;
    // Creates the parent record when it is missing. A value holding a number that is not finite, or
    // nested deeper than the record may be (kMaxJsonDepth), is refused: the old value stays, false.
    bool set(std::string_view key, Json value);
    void erase(std::string_view key);
    // The same with a member's name taken whole, dots and all ("com.example.app" is one package id):
    // `record` names the sub-record, empty for the top level. Names from outside (a server's record)
    // go through these, so no dot in them is read as a step into a record.
    const Json* findWhole(std::string_view record, std::string_view member) const;
    bool setWhole(std::string_view record, std::string_view member, Json value);

    // A declared field: its value, or the field's fallback when absent or of the wrong type.
    double get(const NumberField& f) const { return number(f.key).value_or(f.fallback); }
    bool get(const FlagField& f) const { return boolean(f.key).value_or(f.fallback); }
    std::string get(const TextField& f) const { return text(f.key).value_or(f.fallback); }
    bool set(const NumberField& f, double v) { return set(f.key, v); }
    bool set(const FlagField& f, bool v) { return set(f.key, v); }
    bool set(const TextField& f, std::string v) { return set(f.key, std::move(v)); }

    // Shorthands for the fields read everywhere.
    double credits() const { return get(store::credits); }
    bool setCredits(double v) { return set(store::credits, v); }
    double betAmount() const { return get(store::betAmount); }
    double level() const { return get(store::level); }
    double freeSpins() const { return get(store::freeSpins); }
    bool soundEffects() const { return get(store::soundeffects); }
    std::string username() const { return get(store::username); }
    std::string avatar() const { return get(store::avatar); }

    // Start-up: every missing field takes its default; present fields stay. A number field holding a
    // decimal text ("2500") takes that number; a field no reader could use takes its default here in
    // memory and is named in the report, so start-up can keep the record as it was before saving.
    FillReport fillDefaults(int64_t now, engine::Random& random);

  private:
    struct Nested {
        std::string head;
        JsonKeyIndex index;
    };
    Json::object_t& object() { return data_.get_ref<Json::object_t&>(); }
    const Json::object_t& object() const { return data_.get_ref<const Json::object_t&>(); }
    JsonKeyIndex& nestedIndex(std::string_view head, const Json::object_t& inner) const;
    // `member` absent: the top-level field `head` itself.
    const Json* findAt(std::string_view head, std::optional<std::string_view> member) const;
    bool setAt(std::string_view head, std::optional<std::string_view> member, Json value);
    void forgetNested(std::string_view head);

    Json data_;
    JsonKeyIndex index_;
    // Built the first time a nested record is reached; dropped when that record is replaced or removed.
    mutable std::vector<Nested> nested_;
};

}  // namespace slots
