// Premium tokens on the server's side: token drops and timed bonus rewards by the day's counts
// and their waits, the catalogs, the "MT" balance and the purchases from the catalogs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {
namespace {

using BadRequest = LocalBackend::BadRequest;

constexpr std::int64_t MS_PER_MINUTE = 60 * 1000;
const std::string MT = "MT";

// Whole minutes left until the time, rounded up; 0 once it has come.
int MinutesUntil(std::int64_t timeMs, std::int64_t nowMs) {
    // Rounding up keeps the answer at 1 or more until the time has really come: 61,000 ms left
    // gives 2 minutes, 60,000 gives 1 and a single millisecond also gives 1.
    if (timeMs <= nowMs) return 0;
    return static_cast<int>((timeMs - nowMs + MS_PER_MINUTE - 1) / MS_PER_MINUTE);
}

// A timed bonus reward's buff, by the player record's end-time key.
struct TimedReward {
    const char* reward;
    const char* endTimeKey;
    // A pointer to a member, so each row names the rule that holds its length and ReceiveAdReward
    // can handle all of them with one piece of code.
    double MetaRules::*seconds;
};
constexpr std::array<TimedReward, 3> TIMED_REWARDS = {{
    {"XP_UP", "xpUpEndTime", &MetaRules::adBonusSeconds},
    {"STAMINA_TIME", "staminaPillsEndTime", &MetaRules::adBonusSeconds},
    {"NEURO_PILL_TIME", "neuroPillsEndTime", &MetaRules::neuroPillAdBonusSeconds},
}};

// Null means that this catalog does not hold the item; the same item id in another catalog does
// not count. The pointer leads into the rules' own table, so the caller does not own it.
const CatalogEntry* FindEntry(const std::string& catalogVersion, const std::string& itemId) {
    for (const CatalogEntry& entry : META_RULES.catalog) {
        if (catalogVersion == entry.catalogVersion && itemId == entry.itemId) return &entry;
    }
    return nullptr;
}

// The unlisted items' effects. Each checks what it acts on first; a refusal charges nothing.
constexpr std::array<const char*, 4> UPGRADE_ITEMS = {"upgrade_military", "upgrade_elite", "upgrade_royal", "upgrade_augment"};

// Does not return. UpgradeItem relies on that: the lines after a refusal use the id as if it were
// good.
[[noreturn]] void Refuse(BackendError::Code code, const std::string& message) { Fail(400, "Bad Request", code, message); }

// The shop's stock goes now: the next look at the shop lays out a new one.
void Restock(SqliteDatabase& store, const std::string& accountId) {
    GrowthRow growth = LoadGrowth(store, accountId);
    Json& shop = growth.hidden["shop"];
    // Without a shop on the record there is no stock to expire, so nothing is set. The shop is a
    // reference into the growth row and has to be changed before that row is saved.
    if (shop.is_object()) shop["restockAtMs"] = 0;
    SaveGrowth(store, accountId, growth);
}

// One more of a consumable (a Consumable::Type member name) on the player's record.
void AddConsumable(GrowthRow& growth, const std::string& type) {
    // Changes only the row in memory; the caller saves it. That lets a bundle add several
    // consumables with a single write.
    Json& stacks = growth.record["consumables"];
    // A record that has no consumables yet, or something other than a list there, starts with an
    // empty list.
    if (!stacks.is_array()) stacks = Json::array();
    for (Json& stack : stacks) {
        if (stack.value("type", std::string()) != type) continue;
        // A stack without a quantity counts as 0, so it becomes 1. Adding to the stack and
        // returning keeps one stack for each type.
        stack["quantity"] = stack.value("quantity", 0) + 1;
        return;
    }
    stacks.push_back({{"type", type}, {"goldCost", 0.0}, {"quantity", 1}});
}

// The store's consumables go onto the player's record too, so the next reply that carries the
// player's consumables keeps what was bought on the device; a bundle brings its gold and
// consumables, the collection boost its timer.
void GiveStoreItem(SqliteDatabase& store, const std::string& accountId, const std::string& itemId) {
    // Pairs the catalog's item ids with the type names used on the player's record; a consumable
    // missing here would be sold without being added to the record.
    static constexpr std::array<std::pair<const char*, const char*>, 6> CONSUMABLES = {{
        {"magicbean", "BEAN"},
        {"staminapills", "STAMINA_PILLS"},
        {"exppills", "EXP_PILLS"},
        {"autotapper", "AUTO_TAPPER"},
        {"neuropills", "NEURO_PILLS"},
        {"soulorb", "SOUL_ORB"},
    }};
    // One growth row is loaded here, changed by whichever parts below apply, and saved once at the
    // end. A helper that saved growth itself in between would have its change overwritten.
    GrowthRow growth = LoadGrowth(store, accountId);
    const auto consumable = std::find_if(CONSUMABLES.begin(), CONSUMABLES.end(),
                                         [&](const auto& entry) { return itemId == entry.first; });
    if (consumable != CONSUMABLES.end()) AddConsumable(growth, consumable->second);
    if (itemId == "collection_boost") {
        const double now = static_cast<double>(UnixNowMs());
        // Starts from the later of now and the running end, so a second boost adds to the first:
        // with 10 minutes left, a boost of an hour ends in 70 minutes. The rule is in seconds, the
        // record in milliseconds.
        growth.record["collectionBoostEndTime"] = std::max(growth.record.value("collectionBoostEndTime", 0.0), now) +
                                                  PROGRESS_RULES.collectionBoostSeconds * 1000;
    }
    for (const MetaRules::Bundle& bundle : META_RULES.bundles) {
        if (itemId != bundle.itemId) continue;
        for (const char* each : bundle.consumables) {
            // A bundle may fill fewer places than its list has; the empty ones are null.
            if (each) AddConsumable(growth, each);
        }
        const ProgressRow progress = LoadProgress(store, accountId);
        const double stageGold =
            StageRecordJson(progress.currentZone, progress.currentArea, progress.currentStage).at("goldLevel").get<double>();
        PlayerRow player = LoadPlayer(store, accountId);
        // The larger of a fixed sum and a sum that grows with the player's stage: a fixed 1,000
        // against 50 gold a kill for 100 kills gives 5,000. In the dream a kill is worth 0, so the
        // fixed sum applies.
        player.gold += std::max(bundle.gold, stageGold * bundle.goldInStageKills);
        SavePlayer(store, accountId, player);
    }
    SaveGrowth(store, accountId, growth);
}

// The item named by the tag goes one step up, from the quality the item bought is for.
void UpgradeItem(SqliteDatabase& store, const std::string& accountId, std::size_t upgrade,
                 const std::map<std::string, std::string>& tags) {
    const auto tag = tags.find(META_RULES.upgradeItemTag);
    std::int64_t id = 0;
    // std::stoll throws on text that is no number or is too large, and that is turned into id 0.
    // It also stops quietly at the first odd character, so the used length is compared to refuse a
    // tag such as 12abc.
    try {
        std::size_t used = 0;
        id = tag == tags.end() ? 0 : std::stoll(tag->second, &used);
        if (tag != tags.end() && used != tag->second.size()) id = 0;
    } catch (const std::exception&) {
        id = 0;
    }
    // A missing tag, a malformed one, zero and negative numbers all arrive here as an id that is
    // not positive, and get the same answer.
    if (id <= 0) Refuse(BackendError::Code::INVALID_PARAMETERS, std::string("an upgrade names its item in ") + META_RULES.upgradeItemTag);
    for (const ItemRow& item : LoadItems(store, accountId)) {
        if (item.id != id) continue;
        const int step = ItemQualityStep(item.record);
        // The upgrade's place in UPGRADE_ITEMS is the quality step the item must have now:
        // upgrade_military is entry 0 and takes an item of step 0. The last entry raises the
        // augment level instead of leading to a further quality, so it also needs that level to be
        // below its maximum.
        const bool fits = upgrade + 1 < UPGRADE_ITEMS.size()
                              ? step == static_cast<int>(upgrade)
                              : step == static_cast<int>(upgrade) &&
                                    item.record.value("royalAugmentLevel", 0) < META_RULES.maxRoyalAugmentLevel;
        if (!fits) Refuse(BackendError::Code::INVALID_PARAMETERS, std::string(UPGRADE_ITEMS[upgrade]) + " does not fit item " + tag->second);
        UpdateItem(store, accountId, id, RaisedItem(item.record));
        return;
    }
    // Reached when none of the items loaded for this account has the id, so an id that belongs to
    // another player ends here too.
    Refuse(BackendError::Code::ITEM_NOT_FOUND, "item " + tag->second + " is not owned");
}

// The achievement points spent go back to be spent again.
void RespecPoints(MetaRow& meta) {
    // The sum must be taken before the four are cleared: 2, 3, 0 and 1 points spent bring 6 back.
    // Only the row in memory changes; PurchaseItem saves it.
    meta.availablePoints += meta.expPoints + meta.goldPoints + meta.unrealisedWisdomPoints + meta.realisedWisdomPoints;
    meta.expPoints = meta.goldPoints = meta.unrealisedWisdomPoints = meta.realisedWisdomPoints = 0;
}

// A catalog exists only through its entries: a name that none of them carries is unknown, not
// empty.
bool IsCatalog(const std::string& catalogVersion) {
    return std::any_of(META_RULES.catalog.begin(), META_RULES.catalog.end(),
                       [&](const CatalogEntry& entry) { return catalogVersion == entry.catalogVersion; });
}

}  // namespace

double GoldAdRewardAmount(SqliteDatabase& store, const std::string& accountId) {
    const ProgressRow progress = LoadProgress(store, accountId);
    const Json stage = StageRecordJson(progress.currentZone, progress.currentArea, progress.currentStage);
    // One kill's gold times the regular number of enemies, even on the opening stage, which has a
    // count of its own. The stage comes from the saved progress, so a caller that has just moved
    // the player must save first.
    return stage.at("goldLevel").get<double>() * WORLD_RULES.enemiesPerStage;
}

// A drop collected while none is due gives nothing, and the reply's figures put the client right.
Json CollectMorvaneTokens(LocalBackend::FunctionContext& context) {
    const std::int64_t now = UnixNowMs();
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    int given = 0;
    // A drop is given whole or not at all: with a limit of 100, 98 tokens held and 5 to a drop,
    // nothing is given. No drop is then used up and no new wait begins.
    if (meta.tokenDropsRemaining > 0 && now >= meta.nextDropAllowedMs &&
        meta.morvaneTokens + META_RULES.tokensPerDrop <= META_RULES.maxMorvaneTokens) {
        given = META_RULES.tokensPerDrop;
        meta.morvaneTokens += given;
        meta.tokenDropsRemaining -= 1;
        meta.nextDropAllowedMs = now + META_RULES.minutesBetweenDrops * MS_PER_MINUTE;
    }
    SaveMeta(context.store(), context.accountId(), meta);
    return {{"tokensGiven", given},
            {"morvaneTokens", meta.morvaneTokens},
            {"morvaneTokenDropsRemaining", meta.tokenDropsRemaining},
            {"minutesBeforeDropAllowed", MinutesUntil(meta.nextDropAllowedMs, now)}};
}

Json ReceiveAdReward(LocalBackend::FunctionContext& context) {
    const std::string reward = context.TextParameter("reward", 32);
    const TimedReward* timed = nullptr;
    // Stays null for the rewards that are not timed. Those are listed by name in the check below,
    // so a new untimed reward has to be added there as well.
    for (const TimedReward& t : TIMED_REWARDS) {
        if (reward == t.reward) timed = &t;
    }
    if (!timed && reward != "MT" && reward != "GOLD" && reward != "REFILL") {
        throw BadRequest("ReceiveAdReward: no reward is named " + reward);
    }
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = UnixNowMs();
    MetaRow meta = LoadMeta(store, account);
    PlayerRow player = LoadPlayer(store, account);
    // One reward per offer window; the day's count limits the token rewards alone (the game
    // offers gold in their place once they are gone).
    const bool tokens = reward == "MT";
    // The wait applies to every reward, the day's count and the token limit to tokens alone. A
    // refusal here is an ordinary reply with success false and the current figures, not an error.
    const bool success = now >= meta.nextAdRewardMs &&
                         (!tokens || (meta.adRewardsRemaining > 0 &&
                                      meta.morvaneTokens + META_RULES.tokensPerAdReward <= META_RULES.maxMorvaneTokens));
    int tokensGiven = 0;
    double goldGiven = 0;
    double secondsLeft = 0;
    if (success) {
        if (tokens) meta.adRewardsRemaining -= 1;
        // One wait is shared by all rewards, so taking gold also holds back tokens and buffs. It
        // starts only when a reward was granted.
        meta.nextAdRewardMs = now + META_RULES.minutesBetweenAdRewards * MS_PER_MINUTE;
        // REFILL matches none of these branches: it starts the wait and is answered with success,
        // but no tokens, gold or buff time are recorded for it.
        if (reward == "MT") {
            tokensGiven = META_RULES.tokensPerAdReward;
            meta.morvaneTokens += tokensGiven;
        } else if (reward == "GOLD") {
            goldGiven = GoldAdRewardAmount(store, account);
            player.gold += goldGiven;
            SavePlayer(store, account, player);
        } else if (timed) {
            // A buff still running is lengthened, not restarted.
            GrowthRow growth = LoadGrowth(store, account);
            // With 5 minutes left and a buff of 10, the new end is 15 minutes from now, and
            // secondsLeft reports 900. The key may be missing on a record that never had the buff;
            // it then counts as 0 and the buff starts now.
            const double end = std::max(growth.record.value(timed->endTimeKey, 0.0), static_cast<double>(now)) +
                               META_RULES.*(timed->seconds) * 1000;
            growth.record[timed->endTimeKey] = end;
            SaveGrowth(store, account, growth);
            secondsLeft = (end - static_cast<double>(now)) / 1000;
        }
    }
    SaveMeta(store, account, meta);
    return {{"success", success},
            {"tokensGiven", tokensGiven},
            {"morvaneTokens", meta.morvaneTokens},
            {"morvaneTokenAdRewardsRemaining", meta.adRewardsRemaining},
            {"minutesBeforeNextAdReward", MinutesUntil(meta.nextAdRewardMs, now)},
            {"goldGiven", goldGiven},
            {"totalGold", player.gold},
            {"relevantBonusSecondsRemaining", secondsLeft}};
}

CatalogResult CatalogItems(const std::string& catalogVersion) {
    // An unknown name is refused, so the caller can tell a mistyped catalog from one with nothing
    // to sell.
    if (!IsCatalog(catalogVersion)) {
        Fail(400, "Bad Request", BackendError::Code::INVALID_PARAMETERS, "no catalog is named " + catalogVersion);
    }
    CatalogResult result;
    for (const CatalogEntry& entry : META_RULES.catalog) {
        if (catalogVersion != entry.catalogVersion) continue;
        result.catalog.push_back({entry.itemId, entry.displayName, {{MT, entry.mtPrice}}, entry.customData, entry.description});
    }
    return result;
}

UserInventoryResult Inventory(SqliteDatabase& store, const std::string& accountId) {
    const MetaRow meta = LoadMeta(store, accountId);
    UserInventoryResult result;
    // The balance is held to its range before it is narrowed to 32 bits; a larger figure would
    // otherwise come out as a different number.
    result.virtualCurrency[MT] = static_cast<std::int32_t>(std::clamp<std::int64_t>(meta.morvaneTokens, 0, META_RULES.maxMorvaneTokens));
    return result;
}

// Checks the request against the catalog first, then does the charge, the item's effect and the
// purchase record in one transaction. The effect may still refuse, and Commit is reached only when
// all of it has gone through.
PurchaseItemResult PurchaseItem(SqliteDatabase& store, const std::string& accountId, const PurchaseItemRequest& request) {
    auto refuse = [](BackendError::Code code, const std::string& message) {
        Fail(400, "Bad Request", code, message);
    };
    if (request.virtualCurrency != MT) refuse(BackendError::Code::INVALID_PARAMETERS, "items are priced in " + MT + " only");
    if (request.customTags.size() > META_RULES.maxCustomTags) refuse(BackendError::Code::INVALID_PARAMETERS, "too many custom tags");
    // The tags are stored with the purchase further down, so their number and length are limited
    // before anything is written. An empty key is refused with the same message.
    for (const auto& [key, value] : request.customTags) {
        if (key.empty() || key.size() > META_RULES.maxCustomTagLength || value.size() > META_RULES.maxCustomTagLength) {
            refuse(BackendError::Code::INVALID_PARAMETERS, "a custom tag is too long");
        }
    }
    const CatalogEntry* entry = FindEntry(request.catalogVersion, request.itemId);
    // The entry is used on the next line, which depends on refuse not returning.
    if (!entry) refuse(BackendError::Code::ITEM_NOT_FOUND, "no item " + request.itemId + " in catalog " + request.catalogVersion);
    // The sign is tested first because the cast would turn -1 into 4294967295. The price sent must
    // equal the catalog's, so a client with an outdated price is refused and not charged a
    // different sum.
    if (request.price < 0 || static_cast<std::uint32_t>(request.price) != entry->mtPrice) {
        refuse(BackendError::Code::WRONG_PRICE, request.itemId + " costs " + std::to_string(entry->mtPrice) + " " + MT);
    }
    SqliteTransaction transaction(store);
    // Loaded inside the transaction, so the balance checked is the one the price is taken from.
    MetaRow meta = LoadMeta(store, accountId);
    if (meta.morvaneTokens < request.price) refuse(BackendError::Code::INSUFFICIENT_FUNDS, "not enough " + MT);
    // The charge is only in memory until SaveMeta below. An effect that changes the meta row must
    // work on this same object, as RespecPoints does; if it saved a row of its own, that save
    // would be overwritten.
    meta.morvaneTokens -= request.price;
    const std::string item = request.itemId;
    if (request.catalogVersion == "Unlisted") {
        const auto upgrade = std::find(UPGRADE_ITEMS.begin(), UPGRADE_ITEMS.end(), item);
        if (item == "restock_shop") {
            Restock(store, accountId);
        } else if (upgrade != UPGRADE_ITEMS.end()) {
            UpgradeItem(store, accountId, static_cast<std::size_t>(upgrade - UPGRADE_ITEMS.begin()), request.customTags);
        } else if (item == "respec_ap") {
            // Must run before the points are given back. Kills not yet reported may have been made
            // under the old points' gold bonus, and StageProgress widens its ceiling by the limits
            // kept on the progress row.
            KeepGoldLimitsForReport(store, accountId);
            RespecPoints(meta);
        }
    } else {
        GiveStoreItem(store, accountId, item);
    }
    SaveMeta(store, accountId, meta);
    Json tags = Json::object();
    for (const auto& [key, value] : request.customTags) tags[key] = value;
    store
        .Prepare("INSERT INTO mt_purchases (account_id, item_id, catalog, price, tags, time_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, accountId)
        .Bind(2, request.itemId)
        .Bind(3, request.catalogVersion)
        .Bind(4, static_cast<std::int64_t>(request.price))
        .Bind(5, JsonText(tags))
        .Bind(6, UnixNowMs())
        .Step();
    // Last of all, after the purchase record: a purchase that fails anywhere above does not get
    // this far.
    transaction.Commit();
    return {{request.itemId}};
}

}  // namespace platform::local_backend
