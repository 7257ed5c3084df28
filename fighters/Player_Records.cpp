// The smaller operations on the player's record: skills learnt, consumables used (at once, given
// back when the server fails), the per-zone stage records, the gym's progress and cost, the HUD
// rank, and shadowboxing, where a meditated player throwing combos at the air earns levels from
// the server.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/ConsumableCalls.h"
#include "fighters/Player.h"
#include "fighters/ShadowboxCalls.h"
#include "kit/Extensions.h"
#include "records/Skills.h"
#include "shell/LevelUpEffect.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"

namespace {

const char* const SHADOWBOX_PILL_COLOR = "#F84EED";
const char* const SHADOWBOX_GREETING_COLOR = "#EEEEEE";
const char* const SHADOWBOX_REWARD_COLOR = "#FFFFFF";
const char* const ON_FIRE_COLOR = "#ffaf1d";
constexpr int SHOUT_SIZE = 30;
constexpr int ON_FIRE_SIZE = 47;
// Before the first reward: the greetings' combos, and with pills a report after more than this many.
constexpr int GREETING_COMBOS = 2;
constexpr int WARMING_UP_COMBOS = 6;
constexpr int WARMING_UP_COMBOS_WITH_PILLS = 4;
constexpr int EARLY_REPORT_COMBOS_WITH_PILLS = 5;
// Below this many levels of revivance lead a single level reads as limbering up.
constexpr int LIMBERING_LEAD = 30;
constexpr float SOUL_ORB_VOLUME = 0.45f;
const engine::Decimal NEURO_PILL_GYM_PROGRESS = engine::Decimal::FromParts(2, 0, 0, false, 1);

float GameNow() { return static_cast<float>(engine::Time::time()); }
// End times here are on the real-time clock, while the shadowbox gate uses GameNow, so the two
// must not be compared with each other.
bool IsRunning(float endTime) { return static_cast<double>(endTime) > engine::Time::realtimeSinceStartup(); }

// A whole number that fills the text completely.
bool ParseWhole(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The second test refuses trailing characters: "12" passes, while "12a" stops at the "a" and
    // fails.
    return error == std::errc() && end == text.data() + text.size();
}

// The failed use never reached the server's count: the unit goes back into the list as it is now
// (a reply may have replaced it meanwhile), never as the old stack.
void GiveBack(Player& player, const Consumable& used) {
    for (Consumable& c : player.consumables) {
        if (c.type == used.type) {
            c.quantity += 1;
            return;
        }
    }
    // The copy carries the count left after the use: one taken from a stack of 3 carries 2, yet
    // only one unit is owed.
    Consumable back = used;
    back.quantity = 1;
    player.consumables.push_back(back);
}

}  // namespace

// ===== Skills and consumables ======================================================================

bool Player::LearnSkill(Skill skill) {
    if (HasSkill(skill)) return false;
    skills.insert(skill);
    std::string name(CharacterSkillName(skill));
    std::replace(name.begin(), name.end(), '_', ' ');
    LevelUpEffect::SkillLearned(name);
    return true;
}

// The pointer leads into the consumables vector, so adding or erasing an entry can leave it
// dangling; use it at once and do not keep it.
Consumable* Player::GetConsumable(Consumable::Type type) {
    const auto it = std::find_if(consumables.begin(), consumables.end(),
                                 [type](const Consumable& c) { return c.type == type; });
    return it == consumables.end() ? nullptr : &*it;
}

const Consumable* Player::GetConsumable(Consumable::Type type) const {
    return const_cast<Player*>(this)->GetConsumable(type);
}

int Player::GetConsumableQuantity(Consumable::Type type) const {
    const Consumable* c = GetConsumable(type);
    return c ? c->quantity : 0;
}

// Takes the unit off before the server answers, so a second quick use already sees the lower
// count. With none held it returns without calling either callback. The effects on the player wait
// for a successful reply.
void Player::UseConsumable(Consumable::Type type, std::function<void(bool)> then, std::function<void()> onError) {
    Consumable* held = GetConsumable(type);
    if (!held || held->quantity <= 0) return;
    held->quantity -= 1;
    // Copied before the erase below, which invalidates held. The copy has the reduced count, so a
    // last unit is passed on with quantity 0.
    const Consumable used = *held;
    if (held->quantity == 0) {
        consumables.erase(consumables.begin() + (held - consumables.data()));
    }

    // A reply can come after the player is gone, so both callbacks test this reference before
    // touching the player; the caller's own callbacks run either way.
    const engine::Ref<Player> self(this);
    auto onSuccess = [self, type, then = std::move(then)](bool success) {
        if (self && success) {
            if (type == Consumable::Type::SOUL_ORB && Prefabs::instance) {
                self->PlaySound(Prefabs::instance->llamaScreamSound, SOUL_ORB_VOLUME, 1);
            }
            if (type == Consumable::Type::BEAN) {
                self->health = self->maxHealth;
                self->stamina = self->maxStamina;
                self->ki = self->maxKi;
                self->UpdateBloodiness();
            }
        }
        if (then) then(success);
    };
    auto onFailure = [self, used, onError = std::move(onError)] {
        if (self) GiveBack(*self, used);
        if (onError) onError();
    };
    ConsumableCalls::UseConsumable(used, std::move(onSuccess), std::move(onFailure));
}

// ===== Stage records and the gym ===================================================================

Player::StageRecord Player::GetHighestCompletedStageForZone(int zoneId) const {
    const auto it = zoneCompletion.find(zoneId);
    if (it == zoneCompletion.end()) return {};
    const std::string& entry = it->second;
    // The first dash splits the entry: "3-12" gives area 3 and stage 12.
    const std::size_t dash = entry.find('-');
    StageRecord record;
    if (dash == std::string::npos || !ParseWhole(std::string_view(entry).substr(0, dash), record.area) ||
        !ParseWhole(std::string_view(entry).substr(dash + 1), record.stage)) {
        engine::Log::Warning("Player: The completion \"" + entry + "\" of zone " + std::to_string(zoneId) +
                             " is not area-stage; taken as none");
        // A fresh record, because the area may already be filled in when the stage fails to parse.
        return {};
    }
    return record;
}

bool Player::HasCompletedStage(int zoneId, int areaId, int stageId) const {
    const StageRecord r = GetHighestCompletedStageForZone(zoneId);
    // Stages compare only within the same area: with a record of 3-2, stage 9 of area 2 counts as
    // completed and 3-3 does not.
    return r.area > areaId || (r.area == areaId && r.stage >= stageId);
}

engine::Decimal Player::GetPowerProgressForGym() const {
    const engine::Decimal& start = gymMeta.startingPowerLevelMax;
    const engine::Decimal& target = gymMeta.targetPowerLevelMax;
    engine::Decimal progress;
    if (target == start) {
        // Equal powers would divide by zero below, hence this branch. The flag keeps repeated
        // calls from repeating the warning; a later lesson with a real span rearms it.
        if (!loggedFlatLesson_) {
            engine::Log::Warning("Player: The lesson's starting and target power are both " + start.ToString() +
                                 "; progress is 1 once reached, else 0");
            loggedFlatLesson_ = true;
        }
        progress = powerLevel >= target ? engine::Decimal(1) : engine::Decimal(0);
    } else {
        loggedFlatLesson_ = false;
        // From 100 to 200, a power of 150 gives 0.5. Nothing caps the top, so 250 gives 1.5.
        progress = (powerLevel - start) / (target - start);
        if (progress < engine::Decimal(0)) progress = engine::Decimal(0);
    }
    if (IsRunning(neuroPillEndTime)) progress += NEURO_PILL_GYM_PROGRESS;
    return progress;
}

BigNumber Player::GetGymAdvanceCost() const {
    BigNumber cost = gymMeta.advanceCost;
    if (bonusData.gymCostPercent > 0) {
        // The percentage is a discount: 15 on a cost of 200 leaves 170.
        cost = cost - cost * (BigNumber(static_cast<double>(bonusData.gymCostPercent)) / BigNumber(100));
    }
    return cost;
}

// ===== Rank ========================================================================================

std::string Player::RankLabel(int position) {
    if (position == UNRANKED) return "Unranked";
    return "#" + Extensions::ToStringKzr(position + 1);
}

void Player::SetRank(int newRank) {
    const int oldRank = rank;
    rank = newRank;
    if (rankValueText) rankValueText->text = RankLabel(newRank);
    // The new rank and its label are already set; only the pulse can be skipped from here on. A
    // running pulse blocks another, which would remember white as the text's own colour and leave
    // it white.
    if (newRank == oldRank || newRank == UNRANKED || rankPulsing_ || !rankPulsator) return;
    if (!object().activeInHierarchy()) return;
    engine::Text* pulseText = rankPulsator->object().GetComponent<engine::Text>();
    const engine::Color remembered =
        rankValueText ? rankValueText->color : (pulseText ? pulseText->color : engine::Color::White());
    if (rankValueText) rankValueText->color = engine::Color::White();
    if (pulseText) pulseText->color = engine::Color::White();
    rankPulsator->SetEnabled(true);
    rankPulsing_ = true;
    StartRoutine(EndRankPulse(remembered));
}

engine::Routine Player::EndRankPulse(engine::Color remembered) {
    co_await engine::Seconds(RANK_PULSE_SECONDS);
    if (rankValueText) rankValueText->color = remembered;
    if (rankPulsator) {
        engine::Text* pulseText = rankPulsator->object().GetComponent<engine::Text>();
        if (pulseText) pulseText->color = remembered;
        rankPulsator->SetEnabled(false);
    }
    // Cleared even when the texts have gone, or no later rank change could pulse.
    rankPulsing_ = false;
}

// ===== Shadowboxing ================================================================================

void Player::Shout(const std::string& text, const std::string& color, int size) {
    if (haaaText) {
        // Cleared first so that a new shout replaces the last one; an empty text just wipes it,
        // and the sound still plays.
        haaaText->ClearText();
        if (!text.empty()) haaaText->AddCharacter(text, color, size);
    }
    if (Prefabs::instance) PlaySound(Prefabs::instance->smallTrainingVictorySound, 1, 1);
    if (object().activeInHierarchy()) StartRoutine(ClearShoutAfter(SHOUT_SECONDS));
}

engine::Routine Player::ClearShoutAfter(float seconds) {
    co_await engine::Seconds(seconds);
    if (haaaText) haaaText->ClearText();
}

// Counts a combo and, once enough are done and the wait is over, asks the server for the reward.
// The required count doubles as the state: positive while counting, 0 while a request is out.
// Combos thrown during a request are not counted, and either callback sets the count again.
void Player::OnShadowbox() {
    // A required count of 0 means a report is with the server.
    if (prestiges <= 0 || shadowboxCombosRequired <= 0) return;
    ++shadowboxCombosPerformed;
    const bool pills = IsRunning(neuroPillEndTime);
    const bool beforeFirstReward = nextShadowboxAllowed == 0;
    if (beforeFirstReward) {
        const std::string color = pills ? SHADOWBOX_PILL_COLOR : SHADOWBOX_GREETING_COLOR;
        if (shadowboxCombosPerformed == GREETING_COMBOS) {
            Shout("SHADOWBOXING!", color, SHOUT_SIZE);
        } else if (shadowboxCombosPerformed == (pills ? WARMING_UP_COMBOS_WITH_PILLS : WARMING_UP_COMBOS)) {
            Shout("WARMING UP...", color, SHOUT_SIZE);
        }
    }
    // Before the first reward the gate is 0, so the time test holds nothing back. With pills the
    // sixth combo then reports even if the required count is higher.
    const bool due = (shadowboxCombosPerformed >= shadowboxCombosRequired && GameNow() >= nextShadowboxAllowed) ||
                     (pills && beforeFirstReward && shadowboxCombosPerformed > EARLY_REPORT_COMBOS_WITH_PILLS);
    if (!due) return;

    // Set before the call goes out, so further combos cannot send a second request and the reply's
    // new count is not overwritten.
    shadowboxCombosRequired = 0;
    const engine::Ref<Player> self(this);
    // The pill state is the one at the time of the report, so a pill that ends before the reply
    // still decides the shout's wording and colour.
    auto onReply = [self, pills](int levelUps, int combosRequired) {
        if (!self) return;
        Player& p = *self;
        p.shadowboxCombosRequired = combosRequired;
        p.shadowboxCombosPerformed = 0;
        // The next reward waits from now; the gate is never 0 again, which marks "no reward yet".
        p.nextShadowboxAllowed = std::max(GameNow() + SHADOWBOX_SECONDS_PER_COMBO * static_cast<float>(combosRequired),
                                          std::numeric_limits<float>::min());
        // The division drops the remainder: with pills, 5 levels count as 2 and a single level as
        // 0. Only the message uses this number.
        const int n = pills ? levelUps / 2 : levelUps;
        std::string color = pills ? SHADOWBOX_PILL_COLOR : SHADOWBOX_REWARD_COLOR;
        int size = SHOUT_SIZE;
        std::string text;
        switch (n) {
            case 0: text = "SWISH, SWOOSH"; break;
            case 1: text = p.revivance.bonus < LIMBERING_LEAD ? "MUSCLES LIMBERING!" : "WARMED UP"; break;
            case 2: text = "FEELING STRETCHED!"; break;
            case 3: text = "SWEATING!"; break;
            case 4: text = "HUFF, HUFF"; break;
            case 5: text = "ARMS BURNING!"; break;
            case 10:
                text = "ON FIRE!!!";
                color = ON_FIRE_COLOR;
                size = ON_FIRE_SIZE;
                break;
            // Other counts, such as 6 to 9, keep the empty text, so Shout clears the line and
            // plays its sound without words.
            default: break;
        }
        p.Shout(text, color, size);
    };
    auto onFailure = [self] {
        // Only the required count changes: the combos performed and the time gate stay, so combos
        // already thrown count towards the retry.
        if (self) self->shadowboxCombosRequired = SHADOWBOX_RETRY_COMBOS;
    };
    ShadowboxCalls::Shadowbox(std::move(onReply), std::move(onFailure));
}
