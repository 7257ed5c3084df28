/*
 * Turns game events, counters and player stats into achievement ids and asks the server to grant
 * them. Hooks raise counters or compare a total with a ladder of thresholds, and what is earned
 * goes through AddAchievement into waitingToSend. Update moves that queue into sending as one
 * numbered batch; the reply shows the granted ids and holds the others in blocked for a while, and
 * a failure puts the batch back with a growing wait. OnSaveFile carries the counters to and from
 * the save record, while unsettled ids are kept in the device's preferences.
 */
#include "progression/AchievementHelper.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Blockade.h"
#include "fighters/ConsumableCalls.h"
#include "fighters/EnergyBeam.h"
#include "items/InventoryCalls.h"
#include "items/IAPStore.h"
#include "items/InventoryList.h"
#include "items/ShopList.h"
#include "items/Shopkeeper.h"
#include "kit/Lang.h"
#include "platform/Preferences.h"
#include "platform/WallClock.h"
#include "progression/AchievementPopup.h"
#include "progression/MetaCalls.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "social/PlayerPreview.h"
#include "social/VorrelChatHelper.h"
#include "shell/Game.h"
#include "statemachine/Dodge.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/PoseStates.h"
#include "statemachine/SpecialMoves.h"

using A = Player::Achievement;

namespace {

double RealNow() { return engine::Time::realtimeSinceStartup(); }
double GameNow() { return engine::Time::time(); }
int ValueOf(A a) { return static_cast<int>(a); }
// Works only while a ladder's enum values run without a gap: KILLS_1's value plus 3 must be
// KILLS_4.
A Rung(A first, int index) { return static_cast<A>(ValueOf(first) + index); }

// The requirement functions of the ladders: rung index into each table.
double FromTable(const std::vector<double>& table, int index) {
    // An index outside the table asks for infinity, so a ladder with more enum values than table
    // entries stops there instead of reading past the end.
    return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(index)] : HUGE_VAL;
}
double KillsRequirement(A, int i) { return FromTable(AchievementHelper::KILLS_ACHIEVEMENTS, i); }
double MeditationRequirement(A, int i) { return FromTable(AchievementHelper::MEDITATION_ACHIEVEMENTS, i); }
double LootRequirement(A, int i) { return FromTable(AchievementHelper::LOOT_ACHIEVEMENTS, i); }
double SellRequirement(A, int i) { return FromTable(AchievementHelper::SELL_ACHIEVEMENTS, i); }
double ScrollRequirement(A, int i) { return FromTable(AchievementHelper::SCROLL_ACHIEVEMENTS, i); }
double BestiaryRequirement(A, int i) { return FromTable(AchievementHelper::BEASTMASTER_COMPLETION_ACHIEVEMENTS, i); }
double GoldRequirementOf(A, int i) { return AchievementHelper::GoldRequirement(i); }
double PowerRequirement(A, int i) {
    const auto& table = AchievementHelper::POWER_ACHIEVEMENTS;
    return i >= 0 && i < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(i)].ToDouble() : HUGE_VAL;
}

std::string Join(const std::set<A>& ids) {
    std::string text;
    for (A a : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(ValueOf(a));
    }
    return text;
}

// The ids of a kept list; anything that is no achievement is skipped.
std::set<A> Split(const std::string& text) {
    std::set<A> ids;
    const std::span<const A> all = AllAchievements();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int value = 0;
        try {
            std::size_t used = 0;
            value = std::stoi(item, &used);
            // stoi stops at the first character that is no digit, so "7x" gives 7 with used at 1
            // of 2 characters; the item is skipped, not read as 7.
            if (used != item.size()) continue;
        } catch (const std::exception&) {
            continue;
        }
        const A a = static_cast<A>(value);
        // The binary search needs AllAchievements in ascending order of value; out of order, real
        // ids would be missed and dropped from the kept list.
        if (std::binary_search(all.begin(), all.end(), a)) ids.insert(a);
    }
    return ids;
}

}  // namespace

// In these tables entry i is the threshold of rung i + 1. The entries must rise, because the walk
// stops at the first one not reached, and their number must match the ladder: 15 here for KILLS_1
// to KILLS_15.
const std::vector<double> AchievementHelper::KILLS_ACHIEVEMENTS = {25,   50,   100,  250,   500,   750,   1000, 1500,
                                                                   2000, 3000, 5000, 10000, 25000, 50000, 100000};
const std::vector<double> AchievementHelper::MEDITATION_ACHIEVEMENTS = {1,   5,    20,   50,   100,  200,  300,  500,
                                                                        750, 1000, 1500, 2000, 3000, 5000, 10000};
const std::vector<engine::Decimal> AchievementHelper::POWER_ACHIEVEMENTS = {
    engine::Decimal(5),      engine::Decimal(30),      engine::Decimal(416),      engine::Decimal(1500),
    engine::Decimal(9000),   engine::Decimal(42000),   engine::Decimal(120000),   engine::Decimal(530000),
    engine::Decimal(1000000), engine::Decimal(5000000), engine::Decimal(18000000), engine::Decimal(50000000),
    engine::Decimal(150000000)};
const std::vector<double> AchievementHelper::LOOT_ACHIEVEMENTS = {5,   20,   50,   100,  200,  300,  400,  500,
                                                                  750, 1000, 1500, 2000, 3000, 5000, 10000};
// A reference, not a copy: a change to the loot thresholds moves the sell ladder too.
const std::vector<double>& AchievementHelper::SELL_ACHIEVEMENTS = AchievementHelper::LOOT_ACHIEVEMENTS;
const std::vector<double> AchievementHelper::SCROLL_ACHIEVEMENTS = {1, 3, 5, 7, 9, 11, 13, 15, 20, 25, 30, 35};
const std::vector<double> AchievementHelper::BEASTMASTER_COMPLETION_ACHIEVEMENTS = {1, 5, 10, 20, 30, 50, 75, 100};

// k counts from 0. Rung 0 asks 100, rung 1 asks 1000, and so on tenfold up to k = 37 at 1e39. From
// there each step is a thousandfold, so k = 38 asks 1e42 and k = 49, the index of GOLD_50, asks
// 1e75.
double AchievementHelper::GoldRequirement(int k) {
    constexpr int LAST_TENFOLD_RUNG = 37;
    if (k <= LAST_TENFOLD_RUNG) return 100 * std::pow(10.0, k);
    return 100 * std::pow(10.0, LAST_TENFOLD_RUNG) * std::pow(1000.0, k - LAST_TENFOLD_RUNG);
}

// ===== Queueing and sending ========================================================================

bool AchievementHelper::IsAttained(A achievement) {
    return Player::instance && Player::instance->achievements.attained.contains(achievement);
}

// Hooks and ladders offer the same id again and again, so one that is waiting, in flight, held
// back or already attained is dropped here and the callers need not check.
void AchievementHelper::AddAchievement(A achievement) {
    // Nothing can be earned in the dream level; it is dropped, not kept for later.
    if (CombatScreen::instance && CombatScreen::instance->IsZone(CombatScreen::Zone::INTRO)) return;
    if (waitingToSend.contains(achievement)) return;
    if (sending && sending->contains(achievement)) return;
    if (blocked && blocked->contains(achievement)) return;
    if (IsAttained(achievement)) return;
    waitingToSend.insert(achievement);
    // The max keeps a back-off that OnSendFailure set in the future; a plain assignment would let
    // a newly earned id end it early.
    lastAddTime = std::max(lastAddTime, RealNow());
}

// Offers each rung the value reaches and stops at the first it does not. 300 kills pass 25, 50,
// 100 and 250 and stop at 500, so KILLS_1 to KILLS_4 are offered. No position is remembered: rungs
// already granted are walked again and dropped by AddAchievement. Once the last rung is attained
// the walk is skipped.
void AchievementHelper::CheckNextAchievement(A baseAchievement, A finalAchievement, double value,
                                             Requirement requirement) {
    if (IsAttained(finalAchievement)) return;
    for (int index = 0; ValueOf(baseAchievement) + index <= ValueOf(finalAchievement); ++index) {
        const A rung = Rung(baseAchievement, index);
        if (value < requirement(rung, index)) return;
        AddAchievement(rung);
    }
}

// Each id AddAchievement accepts restarts the delay, so a burst goes out as one batch. While a
// batch is in flight nothing else is sent.
bool AchievementHelper::AreAchievementsReadyToSendToServer() const {
    return RealNow() > lastAddTime + SEND_DELAY_SECONDS && !waitingToSend.empty() && !sending;
}

void AchievementHelper::SendToServer() {
    // Ids kept from an earlier run may have been granted meanwhile, as the player's record says now.
    std::erase_if(waitingToSend, IsAttained);
    if (waitingToSend.empty()) return;
    // The batch is recorded in full before the call, so a reply finds sending and batch_ set
    // however soon it comes. The success callback holds its own copy of the ids, as sending may
    // have been reset or refilled by then.
    sending = waitingToSend;
    waitingToSend.clear();
    sendStartTime_ = RealNow();
    const int batch = ++batch_;
    const engine::Ref<AchievementHelper> self(this);
    const std::set<A> sent = *sending;
    MetaCalls::AddAchievements(
        sent,
        [self, batch, sent](const MetaCalls::AchievementPoints& granted) {
            if (self) self->OnSendReply(batch, sent, granted);
        },
        [self, batch] {
            if (self) self->OnSendFailure(batch);
        });
}

void AchievementHelper::OnSendReply(int batch, const std::set<A>& sent, const std::map<A, int>& granted) {
    // A reply to a batch given up on still says what the server granted and refused, so it is
    // shown and held back like any other (its ids went back into the queue when it was given up
    // on, and come out again); the batch now in flight (if any) is left alone.
    const bool current = sending && batch == batch_;
    if (current) consecutiveFailures = 0;
    for (A a : sent) {
        // For a batch given up on, these ids are back in the queue; left there, they would be sent
        // once more after the server has settled them.
        waitingToSend.erase(a);
        const auto found = granted.find(a);
        if (found != granted.end()) {
            const auto [name, description] = GetAchievementText(a);
            AchievementPopup::ShowAchievement(found->second, name, description,
                                              a == A::WEIRD_RAINBOW_BOSS ? LONG_SHOW_SECONDS : SHOW_SECONDS);
        } else {
            // An id missing from the reply was refused. Without this hold the next ladder check or
            // counter hook would offer it again straight away.
            if (!blocked) blocked.emplace();
            blocked->insert(a);
            lastBlockTime = RealNow();
        }
    }
    if (current) sending.reset();
}

void AchievementHelper::OnSendFailure(int batch) {
    // A batch given up on has been counted as failed already.
    if (!sending || batch != batch_) return;
    waitingToSend.insert(sending->begin(), sending->end());
    // Worked out before the count goes up: the first failure gives 4 + 1 = 5 seconds, then 7, 13
    // and 31, as far as the cap allows. lastAddTime is set that far ahead, so SEND_DELAY_SECONDS
    // comes on top.
    const double backOff = std::min(4 + std::pow(3.0, consecutiveFailures), MAX_BACK_OFF_SECONDS);
    sending.reset();
    ++consecutiveFailures;
    lastAddTime = RealNow() + backOff;
    engine::Log::Error("Error sending achievements. Consecutive errors: " + std::to_string(consecutiveFailures) +
                       " -- Backing off for " + std::to_string(static_cast<int>(backOff)) + " seconds");
}

// The text keys are built from the enum's number, so id 12 reads ACHIEVEMENT_NAME_12; renumbering
// an achievement would show another one's text.
std::pair<std::string, std::string> AchievementHelper::GetAchievementText(A achievement) {
    const std::string id = std::to_string(ValueOf(achievement));
    const Lang& lang = Lang::GetInstance();
    return {lang.GetString(Lang::File::CODEX, "ACHIEVEMENT_NAME_" + id),
            lang.GetString(Lang::File::CODEX, "ACHIEVEMENT_DESC_" + id)};
}

// ===== Per frame ===================================================================================

void AchievementHelper::Update() {
    // Hooks may fill the queue before this gate opens; the ids wait until the save record is read
    // and the player is logged in.
    if (!initialised || !CloudHelper::isLoggedIn) return;
    if (lostCountersCheckDue_) CheckForLostCounters();
    if (Player* player = Player::instance) {
        if (player->IsAnimPlaying(IdleState<Player>::EXHAUSTED_ANIM)) {
            timeSpentPuffing += engine::Time::deltaTime();
            if (timeSpentPuffing >= PUFFING_SECONDS_FOR_ACHIEVEMENT) AddAchievement(A::PUFFING);
        }
    }
    if (GameNow() > lastStatCheckTime + STAT_CHECK_SECONDS) {
        lastStatCheckTime = GameNow();
        WalkStatLadders();
    }
    // The refused ids are freed together, BLOCK_SECONDS after the latest refusal, so a new refusal
    // lengthens the hold for the earlier ones.
    if (blocked && RealNow() > lastBlockTime + BLOCK_SECONDS) blocked.reset();
    if (sending && RealNow() > sendStartTime_ + SEND_REPORT_LIMIT_SECONDS) {
        engine::Log::Warning("AchievementHelper: the server never answered the achievements sent; sending them again");
        OnSendFailure(batch_);
    }
    if (AreAchievementsReadyToSendToServer()) SendToServer();
}

void AchievementHelper::WalkStatLadders() {
    const Player* player = Player::instance;
    if (!player) return;
    CheckNextAchievement(A::GOLD_1, A::GOLD_50, static_cast<double>(player->gold), GoldRequirementOf);
    CheckNextAchievement(A::POWER_1, A::POWER_13, player->GetEffectivePowerLevel().ToDouble(), PowerRequirement);
}

// ===== Counter hooks ===============================================================================

void AchievementHelper::CheckCounter(int& counter, int threshold, A achievement) {
    if (++counter >= threshold) AddAchievement(achievement);
}

void AchievementHelper::OnVurozodEnquiry() {
    CheckCounter(vurozodEnquiries, VUROZOD_ENQUIRIES_FOR_ACHIEVEMENT, A::VUROZOD_FRIEND);
}
void AchievementHelper::OnKiaiBlockBreak() {
    CheckCounter(kiaiBlockBreaks, KIAI_BLOCK_BREAKS_FOR_ACHIEVEMENT, A::KIAI_BREAKER);
}
void AchievementHelper::OnBlockBreak() { CheckCounter(blockBreaks, BLOCK_BREAKS_FOR_ACHIEVEMENT, A::BLOCK_BREAKER); }
void AchievementHelper::OnUseStaminaPills() {
    CheckCounter(staminaPillUses, STAMINA_USES_FOR_ACHIEVEMENT, A::STAMINA_PILLS);
}
void AchievementHelper::OnUseWaveFist() { CheckCounter(waveFistUses, MOVE_USES_FOR_ACHIEVEMENT, A::WAVE_FIST); }
void AchievementHelper::OnUseGutBlender() { CheckCounter(gutBlenderUses, MOVE_USES_FOR_ACHIEVEMENT, A::GUT_BLENDER); }
void AchievementHelper::OnUseThousandFang() {
    CheckCounter(thousandFangUses, MOVE_USES_FOR_ACHIEVEMENT, A::THOUSAND_FANG);
}
void AchievementHelper::OnUseShadowKick() { CheckCounter(shadowKickUses, MOVE_USES_FOR_ACHIEVEMENT, A::SHADOW_KICK); }
void AchievementHelper::OnCheckedEmporium() {
    CheckCounter(checkedEmporium, EMPORIUM_CHECKS_FOR_ACHIEVEMENT, A::CHECK_IAPS);
}
void AchievementHelper::OnSentChatMsg() { CheckCounter(chatMsgsSent, CHAT_MESSAGES_FOR_ACHIEVEMENT, A::CHATTING); }
void AchievementHelper::OnPlayerSneakPeak() {
    CheckCounter(playersSneakPeaked, SNEAK_PEAKS_FOR_ACHIEVEMENT, A::SNEAK_PEAK);
}
void AchievementHelper::OnSortInventory() {
    CheckCounter(sortedInventory, INVENTORY_SORTS_FOR_ACHIEVEMENT, A::SORT_INVENTORY);
}
void AchievementHelper::OnRespecAp() { CheckCounter(apRespecs, AP_RESPECS_FOR_ACHIEVEMENT, A::MIN_MAXER); }

// ===== Event hooks =================================================================================

void AchievementHelper::OnEnemyKill() {
    ++enemyKills;
    if (!IsAttained(A::FIRST_BLOOD)) AddAchievement(A::FIRST_BLOOD);
    // A rung passed between two multiples of the interval is not lost: the ladder asks for at
    // least the threshold, so the next multiple offers it.
    if (enemyKills % KILLS_CHECK_INTERVAL == 0) {
        CheckNextAchievement(A::KILLS_1, A::KILLS_15, enemyKills, KillsRequirement);
    }
}

void AchievementHelper::OnItemLooted() {
    ++itemsLooted;
    CheckNextAchievement(A::LOOT_1, A::LOOT_15, itemsLooted, LootRequirement);
}

// One sale can pass several rungs: from 3 sold, a sale of 60 makes 63, which offers the rungs at
// 5, 20 and 50 and stops at 100.
void AchievementHelper::OnItemsSold(int itemsSoldDelta) {
    itemsSold += itemsSoldDelta;
    CheckNextAchievement(A::SELL_1, A::SELL_15, itemsSold, SellRequirement);
}

void AchievementHelper::OnScrollScribed(int totalScrolls) {
    CheckNextAchievement(A::SCROLLS_1, A::SCROLLS_12, totalScrolls, ScrollRequirement);
}

void AchievementHelper::OnBeastmasterEntryCompleted(int entriesCompleted) {
    CheckNextAchievement(A::BESTIARIES_1, A::BESTIARIES_8, entriesCompleted, BestiaryRequirement);
}

void AchievementHelper::OnMeditate() {
    hasListenedToShopkeeper = true;
    const int minutesPlayed = SaveFile::GetMinutesPlayed();
    // 0 stands for no earlier meditation on record, so there is nothing to time. The minutes must
    // be worked out here, before the two stamps below are overwritten.
    if (gameplayMinutesAtLastMeditation > 0) {
        const int minutes = GetMinutesThisMeditation();
        const struct {
            int minutes;
            A achievement;
        } fast[] = {{240, A::FAST_MEDITATION_1}, {60, A::FAST_MEDITATION_2}, {15, A::FAST_MEDITATION_3},
                    {2, A::FAST_MEDITATION_4}};
        // Each limit is tested by itself, so a quick meditation earns the slower ones too: 50
        // minutes is within 240 and 60 and earns the first two.
        for (const auto& f : fast) {
            if (minutes <= f.minutes) AddAchievement(f.achievement);
        }
    }
    gameplayMinutesAtLastMeditation = minutesPlayed;
    systemTimeLastMeditation = platform::WallClock::NowUnixMs();
    if (Player::instance) {
        CheckNextAchievement(A::MEDITATIONS_1, A::MEDITATIONS_15, Player::instance->prestiges, MeditationRequirement);
    }
}

// The larger of the time gone by and the time played counts, so a clock set back cannot bring the
// result below the minutes played. The division drops the seconds: 2 minutes 59 seconds on the
// clock count as 2. The clamp keeps the 64-bit result within int, whatever stamp the save record
// held.
int AchievementHelper::GetMinutesThisMeditation() const {
    const std::int64_t wallMinutes = (platform::WallClock::NowUnixMs() - systemTimeLastMeditation) / 60000;
    const std::int64_t played = GetActiveMinutesThisMeditation();
    const std::int64_t minutes = std::max(wallMinutes, played);
    return static_cast<int>(std::clamp<std::int64_t>(minutes, INT32_MIN, INT32_MAX));
}

int AchievementHelper::GetActiveMinutesThisMeditation() const {
    return SaveFile::GetMinutesPlayed() - gameplayMinutesAtLastMeditation;
}

// A sliding window: restocks older than RESTOCK_WINDOW_SECONDS fall out before this one is
// counted. The times are not in the save record, so the count starts over with each run.
void AchievementHelper::OnShopRestock() {
    if (IsAttained(A::REROLLING)) return;
    const double now = RealNow();
    std::erase_if(shopRestockTimes, [now](double t) { return t < now - RESTOCK_WINDOW_SECONDS; });
    shopRestockTimes.push_back(now);
    if (shopRestockTimes.size() > RESTOCKS_FOR_ACHIEVEMENT) AddAchievement(A::REROLLING);
}

// Called as the player dodges forward. It goes on only if the wave is not the player's own, has
// hit nothing yet and has its head still to the player's right; a player already past it has
// nothing to dodge.
void AchievementHelper::CheckBeamDodgeSuccess() {
    if (IsAttained(A::DODGE_WAVE)) return;
    Player* player = Player::instance;
    EnergyBeam* beam = scene().FindComponent<EnergyBeam>();
    if (!player || !beam || !beam->IsWave() || beam->owner.get() == player || beam->hits != 0 || !beam->end) return;
    if (!(player->transform().position().x < beam->end->transform().position().x)) return;
    // Past the wave's head two frames later, with the wave still unhurt: he got by it.
    const engine::Ref<AchievementHelper> self(this);
    const engine::Ref<EnergyBeam> wave(beam);
    // Two frames on, the player, the wave or this tracker may be gone, so the lambda holds Refs,
    // looks the player up anew and repeats the checks.
    Game::WaitForFrames(2, [self, wave] {
        Player* p = Player::instance;
        if (!self || !wave || !p || !wave->end || wave->hits != 0) return;
        if (p->transform().position().x > wave->end->transform().position().x) self->AddAchievement(A::DODGE_WAVE);
    });
}

// Clears the flag that OnMeditate sets, unless a shopkeeper is there whose dialogue was heard to
// the end. OnHeardOutShopkeeper pays out only while the flag stands, so cutting a dialogue short
// costs the achievement until the next meditation.
void AchievementHelper::OnShopkeeperDialogueReset() {
    if (Shopkeeper::instance && Shopkeeper::instance->HasExhaustedDialogue()) return;
    hasListenedToShopkeeper = false;
}

void AchievementHelper::OnHeardOutShopkeeper() {
    if (hasListenedToShopkeeper) AddAchievement(A::SHOPKEEPER);
}

// Notes the numbers at the salvage for the two follow-ups below, which compare these and not the
// current ones. With level 3 and 4 scrolls noted, a level-up within the window earns the
// achievement; with level 4 and 3 scrolls, a new scroll does. Equal numbers earn nothing.
void AchievementHelper::OnScrollSalvaged(int metafestationLevelNow, int metafestationScrollsOwned) {
    accountingTrickSetupTime = GameNow();
    metafestationLevel = metafestationLevelNow;
    metafestableScrolls = metafestationScrollsOwned;
}

void AchievementHelper::OnLevelUpMetafestation() {
    if (GameNow() < accountingTrickSetupTime + ACCOUNTING_TRICK_SECONDS && metafestationLevel < metafestableScrolls) {
        AddAchievement(A::ACCOUNTING_TRICK);
    }
    accountingTrickSetupTime = 0;
}

void AchievementHelper::OnGainNewMetafestableScroll() {
    if (GameNow() < accountingTrickSetupTime + ACCOUNTING_TRICK_SECONDS && metafestableScrolls < metafestationLevel) {
        AddAchievement(A::ACCOUNTING_TRICK);
    }
    accountingTrickSetupTime = 0;
}

// ===== The save record =============================================================================

void AchievementHelper::OnSaveFile(SaveFile::Data& record, bool isLoading) {
    // The counters and the record's fields carry the same names.
    const auto each = [&](auto& mine, auto& saved) {
        if (isLoading) {
            mine = saved;
        } else {
            saved = mine;
        }
    };
    each(vurozodEnquiries, record.vurozodEnquiries);
    each(kiaiBlockBreaks, record.kiaiBlockBreaks);
    each(blockBreaks, record.blockBreaks);
    each(timeSpentPuffing, record.timeSpentPuffing);
    each(staminaPillUses, record.staminaPillUses);
    each(waveFistUses, record.waveFistUses);
    each(gutBlenderUses, record.gutBlenderUses);
    each(thousandFangUses, record.thousandFangUses);
    each(shadowKickUses, record.shadowKickUses);
    each(hasListenedToShopkeeper, record.hasListenedToShopkeeper);
    each(checkedEmporium, record.checkedEmporium);
    each(chatMsgsSent, record.chatMsgsSent);
    each(playersSneakPeaked, record.playersSneakPeaked);
    each(sortedInventory, record.sortedInventory);
    each(gameplayMinutesAtLastMeditation, record.gameplayMinutesAtLastMeditation);
    each(systemTimeLastMeditation, record.systemTimeLastMeditation);
    each(apRespecs, record.apRespecs);
    each(enemyKills, record.enemyKills);
    each(itemsLooted, record.itemsLooted);
    each(itemsSold, record.itemsSold);
    if (!isLoading) {
        KeepPendingOnDevice();
        return;
    }
    // The order counts: the counters must be in before the check judges them, and initialised
    // comes last because it lets Update run and send.
    lostCountersCheckDue_ = true;
    CheckForLostCounters();
    TakePendingFromDevice();
    initialised = true;
}

// A record that lost its counters shows as zeros in a player with progress. The save record is
// read at start-up, before the check-in brings the player's record, so until that shows progress
// the question stays open; counters that moved meanwhile close it.
void AchievementHelper::CheckForLostCounters() {
    if (enemyKills != 0 || itemsLooted != 0 || itemsSold != 0) {
        lostCountersCheckDue_ = false;
        return;
    }
    const Player* player = Player::instance;
    // At level 1 with no prestige, zeros are what a new player has, so nothing is restored and
    // Update asks again on a later frame.
    if (!player || (player->level <= 1 && player->prestiges <= 0)) return;
    lostCountersCheckDue_ = false;
    RestoreStatsAfterSaveWipe();
}

// Sets each counter to the threshold of the highest rung attained without a gap below it: with
// KILLS_1 to KILLS_4 attained, enemyKills becomes 250. Progress beyond that rung is not recovered,
// and with no rung attained the counter stays as it is.
void AchievementHelper::RestoreStatsAfterSaveWipe() {
    const auto restore = [](int& counter, A first, A last, const std::vector<double>& table) {
        for (int index = 0; ValueOf(first) + index <= ValueOf(last) && IsAttained(Rung(first, index)); ++index) {
            counter = static_cast<int>(FromTable(table, index));
        }
    };
    restore(enemyKills, A::KILLS_1, A::KILLS_15, KILLS_ACHIEVEMENTS);
    restore(itemsLooted, A::LOOT_1, A::LOOT_15, LOOT_ACHIEVEMENTS);
    restore(itemsSold, A::SELL_1, A::SELL_15, SELL_ACHIEVEMENTS);
}

// The ids offered but not granted yet would be lost with the run (some are offered only once), so
// the device keeps them from save to save and the next run sends them again.
void AchievementHelper::KeepPendingOnDevice() {
    std::set<A> pending = waitingToSend;
    // The batch in flight counts as pending too, since the run may end before its reply comes.
    if (sending) pending.insert(sending->begin(), sending->end());
    const std::string kept = Join(pending);
    if (kept == pendingKept_) return;
    platform::Preferences& preferences = platform::Preferences::Shared();
    if (kept.empty()) {
        preferences.DeleteKey(PENDING_PREFERENCE_KEY);
    } else {
        preferences.SetString(PENDING_PREFERENCE_KEY, kept);
    }
    std::string error;
    if (!preferences.Save(&error)) {
        engine::Log::Error("AchievementHelper: could not keep the achievements not yet sent: " + error);
        return;
    }
    // Noted only after a successful save, so a failed one is tried again when the record is next
    // saved.
    pendingKept_ = kept;
}

void AchievementHelper::TakePendingFromDevice() {
    // Once per run: a later load of the record would otherwise put back ids that have been settled
    // since.
    if (pendingTaken_) return;
    pendingTaken_ = true;
    const std::optional<std::string> kept = platform::Preferences::Shared().GetString(PENDING_PREFERENCE_KEY);
    if (!kept) return;
    pendingKept_ = *kept;
    // Offered in an earlier run, outside the dream level: they go out once logged in, and the
    // server drops what it granted meanwhile.
    const std::set<A> ids = Split(*kept);
    waitingToSend.insert(ids.begin(), ids.end());
}

// ===== Lifetime ====================================================================================

void AchievementHelper::Awake() {
    const engine::Ref<AchievementHelper> self(this);
    // Listens on the event for as long as the tracker lives.
    const auto listen = [this, self](auto& event, auto handler) {
        const auto id = event.Add([self, handler](auto... args) {
            if (self) handler(*self, args...);
        });
        // The remover holds the event by reference, so the event must outlive the tracker.
        unsubscribe_.push_back([&event, id] { event.Remove(id); });
    };
    listen(AchievementEvents::onEarned, [](AchievementHelper& t, A a) { t.AddAchievement(a); });
    listen(Character::onBlockBroken, [](AchievementHelper& t) { t.OnBlockBreak(); });
    listen(KiaiBase::onBlockBroken, [](AchievementHelper& t) { t.OnKiaiBlockBreak(); });
    listen(GenericAttackBase::onWaveFistUsed, [](AchievementHelper& t) { t.OnUseWaveFist(); });
    listen(GenericAttackBase::onGutBlenderUsed, [](AchievementHelper& t) { t.OnUseGutBlender(); });
    listen(SpecialMoves::onThousandFangUsed, [](AchievementHelper& t) { t.OnUseThousandFang(); });
    listen(SpecialMoves::onShadowKickUsed, [](AchievementHelper& t) { t.OnUseShadowKick(); });
    listen(DodgeEvents::onPlayerForwardDodge, [](AchievementHelper& t) { t.CheckBeamDodgeSuccess(); });
    listen(Game::onWorldMapOpened, [](AchievementHelper& t) { t.AddAchievement(A::ESCAPE_MASH_CITY); });
    listen(Blockade::onFarewell, [](AchievementHelper& t) { t.AddAchievement(A::BARRICADE_TALK); });
    listen(StageCalls::onItemLooted, [](AchievementHelper& t) { t.OnItemLooted(); });
    listen(CombatScreen::onEnemyKilled, [](AchievementHelper& t, Enemy::Type) { t.OnEnemyKill(); });
    listen(InventoryCalls::onItemsSold, [](AchievementHelper& t, int sold) { t.OnItemsSold(sold); });
    listen(InventoryList::onSortPressed, [](AchievementHelper& t) { t.OnSortInventory(); });
    listen(ConsumableCalls::onUsed, [](AchievementHelper& t, Consumable::Type type) {
        if (type == Consumable::Type::STAMINA_PILLS) t.OnUseStaminaPills();
    });
    // The listeners hear of a reset while the old dialogue's state still stands.
    listen(Shopkeeper::onDialogueReset, [](AchievementHelper& t, bool) { t.OnShopkeeperDialogueReset(); });
    listen(Shopkeeper::onHeardOut, [](AchievementHelper& t) { t.OnHeardOutShopkeeper(); });
    listen(ShopList::onRestock, [](AchievementHelper& t) { t.OnShopRestock(); });
    listen(IAPStore::onCheckedEmporium, [](AchievementHelper& t) { t.OnCheckedEmporium(); });
    listen(VorrelChatHelper::onChatSent, [](AchievementHelper& t) { t.OnSentChatMsg(); });
    listen(PlayerPreview::onSneakPeak, [](AchievementHelper& t) { t.OnPlayerSneakPeak(); });
    // The object and method here must match the Unsubscribe in OnDestroy, which has no id to go
    // by.
    SaveFile::Subscribe(SaveFile::Drink(this, &AchievementHelper::OnSaveFile));
}

void AchievementHelper::OnDestroy() {
    for (const auto& remove : unsubscribe_) remove();
    unsubscribe_.clear();
    SaveFile::Unsubscribe(SaveFile::Drink(this, &AchievementHelper::OnSaveFile));
}
