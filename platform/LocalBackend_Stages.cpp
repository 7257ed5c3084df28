// The stages on the server's side: going to a stage the player has opened, and the combat
// screen's reports of kills, gold, drops and advances. The server checks every claim against what
// the stage can give, what it has counted and the time its clock has seen (platform/StageReport.h),
// and refuses the rest.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <limits>
#include <sstream>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::ProgressRow;
using local_backend::StartStage;
using local_backend::WORLD_RULES;
using local_backend::ZoneOf;
using BadRequest = LocalBackend::BadRequest;

// RollDrop picks from this list by the position it draws from dropQualityWeights, so the two lists
// must keep the same order and the weights may not outnumber the names.
constexpr const char* QUALITIES[] = {"BASIC", "MILITARY", "ELITE", "ROYAL"};

// The area index is not checked here. GoToStage passes ids that ReadStage has already held to the
// zone's areas; another caller must do the same.
const local_backend::AreaLayout& AreaOf(int zoneId, int areaId) {
    return ZoneOf(zoneId).areas[static_cast<std::size_t>(areaId)];
}

// The stage's place in the whole world, counting every stage before it: powers and gold grow by it.
int StageIndex(int zoneId, int areaId, int stageId) {
    // With areas of 5 and 4 stages in the first zone listed, stage 2 of its second area gets 5 + 2
    // = 7. Reordering zones or areas, or changing a stage count, shifts the powers and gold of
    // every stage behind the change.
    int index = 0;
    for (const local_backend::ZoneLayout& zone : local_backend::Zones()) {
        for (std::size_t a = 0; a < zone.areas.size(); ++a) {
            // The stage number is added without looking at the area's stage count, so in an
            // endless area the index goes on rising with each stage.
            if (zone.id == zoneId && static_cast<int>(a) == areaId) return index + stageId;
            index += zone.areas[a].stageCount;
        }
    }
    return index + stageId;
}

// Index 0 gives a factor of 1, so the rules' first powers are those of the world's first stage. At
// a growth of 1.5, index 2 gives 2.25 times as much.
double Growth(int zoneId, int areaId, int stageId) {
    return std::pow(WORLD_RULES.powerGrowth, StageIndex(zoneId, areaId, stageId));
}

double GoldGrowth(int zoneId, int areaId, int stageId) {
    return std::pow(WORLD_RULES.goldGrowth, StageIndex(zoneId, areaId, stageId));
}

bool IsDream(int zoneId) { return zoneId == local_backend::DREAM_ZONE; }

// The dream pays nothing and its fighters are its own.
double GoldPerKill(int zoneId, int areaId, int stageId) {
    if (IsDream(zoneId)) return 0;
    // Rounded to whole gold: 2 gold at a growth of 1.1 and index 3 is 2.662, which pays 3. The
    // stage record and the ceiling in StageProgress both use this figure, so what is shown and
    // what is accepted start from the same number.
    return std::round(WORLD_RULES.firstGoldPerKill * GoldGrowth(zoneId, areaId, stageId));
}

double BossPower(int zoneId, int areaId, int stageId) {
    if (IsDream(zoneId)) return 0;
    // The opening stage has a boss power of its own, outside the growth curve. The test must come
    // before the general formula, which would otherwise answer for this stage too.
    if (zoneId == local_backend::FIRST_ZONE && areaId == 0 && stageId == 0) return WORLD_RULES.openingBossPower;
    return WORLD_RULES.firstBossPower * Growth(zoneId, areaId, stageId);
}

// The stage after this one, or none after the last stage of the last zone. An endless area has
// no last stage; the dream leads only to the first zone's opening stage.
std::optional<std::array<int, 3>> NextStage(int zoneId, int areaId, int stageId) {
    if (IsDream(zoneId)) return std::array<int, 3>{local_backend::FIRST_ZONE, 0, 0};
    const local_backend::ZoneLayout& zone = ZoneOf(zoneId);
    const local_backend::AreaLayout& area = zone.areas[static_cast<std::size_t>(areaId)];
    // In an area of 5 stages, stage 3 leads to stage 4, while stage 4 fails 5 < 5 and falls
    // through to the next area. An endless area returns here every time, so an area placed behind
    // one in the same zone is never reached by advancing.
    if (area.endless || stageId + 1 < area.stageCount) return std::array<int, 3>{zoneId, areaId, stageId + 1};
    if (areaId + 1 < static_cast<int>(zone.areas.size())) return std::array<int, 3>{zoneId, areaId + 1, 0};
    // Zone ids must follow each other without gaps up to LAST_ZONE, since the next zone is found
    // by adding one.
    if (zoneId < local_backend::LAST_ZONE) return std::array<int, 3>{zoneId + 1, 0, 0};
    return std::nullopt;
}

// A zone's progress is one furthest point, and all before it counts as open. With area 1, stage 2
// reached, all of area 0 and stages 0 to 2 of area 1 are open; stage 3 and area 2 are not.
bool IsOpen(SqliteDatabase& store, const std::string& account, int zoneId, int areaId, int stageId) {
    const std::optional<local_backend::Reached> reached = local_backend::ReachedIn(store, account, zoneId);
    // A zone without a furthest point has not been opened at all, not even its first stage.
    if (!reached) return false;
    const local_backend::AreaLayout& area = AreaOf(zoneId, areaId);
    if (areaId < reached->area) return area.endless || stageId < area.stageCount;
    return areaId == reached->area && stageId <= reached->stage;
}

void Open(SqliteDatabase& store, const std::string& account, int zoneId, int areaId, int stageId) {
    const std::optional<local_backend::Reached> reached = local_backend::ReachedIn(store, account, zoneId);
    // The furthest point only moves forward. Without this test, replaying an early stage and
    // advancing from it would write a lower point and close the stages behind it again.
    if (reached && (reached->area > areaId || (reached->area == areaId && reached->stage >= stageId))) return;
    store
        .Prepare("INSERT OR REPLACE INTO zone_progress (account_id, zone_id, area_id, stage_id) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, account)
        .Bind(2, static_cast<std::int64_t>(zoneId))
        .Bind(3, static_cast<std::int64_t>(areaId))
        .Bind(4, static_cast<std::int64_t>(stageId))
        .Step();
}

// A new drop for a later kill of this stage, its quality drawn by the rules' weights.
Json RollDrop(int zoneId, int areaId, int stageId) {
    // The generator changes its state with each draw and must not be shared between threads
    // unguarded, so each thread has its own, seeded once at its first drop.
    static thread_local std::mt19937 random{std::random_device{}()};
    // The weights are relative and need not add up to 1. The distribution returns a position in
    // the list, not a weight.
    std::discrete_distribution<int> quality(WORLD_RULES.dropQualityWeights.begin(), WORLD_RULES.dropQualityWeights.end());
    // Both ends are included, so item types run from 1 to dropItemTypes and 0 is not drawn.
    std::uniform_int_distribution<int> type(1, WORLD_RULES.dropItemTypes);
    const double gold = GoldPerKill(zoneId, areaId, stageId);
    const int step = quality(random);
    // The drop's worth is settled here by the stage it is rolled on. It keeps that gold figure
    // while it waits, even if the player collects it on another stage.
    return {{"et", type(random)},
            {"goldCost", gold * WORLD_RULES.dropCostInKills},
            {"colour", "255-255-255-255"},
            {"tier", 1},
            {"basedOnEnemyGold", gold},
            {"quality", QUALITIES[step]},
            {"royalAugmentLevel", 0},
            {"flatExp", 0.0},
            {"flatGold", 0.0}};
}

// Returns the position of the last threshold met: with thresholds 0, 3 and 10, five boss kills
// give state 1. The loop does not stop at a miss, so the thresholds must be in ascending order. If
// none is met the state is 0.
int StoryStateFor(int bossKills) {
    int state = 0;
    for (std::size_t i = 0; i < WORLD_RULES.storyStateBossKills.size(); ++i) {
        if (bossKills >= WORLD_RULES.storyStateBossKills[i]) state = static_cast<int>(i);
    }
    return state;
}

struct StageId {
    int zone, area, stage;
};

// The order of the reads matters: the zone gives the range for the area, and the area gives the
// range for the stage. Each value is used as an index or a limit right after it is read.
StageId ReadStage(const LocalBackend::FunctionContext& context) {
    StageId id;
    id.zone = static_cast<int>(context.IntParameter("zoneId", local_backend::FIRST_ZONE, local_backend::LAST_ZONE));
    const auto& zone = ZoneOf(id.zone);
    id.area = static_cast<int>(context.IntParameter("areaId", 0, static_cast<std::int64_t>(zone.areas.size()) - 1));
    const local_backend::AreaLayout& area = zone.areas[static_cast<std::size_t>(id.area)];
    // An endless area has no stage count to hold the number to, so the limit is the largest int,
    // which keeps the cast from losing digits. Whether the player has got that far is for IsOpen
    // to decide.
    id.stage = static_cast<int>(
        context.IntParameter("stageId", 0, area.endless ? std::numeric_limits<int>::max() : area.stageCount - 1));
    return id;
}

// The city's first alley is the story's opening: enough fighters for its credits, and a fall
// there moves the player on to the next stage.
constexpr int OPENING_STAGE_ENEMIES = 7;
bool IsOpeningStage(int zoneId, int areaId, int stageId) { return zoneId == 1 && areaId == 0 && stageId == 0; }
// The count includes the boss as its last fighter. The dream's 0 lets only a kill count of 0
// through in StageProgress, and lets the player advance from there without a kill.
int EnemiesOnStage(int zoneId, int areaId, int stageId) {
    if (IsDream(zoneId)) return 0;
    return IsOpeningStage(zoneId, areaId, stageId) ? OPENING_STAGE_ENEMIES : WORLD_RULES.enemiesPerStage;
}

// A stream writes large figures briefly, as in 1e+20, where std::to_string would spell out every
// digit in the refusal's message.
std::string Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

void local_backend::OpenStage(SqliteDatabase& store, const std::string& accountId, int zoneId, int areaId, int stageId) {
    Open(store, accountId, zoneId, areaId, stageId);
}

// Builds the record the client plays the stage from. StageProgress judges reports with the same
// helpers for gold, boss power and fighter count, so a change made only here would set the
// client's figures against the server's checks.
Json local_backend::StageRecordJson(int zoneId, int areaId, int stageId) {
    const ZoneLayout& zone = ZoneOf(zoneId);
    const AreaLayout& area = zone.areas[static_cast<std::size_t>(areaId)];
    const double growth = Growth(zoneId, areaId, stageId);
    Json enemyTypes = Json::array();
    Json enemyPowers = Json::array();
    const int enemies = EnemiesOnStage(zoneId, areaId, stageId);
    // The boss takes the last place, so a stage of 7 lists six ordinary enemies. Written as i + 1
    // < enemies, the loop also does nothing for the dream's 0.
    for (int i = 0; i + 1 < enemies; ++i) {
        // The area's types are dealt out in turn: six enemies over three types give 0, 1, 2, 0, 1,
        // 2. The list must not be empty, because its size is the divisor.
        enemyTypes.push_back(area.enemyTypes[static_cast<std::size_t>(i) % area.enemyTypes.size()]);
        enemyPowers.push_back(WORLD_RULES.firstEnemyPower * growth);
    }
    // The last stage of a zone's last area ends the zone; an endless area never ends.
    const bool last = !IsDream(zoneId) && !area.endless && stageId + 1 == area.stageCount && areaId + 1 == static_cast<int>(zone.areas.size());
    const int boss = area.BossOf(stageId);
    Json enemySkills = Json::array();
    for (const char* skill : area.enemySkills) enemySkills.push_back(skill);
    Json bossSkills = Json::array();
    for (const char* skill : area.bossSkills) bossSkills.push_back(skill);
    // Abilities tied to this boss type come on top of the area's boss skills; a boss type without
    // an entry keeps the area's alone.
    for (const BossAbility& ability : WORLD_RULES.bossAbilities) {
        if (ability.type == boss) bossSkills.push_back(ability.skill);
    }
    // GoldAdRewardAmount and GiveStoreItem read goldLevel back from this record by its key, so
    // renaming it here breaks them as well. An area without a level type of its own takes the
    // zone's.
    return {{"displayName", area.name},
            {"levelType", area.levelType ? area.levelType : zone.levelType},
            {"isFinalStage", last},
            {"song", IsDream(zoneId) ? WORLD_RULES.dreamSong : WORLD_RULES.stageSong},
            {"goldLevel", GoldPerKill(zoneId, areaId, stageId) * 1.0},
            {"bossPower", BossPower(zoneId, areaId, stageId)},
            {"bossType", boss},
            {"bossAi", WORLD_RULES.bossAi},
            {"bossReactionSpeed", WORLD_RULES.bossReactionSpeed},
            {"enemyCount", enemies},
            {"enemyTypes", std::move(enemyTypes)},
            {"enemyPowers", std::move(enemyPowers)},
            {"enemySkills", std::move(enemySkills)},
            {"bossSkills", std::move(bossSkills)},
            {"unrealisedWisdomDrop", WORLD_RULES.wisdomPerBoss * 1.0}};
}

Json local_backend::GoToStage(LocalBackend::FunctionContext& context) {
    const StageId id = ReadStage(context);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    ProgressRow progress = LoadProgress(store, account);
    if (!progress.exists) throw BadRequest("GoToStage: the player has not checked in");
    // ReadStage has only shown that the stage exists; this asks whether the player has reached it.
    // Both refusals come before anything is changed.
    if (!IsOpen(store, account, id.zone, id.area, id.stage)) throw BadRequest("GoToStage: that stage is not open yet");
    progress.currentZone = id.zone;
    progress.currentArea = id.area;
    progress.currentStage = id.stage;
    StartStage(progress, ServerNowMs());
    // Must come before the reply is built: GoldAdRewardAmount loads the progress from the store
    // and would otherwise work out the reward for the stage just left.
    SaveProgress(store, account, progress);
    return {{"playerData", PlayerRecordJson(store, account)},
            {"goldAdRewardAmount", GoldAdRewardAmount(store, account)},
            {"adjustedGearGoldBonusForStage", WornGearBonuses(store, account).adjustedGoldForStage},
            {"stage", StageRecordJson(id.zone, id.area, id.stage)}};
}

// Judges the whole report first, and writes only once no refusal is left. It then pays gold, kills
// and boss rewards, hands over a waiting drop, rolls the next, moves the player on, and builds the
// reply from the saved rows.
Json local_backend::StageProgress(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    ProgressRow progress = LoadProgress(store, account);
    if (!progress.exists) throw BadRequest("StageProgress: the player has not checked in");
    // Copied because an advance overwrites the current stage further down, while the gold, the
    // boss and the drop belong to the stage the report is about.
    const int zone = progress.currentZone, area = progress.currentArea, stage = progress.currentStage;
    const int enemies = EnemiesOnStage(zone, area, stage);
    const double goldGained = context.NumberParameter("goldGained", 0, 1e300);
    const int killsSoFar = static_cast<int>(context.IntParameter("enemiesKilledSoFar", 0, enemies));
    const double playerPower = context.NumberParameter("playerPower", 0, 1e300);
    // The boss's power is the stage's own; the report's figure is only checked for form.
    context.NumberParameter("bossPower", 0, 1e300);
    const bool collectDrop = context.BoolParameter("collectNextDrop");
    const bool advance = context.BoolParameter("advanceToNextStage");

    const std::int64_t now = ServerNowMs();

    // A count below the last one begins a new attempt (the player fell and the stage started
    // over), after the report that counted the higher one: every kill of it is new, and all of
    // them fit the time since.
    const bool newAttempt = killsSoFar < progress.killsOnStage;
    // After a count of 12, a report of 15 brings 3 new kills, while a report of 4 is a new attempt
    // and brings 4.
    const int newKills = newAttempt ? killsSoFar : killsSoFar - progress.killsOnStage;
    // The later of the two times is taken, so a new attempt cannot claim time from before the
    // stage itself was started.
    const std::int64_t attemptStarted =
        newAttempt ? std::max(progress.lastReportMs, progress.stageStartedMs) : progress.attemptStartedMs;
    // The test for new kills keeps the boss from paying twice: on a stage of 7, going from 5 to 7
    // beats it, but sending 7 again brings nothing new.
    const bool bossBeatenNow = killsSoFar == enemies && newKills > 0;
    // If the clock has been set back the difference is negative; it then counts as no time at all.
    const double secondsOfAttempt = static_cast<double>(std::max<std::int64_t>(now - attemptStarted, 0)) / 1000;
    // The attempt's whole count is held against its whole time, so splitting kills over many quick
    // reports gains nothing. At 0.5 seconds a kill, 7 kills need 3.5 seconds.
    if (killsSoFar * WORLD_RULES.minSecondsPerKill > secondsOfAttempt) {
        throw BadRequest("StageProgress: " + std::to_string(killsSoFar) + " kills in " + Text(secondsOfAttempt) +
                         " s of this attempt at the stage are more than can be made");
    }
    const double goldLevel = GoldPerKill(zone, area, stage);
    // The kills were made since the last report, under any of the bonuses held since.
    const GoldDropLimits limits =
        GoldDropLimitsFor(store, account, now, progress.lastReportMs).Widest(progress.reportGoldLimits);
    // The boss is paid by its own limit, so it is taken out of the ordinary kills: three new kills
    // that include it are two enemies and one boss.
    const int enemyKills = bossBeatenNow ? newKills - 1 : newKills;
    // The slack stretches the total, so it allows nothing where there are no new kills: the
    // ceiling is then 0 and a claim of any gold is refused.
    const double mostGold =
        (enemyKills * limits.MostForEnemy(goldLevel) + (bossBeatenNow ? limits.MostForBoss(goldLevel) : 0)) *
        WORLD_RULES.goldClaimSlack;
    if (goldGained > mostGold) throw BadRequest("StageProgress: goldGained is more than the kills reported can give");
    // True for every report from the opening stage, whatever its kill count. It lifts both the
    // demand for a beaten boss and the power check below.
    const bool fellInOpening = IsOpeningStage(zone, area, stage);
    if (advance && killsSoFar < enemies && !fellInOpening) {
        throw BadRequest("StageProgress: the stage's boss is not beaten yet");
    }
    if (advance && !fellInOpening && !IsDream(zone)) {
        const GrowthRow growth = LoadGrowth(store, account);
        // The power reported counts only up to what the stored growth can give, so a higher claim
        // does not help. At a share of 0.5, a boss of power 200 needs a player of at least 100.
        const double power = std::min(playerPower, MostPowerOf(growth.record));
        const double bossPower = BossPower(zone, area, stage);
        if (power < bossPower * WORLD_RULES.minPowerShareOfBoss) {
            throw BadRequest("StageProgress: a player of power " + Text(power) + " cannot beat a boss of power " +
                             Text(bossPower));
        }
    }

    // Writing begins here. A new check belongs above this line, or a refused report would leave
    // its gold behind.
    PlayerRow player = LoadPlayer(store, account);
    player.gold += goldGained;
    SavePlayer(store, account, player);
    progress.killsOnStage = killsSoFar;
    progress.attemptStartedMs = attemptStarted;
    progress.lastReportMs = now;
    // The next report's kills start from this moment, so the limits held now are kept for it. They
    // still count then, even if the bonus behind them has ended in the meantime.
    progress.reportGoldLimits = GoldDropLimitsFor(store, account, now, now);
    AddToCounter(store, account, KILLS_COUNTER, newKills);
    if (bossBeatenNow) {
        ++progress.bossKills;
        // The run's unrealised wisdom, which the player record shows and a meditation turns into
        // nuggets.
        MetaRow meta = LoadMeta(store, account);
        meta.wisdom += WORLD_RULES.wisdomPerBoss;
        SaveMeta(store, account, meta);
        OnBossBeaten(store, account, zone, area, stage);
    }

    Json reply = Json::object();
    // Collecting comes before rolling, so a drop that falls due through this report's kills can be
    // collected with the next report at the earliest. Asking while none waits is answered with
    // success false, not refused.
    if (collectDrop) {
        Json results = {{"success", false}};
        if (progress.nextDrop) {
            const int type = (*progress.nextDrop)["et"].get<int>();
            IssueItem(store, account, *progress.nextDrop);
            // Cleared as soon as the item is issued, so one drop cannot be handed out twice; its
            // type was read above for the reply.
            progress.nextDrop.reset();
            AddToCounter(store, account, LOOT_COUNTER, 1);
            results = {{"success", true}, {"equipmentTypeCollected", type}, {"collectionCompleted", false}};
        }
        reply["collectDropResults"] = std::move(results);
    }
    progress.killsSinceDrop += newKills;
    // Kills go on counting while a drop waits. If one is due every 10 kills and 14 have been made
    // by the time the old one is collected, the next is rolled in the same report, and the 4 over
    // are dropped with the reset to 0.
    if (!progress.nextDrop && progress.killsSinceDrop >= WORLD_RULES.dropEveryKills) {
        progress.nextDrop = RollDrop(zone, area, stage);
        progress.killsSinceDrop = 0;
    }

    std::optional<std::array<int, 3>> next;
    if (advance) {
        next = NextStage(zone, area, stage);
        // After the last stage there is no next one: the player stays where he is, the reply's
        // nextStage is null and the ideal ids name the current stage.
        if (next) {
            Open(store, account, (*next)[0], (*next)[1], (*next)[2]);
            progress.currentZone = (*next)[0];
            progress.currentArea = (*next)[1];
            progress.currentStage = (*next)[2];
            StartStage(progress, now);
        }
        // Raised only on an advance, and never lowered. The boss beaten in this same report is
        // already in the count.
        progress.storyState = std::max(progress.storyState, StoryStateFor(progress.bossKills));
    }
    // Saved before the reply, since the calls below read the store and not this row in memory.
    SaveProgress(store, account, progress);

    reply["playerData"] = PlayerRecordJson(store, account);
    if (advance) {
        const int z = progress.currentZone, a = progress.currentArea, s = progress.currentStage;
        reply["advanceStageResults"] = {{"nextStage", next ? StageRecordJson(z, a, s) : Json(nullptr)},
                                        {"storyState", progress.storyState},
                                        {"idealNextZoneId", z},
                                        {"idealNextAreaId", a},
                                        {"idealNextStageId", s},
                                        {"adjustedGearGoldBonusForStage", WornGearBonuses(store, account).adjustedGoldForStage},
                                        {"goldAdRewardAmount", GoldAdRewardAmount(store, account)},
                                        {"bonusData", BonusDataJson(LoadMeta(store, account))}};
    }
    reply["rank"] = RankOf(store, account);
    return reply;
}

}  // namespace platform
