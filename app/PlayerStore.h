#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Random.h"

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
inline const TextField deviceID{"deviceID", ""};  // start-up's account check settles it
}  // namespace store

// The player's one persisted record, `storeTable`. It is kept as an ordered JSON object so that what
// we write keeps the order we found it in, and fields we do not know (a server restore may add some)
// survive a save. Readers go through typed accessors: a field of the wrong type, from disk or from the
// server, reads as absent and never throws.
class PlayerStore {
  public:
    PlayerStore() : data_(Json::object()) {}
    explicit PlayerStore(Json record) : data_(record.is_object() ? std::move(record) : Json::object()) {}

    Json& json() { return data_; }
    const Json& json() const { return data_; }

    // Keys may name a nested field with a dot: "diamonds.totalDiamonds".
    bool has(const std::string& key) const { return find(key) != nullptr; }
    std::optional<double> number(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    const Json* find(const std::string& key) const;
    void set(const std::string& key, Json value);  // creates the parent record when it is missing
    void erase(const std::string& key);

    // A declared field: its value, or the field's fallback when absent or of the wrong type.
    double get(const NumberField& f) const { return number(f.key).value_or(f.fallback); }
    bool get(const FlagField& f) const { return boolean(f.key).value_or(f.fallback); }
    std::string get(const TextField& f) const { return text(f.key).value_or(f.fallback); }
    void set(const NumberField& f, double v) { set(f.key, v); }
    void set(const FlagField& f, bool v) { set(f.key, v); }
    void set(const TextField& f, std::string v) { set(f.key, std::move(v)); }

    // Shorthands for the fields read everywhere.
    double credits() const { return get(store::credits); }
    void setCredits(double v) { set(store::credits, v); }
    double betAmount() const { return get(store::betAmount); }
    double level() const { return get(store::level); }
    double freeSpins() const { return get(store::freeSpins); }
    bool soundEffects() const { return get(store::soundeffects); }
    std::string username() const { return get(store::username); }
    std::string avatar() const { return get(store::avatar); }

    // Start-up: every missing (or unreadable) field takes its default; present fields stay.
    void fillDefaults(int64_t now, engine::Random& random);

  private:
    Json* findMutable(const std::string& key);
    Json data_;
};

}  // namespace slots
