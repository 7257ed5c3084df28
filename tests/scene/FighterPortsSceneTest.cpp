// The built scene answers every question the fighters and their moves put to the game above them,
// from the piece that owns the answer, and the achievement tracker hears every feat and move use
// the fighters announce. Each lower folder's port is set while the scene lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "items/StageGold.h"
#include "shell/StageTravel.h"
#include "fighters/Character.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "progression/AchievementHelper.h"
#include "progression/BeastmasterHelper.h"
#include "scene/SceneBuilder.h"
#include "server/AnalyticsContext.h"
#include "shell/FlashAllSprites.h"
#include "shell/Prefabs.h"
#include "shell/ShellPlayer.h"
#include "social/SocialButton.h"
#include "startup/GameAnalytics.h"
#include "startup/GameFighterWorld.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/SpecialMoves.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "tools/TrailerHelper.h"
#include "world/SpaceDreamController.h"

namespace {

// Asks the live scene the questions fighters, moves and item code would ask, and compares each
// answer with the piece that owns it. The static pointers and events of the lower folders are the
// way in: a test runs one frame, fetches the running player, combat screen or tracker through
// them, and stops if one it depends on is null. It then changes the owner's state directly and
// asks again, so an answer has to follow the owner. The last two tests follow effects outward,
// from a flash to a body's material and from an announced event to a counter.
class BuiltFighterPorts : public testsupport::BuiltSceneTest {};

TEST_F(BuiltFighterPorts, EveryLowerFoldersPortIsTheGamesOwnWhileTheSceneLives) {
    RunFrames(1);
    ASSERT_NE(Player::instance, nullptr);
    // The cast turns the player into the base the pointer is declared with, so the two addresses
    // can be compared even where that base does not lie at the start of the object.
    EXPECT_EQ(ShellPlayer::current, static_cast<ShellPlayer*>(Player::instance));
    // A dynamic_cast of null gives null, so this one check fails both for a port nobody set and
    // for a port held by some other implementation.
    EXPECT_NE(dynamic_cast<GameAnalytics*>(AnalyticsContext::current), nullptr);
    EXPECT_NE(dynamic_cast<GameFighterWorld*>(FighterWorld::current), nullptr);
    ASSERT_NE(CombatScreen::instance, nullptr);
    EXPECT_EQ(StageGold::current, static_cast<StageGold*>(CombatScreen::instance)) << "the item code's gold sync";
    EXPECT_EQ(StageTravel::current, static_cast<StageTravel*>(CombatScreen::instance)) << "the zone menu's travel";
    ASSERT_NE(TrailerHelper::instance, nullptr) << "the fighters read its switches";
    EXPECT_NE(BeastmasterHelper::instance, nullptr);
    EXPECT_NE(AchievementHelper::instance, nullptr);
}

TEST_F(BuiltFighterPorts, TheFightersQuestionsAreAnsweredByThePiecesThatOwnThem) {
    RunFrames(1);
    FighterWorld* world = FighterWorld::current;
    ASSERT_NE(world, nullptr);
    CombatScreen* combat = CombatScreen::instance;
    ASSERT_NE(combat, nullptr);
    Player* player = Player::instance;
    ASSERT_NE(player, nullptr);

    // The trailer helper's switches, which the fighters read: at their ordinary-play values and as
    // the helper changes them.
    TrailerHelper& trailer = *TrailerHelper::instance;
    const TrailerSwitches& voices = TrailerSwitches::Current();
    // The same address means the switches are not a snapshot: what is written through the trailer
    // helper below is what the fighters read next.
    EXPECT_EQ(&voices, static_cast<const TrailerSwitches*>(&trailer));
    EXPECT_TRUE(voices.enableAttackHaSounds);
    EXPECT_TRUE(voices.enableHurtSounds);
    EXPECT_TRUE(voices.enableDeathSounds);
    trailer.enableHurtSounds = false;
    EXPECT_FALSE(TrailerSwitches::Current().enableHurtSounds);
    EXPECT_TRUE(TrailerSwitches::Current().enableDeathSounds) << "each switch on its own";
    // Put back to its ordinary value, so the rest of this test runs with the fighters' sounds as
    // they were.
    trailer.enableHurtSounds = true;

    // The social screen.
    EXPECT_FALSE(world->IsSocialScreenOpen());
    // No frame runs in this block. The answer has to come from the screen object's active flag at
    // the moment of asking: true once an active screen is attached, false as soon as it is
    // switched off.
    auto* social = Make("Social button")->AddComponent<SocialButton>();
    social->socialScreen = Make("Social screen");
    EXPECT_TRUE(world->IsSocialScreenOpen());
    social->socialScreen->SetActive(false);
    EXPECT_FALSE(world->IsSocialScreenOpen());

    // The combat screen: its stage, its enemy and where it stands.
    EXPECT_FALSE(world->IsCombatStageLoaded());
    // Any object will do as scenery here, as the answer turns on whether activeLevel is set and
    // not on what the level holds.
    combat->activeLevel = Make("Stage scenery");
    EXPECT_TRUE(world->IsCombatStageLoaded());
    EXPECT_EQ(world->CurrentEnemy(), nullptr);
    Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
    combat->enemy = enemy;
    EXPECT_EQ(world->CurrentEnemy(), enemy);
    // Three different numbers, so an answer that mixed up zone, area and stage would fail.
    combat->zoneNumber = 2;
    combat->areaNumber = 1;
    combat->stageNumber = 3;
    const FighterWorld::StagePosition at = world->CurrentStagePosition();
    EXPECT_EQ(at.zone, 2);
    EXPECT_EQ(at.area, 1);
    EXPECT_EQ(at.stage, 3);

    // The dream level's aura.
    EXPECT_FALSE(world->ShouldPlayerHaveAura()) << "no dream level";
    // Two conditions are needed for the aura, a dream level and its permission flag. Asking
    // between the two steps shows that the level alone does not grant it.
    auto* dream = Make("Dream level")->AddComponent<SpaceDreamController>();
    EXPECT_FALSE(world->ShouldPlayerHaveAura()) << "the dream has not allowed it yet";
    dream->shared.allowPlayerAura = true;
    EXPECT_TRUE(world->ShouldPlayerHaveAura());

    // The bestiary's factor, and the player's total through it.
    const double expBefore = player->GetTotalExpMulti();
    // The total was read before the bonus was set. Level 3 with a bonus of 10 gives a factor of
    // 1.10816, so a total of 2 beforehand must become 2.21632. The gold bonus is left alone, and
    // its factor has to stay at the neutral 1.
    player->beastmaster.level = 3;
    player->beastmaster.expBonus = 10;
    EXPECT_DOUBLE_EQ(world->BeastmasterMultiplier(Player::BeastmasterBonusType::EXP).core, 1.10816);
    EXPECT_EQ(world->BeastmasterMultiplier(Player::BeastmasterBonusType::GOLD).core, 1) << "no gold bonus";
    // A small tolerance is used since the total is a floating-point product, and multiplying in
    // another order can change its last digits.
    EXPECT_NEAR(player->GetTotalExpMulti(), expBefore * 1.10816, 1e-9);

    // The item code: a pick-up's label, and bare body layers.
    Equipment::Data data;
    data.type = EquipmentType::UNDIES_STANDARD;
    data.quality = Equipment::Quality::ELITE;
    Equipment* item = Equipment::Create(data);
    item->metadata.name = "Silk Shorts";
    const Player::ItemLabel label = world->DescribeItem(*item);
    const Player::ItemLabel expected = ItemList::PickUpLabel(*item);
    EXPECT_EQ(label.qualityName, expected.qualityName);
    EXPECT_EQ(label.name, "Silk Shorts");
    EXPECT_EQ(label.qualityColor, expected.qualityColor);
    // The port promises only a WornPiece. The cast shows that the game supplies real Equipment,
    // and the ASSERT stops the test before a null layer would be used.
    WornPiece* layer = world->CreateBodyLayer(EquipmentType::BACK_ARM);
    ASSERT_NE(dynamic_cast<Equipment*>(layer), nullptr);
    EXPECT_EQ(layer->PieceType(), EquipmentType::BACK_ARM);

    // The power-up chain's top, above the base power once a step is open.
    player->basePowerLevel = engine::Decimal(1000);
    // With a limit of 3 the top must exceed the base of 1000. The same figure is then asked for in
    // three ways, from the power-up code, the port and the player, and all must agree exactly.
    player->powerUpLimit = 3;
    const engine::Decimal top = ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist();
    EXPECT_GT(top, player->basePowerLevel);
    EXPECT_EQ(world->PlayerMaxPowerExcludingSoulFist(), top);
    EXPECT_EQ(player->GetMaxPowerExcludingSoulFist(), top);
}

TEST_F(BuiltFighterPorts, AFighterFlashesWithACopyOfTheRegistrysFlashMaterial) {
    RunFrames(1);
    ASSERT_TRUE(Prefabs::instance->materialFlash);
    Enemy* enemy = Make("Enemy")->AddComponent<Enemy>();
    auto* body = Make("Body", &enemy->transform())->AddComponent<engine::SpriteRenderer>();
    RunFrames(1);
    // The flash lasts 0.1 seconds. One frame later it must be showing, and the 0.2 seconds run
    // further down outlast it.
    enemy->Flash(0.1f);
    RunFrames(1);
    ASSERT_TRUE(body->sharedMaterial);
    EXPECT_NE(body->sharedMaterial, Prefabs::instance->materialFlash) << "each flash has its own copy";
    // The copy is a different object but uses the same shader, so it draws like the registry's
    // material while changes made to it leave the shared one alone.
    EXPECT_EQ(body->sharedMaterial->shader(), Prefabs::instance->materialFlash->shader());
    RunSeconds(0.2);
    EXPECT_FALSE(body->sharedMaterial) << "its own material (none) is back";
    EXPECT_EQ(enemy->GetComponent<FlashAllSprites>(), nullptr);
}

TEST_F(BuiltFighterPorts, TheAchievementTrackerHearsEveryFeatAndEveryMoveTheFightersAnnounce) {
    RunFrames(1);
    AchievementHelper* tracker = AchievementHelper::instance;
    ASSERT_NE(tracker, nullptr);
    // Out of the dream level, where nothing can be earned.
    CombatScreen::instance->zoneNumber = static_cast<int>(CombatScreen::Zone::MASH_CITY);
    Player::AwardAchievement(Player::Achievement::SINGLE_BLOW);
    // Comparing the whole set also shows that nothing else was queued for sending.
    EXPECT_EQ(tracker->waitingToSend, std::set<Player::Achievement>{Player::Achievement::SINGLE_BLOW});

    const struct {
        const char* move;
        // Held by reference, so Invoke reaches the listeners on the real static event. Character
        // and KiaiBase each have their own onBlockBroken, and each must feed a different counter.
        const engine::Event<>& announced;
        const int AchievementHelper::*counter;
    } moves[] = {
        {"a light hit breaks a block", Character::onBlockBroken, &AchievementHelper::blockBreaks},
        {"a kiai breaks a block", KiaiBase::onBlockBroken, &AchievementHelper::kiaiBlockBreaks},
        {"a wave fist", GenericAttackBase::onWaveFistUsed, &AchievementHelper::waveFistUses},
        {"a gut blender", GenericAttackBase::onGutBlenderUsed, &AchievementHelper::gutBlenderUses},
        {"a thousand fang", SpecialMoves::onThousandFangUsed, &AchievementHelper::thousandFangUses},
        {"a shadow kick", SpecialMoves::onShadowKickUsed, &AchievementHelper::shadowKickUses},
    };
    for (const auto& m : moves) {
        // Counted from the value found, so the starting count does not matter. Exactly one more is
        // expected: a tracker that had subscribed twice would give two more and fail.
        const int before = tracker->*m.counter;
        m.announced.Invoke();
        EXPECT_EQ(tracker->*m.counter, before + 1) << m.move;
    }
}

}  // namespace
