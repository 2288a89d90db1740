// The names of the machine's files and the game's values for them: one table per set, read once.
#include <gtest/gtest.h>

#include <set>

#include "machine/MachineDescription.h"
#include "machine/MachineIds.h"

using slots::GiftKind;
using slots::GiftType;
using slots::Json;

namespace {

// Each name stands for one value and each value has one name; a pasted row would break one of them.
template <class Id, size_t N>
void expectOneToOne(const slots::IdName<Id> (&table)[N]) {
    std::set<std::string_view> names;
    std::set<Id> ids;
    for (const auto& entry : table) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.name;
        EXPECT_EQ(slots::parseId(table, entry.name), entry.id) << entry.name;
    }
}

TEST(MachineIds, EveryTableIsOneToOne) {
    expectOneToOne(slots::kTextFieldIds);
    expectOneToOne(slots::kButtonIds);
    expectOneToOne(slots::kPowerupKinds);
    expectOneToOne(slots::kSettingIds);
    expectOneToOne(slots::kGiftNames);
    EXPECT_FALSE(slots::parseId(slots::kButtonIds, "SpinButton"));  // names are matched exactly
}

struct GiftCase {
    const char* stored;
    std::optional<GiftType> gift;
};

// A gift type is read once; what is read is written back exactly as it was stored.
TEST(MachineIds, GiftTypesReadOnceAndWriteBackAsStored) {
    const GiftCase cases[] = {
        {"freeGift", GiftType{GiftKind::FreeGift, 0}},
        {"freeMinigame", GiftType{GiftKind::FreeMinigame, 0}},
        {"doubleDiamonds", GiftType{GiftKind::DoubleDiamonds, 0}},
        {"1fs", GiftType{GiftKind::FreeSpins, 1}},
        {"25fs", GiftType{GiftKind::FreeSpins, 25}},
        {"1000000fs", GiftType{GiftKind::FreeSpins, 1000000}},
        {"fs", std::nullopt},
        {"0fs", std::nullopt},
        {"1000001fs", std::nullopt},
        {"99999999999fs", std::nullopt},  // past what a whole number holds: refused, not wrapped
        {"-5fs", std::nullopt},
        {"10FS", std::nullopt},
        {"10fs ", std::nullopt},
        {"1 0fs", std::nullopt},
        {"FreeGift", std::nullopt},
        {"", std::nullopt},
    };
    for (const GiftCase& c : cases) {
        const auto gift = GiftType::parse(c.stored);
        EXPECT_EQ(gift, c.gift) << c.stored;
        if (gift) {
            EXPECT_EQ(gift->stored(), c.stored);
        }
    }
}

// The description carries the value of every name it read, and none for a name the game does not know.
TEST(MachineIds, TheDescriptionReadsEachNameOnce) {
    const auto d = slots::describeMachine(
        Json::parse(R"({"powerUps": [{"name": "freeSpins"}, {"name": "crown"}, {"name": 3}],
                        "settings": [{"name": "notifications"}, {"name": "music"},
                                     {"name": "musicVolume", "slider": true, "boolean": "yes"}]})"),
        Json(), Json());
    ASSERT_EQ(d.powerUps.size(), 3u);
    EXPECT_EQ(d.powerUps[0].kind, slots::PowerupKind::FreeSpins);
    EXPECT_FALSE(d.powerUps[1].kind);
    EXPECT_FALSE(d.powerUps[2].kind);
    ASSERT_EQ(d.settings.size(), 3u);
    EXPECT_EQ(d.settings[0].kind, slots::SettingId::Notifications);
    EXPECT_FALSE(d.settings[1].kind);
    EXPECT_EQ(d.settings[2].kind, slots::SettingId::MusicVolume);
    EXPECT_TRUE(d.settings[2].hasSlider);
    EXPECT_FALSE(d.settings[2].hasSwitch) << "only a true flag gives a row its control";

    const std::vector<Json> records = {
        Json::parse(R"({"enabled": true, "id": "totalBetText", "x": 1, "y": 1, "size": 1})"),
        Json::parse(R"({"enabled": true, "id": "spinButton", "x": 1, "y": 1, "size": 1})"),
        Json::parse(R"({"enabled": true, "id": "title", "x": 1, "y": 1, "size": 1})")};
    const auto fields = slots::describeTextFields(records, true, "");
    ASSERT_EQ(fields.items.size(), 3u);
    EXPECT_EQ(fields.items[0].role, slots::TextFieldId::TotalBet);
    EXPECT_FALSE(fields.items[1].role);  // a button's id names no text field
    EXPECT_FALSE(fields.items[2].role);  // shows its default text and nothing else
    const auto buttons = slots::describeButtons(records, true);
    EXPECT_FALSE(buttons.items[0].role);
    EXPECT_EQ(buttons.items[1].role, slots::ButtonId::Spin);
}

}  // namespace
