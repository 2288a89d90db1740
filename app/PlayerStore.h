#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Random.h"

namespace slots {

using Json = nlohmann::ordered_json;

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

    // The fields every Part reads, with the values they take when absent.
    double credits() const { return number("credits").value_or(0); }
    void setCredits(double v) { set("credits", v); }
    double betAmount() const { return number("betAmount").value_or(5); }
    double level() const { return number("level").value_or(1); }
    double freeSpins() const { return number("freeSpins").value_or(0); }
    bool soundEffects() const { return boolean("soundeffects").value_or(true); }
    std::string username() const { return text("username").value_or(""); }
    std::string avatar() const { return text("avatar").value_or("0"); }

    // Start-up: every missing (or unreadable) field takes its default; present fields stay.
    void fillDefaults(int64_t now, engine::Random& random);

  private:
    Json* findMutable(const std::string& key);
    Json data_;
};

}  // namespace slots
