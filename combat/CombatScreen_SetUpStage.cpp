#include "combat/CombatScreen.h"

#include <set>
#include <utility>
#include <vector>

#include "combat/Coin.h"
#include "combat/CombatPrefabs.h"
#include "engine/Random.h"
#include "combat/StageCalls.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "engine/Log.h"
#include "server/CloudHelper.h"

void CombatScreen::SetUpStage() {
    ++stageSetUps;
    engine::Log::Info("CombatScreen: Setting up stage " + std::to_string(zoneNumber) + "-" + std::to_string(areaNumber) +
                      "-" + std::to_string(stageNumber));
    if (Player::instance) Player::instance->CreateCombatStateMachine();
    MakeFirstEnemy();
}

namespace {
// A uniformly chosen element; the list is not empty.
template <typename T>
const T& AnyOf(const std::vector<T>& list) {
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}
}  // namespace

Enemy* CombatScreen::MakeFirstEnemy() {
    if (zoneNumber == 0 || !stage || stage->enemyTypes.empty() || !CombatPrefabs::instance) {
        engine::Log::Info("CombatScreen: No enemy on this stage");
        return nullptr;
    }
    CombatPrefabs::instance->LoadPrefabsForStage(*stage);
    Enemy* made = Enemy::GetEnemy(AnyOf(stage->enemyTypes));
    if (!made) return nullptr;
    currentEnemyIndex = 1;
    made->maxHealth = made->health = 100;
    made->isBoss = false;
    const engine::Decimal power = stage->enemyPowers.empty() ? engine::Decimal(1) : AnyOf(stage->enemyPowers);
    made->basePowerLevel = made->powerLevel = power;
    made->gold = stage->goldLevel;
    made->skills = std::set<Enemy::Skill>(stage->enemySkills.begin(), stage->enemySkills.end());
    made->reactionSpeed = static_cast<Enemy::ReactionSpeed>(engine::Random::Range(0, 4));
    const int roll = engine::Random::Range(0, 100);
    made->aiType = roll >= 86 ? Enemy::AiType::CUNNING : roll < 61 ? Enemy::AiType::DUMB : Enemy::AiType::AGGRESSIVE;
    if (Player::instance) {
        const engine::Vec3 at = Player::instance->transform().position();
        made->transform().SetPosition({at.x + ENEMY_SPAWN_DISTANCE, at.y, at.z});
    }
    enemy = engine::Ref<Enemy>(made);
    engine::Log::Info("CombatScreen: The stage's first enemy is a " + Enemy::TypeName(made->enemyType) + " at x " +
                      std::to_string(static_cast<int>(made->transform().position().x)));
    return made;
}

void CombatScreen::CleanUpLevel() {
    if (activeLevel) scene().Destroy(activeLevel.get());
    activeLevel.Reset();
    for (Enemy* each : scene().FindComponents<Enemy>()) scene().Destroy(&each->object());
    for (Coin* coin : scene().FindComponents<Coin>()) scene().Destroy(&coin->object());
}

void CombatScreen::UndoCameraYOffset(float yPlayerWasMovedTo) {
    if (yPlayerWasMovedTo == DEFAULT_PLAYER_Y_POSITION || !Game::instance) return;
    if (Parallax* follower = Game::instance->GetParallax()) {
        follower->targetOffset.y -= yPlayerWasMovedTo - DEFAULT_PLAYER_Y_POSITION;
    }
}

void CombatScreen::RequestStage(int zoneId, int areaId, int stageId, std::function<void(const Stage&)> then) {
    StageCalls::GoToStage(zoneId, areaId, stageId, std::move(then));
}

void CombatScreen::EnterStage(int zoneId, int areaId, int stageId, Stage newStage) {
    zoneNumber = zoneId;
    areaNumber = areaId;
    stageNumber = stageId;
    stage = std::move(newStage);
    SetUpStage();
}

void CombatScreen::EnemyKilled() { ++enemiesKilled; }

void CombatScreen::EnemySuckerPunched() { ++enemiesSuckerPunched; }

bool CombatScreen::IsOnIdealStage() const {
    return zoneNumber == CloudHelper::idealNextZoneId && areaNumber == CloudHelper::idealNextAreaId &&
           stageNumber == CloudHelper::idealNextStageId;
}
