// Building a stage: its scenery, the player's start, the line of enemies up to the boss, the exits
// and the start banner; taking it down again.
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "combat/Collectable.h"
#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/ExitZoneNew.h"
#include "combat/LevelStartFlash.h"
#include "combat/StageCalls.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "items/Shopkeeper.h"
#include "kit/Extensions.h"
#include "kit/Lang.h"
#include "kit/TextCase.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/WorldLayout.h"
#include "statemachine/ManagePowerUp.h"

namespace {

constexpr double MASTER_LINE_DELAY = 1.5;
// The first enemies before the world map are at most this share of the player's power.
const engine::Decimal PRE_WORLD_MAP_HANDICAP = engine::Decimal(85) / engine::Decimal(100);

// The names must follow the enum's order, as the value is used as an index. SetUpStage builds the
// scenery's object name from them, so a changed entry no longer finds its scenery. A value past
// the table gives UNKNOWN.
const char* LevelTypeName(CombatLevelType type) {
    static constexpr const char* NAMES[] = {"SPACE_DREAM", "PLAINS", "ALLEYWAY", "SEWERS", "FOREST",
                                            "BEACH_TOWN", "JUNGLE", "SNOWY_PLAINS", "TOMATO_FIELDS", "CAVES"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(NAMES) ? NAMES[i] : "UNKNOWN";
}

// The server replaces a stage's record rather than editing it: the record is the reply it came
// in, not its fields (the same stage entered again from the world map is a new record).
bool SameRecord(const CombatStage& a, const CombatStage& b) { return a.recordNumber == b.recordNumber; }

// Without a player this is false, and MakeExits then makes no hall exit.
bool SenseiMet() { return Player::instance && Player::instance->senseiState != 0; }

}  // namespace

template <typename T>
const T& CombatScreen::AnyOf(const std::vector<T>& list) {
    // The list must not be empty, since the first element would then be read from nothing; both
    // calls in GenerateNextEnemy test for that first. Range leaves out its upper bound, so the
    // last index is size - 1.
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

int CombatScreen::Roll() const { return engine::Random::Range(0, 100); }

// SetUpStage uses the height for the player and, a little lower, for the ground; UndoCameraYOffset
// later works from its difference to the default. Plains, alleyway and forest use the default
// itself.
float CombatScreen::StartHeightFor(LevelType type) {
    switch (type) {
        case LevelType::SPACE_DREAM: return world_layout::dream::START_Y;
        case LevelType::SEWERS:
        case LevelType::SNOWY_PLAINS: return 117.2f;
        case LevelType::BEACH_TOWN:
        case LevelType::TOMATO_FIELDS:
        case LevelType::CAVES: return 123.14f;
        case LevelType::JUNGLE: return 114.14f;
        default: return DEFAULT_PLAYER_Y_POSITION;
    }
}

// Of the 100 rolls, 0 to 60 give DUMB (61), 61 to 85 AGGRESSIVE (25) and 86 to 99 CUNNING (14).
Enemy::AiType CombatScreen::AiTypeForRoll(int roll) {
    if (roll >= 86) return Enemy::AiType::CUNNING;
    if (roll < 61) return Enemy::AiType::DUMB;
    return Enemy::AiType::AGGRESSIVE;
}

// The count includes the boss, who is the last of the line. In the patrol zone a record of 5 with
// a reduction of 2 gives 3, and with a reduction of 7 still 1, so the boss always remains.
int CombatScreen::GetEnemyCount() const {
    if (!stage) return 0;
    if (!IsZone(Zone::PLANET_PATROL)) return stage->enemyCount;
    const int reduction = Player::instance ? Player::instance->bonusData.enemyCountReduction : 0;
    return std::max(stage->enemyCount - reduction, 1);
}

// Stage numbers start at 0, so 99, 199 and so on match: the stages shown as ACT 100 and ACT 200.
bool CombatScreen::IsRainbowBossStage() const { return IsZone(Zone::PLANET_PATROL) && (stageNumber + 1) % 100 == 0; }

bool CombatScreen::IsOnIdealStage() const { return IsOnIdealArea() && stageNumber == CloudHelper::idealNextStageId; }

bool CombatScreen::IsOnIdealArea() const {
    return zoneNumber == CloudHelper::idealNextZoneId && areaNumber == CloudHelper::idealNextAreaId;
}

// One flag serves the whole game, so it is set only on the ideal stage; a boss met again on an
// older stage must not change it. UpdateStageProgress clears it when that stage is left by an
// advance.
void CombatScreen::PlayerMetBoss() {
    if (IsOnIdealStage()) metBoss = true;
}

// Only the first area of zones 2 to 5 has a line, and only while the player's training mode is
// below that zone's threshold: zone 3 in mode 13 gives PLAYER_UNLOCKED_GBM, in mode 14 nothing.
// Without a player the result is empty as well.
std::string CombatScreen::GetMasterUnlockedMsgWhenPlayerGoesBackToHall(int lastZone, int lastArea) {
    if (lastArea != 0) return {};
    struct Master {
        int zone;
        const char* code;
        int modeThreshold;
    };
    static constexpr Master MASTERS[] = {{2, "WFM", 12}, {3, "GBM", 14}, {4, "TFM", 16}, {5, "SK", 18}};
    for (const Master& master : MASTERS) {
        if (master.zone != lastZone) continue;
        if (Player::instance && static_cast<int>(Player::instance->trainingMode) < master.modeThreshold) {
            return std::string("PLAYER_UNLOCKED_") + master.code;
        }
        return {};
    }
    return {};
}

// Works in a fixed order: the old stage is removed, the counters start again, the player is
// placed, and only then come scenery, enemy and exits, because the enemy is placed relative to the
// player and the exits hang under the scenery. Zone, area, stage numbers and the record must be
// set before the call.
void CombatScreen::SetUpStage() {
    ++stageSetUps;
    engine::Log::Info("CombatScreen: Setting up stage " + std::to_string(zoneNumber) + "-" + std::to_string(areaNumber) +
                      "-" + std::to_string(stageNumber));
    CleanUpLevel();
    startY = DEFAULT_PLAYER_Y_POSITION;
    Player* player = Player::instance;
    if (stage) {
        // Comes well ahead of GenerateEnemy, which needs the templates of this stage's kinds.
        if (CombatPrefabs::instance) CombatPrefabs::instance->LoadPrefabsForStage(*stage);
        startY = StartHeightFor(stage->levelType);
        if (player && player->HasCompletedStage(zoneNumber, areaNumber, stageNumber)) {
            AchievementEvents::onEarned(Achievement::REVISIT_STAGE);
        }
        // Setting up the same record again keeps the grind count, so repeated starts add up; a new
        // record, even for the same stage, starts it from 0.
        if (!previouslyLoadedStage || !SameRecord(*previouslyLoadedStage, *stage)) {
            previouslyLoadedStage = stage;
            stageGrindCounter = 0;
        }
    }
    stageFinished = false;
    // GenerateNextEnemy takes 0 to mean that the stage's first enemy is to be made, and counts a
    // grind start on it.
    currentEnemyIndex = 0;
    if (roadBlockade) {
        const bool blockadeStage = zoneNumber == Player::ALLEYWAY_ZONE && areaNumber == Player::ALLEYWAY_AREA &&
                                   stageNumber == ROAD_BLOCKADE_STAGE;
        roadBlockade->SetActive(blockadeStage && player &&
                                player->HasNotStartedTraining(zoneNumber, areaNumber, stageNumber));
    }
    if (player && combatSpawnPoint) {
        const engine::Vec3 spawn = combatSpawnPoint->transform().position();
        // Sideways and depth come from the spawn point, the height from the scenery. The ground
        // follows 1.01 below: a start at 117.2 puts it at 116.19.
        player->transform().SetPosition({spawn.x, startY, spawn.z});
        player->FaceRight();
        if (groundCollider) {
            const engine::Vec3 ground = groundCollider->transform().position();
            groundCollider->transform().SetPosition({ground.x, startY - 1.01f, ground.z});
        }
        if (Game::instance) {
            if (Parallax* follower = Game::instance->GetParallax()) follower->Reset();
        }
    }
    // No record means there is no next stage to play, so the player goes to the world map.
    // activeLevel was emptied by CleanUpLevel, so the screen counts as inactive.
    if (!stage) {
        if (Game::instance) Game::instance->GoToWorldMap();
        return;
    }

    const std::string levelName = "Level_" + std::string(LevelTypeName(stage->levelType));
    // The scenery under the screen serves as a pattern and is copied, so CleanUpLevel can destroy
    // activeLevel and the same stage can be built again. If it is missing, the stage goes on
    // without scenery, and MakeExits then makes no exits.
    if (engine::Transform* level = transform().Find(levelName)) {
        engine::Object* copy = scene().Instantiate(level->object(), &transform());
        copy->transform().SetPosition(level->position());
        copy->SetActive(true);
        activeLevel = engine::Ref<engine::Object>(copy);
    } else {
        engine::Log::Warning("CombatScreen: No scenery " + levelName + " under the combat screen");
    }
    if (Jukebox::instance) Jukebox::instance->Play(stage->song, false);
    // The area's name is the server's text: shown as written, never as markup.
    if (txtTopRightStageDisplay) {
        txtTopRightStageDisplay->text = engine::RichText::Escape(text_case::Upper(stage->displayName + "\n" + GetActName()));
    }

    // The intro zone gets its scenery and song but no banner, enemies or exits.
    if (zoneNumber != static_cast<int>(Zone::INTRO)) {
        StageStartFlash();
        GenerateEnemy();
        // Worked out now, because an advance can change the zone and area before the player
        // reaches an exit, while the line belongs to the area he fought in.
        backToHallMasterKey = GetMasterUnlockedMsgWhenPlayerGoesBackToHall(zoneNumber, areaNumber);
        MakeExits();
    }
    if (player) {
        player->CreateCombatStateMachine();
        player->health = player->maxHealth;
        player->SetStamina(player->maxStamina);
        player->UpdateBloodiness();
    }
    CloudHelper::SubmitEventAnalyticsOnly("Combat_Started", "Stage", stage->displayName + " " + GetActName());
}

void CombatScreen::SayMasterLine() {
    // A copy is captured, not the screen, so the delayed line still works if the screen is gone or
    // has set up another stage by then.
    const std::string key = backToHallMasterKey;
    Game::WaitAnd(static_cast<float>(MASTER_LINE_DELAY), [key] {
        Player* player = Player::instance;
        if (!player || key.empty()) return;
        if (Speak* bubble = Speak::Instantiate(*player)) {
            bubble->InstantSpeak(Lang::GetInstance().GetString(Lang::File::HALLWAY_MASTERS, key), true,
                                 player->voiceType);
        }
        onMasterLineSaid(MASTER_LINE_QUIET_SECONDS);
    });
}

// Both exits are made under activeLevel and so go when CleanUpLevel destroys it. Without scenery
// or the registry none are made.
void CombatScreen::MakeExits() {
    Prefabs* registry = Prefabs::instance;
    if (!registry || !activeLevel) return;
    const engine::Ref<CombatScreen> self(this);
    // Returns null, with an error logged, both when there is no template and when the made object
    // lacks the exit component; the callers then leave that exit out.
    auto make = [&](const engine::Template& made, const char* what) -> ExitZoneNew* {
        engine::Object* object = made ? made(scene(), &activeLevel->transform()) : nullptr;
        ExitZoneNew* exit = object ? object->GetComponent<ExitZoneNew>() : nullptr;
        if (!exit) engine::Log::Error(std::string("CombatScreen: No ") + what + " exit template");
        return exit;
    };
    if (SenseiMet()) {
        if (ExitZoneNew* exit = make(registry->exitToHall, "hall")) {
            gymEntrance = engine::Ref<ExitZoneNew>(exit);
            exit->moveTo = gymSpawnPoint;
            exit->onExit.Add([self] {
                if (!self) return;
                self->UndoCameraYOffset(self->startY);
                self->OnExitToHallway();
                // The line is said only when the stage was finished and no next one followed;
                // leaving in the middle of a stage still has its record and stays silent.
                if (!self->stage && !self->backToHallMasterKey.empty()) self->SayMasterLine();
            });
        }
    }
    if (ExitZoneNew* exit = make(registry->exitToNextStage, "next-stage")) {
        stageExit = engine::Ref<ExitZoneNew>(exit);
        exit->moveTo = combatSpawnPoint;
        exit->onExit.Add([self] {
            if (!self) return;
            // Must come before SetUpStage, which overwrites startY with the next stage's height.
            self->UndoCameraYOffset(self->startY);
            // With a next stage the fight goes on there. With neither a stage nor a master's line
            // SetUpStage is still called, because its branch without a stage leads to the world
            // map.
            if (self->stage || self->backToHallMasterKey.empty()) {
                self->SetUpStage();
                return;
            }
            // The area's last stage is done and a master waits in the hall.
            if (Player::instance && self->gymSpawnPoint) {
                // This exit's moveTo is the combat spawn point, so the player has to be put in the
                // hall by hand.
                Player::instance->transform().SetPosition(self->gymSpawnPoint->transform().position());
            }
            self->OnExitToHallway();
            self->SayMasterLine();
        });
    }
}

void CombatScreen::StageStartFlash() {
    if (levelStartFlashParent) levelStartFlashParent->SetActive(true);
    if (!stage) return;
    if (areaTitle) areaTitle->text = engine::RichText::Escape(stage->displayName);
    // The banner replaces the act name on a final stage, while the text in the top right corner
    // keeps the act.
    if (stageTitle) stageTitle->text = stage->isFinalStage ? "FINAL ACT" : GetActName();
    for (LevelStartFlash* piece : scene().FindComponents<LevelStartFlash>()) piece->DoFlash();
}

namespace {

void ShowObject(const engine::Ref<engine::Text>& text, bool shown) {
    if (text) text->object().SetActive(shown);
}

}  // namespace

// Called by SetUpStage for the first enemy and by EnemyKilled for each one after. With a count of
// 3 the calls bring enemy 1 (2 remaining), enemy 2 (1 remaining) and the boss (0, shown as BOSS);
// a fourth, after the boss's death, makes none and marks the stage finished.
void CombatScreen::GenerateEnemy() {
    if (zoneNumber == static_cast<int>(Zone::INTRO) || !stage) return;
    // Kept because `enemy` is overwritten next, and the end of the line still has to know whether
    // the one before was the boss and died.
    const engine::Ref<Enemy> previous = enemy;
    Enemy* made = GenerateNextEnemy();
    enemy = engine::Ref<Enemy>(made);
    // A kind without a template is skipped: the line goes on with the next enemy.
    while (!made && currentEnemyIndex <= GetEnemyCount()) {
        made = GenerateNextEnemy();
        enemy = engine::Ref<Enemy>(made);
    }

    const int remaining = GetEnemyCount() - currentEnemyIndex;
    if (remaining >= 1) {
        if (txtEnemiesRemaining) txtEnemiesRemaining->text = std::to_string(remaining);
        ShowObject(txtEnemiesRemaining, true);
        ShowObject(txtEnemiesRemainingLabel, true);
        ShowObject(txtTopRightStageDisplay, true);
    } else {
        if (txtEnemiesRemaining) txtEnemiesRemaining->text = made ? "BOSS" : "";
        ShowObject(txtEnemiesRemaining, true);
        ShowObject(txtEnemiesRemainingLabel, false);
        ShowObject(txtTopRightStageDisplay, false);
        // A boss greets the player with BACK only if he was met before and the stage is not yet
        // completed; on a completed stage he uses INTRO again.
        const bool metBossHere =
            metBoss && !(Player::instance && Player::instance->HasCompletedStage(zoneNumber, areaNumber, stageNumber));
        if (made && made->isBoss) {
            // Zone 1, area 0, stage 2 gives "1_0_2_", and the first meeting's key is then
            // "1_0_2_INTRO".
            made->messagePrefix = text_case::Upper(std::to_string(zoneNumber) + "_" + std::to_string(areaNumber) + "_" +
                                            std::to_string(stageNumber) + "_");
            const int bestiaryStage =
                FighterWorld::current ? FighterWorld::current->BestiaryStage(made->enemyType) : 0;
            // From bestiary stage 2 on, no opening message is set here.
            if (bestiaryStage < 2) made->preBattleMessages = made->messagePrefix + (metBossHere ? "BACK" : "INTRO");
        }
        if (!made) {
            // The boss was the last: the stage is over once its own death said so. A line that ran out
            // because kinds were missing never counts as the boss's defeat.
            const bool bossDied = previous && previous->isBoss && previous->isDead;
            // Goes out with the next report, so a line that ended without its boss reports 0 and
            // not an earlier boss's power.
            defeatedBossPower = bossDied ? previous->powerLevel : engine::Decimal(0);
            if (bossDied) {
                CloudHelper::OnBossDefeated(defeatedBossPower);
                switch (previous->enemyType) {
                    case Enemy::Type::VOZADUZA: AchievementEvents::onEarned(Achievement::KILL_VOZADUZA); break;
                    case Enemy::Type::NECROMANCER: AchievementEvents::onEarned(Achievement::KILL_NECROMANCER); break;
                    case Enemy::Type::BEAR: AchievementEvents::onEarned(Achievement::KILL_BEAR); break;
                    case Enemy::Type::MASTER_WAVE: AchievementEvents::onEarned(Achievement::KILL_WAVE_MASTER); break;
                    case Enemy::Type::MASTER_GUT: AchievementEvents::onEarned(Achievement::KILL_GUT_MASTER); break;
                    case Enemy::Type::MASTER_FANG: AchievementEvents::onEarned(Achievement::KILL_FANG_MASTER); break;
                    case Enemy::Type::MASTER_SHADOW: AchievementEvents::onEarned(Achievement::KILL_SHADOW_MASTER); break;
                    default: break;
                }
                // Nothing is sent here: the next Update finds the flag through IsStageProgressDue
                // and sends the advance.
                waitingToAdvance = true;
                stageFinished = true;
            } else {
                engine::Log::Error("CombatScreen: The stage's line of enemies ended without its boss; the stage "
                                   "does not advance");
            }
        }
    }
    if (!made) return;
    Player* player = Player::instance;
    const engine::Vec3 at = player ? player->transform().position() : engine::Vec3{};
    const float distance = made->isBoss ? BOSS_SPAWN_DISTANCE : ENEMY_SPAWN_DISTANCE;
    made->transform().SetPosition({at.x + distance, at.y, at.z});
    engine::Log::Info("CombatScreen: Enemy " + std::to_string(currentEnemyIndex) + " of " +
                      std::to_string(GetEnemyCount()) + " is a " + Enemy::TypeName(made->enemyType) + " at x " +
                      std::to_string(static_cast<int>(std::lround(made->transform().position().x))));
    // Replaces the ordinary prefix set above: stage number 99 gives "PP_100_". The scene is
    // started only for a player who does not have the achievement yet.
    if (made->isBoss && IsRainbowBossStage()) {
        made->messagePrefix = "PP_" + std::to_string(stageNumber + 1) + "_";
        made->isRainbowBoss = true;
        if (!(player && player->achievements.attained.contains(Achievement::WEIRD_RAINBOW_BOSS))) StartRainbowBossScene();
    }
}

// The index moves on even when no enemy comes out, so GenerateEnemy's loop over missing kinds
// reaches its end. Null means either a skipped enemy or the end of the line, and the caller tells
// them apart by comparing the index with the count.
Enemy* CombatScreen::GenerateNextEnemy() {
    if (currentEnemyIndex == 0) {
        ++stageGrindCounter;
        // Compared for equality, so the achievement is sent on the fifth start of a record and not
        // again on the sixth.
        if (stageGrindCounter == GRINDING_COUNT) AchievementEvents::onEarned(Achievement::GRINDING);
    }
    ++currentEnemyIndex;
    const int count = GetEnemyCount();
    if (currentEnemyIndex > count || !stage) return nullptr;
    const bool isBoss = currentEnemyIndex == count;
    // Only ordinary enemies need the list; the boss's kind has its own field, so a stage without
    // kinds still gets its boss.
    if (!isBoss && stage->enemyTypes.empty()) {
        engine::Log::Error("CombatScreen: The stage names no enemy kinds; enemy " + std::to_string(currentEnemyIndex) +
                           " is skipped");
        return nullptr;
    }
    const Enemy::Type type = isBoss ? stage->bossType : AnyOf(stage->enemyTypes);
    Enemy* made = Enemy::GetEnemy(type);
    if (!made) {
        engine::Log::Error("CombatScreen: No template for enemy " + std::to_string(currentEnemyIndex) + " (" +
                           Enemy::TypeName(type) + "); it is skipped");
        return nullptr;
    }
    // The name players read: the world chat's death line names the enemy by it.
    made->object().SetName(Enemy::DisplayName(type));
    made->maxHealth = made->health = 100;
    made->isBoss = isBoss;
    // The endless patrol's bosses go by names made up on the spot.
    if (isBoss && IsZone(Zone::PLANET_PATROL) && FighterWorld::current) {
        made->object().SetName(FighterWorld::current->RandomBossName());
        engine::Log::Info("CombatScreen: The patrol's boss goes by the name " + made->object().name());
    }
    // An empty list of powers gives an ordinary enemy power 1.
    engine::Decimal power = isBoss ? stage->bossPower
                                   : (stage->enemyPowers.empty() ? engine::Decimal(1) : AnyOf(stage->enemyPowers));
    // Only the first enemy in the first three areas is capped, and never raised: at a player
    // maximum of 1000 the limit is 850, so 900 becomes 850 while 800 stays. The boss is exempt
    // even where he is the only enemy.
    if (!isBoss && currentEnemyIndex == 1 && IsZone(Zone::MASH_CITY) && areaNumber >= 0 && areaNumber <= 2) {
        const engine::Decimal limit = PRE_WORLD_MAP_HANDICAP * ManagePowerUp<Player>::GetPlayerMaxPowerExcludingSoulFist();
        if (limit < power) {
            engine::Log::Info("CombatScreen: Pre-World Map handicap applied to Enemy. Old power: " +
                              Extensions::ToStringKzr(power) + ", new power: " + Extensions::ToStringKzr(limit));
            power = limit;
        }
    }
    made->basePowerLevel = made->powerLevel = power;
    // This is the stage's plain level. The enemy's factor and the player's bonuses come in when
    // the drop is calculated, so a bonus gained during the fight still counts.
    made->gold = stage->goldLevel;
    if (isBoss) {
        made->goldMultiplier = BOSS_GOLD_MULTI;
    } else {
        const double draw = engine::Random::Range(static_cast<float>(platform::stage_report::MIN_ENEMY_GOLD_FACTOR),
                                                  static_cast<float>(platform::stage_report::MAX_ENEMY_GOLD_FACTOR));
        // Rounded to a tenth: a draw of 1.234 becomes 12.34, then 12, then 1.2.
        made->goldMultiplier = BigNumber(std::nearbyint(draw * 10) / 10);
    }
    const std::vector<Enemy::Skill>& skills = isBoss ? stage->bossSkills : stage->enemySkills;
    made->skills = std::set<Enemy::Skill>(skills.begin(), skills.end());
    if (isBoss) {
        made->reactionSpeed = stage->bossReactionSpeed;
        made->aiType = stage->bossAi;
    } else {
        // Range leaves out 4, so the cast gets a value from 0 to 3.
        made->reactionSpeed = static_cast<Enemy::ReactionSpeed>(engine::Random::Range(0, 4));
        made->aiType = AiTypeForRoll(Roll());
    }
    return made;
}

// Sets the same two flags as a beaten boss. The numbers and the record stay until the next Update
// sends the report and its reply arrives.
void CombatScreen::AdvanceStage() {
    waitingToAdvance = true;
    stageFinished = true;
}

// The record and the stage numbers are left alone, so MakeExits can still ask afterwards whether
// there is a stage, and SetUpStage can build the same one again.
void CombatScreen::OnExitToHallway() {
    CleanUpLevel();
    ShowObject(txtEnemiesRemaining, false);
    ShowObject(txtEnemiesRemainingLabel, false);
    ShowObject(txtTopRightStageDisplay, false);
    if (Player* player = Player::instance) {
        player->health = player->maxHealth;
        player->SetStamina(player->maxStamina);
        player->UpdateBloodiness();
    }
    CloudHelper::SubmitEventAnalyticsOnly("Combat_ExitToHall");
}

// The members already hold the new place, so the old one comes in as arguments. An advance within
// one area ends at the comparison; only a change of zone or area raises the event.
void CombatScreen::OnStageLoaded(int lastZoneNumber, int lastAreaNumber) {
    CloudHelper::SubmitEvent("NextStageLoaded");
    if (lastZoneNumber == zoneNumber && lastAreaNumber == areaNumber) return;
    onAreaChanged();
    if (CloudHelper::storyState == StoryState::EARLY && Shopkeeper::instance) Shopkeeper::instance->ResetDialogueIndex();
}

// The bonus is given up first, while the stage is still standing. Enemies and pickups are searched
// for in the whole scene, since `enemy` knows only the current one. SetUpStage, the way to the
// hall and OnDisable all come through here, so it must also cope with no stage being up.
void CombatScreen::CleanUpLevel() {
    GiveUpUnclaimedBonus();
    if (activeLevel) scene().Destroy(activeLevel.get());
    activeLevel.Reset();
    for (Enemy* each : scene().FindComponents<Enemy>()) scene().Destroy(&each->object());
    for (Collectable* each : scene().FindComponents<Collectable>()) scene().Destroy(&each->object());
    if (txtEnemiesRemaining) {
        ShowObject(txtEnemiesRemaining, false);
        ShowObject(txtEnemiesRemainingLabel, false);
        ShowObject(txtTopRightStageDisplay, false);
    }
}

void CombatScreen::UndoCameraYOffset(float yPlayerWasMovedTo) {
    // An exact comparison is enough, because stages at the default height take their value from
    // this same constant.
    if (yPlayerWasMovedTo == DEFAULT_PLAYER_Y_POSITION || !Game::instance) return;
    if (Parallax* follower = Game::instance->GetParallax()) {
        // A beach town stage starts at 123.14, so 123.14 - 111.14 = 12 comes off the offset. Each
        // call takes it off again, so it belongs once to each departure.
        follower->targetOffset.y -= yPlayerWasMovedTo - DEFAULT_PLAYER_Y_POSITION;
    }
}

// Changes nothing on the screen itself; the stage becomes current only when EnterStage is called
// with the record.
void CombatScreen::RequestStage(int zoneId, int areaId, int stageId, std::function<void(const Stage&)> then) {
    StageCalls::GoToStage(zoneId, areaId, stageId, std::move(then));
}

// The numbers and the record are replaced together before SetUpStage, which reads all four. The
// old stage's objects are still there at this point and are removed by its first step.
void CombatScreen::EnterStage(int zoneId, int areaId, int stageId, Stage newStage) {
    zoneNumber = zoneId;
    areaNumber = areaId;
    stageNumber = stageId;
    stage = std::move(newStage);
    SetUpStage();
}
