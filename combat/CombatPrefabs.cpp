/*
 * Keeps one inactive enemy instance per type, ready to be copied, and loads the coin templates on
 * waking. Setting up a stage first trims the cache, then loads the boss and enemy types it lacks.
 * GetEnemyPrefab serves from the same cache and falls back to loading on a miss. Cached references
 * can go empty when an instance is destroyed elsewhere, so lookups test the reference as well as
 * the key.
 */
#include "combat/CombatPrefabs.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

using engine::Log;

void CombatPrefabs::Awake() {
    LoadMoneyPrefabs();
    enemyCache.clear();
}

void CombatPrefabs::LoadMoneyPrefabs() {
    moneyPrefabs = engine::TemplateOf<Coin>::LoadAll(MONEY_FOLDER);
    Log::Info("Prefabs: Loaded " + std::to_string(moneyPrefabs.size()) + " money assets");
}

void CombatPrefabs::LoadPrefabsForStage(const CombatScreen::Stage& stage) {
    // Trimming goes by the combat screen's own stage, not the argument, so that stage must be
    // current already or instances needed here are destroyed and loaded again.
    ClearEnemyCache();
    EnsureEnemyPrefabLoaded(stage.bossType);
    for (Enemy::Type type : stage.enemyTypes) EnsureEnemyPrefabLoaded(type);
}

Enemy* CombatPrefabs::GetEnemyPrefab(Enemy::Type enemyType, bool ignoreWarning) {
    if (auto it = enemyCache.find(enemyType); it != enemyCache.end() && it->second) return it->second.get();
    if (!ignoreWarning) {
        Log::Error("Enemy type not cached in advance: " + Enemy::TypeName(enemyType) +
                   ". This should have happened during CombatScreen.SetUpStage.");
    }
    return EnsureEnemyPrefabLoaded(enemyType);
}

Enemy* CombatPrefabs::EnsureEnemyPrefabLoaded(Enemy::Type enemyType) {
    if (auto it = enemyCache.find(enemyType); it != enemyCache.end()) {
        if (it->second) return it->second.get();
        enemyCache.erase(it);  // destroyed by someone else: load it again
    }
    // The type comes from server records: only the enumeration's own names make a path.
    const auto& all = Enemy::AllTypes();
    // A value cast from outside the enumeration stops here, before a name or path is built from
    // it.
    if (std::find(all.begin(), all.end(), enemyType) == all.end()) {
        Log::Error("Prefabs: unknown enemy type " + std::to_string(static_cast<int>(enemyType)) + "; nothing loaded");
        return nullptr;
    }
    const std::string path = std::string(ENEMY_FOLDER) + Enemy::TypeName(enemyType);
    const auto enemyTemplate = engine::TemplateOf<Enemy>::Load(path);
    if (!enemyTemplate) {
        Log::Error("Prefabs: no enemy template at " + path);
        return nullptr;
    }
    Enemy* enemy = enemyTemplate.Instantiate(scene());
    if (!enemy) return nullptr;
    enemy->transform().SetParent(&transform(), true);
    // The instance stays inactive so that it does not act as a fighter itself.
    enemy->object().SetActive(false);
    enemyCache[enemyType] = enemy;
    return enemy;
}

void CombatPrefabs::ClearEnemyCache() {
    std::set<Enemy::Type> keep;
    if (CombatScreen::instance && CombatScreen::instance->stage) {
        const CombatScreen::Stage& stage = *CombatScreen::instance->stage;
        keep.insert(stage.bossType);
        keep.insert(stage.enemyTypes.begin(), stage.enemyTypes.end());
    }
    for (auto it = enemyCache.begin(); it != enemyCache.end();) {
        // A needed type whose instance is gone is dropped too, leaving the next request to load it
        // afresh.
        if (keep.contains(it->first) && it->second) {
            ++it;
            continue;
        }
        if (Enemy* enemy = it->second.get()) scene().Destroy(&enemy->object());
        // erase returns the following entry, which keeps the loop valid while entries are removed.
        it = enemyCache.erase(it);
    }
}
