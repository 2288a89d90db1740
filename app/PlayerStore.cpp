// storeTable: an ordered JSON object. Dotted keys reach one level of nesting ("stats.spins"), which is
// all the record has. Defaults are filled only where a field is absent or of a type no reader could
// use; a field with a usable value is never replaced, and a decimal text in a number field is read as
// its number.
//
// Layout: `data_` is the record; `index_` holds the position of every top-level key, and `nested_` the
// positions inside each nested record reached so far (by its top-level key). Positions, not pointers:
// appending keeps them right, a removal rebuilds the index of that one record. Every change goes
// through set/erase/replace, so the indexes never disagree with the record. Nothing stored is ever
// non-finite (JSON has no such number and the save would write null) or nested deeper than the bound
// the loader allows, so copying and writing the record never recurse without end.
#include "app/PlayerStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "utilities/JsonFiles.h"

namespace slots {

namespace {

std::pair<std::string_view, std::string_view> splitKey(std::string_view key) {
    const auto dot = key.find('.');
    if (dot == std::string_view::npos) return {key, {}};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

// Whether `value` may go into the record at `depth` levels below its top: every number finite, and no
// list or record nested past kMaxJsonDepth counting the record itself. Walked with a stack of our own.
bool storable(const Json& value, int depth) {
    std::vector<std::pair<const Json*, int>> pending{{&value, depth + 1}};
    while (!pending.empty()) {
        auto [j, level] = pending.back();
        pending.pop_back();
        if (j->is_number_float()) {
            if (!std::isfinite(j->get<double>())) return false;
        } else if (j->is_structured()) {
            if (level > kMaxJsonDepth) return false;
            for (const Json& child : *j) pending.emplace_back(&child, level + 1);
        }
    }
    return true;
}

// A text that is a plain decimal number and nothing else ("2500", "-12.5"): no sign but a leading
// minus, no exponent, no spaces, no hex, no "inf". Conservative on purpose: it only rescues values a
// server or an old writer sent as text.
std::optional<double> decimalText(const std::string& s) {
    size_t i = s[0] == '-' ? 1 : 0;
    const size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == intStart) return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        const size_t fracStart = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == fracStart) return std::nullopt;
    }
    if (i != s.size() || s.size() > 64) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// now + seconds, held at the largest time there is instead of overflowing.
int64_t later(int64_t now, int64_t seconds) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    return now > kMax - seconds ? kMax : now + seconds;
}

}  // namespace

double NumberRange::corrected(double v) const {
    if (holds(v)) return v;
    if (fix == Fix::Initial || !std::isfinite(v)) return field->initial.value_or(field->fallback);
    const double c = std::clamp(v, min, max);
    return whole ? std::floor(c) : c;
}

const NumberRange* store::rangeOf(std::string_view key) {
    for (const NumberRange& r : kRanges)
        if (key == r.field->key) return &r;
    return nullptr;
}

PlayerStore::PlayerStore(Json record) : data_(record.is_object() ? std::move(record) : Json::object()) {
    index_.build(object());
}

void PlayerStore::replace(Json record) {
    data_ = record.is_object() ? std::move(record) : Json::object();
    index_.build(object());
    nested_.clear();
}

JsonKeyIndex& PlayerStore::nestedIndex(std::string_view head, const Json::object_t& inner) const {
    for (Nested& n : nested_)
        if (n.head == head) return n.index;
    nested_.push_back(Nested{std::string(head), {}});
    nested_.back().index.build(inner);
    return nested_.back().index;
}

void PlayerStore::forgetNested(std::string_view head) {
    std::erase_if(nested_, [&](const Nested& n) { return n.head == head; });
}

const Json* PlayerStore::find(std::string_view key) const {
    auto [head, rest] = splitKey(key);
    return findAt(head, rest.empty() ? std::nullopt : std::optional(rest));
}

const Json* PlayerStore::findWhole(std::string_view record, std::string_view member) const {
    return record.empty() ? findAt(member, std::nullopt) : findAt(record, member);
}

const Json* PlayerStore::findAt(std::string_view head, std::optional<std::string_view> member) const {
    const auto& top = object();
    auto at = index_.find(top, head);
    if (!at) return nullptr;
    const Json& value = (top.begin() + static_cast<std::ptrdiff_t>(*at))->second;
    if (!member) return &value;
    if (!value.is_object()) return nullptr;
    const auto& inner = value.get_ref<const Json::object_t&>();
    auto innerAt = nestedIndex(head, inner).find(inner, *member);
    return innerAt ? &(inner.begin() + static_cast<std::ptrdiff_t>(*innerAt))->second : nullptr;
}

std::optional<double> PlayerStore::number(std::string_view key) const {
    const Json* j = find(key);
    if (!j || !j->is_number()) return std::nullopt;
    const double v = j->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> PlayerStore::boolean(std::string_view key) const {
    const Json* j = find(key);
    if (!j || !j->is_boolean()) return std::nullopt;
    return j->get<bool>();
}

std::optional<std::string> PlayerStore::text(std::string_view key) const {
    const Json* j = find(key);
    if (!j || !j->is_string()) return std::nullopt;
    return j->get<std::string>();
}

bool PlayerStore::set(std::string_view key, Json value) {
    auto [head, rest] = splitKey(key);
    return setAt(head, rest.empty() ? std::nullopt : std::optional(rest), std::move(value));
}

bool PlayerStore::setWhole(std::string_view record, std::string_view member, Json value) {
    return record.empty() ? setAt(member, std::nullopt, std::move(value))
                          : setAt(record, member, std::move(value));
}

bool PlayerStore::setAt(std::string_view head, std::optional<std::string_view> member, Json value) {
    if (!storable(value, member ? 2 : 1)) return false;
    // Whole numbers are written as whole numbers ("credits": 1000), as the phone's JSON writer does.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d == std::floor(d) && std::abs(d) < 9.0e15) value = static_cast<int64_t>(d);
    }
    auto& top = object();
    auto at = index_.find(top, head);
    if (!member) {
        forgetNested(head);
        if (at) {
            (top.begin() + static_cast<std::ptrdiff_t>(*at))->second = std::move(value);
        } else {
            appendMember(top, std::string(head), std::move(value));
            index_.added(top, top.size() - 1);
        }
        return true;
    }
    Json* parent = nullptr;
    if (at) {
        parent = &(top.begin() + static_cast<std::ptrdiff_t>(*at))->second;
    } else {
        parent = &appendMember(top, std::string(head), Json::object());
        index_.added(top, top.size() - 1);
    }
    if (!parent->is_object()) {
        *parent = Json::object();
        forgetNested(head);
    }
    auto& inner = parent->get_ref<Json::object_t&>();
    auto& innerIndex = nestedIndex(head, inner);
    if (auto innerAt = innerIndex.find(inner, *member)) {
        (inner.begin() + static_cast<std::ptrdiff_t>(*innerAt))->second = std::move(value);
    } else {
        appendMember(inner, std::string(*member), std::move(value));
        innerIndex.added(inner, inner.size() - 1);
    }
    return true;
}

void PlayerStore::erase(std::string_view key) {
    auto [head, rest] = splitKey(key);
    auto& top = object();
    auto at = index_.find(top, head);
    if (!at) return;
    auto it = top.begin() + static_cast<std::ptrdiff_t>(*at);
    if (rest.empty()) {
        top.erase(it);
        index_.build(top);
        forgetNested(head);
        return;
    }
    if (!it->second.is_object()) return;
    auto& inner = it->second.get_ref<Json::object_t&>();
    auto& innerIndex = nestedIndex(head, inner);
    auto innerAt = innerIndex.find(inner, rest);
    if (!innerAt) return;
    inner.erase(inner.begin() + static_cast<std::ptrdiff_t>(*innerAt));
    innerIndex.build(inner);
}

FillReport PlayerStore::fillDefaults(int64_t now, engine::Random& random) {
    FillReport report;
    // Whether the field holds a value its readers can use; a decimal text in a number field becomes
    // its number first. A value that cannot be used is noted: start-up keeps the record aside.
    auto usable = [&](const auto& field) {
        using T = std::decay_t<decltype(field.fallback)>;
        const Json* j = find(field.key);
        if (!j) return false;
        if constexpr (std::is_same_v<T, double>) {
            std::optional<double> v = number(field.key);
            if (!v && j->is_string()) {
                v = decimalText(j->get_ref<const std::string&>());
                if (v) {
                    set(field, *v);
                    report.converted.push_back(field.key);
                }
            }
            if (v) {
                if (const NumberRange* range = store::rangeOf(field.key); range && !range->holds(*v)) {
                    set(field, range->corrected(*v));
                    report.corrected.push_back(field.key);
                }
                return true;
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            if (j->is_boolean()) return true;
        } else {
            if (j->is_string()) return true;
        }
        report.unusable.push_back(field.key);
        return false;
    };
    auto fill = [&](const auto& field) {
        if (!usable(field) && field.initial) set(field, *field.initial);
    };
    auto record = [&](const char* key) {
        const Json* j = find(key);
        if (j && j->is_object()) return;
        if (j) report.unusable.push_back(key);
        set(key, Json::object());
    };
    // In the record's traditional order, so a new store reads as it always has.
    fill(store::credits);
    fill(store::soundeffects);
    fill(store::timesplayed);
    if (!usable(store::bonusTimer)) set(store::bonusTimer, static_cast<double>(later(now, 10800)));
    fill(store::betAmount);
    if (!usable(store::username))
        set(store::username, "Player" + std::to_string(random.uniformInt(50000, 1000000)));
    fill(store::avatar);
    fill(store::level);
    fill(store::freeSpins);
    fill(store::currentRank);
    fill(store::giftType);
    fill(store::doubleCredits);
    if (!usable(store::videoPopupTimer)) set(store::videoPopupTimer, static_cast<double>(later(now, 60)));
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
    // `deviceID` is settled by start-up's account check, which must see whether the record had one;
    // one of the wrong type is noted here, as it will be replaced.
    usable(store::deviceID);
    return report;
}

}  // namespace slots
