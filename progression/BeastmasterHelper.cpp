/*
 * Keeps the player's kill counts per enemy type and derives bestiary stages, bonus percentages and
 * reward multipliers from them and from the player's beastmaster record. Kills arrive through
 * Enemy::onKilled and are written to and read from the save as text, while a stage listed in the
 * player's record takes precedence over the local count. Update checks the overcharge state at
 * intervals, announces when it becomes ready and colours the menu labels to match. GetMultiplier
 * joins the pieces: the bonus percentage, growth by level, scroll bonuses and an active
 * overcharge.
 */
#include "progression/BeastmasterHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "combat/Enemy.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "kit/Lang.h"
#include "server/CloudHelper.h"

namespace {

// The growth of each device level; the exponent scroll raises it. Kept as the double left of
// 1.04 - 1, so the scroll's form lands on the same values as the plain one.
constexpr double BASE_UPGRADE_MULTI = 1.04;
constexpr double UPGRADE_STEP = BASE_UPGRADE_MULTI - 1;

const engine::Color32 OPAQUE_WHITE{255, 255, 255, 255};

// Overcharge times are compared on this real-time clock, which unlike game time does not depend on
// the time scale.
double RealNow() { return engine::Time::realtimeSinceStartup(); }

// Compares the squared distance, so colours less than about 0.00001 apart count as equal despite
// float rounding.
bool SameColour(engine::Color a, engine::Color b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10;
}

// A whole decimal number filling the text, or nothing.
std::optional<int> ReadInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Rejects overflow, an empty text and trailing characters: "12" reads as 12, "12a" as nothing.
    // A leading minus is accepted, so callers check the sign themselves.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void BeastmasterHelper::Awake() {
    // The handle is kept for OnDestroy: the listener captures this object and must be removed
    // before it goes away.
    killListener = Enemy::onKilled.Add([this](EnemyType type) { OnEnemyKilled(type); });
}

void BeastmasterHelper::Start() {
    // The original colours have to be taken before Update first tints the labels, or there would
    // be nothing to restore.
    if (codexMenuLabel) originalCodexMenuLabelColor = codexMenuLabel->color;
    if (beastmasterMenuLabel) originalBeastmasterMenuLabelColor = beastmasterMenuLabel->color;
    SaveFile::Subscribe(SaveFile::Drink(this, &BeastmasterHelper::OnSaveOrLoad));
}

void BeastmasterHelper::OnDestroy() {
    Enemy::onKilled.Remove(killListener);
    SaveFile::Unsubscribe(SaveFile::Drink(this, &BeastmasterHelper::OnSaveOrLoad));
}

void BeastmasterHelper::Update() {
    const Player* player = Player::instance;
    const double now = RealNow();
    if (CloudHelper::isLoggedIn && player && !player->isPaused &&
        now > static_cast<double>(lastOverchargeStateCheckTime) + OVERCHARGE_CHECK_SECONDS) {
        const OverchargeState state = DetermineOverchargeState();
        lastOverchargeStateCheckTime = static_cast<float>(now);
        // Only the change into READY is announced; while the state stays READY, later checks are
        // silent.
        if (state == OverchargeState::READY && state != lastOverchargeState && Player::instance) {
            Player::instance->ShowTextAbovePlayer("OVERCHARGE READY!", OVERCHARGE_COLOR);
        }
        lastOverchargeState = state;
    }
    RefreshMenuLabels();
}

void BeastmasterHelper::RefreshMenuLabels() {
    const engine::Color overcharge = OVERCHARGE_COLOR.ToColor();
    if (lastOverchargeState == OverchargeState::READY) {
        if (codexMenuLabel) codexMenuLabel->color = overcharge;
        // The tint is recognised by its colour, so a codex label that no longer carries it is left
        // alone instead of being reset every frame.
        if (beastmasterMenuLabel) beastmasterMenuLabel->color = overcharge;
    } else if (codexMenuLabel && SameColour(codexMenuLabel->color, overcharge)) {
        codexMenuLabel->color = originalCodexMenuLabelColor;
        if (beastmasterMenuLabel) beastmasterMenuLabel->color = originalBeastmasterMenuLabelColor;
    }
}

// Counts nothing while the beastmaster level is 0. The first kill of a type only creates its
// entry, which by itself lifts an unlisted type from stage 0 to 1.
void BeastmasterHelper::OnEnemyKilled(EnemyType type) {
    const Player* player = Player::instance;
    if (!player || player->beastmaster.level == 0) return;
    const auto it = killsMap.find(type);
    if (it == killsMap.end()) {
        killsMap[type] = 1;
        return;
    }
    const int count = ++it->second;
    const int threshold = GetKillsForNextStage(type, 0);
    // Equality makes the message appear on the one kill that reaches the threshold, not on those
    // after it. A threshold of 0 means the entry is complete.
    if (threshold > 0 && threshold == count && Player::instance) {
        Player::instance->ShowTextAbovePlayer("BEASTMASTER UPDATE!", OPAQUE_WHITE);
    }
}

int BeastmasterHelper::GetKillCount(EnemyType type) const {
    const auto it = killsMap.find(type);
    return it == killsMap.end() ? 0 : it->second;
}

// The player's record wins when it lists the type. Otherwise one kill is enough for stage 1, and
// no kills give 0.
int BeastmasterHelper::GetStage(EnemyType type) const {
    if (const Player* player = Player::instance) {
        const auto& entries = player->beastmaster.enemies;
        const auto it = entries.find(static_cast<int>(type));
        // The stage comes from the server: keep it within the bestiary's five stages.
        if (it != entries.end()) return std::clamp(it->second, 0, MAX_ENTRY_STAGE);
    }
    return GetKillCount(type) > 0 ? 1 : 0;
}

// Gives the kills needed to leave the current stage, shifted by stageOffset. At stage 3, offset 0
// reads row 2 and offset -1 reads row 1, the threshold of the stage before.
int BeastmasterHelper::GetKillsForNextStage(EnemyType type, int stageOffset) const {
    const int stage = GetStage(type) + stageOffset;
    // Stage -1 (an offset below a kind the server lists at 0) reads as unknown, and past the
    // complete stage there is nothing further: the tables are never read outside their four rows.
    if (stage <= 0) return 1;
    if (stage >= MAX_ENTRY_STAGE) return 0;
    const auto& table = IsBoss(type) ? BOSS_STAGES : ENEMY_STAGES;
    return table[static_cast<std::size_t>(stage - 1)];
}

// Expects the player's record to hold the new stage already, because the offset of -1 looks up the
// stage just left. The count becomes that stage's threshold, so kills beyond it are dropped.
void BeastmasterHelper::OnEntryUpgraded(EnemyType type) {
    const auto it = killsMap.find(type);
    if (it != killsMap.end()) it->second = GetKillsForNextStage(type, -1);
    // Forces the next GetEntriesCompleted to count again, since this upgrade may have completed an
    // entry.
    entriesCompletedCache = RELOAD_ENTRY_COMPLETIONS;
}

bool BeastmasterHelper::IsBoss(EnemyType type) { return Enemy::IsBossType(type); }

std::string BeastmasterHelper::GetEnemyName(EnemyType type) { return Enemy::DisplayName(type); }

std::string BeastmasterHelper::GetEnemyStory(EnemyType type, int part) {
    return Lang::GetInstance().GetString(Lang::File::CODEX, "ET_" + EnemyTypeName(type) + "_" + std::to_string(part));
}

int BeastmasterHelper::GetEntriesCompleted() {
    if (entriesCompletedCache != RELOAD_ENTRY_COMPLETIONS) return entriesCompletedCache;
    // This 0 is not cached, so the real count is taken once the player is present and logged in.
    if (!CloudHelper::isLoggedIn || !Player::instance) return 0;
    int complete = 0;
    for (const auto& [type, stage] : Player::instance->beastmaster.enemies) {
        if (stage == MAX_ENTRY_STAGE) ++complete;
    }
    entriesCompletedCache = complete;
    return complete;
}

// Counts afresh on each call, as the cache holds only the unfiltered total.
int BeastmasterHelper::GetEntriesCompleted(BonusType bonusType, bool filterByBonusType) const {
    if (!Player::instance) return 0;
    int complete = 0;
    for (const auto& [type, stage] : Player::instance->beastmaster.enemies) {
        if (stage != MAX_ENTRY_STAGE) continue;
        if (filterByBonusType && GetBonusType(static_cast<EnemyType>(type)) != bonusType) continue;
        ++complete;
    }
    return complete;
}

// The bonus follows from the enum's number, with multiples of 3 tested first: 6 gives WISDOM, 7
// EXP, 8 GOLD and 9 WISDOM. Renumbering the enemy types would therefore change their bonuses.
BeastmasterHelper::BonusType BeastmasterHelper::GetBonusType(EnemyType type) {
    const int v = static_cast<int>(type);
    if (v % 3 == 0) return BonusType::WISDOM;
    return v % 2 != 0 ? BonusType::EXP : BonusType::GOLD;
}

// Stages 0 to 5 give 0, 0, 1, 2, 3 and 5 percent, with an extra step for completion; a boss gives
// double, so 10 at most.
int BeastmasterHelper::GetBonusValue(EnemyType type) const {
    const int stage = GetStage(type);
    // An entry not met gives nothing (never a negative percent).
    const int value = stage == MAX_ENTRY_STAGE ? 5 : std::max(0, stage - 1);
    return IsBoss(type) ? value * 2 : value;
}

bool BeastmasterHelper::IsOverchargeActive() const {
    const Player* player = Player::instance;
    return player && static_cast<double>(player->overchargeEndTime) > RealNow();
}

// The order sets which reason is reported: the unlock comes first, then a running overcharge, then
// the cooldown, and cost only when nothing else stands in the way.
BeastmasterHelper::OverchargeState BeastmasterHelper::DetermineOverchargeState() {
    if (GetEntriesCompleted() < OVERCHARGE_UNLOCK_REQUIREMENT) return OverchargeState::NOT_UNLOCKED;
    const Player* player = Player::instance;
    if (!player) return OverchargeState::NOT_UNLOCKED;
    const double now = RealNow();
    const double end = player->overchargeEndTime;
    if (end > now) return OverchargeState::ACTIVE;
    // The cooldown counts from the end of the last overcharge. An end time of 0 has to be
    // excluded, or a freshly started game would read as cooling down, because this clock starts
    // near 0.
    if (end > 0 && now < end + OVERCHARGE_COOLDOWN_SECONDS) return OverchargeState::COOLDOWN;
    if (player->morvaneTokens < CloudHelper::purchaseCosts.overcharge) return OverchargeState::CANT_AFFORD;
    return OverchargeState::READY;
}

// Growth compounds from the second level on: level 1 gives 1 and level 3 gives 1.04 squared,
// 1.0816. unappliedLevels previews further levels, so 2 more on level 3 give the fourth power. At
// level 0 the result is 1 whatever is previewed.
BigNumber BeastmasterHelper::GetUpgradeMulti(int unappliedLevels) const {
    const Player* player = Player::instance;
    const int level = player ? player->beastmaster.level : 0;
    if (level <= 0) return BigNumber(1);
    double base = BASE_UPGRADE_MULTI;
    // The player is known to exist here, since without one the level is 0 and the method has
    // returned.
    const float exponentPercent = player->bonusData.beastmasterExponentPercent;
    if (exponentPercent > 1) {
        // The scroll's share is summed in single precision.
        const float share = exponentPercent / 100 + 1;
        // The scroll enlarges the step, not the whole base: 50 percent makes the share 1.5 and the
        // base 1.06.
        base = 1 + static_cast<double>(share) * UPGRADE_STEP;
    }
    return BigNumber(std::pow(base, level + unappliedLevels - 1));
}

// All factors scale only the bonus on top of 1, so a percentage of 0 gives exactly 1. With 20
// percent at level 3, no scroll and no overcharge, the result is 1 + 0.2 * 1.0816 = 1.21632.
BigNumber BeastmasterHelper::GetMultiplier(BonusType type, bool includeScrollBonuses, int unappliedLevels) const {
    const Player* player = Player::instance;
    if (!player) return BigNumber(1);
    unsigned percent = 0;
    BigNumber scroll;
    switch (type) {
        case BonusType::EXP:
            percent = player->beastmaster.expBonus;
            scroll = player->bonusData.beastmasterExpPercent;
            break;
        case BonusType::GOLD:
            percent = player->beastmaster.goldBonus;
            scroll = player->bonusData.beastmasterGoldPercent;
            break;
        case BonusType::WISDOM:
            percent = player->beastmaster.wisdomBonus;
            scroll = player->bonusData.beastmasterNuggetsPercent;
            break;
    }
    // The scroll value is used as a plain factor, so 2 doubles the bonus; values of 1 or less
    // count as 1 and cannot shrink it.
    const BigNumber scrollFactor = includeScrollBonuses && scroll > BigNumber(1) ? scroll : BigNumber(1);
    const BigNumber overcharge = IsOverchargeActive() ? BigNumber(static_cast<double>(OVERCHARGE_MULTI)) : BigNumber(1);
    return BigNumber(1) + BigNumber(percent) / BigNumber(100) * GetUpgradeMulti(unappliedLevels) * scrollFactor *
                              overcharge;
}

std::string BeastmasterHelper::GenerateRandomBossName() {
    static constexpr std::array<const char*, 101> ADJECTIVES = {
        "Disgruntled", "Perturbed", "Gorgeous", "Affable", "Presidential", "Frustrated", "Slightly Rotund",
        "Eligible", "Sticky", "Manic", "Ordinary", "Fairly Tall", "Ostracised", "Rainbow", "Proud", "Nebulous",
        "Galactic", "Solitary", "Frightened", "Syrup-covered", "Soggy", "Dripping", "Menacing", "Pious", "Wobbly",
        "Unladen", "Judicious", "Rampant", "Lovely", "Ironclad", "Pastryclad", "Bell-bottomed", "Raving",
        "Lipstick'd", "Orderly", "Rambling", "Gallavanting", "Edible", "Self-aware", "Concerned", "Unwilling",
        "Coerced", "Offended", "Aroused", "Dedicated", "Apologetic", "Joyous", "Hungry", "Ravenous",
        "Extraterrestrial", "Nonsense", "Unqualified", "Randomly Generated", "Unfortunate", "Accepting",
        "Disrespectful", "Nasal", "Old-fashioned", "Celebrating", "Civil", "Electrified", "Ginger", "Unsqueezed",
        "Singing", "Sore", "Unloved", "Murderous", "Generous", "Mythical", "Descriptive", "Spectacled", "Unhinged",
        "Upside Down", "Intoxicated", "Toothless", "Stinking", "Sweaty", "Unwashed", "Sparkly", "Groovy",
        "Childish", "Unkind", "Juiced Up", "Squashed", "Unhappy", "Miserable", "Miserly", "Mr", "Mrs", "Dr",
        "Inspector", "Reckless", "Addictive", "Delicious", "Generic", "Deep Fried", "Smoked", "Sizzling", "Wilful",
        "Particularly Determined", "Delicate"};
    static constexpr std::array<const char*, 101> NOUNS = {
        "Doomsayer", "Protester", "Excrement", "Giraffe", "Dictator", "Sausage", "Salesman", "Lawyer", "Toaster",
        "Dancer", "Celebrant", "Sushi Chef", "Pastry Chef", "Anime Fan", "Table", "Cantaloupe", "Stick", "Bean",
        "Fireman", "Anarchist", "Engineer", "Hat Collection", "Ringworm", "Octopus", "Dropbear", "Turtle",
        "Programmer", "Helicopter", "Litmus Test", "A.I.", "Package", "Capitalist", "Neighbour", "Anti-vaxxer",
        "Mother", "Popstar", "Therapist", "Children", "Lady", "Gentleman", "Finger", "Priest", "Soldier",
        "Sasquatch", "Chupacabra", "Grape Soda", "Clown", "Actor", "Performer", "Fish", "Lobster", "Python",
        "Housecat", "Superhero", "Convict", "Gym Bro", "Clerk", "Phonecall", "Constipation", "John", "Tool",
        "Polar Bear", "Limpet", "Nanny", "Video Game", "Banana", "Meme", "Exercise", "Armchair", "Carpet", "Freedom",
        "Breakfast", "Sassenach", "Syphilis", "Armadillo", "Plumber", "Lamp", "Shoe", "Nanna", "Orphan", "Eel",
        "Geoduck", "Licker", "Tonguenozzle", "Dishrag", "Fingertrap", "Randy", "Dale", "Howard", "Prawn",
        "Curry Vendor", "Love", "Digestion", "Combustion", "Milking", "Udder", "Golf Cart", "Musician",
        "Poultergeist", "Pizza Priest", "Ham Slab"};
    // The bounds repeat the declared array sizes and must change with them. A list shorter than
    // its declared size would end in null pointers, from which no std::string can be built.
    const char* adjective = ADJECTIVES[static_cast<std::size_t>(engine::Random::Range(0, 101))];
    const char* noun = NOUNS[static_cast<std::size_t>(engine::Random::Range(0, 101))];
    return std::string(adjective) + " " + noun;
}

// Writes type number and count pairs such as "3-12,7-1", in ascending type order because the map
// is sorted. KillsFromString reads the same form back.
std::string BeastmasterHelper::KillsToString(const std::map<EnemyType, int>& kills) {
    std::string text;
    for (const auto& [type, count] : kills) {
        if (!text.empty()) text += ",";
        text += std::to_string(static_cast<int>(type)) + "-" + std::to_string(count);
    }
    return text;
}

// Reads the pairs one by one and skips a bad one with a warning, so a damaged item does not cost
// the others. If a type appears twice the later count wins. The type number is not checked against
// the enum.
std::map<EnemyType, int> BeastmasterHelper::KillsFromString(const std::string& text) {
    std::map<EnemyType, int> kills;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // A trailing comma leaves nothing to read and ends the loop quietly, whereas two commas in
        // a row yield an empty item that is skipped with a warning.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t dash = item.find('-');
        // Splits at the first dash, so "-3-12" has an empty type and is skipped, while "3--1"
        // reads as -1 and fails the sign check below.
        const std::optional<int> type = dash == std::string_view::npos ? std::nullopt : ReadInt(item.substr(0, dash));
        const std::optional<int> count = type ? ReadInt(item.substr(dash + 1)) : std::nullopt;
        if (!type || !count || *count < 0) {
            engine::Log::Warning("BeastmasterHelper: Skipping the unreadable kill count \"" + std::string(item) + "\"");
            continue;
        }
        kills[static_cast<EnemyType>(*type)] = *count;
    }
    return kills;
}

void BeastmasterHelper::OnSaveOrLoad(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        // Cleared before reading, so a record without kills leaves the map empty instead of
        // keeping the counts from before the load.
        killsMap.clear();
        if (record.killsMapString && !record.killsMapString->empty()) killsMap = KillsFromString(*record.killsMapString);
        return;
    }
    if (killsMap.empty()) {
        // No kills are stored as an absent value, which loading turns back into an empty map.
        record.killsMapString.reset();
    } else {
        record.killsMapString = KillsToString(killsMap);
    }
}
