/*
 * Turns the backend's catalog into a grid of squares and carries a click through to a purchase.
 * Opening the store runs LoadShop, whose reply goes through OnCatalog, Sorted and BuildSquares; a
 * click on a square goes to Select, which arms the buy button for Buy. Both outcomes of a purchase
 * end in LoadShop while the store lives, so the squares are rebuilt from the player's new state.
 * The asynchronous callbacks hold a Ref to the store and test it before use, because the store may
 * be gone when they run. ClearAll has to come before BuildSquares, which only appends.
 */
#include "items/IAPStore.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "engine/GridLayout.h"
#include "engine/Log.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "fighters/TokenCalls.h"
#include "items/InventoryCalls.h"
#include "items/SoulOrbInShop.h"
#include "kit/SaveFile.h"
#include "platform/Json.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"

engine::Event<> IAPStore::onCheckedEmporium;

namespace {

// The event is static, so its handlers could outlive the objects that added them; the registered
// callback drops them. The constant exists just to run the registration at start-up.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { IAPStore::onCheckedEmporium.Clear(); });

const engine::Vec3 SOLD_OUT_POSITION{0, 14.9f, 0};
constexpr const char* SOLD_OUT_COVER = "Sold out cover";

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The consumable an item id adds, if it adds one.
std::optional<Consumable::Type> ConsumableFor(const std::string& itemId) {
    if (itemId == IAPStore::PID_BEAN) return Consumable::Type::BEAN;
    if (itemId == IAPStore::PID_PILLS) return Consumable::Type::STAMINA_PILLS;
    if (itemId == IAPStore::PID_EXP_PILLS) return Consumable::Type::EXP_PILLS;
    if (itemId == IAPStore::PID_AUTOTAPPER) return Consumable::Type::AUTO_TAPPER;
    if (itemId == IAPStore::PID_NEUROPILLS) return Consumable::Type::NEURO_PILLS;
    if (itemId == IAPStore::PID_SOUL_ORB) return Consumable::Type::SOUL_ORB;
    // The boost, the bundles and unknown ids end here; ApplyPurchaseEffect tests for the first two
    // itself.
    return std::nullopt;
}

// Images keep their own colour and change in alpha alone (96 / 255, about 0.38, when dimmed),
// while texts take a whole new colour.
void SetAlpha(engine::Object& root, bool affordable) {
    for (engine::Image* image : root.GetComponentsInChildren<engine::Image>(true)) {
        image->color.a = affordable ? 1.0f : IAPStore::BUY_IMAGE_ALPHA_DIMMED / 255.0f;
    }
    for (engine::Text* text : root.GetComponentsInChildren<engine::Text>(true)) {
        text->color = (affordable ? IAPStore::ENABLED_MT_TEXT_COLOR : IAPStore::DISABLED_MT_TEXT_COLOR).ToColor();
    }
}

}  // namespace

// Each failure returns none and fills error when the caller passed one.
std::optional<ItemCustomData> ItemCustomData::Read(const std::string& customData, std::string* error) {
    std::string why;
    const std::optional<platform::Json> json = platform::ParseJson(customData, &why);
    if (!json || !json->is_object()) {
        if (error) *error = json ? "the custom data is no object" : "the custom data does not read: " + why;
        return std::nullopt;
    }
    // A missing key, a quoted number such as "5" and a fraction such as 1.5 are all refused here.
    const auto order = json->find("sortOrder");
    if (order == json->end() || !order->is_number_integer()) {
        if (error) *error = "the custom data has no whole-number sortOrder";
        return std::nullopt;
    }
    // Read into the wider type first, so that 3000000000 is reported as out of range instead of
    // being narrowed to a wrong int.
    const auto value = order->get<long long>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        if (error) *error = "the sortOrder is out of range";
        return std::nullopt;
    }
    return ItemCustomData{static_cast<int>(value)};
}

// ===== The catalog =================================================================================

std::vector<platform::CatalogItem> IAPStore::Sorted(std::vector<platform::CatalogItem> items) {
    // Each key is read once and the sort is steady, so the order is always well defined; an item
    // whose custom data does not read goes last.
    std::vector<std::pair<long long, platform::CatalogItem>> keyed;
    keyed.reserve(items.size());
    for (platform::CatalogItem& item : items) {
        std::string why;
        const std::optional<ItemCustomData> data = ItemCustomData::Read(item.customData, &why);
        if (!data) {
            engine::Log::Error("Error sorting products: " + item.itemId + " -- is one missing sort order? " + why);
        }
        // The key is a long long so that an unreadable item can take a value above any int: even a
        // sortOrder of 2147483647 still comes before it. The item is moved last, after its custom
        // data and id have been read.
        keyed.emplace_back(data ? data->sortOrder : std::numeric_limits<long long>::max(), std::move(item));
    }
    // Compares the keys alone. Items with orders 20, unreadable, 10, 20 come out as 10, the first
    // 20, the second 20, unreadable.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<platform::CatalogItem> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, item] : keyed) sorted.push_back(std::move(item));
    return sorted;
}

// A price of 0 is still a price, and differs from having no MT entry.
std::optional<std::uint32_t> IAPStore::PriceOf(const platform::CatalogItem& item) {
    const auto price = item.virtualCurrencyPrices.find(MT);
    if (price == item.virtualCurrencyPrices.end()) return std::nullopt;
    return price->second;
}

// Without a player nothing counts as sold out. Bundles map to no consumable, so they never do
// either.
bool IAPStore::IsSoldOut(const std::string& itemId) {
    const Player* player = Player::instance;
    if (!player) return false;
    if (itemId == PID_COLLECTION_BOOST) {
        // Compared with the same real-time clock that ApplyPurchaseEffect uses: a boost bought at
        // 100 s ends at 86500 s, and from that moment the item is on sale again.
        return player->collectionBoostEndTime > engine::Time::realtimeSinceStartup();
    }
    const std::optional<Consumable::Type> type = ConsumableFor(itemId);
    return type && player->GetConsumable(*type) != nullptr;
}

// BuildSquares dereferences PriceOf without a check, relying on the refusal of unpriced items
// here. Without a player the soul orb stays hidden.
bool IAPStore::IsListed(const platform::CatalogItem& item) {
    if (!PriceOf(item)) return false;
    if (item.itemId == PID_SOUL_ORB) {
        return Player::instance && Player::instance->GetPostRiraPrestigeCount() >= SoulOrbInShop::PRESTIGES_REQUIRED;
    }
    return true;
}

// The comma expressions set position first and then return the picture. Where position is left
// unset, BuildSquares keeps the place the prefab gave the image; an unknown id gets no picture.
engine::SpritePtr IAPStore::IconFor(const std::string& itemId, std::optional<engine::Vec3>& position) const {
    const engine::Vec3 raised{0, 11, 0};
    if (itemId == PID_BEAN) return position = raised, beanImage;
    if (itemId == PID_PILLS) return position = raised, pillsImage;
    if (itemId == PID_EXP_PILLS) return position = raised, expPillsImage;
    if (itemId == PID_AUTOTAPPER) return autoTapperImage;
    if (itemId == PID_NEUROPILLS) return neuroPillsImage;
    if (itemId == PID_SOUL_ORB) return soulOrbImage;
    if (itemId == PID_COLLECTION_BOOST) return position = engine::Vec3{0, 0, 0}, collectionBoostImage;
    return {};
}

// ===== Lifecycle ===================================================================================

void IAPStore::OnEnable() {
    // Must be taken before LoadShop, whose Unselect compares the shown text with it to decide
    // whether to clear it.
    initialDescription = selectionDescription ? selectionDescription->text : std::string();
    engine::Time::SetTimeScale(0);
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    LoadShop();
    onCheckedEmporium.Invoke();
}

void IAPStore::OnDisable() {
    engine::Time::SetTimeScale(1);
    // Puts the default text back, otherwise the next OnEnable would record a leftover item text,
    // or an empty one, as the default.
    if (selectionDescription) selectionDescription->text = initialDescription;
}

// A call while a catalog is still awaited returns before clearing anything, so one request runs at
// a time.
void IAPStore::LoadShop() {
    engine::Log::Info("Beginning loading shop");
    if (isLoading) return;
    ClearAll();
    // Set before the request, because a reply delivered within the call itself would reset it in
    // BuildSquares.
    isLoading = true;
    const engine::Ref<IAPStore> self(this);
    CloudHelper::LoadIAPCatalog([self](const platform::CatalogResult& result) {
        if (self) self->OnCatalog(result);
    });
}

// Unselect goes first, while the selected square still exists to get its outline back. All
// children of this transform are destroyed, so nothing that must survive a reload may be placed
// under it.
void IAPStore::ClearAll() {
    Unselect();
    if (loading) loading->SetActive(true);
    squares_.clear();
    Game::DestroyChildren(transform());
}

void IAPStore::OnCatalog(const platform::CatalogResult& result) {
    CloudHelper::OnCheckedIAPs();
    catalog = Sorted(result.catalog);
    BuildSquares();
}

void IAPStore::BuildSquares() {
    if (!loading) return;
    for (const platform::CatalogItem& item : catalog) {
        if (!IsListed(item)) continue;
        IAPSquare* square = squarePrefab.Instantiate(scene(), &transform());
        if (!square) continue;
        square->object().SetName("IAPSquare_" + item.itemId);
        // Sampled from a fresh square, before any selection highlights it; Unselect restores this
        // colour. One value is enough as the squares share a prefab.
        if (square->squareOutline) outlineColor_ = square->squareOutline->color;
        if (square->itemName) square->itemName->text = Upper(engine::RichText::Escape(item.displayName));
        if (square->itemImage) {
            square->itemImage->sprite = {};
            std::optional<engine::Vec3> position;
            square->itemImage->sprite = IconFor(item.itemId, position);
            // A good without a picture shows its name alone, not a blank block.
            square->itemImage->color = square->itemImage->sprite ? engine::Color::White() : engine::Color{0, 0, 0, 0};
            if (position) square->itemImage->transform().SetLocalPosition(*position);
        }
        if (IsSoldOut(item.itemId)) SoldOut(*square);
        if (square->tokenCost) square->tokenCost->text = std::to_string(*PriceOf(item));
        if (square->button) {
            square->button->onClick = engine::Event<>();
            const engine::Ref<IAPStore> self(this);
            const engine::Ref<IAPSquare> clicked(square);
            // The item is captured by value, since the next load replaces the catalog vector this
            // loop refers to.
            square->button->onClick.Add([self, clicked, item] {
                if (self && clicked) self->Select(*clicked, item);
            });
        }
        squares_.emplace_back(item.itemId, square);
    }
    if (auto* layout = GetComponent<engine::GridLayout>()) layout->Arrange();
    if (loading) loading->SetActive(false);
    isLoading = false;
}

// Entries whose square is gone are skipped; with a repeated id the first live square wins.
IAPSquare* IAPStore::SquareFor(const std::string& itemId) const {
    for (const auto& [id, square] : squares_) {
        if (id == itemId && square) return square.get();
    }
    return nullptr;
}

void IAPStore::SoldOut(IAPSquare& square) {
    engine::Object* cover = nullptr;
    if (soldOutPrefab) {
        if (engine::Image* made = soldOutPrefab.Instantiate(scene(), &square.transform())) cover = &made->object();
    }
    // Without a prefab, or when it yields nothing, a bare object of the same name stands in, so
    // the square has a cover child either way.
    if (!cover) cover = scene().CreateObject(SOLD_OUT_COVER, &square.transform());
    cover->SetName(SOLD_OUT_COVER);
    cover->transform().SetLocalPosition(SOLD_OUT_POSITION);
    if (square.button) square.button->interactable = false;
}

// ===== Selection and buying ========================================================================

void IAPStore::Select(IAPSquare& square, const platform::CatalogItem& item) {
    // Restores the previous square's outline before selectedSquare is overwritten.
    Unselect();
    CloudHelper::OnSelectIAP(item.displayName);
    selectedSquare = &square;
    if (square.squareOutline) square.squareOutline->color = HIGHLIGHTED_BORDER_COLOR.ToColor();
    // Copied from the square, where the name is already escaped and in capitals; escaping it again
    // would alter it.
    if (selectionName) selectionName->text = square.itemName ? square.itemName->text : std::string();
    if (selectionDescription) selectionDescription->text = engine::RichText::Escape(item.description);
    if (selectionImage) {
        selectionImage->sprite = square.itemImage ? square.itemImage->sprite : engine::SpritePtr{};
        selectionImage->color = engine::Color::White();
    }
    if (!buyMTButton) return;
    buyMTButton->object().SetActive(true);
    const std::uint32_t price = PriceOf(item).value_or(0);
    // Both sides are widened to a signed type, so neither is converted to unsigned in the
    // comparison. The result is fixed at selection: the handler below and the dimming both use it
    // until the item is selected again.
    const bool affordable =
        Player::instance && static_cast<long long>(Player::instance->morvaneTokens) >= static_cast<long long>(price);
    if (costMT) costMT->text = std::to_string(price);
    // A new event drops the handler of the item selected before; otherwise one click would buy
    // that one too.
    buyMTButton->onClick = engine::Event<>();
    const engine::Ref<IAPStore> self(this);
    const std::string itemId = item.itemId;
    buyMTButton->onClick.Add([self, itemId, price, affordable] {
        if (self && affordable) self->Buy(itemId, price);
    });
    SetAlpha(buyMTButton->object(), affordable);
}

void IAPStore::Unselect() {
    if (selectedSquare && selectedSquare->squareOutline) selectedSquare->squareOutline->color = outlineColor_;
    if (selectionName) selectionName->text.clear();
    // The default text stays in place; an item's description is cleared.
    if (selectionDescription && selectionDescription->text != initialDescription) selectionDescription->text.clear();
    if (selectionImage) {
        selectionImage->sprite = {};
        selectionImage->color = engine::Color{0, 0, 0, 0};
    }
    selectedSquare = {};
    if (buyMTButton) buyMTButton->object().SetActive(false);
    if (descriptionScrollView) descriptionScrollView->SetVerticalNormalizedPosition(1);
}

void IAPStore::Buy(const std::string& itemId, std::uint32_t price) {
    // Hides the buy button and removes the squares, so no second purchase can be started from them
    // while this one is pending.
    ClearAll();
    const engine::Ref<IAPStore> self(this);
    TokenCalls::PurchaseItemWithMT(
        itemId, static_cast<int>(price), {},
        [self, itemId](const platform::PurchaseItemResult&) {
            // A store closed meanwhile still gives the player what he bought.
            if (self) {
                self->ApplyPurchase(itemId);
            } else {
                ApplyPurchaseEffect(itemId);
                SaveFile::SaveNow();
            }
        },
        [self] {
            if (self) self->LoadShop();
        });
}

// The effect comes before the save, so the save contains it, and before the reload, so IsSoldOut
// already sees the new consumable or boost when the squares are rebuilt.
void IAPStore::ApplyPurchase(const std::string& itemId) {
    engine::Log::Info("Applying purchase " + itemId);
    ApplyPurchaseEffect(itemId);
    SaveFile::SaveNow();
    LoadShop();
}

void IAPStore::ApplyPurchaseEffect(const std::string& itemId) {
    if (const std::optional<Consumable::Type> type = ConsumableFor(itemId)) {
        AddConsumableToPlayer(*type);
    } else if (itemId == PID_COLLECTION_BOOST && Player::instance) {
        // The end time is replaced, not extended: a purchase counts its 86400 seconds from now.
        Player::instance->collectionBoostEndTime =
            static_cast<float>(engine::Time::realtimeSinceStartup()) + COLLECTION_BOOST_SECONDS;
    } else if (itemId == PID_STARTER_PACK || itemId == PID_GOLD_CHEST) {
        // A bundle's gold and consumables are the server's to count out: the player's record
        // brings them.
        InventoryCalls::SynchroniseInventory({}, {});
    }
}

// Keeps one entry per type: the first purchase adds an entry with quantity 1, and another while it
// is held raises that to 2. Without a player nothing is added.
void IAPStore::AddConsumableToPlayer(Consumable::Type type) {
    Player* player = Player::instance;
    if (!player) return;
    if (Consumable* held = player->GetConsumable(type)) {
        held->quantity += 1;
        return;
    }
    Consumable added;
    added.type = type;
    added.quantity = 1;
    added.goldCost = 0;
    player->consumables.push_back(added);
}
