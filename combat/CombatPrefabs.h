#pragma once
// The asset registry's combat templates: the coin templates, loaded when it wakes, and one
// inactive instance per enemy type of the current stage, loaded as each stage is set up. It sits
// on the registry's object beside `Prefabs`, which keeps every template the lower folders use;
// the combat templates live here because the code that makes coins and enemies does.
//
// Main thread only; all loading is synchronous.
#include <map>
#include <string_view>
#include <vector>

#include "combat/Coin.h"
#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/TemplateOf.h"

class CombatPrefabs : public engine::Singleton<CombatPrefabs> {
public:
    static constexpr std::string_view MONEY_FOLDER = "prefabs/money";
    static constexpr std::string_view ENEMY_FOLDER = "prefabs/enemies/";

    // `instance` is the registry's combat part; empty until its component wakes and again once it
    // is destroyed.

    // The coin templates in the order the bulk load returns them (smallest value first).
    std::vector<engine::TemplateOf<Coin>> moneyPrefabs;
    // One inactive instance per enemy type of the current stage, kept under the registry's
    // object; enemies are copied from it and it stays inactive.
    std::map<Enemy::Type, engine::Ref<Enemy>> enemyCache;

    // Trims the enemy cache to the combat screen's current stage, then makes sure the stage's boss
    // type and each of its enemy types are cached. The combat screen calls it with its current
    // stage when it sets one up.
    void LoadPrefabsForStage(const CombatScreen::Stage& stage);
    // The cached instance of the type. An uncached type logs an error unless ignoreWarning, and is
    // then loaded. Empty when the type cannot be loaded.
    Enemy* GetEnemyPrefab(Enemy::Type enemyType, bool ignoreWarning = false);
    // The cached instance, loading the type's template first when needed: one inactive instance
    // under the registry's object. A type outside the enumeration, a missing template or one
    // without an Enemy logs an error, caches nothing and gives empty.
    Enemy* EnsureEnemyPrefabLoaded(Enemy::Type enemyType);
    // Destroys the cached instances that neither the current stage's boss nor its enemy types
    // need (all of them without a combat screen or stage).
    void ClearEnemyCache();

    void Awake() override;

private:
    void LoadMoneyPrefabs();
};
