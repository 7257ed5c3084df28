/*
 * Turns a player's long-term progress between one JSON text per account in player_meta and a
 * MetaRow in memory, and works out prices and bonuses from that row. LoadMeta reads the text,
 * fills defaults and refreshes the daily counts; SaveMeta writes the whole row back, so a change
 * lasts only if the caller saves it. The functions on scrolls and the bestiary compute from the
 * row they are given and the numbers of META_RULES, and store nothing. AddMetaToRecord loads a row
 * itself and copies the parts the player record shows.
 */
#include "platform/LocalBackendMeta.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

// The statements create without IF NOT EXISTS, so this step can run only once on a store. Progress
// sits in a single JSON column, which lets a new MetaRow field come without a schema step. In
// display_names the key stops two accounts from sharing a name_key, and UNIQUE on account_id holds
// an account to one name.
const char* const META_MIGRATION =
    R"(CREATE TABLE player_meta (account_id TEXT PRIMARY KEY REFERENCES accounts(id), state TEXT NOT NULL);
       CREATE TABLE display_names (name_key TEXT PRIMARY KEY, account_id TEXT NOT NULL UNIQUE REFERENCES accounts(id));
       CREATE TABLE mt_purchases (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL REFERENCES accounts(id),
                                  item_id TEXT NOT NULL, catalog TEXT NOT NULL, price INTEGER NOT NULL,
                                  tags TEXT NOT NULL, time_ms INTEGER NOT NULL);
       CREATE TABLE title_news (id TEXT PRIMARY KEY, time_ms INTEGER NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL);
       INSERT INTO title_news (id, time_ms, title, body) VALUES
           ('welcome', 1700000000000, 'Welcome to the dojo', 'Train hard, fight well, and mind the llamas.');
       CREATE TABLE deleted_accounts (account_id TEXT PRIMARY KEY, time_ms INTEGER NOT NULL);)";

std::int64_t UnixNowMs() { return ServerNowMs(); }

// Works in two passes: it collects the rewritten states while reading, then updates the rows. Rows
// without the old key are not touched, so a second run changes nothing in states already
// converted.
void MigrateBestiaryStages(SqliteDatabase& store) {
    // An entry was kept by the enhancements bought (0 for none) above stage 1, where an entry not
    // listed stands; the complete stage was 5 then, whatever the rules say now.
    constexpr int COMPLETE_STAGE_THEN = 5;
    // Held back until the read has come to its end, so that no row is updated while the SELECT is
    // still walking the same table.
    std::vector<std::pair<std::string, std::string>> rewritten;
    SqliteStatement read = store.Prepare("SELECT account_id, state FROM player_meta");
    while (read.Step()) {
        std::optional<Json> state = ParseJson(read.ColumnText(1));
        // A state that does not read, or whose entries are not counts, is left as it is: the
        // player's next call reports it as the damage it is.
        if (!state || !state->is_object()) continue;
        const auto old = state->find("bestiaryEntries");
        if (old == state->end()) continue;
        if (!old->is_object()) continue;
        Json stages = Json::object();
        bool counts = true;
        // One enhancement bought means stage 2, three mean stage 4, and four or more mean stage 5.
        // A single value that is not an integer makes the whole state stay as it was, so no entry
        // is lost in a half conversion.
        for (const auto& [type, bought] : old->items()) {
            if (!bought.is_number_integer()) counts = false;
            else stages[type] = std::min(bought.get<int>() + 1, COMPLETE_STAGE_THEN);
        }
        if (!counts) continue;
        state->erase(old);
        // Stages already present win over the converted ones; the old key goes in either case,
        // because FromJson refuses a state that still has it.
        if (!state->contains("bestiaryStages")) (*state)["bestiaryStages"] = std::move(stages);
        rewritten.emplace_back(read.ColumnText(0), JsonText(*state));
    }
    for (const auto& [account, state] : rewritten) {
        store.Prepare("UPDATE player_meta SET state = ?2 WHERE account_id = ?1").Bind(1, account).Bind(2, state).Step();
    }
}


namespace {

// The LL makes the product 64-bit from the first factor on, in keeping with the 64-bit times it
// divides.
constexpr std::int64_t MS_PER_DAY = 24LL * 60 * 60 * 1000;

// A missing key and an explicit null both give the fallback, which is how states saved before a
// field existed still load. A value that cannot be converted, such as text where a number belongs,
// throws, and LoadMeta reports that as damage.
template <typename T>
T Get(const Json& state, const char* key, T fallback) {
    auto it = state.find(key);
    if (it == state.end() || it->is_null()) return fallback;
    return it->get<T>();
}

// Keys here must match those in FromJson: a field written under another name, or left out, falls
// back to its default at the next load without any error. Enemy types become text because JSON
// object keys are strings; FromJson turns them back with std::stoi.
Json ToJson(const MetaRow& m) {
    Json scrolls = Json::array();
    for (const MetaRow::Scroll& s : m.scrolls) scrolls.push_back({{"type", s.type}, {"level", s.level}});
    Json entries = Json::object();
    for (const auto& [type, stage] : m.bestiaryEntries) entries[std::to_string(type)] = stage;
    return {{"morvaneTokens", m.morvaneTokens},
            {"tokenDropsRemaining", m.tokenDropsRemaining},
            {"nextDropAllowedMs", m.nextDropAllowedMs},
            {"adRewardsRemaining", m.adRewardsRemaining},
            {"nextAdRewardMs", m.nextAdRewardMs},
            {"countsDay", m.countsDay},
            {"nuggets", m.nuggets},
            {"wisdom", m.wisdom},
            {"relicSlotsBought", m.relicSlotsBought},
            {"scrolls", scrolls},
            {"offer", m.offer},
            {"achievements", m.achievements},
            {"unevidencedFeatCredit", m.unevidencedFeatCredit},
            {"unevidencedFeatCreditMs", m.unevidencedFeatCreditMs},
            {"availablePoints", m.availablePoints},
            {"expPoints", m.expPoints},
            {"goldPoints", m.goldPoints},
            {"unrealisedWisdomPoints", m.unrealisedWisdomPoints},
            {"realisedWisdomPoints", m.realisedWisdomPoints},
            {"flags", m.flags},
            {"bestiaryLevel", m.bestiaryLevel},
            {"bestiaryStages", entries},
            {"name", m.name},
            {"hairName", m.hairName},
            {"skinColour", m.skinColour},
            {"hairColour", m.hairColour},
            {"underwearType", m.underwearType},
            {"warningsChecked", m.warningsChecked},
            {"devMessageAccepted", m.devMessageAccepted},
            {"deletionTokenHash", m.deletionTokenHash},
            {"deletionTokenExpiresMs", m.deletionTokenExpiresMs}};
}

MetaRow FromJson(const Json& j) {
    MetaRow m;
    m.morvaneTokens = Get<std::int64_t>(j, "morvaneTokens", 0);
    m.tokenDropsRemaining = Get<int>(j, "tokenDropsRemaining", 0);
    m.nextDropAllowedMs = Get<std::int64_t>(j, "nextDropAllowedMs", 0);
    m.adRewardsRemaining = Get<int>(j, "adRewardsRemaining", 0);
    m.nextAdRewardMs = Get<std::int64_t>(j, "nextAdRewardMs", 0);
    // The fallback is -1 and not 0 so that it matches no real day, which makes RefreshDailyCounts
    // fill the counts on the first load.
    m.countsDay = Get<std::int64_t>(j, "countsDay", -1);
    m.nuggets = Get<double>(j, "nuggets", 0);
    m.wisdom = Get<double>(j, "wisdom", 0);
    m.relicSlotsBought = Get<int>(j, "relicSlotsBought", 0);
    // Unlike the plain fields, a scroll has no fallbacks: an entry lacking its type or level
    // throws, and the whole state counts as damaged.
    for (const Json& s : j.value("scrolls", Json::array())) m.scrolls.push_back({s.at("type").get<int>(), s.at("level").get<int>()});
    m.offer = Get<std::vector<int>>(j, "offer", {});
    m.achievements = Get<std::set<int>>(j, "achievements", {});
    m.unevidencedFeatCredit = Get<double>(j, "unevidencedFeatCredit", 0);
    m.unevidencedFeatCreditMs = Get<std::int64_t>(j, "unevidencedFeatCreditMs", 0);
    m.availablePoints = Get<int>(j, "availablePoints", 0);
    m.expPoints = Get<int>(j, "expPoints", 0);
    m.goldPoints = Get<int>(j, "goldPoints", 0);
    m.unrealisedWisdomPoints = Get<int>(j, "unrealisedWisdomPoints", 0);
    m.realisedWisdomPoints = Get<int>(j, "realisedWisdomPoints", 0);
    m.flags = Get<std::set<int>>(j, "flags", {});
    m.bestiaryLevel = Get<int>(j, "bestiaryLevel", 0);
    // The store's steps bring every state to this form; one still in the old one did not read.
    if (j.contains("bestiaryEntries")) throw std::runtime_error("the bestiary is kept in a form no longer read");
    if (const auto stages = j.find("bestiaryStages"); stages != j.end() && !stages->is_null()) {
        for (const auto& [type, stage] : stages->items()) m.bestiaryEntries[std::stoi(type)] = stage.get<int>();
    }
    m.name = Get<std::string>(j, "name", "");
    m.hairName = Get<std::string>(j, "hairName", "");
    m.skinColour = Get<std::string>(j, "skinColour", "");
    m.hairColour = Get<std::string>(j, "hairColour", "");
    m.underwearType = Get<int>(j, "underwearType", 0);
    m.warningsChecked = Get<int>(j, "warningsChecked", 0);
    m.devMessageAccepted = Get<bool>(j, "devMessageAccepted", false);
    m.deletionTokenHash = Get<std::string>(j, "deletionTokenHash", "");
    m.deletionTokenExpiresMs = Get<std::int64_t>(j, "deletionTokenExpiresMs", 0);
    return m;
}

// Gives null for a type the rules do not list, so callers must check before use. The pointer leads
// into META_RULES itself and is not the caller's to free.
const ScrollKind* KindOf(int type) {
    for (const ScrollKind& kind : META_RULES.scrollKinds) {
        if (kind.type == type) return &kind;
    }
    return nullptr;
}

}  // namespace

void RefreshDailyCounts(MetaRow& meta, std::int64_t nowMs) {
    // Whole days since the Unix epoch, so the day turns at midnight UTC: 1700000000000 ms gives
    // day 19675, and the counts fill again at the start of day 19676.
    const std::int64_t day = nowMs / MS_PER_DAY;
    if (day == meta.countsDay) return;
    meta.countsDay = day;
    // The counts are set, not added to, so drops and rewards left over from the day before do not
    // carry over. The waiting times for the next drop and reward stay as they are.
    meta.tokenDropsRemaining = META_RULES.tokenDropsPerDay;
    meta.adRewardsRemaining = META_RULES.adRewardsPerDay;
}

MetaRow LoadMeta(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare("SELECT state FROM player_meta WHERE account_id = ?1");
    read.Bind(1, accountId);
    MetaRow meta;
    if (read.Step()) {
        // Written by this backend only; a state that does not read back is a broken store.
        std::optional<Json> state = ParseJson(read.ColumnText(0));
        if (!state || !state->is_object()) throw SqliteError("a player's progress in the store is damaged");
        try {
            meta = FromJson(*state);
        } catch (const std::exception&) {
            throw SqliteError("a player's progress in the store is damaged");
        }
    } else {
        // The starting tokens go only to an account without a row. Nothing is written here, so
        // until the first SaveMeta each load gives the same starting balance again.
        meta.morvaneTokens = META_RULES.startingMorvaneTokens;
    }
    // This refresh happens in memory alone. A caller that only reads may drop it, since the next
    // load on the same day comes to the same counts.
    RefreshDailyCounts(meta, UnixNowMs());
    return meta;
}

// Replaces the whole state, so a row loaded earlier overwrites whatever was saved in between.
// Load, change and save belong together in one transaction, with one MetaRow in use at a time.
void SaveMeta(SqliteDatabase& store, const std::string& accountId, const MetaRow& meta) {
    store
        .Prepare("INSERT INTO player_meta (account_id, state) VALUES (?1, ?2) "
                 "ON CONFLICT (account_id) DO UPDATE SET state = excluded.state")
        .Bind(1, accountId)
        .Bind(2, JsonText(ToJson(meta)))
        .Step();
}

Json BonusDataJson(const MetaRow& meta) {
    // Each bonusKey in the scroll rules has to appear in this list. A key missing here would be
    // created as null in the sum below, and reading null as a number throws.
    static constexpr const char* KEYS[] = {
        "expPercent", "expFlat", "goldPercent", "goldFlat", "enemyGoldPercent", "bossGoldPercent", "nuggetsPercent",
        "nuggetsFlat", "expRequiredPercent", "shopPricesPercent", "gymCostPercent", "enemyCountReduction",
        "healthBonusPercent", "staminaBonusPercent", "kiBonusPercent", "gearExpPercent", "gearGoldPercent",
        "undiesBonusPercent", "eqSlot1Percent", "eqSlot2Percent", "eqSlot3Percent", "eqSlot4Percent",
        "eqSlot5Percent", "eqSlot6Percent", "eqSlot7Percent", "collectionsBonusPercentage",
        "collectibleChancePercent", "beastmasterUpgradeDivisor", "beastmasterExponentPercent",
        "beastmasterExpPercent", "beastmasterGoldPercent", "beastmasterNuggetsPercent"};
    Json bonus = Json::object();
    for (const char* key : KEYS) bonus[key] = 0.0;
    bonus["enemyCountReduction"] = 0;
    for (const MetaRow::Scroll& scroll : meta.scrolls) {
        if (const ScrollKind* kind = KindOf(scroll.type)) {
            // Scrolls that share a bonus key add up: with 2 per level, one at level 3 and one at
            // level 4 give 6 + 8 = 14. Scrolls of a type not in the rules add nothing.
            bonus[kind->bonusKey] = bonus[kind->bonusKey].get<double>() + kind->amountPerLevel * scroll.level;
        }
    }
    return bonus;
}

namespace {

// An entry's kind of bonus, from its enemy type's number.
BestiaryBonus KindOfEntry(int type) {
    // Multiples of three are tested first, so 6 and 9 are both wisdom; of the others, 7 gives
    // experience and 8 gives gold.
    if (type % 3 == 0) return BestiaryBonus::WISDOM;
    return type % 2 != 0 ? BestiaryBonus::EXP : BestiaryBonus::GOLD;
}

double PositiveOr(const Json& bonusData, const char* key, double fallback) {
    // The threshold is 1, not 0: values of 0, 0.5 and 1 all give the fallback, and a larger one is
    // returned unchanged.
    const double value = bonusData.value(key, 0.0);
    return value > 1 ? value : fallback;
}

}  // namespace

// Only complete entries count, so a stage below the last adds nothing to the bonus. An entry for a
// boss kind counts double.
int BestiaryBonusPercent(const MetaRow& meta, BestiaryBonus kind) {
    int percent = 0;
    for (const auto& [type, stage] : meta.bestiaryEntries) {
        if (stage < META_RULES.maxEntryStage || KindOfEntry(type) != kind) continue;
        percent += META_RULES.completeEntryBonus * (IsBossType(type) ? 2 : 1);
    }
    return percent;
}

int CompleteBestiaryEntries(const MetaRow& meta) {
    int complete = 0;
    for (const auto& [type, stage] : meta.bestiaryEntries) {
        if (stage >= META_RULES.maxEntryStage) ++complete;
    }
    return complete;
}

// The bestiary's percent is scaled by device, scrolls and overcharge before the 1 is added, so
// these strengthen the bonus and not the gain itself. A percent of 20 gives 1.2, and with a scroll
// factor of 3 it gives 1.6. Without a complete entry of the kind the result is 1, whatever the
// device's level.
double BestiaryFactor(const MetaRow& meta, BestiaryBonus kind, const Json& bonusData, bool overcharged) {
    const int percent = BestiaryBonusPercent(meta, kind);
    if (percent == 0) return 1;
    double device = 1;
    if (meta.bestiaryLevel > 0) {
        const double exponent = bonusData.value("beastmasterExponentPercent", 0.0);
        const double step = META_RULES.deviceLevelFactor - 1;
        // The exponent bonus widens the step above 1, not the whole factor. Were the rules' factor
        // 1.1, an exponent of 50 would make the base 1 + 1.5 * 0.1 = 1.15, and a device at level 3
        // would give 1.15 squared, about 1.32. Level 1 gives 1, the same as no device.
        const double base = exponent > 1 ? 1 + (exponent / 100 + 1) * step : META_RULES.deviceLevelFactor;
        device = std::pow(base, meta.bestiaryLevel - 1);
    }
    // Indexed by the value of BestiaryBonus, so the order must stay experience, gold, wisdom; the
    // wisdom kind reads the nuggets key.
    static constexpr const char* SCROLL_KEYS[] = {"beastmasterExpPercent", "beastmasterGoldPercent",
                                                  "beastmasterNuggetsPercent"};
    const double scrolls = PositiveOr(bonusData, SCROLL_KEYS[static_cast<int>(kind)], 1);
    return 1 + percent / 100.0 * device * scrolls * (overcharged ? META_RULES.overchargeFactor : 1);
}

namespace {

// Scrolls start at level 1, so the first upgrade already costs the base times the growth once.
double LevelCost(int fromLevel) {
    return META_RULES.upgradeBaseCost * std::pow(META_RULES.upgradeCostGrowth, fromLevel);
}

double LevelsCost(int level, int levelUps, int maxLevel) {
    // All or nothing: at level 95 of 100, ten levels cost infinity although five would still fit.
    // Infinity marks a step that cannot be bought, and ScrollJson turns it into null.
    if (level + levelUps > maxLevel) return std::numeric_limits<double>::infinity();
    double cost = 0;
    for (int l = level; l < level + levelUps; ++l) cost += LevelCost(l);
    return cost;
}

}  // namespace

// A type the rules do not list is still shown: its amount is 0 and its own level serves as the
// maximum, so every next amount and upgrade cost comes out null.
Json ScrollJson(const MetaRow::Scroll& scroll) {
    const ScrollKind* kind = KindOf(scroll.type);
    const double per = kind ? kind->amountPerLevel : 0;
    const int maxLevel = kind ? kind->maxLevel : scroll.level;
    auto amountAt = [&](int levels) -> Json {
        if (scroll.level + levels > maxLevel) return nullptr;
        return per * (scroll.level + levels);
    };
    auto costOf = [&](int levels) -> Json {
        const double cost = LevelsCost(scroll.level, levels, maxLevel);
        if (std::isinf(cost)) return nullptr;
        return cost;
    };
    double spent = 0;
    // Adds up what the levels gained so far cost: a scroll at level 4 counts the steps from 1, 2
    // and 3. At level 1 the sum is 0, and so is the salvage.
    for (int l = 1; l < scroll.level; ++l) spent += LevelCost(l);
    return {{"id", scroll.type},
            {"level", scroll.level},
            {"maxLevel", maxLevel},
            {"modAmount", per * scroll.level},
            {"nextModAmount", amountAt(1)},
            {"nextModAmountTen", amountAt(10)},
            {"nextModAmountHundred", amountAt(100)},
            {"modType", kind ? kind->bonusKey : ""},
            {"upgradeCost", costOf(1)},
            {"upgradeCostTen", costOf(10)},
            {"upgradeCostHundred", costOf(100)},
            {"salvageNuggets", spent * META_RULES.salvageShare},
            {"op", per < 0 ? 1 : 0}};
}

// The price grows with the number of scrolls held now, not with those ever made, so it falls again
// when the row has fewer scrolls.
double NextReflectionCost(const MetaRow& meta) {
    // Metafestation (Player::Flag BOUGHT_METAFESTATION_ONE to _FOUR): that many aqua scrolls
    // (the enemy-count, health, stamina and ki kinds) do not raise the price.
    static constexpr int METAFESTATION_FLAGS[] = {110, 205, 206, 207};
    static constexpr int AQUA_KINDS[] = {503, 700, 701, 702};
    int level = 0;
    // Each flag held counts for one, whichever of the four it is.
    for (int flag : METAFESTATION_FLAGS) level += meta.flags.count(flag) ? 1 : 0;
    int aqua = 0;
    for (const MetaRow::Scroll& scroll : meta.scrolls) {
        aqua += std::find(std::begin(AQUA_KINDS), std::end(AQUA_KINDS), scroll.type) != std::end(AQUA_KINDS) ? 1 : 0;
    }
    // The smaller number decides, so no more scrolls are exempt than there are aqua ones. Five
    // scrolls, two of them aqua, with three flags leave 5 - 2 = 3 counted; with one flag, 4.
    const int counted = static_cast<int>(meta.scrolls.size()) - std::min(level, aqua);
    return META_RULES.reflectionBaseCost * std::pow(META_RULES.reflectionCostGrowth, static_cast<double>(counted));
}

// The price rises by a fixed step for each slot bought: the first costs the base, the third the
// base plus two steps.
std::int32_t NextSlotCost(const MetaRow& meta) {
    return META_RULES.slotBaseCost + META_RULES.slotCostStep * meta.relicSlotsBought;
}

void AddMetaToRecord(SqliteDatabase& store, const std::string& accountId, Json& p) {
    const MetaRow m = LoadMeta(store, accountId);
    // Empty texts are skipped, so whatever the record already holds under these keys stays. The
    // keys further down are overwritten without a check, with achievements and beastmaster
    // replaced as whole objects.
    if (!m.name.empty()) p["name"] = m.name;
    if (!m.hairName.empty()) p["hairName"] = m.hairName;
    if (!m.skinColour.empty()) p["skinColour"] = m.skinColour;
    if (!m.hairColour.empty()) p["hairColour"] = m.hairColour;
    p["underwearType"] = m.underwearType;
    p["nuggets"] = m.nuggets;
    p["wisdom"] = m.wisdom;
    p["flags"] = m.flags;
    p["relicSlotsBought"] = m.relicSlotsBought;
    p["achievements"] = {{"attained", m.achievements},
                         {"availablePoints", m.availablePoints},
                         {"expPoints", m.expPoints},
                         {"goldPoints", m.goldPoints},
                         {"unrealisedWisdomPoints", m.unrealisedWisdomPoints},
                         {"realisedWisdomPoints", m.realisedWisdomPoints}};
    Json enemies = Json::object();
    for (const auto& [type, stage] : m.bestiaryEntries) enemies[std::to_string(type)] = stage;
    p["beastmaster"] = {{"enemies", enemies},
                        {"level", m.bestiaryLevel},
                        {"expBonus", BestiaryBonusPercent(m, BestiaryBonus::EXP)},
                        {"goldBonus", BestiaryBonusPercent(m, BestiaryBonus::GOLD)},
                        {"wisdomBonus", BestiaryBonusPercent(m, BestiaryBonus::WISDOM)}};
}

}  // namespace platform::local_backend
