// The kill rewards and the cycle that reports a stage's progress to the server.
#include <algorithm>
#include <utility>

#include "combat/CoinSpawner.h"
#include "combat/Collectable.h"
#include "combat/CombatScreen.h"
#include "combat/ExitZoneNew.h"
#include "combat/StageCalls.h"
#include "combat/StagePopups.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "kit/Lang.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"

namespace {

// The events are static, so their listeners would outlast a scene. The constant is there only so
// that its initialiser registers the callback that clears them.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    CombatScreen::onEnemyKilled.Clear();
    CombatScreen::onAreaChanged.Clear();
    CombatScreen::onMasterLineSaid.Clear();
});

// The share of the premium-token drop on a kill, in percent.
constexpr int TOKEN_DROP_CHANCE = 10;
const BigNumber SUCKER_PUNCH_BONUS = platform::stage_report::SUCKER_PUNCH_GOLD_SHARE;
// The rainbow boss's scene waits this long (real time) for its achievement to be granted.
constexpr double RAINBOW_ACHIEVEMENT_WAIT = 30;

CoinSpawner* SpawnerAt(engine::Scene& scene, const engine::Vec3& at) {
    engine::Object* object = scene.CreateObject("Coin spawner");
    object->transform().SetPosition(at);
    return object->AddComponent<CoinSpawner>();
}

}  // namespace

// The flat bonus is added before both factors and so is multiplied too: level 100, flat 20, enemy
// factor 1.5 and player multiplier 2 give (100 + 20) * 1.5 * 2 = 360 before rounding. Without a
// player the neutral values 0 and 1 leave level times factor.
BigNumber CombatScreen::CalculateGoldDropBasedOnGoldLevel(const BigNumber& goldLevel,
                                                          const BigNumber& enemyGoldMultiplier, bool isBoss) {
    Player* player = Player::instance;
    const BigNumber flat = player ? player->GetTotalFlatGoldBonus(true) : BigNumber(0);
    const BigNumber multi = player ? BigNumber(player->GetTotalGoldMulti(isBoss)) : BigNumber(1);
    return Extensions::RoundKzr((goldLevel + flat) * enemyGoldMultiplier * multi);
}

// The order matters: SpawnLoot, the event and the analytics all read `enemy` as the one that just
// died, and GenerateEnemy then replaces it with the next in line or with none.
void CombatScreen::EnemyKilled() {
    ++enemiesKilled;
    SpawnLoot();
    if (enemy) {
        onEnemyKilled(enemy->enemyType);
        CloudHelper::SubmitEventAnalyticsOnly("Combat_Kill", "EnemyType", Enemy::TypeName(enemy->enemyType));
    }
    GenerateEnemy();
}

void CombatScreen::SpawnLoot() {
    Enemy* dead = enemy.get();
    Player* player = Player::instance;
    if (!dead || !player) return;
    CoinSpawner* spawner = SpawnerAt(scene(), dead->transform().position());
    // The patrol zone pays no gold per kill and uses up no announced equipment; tokens, wisdom and
    // collection drops below still apply there.
    if (!IsZone(Zone::PLANET_PATROL)) {
        const BigNumber gold = CalculateGoldDropBasedOnGoldLevel(dead->gold, dead->goldMultiplier, dead->isBoss);
        spawner->SpawnCoins(gold, dead->isBoss ? 3 : 1);
        // Only the drop is added here, because EnemySuckerPunched already paid the bonus. With a
        // drop of 100 and a bonus of 20 the player gains 100 now, while 120 goes into the unsent
        // gold.
        player->gold += gold;
        player->uncollectedGold += gold;
        // The kill's drop and, when it was sucker-punched, its bonus go to the server together.
        unsynchronisedGold += gold + suckerPunchGold;
        // The bonus has just moved into the unsent gold. Left here it would be counted twice by
        // GoldAwaitingServer and taken back from the player by the next CleanUpLevel.
        suckerPunchGold = 0;

        // While a box is still out or the player is below level 2, the announcement is left in
        // place for a later kill.
        if (CloudHelper::nextDrop && !SurpriseBox::boxExists && player->level >= 2) {
            const EquipmentData announced = *CloudHelper::nextDrop;
            // Taken before the id check, so an announcement that repeats the last drop's id is
            // used up without a box.
            CloudHelper::nextDrop.reset();
            if (announced.id != SurpriseBox::lastEquipmentDropId) {
                CloudHelper::SubmitEventAnalyticsOnly("Combat_LootDropped", "Type", EquipmentTypeName(announced.type));
                if (Equipment* item = spawner->SpawnSurpriseBox(Equipment::Create(announced))) {
                    player->uncollectedEquipment = engine::Ref<Equipment>(item);
                    // Makes a report due at once, whatever the gold interval says; it stays set
                    // until a reply to a report carrying this same id arrives.
                    unsynchronisedEquipment = item->data;
                }
            }
        }
    }
    // Roll gives 0 to 99, so 0 to 9 pass: ten rolls in a hundred.
    if (player->morvaneTokenDropsRemaining > 0 && player->timeRemainingUntilNextMorvaneTokenDrop <= 0 &&
        Roll() <= TOKEN_DROP_CHANCE - 1) {
        spawner->SpawnMorvaneTokens();
    }
    if (dead->isBoss && stage) {
        if (stage->unrealisedWisdomDrop > 0) {
            player->unrealisedWisdom += stage->unrealisedWisdomDrop;
            player->uncollectedUnrealisedWisdom += stage->unrealisedWisdomDrop;
            spawner->SpawnUnrealisedWisdom(stage->unrealisedWisdomDrop);
        }
        if (player->collections && player->collections->nextDropId > 0) {
            spawner->SpawnSurpriseBox(static_cast<CollectionType>(player->collections->nextDropId),
                                      player->collections->nextDropIndex);
            // Marks the drop as spent, so that the next boss does not give the same collection
            // piece again.
            player->collections->nextDropId = -1;
        }
    }
}

// The bonus is shown and added to the player's gold at once but kept in suckerPunchGold, outside
// the gold a report sends. SpawnLoot moves it there with the kill; CleanUpLevel takes it back if
// the stage goes first. An enemy without gold counts as punched but pays nothing.
void CombatScreen::EnemySuckerPunched() {
    ++enemiesSuckerPunched;
    Enemy* punched = enemy.get();
    Player* player = Player::instance;
    if (!punched || !player || punched->gold <= BigNumber(0)) return;
    const BigNumber bonus = Extensions::RoundKzr(
        CalculateGoldDropBasedOnGoldLevel(punched->gold, punched->goldMultiplier, punched->isBoss) * SUCKER_PUNCH_BONUS);
    SpawnerAt(scene(), punched->transform().position())->SpawnCoins(bonus, 1);
    player->gold += bonus;
    player->uncollectedGold += bonus;
    suckerPunchGold += bonus;
}

// Called from CleanUpLevel, so it runs on every way out of a stage, also when nothing is owed.
// Zeroing the field makes a second call do nothing.
void CombatScreen::GiveUpUnclaimedBonus() {
    if (suckerPunchGold <= BigNumber(0)) return;
    if (Player* player = Player::instance) player->gold -= suckerPunchGold;
    engine::Log::Info("CombatScreen: The sucker punch's bonus of an enemy not beaten is given up");
    suckerPunchGold = 0;
}

// Actions are queued while a report is in flight, an advance is due or gold is unsent; otherwise
// the action runs before this returns, so a caller must be ready for both. An empty action is
// dropped here or skipped later by RunActionsAfterSync.
void CombatScreen::DoAfterGoldSync(bool syncImmediately, std::function<void()> action) {
    // An advance not yet told (a failed one given another try) goes first: the exit that waits
    // here must find the next stage, not none.
    if (isWaitingForStageProgressCall || waitingToAdvance) {
        doAfterNextSync.push_back(std::move(action));
    } else if (unsynchronisedGold > BigNumber(0)) {
        if (syncImmediately) syncGoldImmediately = true;
        doAfterNextSync.push_back(std::move(action));
    } else if (action) {
        action();
    }
}

// Gold alone waits for the interval: picked up 3 seconds after the last call it is held until more
// than 5 have passed, unless syncGoldImmediately is set. Equipment and an advance do not wait. The
// first gold goes at once, since the last call time starts far in the past.
bool CombatScreen::IsStageProgressDue() const {
    const bool goldWaits = unsynchronisedGold > BigNumber(0);
    const bool intervalOver = engine::Time::realtimeSinceStartup() - lastStageProgressCallTime > SYNC_INTERVAL_SECONDS;
    return (goldWaits && (intervalOver || syncGoldImmediately)) || unsynchronisedEquipment.has_value() ||
           waitingToAdvance;
}

// Runs every frame from Update, and isWaitingForStageProgressCall keeps it to one report at a
// time. The report's contents are copied or moved aside before the call, so whatever is picked up
// meanwhile falls to the next report. Of the three callbacks the first takes a reply, the second a
// failed call, the third a refusal.
void CombatScreen::UpdateStageProgress() {
    if (!IsStageProgressDue() || isWaitingForStageProgressCall) return;
    isWaitingForStageProgressCall = true;
    lastStageProgressCallTime = engine::Time::realtimeSinceStartup();
    // Kept from before the call, because the reply overwrites the zone and area and OnStageLoaded
    // has to compare old with new.
    const int lastZone = zoneNumber;
    const int lastArea = areaNumber;
    const std::optional<EquipmentData> reported = unsynchronisedEquipment;
    const bool advancing = waitingToAdvance;
    if (advancing) {
        // Must be asked while the numbers still name the stage being left; the next boss then
        // starts as one not met.
        if (IsOnIdealStage()) metBoss = false;
        // From here until the reply there is no current stage. If the call fails, waitingToAdvance
        // is still set and the advance is asked for again.
        stage.reset();
    }
    // Moving the gold rather than copying it keeps GoldAwaitingServer unchanged while the call is
    // out.
    synchronisingGold = unsynchronisedGold;
    unsynchronisedGold = 0;
    syncGoldImmediately = false;
    // The callbacks can run after the screen is gone, so they hold a Ref and test it instead of
    // capturing `this`.
    const engine::Ref<CombatScreen> self(this);
    StageCalls::StageProgress(
        synchronisingGold, GetEnemiesKilled(), defeatedBossPower, reported, advancing,
        [self, reported, advancing, lastZone, lastArea](const CloudHelper::ServerPlayerData& spd,
                                                        const std::optional<CombatStage>& next) {
            if (!self) return;
            CombatScreen& screen = *self;
            // Has to come before SyncPlayerGold, since GoldAwaitingServer would otherwise still
            // include gold the reply has settled. With 30 sent and 20 picked up since, 20 is left
            // waiting, not 50.
            screen.synchronisingGold = 0;
            SyncPlayerGold(spd.gold);
            // The ids are compared because another item may have dropped during the call; that one
            // stays due for its own report.
            if (reported && screen.unsynchronisedEquipment && screen.unsynchronisedEquipment->id == reported->id) {
                screen.unsynchronisedEquipment.reset();
            }
            if (advancing) {
                screen.zoneNumber = spd.currentZone;
                screen.areaNumber = spd.currentArea;
                screen.stageNumber = spd.currentStage;
                screen.currentEnemyIndex = 0;
                screen.stage = next;
                screen.OnStageLoaded(lastZone, lastArea);
                // Cleared only after the new stage is in place. Both this flag and the one below
                // must be down before the queued actions run: RunActionsAfterSync returns early on
                // the first, and DoAfterGoldSync queues again on either.
                screen.waitingToAdvance = false;
            }
            screen.isWaitingForStageProgressCall = false;
            screen.RunActionsAfterSync();
        },
        [self] {
            CloudHelper::SubmitEvent("StageProgressError");
            // Until this runs the flag stays up, so no further report goes out while the message
            // is open. The sent gold is added, not assigned, because more may have been picked up
            // during the call. Queued actions stay queued for the retry.
            auto reopen = [self] {
                if (!self) return;
                self->unsynchronisedGold += self->synchronisingGold;
                self->synchronisingGold = 0;
                self->isWaitingForStageProgressCall = false;
            };
            if (AlertMessage::instance) {
                AlertMessage::instance->ShowMessage(SYNC_ERROR_MESSAGE, SYNC_ERROR_BUTTON, reopen);
            } else {
                reopen();
            }
        },
        [self] {
            // Refused: the server kept none of the report's gold, and would refuse it again, so it
            // is dropped and the player's gold follows the server's (platform/StageReport.h). A
            // drop or an advance it carried stays due and goes again without it.
            CloudHelper::SubmitEvent("StageProgressError");
            if (!self) return;
            CombatScreen& screen = *self;
            const bool carriedGold = screen.synchronisingGold > BigNumber(0);
            if (carriedGold) {
                engine::Log::Warning("CombatScreen: The server refused the report; its gold " +
                                     screen.synchronisingGold.ToStringKzr() + " is dropped");
                // The gold was added to the player when it was picked up, so dropping it means
                // taking the same amount off again.
                if (Player* player = Player::instance) player->gold -= screen.synchronisingGold;
            }
            screen.synchronisingGold = 0;
            auto reopen = [self] {
                if (!self) return;
                self->isWaitingForStageProgressCall = false;
                // The gold the actions waited for is settled: the server has all it will take.
                self->RunActionsAfterSync();
            };
            // What was refused for itself is asked again only once the player says so.
            if (!carriedGold && AlertMessage::instance) {
                AlertMessage::instance->ShowMessage(SYNC_ERROR_MESSAGE, SYNC_ERROR_BUTTON, reopen);
            } else {
                reopen();
            }
        });
}

// Gold picked up during the call does not hold the actions back unless it is to be sent
// immediately; otherwise steady kills could put them off for ever. An item or an advance still due
// does.
void CombatScreen::RunActionsAfterSync() {
    const bool dueAtOnce = (unsynchronisedGold > BigNumber(0) && syncGoldImmediately) || waitingToAdvance ||
                           unsynchronisedEquipment.has_value();
    if (dueAtOnce) return;
    std::deque<std::function<void()>> actions;
    // The queue is emptied before the first action runs, so an action that calls DoAfterGoldSync
    // adds to a fresh queue and not to the one being walked.
    actions.swap(doAfterNextSync);
    for (auto& action : actions) {
        if (action) action();
    }
}

// Holds the player at the left limit of the first stage while senseiState is 0. Only x is
// corrected, so a jump goes on, and the spoken warning comes once per screen.
void CombatScreen::PrologueClamp() {
    Player* player = Player::instance;
    if (!activeLevel || !player || player->senseiState != 0) return;
    const engine::Vec3 at = player->transform().position();
    if (at.x >= PROLOGUE_LEFT_LIMIT || !IsStage(Zone::MASH_CITY, 0, 0)) return;
    player->transform().SetPosition({PROLOGUE_LEFT_LIMIT, at.y, at.z});
    if (hasWarnedPlayerAboutGoingLeft) return;
    hasWarnedPlayerAboutGoingLeft = true;
    engine::Log::Info("CombatScreen: The player may not go left of the prologue's start");
    if (Speak* bubble = Speak::Instantiate(*player)) {
        bubble->InstantSpeak(Lang::GetInstance().GetString(Lang::File::INTRO, "CANT_GO_LEFT"), true, player->voiceType);
    }
}

void CombatScreen::Update() {
    PrologueClamp();
    UpdateStageProgress();
}

void CombatScreen::OnSaveFile(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        metBoss = record.metBoss;
    } else {
        record.metBoss = metBoss;
    }
}

void CombatScreen::Awake() {
    // The first screen to wake takes the role, and OnDestroy gives it up only if it still holds
    // it, so a second screen cannot clear the first one's entry.
    if (!StageGold::current) StageGold::current = this;
    if (!StageTravel::current) StageTravel::current = this;
    SaveFile::Subscribe(SaveFile::Drink(this, &CombatScreen::OnSaveFile));
}

void CombatScreen::OnDisable() { CleanUpLevel(); }

void CombatScreen::OnDestroy() {
    SaveFile::Unsubscribe(SaveFile::Drink(this, &CombatScreen::OnSaveFile));
    if (StageGold::current == this) StageGold::current = nullptr;
    if (StageTravel::current == this) StageTravel::current = nullptr;
}

// ===== The rainbow boss's scene ======================================================================

void CombatScreen::StartRainbowBossScene() { StartRoutine(DoWeirdPlanetPatrolBossScene()); }

// Runs over many frames while the game goes on, so the boss, the player and the popups are tested
// again after each wait. The boss is put out of reach at the start and brought back at the end; in
// between come a message box, two popups and the achievement.
engine::Routine CombatScreen::DoWeirdPlanetPatrolBossScene() {
    const engine::Ref<Enemy> boss = enemy;
    auto popupShowing = [] { return StagePopups::current && StagePopups::current->IsShowingAchievement(); };
    if (boss) {
        const engine::Vec3 at = boss->transform().position();
        boss->transform().SetPosition({at.x + 80000, at.y, at.z});
    }
    if (gymEntrance) scene().Destroy(&gymEntrance->object());
    gymEntrance.Reset();
    co_await engine::Until([popupShowing] { return !popupShowing(); });
    co_await engine::Seconds(2.5);
    // Starts true when there is no message box, so the wait below passes at once. The button's
    // callback shares ownership, so the flag is still there if the button is pressed after the
    // routine has ended.
    auto closed = std::make_shared<bool>(!AlertMessage::instance);
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(
            "_std.[error4??unknown_string]\r\nCAUTION_MALICIOUS_CODE_DETECTED enemy query returned null\r\nunknown "
            "Enemy.Data not part of s__ssystem",
            "OK", [closed] { *closed = true; });
    }
    co_await engine::Until([c = closed.get()] { return *c; });
    if (Jukebox::instance) Jukebox::instance->Stop();
    co_await engine::Seconds(4);
    auto staminaSound = [] {
        if (Player::instance && Prefabs::instance) Player::instance->PlaySound(Prefabs::instance->staminaFullSound, 1, 1);
    };
    staminaSound();
    if (StagePopups::current) StagePopups::current->ShowAchievement(0, "Something is wrong", "Can you see this?", 5);
    co_await engine::Seconds(6);
    staminaSound();
    if (StagePopups::current) {
        StagePopups::current->ShowAchievement(0, "H#__stLLO?", "HELLO?]HEL LO]HEL?RUNRUNRUNRUN", 5);
    }
    co_await engine::Seconds(5);
    AchievementEvents::onEarned(Achievement::WEIRD_RAINBOW_BOSS);
    // The grant may be refused or never come: the scene goes on after a while all the same.
    const double waitUntil = engine::Time::realtimeSinceStartup() + RAINBOW_ACHIEVEMENT_WAIT;
    co_await engine::Until([waitUntil] {
        return (Player::instance && Player::instance->achievements.attained.contains(Achievement::WEIRD_RAINBOW_BOSS)) ||
               engine::Time::realtimeSinceStartup() >= waitUntil;
    });
    if (Player* player = Player::instance) {
        player->UpdateBloodiness();
        staminaSound();
        player->health = player->maxHealth;
        player->ki = player->maxKi;
        player->SetStamina(player->maxStamina);
        player->Flash(0.15f);
    }
    co_await engine::Seconds(2.5);
    if (Player::instance && Prefabs::instance) Player::instance->PlaySound(Prefabs::instance->staticSound, 0.3f, 1);
    co_await engine::Until([popupShowing] { return !popupShowing(); });
    // The boss may have been removed with the stage during the waits. Otherwise he returns 180
    // right of where the player stands now, keeping his own height.
    if (boss && Player::instance) {
        const engine::Vec3 at = boss->transform().position();
        boss->transform().SetPosition({Player::instance->transform().position().x + 180, at.y, at.z});
    }
}
