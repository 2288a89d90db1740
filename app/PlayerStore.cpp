// storeTable: an ordered JSON object. Dotted keys reach one level of nesting ("stats.spins"), which is
// all the record has. Defaults are filled only where a field is absent or of a type no reader could
// use; a field with a usable value is never replaced.
#include "app/PlayerStore.h"

#include <type_traits>

#include <cmath>

namespace slots {

namespace {
std::pair<std::string, std::string> splitKey(const std::string& key) {
    const auto dot = key.find('.');
    if (dot == std::string::npos) return {key, {}};
    return {key.substr(0, dot), key.substr(dot + 1)};
}
}  // namespace

const Json* PlayerStore::find(const std::string& key) const {
    auto [head, rest] = splitKey(key);
    auto it = data_.find(head);
    if (it == data_.end()) return nullptr;
    if (rest.empty()) return &*it;
    if (!it->is_object()) return nullptr;
    auto inner = it->find(rest);
    return inner == it->end() ? nullptr : &*inner;
}

Json* PlayerStore::findMutable(const std::string& key) {
    return const_cast<Json*>(find(key));
}

std::optional<double> PlayerStore::number(const std::string& key) const {
    const Json* j = find(key);
    if (!j || !j->is_number()) return std::nullopt;
    return j->get<double>();
}

std::optional<bool> PlayerStore::boolean(const std::string& key) const {
    const Json* j = find(key);
    if (!j || !j->is_boolean()) return std::nullopt;
    return j->get<bool>();
}

std::optional<std::string> PlayerStore::text(const std::string& key) const {
    const Json* j = find(key);
    if (!j || !j->is_string()) return std::nullopt;
    return j->get<std::string>();
}

void PlayerStore::set(const std::string& key, Json value) {
    // Whole numbers are written as whole numbers ("credits": 1000), as the phone's JSON writer does.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) value = static_cast<int64_t>(d);
    }
    auto [head, rest] = splitKey(key);
    if (rest.empty()) {
        data_[head] = std::move(value);
        return;
    }
    Json& parent = data_[head];
    if (!parent.is_object()) parent = Json::object();
    parent[rest] = std::move(value);
}

void PlayerStore::erase(const std::string& key) {
    auto [head, rest] = splitKey(key);
    if (rest.empty()) {
        data_.erase(head);
        return;
    }
    auto it = data_.find(head);
    if (it != data_.end() && it->is_object()) it->erase(rest);
}

void PlayerStore::fillDefaults(int64_t now, engine::Random& random) {
    // In the record's traditional order, so a new store reads as it always has.
    // A field of the wrong type is as good as missing: it takes its initial value too.
    auto fill = [&](const auto& field) {
        using T = std::decay_t<decltype(field.fallback)>;
        bool typed = false;
        if constexpr (std::is_same_v<T, double>)
            typed = number(field.key).has_value();
        else if constexpr (std::is_same_v<T, bool>)
            typed = boolean(field.key).has_value();
        else
            typed = text(field.key).has_value();
        if (field.initial && !typed) set(field, *field.initial);
    };
    auto record = [&](const char* key) {
        const Json* j = find(key);
        if (!j || !j->is_object()) set(key, Json::object());
    };
    fill(store::credits);
    fill(store::soundeffects);
    fill(store::timesplayed);
    if (!number(store::bonusTimer.key)) set(store::bonusTimer, static_cast<double>(now + 10800));
    fill(store::betAmount);
    if (!text(store::username.key))
        set(store::username, "Player" + std::to_string(random.uniformInt(50000, 1000000)));
    fill(store::avatar);
    fill(store::level);
    fill(store::freeSpins);
    fill(store::currentRank);
    fill(store::giftType);
    fill(store::doubleCredits);
    if (!number(store::videoPopupTimer.key)) set(store::videoPopupTimer, static_cast<double>(now + 60));
    record("promotedApps");
    fill(store::minigameOddsIncrease);
    record("diamonds");
    fill(store::totalDiamonds);
    fill(store::doubleDiamondTime);
    record("stats");
    fill(store::spins);
    fill(store::highestRank);
    fill(store::statsCurrentRank);
    record("cachedAd");
    record("shownAds");
    fill(store::lastHouseAdsCheck);
    // `deviceID` is settled by start-up's account check, which must see whether the record had one.
}

}  // namespace slots
