/*
 * Runs the shop screen: fetches the stock, shows it as priced squares and sells the selected one
 * for gold. Update watches the restock timer and calls RefreshFromServer, whose reply goes to
 * UpdateShopData to rebuild the grid, or to OnFetchFailed for a delayed retry.
 * BuySelectedItemWithGold picks the server call and DoBuySelection charges the player before the
 * answer arrives. The loading flag links these paths: RefreshFromServer does nothing while it is
 * set, so whoever wants a fetch clears it first. Replies may outlive the screen, so callbacks hold
 * an engine::Ref and test it.
 */
#include "items/ShopList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/TokenCalls.h"
#include "items/CollectionHelper.h"
#include "items/InventoryCalls.h"
#include "items/ShopCalls.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "shell/AchievementEvents.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/TabScreenManager.h"

engine::Event<> ShopList::onRestock;

namespace {

// The constant exists for its initialiser, which hands SceneStatics a function that empties
// onRestock. The event is static, so without this its subscribers would stay in it after their
// scene is gone.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { ShopList::onRestock.Clear(); });

// These are names of child objects looked up with Find, so they must match the objects in the
// prefabs. The sold-out name is also written by ItemSoldOut and read back by IsCoveredSoldOut.
constexpr const char* COST_LABEL = "CostLabel";
constexpr const char* SQUARE_PRICE = "Price";
constexpr const char* SOLD_OUT_COVER = "Sold out cover";
const engine::Vec3 CONSUMABLE_SPRITE_OFFSET{-0.2f, 8.4f, 0};
const engine::Vec3 COLLECTIBLE_SPRITE_POSITION{0, 10.79f, 0};
constexpr float COLLECTIBLE_SPRITE_SIZE = 75;
const engine::Vec3 SOLD_OUT_POSITION{0, 0, 0};

// nextRepopulate is a moment on this clock, so whatever sets it or compares with it must use this
// function.
double Now() { return engine::Time::realtimeSinceStartup(); }

// Gives null when the parent, the child or its button component is missing; the code that uses the
// buy buttons tests for that.
engine::Button* ButtonUnder(engine::Object* parent, std::string_view name) {
    if (!parent) return nullptr;
    engine::Transform* found = parent->transform().Find(name);
    return found ? found->object().GetComponent<engine::Button>() : nullptr;
}

// A whole number with thousands separators and no decimals.
std::string WithSeparators(long long value) {
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 at index 4 and then 1,234,567 at index 1. The sign is put back last, which keeps it
    // out of the digit count.
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

// The list must not be empty, since a reference to one of its elements is returned. That reference
// lives as long as the list does.
template <typename T>
const T& Pick(const std::vector<T>& options) {
    return options[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(options.size())))];
}

void Alert(const std::string& message) {
    if (AlertMessage::instance) AlertMessage::instance->ShowMessage(message);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at each
    // new position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// ===== Texts =======================================================================================

const std::vector<std::string>& ShopList::Greetings() {
    static const std::vector<std::string> lines = {
        "I sense a soul in search of answers.", "Who needs a medical license when you got style?",
        "All the way from the Sunset Mountains...", "You have a discriminating eye."};
    return lines;
}

const std::vector<std::string>& ShopList::CollectibleEndings() {
    // Each ending completes a sentence that starts with "Shopkeeper", so a new one has to begin
    // with a verb that fits him. UpdateShopData draws one at random whenever it shows a
    // collectible.
    static const std::vector<std::string> endings = {
        "found it in his kitchen drawer.",
        "found it in a bird's nest.",
        "discovered it under a muffin.",
        "landed on it at the bottom of a waterslide.",
        "felt it in someone else's pants.",
        "looted it from a mysterious treasure chest.",
        "dug it up from the sand between two magical palm trees.",
        "discovered it when combing his hair.",
        "accidentally bit into it when eating a fortune cookie.",
        "acquired it from a child's piggybank.",
        "materialised it from bits of paper and glue.",
        "synthesised it using household chemicals.",
        "mistook it for a cantaloupe.",
        "was using it to roll pizza dough.",
        "extricated it from a dead man's iron grip.",
        "swallowed it but got it back.",
        "had it surgically removed from his gallbladder.",
        "was keeping it as a pet.",
        "was saving it for a rainy day.",
        "hoped you wouldn't see it.",
        "felt you should know about it.",
        "rescued it from a garbage can.",
        "has applied various tasty seasonings to it.",
        "was rolling it around on the counter.",
        "tried wearing it as a hat.",
        "saw it in an infomercial",
        "tried to hide it under the counter.",
        "worked for years to save up for it.",
        "is disappointed it doesn't glow.",
        "doesn't appreciate the multipliers like you do.",
        "tried spreading it on toast.",
        "had been using it as an earplug.",
        "already has one of these.",
        "tripped over it when running from an emu.",
        "stole it from a rival store.",
        "uncovered it during an archeological dig.",
        "thinks it belongs in a museum.",
        "wonders if you have room for it.",
        "baked it at 210 degrees to give it a crisp outer shell.",
        "has no idea what it is.",
        "picked it up in the street.",
        "found it under the couch.",
        "was talking to it lovingly when you approached.",
        "says it's comfortable to sit on.",
        "hasn't had so much fun in years.",
    };
    return endings;
}

std::string ShopList::FormatCountdown(double secondsLeft) {
    // Negative time counts as zero and fractions are dropped: 125.9 seconds gives 125, shown as
    // 2:05. Minutes are not split into hours, so 3600 seconds reads 60:00.
    const long long whole = static_cast<long long>(std::floor(std::max(0.0, secondsLeft)));
    char seconds[8];
    std::snprintf(seconds, sizeof seconds, "%02lld", whole % 60);
    return std::to_string(whole / 60) + ":" + seconds;
}

// ===== Lifecycle ===================================================================================

void ShopList::Initialise() {
    // A second call must not run the setup again: it would take the restock price's present
    // colour, perhaps the disabled one, as the original.
    if (isInitialised) return;
    ItemList::Initialise();
    goldBuyButton = ButtonUnder(selectionSection.get(), "Btn_BuyGold");
    morvaneTokenBuyButton = ButtonUnder(selectionSection.get(), "Btn_BuyMorvaneTokens");
    if (Prefabs* registry = Prefabs::instance) {
        goldSquarePrefab = registry->itemSquareGoldCost;
        morvaneTokenSquarePrefab = registry->itemSquareMorvaneTokenCost;
        soldOutPrefab = registry->itemSoldOutCover;
        buySound = registry->buyItemSound;
    }
    // Kept before UpdateRestockButton first recolours the text, as this is the colour it goes back
    // to when a restock can be bought.
    if (restockCostText) originalRestockCostColor = engine::Color32::FromColor(restockCostText->color);
}

void ShopList::OnEnable() {
    ItemList::OnEnable();
    // In the menu the menu holds the pause and the HUD while it is open: leaving this tab for
    // another must not give the player back.
    if (!TabScreenManager::IsTopLevelAbove(object())) {
        if (Game::instance) Game::instance->HideUI();
        if (player) player->Pause();
    }
    PlayOpenSound();

    UpdateRestockButton();
    CloudHelper::SubmitEventAnalyticsOnly("OpenShop");
    const engine::Ref<ShopList> self(this);
    CloudHelper::LoadUnlistedCatalog(
        [self](const CloudHelper::UnlistedCatalog& catalog) {
            if (!self) return;
            // Without the restock entry in the catalog restockShopItem stays as it was. If it was
            // never set, IsRestockEnabled keeps the button disabled.
            const auto item = catalog.find(RESTOCK_ITEM_ID);
            if (item == catalog.end()) return;
            self->restockShopItem = item->second;
            if (self->restockCostText) self->restockCostText->text = std::to_string(item->second.mtCost);
            self->UpdateRestockButton();
        },
        false);

    // With ready off, Update neither counts down nor fetches until WaitUntilServerIsIdle has
    // finished. The loading flag also blocks a fetch from any other path during that wait.
    ready = false;
    ShowLoading(true);
    StartRoutine(WaitUntilServerIsIdle());
}

void ShopList::OnDisable() {
    // The same test as in OnEnable, so that hiding and showing the HUD, and pausing and unpausing,
    // stay in pairs.
    if (!TabScreenManager::IsTopLevelAbove(object())) {
        if (Game::instance) Game::instance->ShowUI();
        if (player) player->Unpause();
    }
    PlayOpenSound();
}

void ShopList::OnDestroy() {
    // The pieces hang under a separate stock holder created without a parent, not under this
    // screen, so they do not go away with it and have to be destroyed here.
    for (const engine::Ref<Equipment>& piece : itemsFromServer) {
        if (piece) scene().Destroy(&piece->object());
    }
    itemsFromServer.clear();
}

engine::Routine ShopList::WaitUntilServerIsIdle() {
    // A fetch of this screen's own counts too: it may wait in the queue behind another call.
    while (CloudHelper::IsScriptRunning() || fetching_ || retryPending_) co_await engine::NextFrame();
    // Loading is cleared together with ready: if the flag stayed set, the fetch that Update asks
    // for when the timer is due would return at once.
    ready = true;
    ShowLoading(false);
}

void ShopList::Update() {
    if (!ready) return;
    // A due time already past counts as zero, which both shows 0:00 and starts the fetch below.
    // While that fetch runs, this method asks again each frame, and RefreshFromServer turns those
    // calls away by the loading flag.
    const double left = std::max(0.0, nextRepopulate - Now());
    if (restockTimerText) restockTimerText->text = RESTOCK_TIMER_PREFIX + FormatCountdown(left);
    // A failed fetch waits out its back-off first.
    if (left <= 0 && !retryPending_) RefreshFromServer();
}

void ShopList::PlayOpenSound() {
    if (player && openSound) player->PlaySound(openSound, OPEN_SOUND_VOLUME, 1);
}

bool ShopList::IsLoading() const { return loading_; }

// The flag is set even when there is no display object, because it is more than a picture: it
// locks out fetches and disables the restock button.
void ShopList::ShowLoading(bool show) {
    loading_ = show;
    if (loadingDisplay) loadingDisplay->SetActive(show);
}

// ===== The item grid's steps =======================================================================

std::vector<Equipment*> ShopList::GetItemList() {
    std::vector<Equipment*> pieces;
    for (const engine::Ref<Equipment>& piece : itemsFromServer) {
        if (piece) pieces.push_back(piece.get());
    }
    return pieces;
}

engine::Image* ShopList::CreateItemSquareForItem(Equipment& piece) {
    // A token cost of zero or less marks a piece sold for gold. A token cost of 1500 picks the
    // token square and reads 1,500, while gold prices use the short BigNumber form.
    const bool forGold = piece.data.morvaneTokenCost <= 0;
    engine::Image* square = (forGold ? goldSquarePrefab : morvaneTokenSquarePrefab).Instantiate(scene(), &transform());
    if (!square) return nullptr;
    SetSquarePrice(square, forGold ? piece.data.goldCost.ToStringKzr() : WithSeparators(piece.data.morvaneTokenCost));
    return square;
}

void ShopList::Repopulate() {
    if (greeting) greeting->text = Pick(Greetings());
    // While the stock is still current, the squares stay and only the selection goes. Once the
    // time has passed, a fetch replaces the stock.
    if (Now() < nextRepopulate) {
        Unselect();
        return;
    }
    RefreshFromServer();
}

void ShopList::OnClickSquare(engine::Image* square) {
    // A click on the selected square is a toggle: it clears the selection and does not reach the
    // base class, which would select it again.
    if (square && square == selectedSquare.get()) {
        Unselect();
        return;
    }
    ItemList::OnClickSquare(square);
    // Only pieces of equipment get their price here. The squares made with AddItemSquare carry a
    // callback that sets the buy button from their own cost.
    if (Equipment* piece = GetEquForSquare(square)) UpdateCostButtons(piece->data.goldCost, 0);
}

// The buy buttons belong to a selection, so they are hidden with it. DoBuySelection relies on this
// to take the button away as soon as a purchase starts.
void ShopList::Unselect() {
    ItemList::Unselect();
    if (goldBuyButton) goldBuyButton->object().SetActive(false);
    if (morvaneTokenBuyButton) morvaneTokenBuyButton->object().SetActive(false);
}

void ShopList::OnDescriptionShown(const std::string& squareName, engine::Text& line) {
    // The collectible's description colours its name; every outside text in it is escaped.
    if (squareName == COLLECTIBLE_NAME) line.richText = true;
}

void ShopList::RefreshShopOnNextOpen() {
    // Zero lies in the past on the Now clock, so the stock counts as due. If the screen is open
    // and ready, its next Update already acts on it; if there is no shop, nothing happens.
    if (instance) instance->nextRepopulate = 0;
}

// ===== The stock ===================================================================================

void ShopList::ClearShop() {
    for (const engine::Ref<Equipment>& piece : itemsFromServer) {
        if (!piece) continue;
        piece->object().SetActive(false);
        scene().Destroy(&piece->object());
    }
    itemsFromServer.clear();
    // These point to squares of the old stock. Left in place, a later price update could write to
    // a square that no longer belongs to what is on sale.
    itemSquareByConsumableType.clear();
    expBookSquare = {};
    wisBookSquare = {};
    // The base version is named on purpose: this class's own Repopulate would unselect or ask for
    // a fetch, not redraw the grid. The item list is emptied before this, so GetItemList has
    // nothing to offer.
    ItemList::Repopulate();
}

void ShopList::RefreshFromServer() {
    // One fetch at a time. The flag set on the next line stays on until the stock is shown or a
    // retry is due, so calls made in between are dropped, not queued.
    if (IsLoading()) return;
    ShowLoading(true);
    ClearShop();
    // Kept apart from the loading flag, which reopening the screen also sets and
    // WaitUntilServerIsIdle clears. This one tells that wait that a request of the shop's own is
    // still out.
    fetching_ = true;
    const engine::Ref<ShopList> self(this);
    CloudHelper::GetShopData(
        [self](const ShopData& data) {
            if (!self) return;
            self->fetching_ = false;
            // One good reply ends the run of failures, so the next failure starts again at the
            // shortest wait and may show the message again.
            self->failedFetches = 0;
            self->UpdateShopData(data);
        },
        [self] {
            if (!self) return;
            self->fetching_ = false;
            self->OnFetchFailed();
        });
}

void ShopList::OnFetchFailed() {
    ++failedFetches;
    // Compared for equality, so a run of failures shows the message once, when the count reaches
    // the limit, and not at each later try.
    if (failedFetches == FETCH_TRIES_BEFORE_MESSAGE) Alert(FETCH_FAILED_MESSAGE);
    // Tried again at once at first, then less and less often while the server stays away.
    const float wait = std::min(FETCH_RETRY_MAX_SECONDS,
                                FETCH_RETRY_SECONDS * static_cast<float>(1 << std::min(failedFetches - 1, 8)));
    const engine::Ref<ShopList> self(this);
    retryPending_ = true;
    Game::WaitAnd(wait, [self] {
        if (!self) return;
        self->retryPending_ = false;
        // The flag has stayed on through the wait, so it must be cleared before RefreshFromServer,
        // which would otherwise return and end the retries. A closed screen does not fetch and is
        // only marked as due.
        self->ShowLoading(false);
        if (self->object().activeInHierarchy()) {
            self->RefreshFromServer();
        } else {
            RefreshShopOnNextOpen();
        }
    });
}

void ShopList::UpdateShopData(const ShopData& data) {
    // Data for a closed screen is dropped, not kept for later. The flag is cleared so that the
    // next opening can fetch, and the due time is reset so that it will.
    if (!object().activeInHierarchy()) {
        engine::Log::Info("Shop was closed while refreshing. Disabling loading display and setting to refresh on next "
                          "open.");
        ShowLoading(false);
        RefreshShopOnNextOpen();
        return;
    }
    ClearShop();
    // The stage's name comes from the server: escaped, so it cannot open markup.
    if (stageText) stageText->text = STAGE_TEXT_PREFIX + engine::RichText::Escape(data.stageName);
    nextEquipmentSlotUnlockCost = data.nextEquipmentSlotUnlockCost;
    expBookCost = data.expBookCost;
    wisBookCost = data.wisBookCost;
    // Made once and used for each later stock. It is inactive, so the pieces placed under it are
    // not active in the scene.
    if (!stockHolder_) {
        stockHolder_ = scene().CreateObject("Shop stock");
        stockHolder_->SetActive(false);
    }
    int royals = 0;
    for (const Equipment::Data& record : data.items) {
        Equipment* piece = Equipment::Create(record);
        if (!piece) continue;
        // Out of sight: the squares show copies of it.
        piece->transform().SetParent(&stockHolder_->transform());
        itemsFromServer.emplace_back(piece);
        if (record.quality == Equipment::Quality::ROYAL) ++royals;
    }
    // The achievement asks for at least two ROYAL pieces in one stock, and the event is raised
    // once for the stock, however many there are.
    if (royals > 1) AchievementEvents::onEarned.Invoke(Achievement::TWO_ROYALS);

    consumablesFromServer = data.consumables;
    // The server sends a remaining time, turned here into a moment on the local clock. With Now at
    // 100 and 300 seconds left, the next fetch is due at 400 and the timer starts at 5:00.
    nextRepopulate = Now() + data.secondsUntilRestock;
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    ItemList::Repopulate();

    for (std::size_t i = 0; i < squares.size(); ++i) {
        // The two lists run in parallel: the piece at an index belongs to the square at the same
        // index. This has to come after the grid is rebuilt, since the covers are attached to the
        // new squares.
        const Equipment* piece = equipment[i].get();
        if (!piece || !squares[i]) continue;
        if (std::find(data.soldIds.begin(), data.soldIds.end(), piece->data.id) != data.soldIds.end()) {
            ItemSoldOut(*squares[i], true);
        }
    }

    // Only the kinds the stock lists get a square.
    AddConsumableSquare(Consumable::Type::EXP_PILLS, EXP_PILLS_ITEM_NAME, expPillsSprite, EXP_PILLS_DESCRIPTION);
    AddConsumableSquare(Consumable::Type::STAMINA_PILLS, STAMINA_PILLS_ITEM_NAME, staminaPillsSprite,
                        STAMINA_PILLS_DESCRIPTION);
    AddConsumableSquare(Consumable::Type::BEAN, BEAN_ITEM_NAME, beanSprite, BEAN_DESCRIPTION);
    AddConsumableSquare(Consumable::Type::SOUL_ORB, SOUL_ORB_ITEM_NAME, soulOrbSprite, SOUL_ORB_DESCRIPTION);

    // The texts show the same multiplier in two forms: as the gain in percent for {0} and as the
    // factor itself for {1}. A multiplier of 1.5 would read as 50% and 1.5.
    const std::string percent = Extensions::ToStringKzr((static_cast<double>(Player::SKILL_BOOK_MULTI) - 1) * 100);
    const std::string multi = Extensions::ToStringKzr(Player::SKILL_BOOK_MULTI);
    auto bookText = [&](const std::string& text) {
        return ReplaceAll(ReplaceAll(text, "{0}", percent), "{1}", multi);
    };
    const engine::Ref<ShopList> self(this);
    // A cost of zero means there is no book to sell, so no square is made and wisBookSquare stays
    // empty from ClearShop.
    if (wisBookCost > 0) {
        // The volume on offer is one above those bought: after three purchases it reads Vol. 4.
        // This makes the square's name vary, which is why BuySelectedItemWithGold compares only
        // its beginning.
        const int volume = (player ? player->wisBooksBought : 0) + 1;
        wisBookSquare = AddItemSquare(
            WIS_BOOK_NAME + "\r\nVol. " + std::to_string(volume), wisBookSprite,
            bookText("500 dense pages of profound inspirational quotes. Now that's value for money!\r\n\r\nIncreases "
                     "Unrealised Wisdom gains by {0}%\r\n(wisdom * {1}^purchases)"),
            [self] {
                if (self) self->UpdateCostButtons(self->wisBookCost);
            },
            goldSquarePrefab, engine::Vec3{0, 0, 0});
        SetSquarePrice(wisBookSquare.get(), wisBookCost.ToStringKzr());
    }
    if (expBookCost > 0) {
        const int volume = (player ? player->expBooksBought : 0) + 1;
        expBookSquare = AddItemSquare(
            EXP_BOOK_NAME + "\r\nVol. " + std::to_string(volume), expBookSprite,
            bookText("Scrumptious insights into learning methodologies. It has nice big pictures in full "
                     "colour.\r\n\r\nIncreases experience gains by {0}%\r\n(exp * {1}^purchases)"),
            [self] {
                // The cost is read when the callback runs, not when the square is made, so a price
                // renewed by a purchase is the one that shows.
                if (self) self->UpdateCostButtons(self->expBookCost);
            },
            goldSquarePrefab, engine::Vec3{0, 0, 0});
        SetSquarePrice(expBookSquare.get(), expBookCost.ToStringKzr());
    }
    if (nextEquipmentSlotUnlockCost > 0) {
        engine::Image* slot = AddItemSquare(
            UNLOCK_EQUIPMENT_SLOT_NAME, fashionSenseSprite,
            "Wearing clothing is a core life skill that you Just. Don't. Have. Don't fret! Shopkeeper will teach you "
            "how to wear more layers of clothing.\r\n\r\nIncreases your max equipment slots by 1.",
            [self] {
                if (self) self->UpdateCostButtons(self->nextEquipmentSlotUnlockCost);
            },
            goldSquarePrefab, engine::Vec3{0, 0, 0});
        SetSquarePrice(slot, nextEquipmentSlotUnlockCost.ToStringKzr());
    }
    // Assigned even when the new stock has none, so an offer from the previous stock cannot still
    // be bought.
    collectible = data.collectible;
    if (collectible) {
        const std::string setName = CollectionHelper::GetCollectionName(collectible->id);
        const std::string itemName = CollectionHelper::GetCollectibleNameAndDescription(collectible->id,
                                                                                         collectible->index).first;
        // The colour tag works because OnDescriptionShown turns rich text on for the square with
        // this name. Under another name the tag would appear as plain text.
        const std::string description = "Oooh... This is the <color=orange>" + engine::RichText::Escape(itemName) +
                                        "</color> collectible from the " + engine::RichText::Escape(setName) +
                                        " set.\r\n\r\nShopkeeper " + Pick(CollectibleEndings()) +
                                        "\r\n\r\nIt's nice, but he's willing to let it go for the right price...";
        engine::Image* square = AddItemSquare(
            COLLECTIBLE_NAME, CollectionHelper::GetSpriteForCollectible(collectible->id, collectible->index),
            description,
            [self] {
                if (self && self->collectible) self->UpdateCostButtons(self->collectible->cost);
            },
            goldSquarePrefab, [](engine::Image& image) {
                // A piece without art shows nothing rather than a blank block.
                if (!image.sprite) image.color = engine::Color{0, 0, 0, 0};
                image.transform().SetLocalPosition(COLLECTIBLE_SPRITE_POSITION);
                // The sprite's size is set through its rectangle, so one is added when the image
                // has none.
                auto* rect = image.GetComponent<engine::UIRect>();
                if (!rect) rect = image.object().AddComponent<engine::UIRect>();
                rect->size = {COLLECTIBLE_SPRITE_SIZE, COLLECTIBLE_SPRITE_SIZE};
            });
        SetSquarePrice(square, collectible->cost.ToStringKzr());
    }

    // Loading ends before UpdateRestockButton runs, because IsRestockEnabled is false while the
    // flag is set and the button would be left looking disabled.
    ShowLoading(false);
    PlayOpenSound();
    UpdateRestockButton();
}

// The result points into consumablesFromServer and is valid until that list is replaced, so
// callbacks keep the type and look the entry up again. Null means the stock does not offer this
// kind.
const Consumable* ShopList::OfferedConsumable(Consumable::Type type) const {
    // A later entry of a kind replaces an earlier one.
    const Consumable* offered = nullptr;
    for (const Consumable& c : consumablesFromServer) {
        if (c.type == type) offered = &c;
    }
    return offered;
}

void ShopList::AddConsumableSquare(Consumable::Type type, const std::string& name, const engine::SpritePtr& sprite,
                                   const std::string& description) {
    const Consumable* offered = OfferedConsumable(type);
    if (!offered) return;
    const engine::Ref<ShopList> self(this);
    engine::Image* square = AddItemSquare(
        name, sprite, description,
        [self, type] {
            if (!self) return;
            if (const Consumable* c = self->OfferedConsumable(type)) self->UpdateCostButtons(c->goldCost);
        },
        goldSquarePrefab, CONSUMABLE_SPRITE_OFFSET);
    if (!square) return;
    SetSquarePrice(square, offered->goldCost.ToStringKzr());
    itemSquareByConsumableType[type] = square;
    // A consumable is covered when the shop has none left or the player already carries at least
    // one. With 5 in stock and 1 carried it still shows as sold out.
    if (offered->quantity < 1 || (player && player->GetConsumableQuantity(type) >= 1)) ItemSoldOut(*square, false);
}

void ShopList::RefreshConsumableCosts() {
    for (const auto& [type, square] : itemSquareByConsumableType) {
        // A kind that the renewed list no longer offers keeps the price it had.
        if (const Consumable* c = OfferedConsumable(type)) SetSquarePrice(square.get(), c->goldCost.ToStringKzr());
    }
}

void ShopList::SetSquarePrice(engine::Image* square, const std::string& text) {
    if (!square) return;
    engine::Transform* price = square->transform().Find(SQUARE_PRICE);
    if (!price) return;
    if (auto* label = price->object().GetComponentInChildren<engine::Text>(true)) label->text = text;
}

std::int64_t ShopList::GetMaxItemIdInCurrentStock() const {
    // An empty stock gives -1, which is below any id from zero up. RefreshAfterRestock compares
    // this value from before and after to notice new pieces.
    std::int64_t highest = -1;
    for (const engine::Ref<Equipment>& piece : itemsFromServer) {
        if (piece) highest = std::max(highest, piece->data.id);
    }
    return highest;
}

// ===== Sold-out covers =============================================================================

ShopList::SoldOutCover ShopList::ItemSoldOut(engine::Image& square, bool /*isEquipment*/) {
    SoldOutCover cover;
    engine::Object* overlay = nullptr;
    if (soldOutPrefab) {
        if (engine::Image* made = soldOutPrefab.Instantiate(scene(), &square.transform())) overlay = &made->object();
    }
    // Without the prefab an empty object stands in for the cover. Nothing is drawn, but
    // IsCoveredSoldOut still finds it by name and the click is still taken away.
    if (!overlay) overlay = scene().CreateObject(SOLD_OUT_COVER, &square.transform());
    overlay->SetName(SOLD_OUT_COVER);
    overlay->transform().SetLocalPosition(SOLD_OUT_POSITION);
    cover.overlay = overlay;
    if (auto* button = square.GetComponent<engine::Button>()) {
        // The click handler moves into the returned cover and the button gets an empty event, so
        // the square no longer reacts. A caller that may have to undo this must keep the cover, as
        // the handler is nowhere else.
        cover.oldClick = std::move(button->onClick);
        button->onClick = engine::Event<>();
    }
    return cover;
}

void ShopList::UndoItemSoldOut(engine::Image& square, SoldOutCover cover) {
    if (cover.overlay) {
        // Hidden as well as destroyed, so that IsCoveredSoldOut, which wants an active cover,
        // stops counting it at once.
        cover.overlay->SetActive(false);
        scene().Destroy(cover.overlay.get());
    }
    // The handler is moved back, so a cover can be undone once; a second use would put an empty
    // event on the button.
    if (auto* button = square.GetComponent<engine::Button>()) button->onClick = std::move(cover.oldClick);
}

bool ShopList::IsCoveredSoldOut(const engine::Image& square) {
    for (engine::Transform* child : square.transform().children()) {
        const engine::Object& o = child->object();
        if (o.name() == SOLD_OUT_COVER && !o.IsBeingDestroyed() && o.activeSelf()) return true;
    }
    return false;
}

// ===== Buying ======================================================================================

void ShopList::UpdateCostButtons(const BigNumber& goldCost, int /*morvaneTokenCost*/) {
    // Everything here sells for gold; the token button never shows.
    if (morvaneTokenBuyButton) morvaneTokenBuyButton->object().SetActive(false);
    if (!goldBuyButton) return;
    engine::Object& button = goldBuyButton->object();
    // An item without a positive price cannot be bought, so its button is hidden. One that is too
    // expensive keeps a dimmed button that shows the price.
    button.SetActive(goldCost > 0);
    // Having exactly the price is enough: 200 gold buys an item for 200. This affects only the
    // look; DoBuySelection tests the gold again.
    const bool affordable = player && !(player->gold < goldCost);
    for (engine::Image* image : button.GetComponentsInChildren<engine::Image>(true)) {
        // The dimmed alpha is given on a scale of 0 to 255 and the image wants 0 to 1, so 51 would
        // become 0.2.
        image->color.a = affordable ? 1.0f : BUY_IMAGE_ALPHA_DIMMED / 255.0f;
    }
    for (engine::Text* text : button.GetComponentsInChildren<engine::Text>(true)) {
        text->color = (affordable ? ENABLED_TEXT_COLOR : DISABLED_TEXT_COLOR).ToColor();
    }
    if (engine::Transform* label = button.transform().Find(COST_LABEL)) {
        if (auto* text = label->object().GetComponentInChildren<engine::Text>(true)) text->text = goldCost.ToStringKzr();
    }
}

void ShopList::BuySelectedItemWithGold() {
    if (!selectedSquare) return;
    // The name of the square's object decides which purchase this is, so it must be the name the
    // square was made with. Names that match none of the special ones fall through to the
    // equipment lookup at the end.
    const std::string name = selectedSquare->object().name();
    const engine::Ref<ShopList> self(this);

    const struct {
        const std::string& name;
        Consumable::Type type;
    } consumables[] = {{BEAN_ITEM_NAME, Consumable::Type::BEAN},
                       {STAMINA_PILLS_ITEM_NAME, Consumable::Type::STAMINA_PILLS},
                       {EXP_PILLS_ITEM_NAME, Consumable::Type::EXP_PILLS},
                       {SOUL_ORB_ITEM_NAME, Consumable::Type::SOUL_ORB}};
    for (const auto& c : consumables) {
        if (name != c.name) continue;
        const Consumable* offered = OfferedConsumable(c.type);
        if (!offered) return;
        // Copied out because the purchase callback should hold just the type, not the table entry,
        // which ends with this method.
        const Consumable::Type type = c.type;
        DoBuySelection(offered->goldCost, false, [self, type](auto onReply, auto onError) {
            ShopCalls::BuyConsumableFromShop(
                type,
                [self, onReply](bool success, const ShopData& shop) {
                    if (self && success) {
                        // The reply carries the consumables after the purchase, so later clicks
                        // and the price labels use the new costs. The screen may be gone by now,
                        // yet onReply still has to run to finish the purchase.
                        self->consumablesFromServer = shop.consumables;
                        self->RefreshConsumableCosts();
                    }
                    onReply(success);
                },
                onError);
        });
        return;
    }
    if (name == UNLOCK_EQUIPMENT_SLOT_NAME) {
        DoBuySelection(nextEquipmentSlotUnlockCost, false, [](auto onReply, auto onError) {
            InventoryCalls::BuyEquipmentSlotUpgrade(onReply, onError);
        });
        return;
    }
    const bool expBook = name.starts_with(EXP_BOOK_NAME);
    if (expBook || name.starts_with(WIS_BOOK_NAME)) {
        DoBuySelection(expBook ? expBookCost : wisBookCost, false, [self, expBook](auto onReply, auto onError) {
            ShopCalls::BuySkillBook(
                expBook,
                [self, expBook, onReply](bool success, const BigNumber& nextCost) {
                    // The next tome's price shows whatever the purchase did.
                    if (self) {
                        (expBook ? self->expBookCost : self->wisBookCost) = nextCost;
                        self->SetSquarePrice((expBook ? self->expBookSquare : self->wisBookSquare).get(),
                                             nextCost.ToStringKzr());
                    }
                    onReply(success);
                },
                onError);
        });
        return;
    }
    if (name == COLLECTIBLE_NAME) {
        if (!collectible) return;
        // A copy, so that the purchase sends the collectible that was selected even if a new stock
        // replaces the member.
        const ShopData::Collectible offered = *collectible;
        DoBuySelection(offered.cost, false, [offered](auto onReply, auto onError) {
            ShopCalls::BuyCollectibleFromShop(offered, onReply, onError);
        });
        return;
    }
    const Equipment* piece = GetEquForSquare(selectedSquare.get());
    if (!piece) return;
    // Only the id goes into the call, since the piece itself can be destroyed when the stock is
    // cleared.
    const std::int64_t id = piece->data.id;
    DoBuySelection(piece->data.goldCost, true,
                   [id](auto onReply, auto onError) { ShopCalls::BuyItemFromShop(id, onReply, onError); });
}

void ShopList::DoBuySelection(const BigNumber& goldCost, bool isEquipment, const PurchaseCall& call) {
    // The last test before gold is taken. It also covers a balance that has dropped since the
    // button was coloured.
    if (!player || !selectedSquare || player->gold < goldCost) return;
    // Taken before the server answers: with 1000 gold and a price of 300 the player sees 700 at
    // once. An error adds the 300 back, while a reply brings the server's own balance.
    player->gold -= goldCost;
    if (buySound) player->PlaySound(buySound, 1, 1);
    // Kept in a local because Unselect below clears the selection, and the callbacks need the
    // square to lift its cover.
    const engine::Ref<engine::Image> square = selectedSquare;
    // Both callbacks need the cover but just one of them will use it, so they share it. On success
    // neither does, and the square stays sold out.
    auto cover = std::make_shared<SoldOutCover>(ItemSoldOut(*square, isEquipment));
    Unselect();
    // The flag also keeps the timer from starting a fetch, which would clear the squares while
    // this purchase is open.
    ShowLoading(true);

    const engine::Ref<ShopList> self(this);
    call(
        [self, square, cover](bool success) {
            if (!self) return;
            if (!success) {
                // The reply has set the gold to the server's: nothing to give back here.
                if (square) self->UndoItemSoldOut(*square, std::move(*cover));
                Alert(OUT_OF_SYNC_MESSAGE);
            }
            self->ShowLoading(false);
        },
        [self, square, cover, goldCost] {
            // No reply (an error or a time-out): nothing was bought as far as the game knows.
            if (Player::instance) Player::instance->gold += goldCost;
            if (!self) return;
            if (square) self->UndoItemSoldOut(*square, std::move(*cover));
            self->ShowLoading(false);
            Alert(PURCHASE_ERROR_MESSAGE);
        });
}

// ===== Restocking ==================================================================================

bool ShopList::IsRestockEnabled() const {
    // A restock needs a known price, a player with enough tokens and no loading in progress.
    // Exactly the price is enough, and a negative token count is refused whatever the price is.
    return restockShopItem && player && player->morvaneTokens >= 0 &&
           static_cast<long long>(player->morvaneTokens) >= static_cast<long long>(restockShopItem->mtCost) &&
           !IsLoading();
}

void ShopList::UpdateRestockButton() {
    const bool enabled = IsRestockEnabled();
    if (restockButtonLabel) restockButtonLabel->color = (enabled ? ENABLED_TEXT_COLOR : DISABLED_TEXT_COLOR).ToColor();
    if (restockCostText) {
        restockCostText->color = (enabled ? originalRestockCostColor : DISABLED_TEXT_COLOR).ToColor();
    }
}

void ShopList::OnRestockButtonClick() {
    if (!IsRestockEnabled()) return;
    Game::PlayButtonClickSound();
    const engine::Ref<ShopList> self(this);
    ConfirmationPopup::Show(RESTOCK_QUESTION, static_cast<int>(restockShopItem->mtCost), [self](bool confirmed) {
        // The popup answers later, so the screen and the catalog item are tested again here.
        if (!confirmed || !self || !self->restockShopItem) return;
        // Must be read before ClearShop. From the emptied stock it would be -1, and
        // RefreshAfterRestock would take the old pieces for new ones.
        const std::int64_t previousMaxId = self->GetMaxItemIdInCurrentStock();
        onRestock.Invoke();
        self->ShowLoading(true);
        self->ClearShop();
        self->UpdateRestockButton();
        TokenCalls::PurchaseUnlistedItemWithMT(
            *self->restockShopItem, {},
            [self, previousMaxId](const platform::PurchaseItemResult&) {
                // On the scene's utility object, so closing the screen does not stop it.
                if (Game::instance) Game::instance->StartRoutine(RefreshAfterRestock(self, previousMaxId));
            },
            [self] {
                if (!self) return;
                // Clears the flag set before the payment, so that the fetch can run and bring back
                // the stock that was cleared.
                self->ShowLoading(false);
                self->RefreshFromServer();
            });
    });
}

// The server applies a restock a little later: fetch until a newer item shows, at most
// RESTOCK_ATTEMPTS times. The waits capture nothing (see ItemList's demonstration loop).
engine::Routine ShopList::RefreshAfterRestock(engine::Ref<ShopList> self, std::int64_t previousMaxId) {
    engine::Log::Info("Waiting for shop restock to trigger before refreshing shop...");
    co_await engine::Seconds(0.5);
    for (int attempts = 0;;) {
        // The loading display covers the pause before the fetch, and the flag keeps Update from
        // fetching on its own in that time.
        self->ShowLoading(true);
        if (attempts > 0) {
            engine::Log::Info("Shop still not restocked. Clearing data, waiting 1s and fetching shopdata again...");
            self->ClearShop();
        }
        self->UpdateRestockButton();
        co_await engine::Seconds(1);
        // RefreshFromServer returns at once while the flag is set, so it is dropped just before
        // the call, which sets it again for the fetch.
        self->ShowLoading(false);
        engine::Log::Info("Refreshing shop from server now to see if restock was successful...");
        self->RefreshFromServer();
        while (self && self->IsLoading()) co_await engine::NextFrame();
        // Counted once loading has ended. A failed fetch keeps the flag through its back-off and
        // retry, so however many tries that takes, they use up one attempt.
        ++attempts;
        // New stock shows by a higher id: if the highest was 40, a fetch that still ends at 40
        // leads to another round, and one with a 43 ends the wait.
        if (self->GetMaxItemIdInCurrentStock() > previousMaxId) {
            engine::Log::Info("Shop restock succcessful.");
            co_return;
        }
        // After the last attempt the stock just fetched stays on show, and the normal timer in
        // Update takes over again.
        if (attempts >= RESTOCK_ATTEMPTS) {
            engine::Log::Info("Shop failed to restock.");
            co_return;
        }
    }
}
