#pragma once
// The premium store: the backend's store catalog ("4.2") items priced in premium tokens, in the
// catalog's own sort order, each on an IAPSquare; the selected item's picture and description; a
// purchase with tokens through the backend's catalog purchase, whose effect applies on the device
// at once (a consumable added, the collection boost's 24 hours started). The game clock stops
// while the store is open.
//
// Catalog names and descriptions come from the server: they are escaped before they are shown.
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "platform/BackendClient.h"
#include "records/Consumable.h"

// One listed item's square; also used by the scrolls screen and the collections screen.
class IAPSquare : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> squareOutline;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Text> itemName;
    engine::Ref<engine::Text> tokenCost;
};

// What the store reads of a catalog item's custom data: its place in the store.
struct ItemCustomData {
    int sortOrder = 0;

    // None (and why, in error) when the text is no object with a whole-number "sortOrder".
    static std::optional<ItemCustomData> Read(const std::string& customData, std::string* error = nullptr);
};

class IAPStore : public engine::Component {
public:
    static constexpr engine::Color32 HIGHLIGHTED_BORDER_COLOR{255, 255, 255, 255};
    static constexpr engine::Color32 ENABLED_MT_TEXT_COLOR{86, 173, 74, 255};
    static constexpr engine::Color32 DISABLED_MT_TEXT_COLOR{86, 173, 74, 141};
    static inline const std::string PID_BEAN = "magicbean";
    static inline const std::string PID_PILLS = "staminapills";
    static inline const std::string PID_EXP_PILLS = "exppills";
    static inline const std::string PID_AUTOTAPPER = "autotapper";
    static inline const std::string PID_NEUROPILLS = "neuropills";
    static inline const std::string PID_SOUL_ORB = "soulorb";
    static inline const std::string PID_COLLECTION_BOOST = "collection_boost";
    // The bundles, whose contents the server hands out.
    static inline const std::string PID_STARTER_PACK = "starter_pack";
    static inline const std::string PID_GOLD_CHEST = "gold_chest";
    static inline const std::string MT = "MT";
    static constexpr float COLLECTION_BOOST_SECONDS = 86400;
    static constexpr float BUY_IMAGE_ALPHA_DIMMED = 96;

    // The store was opened.
    static engine::Event<> onCheckedEmporium;

    // --- Scene-set.
    engine::Ref<engine::ScrollView> scrollView, descriptionScrollView;
    engine::TemplateOf<IAPSquare> squarePrefab;
    engine::TemplateOf<engine::Image> soldOutPrefab;
    engine::Ref<engine::Image> selectionImage;
    engine::Ref<engine::Text> selectionName, selectionDescription;
    engine::Ref<engine::Object> loading;
    engine::Ref<engine::Button> buyMTButton;
    engine::Ref<engine::Text> costMT;
    engine::SpritePtr beanImage, pillsImage, expPillsImage, autoTapperImage, neuroPillsImage, soulOrbImage,
        collectionBoostImage;

    // --- Set by the screen.
    std::vector<platform::CatalogItem> catalog;
    engine::Ref<IAPSquare> selectedSquare;
    std::string initialDescription;
    bool isLoading = false;

    void LoadShop();
    void ClearAll();
    void Unselect();
    void SoldOut(IAPSquare& square);
    // Applies a bought item on the device, stores the save at once and reloads the store.
    void ApplyPurchase(const std::string& itemId);
    // The effect alone (nothing for an unknown id).
    static void ApplyPurchaseEffect(const std::string& itemId);
    static void AddConsumableToPlayer(Consumable::Type type);
    // The catalog's items in store order: by sort order, steady among equals, unreadable last.
    static std::vector<platform::CatalogItem> Sorted(std::vector<platform::CatalogItem> items);
    // The item's premium price; none without one.
    static std::optional<std::uint32_t> PriceOf(const platform::CatalogItem& item);
    // The item cannot be bought now (the player holds one, or the boost still runs).
    static bool IsSoldOut(const std::string& itemId);
    // The item is listed at all (the soul orb waits for enough meditations).
    static bool IsListed(const platform::CatalogItem& item);

    // The square of an item, by its id; none when it is not listed.
    IAPSquare* SquareFor(const std::string& itemId) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCatalog(const platform::CatalogResult& result);
    void BuildSquares();
    void Select(IAPSquare& square, const platform::CatalogItem& item);
    void Buy(const std::string& itemId, std::uint32_t price);
    engine::SpritePtr IconFor(const std::string& itemId, std::optional<engine::Vec3>& position) const;

    std::vector<std::pair<std::string, engine::Ref<IAPSquare>>> squares_;
    engine::Color outlineColor_ = engine::Color::White();
};
