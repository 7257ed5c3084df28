// The readers of the server's records: whole fixtures into every field, a missing required key
// failing the whole record, the optional keys, and the case rules of names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "fighters/Player.h"
#include "fighters/Character.h"
#include "items/Equipment.h"
#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "training/TrainingMethod.h"
#include "server/CheckInRecords.h"
#include "server/CloudHelper.h"
#include "server/ItemRecords.h"
#include "server/PlayerRecords.h"
#include "server/ProfileRecords.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using namespace testsupport;

// Adds nothing to SceneTest but a name for grouping. The tests share no state: each one takes
// fresh Json from the fixture functions, changes its own copy where needed and hands it to a
// reader.
class ServerRecordsTest : public SceneTest {};

// The expected numbers are those written in the shared fixtures, so a changed fixture value has to
// be changed here as well. Fields are compared one at a time, so a failure names the field that
// was read wrongly.
TEST_F(ServerRecordsTest, AWholeItemShopAndStageReachEveryField) {
    const Equipment::Data item = server::JsonToEquipmentData(EquipmentJson());
    EXPECT_EQ(item.id, 11);
    EXPECT_EQ(item.type, Equipment::Type::SNORKEL);
    EXPECT_EQ(item.goldCost, BigNumber(120.5));
    EXPECT_EQ(item.color, (engine::Color32{10, 20, 30, 255}));
    EXPECT_EQ(item.tier, 3);
    EXPECT_EQ(item.basedOnEnemyGold, BigNumber(40.0));
    EXPECT_EQ(item.quality, Equipment::Quality::ELITE);
    EXPECT_EQ(item.royalAugmentLevel, 2);
    EXPECT_EQ(item.flatExp, 1.5);
    EXPECT_EQ(item.flatGold, BigNumber(7.25));
    EXPECT_EQ(item.morvaneTokenCost, 9);
    EXPECT_EQ(item.subAssetColor, (engine::Color32{1, 2, 3, 4}));

    // The second argument asks the reader for secondsUntilRestock too. With false that field stays
    // 0, whatever the record holds.
    const server::ShopData shop = server::JsonToShopData(ShopJson(), true);
    EXPECT_EQ(shop.stageName, "Market Street");
    // 1700000000000 is far above the 32-bit limit of about 2.1 billion, so a narrower field
    // anywhere on the way would spoil it.
    EXPECT_EQ(shop.nextRestockTime, 1700000000000LL);
    // ASSERT and not EXPECT: the next line indexes the vector, so an empty one has to end the test
    // here. The other size and has_value checks that come before an access do the same.
    ASSERT_EQ(shop.items.size(), 1u);
    EXPECT_EQ(shop.items[0].id, 21);
    EXPECT_EQ(shop.soldIds, (std::vector<std::int64_t>{5, 6}));
    ASSERT_EQ(shop.consumables.size(), 1u);
    EXPECT_EQ(shop.consumables[0].type, Consumable::Type::SOUL_ORB);
    EXPECT_EQ(shop.consumables[0].quantity, 4);
    EXPECT_EQ(shop.secondsUntilRestock, 90);
    EXPECT_EQ(shop.nextEquipmentSlotUnlockCost, BigNumber(1000.0));
    EXPECT_EQ(shop.wisBookCost, BigNumber(40.0));
    ASSERT_TRUE(shop.collectible.has_value());
    EXPECT_EQ(shop.collectible->id, Player::CollectionType::GOTHIC);
    EXPECT_EQ(shop.collectible->index, 2);
    EXPECT_EQ(shop.collectible->cost, BigNumber(500.0));
    // at() reports a missing key by throwing, where a lookup that inserts would hide it behind a
    // zero count.
    EXPECT_EQ(shop.consumablePurchaseCounts.at(Consumable::Type::BEAN), 3);
    EXPECT_EQ(shop.consumablePurchaseCounts.at(Consumable::Type::EXP_PILLS), 1);

    // The stage reader has two ways to give nothing back: a null record yields an empty optional,
    // while a record lacking a required key throws ReadError.
    const std::optional<CombatScreen::Stage> stage = server::JsonToStage(StageJson());
    ASSERT_TRUE(stage.has_value());
    EXPECT_EQ(stage->levelType, CombatScreen::LevelType::ALLEYWAY);
    EXPECT_EQ(stage->song, Jukebox::Song::STREET_SCUFFLE);
    EXPECT_TRUE(stage->isFinalStage);
    EXPECT_EQ(stage->bossType, Enemy::Type::RICK);
    EXPECT_EQ(stage->bossAi, Enemy::AiType::CUNNING);
    EXPECT_EQ(stage->bossReactionSpeed, Enemy::ReactionSpeed::SLOW);
    EXPECT_EQ(stage->bossPower, engine::Decimal(1500));
    // Comparing whole vectors pins order and length as well as content, so a reader that sorted
    // the list or dropped an entry would fail.
    EXPECT_EQ(stage->enemyTypes, (std::vector<Enemy::Type>{Enemy::Type::NASTY_MUGGER_1, Enemy::Type::NASTY_MUGGER_2}));
    EXPECT_EQ(stage->enemyPowers, (std::vector<engine::Decimal>{engine::Decimal(10.5), engine::Decimal(20)}));
    EXPECT_EQ(stage->enemySkills, (std::vector<Character::Skill>{Character::Skill::DASH}));
    EXPECT_EQ(stage->bossSkills, (std::vector<Character::Skill>{Character::Skill::BLOCK, Character::Skill::KIAI}));
    EXPECT_EQ(stage->unrealisedWisdomDrop, 0.75);
    EXPECT_FALSE(server::JsonToStage(Json(nullptr)).has_value()) << "null is no stage";
}

// Item 11 is put in the inventory and its id in the equipped list, so both parts of the record are
// filled and refer to the same item.
TEST_F(ServerRecordsTest, AWholePlayerRecordReachesEveryField) {
    const server::ServerPlayerData p =
        server::JsonToPlayerData(PlayerJson(Json::array({EquipmentJson(11)}), Json::array({11})));
    EXPECT_EQ(p.name, "Kai");
    EXPECT_EQ(p.level, 7);
    EXPECT_EQ(p.basePowerLevel, engine::Decimal(33));
    EXPECT_EQ(p.gold, BigNumber(5000.0));
    EXPECT_EQ(p.lastPowerNapTime, 7.0);
    EXPECT_EQ(p.currentStage, 3);
    EXPECT_TRUE(p.currentTrainingCompleted);
    // Colour channels arrive as fractions of 255: 224 becomes about 0.878 and 189 about 0.741.
    // EXPECT_FLOAT_EQ forgives a difference in the last bits, which the division may leave.
    EXPECT_FLOAT_EQ(p.skinColour.g, 224 / 255.0f);
    EXPECT_FLOAT_EQ(p.skinColour.b, 189 / 255.0f);
    EXPECT_FLOAT_EQ(p.skinColour.a, 1.0f);
    ASSERT_EQ(p.inventory.size(), 1u);
    EXPECT_EQ(p.equipped, (std::vector<std::int64_t>{11}));
    EXPECT_EQ(p.unlockedEquipment, (std::set<Equipment::Type>{Equipment::Type::SNORKEL}));
    EXPECT_EQ(p.skills, (std::vector<Character::Skill>{Character::Skill::STANDARD_COMBO, Character::Skill::DASH}));
    EXPECT_EQ(p.maxEquipped, 4);
    EXPECT_EQ(p.unrealisedWisdom, 9.0) << "from \"wisdom\"";
    // The second flag is written as the number 101 cast to the enum, so the reader has to carry
    // that value through and not drop it.
    EXPECT_EQ(p.flags, (std::set<Player::Flag>{Player::Flag::UNLOCKED_POWER_NAP, static_cast<Player::Flag>(101)}));
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0].discordMessageId, "m-1");
    EXPECT_FALSE(p.warnings[0].warningReason.has_value());
    EXPECT_TRUE(p.warnings[0].isRead);
    EXPECT_EQ(p.levelMeta.expRequired, 900.0);
    EXPECT_EQ(p.revivance.meta.level, 7);
    EXPECT_EQ(p.revivance.last, engine::Decimal(30));
    EXPECT_EQ(p.achievements.attained.size(), 2u);
    EXPECT_EQ(p.achievements.realisedWisdomPoints, 5);
    // Keys of a JSON object are text, so the reader turns "101" into the number 101. A key that is
    // not wholly a number, such as "1x", fails the record.
    EXPECT_EQ(p.beastmaster.enemies, (std::map<int, int>{{101, 4}, {104, 1}}));
    EXPECT_EQ(p.beastmaster.wisdomBonus, 3u);
    ASSERT_TRUE(p.nextDrop.has_value());
    EXPECT_EQ(p.nextDrop->id, 99);
    // The two fields belong together: the index is read only when the set's id is present,
    // otherwise both stay 0.
    EXPECT_EQ(p.collections.nextDropId, 104);
    EXPECT_EQ(p.collections.nextDropIndex, 3);
    // The array has exactly five places, and a list of four counts is refused, not padded with a
    // zero.
    EXPECT_EQ(p.collections.collectibles.at(Player::CollectionType::GOTHIC), (std::array<int, 5>{1, 0, 2, 0, 1}));
    EXPECT_EQ(p.zoneCompletion.at(2), "1-4");
    EXPECT_EQ(p.prestigesOld, 1);
    EXPECT_FALSE(p.devMessage.has_value());
}

TEST_F(ServerRecordsTest, TheSmallerRecordsReachEveryField) {
    const server::SimplePlayerData other = server::JsonToSimplePlayerData(SimplePlayerJson());
    EXPECT_EQ(other.basePowerLevel, engine::Decimal(250)) << "from \"highestBasePower\"";
    EXPECT_EQ(other.hairName, "Spiky");
    EXPECT_FLOAT_EQ(other.skinColour.r, 1.0f);
    ASSERT_EQ(other.equipped.size(), 1u);

    const server::RelicMetadata relic = server::JsonToRelicMetadata(RelicJson());
    EXPECT_EQ(relic.id, server::RelicType::GOLD_K);
    EXPECT_EQ(relic.opType, server::RelicMetadata::OpType::DIVIDE);
    EXPECT_EQ(relic.nextModAmount, 2.0);
    // A null amount or cost becomes infinity, so code that adds, compares or prints these fields
    // must expect a value that is not finite.
    EXPECT_TRUE(std::isinf(relic.nextModAmountTen)) << "null is no further step";
    EXPECT_TRUE(std::isinf(relic.upgradeCostHundred));
    EXPECT_EQ(relic.upgradeCostTen, 1000.0);

    // The five values checked here all differ, so a field filled from another one's key would show
    // up.
    const server::RelicBonusData bonus = server::JsonToRelicBonusData(RelicBonusJson());
    EXPECT_EQ(bonus.expPercent, BigNumber(1.5));
    EXPECT_EQ(bonus.nuggetsFlat, 8.5);
    EXPECT_EQ(bonus.enemyCountReduction, 2);
    EXPECT_FLOAT_EQ(bonus.kiBonusPercent, 15.5f);
    EXPECT_EQ(bonus.beastmasterNuggetsPercent, BigNumber(32.5));

    const TrainingMethod::ModeMeta gym = server::JsonToGymMeta(GymMetaJson());
    EXPECT_EQ(gym.targetPowerLevel, engine::Decimal(20)) << "from \"successPowerLevel\"";
    EXPECT_EQ(gym.targetLevel, 5);
    EXPECT_EQ(gym.skill, Character::Skill::SHADOW_KICK);
    Json noSkill = GymMetaJson();
    noSkill["skill"] = nullptr;
    // A null skill means the standard combo, while a missing skill key fails the record: the key
    // must be there even when it has nothing to say.
    EXPECT_EQ(server::JsonToGymMeta(noSkill).skill, Character::Skill::STANDARD_COMBO);
}

// Every key of a whole record but its optional ones is required: without it the record fails.
struct RecordCase {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop tells which record it came from.
    const char* name;
    std::function<Json()> fixture;
    // The value read is thrown away, because these cases only care whether the reader throws.
    std::function<void(const Json&)> read;
    // Top-level keys that may be absent. Whatever else the fixture holds is taken as required.
    std::set<std::string> optional;
    // Guards against a key vanishing from the reader and the fixture together, which the loop
    // could not notice. The item fixture holds 12 keys, 2 of them optional, which leaves 10.
    // Adding or removing a required key means changing this number too.
    std::size_t requiredCount;
};

// EquipmentJson and PlayerJson can also be called with arguments, so lambdas wrap them to fit a
// function that takes none; the others are passed by name. The shop is read with true, which makes
// secondsUntilRestock one of its ten required keys.
const RecordCase RECORD_CASES[] = {
    {"equipment", [] { return EquipmentJson(); }, [](const Json& j) { server::JsonToEquipmentData(j); },
     {"morvaneTokenCost", "subAssetColour"}, 10},
    {"consumable", ConsumableJson, [](const Json& j) { server::JsonToConsumable(j); }, {}, 3},
    {"warning", WarningJson, [](const Json& j) { server::JsonToWarning(j); }, {}, 4},
    {"stage", StageJson, [](const Json& j) { server::JsonToStage(j); }, {}, 15},
    {"shop", ShopJson, [](const Json& j) { server::JsonToShopData(j, true); }, {"collectible"}, 10},
    {"other player", SimplePlayerJson, [](const Json& j) { server::JsonToSimplePlayerData(j); }, {}, 9},
    {"scroll", RelicJson, [](const Json& j) { server::JsonToRelicMetadata(j); }, {}, 13},
    {"scroll bonuses", RelicBonusJson, [](const Json& j) { server::JsonToRelicBonusData(j); }, {}, 32},
    {"gym lesson", GymMetaJson, [](const Json& j) { server::JsonToGymMeta(j); }, {}, 11},
    {"player", [] { return PlayerJson(); }, [](const Json& j) { server::JsonToPlayerData(j); }, {"prestigesOld"}, 55},
};

// Takes each whole fixture, removes one top-level key at a time and reads what is left. A new
// record type needs only a new row in RECORD_CASES.
TEST_F(ServerRecordsTest, EachRequiredKeyMissingFailsTheRecordAndEachOptionalOneDoesNot) {
    for (const RecordCase& c : RECORD_CASES) {
        SCOPED_TRACE(c.name);
        const Json whole = c.fixture();
        // The whole record must read first. If it already threw, each removal below would throw as
        // well and seem to prove its key required.
        ASSERT_NO_THROW(c.read(whole));
        std::size_t required = 0;
        for (const auto& [key, value] : whole.items()) {
            SCOPED_TRACE(key);
            // The key is erased from a copy, since erasing from the object being walked would
            // upset the loop and leave the later keys without their neighbours.
            Json without = whole;
            without.erase(key);
            if (c.optional.count(key)) {
                EXPECT_NO_THROW(c.read(without));
            } else {
                ++required;
                // Only ReadError counts. An exception of the JSON library escaping from the reader
                // would fail here, so readers have to turn such errors into their own.
                EXPECT_THROW(c.read(without), CloudHelper::ReadError);
            }
        }
        EXPECT_EQ(required, c.requiredCount) << "the fixture holds every required key";
    }
}

// The table above removes only top-level keys, so the keys inside these five objects need a loop
// of their own.
TEST_F(ServerRecordsTest, EachRequiredKeyOfThePlayersNestedRecordsIsRequiredToo) {
    const Json whole = PlayerJson();
    for (const char* nested : {"levelMeta", "revivance", "achievements", "beastmaster", "collections"}) {
        // at() throws if the fixture lacks one of the named objects, so a renamed object cannot
        // slip by as an empty loop.
        for (const auto& [key, value] : whole.at(nested).items()) {
            SCOPED_TRACE(std::string(nested) + "." + key);
            Json without = whole;
            without[nested].erase(key);
            // The drop's set is optional; its index is required whenever the set is there.
            if (std::string(nested) == "collections" && key == "nextDropId") {
                // Here nextDropIndex is still in the record without its set and is ignored. In the
                // opposite case, with the set kept and the index erased, the read has to throw.
                EXPECT_NO_THROW(server::JsonToPlayerData(without));
            } else {
                EXPECT_THROW(server::JsonToPlayerData(without), CloudHelper::ReadError);
            }
        }
    }
}

TEST_F(ServerRecordsTest, OptionalKeysTakeTheirDefaultsWhenAbsent) {
    Json item = EquipmentJson();
    item.erase("morvaneTokenCost");
    item.erase("subAssetColour");
    const Equipment::Data data = server::JsonToEquipmentData(item);
    EXPECT_EQ(data.morvaneTokenCost, 0);
    // The default has all four channels at 0, alpha included, unlike the item's main colour in the
    // fixture, whose alpha is 255.
    EXPECT_EQ(data.subAssetColor, (engine::Color32{0, 0, 0, 0}));
    // The whole-item test does not cover these four fields. Reading an item must leave them at
    // their defaults.
    EXPECT_EQ(data.pcExp, engine::Decimal());
    EXPECT_EQ(data.flatPower, 0);
    EXPECT_EQ(data.flatAttack, 0);
    EXPECT_EQ(data.flatDefense, 0);

    Json shop = ShopJson();
    shop.erase("collectible");
    EXPECT_FALSE(server::JsonToShopData(shop, true).collectible.has_value());
    // The full fixture is used on purpose: it holds 90 seconds, and the reader must still leave 0
    // when it is told not to ask.
    EXPECT_EQ(server::JsonToShopData(ShopJson(), false).secondsUntilRestock, 0) << "not read when not asked";
    // With false the key may even be missing, while with true its absence fails the record.
    shop.erase("secondsUntilRestock");
    EXPECT_NO_THROW(server::JsonToShopData(shop, false));

    Json player = PlayerJson();
    player.erase("prestigesOld");
    // Only the id goes. The index 3 stays in the record, which is what makes the expected 0 below
    // meaningful.
    player["collections"].erase("nextDropId");
    // The nextDrop key has to be present, but null is a proper value for it and reads as no drop.
    player["nextDrop"] = nullptr;
    const server::ServerPlayerData p = server::JsonToPlayerData(player);
    EXPECT_EQ(p.prestigesOld, 0);
    EXPECT_EQ(p.collections.nextDropId, 0);
    EXPECT_EQ(p.collections.nextDropIndex, 0) << "the index is read only with its set";
    EXPECT_FALSE(p.nextDrop.has_value());
}

// The keys are all there in most of these cases, but a value has the wrong type, sign, length or
// form. Nothing is repaired or skipped: one wrong value fails the whole record.
TEST_F(ServerRecordsTest, PresentButWrongValuesFailTheRecord) {
    struct Bad {
        const char* what;
        std::function<Json()> fixture;
        std::function<void(const Json&)> read;
    };
    // Wraps a small change into a fixture function: each call builds a new player, applies the
    // change and returns it. The change is captured by copy because the returned lambda outlives
    // this call.
    auto player = [](auto change) {
        return [change] {
            Json p = PlayerJson();
            change(p);
            return p;
        };
    };
    auto readPlayer = [](const Json& j) { server::JsonToPlayerData(j); };
    // An optional key may be absent but not null, as the collectible and the token cost show.
    // Whole-number fields want a JSON integer, so 7.0 is refused as a level although it equals 7.
    // The key "1x" must not pass as 1, and a single bad entry in the inventory is not left out but
    // fails the player.
    const Bad cases[] = {
        {"shop collectible null", [] { Json s = ShopJson(); s["collectible"] = nullptr; return s; },
         [](const Json& j) { server::JsonToShopData(j, true); }},
        {"negative sold id", [] { Json s = ShopJson(); s["soldIds"] = Json::array({-5}); return s; },
         [](const Json& j) { server::JsonToShopData(j, true); }},
        {"optional token cost null", [] { Json e = EquipmentJson(); e["morvaneTokenCost"] = nullptr; return e; },
         [](const Json& j) { server::JsonToEquipmentData(j); }},
        {"scroll cost missing", [] { Json r = RelicJson(); r.erase("upgradeCost"); return r; },
         [](const Json& j) { server::JsonToRelicMetadata(j); }},
        {"item as a text", [] { return Json("item"); }, [](const Json& j) { server::JsonToEquipmentData(j); }},
        {"levelMeta null", player([](Json& p) { p["levelMeta"] = nullptr; }), readPlayer},
        {"collectibles null", player([](Json& p) { p["collections"]["collectibles"] = nullptr; }), readPlayer},
        {"four collectible counts", player([](Json& p) { p["collections"]["collectibles"]["104"] = Json::array({1, 0, 2, 0}); }),
         readPlayer},
        {"zone key not a number", player([](Json& p) { p["zoneCompletion"] = {{"two", "1-4"}}; }), readPlayer},
        {"enemy key not a number", player([](Json& p) { p["beastmaster"]["enemies"] = {{"1x", 1}}; }), readPlayer},
        {"negative bestiary bonus", player([](Json& p) { p["beastmaster"]["expBonus"] = -1; }), readPlayer},
        {"level as a double", player([](Json& p) { p["level"] = 7.0; }), readPlayer},
        {"a bad item in the inventory", player([](Json& p) { p["inventory"] = Json::array({EquipmentJson(), 5}); }),
         readPlayer},
        {"dev message a number", player([](Json& p) { p["devMessage"] = 5; }), readPlayer},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.read(c.fixture()), CloudHelper::ReadError);
    }
}

TEST_F(ServerRecordsTest, QualityAndStageNamesMatchInAnyCaseAndConsumableNamesOnlyExactly) {
    struct NameCase {
        const char* written;
        bool reads;
    };
    // Case is ignored but length is not: "elites" begins with the right name and still has to
    // fail.
    for (const NameCase& c : {NameCase{"elite", true}, NameCase{"ELITE", true}, NameCase{"eLiTe", true},
                              NameCase{"elites", false}, NameCase{"", false}}) {
        SCOPED_TRACE(c.written);
        Json item = EquipmentJson();
        item["quality"] = c.written;
        if (c.reads) {
            EXPECT_EQ(server::JsonToEquipmentData(item).quality, Equipment::Quality::ELITE);
        } else {
            EXPECT_THROW(server::JsonToEquipmentData(item), CloudHelper::ReadError);
        }
    }
    // Consumable names are read in two places, as the type of a consumable and as keys of the
    // purchase counts, and both must apply the same exact rule.
    for (const NameCase& c : {NameCase{"BEAN", true}, NameCase{"bean", false}, NameCase{"Bean", false}}) {
        SCOPED_TRACE(c.written);
        Json consumable = ConsumableJson();
        consumable["type"] = c.written;
        Json shop = ShopJson();
        // Replaces the whole map with a single entry, so the name under test is the only one that
        // can make the shop fail.
        shop["consumablePurchaseCounts"] = {{c.written, 1}};
        if (c.reads) {
            EXPECT_EQ(server::JsonToConsumable(consumable).type, Consumable::Type::BEAN);
            EXPECT_NO_THROW(server::JsonToShopData(shop, true));
        } else {
            EXPECT_THROW(server::JsonToConsumable(consumable), CloudHelper::ReadError);
            EXPECT_THROW(server::JsonToShopData(shop, true), CloudHelper::ReadError);
        }
    }
    Json stage = StageJson();
    stage["song"] = "In_The_Shadows";
    EXPECT_EQ(server::JsonToStage(stage)->song, Jukebox::Song::IN_THE_SHADOWS);
    // The mixed-case song stays in the record. It has just been read without error, so the
    // exception can only come from the boss AI name.
    stage["bossAi"] = "clever";
    EXPECT_THROW(server::JsonToStage(stage), CloudHelper::ReadError);
}

// These records are small enough to be written in place, so the keys the readers look for can be
// seen here.
TEST_F(ServerRecordsTest, TheCheckInsSmallRecordsReadTheirKeys) {
    const server::PurchaseCosts costs =
        server::JsonToPurchaseCosts({{"overcharge", 5}, {"relicSlot", 50}, {"salvageRelic", 20}});
    EXPECT_EQ(costs.relicSlot, 50);
    const server::OfflineTrainingProgress training = server::JsonToOfflineTrainingProgress(
        {{"expGained", 10.0}, {"basePowerGained", 2.5}, {"goldSpent", 300.0}, {"lessonAdvances", 1}});
    EXPECT_EQ(training.basePowerGained, engine::Decimal(2.5));
    // A stage name and a kill count are not enough: the reader wants more keys and fails instead
    // of filling in zeros.
    EXPECT_THROW(server::JsonToOfflineGoldProgress({{"stageName", "x"}, {"kills", 3}}), CloudHelper::ReadError);
    EXPECT_EQ(server::JsonToOfflinePlanetPatrolProgress({{"kills", 3}, {"stageAdvances", 1}, {"wisdomGained", 2.0}})
                  .stageAdvances,
              1);
}

}  // namespace
