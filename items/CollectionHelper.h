#pragma once
// The collections: the client's model of the 28 collectible sets. A clothing set belongs to one
// area and holds five equipment types, each collected once the player has ever owned one; an item
// set holds five collectibles found in boxes, in the hall's trash can or bought in the shop, each
// counted every time it is found. Complete clothing sets and levelled item sets give percentage
// bonuses to experience or gold.
//
// The server owns the true counts and bonuses (Player::collections); this model answers the
// collection screens and the shop (names, sprites, counts, set levels, the collection power),
// records a find at once with a predicted bonus, and takes every server record: its counts are
// refreshed from each record that becomes the player's (and the clothing pieces from the player's
// unlocked equipment), and a record that arrives while a collectible box lies in the world waits
// until the box is picked up, the latest one winning.
//
// One model, built on first use (GetInstance) and kept until the scene goes. Main thread only.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Sprite.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/BigNumber.h"

class CollectionHelper {
public:
    static constexpr int PIECES_PER_SET = 5;

    // One piece of a set.
    struct Collectible {
        int index = 0;  // 0 to 4 within its set
        std::string name;
        std::string description;  // item sets only
        // Clothing: 1 when collected, else 0. Item set: the times it was found.
        int collected = 0;
        // Clothing pieces only.
        Equipment::Type eqType = Equipment::Type::SHIRT_LONG_SLEEVE;
    };

    // One set.
    struct Collection {
        enum class Type { CLOTHING = 0, ITEM_SET = 1 };
        // Which of the player's bonuses the set feeds.
        enum class RewardType { EXP = 0, GOLD = 1 };

        Player::CollectionType id = Player::CollectionType::AREA_ALLEYWAY;
        std::string name;
        Type type = Type::CLOTHING;
        RewardType bonusType = RewardType::EXP;
        // Percent.
        BigNumber bonusAmount;
        std::vector<Collectible> collectibles;

        // The sum of the pieces' counts.
        int GetTotalCollected() const;
        // The smallest count among the pieces, plus 1 (0 without pieces).
        int GetSetLevel() const;
        // An item set: total x bonus x level; a clothing set: its bonus when all five are
        // collected, else 0.
        BigNumber GetTotalBonusForCollection() const;
    };

    // A find announced for the pickup banner: the set's name, the piece's name and its sprite
    // (none when it has none). The collections screen's banner listens.
    static inline engine::Event<const std::string&, const std::string&, const engine::SpritePtr&> onCollectibleFound;

    // The 28 sets in creation order: clothing 1 to 7, then item sets 101 to 121; built once, so
    // the pointers of collectionsByType stay valid.
    std::vector<Collection> allCollections;
    std::map<Player::CollectionType, Collection*> collectionsByType;
    // Set while a collectible box lies in the world (the box sets it); cleared by the next find.
    bool waitingForPlayerToPickUpCollectibleBox = false;
    // The server's record, held back while a box waits.
    std::optional<Player::Collections> serverOverrideCollections;

    // The model, built from the player's state on the first call.
    static CollectionHelper& GetInstance();

    // The set's name: the COLLECTIBLES text whose key is the id in decimal.
    static std::string GetCollectionName(Player::CollectionType id);
    // The texts of id_n_NAME and id_n_DESC, n = index + 1.
    static std::pair<std::string, std::string> GetCollectibleNameAndDescription(Player::CollectionType id, int index);
    // The registry's sprite of the piece; a set without sprites or an index outside it logs an
    // error and gives none.
    static engine::SpritePtr GetSpriteForCollectible(Player::CollectionType id, int index);

    // One find of an item-set piece (a box picked up, the trash can's piece, a shop purchase):
    // counts it, announces it, grants STANDARD_COLLECTION once the set's level is above 1, and
    // applies the held-back server record or else predicts the player's record and bonus. Then no
    // record is held back and no box waits. An id that is no item set or an index outside 0 to 4
    // (server data) is logged and counts nothing; a held-back record still applies.
    void AddCollectible(Player::CollectionType id, int index);
    // Marks the clothing piece of the type collected in the first set holding it; nothing for a
    // type in no set. No banner and no prediction: the server's reply carries the bonus.
    void AddClothingCollectible(Equipment::Type type);
    // The server's collection record: held back while a box waits, else the player's at once
    // (and the model's counts follow it).
    void SyncCollectionsWithServer(const Player::Collections& collections);
    // The server's collection record becomes the player's now, box or none (a new stage, a
    // meditation), and the model's counts follow it.
    void ApplyServerRecord(const Player::Collections& collections);
    // A collectible box went untouched (it expired, or the stage was cleaned up): no box waits any
    // more, and the record held back for it applies now.
    void ReleaseWaitingBox();
    // The product over the sets of 1 + bonus / 100 for a complete clothing set and
    // 1 + (level - 1) x bonus / 100 for every other set.
    BigNumber GetCollectionPower() const;

private:
    CollectionHelper() = default;
    void Initialise();
    // The counts from the player's record and unlocked equipment.
    void RefreshFromPlayer();
    void PredictAfterPickup(Collection& set, int index, const BigNumber& oldContribution);
};
