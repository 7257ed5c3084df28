/*
 * Runs the prefab registry against the game's own coin and enemy templates and checks what it
 * keeps ready for a stage. A registry loads its coins on waking, then fills its enemy cache either
 * for a whole stage at once or one type at a time on request. Cached enemies hang under the
 * registry as inactive objects until the stage changes, the cache is cleared or something destroys
 * them. The template catalogue is shared static state, so the fixture resets it around each test,
 * and destroyed objects need a frame to pass before child counts are right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/AssetCatalog.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetCatalog;
using engine::LogLevel;
using T = Enemy::Type;

// The registry's combat part over the game's own catalogue and templates.
class CombatPrefabsTest : public testsupport::SceneTest {
protected:
    // The catalogue is reset before the combat templates are registered, because Reset after
    // Register could drop what was just added.
    CombatPrefabsTest() {
        AssetCatalog::Reset();
        CombatTemplates::Register();
    }
    // Some tests add templates of their own (TOM, HOWARD) or empty the catalogue, and this keeps
    // those changes from reaching the next test.
    ~CombatPrefabsTest() override { AssetCatalog::Reset(); }

    CombatPrefabs* MakeRegistry() { return Make("Prefabs")->AddComponent<CombatPrefabs>(); }

    CombatScreen* MakeCombatScreen() { return Make("CombatScreen")->AddComponent<CombatScreen>(); }

    static CombatScreen::Stage StageOf(T boss, std::vector<T> enemies) {
        CombatScreen::Stage stage;
        stage.bossType = boss;
        stage.enemyTypes = std::move(enemies);
        return stage;
    }

    // Sets the combat screen's current stage and sets it up, as the combat screen does.
    void SetUpStage(CombatScreen& combat, CombatPrefabs& prefabs, const CombatScreen::Stage& stage) {
        combat.stage = stage;
        prefabs.LoadPrefabsForStage(*combat.stage);
        RunFrames(1);  // destroys take effect at the end of the frame
    }

    // Lists types in the cache's own iteration order, not in the order the stage named them, so
    // the expected lists below depend on the container's ordering.
    static std::vector<T> CachedTypes(const CombatPrefabs& prefabs) {
        std::vector<T> types;
        for (const auto& [type, enemy] : prefabs.enemyCache) {
            // A Ref tests false once its object is destroyed, so an entry left behind by a dead
            // enemy is not counted as cached.
            if (enemy) types.push_back(type);
        }
        return types;
    }
};

TEST_F(CombatPrefabsTest, WakingLoadsTheCoinsInValueOrder) {
    CombatPrefabs* prefabs = MakeRegistry();
    EXPECT_EQ(CombatPrefabs::instance, prefabs);
    ASSERT_EQ(prefabs->moneyPrefabs.size(), static_cast<std::size_t>(CombatTemplates::COIN_TEMPLATE_COUNT));
    EXPECT_EQ(prefabs->moneyPrefabs.front().Instantiate(scene)->object().name(), "Coin_0");
    EXPECT_EQ(prefabs->moneyPrefabs.back().Instantiate(scene)->object().name(), "Coin_8");
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Prefabs: Loaded 9 money assets"));
    EXPECT_TRUE(prefabs->enemyCache.empty());
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);

    // Reset(false) leaves no templates behind. The first registry is destroyed and a frame is run
    // before the next one wakes, and the new one must come up with an empty coin list instead of
    // failing.
    AssetCatalog::Reset(false);
    scene.Destroy(&prefabs->object());
    RunFrames(1);
    EXPECT_TRUE(MakeRegistry()->moneyPrefabs.empty());
}

TEST_F(CombatPrefabsTest, TheEnemyCacheFollowsTheStageAcrossTwoStages) {
    CombatPrefabs* prefabs = MakeRegistry();
    CombatScreen* combat = MakeCombatScreen();

    // The boss is also one of the enemy types, and a type repeats: each is cached once.
    SetUpStage(*combat, *prefabs, StageOf(T::RICK, {T::NASTY_MUGGER_1, T::RICK, T::NASTY_MUGGER_1}));
    // The requests name RICK twice and NASTY_MUGGER_1 twice, yet two entries and two child objects
    // result.
    EXPECT_EQ(CachedTypes(*prefabs), (std::vector<T>{T::NASTY_MUGGER_1, T::RICK}));
    EXPECT_EQ(prefabs->transform().childCount(), 2);
    // Held as Refs and not raw pointers, so that after the next stage the test can ask whether
    // each object still lives.
    engine::Ref<Enemy> mugger = prefabs->enemyCache.at(T::NASTY_MUGGER_1);
    engine::Ref<Enemy> rick = prefabs->enemyCache.at(T::RICK);

    // Of the two cached enemies RICK goes and NASTY_MUGGER_1 stays, while PUNK_1 and VOZADUZA are
    // loaded: 2 - 1 + 2 gives the three children expected below.
    SetUpStage(*combat, *prefabs, StageOf(T::VOZADUZA, {T::NASTY_MUGGER_1, T::PUNK_1}));
    EXPECT_EQ(CachedTypes(*prefabs), (std::vector<T>{T::NASTY_MUGGER_1, T::PUNK_1, T::VOZADUZA}));
    EXPECT_FALSE(rick) << "the first stage's boss is destroyed";
    EXPECT_EQ(prefabs->enemyCache.at(T::NASTY_MUGGER_1), mugger.get()) << "a shared type is kept, not reloaded";
    EXPECT_EQ(prefabs->transform().childCount(), 3);

    // Each entry must match its key, be inactive so that it takes no part in the scene, and sit
    // under the registry with the name of its type.
    for (const auto& [type, enemy] : prefabs->enemyCache) {
        EXPECT_EQ(enemy->enemyType, type);
        EXPECT_FALSE(enemy->object().activeSelf());
        EXPECT_EQ(enemy->transform().parent(), &prefabs->transform());
        EXPECT_EQ(enemy->object().name(), Enemy::TypeName(type));
    }
    // Every request for a type of the stage is a hit, with no warning.
    EXPECT_EQ(prefabs->GetEnemyPrefab(T::PUNK_1), prefabs->enemyCache.at(T::PUNK_1).get());
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST_F(CombatPrefabsTest, AnUncachedEnemyIsLoggedUnlessTheCallerSaysOtherwise) {
    CombatPrefabs* prefabs = MakeRegistry();
    // With false the miss is logged as an error, but the enemy is still loaded and returned, so a
    // missing preload costs a log line and not the fight.
    Enemy* liz = prefabs->GetEnemyPrefab(T::LIZ, false);
    ASSERT_NE(liz, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR,
                             "Enemy type not cached in advance: LIZ. This should have happened during "
                             "CombatScreen.SetUpStage."));
    // Emptied so that the error counts below cover the BEAR requests alone.
    log.Clear();

    Enemy* bear = prefabs->GetEnemyPrefab(T::BEAR, true);
    ASSERT_NE(bear, nullptr);
    EXPECT_FALSE(bear->object().activeSelf());
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
    // The first request cached the bear, so this one returns the same object and logs nothing even
    // without the flag.
    EXPECT_EQ(prefabs->GetEnemyPrefab(T::BEAR), bear);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST_F(CombatPrefabsTest, TheCachedEnemyKeepsItsWorldPlacement) {
    // The registry looks templates up by path, ending in the type's name. This one places its
    // object in world space away from the origin.
    AssetCatalog::AddTemplate("prefabs/enemies/TOM", [](engine::Scene& s, engine::Transform* parent) {
        auto* o = s.CreateObject("TOM", parent);
        o->transform().SetPosition({3, 4, 0});
        o->AddComponent<Enemy>();
        return o;
    });
    CombatPrefabs* prefabs = MakeRegistry();
    // The registry is moved off the origin to tell world from local placement: an enemy that kept
    // {3, 4, 0} as a local position would end up at {13, 4, 0}.
    prefabs->transform().SetPosition({10, 0, 0});
    Enemy* tom = prefabs->EnsureEnemyPrefabLoaded(T::TOM);
    ASSERT_NE(tom, nullptr);
    EXPECT_EQ(tom->transform().position(), (engine::Vec3{3, 4, 0}));
}

TEST_F(CombatPrefabsTest, EnemiesThatCannotBeLoadedCacheNothing) {
    // The template builds a bare object, so loading gets as far as an object and fails only at the
    // search for its Enemy.
    AssetCatalog::AddTemplate("prefabs/enemies/HOWARD",
                              [](engine::Scene& s, engine::Transform* parent) { return s.CreateObject("HOWARD", parent); });
    CombatPrefabs* prefabs = MakeRegistry();
    const struct {
        std::string name;
        T type;
        std::string error;
    } cases[] = {
        {"a number outside the enumeration", static_cast<T>(999), "unknown enemy type 999"},
        {"a template without an Enemy", T::HOWARD, "has no Enemy"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_EQ(prefabs->EnsureEnemyPrefabLoaded(c.type), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, c.error)) << c.name;
    }
    // Lets destroys take effect, so that an object built from the HOWARD template and then
    // rejected is not counted as a child.
    RunFrames(1);
    EXPECT_TRUE(prefabs->enemyCache.empty());
    EXPECT_EQ(prefabs->transform().childCount(), 0);

    // The third way to fail is a valid type with no template. Passing true silences only the
    // warning about a late load, and the load's own error is still logged.
    AssetCatalog::Reset(false);
    log.Clear();
    EXPECT_EQ(prefabs->GetEnemyPrefab(T::PUNK_2, true), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "no enemy template at prefabs/enemies/PUNK_2"));
    EXPECT_TRUE(prefabs->enemyCache.empty());
}

TEST_F(CombatPrefabsTest, WithoutAStageTheCacheEmpties) {
    CombatPrefabs* prefabs = MakeRegistry();
    prefabs->EnsureEnemyPrefabLoaded(T::BEE_1);
    prefabs->EnsureEnemyPrefabLoaded(T::BEE_2);
    CombatScreen* combat = MakeCombatScreen();
    prefabs->ClearEnemyCache();  // a combat screen with no stage
    EXPECT_TRUE(prefabs->enemyCache.empty());
    scene.Destroy(&combat->object());
    RunFrames(1);
    // Refills the cache so that the second clear has something to remove.
    prefabs->EnsureEnemyPrefabLoaded(T::BEE_1);
    prefabs->ClearEnemyCache();  // no combat screen at all
    RunFrames(1);
    EXPECT_TRUE(prefabs->enemyCache.empty());
    EXPECT_EQ(prefabs->transform().childCount(), 0);
}

// A cached enemy can be destroyed without the registry being told. The dead entry must then count
// as a miss, or callers would be handed an object that no longer exists.
TEST_F(CombatPrefabsTest, ADestroyedCachedEnemyIsLoadedAgain) {
    CombatPrefabs* prefabs = MakeRegistry();
    Enemy* first = prefabs->EnsureEnemyPrefabLoaded(T::KAREN);
    scene.Destroy(&first->object());
    RunFrames(1);
    Enemy* second = prefabs->EnsureEnemyPrefabLoaded(T::KAREN);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
    // One child shows that the replacement took the place of the destroyed enemy and did not join
    // it.
    EXPECT_EQ(prefabs->transform().childCount(), 1);
}

}  // namespace
