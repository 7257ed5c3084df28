/*
 * Keeps a local model of collectible sets and reconciles it with the player's record. Initialise
 * builds the sets from two constant tables, and RefreshFromPlayer fills in their counts. An
 * item-set find enters through AddCollectible, which counts and announces it, then either applies
 * a held-back server record or predicts the new one. SyncCollectionsWithServer parks a record
 * while a box waits; AddCollectible and ReleaseWaitingBox let it through. All callers share one
 * instance, which is dropped with the scene.
 */
#include "items/CollectionHelper.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "kit/Lang.h"
#include "records/Achievements.h"
#include "shell/AchievementEvents.h"
#include "shell/Prefabs.h"

namespace {

using Type = Equipment::Type;
using CollectionType = Player::CollectionType;
using Collection = CollectionHelper::Collection;

// Empty until the first GetInstance call. The reset below destroys the model, so a reference from
// GetInstance must not be kept across scenes.
std::unique_ptr<CollectionHelper> instance;

// The constant exists for the side effect of its initialiser, which registers the callback.
// Dropping the model and the listeners together keeps the next scene from reaching objects of the
// old one.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    instance.reset();
    CollectionHelper::onCollectibleFound.Clear();
});

// The order of the pieces matters: a piece's position here becomes its index in the set.
struct ClothingSet {
    CollectionType id;
    std::array<Type, CollectionHelper::PIECES_PER_SET> pieces;
};

// The areas' clothing sets; each rewards experience.
constexpr int CLOTHING_BONUS = 10;
constexpr std::array<ClothingSet, 7> CLOTHING_SETS = {{
    {CollectionType::AREA_ALLEYWAY, {Type::PANTS_LONG, Type::GLOVES_BASIC, Type::BOOTS_SHORT, Type::SUSPENDERS, Type::CIGAR}},
    {CollectionType::AREA_SEWERS, {Type::CROSS, Type::MASK, Type::LIZARD_NOSE, Type::CUFFS, Type::HOOD}},
    {CollectionType::AREA_FOREST, {Type::PANTS_HIPSTER, Type::SHORTSHORTS, Type::CAMERA, Type::TIE, Type::BELT}},
    {CollectionType::AREA_BEACH,
     {Type::EARRING, Type::SHIRT_STRIPY, Type::WAISTCOAT_OPEN, Type::PIRATE_BANDANA, Type::PIRATE_HAT}},
    {CollectionType::AREA_MTCOLDTIMES,
     {Type::BOOTS_LONG, Type::TRIBAL_TATS, Type::WARM_TOP, Type::WARM_PANTS, Type::WARM_HAT}},
    // The karate belt, not the tartan shirt, is this set's second piece.
    {CollectionType::AREA_TOMATOFIELDS,
     {Type::CROP_TOP, Type::BELT_KARATE, Type::OVERALLS, Type::STRAW_HAT, Type::EYEPATCH}},
    {CollectionType::AREA_OLDTUNNELS,
     {Type::LIPS, Type::LEG_BRACER, Type::WAIST_WRAP, Type::PANTS_CRIMSON, Type::WAISTCOAT_CRIMSON}},
}};

struct ItemSet {
    CollectionType id;
    int bonusAmount;
    Collection::RewardType bonusType;
};

constexpr Collection::RewardType EXP = Collection::RewardType::EXP;
constexpr Collection::RewardType GOLD = Collection::RewardType::GOLD;
// The stated size must match the rows: with too large a number the remaining entries would be
// zero-initialised and Initialise would build sets from them.
constexpr std::array<ItemSet, 21> ITEM_SETS = {{
    {CollectionType::STAR_WARRIORS, 15, EXP},   {CollectionType::MOON_RELICS, 60, EXP},
    {CollectionType::SHADOW_NINJAS, 10, EXP},   {CollectionType::GOTHIC, 10, GOLD},
    {CollectionType::GUARDIAN_BEASTS, 10, GOLD}, {CollectionType::CRYSTAL_KNIGHTS, 10, EXP},
    {CollectionType::DEMON_HUNTERS, 15, GOLD},  {CollectionType::SOMANAUTICA, 10, GOLD},
    {CollectionType::FOODS_1, 10, GOLD},        {CollectionType::FOODS_2, 10, GOLD},
    {CollectionType::FOODS_3, 25, GOLD},        {CollectionType::DESSERTS, 10, GOLD},
    {CollectionType::COCKTAILS, 15, GOLD},      {CollectionType::EELS, 15, EXP},
    {CollectionType::PIES, 10, EXP},            {CollectionType::HATS, 10, GOLD},
    {CollectionType::IMPROMPTU_HATS, 25, EXP},  {CollectionType::VUROZOD, 20, EXP},
    {CollectionType::SHOPKEEPER, 15, GOLD},     {CollectionType::WFM, 30, EXP},
    {CollectionType::SENSEI, 15, EXP},
}};

// Id 101, index 0 and NAME give 101_1_NAME: the text keys count from 1, the model from 0.
std::string PieceKey(CollectionType id, int index, const char* part) {
    return std::to_string(static_cast<int>(id)) + "_" + std::to_string(index + 1) + "_" + part;
}

}  // namespace

// ===== One set =====================================================================================

int Collection::GetTotalCollected() const {
    int total = 0;
    for (const CollectionHelper::Collectible& piece : collectibles) total += piece.collected;
    return total;
}

int Collection::GetSetLevel() const {
    // min_element returns the end iterator for an empty range, which must not be dereferenced.
    if (collectibles.empty()) return 0;
    const auto lowest = std::min_element(collectibles.begin(), collectibles.end(), [](const auto& a, const auto& b) {
        return a.collected < b.collected;
    });
    // Counts of 2, 1, 3, 1, 1 give level 2; a single piece still at 0 holds the whole set at level
    // 1.
    return lowest->collected + 1;
}

BigNumber Collection::GetTotalBonusForCollection() const {
    const int total = GetTotalCollected();
    // Counts of 2, 1, 1, 1, 1 with a bonus of 10 give 6 x 10 x 2 = 120.
    if (type == Type::ITEM_SET) return BigNumber(total) * bonusAmount * BigNumber(GetSetLevel());
    // Clothing counts are 0 or 1, so the total reaches 5 only when no piece is missing.
    return total == CollectionHelper::PIECES_PER_SET ? bonusAmount : BigNumber(0);
}

// ===== The model ===================================================================================

CollectionHelper& CollectionHelper::GetInstance() {
    // The pointer is stored before Initialise runs, so a GetInstance call made during the build
    // would return this same model instead of starting another one.
    if (!instance) {
        instance.reset(new CollectionHelper());
        instance->Initialise();
    }
    return *instance;
}

std::string CollectionHelper::GetCollectionName(CollectionType id) {
    return Lang::GetInstance().GetString(Lang::File::COLLECTIBLES, std::to_string(static_cast<int>(id)));
}

std::pair<std::string, std::string> CollectionHelper::GetCollectibleNameAndDescription(CollectionType id, int index) {
    const Lang& lang = Lang::GetInstance();
    return {lang.GetString(Lang::File::COLLECTIBLES, PieceKey(id, index, "NAME")),
            lang.GetString(Lang::File::COLLECTIBLES, PieceKey(id, index, "DESC"))};
}

engine::SpritePtr CollectionHelper::GetSpriteForCollectible(CollectionType id, int index) {
    if (const Prefabs* registry = Prefabs::instance) {
        const auto set = registry->spritesByCollection.find(id);
        // The index is tested while still signed; cast to size_t first, a negative one would
        // become a huge number.
        if (set != registry->spritesByCollection.end() && index >= 0 && index < Prefabs::SPRITES_PER_COLLECTION) {
            return set->second[static_cast<std::size_t>(index)];
        }
    }
    engine::Log::Error("No sprite found for collection ID " + CollectionTypeName(id) + " and index " +
                       std::to_string(index) + " -- returning null");
    return nullptr;
}

void CollectionHelper::Initialise() {
    allCollections.reserve(CLOTHING_SETS.size() + ITEM_SETS.size());
    for (const ClothingSet& clothing : CLOTHING_SETS) {
        Collection set;
        set.id = clothing.id;
        set.name = GetCollectionName(clothing.id);
        set.type = Collection::Type::CLOTHING;
        set.bonusType = Collection::RewardType::EXP;
        set.bonusAmount = BigNumber(CLOTHING_BONUS);
        for (int i = 0; i < PIECES_PER_SET; ++i) {
            Collectible piece;
            piece.index = i;
            piece.eqType = clothing.pieces[static_cast<std::size_t>(i)];
            piece.name = Equipment::GetMetadataForEquipmentType(piece.eqType).name;
            set.collectibles.push_back(std::move(piece));
        }
        allCollections.push_back(std::move(set));
    }
    for (const ItemSet& item : ITEM_SETS) {
        Collection set;
        set.id = item.id;
        set.name = GetCollectionName(item.id);
        set.type = Collection::Type::ITEM_SET;
        set.bonusType = item.bonusType;
        set.bonusAmount = BigNumber(item.bonusAmount);
        for (int i = 0; i < PIECES_PER_SET; ++i) {
            Collectible piece;
            piece.index = i;
            std::tie(piece.name, piece.description) = GetCollectibleNameAndDescription(item.id, i);
            set.collectibles.push_back(std::move(piece));
        }
        allCollections.push_back(std::move(set));
    }
    // The pointers are taken only after the last push_back, because a vector that outgrows its
    // capacity moves its elements and would leave them dangling. Adding sets later carries the
    // same risk.
    for (Collection& set : allCollections) collectionsByType[set.id] = &set;
    RefreshFromPlayer();
}

// Overwrites every count from the player's state, so a local count that the player's record or
// unlocked equipment does not back is lost. Without a player the old counts stay.
void CollectionHelper::RefreshFromPlayer() {
    const Player* player = Player::instance;
    if (!player) return;
    for (Collection& set : allCollections) {
        if (set.type == Collection::Type::CLOTHING) {
            for (Collectible& piece : set.collectibles) piece.collected = player->unlockedEquipment.count(piece.eqType) ? 1 : 0;
            continue;
        }
        // Starts at zero so that a set absent from the record is cleared instead of keeping its
        // old counts.
        std::array<int, PIECES_PER_SET> counts{};
        if (player->collections) {
            if (auto found = player->collections->collectibles.find(set.id); found != player->collections->collectibles.end()) {
                counts = found->second;
            }
        }
        for (Collectible& piece : set.collectibles) piece.collected = counts[static_cast<std::size_t>(piece.index)];
    }
}

void CollectionHelper::ApplyServerRecord(const Player::Collections& collections) {
    if (Player* player = Player::instance) player->collections = collections;
    RefreshFromPlayer();
}

// A complete clothing set with bonus 10 gives the factor 1.1, an item set of level 3 with bonus 15
// gives 1 + 2 x 0.15 = 1.3, together 1.43. An incomplete clothing set has a piece at 0, so its
// level is 1 and its factor 1.
BigNumber CollectionHelper::GetCollectionPower() const {
    BigNumber power(1);
    for (const Collection& set : allCollections) {
        const bool completeClothing = set.type == Collection::Type::CLOTHING && set.GetTotalCollected() == PIECES_PER_SET;
        const BigNumber share = set.bonusAmount / BigNumber(100);
        power = power * (completeClothing ? BigNumber(1) + share : BigNumber(1) + BigNumber(set.GetSetLevel() - 1) * share);
    }
    return power;
}

// ===== Finds and server records ====================================================================

void CollectionHelper::AddCollectible(CollectionType id, int index) {
    const auto found = collectionsByType.find(id);
    Collection* set = found == collectionsByType.end() ? nullptr : found->second;
    if (!set || set->type != Collection::Type::ITEM_SET || index < 0 || index >= PIECES_PER_SET) {
        engine::Log::Error("CollectionHelper: No collectible " + std::to_string(index) + " in item set " +
                           std::to_string(static_cast<int>(id)) + "; ignoring the find");
        // The box is gone all the same: what the server said meanwhile is the truth.
        if (serverOverrideCollections) ApplyServerRecord(*serverOverrideCollections);
        serverOverrideCollections.reset();
        waitingForPlayerToPickUpCollectibleBox = false;
        return;
    }

    // Must be computed before the count goes up: both the set's bonus and the collection power
    // depend on the counts, and the prediction subtracts the old product.
    const BigNumber oldContribution = set->GetTotalBonusForCollection() * GetCollectionPower();
    Collectible& piece = set->collectibles[static_cast<std::size_t>(index)];
    // Raised before the event, so a listener that reads the model finds this piece counted.
    piece.collected += 1;

    onCollectibleFound(set->name, piece.name, GetSpriteForCollectible(id, index));
    // Level 2 needs each piece found at least once. The condition stays true on later finds, so
    // the event can be raised repeatedly.
    if (set->GetSetLevel() > 1) AchievementEvents::onEarned(Achievement::STANDARD_COLLECTION);

    if (serverOverrideCollections) {
        // The held-back record wins over the local count: the refresh inside replaces the
        // increment just made with the record's numbers.
        ApplyServerRecord(*serverOverrideCollections);
    } else {
        PredictAfterPickup(*set, index, oldContribution);
    }
    // Cleared only after the record was applied, since ApplyServerRecord receives a reference into
    // this optional.
    serverOverrideCollections.reset();
    waitingForPlayerToPickUpCollectibleBox = false;
}

void CollectionHelper::PredictAfterPickup(Collection& set, int index, const BigNumber& oldContribution) {
    Player* player = Player::instance;
    if (!player) return;
    if (!player->collections) player->collections = Player::Collections{};
    Player::Collections& record = *player->collections;
    std::array<int, PIECES_PER_SET> counts{};
    if (auto found = record.collectibles.find(set.id); found != record.collectibles.end()) counts = found->second;
    counts[static_cast<std::size_t>(index)] += 1;
    record.collectibles[set.id] = counts;

    const BigNumber newContribution = set.GetTotalBonusForCollection() * GetCollectionPower();
    BigNumber& bonus = set.bonusType == Collection::RewardType::GOLD ? record.goldBonus : record.expBonus;
    // Swaps the set's old contribution for the new one and leaves the rest of the bonus alone.
    // With counts 1, 1, 1, 1, 0, bonus 10 and no other set adding power, the old value is 4 x 10 x
    // 1 = 40. Finding the last piece gives 5 x 10 x 2 = 100 at power 1.1, so 110, and the bonus
    // grows by 70.
    bonus = bonus - oldContribution + newContribution;
}

// Changes only the model, not the player's unlocked equipment, from which the next refresh takes
// the count again. A piece already collected stays at 1.
void CollectionHelper::AddClothingCollectible(Equipment::Type type) {
    for (Collection& set : allCollections) {
        if (set.type != Collection::Type::CLOTHING) continue;
        for (Collectible& piece : set.collectibles) {
            if (piece.eqType != type) continue;
            if (piece.collected == 0) piece.collected = 1;
            return;
        }
    }
}

void CollectionHelper::ReleaseWaitingBox() {
    waitingForPlayerToPickUpCollectibleBox = false;
    if (serverOverrideCollections) ApplyServerRecord(*serverOverrideCollections);
    serverOverrideCollections.reset();
}

void CollectionHelper::SyncCollectionsWithServer(const Player::Collections& collections) {
    if (waitingForPlayerToPickUpCollectibleBox) {
        serverOverrideCollections = collections;
        return;
    }
    ApplyServerRecord(collections);
}
