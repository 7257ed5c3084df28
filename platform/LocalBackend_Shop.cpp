// The stage shop on the server's side: a stock laid out per player that lasts until its restock
// time, purchases for gold (each item once, consumables up to a count per stock, each kind of
// skill book once per stock, the one collectible once), the use of a consumable (its effect kept
// as an end time) and the secret collectibles of the hub, each counted once.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

namespace {

using BadRequest = LocalBackend::BadRequest;

// A consumable is known by its place in this list. END_TIME_KEYS, the rules' prices and durations,
// the stock's counts and the constants below use the same order, so a new or moved entry must be
// changed in all of them.
constexpr std::array<const char*, 6> CONSUMABLE_NAMES = {"BEAN",         "STAMINA_PILLS", "EXP_PILLS",
                                                         "AUTO_TAPPER",  "NEURO_PILLS",   "SOUL_ORB"};
// The record's end-time key of each consumable's buff (the auto-tapper's is kept apart).
constexpr std::array<const char*, 6> END_TIME_KEYS = {nullptr, "staminaPillsEndTime", "xpUpEndTime", nullptr,
                                                      "neuroPillsEndTime", "soulOrbEndTime"};
constexpr int BEAN = 0;
constexpr int STAMINA_PILLS = 1;
constexpr int AUTO_TAPPER = 3;
constexpr int SOUL_ORB = 5;
// A shop item's id: the stock's number times this, plus its place.
constexpr std::int64_t SHOP_ID_STRIDE = 1000;

// Turns the client's name into the shared index and throws on an unknown one. Callers run it
// before they load anything, so a bad name leaves the store untouched.
int ConsumableIndex(const FunctionParameters& params, std::string_view key) {
    const std::string name = params.TextParameter(key, 32);
    for (std::size_t i = 0; i < CONSUMABLE_NAMES.size(); ++i) {
        if (name == CONSUMABLE_NAMES[i]) return static_cast<int>(i);
    }
    throw BadRequest(params.functionName() + ": " + std::string(key) + " names no consumable");
}

// Rounds to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
double Round2(double value) { return std::round(value * 100) / 100; }

// The price grows with the books of that kind already bought: the base price for the first, base
// times growth cubed for the fourth. A meditation keeps those counts, so the price does not fall
// back with a new run.
double BookCost(bool isExp, int owned) {
    return (isExp ? PROGRESS_RULES.expBookBaseCost : PROGRESS_RULES.wisBookBaseCost) *
           std::pow(PROGRESS_RULES.bookCostGrowth, owned);
}

// The slots bought are worked out from the current number, not stored. With 3 starting slots, a
// player with 5 would pay the base price times growth squared. When a meditation takes the slots
// back, the price returns to the base too.
double NextSlotCost(int maxEquipped) {
    const int bought = std::max(0, maxEquipped - RULES.startingEquipmentSlots);
    return RULES.slotBaseCost * std::pow(RULES.slotCostGrowth, bought);
}

// Gives the counts of one set for writing. A set not seen before first gets a zero for each of its
// pieces, so callers can index it directly.
Json& SetCounts(Json& record, int type) {
    Json& sets = record["collections"]["collectibles"];
    const std::string key = std::to_string(type);
    if (!sets.contains(key)) sets[key] = Json(std::vector<int>(static_cast<std::size_t>(PROGRESS_RULES.piecesPerSet), 0));
    return sets[key];
}

// Reads without creating anything: a missing set, a value that is no array or an array too short
// counts as 0. The record must already hold collections and collectibles, since a read through a
// const Json cannot add them.
int CollectibleCount(const Json& record, int type, int index) {
    const Json& sets = record["collections"]["collectibles"];
    const auto set = sets.find(std::to_string(type));
    if (set == sets.end() || !set->is_array() || set->size() <= static_cast<std::size_t>(index)) return 0;
    return (*set)[static_cast<std::size_t>(index)].get<int>();
}

// The stock in force now: a new one once the old one's time is up.
Json& CurrentShop(GrowthRow& progress, std::int64_t now) {
    // The result is a reference into progress.hidden, so callers change the stock in place and
    // store it with their Save. It stays usable only while hidden gains no new key.
    Json& shop = progress.hidden["shop"];
    if (shop.is_object() && shop.value("restockAtMs", std::int64_t{0}) > now) return shop;
    // Numbers start at 1 and go up by one per restock. Item 2 of stock 7 has the id 7002, so an id
    // from the stock before matches nothing in the new one.
    const std::int64_t number = shop.is_object() ? shop.value("stockNumber", std::int64_t{0}) + 1 : 1;
    const int level = progress.record.value("level", RULES.startingLevel);
    // Level 1 pays the base price, and each further level multiplies it by the growth. The price
    // is fixed when the stock is laid out; a level gained later shows at the next restock.
    const double price = std::round(PROGRESS_RULES.shopItemBaseCost * std::pow(PROGRESS_RULES.shopItemCostGrowth, level - 1));
    Json items = Json::array();
    for (int i = 0; i < PROGRESS_RULES.shopItemCount; ++i) {
        // The types rotate by one per stock. With 5 types, stock 7 starts at type 2 (7 modulo 5)
        // and goes on with 3 and 4, and stock 8 starts at type 3.
        const std::size_t typeIndex = static_cast<std::size_t>(number + i) % PROGRESS_RULES.shopItemTypes.size();
        items.push_back({{"id", number * SHOP_ID_STRIDE + i},
                         {"et", PROGRESS_RULES.shopItemTypes[typeIndex]},
                         {"goldCost", price},
                         {"colour", "200-200-200-255"},
                         {"tier", level},
                         {"basedOnEnemyGold", price},
                         {"quality", "basic"},
                         {"royalAugmentLevel", 0},
                         {"flatExp", Round2(price * PROGRESS_RULES.shopItemFlatExpPerGold)},
                         {"flatGold", Round2(price * PROGRESS_RULES.shopItemFlatGoldPerGold)}});
    }
    Json collectible = nullptr;
    for (int set : PROGRESS_RULES.shopCollectibleSets) {
        // Picks the first piece the player lacks, in the rules' order of sets: counts of 1, 0, 0
        // give index 1. The value stays null when no listed set lacks a piece, and the shop then
        // offers none.
        for (int index = 0; index < PROGRESS_RULES.piecesPerSet && collectible.is_null(); ++index) {
            if (CollectibleCount(progress.record, set, index) == 0) {
                collectible = {{"id", set}, {"index", index}, {"goldCost", PROGRESS_RULES.collectibleCost}};
            }
        }
        if (!collectible.is_null()) break;
    }
    // The whole stock is replaced, so the sold ids, the counts and the sold marks start over with
    // it. The zeros in counts must match CONSUMABLE_NAMES in number.
    shop = {{"stockNumber", number},
            {"restockAtMs", now + std::int64_t{PROGRESS_RULES.shopRestockSeconds} * 1000},
            {"items", std::move(items)},
            {"soldIds", Json::array()},
            {"counts", Json::array({0, 0, 0, 0, 0, 0})},
            {"collectible", std::move(collectible)},
            {"collectibleSold", false},
            {"booksSold", {{"exp", false}, {"wis", false}}}};
    return shop;
}

// The shop as the client reads it.
Json ShopJson(const GrowthRow& progress, const PlayerRow& player, const Json& shop, std::int64_t now,
              bool withSecondsUntilRestock) {
    Json consumables = Json::array();
    Json counts = Json::object();
    for (std::size_t i = 0; i < CONSUMABLE_NAMES.size(); ++i) {
        const int bought = shop["counts"][i].get<int>();
        consumables.push_back({{"type", CONSUMABLE_NAMES[i]},
                               {"goldCost", PROGRESS_RULES.consumablePrices[i]},
                               {"quantity", std::max(PROGRESS_RULES.consumablesPerStock - bought, 0)}});
        counts[CONSUMABLE_NAMES[i]] = bought;
    }
    Json s = Json::object();
    s["stageName"] = PROGRESS_RULES.shopStageName;
    s["nextRestockTime"] = shop["restockAtMs"];
    s["items"] = shop["items"];
    s["soldIds"] = shop["soldIds"];
    s["consumables"] = std::move(consumables);
    s["nextEquipmentSlotUnlockCost"] = NextSlotCost(player.maxEquipped);
    s["expBookCost"] = BookCost(true, progress.record.value("expBooksBought", 0));
    s["wisBookCost"] = BookCost(false, progress.record.value("wisBooksBought", 0));
    if (withSecondsUntilRestock) {
        const std::int64_t left = std::max<std::int64_t>(shop["restockAtMs"].get<std::int64_t>() - now, 0);
        // Rounded up, so the client does not come back too early: 1500 ms left gives 2 seconds, 1
        // ms gives 1, and 0 stays 0.
        s["secondsUntilRestock"] = static_cast<int>((left + 999) / 1000);
    }
    // The key is left out once the piece is sold or when there was none to offer.
    if (!shop["collectible"].is_null() && !shop.value("collectibleSold", false)) s["collectible"] = shop["collectible"];
    s["consumablePurchaseCounts"] = std::move(counts);
    return s;
}

// Returns null when the player has no stack of this kind. The pointer leads into the record's
// array and must not be used after a stack is added or erased.
Json* Stack(Json& record, int type) {
    for (Json& stack : record["consumables"]) {
        if (stack["type"] == CONSUMABLE_NAMES[static_cast<std::size_t>(type)]) return &stack;
    }
    return nullptr;
}

// The store's read and write around one shop function.
struct ShopCall {
    // Loads both rows once and takes one time for the whole call, so the restock check and the end
    // times agree. Members are initialised in the order they are declared below, so store and
    // account must stay ahead of progress and player.
    explicit ShopCall(LocalBackend::FunctionContext& context)
        : context(context), store(context.store()), account(context.accountId()), now(ServerNowMs()),
          progress(LoadGrowth(store, account)), player(LoadPlayer(store, account)) {}
    // Changes to progress and player exist only in memory until this runs. Replies built by
    // PlayerRecordJson or RankOf read the store, so they must come after it.
    void Save() {
        SaveGrowth(store, account, progress);
        SavePlayer(store, account, player);
    }
    LocalBackend::FunctionContext& context;
    SqliteDatabase& store;
    const std::string& account;
    std::int64_t now;
    GrowthRow progress;
    PlayerRow player;
};

}  // namespace

Json GetShop(LocalBackend::FunctionContext& context) {
    ShopCall call(context);
    Json& shop = CurrentShop(call.progress, call.now);
    // Saved even though nothing was bought, because CurrentShop may have laid out a new stock.
    // Unsaved, it would be laid out again on the next call with a later restock time.
    call.Save();
    return ShopJson(call.progress, call.player, shop, call.now, true);
}

Json BuyConsumableFromShop(LocalBackend::FunctionContext& context) {
    const int type = ConsumableIndex(context, "itemType");
    ShopCall call(context);
    Json& shop = CurrentShop(call.progress, call.now);
    const auto index = static_cast<std::size_t>(type);
    const double price = PROGRESS_RULES.consumablePrices[index];
    // A used-up limit or too little gold is an ordinary answer with success false, not an
    // exception, and the client still gets the current shop.
    const bool success = shop["counts"][index].get<int>() < PROGRESS_RULES.consumablesPerStock && call.player.gold >= price;
    if (success) {
        call.player.gold -= price;
        shop["counts"][index] = shop["counts"][index].get<int>() + 1;
        // A kind the player already holds grows its stack by one; otherwise a new stack is added.
        // This keeps one stack per kind, which Stack relies on when it returns the first match.
        if (Json* stack = Stack(call.progress.record, type)) {
            (*stack)["quantity"] = (*stack)["quantity"].get<int>() + 1;
        } else {
            call.progress.record["consumables"].push_back(
                {{"type", CONSUMABLE_NAMES[index]}, {"goldCost", price}, {"quantity", 1}});
        }
    }
    call.Save();
    return {{"success", success},
            {"playerData", PlayerRecordJson(call.store, call.account)},
            {"shopData", ShopJson(call.progress, call.player, shop, call.now, false)}};
}

Json BuyItemFromShop(LocalBackend::FunctionContext& context) {
    const std::int64_t id = context.IntParameter("itemId", 0, std::numeric_limits<std::int64_t>::max());
    ShopCall call(context);
    Json& shop = CurrentShop(call.progress, call.now);
    const Json* item = nullptr;
    for (const Json& offered : shop["items"]) {
        // The client sends just an id; the price and the item's values come from the stored stock.
        // An id from an earlier stock leaves item null, and the purchase fails.
        if (offered["id"].get<std::int64_t>() == id) item = &offered;
    }
    const Json& sold = shop["soldIds"];
    const bool alreadySold = std::find(sold.begin(), sold.end(), Json(id)) != sold.end();
    // The null check has to come first, since the price is read through item.
    const bool success = item && !alreadySold && call.player.gold >= (*item)["goldCost"].get<double>();
    if (success) {
        call.player.gold -= (*item)["goldCost"].get<double>();
        IssueItem(call.store, call.account, *item);
        shop["soldIds"].push_back(id);
    }
    call.Save();
    return {{"success", success}, {"playerData", PlayerRecordJson(call.store, call.account)}};
}

Json BuySkillBook(LocalBackend::FunctionContext& context) {
    const bool isExp = context.BoolParameter("isExp");
    ShopCall call(context);
    Json& shop = CurrentShop(call.progress, call.now);
    Json& r = call.progress.record;
    const char* ownedKey = isExp ? "expBooksBought" : "wisBooksBought";
    const int owned = r.value(ownedKey, 0);
    const double cost = BookCost(isExp, owned);
    // Two separate records: this mark closes the kind until the next restock, while the owned
    // count sets the price.
    Json& soldThisStock = shop["booksSold"][isExp ? "exp" : "wis"];
    const bool success = !soldThisStock.get<bool>() && call.player.gold >= cost;
    if (success) {
        call.player.gold -= cost;
        soldThisStock = true;
        r[ownedKey] = owned + 1;
        if (isExp) {
            // The book is worth a share of the current level's requirement: at 200 required and a
            // share of 0.5 it would grant 100.
            GrantExp(r, r.value("expRequired", RULES.startingExpRequired) * PROGRESS_RULES.expBookShareOfLevel);
        } else {
            r["wisdom"] = r.value("wisdom", 0.0) + PROGRESS_RULES.wisBookWisdom;
        }
    }
    call.Save();
    return {{"success", success},
            {"gold", call.player.gold},
            {"owned", r.value(ownedKey, 0)},
            {"nextExpBookCost", BookCost(true, r.value("expBooksBought", 0))},
            {"nextWisBookCost", BookCost(false, r.value("wisBooksBought", 0))}};
}

Json BuyCollectible(LocalBackend::FunctionContext& context) {
    ShopCall call(context);
    Json& shop = CurrentShop(call.progress, call.now);
    const Json& offered = shop["collectible"];
    // The null test guards the price lookup after it, because a stock without a collectible holds
    // null here.
    const bool success = !offered.is_null() && !shop.value("collectibleSold", false) &&
                         call.player.gold >= offered["goldCost"].get<double>();
    if (success) {
        call.player.gold -= offered["goldCost"].get<double>();
        Json& counts = SetCounts(call.progress.record, offered["id"].get<int>());
        const auto index = offered["index"].get<std::size_t>();
        counts[index] = counts[index].get<int>() + 1;
        Json& collections = call.progress.record["collections"];
        collections["purchased"] = collections.value("purchased", 0) + 1;
        // The stock offers no second piece after this one. The next restock looks for the first
        // missing piece again and passes over the one just counted.
        shop["collectibleSold"] = true;
    }
    call.Save();
    return {{"success", success}, {"gold", call.player.gold}};
}

Json UseConsumable(LocalBackend::FunctionContext& context) {
    const int type = ConsumableIndex(context, "itemType");
    const double health = context.NumberParameter("currentHealthPercentage", 0, 100);
    const bool fightingBoss = context.BoolParameter("isFightingBoss");
    ShopCall call(context);
    Json& r = call.progress.record;
    Json* stack = Stack(r, type);
    bool success = stack && (*stack)["quantity"].get<int>() > 0;
    // A bean is refused at full health, and against a boss unless the rules allow it. The health
    // is the client's own figure; here it decides just whether the bean is used up.
    if (success && type == BEAN) success = health < 100 && (!fightingBoss || PROGRESS_RULES.beansAgainstBoss);
    double secondsLeft = 0;
    if (success) {
        (*stack)["quantity"] = (*stack)["quantity"].get<int>() - 1;
        if ((*stack)["quantity"].get<int>() == 0) {
            // The copy is needed: std::remove shifts elements while it compares, so a reference
            // into the same array could change under it. After the erase, stack must not be used
            // again.
            const Json empty = *stack;
            Json& stacks = r["consumables"];
            stacks.erase(std::remove(stacks.begin(), stacks.end(), empty), stacks.end());
        }
        const auto index = static_cast<std::size_t>(type);
        const double seconds = PROGRESS_RULES.consumableSeconds[index];
        if (seconds > 0) {
            // A buff still running is lengthened, not restarted.
            const char* key = END_TIME_KEYS[index];
            const double end = key ? r.value(key, 0.0)
                                   : static_cast<double>(call.progress.hidden.value("autoTapperEndMs", std::int64_t{0}));
            // With now at 10000 and an end at 25000, 30 more seconds give 55000, so 45 seconds are
            // left. An end already past, such as 4000, counts from now instead and gives 40000.
            const double newEnd = std::max(end, static_cast<double>(call.now)) + seconds * 1000;
            if (key) {
                r[key] = newEnd;
            } else if (type == AUTO_TAPPER) {
                // The auto-tapper's end time lives in hidden rather than in the record, and a
                // meditation carries it over to the new run.
                call.progress.hidden["autoTapperEndMs"] = static_cast<std::int64_t>(newEnd);
            }
            secondsLeft = (newEnd - static_cast<double>(call.now)) / 1000;
        }
        if (type == SOUL_ORB) AddToCounter(call.store, call.account, SOUL_ORBS_COUNTER, 1);
        if (type == STAMINA_PILLS) AddToCounter(call.store, call.account, STAMINA_PILLS_COUNTER, 1);
        if (type == SOUL_ORB) {
            // A soul orb adds a level to the second track, as a shadowboxing report does: at level
            // 12, a bonus going from 2 to 3 asks for the data of level 15.
            Json& revivance = r["revivance"];
            revivance["bonus"] = revivance.value("bonus", 0) + 1;
            revivance["meta"] = LevelMetaJson(r.value("level", RULES.startingLevel) + revivance["bonus"].get<int>());
            const double power = r.value("basePowerLevel", RULES.startingBasePower);
            revivance["last"] = power;
            // last keeps the power from before the raise. With a power of 200 and a share of 0.05,
            // last would be 200 and the new base 210.
            r["basePowerLevel"] = Round2(power * (1 + PROGRESS_RULES.soulOrbPowerShare));
            r["highestBasePower"] = std::max(r.value("highestBasePower", 0.0), r["basePowerLevel"].get<double>());
        }
    }
    call.Save();
    return {{"success", success},
            {"relevantBonusSecondsRemaining", secondsLeft},
            {"playerData", PlayerRecordJson(call.store, call.account)},
            {"rank", RankOf(call.store, call.account)}};
}

// Only a piece the hall's magic trash can gives is a secret collectible: a piece of one of its
// sets, and the next one the player lacks (the can always offers the piece after the highest
// owned), and the can holds one at a time, so pieces come no faster than a chat can put one in
// and the player can take it. A retry of a call that did arrive counts nothing twice.
Json AddSecretCollectible(LocalBackend::FunctionContext& context) {
    const auto type = static_cast<int>(context.IntParameter("type", 0, std::numeric_limits<int>::max()));
    const auto index = static_cast<int>(context.IntParameter("index", 0, PROGRESS_RULES.piecesPerSet - 1));
    const auto& sets = PROGRESS_RULES.trashCanSets;
    // Checked before anything is loaded, so a set the can does not give ends the call with the
    // store untouched.
    if (std::find(sets.begin(), sets.end(), type) == sets.end()) {
        throw BadRequest("AddSecretCollectible: the trash can gives no piece of set " + std::to_string(type));
    }
    ShopCall call(context);
    Json& found = call.progress.hidden["secretsFound"];
    const std::string key = std::to_string(type) + "-" + std::to_string(index);
    // This must come before the two checks below. Once a piece is counted, the next one due is a
    // later piece, so a retry would be refused with an error instead of being answered quietly.
    if (std::find(found.begin(), found.end(), Json(key)) != found.end()) return nullptr;
    int next = 0;
    // The next piece is the one after the highest owned, and gaps are ignored: counts of 1, 0, 1,
    // 0 give 3. With the last piece owned, next equals piecesPerSet, which index cannot reach, so
    // nothing more is accepted for that set.
    for (int piece = 0; piece < PROGRESS_RULES.piecesPerSet; ++piece) {
        if (CollectibleCount(call.progress.record, type, piece) > 0) next = piece + 1;
    }
    if (index != next) {
        throw BadRequest("AddSecretCollectible: the trash can offers piece " + std::to_string(next) + " of set " +
                         std::to_string(type) + ", not piece " + std::to_string(index));
    }
    const std::int64_t last = call.progress.hidden.value("lastSecretFoundMs", std::int64_t{0});
    // A last time of 0 means no secret was found yet, so the first one has no wait. The rules'
    // seconds become milliseconds to match the clock.
    if (last > 0 && static_cast<double>(call.now - last) < CLAIM_RULES.secondsBetweenSecretCollectibles * 1000) {
        throw BadRequest("AddSecretCollectible: the trash can held another piece only moments ago");
    }
    // found lives in hidden: it is written before hidden gains a key, which may move it.
    found.push_back(key);
    call.progress.hidden["lastSecretFoundMs"] = call.now;
    // SetCounts may create the set here, since the count read above treats a missing set as zeros
    // without adding it.
    Json& counts = SetCounts(call.progress.record, type);
    counts[static_cast<std::size_t>(index)] = counts[static_cast<std::size_t>(index)].get<int>() + 1;
    call.Save();
    return nullptr;
}

}  // namespace platform::local_backend
