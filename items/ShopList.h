#pragma once
// The stage gear shop: an item grid that sells the stock the server gives the player's current
// stage (equipment, consumables, two skill tomes, an extra equipment slot and at most one
// collectible), all for gold. A purchase takes the price off the player's gold at once and covers
// the square as sold out; the server's reply confirms it or the screen takes it back. The stock
// expires on the server's timer (shown as a countdown, then fetched anew), and the player can
// restock at once by buying "restock_shop" with premium tokens.
//
// Everything shown comes from the server; nothing is kept between runs. `loadingDisplay` is the
// busy state: while it shows no fetch starts and the restock button is off. On its own the screen
// pauses the player and hides the HUD while it shows; as a tab of the menu it leaves both to the
// menu. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Color32.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "items/ItemList.h"
#include "kit/BigNumber.h"
#include "records/Consumable.h"
#include "server/CloudHelper.h"

class ShopList : public engine::Singleton<ShopList, engine::SingletonClaim::ON_WAKE, ItemList> {
public:
    using ShopData = CloudHelper::ShopData;

    // Square names, which are also what a purchase is told by.
    static inline const std::string UNLOCK_EQUIPMENT_SLOT_NAME = "Fashion Sense";
    static inline const std::string EXP_BOOK_NAME = "Tome of Experience";
    static inline const std::string WIS_BOOK_NAME = "Tome of Wisdom";
    static inline const std::string COLLECTIBLE_NAME = "Collectible";
    static inline const std::string STAGE_TEXT_PREFIX = "GEAR FOR ";
    static inline const std::string RESTOCK_TIMER_PREFIX = "NEXT RESTOCK IN ";
    static inline const std::string RESTOCK_ITEM_ID = "restock_shop";
    static inline const std::string RESTOCK_QUESTION = "Do you want to restock the shop?";
    static inline const std::string OUT_OF_SYNC_MESSAGE = "Purchase failed due to gold being out of sync with server.";
    static inline const std::string PURCHASE_ERROR_MESSAGE =
        "Error processing purchase. Please check your Internet connection and if issue persists, restart game. If "
        "issue still persists, let me know in #bug-reports in Discord.";
    // Shown once a stock fetch has failed FETCH_TRIES_BEFORE_MESSAGE times in a row.
    static inline const std::string FETCH_FAILED_MESSAGE =
        "The shop can't reach the server right now. It will keep trying while it is open.";
    static constexpr int FETCH_TRIES_BEFORE_MESSAGE = 3;
    // A failed fetch is tried again after this many seconds, doubled each time up to the most.
    static constexpr float FETCH_RETRY_SECONDS = 0.5f;
    static constexpr float FETCH_RETRY_MAX_SECONDS = 8;
    // A restock counts as done once a fetched stock holds a larger item id; at most this many fetches.
    static constexpr int RESTOCK_ATTEMPTS = 5;
    static constexpr float OPEN_SOUND_VOLUME = 0.1f;
    static constexpr float BUY_IMAGE_ALPHA_DIMMED = 96;

    static const std::vector<std::string>& Greetings();
    // The 45 endings of a collectible's description.
    static const std::vector<std::string>& CollectibleEndings();

    // --- Scene-set.
    engine::SpritePtr fashionSenseSprite, expBookSprite, wisBookSprite;
    engine::Ref<engine::Text> greeting, restockTimerText, restockButtonLabel, restockCostText, stageText;
    engine::Ref<engine::Object> loadingDisplay;

    // --- Set by the screen.
    engine::Ref<engine::Button> goldBuyButton, morvaneTokenBuyButton;
    engine::TemplateOf<engine::Image> goldSquarePrefab, morvaneTokenSquarePrefab, soldOutPrefab;
    engine::AudioClipPtr buySound;
    engine::Color32 originalRestockCostColor{255, 255, 255, 255};
    // Real time since start-up when the shown stock expires; 0: the next opening fetches.
    double nextRepopulate = 0;
    std::vector<engine::Ref<Equipment>> itemsFromServer;
    std::vector<Consumable> consumablesFromServer;
    std::map<Consumable::Type, engine::Ref<engine::Image>> itemSquareByConsumableType;
    engine::Ref<engine::Image> expBookSquare, wisBookSquare;
    BigNumber nextEquipmentSlotUnlockCost, expBookCost, wisBookCost;
    std::optional<ShopData::Collectible> collectible;
    std::optional<CloudHelper::IAPItem> restockShopItem;
    bool ready = false;
    // Stock fetches that failed in a row since the last one that arrived.
    int failedFetches = 0;

    // A restock was confirmed by the player (before the purchase is known to succeed).
    static engine::Event<> onRestock;

    // --- The item grid's steps.
    void Initialise() override;
    std::vector<Equipment*> GetItemList() override;
    engine::Image* CreateItemSquareForItem(Equipment& piece) override;
    // The greeting, then the old stock again before nextRepopulate, else a fetch.
    void Repopulate() override;
    void OnClickSquare(engine::Image* square) override;
    void Unselect() override;

    // The next opening fetches the stock (when the screen exists).
    static void RefreshShopOnNextOpen();

    void RefreshFromServer();
    void UpdateShopData(const ShopData& data);
    void ClearShop();
    void BuySelectedItemWithGold();
    void OnRestockButtonClick();
    void UpdateRestockButton();
    bool IsRestockEnabled() const;
    void UpdateCostButtons(const BigNumber& goldCost, int morvaneTokenCost = 0);
    // -1 for an empty stock.
    std::int64_t GetMaxItemIdInCurrentStock() const;
    bool IsLoading() const;

    // A sold-out cover: the overlay and the click event it replaced.
    struct SoldOutCover {
        engine::Ref<engine::Object> overlay;
        engine::Event<> oldClick;
    };
    SoldOutCover ItemSoldOut(engine::Image& square, bool isEquipment);
    void UndoItemSoldOut(engine::Image& square, SoldOutCover cover);
    // The square shows a sold-out cover.
    static bool IsCoveredSoldOut(const engine::Image& square);
    // "m:ss" of the whole seconds left (none below 0).
    static std::string FormatCountdown(double secondsLeft);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The server call of one purchase: it runs onReply(success) on a reply, onError on a failure.
    using PurchaseCall = std::function<void(std::function<void(bool success)> onReply, std::function<void()> onError)>;
    void DoBuySelection(const BigNumber& goldCost, bool isEquipment, const PurchaseCall& call);
    void AddConsumableSquare(Consumable::Type type, const std::string& name, const engine::SpritePtr& sprite,
                             const std::string& description);
    void RefreshConsumableCosts();
    void SetSquarePrice(engine::Image* square, const std::string& text);
    const Consumable* OfferedConsumable(Consumable::Type type) const;
    void ShowLoading(bool show);
    void PlayOpenSound();
    void OnFetchFailed();
    engine::Routine WaitUntilServerIsIdle();
    static engine::Routine RefreshAfterRestock(engine::Ref<ShopList> self, std::int64_t previousMaxId);
    void OnDescriptionShown(const std::string& squareName, engine::Text& line) override;

    bool loading_ = false;
    // A stock fetch of this screen is queued or in flight.
    bool fetching_ = false;
    // A failed fetch waits to be tried again.
    bool retryPending_ = false;
    // Holds the stock's pieces out of sight.
    engine::Ref<engine::Object> stockHolder_;
};
