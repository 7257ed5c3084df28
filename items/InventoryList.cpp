/*
 * Runs the screen where the player sorts, wears, sells, upgrades and uses what he owns. Wearing
 * and selling change the live player at once, while equipmentChanged and soldItemIds note what the
 * server has yet to hear; closing the screen sends both in one sync, unless an upgrade has taken
 * the sold ids first. Sorting reorders the player's own inventory, and Repopulate rebuilds the
 * grid, its worn markers and the consumable squares. A click on a square sets the buttons, the
 * labels and equipEnabled_, and the equip, sell and use actions then work on selectedSquare.
 * Loadouts are kept as text made of item ids and travel through the save record.
 */
#include "items/InventoryList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "items/InventoryCalls.h"
#include "items/UpgradeButton.h"
#include "kit/Extensions.h"
#include "records/Story.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// onSortPressed is static and not tied to one list, so its listeners have to be dropped separately
// from any list's own end.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { InventoryList::onSortPressed.Clear(); });

using PieceRef = engine::Ref<Equipment>;

// A null parent gives null, so lookups can be chained without a test at each step.
engine::Object* ObjectUnder(engine::Object* parent, std::string_view name) {
    if (!parent) return nullptr;
    engine::Transform* found = parent->transform().Find(name);
    return found ? &found->object() : nullptr;
}

engine::Text* TextUnder(engine::Object* parent, std::string_view name) {
    engine::Object* found = ObjectUnder(parent, name);
    return found ? found->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// The order of pieces that tie on what a sort looks at: by display name, then by id, so every
// sort is total and lists come out the same every time.
bool ByNameThenId(const Equipment& a, const Equipment& b) {
    if (a.metadata.name != b.metadata.name) return a.metadata.name < b.metadata.name;
    return a.data.id < b.data.id;
}

// Sorts the refs by `before`; refs to destroyed pieces go last.
template <typename Before>
void SortPieces(std::vector<PieceRef>& pieces, Before before) {
    // A live ref goes before a dead one, and two dead ones compare false both ways. That keeps the
    // strict weak ordering std::stable_sort requires, and `before` is handed live pieces only.
    std::stable_sort(pieces.begin(), pieces.end(), [&before](const PieceRef& a, const PieceRef& b) {
        if (!a || !b) return static_cast<bool>(a) && !b;
        return before(*a, *b);
    });
}

bool IsStartingGear(const Equipment& piece) {
    return piece.data.id == Equipment::STARTING_GI_ID || piece.data.id == Equipment::STARTING_BELT_ID;
}

engine::Color Colour(engine::Color32 colour) { return colour.ToColor(); }

}  // namespace

// ===== Opening, closing and the save record ========================================================

void InventoryList::Initialise() {
    ItemList::Initialise();
    // The base part runs on each call, the rest once: a second pass would subscribe the save
    // handler again.
    if (inventoryInitialised_) return;
    inventoryInitialised_ = true;

    // If the section or one of its children is missing, the matching refs stay null; the code
    // below tests them before use.
    engine::Object* section = selectionSection.get();
    auto buttonUnder = [section](std::string_view name) -> engine::Button* {
        engine::Object* found = ObjectUnder(section, name);
        return found ? found->GetComponent<engine::Button>() : nullptr;
    };
    equipButton = buttonUnder("Btn_Equip");
    upgradeButton = buttonUnder("Btn_Upgrade");
    sellButton = buttonUnder("Btn_Sell");
    useButton = buttonUnder("Btn_Use");
    if (equipButton) equipLabel = equipButton->object().GetComponentInChildren<engine::Text>(true);
    if (section) upgrader = section->GetComponentInChildren<UpgradeButton>(true);
    if (UpgradeButton* button = upgrader.get()) {
        const engine::Ref<InventoryList> self(this);
        // The upgrade button takes the unsent sales through this, which empties the list here, so
        // the closing sync does not report the same ids a second time. A list that is gone yields
        // no ids.
        button->takePendingSales = [self] { return self ? self->TakeSoldItemIds() : std::vector<std::int64_t>{}; };
    }
    if (sellButton) {
        sellLabel = TextUnder(&sellButton->object(), "Label");
        sellAmountLabel = TextUnder(&sellButton->object(), "SellAmountLabel");
    }
    // Remembered because UpdateLabelsFor greys this label for a worn piece and needs the first
    // colour back for the next one that can be sold.
    if (sellAmountLabel) defaultSellAmountColor = sellAmountLabel->color;
    if (Prefabs* registry = Prefabs::instance) {
        equippedSymbolPrefab = registry->equippedSymbol;
        equipSound = registry->equipSound;
        unequipSound = registry->unequipSound;
    }
    // OnDestroy must build the same pair of object and method to unsubscribe.
    SaveFile::Subscribe(SaveFile::Drink(this, &InventoryList::DrinkSaveFile));
}

void InventoryList::OnEnable() {
    // Set before the base call, so a list filled there already comes out in worn order.
    sortType = SortType::WORN;
    ItemList::OnEnable();
    // Each opening starts with nothing pending. OnDisable normally sends and clears these, but it
    // leaves them as they are when there is no server client.
    equipmentChanged = false;
    soldItemIds.clear();
    SetUpLoadoutButtons();
    HideLoadingDisplay();
}

// One sync covers the whole visit, however many pieces were worn, taken off or sold; a visit that
// changed nothing sends nothing.
void InventoryList::OnDisable() {
    if (!equipmentChanged && soldItemIds.empty()) return;
    // The scene is going (the game quits with the screen open): there is no server client left
    // to tell, and the next check-in brings the server's record anyway.
    if (!CloudHelper::instance) return;
    // The ids are passed by value, so clearing the member below does not touch the list being
    // sent, which may be needed again for retries.
    InventoryCalls::SynchroniseInventory(soldItemIds, {});
    equipmentChanged = false;
    soldItemIds.clear();
}

// Hands the pending ids to the caller, who then has to report them: after the swap the member is
// empty and OnDisable no longer knows of these sales.
std::vector<std::int64_t> InventoryList::TakeSoldItemIds() {
    std::vector<std::int64_t> sold;
    sold.swap(soldItemIds);
    return sold;
}

void InventoryList::OnDestroy() { SaveFile::Unsubscribe(SaveFile::Drink(this, &InventoryList::DrinkSaveFile)); }

// One handler serves both directions: loading copies the loadouts out of the record, saving copies
// them into it.
void InventoryList::DrinkSaveFile(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        loadoutOne = record.equipmentSetOne;
        loadoutTwo = record.equipmentSetTwo;
    } else {
        record.equipmentSetOne = loadoutOne;
        record.equipmentSetTwo = loadoutTwo;
    }
}

void InventoryList::HideLoadingDisplay() {
    if (loadingDisplay) loadingDisplay->SetActive(false);
}

// ===== Listing and sorting =========================================================================

std::vector<Equipment*> InventoryList::GetItemList() {
    std::vector<Equipment*> pieces;
    if (!player) return pieces;
    // The chosen sort reorders player->inventory itself, and the loop below only filters it.
    // Skipped pieces therefore stay in the inventory, in their sorted place.
    switch (sortType) {
        case SortType::WORN: SortEquipmentByWorn(); break;
        case SortType::EXP: SortEquipmentByExp(); break;
        case SortType::GOLD: SortEquipmentByGold(); break;
    }
    // The starting gi and belt wait until the hall sensei hands them over.
    const bool hideStartingGear =
        player->senseiState < static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR);
    for (const PieceRef& piece : player->inventory) {
        if (!piece || piece.get() == player->uncollectedEquipment.get()) continue;
        if (hideStartingGear && IsStartingGear(*piece)) continue;
        pieces.push_back(piece.get());
    }
    return pieces;
}

void InventoryList::SortEquipmentByWorn() {
    if (!player) return;
    const Player& p = *player;
    // The grid follows GetSortOrder, but the marker numbers follow the position in
    // player->equipped, so the numbers need not rise from square to square.
    SortPieces(player->inventory, [&p](const Equipment& a, const Equipment& b) {
        const bool aWorn = p.IsEquipped(&a), bWorn = p.IsEquipped(&b);
        // Past this test both pieces are worn or neither is, so aWorn speaks for both below.
        if (aWorn != bWorn) return aWorn;
        // Worn pieces in the order the body layers them.
        if (aWorn && a.GetSortOrder() != b.GetSortOrder()) return a.GetSortOrder() < b.GetSortOrder();
        return ByNameThenId(a, b);
    });
}

// Highest flat experience first. GetBestExpSet depends on this direction, since it takes pieces
// from the front.
void InventoryList::SortEquipmentByExp() {
    if (!player) return;
    SortPieces(player->inventory, [](const Equipment& a, const Equipment& b) {
        if (a.data.flatExp != b.data.flatExp) return a.data.flatExp > b.data.flatExp;
        return ByNameThenId(a, b);
    });
}

// Highest flat gold first, which GetBestGoldSet depends on in the same way.
void InventoryList::SortEquipmentByGold() {
    if (!player) return;
    SortPieces(player->inventory, [](const Equipment& a, const Equipment& b) {
        if (a.data.flatGold != b.data.flatGold) return a.data.flatGold > b.data.flatGold;
        return ByNameThenId(a, b);
    });
}

void InventoryList::SortBy(SortType type) {
    // Stored before Repopulate, because GetItemList reads it to pick the sort.
    sortType = type;
    onSortPressed.Invoke();
    // This also plays the button click, so a sort press is heard even when the popup was not open.
    CloseLoadoutsPopup();
    Repopulate();
}

void InventoryList::SortByWorn() { SortBy(SortType::WORN); }
void InventoryList::SortByExp() { SortBy(SortType::EXP); }
void InventoryList::SortByGold() { SortBy(SortType::GOLD); }

// ===== The grid, the count line and the markers ====================================================

void InventoryList::Repopulate() {
    // These entries belong to the squares of the previous grid; AddConsumableSquare fills the list
    // again below.
    consumableSquares_.clear();
    ItemList::Repopulate();
    UpdateEquippedCount();
    if (player) {
        // Relies on squares and equipment running in step: equipment[i] is the piece that
        // squares[i] shows.
        for (std::size_t i = 0; i < squares.size(); ++i) {
            Equipment* piece = equipment[i].get();
            if (piece && squares[i] && player->IsEquipped(piece)) AddEquippedSymbol(*piece, *squares[i]);
        }
    }

    // Each consumable square goes first, so they read soul orb, neuro pills, bean, exp pills,
    // stamina pills, then the equipment.
    const engine::Ref<InventoryList> self(this);
    // The click action shared by the consumable squares: it swaps the equipment buttons for the
    // use button. It holds a Ref, so a click that outlives the list does nothing.
    auto showUse = [self] {
        if (!self) return;
        self->SetButtonShown(self->equipButton, false);
        self->SetButtonShown(self->upgradeButton, false);
        self->SetButtonShown(self->sellButton, false);
        self->SetButtonShown(self->useButton, true);
    };
    const engine::Vec3 zero{0, 0, 0};
    AddConsumableSquare(Consumable::Type::STAMINA_PILLS, STAMINA_PILLS_ITEM_NAME, staminaPillsSprite,
                        STAMINA_PILLS_DESCRIPTION, showUse, zero);
    AddConsumableSquare(Consumable::Type::EXP_PILLS, EXP_PILLS_ITEM_NAME, expPillsSprite, EXP_PILLS_DESCRIPTION, showUse,
                        zero);
    AddConsumableSquare(Consumable::Type::BEAN, BEAN_ITEM_NAME, beanSprite, BEAN_DESCRIPTION, showUse, zero);
    AddConsumableSquare(Consumable::Type::NEURO_PILLS, NEURO_PILLS_ITEM_NAME, neuroPillSprite, NEURO_PILLS_DESCRIPTION,
                        showUse, zero);
    AddConsumableSquare(Consumable::Type::SOUL_ORB, SOUL_ORB_ITEM_NAME, soulOrbSprite, SOUL_ORB_INVENTORY_DESCRIPTION,
                        showUse, zero);
}

void InventoryList::UpdateEquippedCount() {
    if (!equippedItemsText || !player) return;
    // Refs to destroyed pieces are not counted: with four refs, one of them dead, and five slots
    // the line reads "EQUIPPED 3/5".
    const auto worn = std::count_if(player->equipped.begin(), player->equipped.end(),
                                    [](const PieceRef& piece) { return static_cast<bool>(piece); });
    equippedItemsText->text = "EQUIPPED " + std::to_string(worn) + "/" + std::to_string(player->maxEquipped);
}

void InventoryList::AddEquippedSymbol(const Equipment& piece, engine::Image& square) {
    if (!equippedSymbolPrefab || !player) return;
    const auto& worn = player->equipped;
    // The marker shows the place in the worn list counted from one, so the piece at index 2 gets
    // "3". Call this for worn pieces only: for another the search stops at the end and the number
    // would be one more than the list's size.
    const auto at = std::find_if(worn.begin(), worn.end(), [&piece](const PieceRef& r) { return r.get() == &piece; });
    engine::Image* marker = equippedSymbolPrefab.Instantiate(scene(), &square.transform());
    if (!marker) return;
    // RemoveEquippedSymbol finds the marker by this name.
    marker->object().SetName(EQUIPPED_SYMBOL_NAME);
    if (auto* number = marker->object().GetComponentInChildren<engine::Text>(true)) {
        number->text = std::to_string(at - worn.begin() + 1);
    }
}

void InventoryList::RemoveEquippedSymbol(engine::Image& square) {
    engine::Transform* marker = square.transform().Find(EQUIPPED_SYMBOL_NAME);
    if (!marker) return;
    // Detached and hidden before it is destroyed, so that a search by name on this square no
    // longer meets it, whenever the destruction takes effect. EquipSelectedItem adds a new marker
    // straight after removing the old one.
    marker->SetParent(nullptr);
    marker->object().SetActive(false);
    square.scene().Destroy(&marker->object());
}

// ===== Selection ===================================================================================

void InventoryList::SetButtonShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (button) button->object().SetActive(shown);
}

void InventoryList::OnClickSquare(engine::Image* square) {
    // The offered piece must not change while its upgrade is being confirmed.
    if (upgrader && upgrader->IsCurrentlyUpgrading()) return;
    // A second click on the selected square unselects it, which is why the upgrade callback below
    // has to unselect before it clicks again.
    if (square && square == selectedSquare.get()) {
        Unselect();
        return;
    }
    ItemList::OnClickSquare(square);
    Equipment* piece = GetEquForSquare(square);
    // A square with no piece behind it, such as a consumable's, stops here; its own click action
    // sets the buttons.
    if (!piece) return;

    const Equipment::Data& record = piece->data;
    SetButtonShown(equipButton, true);
    // Level 9 is the last at which the upgrade is offered; at level 10 the button is hidden.
    SetButtonShown(upgradeButton, record.royalAugmentLevel <= 9 && !piece->IsPyjamas());
    if (record.id <= 0) {
        // The opening story's gear is neither upgraded nor sold.
        SetButtonShown(upgradeButton, false);
        SetButtonShown(sellButton, false);
    } else {
        // The comparison is <= here but < in GetItemList. While the state is exactly
        // WAITING_FOR_PLAYER_TO_EQUIP_GEAR, the starting gi and belt are listed but cannot be sold
        // with this button.
        const bool keepStartingGear =
            IsStartingGear(*piece) &&
            player && player->senseiState <= static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR);
        SetButtonShown(sellButton, !keepStartingGear);
    }
    SetButtonShown(useButton, false);
    UpdateLabelsFor(*piece);

    if (!upgrader) return;
    const engine::Ref<InventoryList> self(this);
    const engine::Ref<engine::Image> clicked(square);
    const PieceRef upgraded(piece);
    // Once the upgrader calls back, the square is clicked afresh so that the buttons, labels and
    // sale value are worked out again from the piece, and its colour block is redone. The refs
    // turn this into nothing if the list or the square has gone in the meantime.
    upgrader->SetEquipment(piece, [self, clicked, upgraded] {
        if (!self || !clicked) return;
        InventoryList& list = *self;
        if (list.selectedSquare.get() == clicked.get()) list.Unselect();
        list.OnClickSquare(clicked.get());
        engine::Transform* block = clicked->transform().Find("ColorBlock");
        engine::Image* blockImage = block ? block->object().GetComponent<engine::Image>() : nullptr;
        if (blockImage && upgraded) UpdateColorBlockForEquipment(*blockImage, *upgraded);
    });
}

void InventoryList::UpdateLabelsFor(const Equipment& piece) {
    const bool worn = player && player->IsEquipped(&piece);
    // A worn piece can come off even when CanEquipItem would refuse it, for instance on a full
    // body. The button stays visible when this is false; only the label is greyed, and
    // EquipSelectedItem checks the flag.
    equipEnabled_ = worn || (player && player->CanEquipItem(&piece));
    if (equipLabel) {
        equipLabel->text = worn ? UNEQUIP_LABEL : EQUIP_LABEL;
        equipLabel->color = Colour(equipEnabled_ ? ENABLED_TEXT_COLOR : DISABLED_TEXT_COLOR);
    }
    // Grey for a worn piece because SellSelected refuses to sell one; it has to be taken off
    // first.
    if (sellLabel) sellLabel->color = Colour(worn ? DISABLED_TEXT_COLOR : ENABLED_TEXT_COLOR);
    if (sellAmountLabel) {
        sellAmountLabel->color = worn ? Colour(DISABLED_TEXT_COLOR) : defaultSellAmountColor;
        sellAmountLabel->text = Extensions::ToStringKzr(CalculateSellValue(piece).core);
    }
}

void InventoryList::Unselect() {
    ItemList::Unselect();
    // Cleared along with the selection, so EquipSelectedItem does nothing until another piece is
    // clicked.
    equipEnabled_ = false;
    if (equipLabel) {
        equipLabel->text = EQUIP_LABEL;
        equipLabel->color = Colour(DISABLED_TEXT_COLOR);
    }
    if (sellLabel) sellLabel->color = Colour(DISABLED_TEXT_COLOR);
    SetButtonShown(equipButton, false);
    SetButtonShown(upgradeButton, false);
    SetButtonShown(sellButton, false);
    SetButtonShown(useButton, false);
}

// ===== Wearing =====================================================================================

void InventoryList::TakeOff(Equipment& piece) {
    // EquipItem toggles, so without this test a piece that is not worn would be put on instead.
    if (!player || !player->IsEquipped(&piece)) return;
    player->EquipItem(&piece);
    InventoryCalls::PutAway(*player, piece);
}

void InventoryList::EquipSelectedItem() {
    // Counted even when nothing else happens: the closing sync then tells the server the worn set.
    equipmentChanged = true;
    Equipment* piece = GetEquForSquare(selectedSquare.get());
    if (!piece || !player || !equipEnabled_) return;

    if (player->IsEquipped(piece)) {
        TakeOff(*piece);
    } else {
        player->EquipItem(piece);
    }
    // Asked of the player again after the toggle, so the label, marker and sound follow what he
    // wears now, not what the press was meant to do.
    const bool worn = player->IsEquipped(piece);
    UpdateLabelsFor(*piece);
    UpdateEquippedCount();
    engine::Image& square = *selectedSquare;
    if (worn) {
        AddEquippedSymbol(*piece, square);
        player->PlaySound(equipSound, EQUIP_VOLUME, 1);
        // The piece stays selected after being put on, its label now offering to take it off;
        // taking a piece off ends in Unselect.
        return;
    }
    RemoveEquippedSymbol(square);
    player->PlaySound(unequipSound, EQUIP_VOLUME, 1);
    Unselect();
    // The pieces after it moved up one place in the worn list.
    for (std::size_t i = 0; i < squares.size(); ++i) {
        Equipment* listed = equipment[i].get();
        if (!listed || !squares[i] || !player->IsEquipped(listed)) continue;
        // With pieces marked 1, 2 and 3 and the second taken off, the third now stands at index 1,
        // so its marker is replaced by one reading 2.
        RemoveEquippedSymbol(*squares[i]);
        AddEquippedSymbol(*listed, *squares[i]);
    }
}

// ===== Selling =====================================================================================

BigNumber InventoryList::CalculateSellValue(const Equipment& piece) {
    // In whole cents, rounded up, in the large number type: a 32-bit float would lose digits
    // above about seven and overflow long before the gold prices do.
    const BigNumber cents = piece.data.goldCost * BigNumber(static_cast<double>(SELL_FACTOR) * 100);
    // A value of 12.3 cents is raised to 13 and comes back as 0.13.
    return BigNumber(std::ceil(cents.core)) / BigNumber(100);
}

void InventoryList::SellSelectedItem() { SellSelected(false); }

// Sells whatever is selected at the moment of confirming, and hides the prompt whether or not a
// sale took place.
void InventoryList::ConfirmSellValuableItem() {
    SellSelected(true);
    if (sellPrompt) sellPrompt->SetActive(false);
}

void InventoryList::CloseSellPrompt() {
    if (sellPrompt) sellPrompt->SetActive(false);
}

void InventoryList::SellSelected(bool allowSellingValuable) {
    Equipment* piece = GetEquForSquare(selectedSquare.get());
    if (!piece || !player) return;
    // A worn piece is not sold, so there is nothing to ask about.
    if (player->IsEquipped(piece)) return;
    // Worked out anew for each sale, since every sale or purchase can change which pieces make up
    // the best sets.
    const GearWorthKeeping keep = GetGearWorthKeeping();
    const bool valuable = std::find(keep.ids.begin(), keep.ids.end(), piece->data.id) != keep.ids.end();
    // The first press on a valuable piece only opens the prompt; ConfirmSellValuableItem comes
    // back with the flag set and gets past this point.
    if (valuable && !allowSellingValuable) {
        if (sellPrompt) sellPrompt->SetActive(true);
        return;
    }
    SellItem(*piece, true);
}

// The sale takes effect on the live player at once, and the id waits in soldItemIds for the
// server. Price and id are read before the object is destroyed. Because this erases from
// player->inventory, a caller must not be looping over that vector. With isFinalSale false, the
// sound and the rebuild of the grid are left to a later call.
void InventoryList::SellItem(Equipment& piece, bool isFinalSale) {
    if (!player || player->IsEquipped(&piece)) return;
    std::erase_if(player->inventory, [&piece](const PieceRef& r) { return r.get() == &piece; });
    player->gold += CalculateSellValue(piece);
    soldItemIds.push_back(piece.data.id);
    piece.object().SetActive(false);
    scene().Destroy(&piece.object());
    if (!isFinalSale) return;
    if (Prefabs::instance) player->PlaySound(Prefabs::instance->buyItemSound, 1, 1);
    Repopulate();
}

std::vector<Equipment*> InventoryList::GetBestSet(const std::function<bool(const Equipment&)>& viable) const {
    std::vector<Equipment*> best;
    if (!player) return best;
    // A negative slot count is raised to 0 before the cast, as it would otherwise turn into a huge
    // unsigned limit.
    const auto limit = static_cast<std::size_t>(std::max(player->maxEquipped, 0));
    // Takes the first viable pieces in the order the inventory has now, so the result is only the
    // best set if the caller has just sorted. With three slots and values 9, 7, 4 and 2, it takes
    // 9, 7 and 4.
    for (const PieceRef& piece : player->inventory) {
        if (best.size() >= limit) break;
        if (piece && viable(*piece)) best.push_back(piece.get());
    }
    return best;
}

std::vector<Equipment*> InventoryList::GetBestExpSet() {
    SortEquipmentByExp();
    // Pieces that give no experience are left out even when slots remain free, so they do not
    // count as worth keeping.
    return GetBestSet([](const Equipment& piece) { return piece.data.flatExp > 0; });
}

std::vector<Equipment*> InventoryList::GetBestGoldSet() {
    SortEquipmentByGold();
    return GetBestSet([](const Equipment& piece) { return piece.data.flatGold > BigNumber(0); });
}

// Joins the ids of both best sets; a piece in both appears twice, which does not matter to the
// searches made on the list. The tier mark comes from the experience set alone and the enemy gold
// mark from the gold set alone. As a side effect player->inventory is left sorted by gold, until
// GetItemList next sorts it.
InventoryList::GearWorthKeeping InventoryList::GetGearWorthKeeping() {
    GearWorthKeeping keep;
    for (const Equipment* piece : GetBestExpSet()) {
        keep.ids.push_back(piece->data.id);
        keep.bestTier = std::max(keep.bestTier, piece->data.tier);
    }
    for (const Equipment* piece : GetBestGoldSet()) {
        keep.ids.push_back(piece->data.id);
        if (piece->data.basedOnEnemyGold > keep.bestEnemyGold) keep.bestEnemyGold = piece->data.basedOnEnemyGold;
    }
    return keep;
}

void InventoryList::SellJunk() {
    if (!player) return;
    // Taken once before any sale, so the marks the pieces are measured against do not move as the
    // junk goes.
    const GearWorthKeeping keep = GetGearWorthKeeping();
    const bool fewSlots = player->maxEquipped < JUNK_KEEPS_GOOD_GEAR_BELOW_SLOTS;
    auto kept = [&](const Equipment& piece) {
        const Equipment::Data& r = piece.data;
        if (std::find(keep.ids.begin(), keep.ids.end(), r.id) != keep.ids.end()) return true;
        // The id test keeps every piece numbered up to and including the starting belt.
        if (player->IsEquipped(&piece) || r.id <= Equipment::STARTING_BELT_ID || piece.IsPyjamas()) return true;
        // The drop lying in the stage is not listed, so it is not the player's to sell from here.
        if (&piece == player->uncollectedEquipment.get()) return true;
        const bool good = r.quality == Equipment::Quality::ELITE || r.quality == Equipment::Quality::ROYAL;
        // With few slots and a best tier of 5, an elite or royal piece of tier 5 is kept; one of
        // tier 4 is kept only if its basedOnEnemyGold reaches the best found. With enough slots,
        // quality alone saves nothing.
        return good && fewSlots && (r.tier >= keep.bestTier || r.basedOnEnemyGold >= keep.bestEnemyGold);
    };
    // Gathered first and sold afterwards, because SellItem erases from the inventory this loop
    // walks.
    std::vector<PieceRef> junk;
    for (const PieceRef& piece : player->inventory) {
        if (piece && !kept(*piece)) junk.push_back(piece);
    }
    // One sound and one re-population, at the last sale.
    for (std::size_t i = 0; i < junk.size(); ++i) {
        if (junk[i]) SellItem(*junk[i], i + 1 == junk.size());
    }
}

// ===== Loadouts ====================================================================================

bool InventoryList::HasLoadouts() const { return player && player->HasFlag(Player::Flag::BOUGHT_LOADOUT_BUTTON); }

void InventoryList::SetUpLoadoutButtons() {
    if (loadoutsLockedButton) loadoutsLockedButton->SetActive(!HasLoadouts());
}

void InventoryList::OpenLoadoutsPopup() {
    Game::PlayButtonClickSound();
    // Without the loadouts flag the press still clicks, but the overlay stays shut.
    if (HasLoadouts() && loadoutsOverlay) loadoutsOverlay->SetActive(true);
}

void InventoryList::CloseLoadoutsPopup() {
    Game::PlayButtonClickSound();
    if (loadoutsOverlay) loadoutsOverlay->SetActive(false);
}

// Each id is followed by a dash, the last one too: wearing 12, 7 and 31 gives "12-7-31-", and
// wearing nothing gives an empty text. The wearing order is kept, and EquipLoadout puts the pieces
// on in that order.
std::string InventoryList::WornLoadoutText() const {
    std::string text;
    if (!player) return text;
    for (const PieceRef& piece : player->equipped) {
        if (piece) text += std::to_string(piece->data.id) + "-";
    }
    return text;
}

// Changes only the text held here; it enters the save record when DrinkSaveFile is next called for
// saving.
void InventoryList::SaveLoadoutOne() {
    loadoutOne = WornLoadoutText();
    CloseLoadoutsPopup();
}

void InventoryList::SaveLoadoutTwo() {
    loadoutTwo = WornLoadoutText();
    CloseLoadoutsPopup();
}

void InventoryList::LoadLoadoutOne() {
    EquipLoadout(loadoutOne);
    CloseLoadoutsPopup();
}

void InventoryList::LoadLoadoutTwo() {
    EquipLoadout(loadoutTwo);
    CloseLoadoutsPopup();
}

// No loadout at all, as opposed to an empty one: both strip the body, but this one does not count
// towards the loadouts achievement.
void InventoryList::UnequipAll() {
    EquipLoadout(std::nullopt);
    CloseLoadoutsPopup();
}

void InventoryList::EquipLoadout(const std::optional<std::string>& loadout) {
    if (!player) return;
    // A copy, because TakeOff changes player->equipped while the loop runs.
    const std::vector<PieceRef> worn = player->equipped;
    for (const PieceRef& piece : worn) {
        if (piece) TakeOff(*piece);
    }
    std::unordered_map<std::int64_t, Equipment*> byId;
    for (const PieceRef& piece : player->inventory) {
        // emplace keeps the first piece met, so a repeated id always means the earlier one in the
        // inventory.
        if (piece) byId.emplace(piece->data.id, piece.get());
    }
    if (loadout) {
        std::string_view rest = *loadout;
        while (!rest.empty()) {
            // For "12-7-" the parts are "12" and "7"; the closing dash leaves nothing over and the
            // loop ends. A text without a closing dash still yields its last part.
            const std::size_t dash = rest.find('-');
            const std::string_view part = rest.substr(0, dash);
            rest = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash + 1);
            std::int64_t id = 0;
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
            // The whole part must be a number that fits. An empty part, "12x" or a number too
            // large is skipped, and the ids after it are still read.
            if (part.empty() || error != std::errc{} || end != part.data() + part.size()) continue;
            const auto found = byId.find(id);
            // The piece may have been sold since the loadout was saved; the others still go on.
            if (found == byId.end()) continue;
            Equipment* piece = found->second;
            // An id written twice stays on (putting on toggles); a full body takes no more.
            if (player->IsEquipped(piece) || !player->CanEquipItem(piece)) continue;
            player->EquipItem(piece);
        }
        // Fires for any loadout that was loaded, even if none of its pieces could be put on.
        AchievementEvents::onEarned.Invoke(Achievement::LOADOUTS);
    }
    Repopulate();
    // Set without comparing the old and new worn sets, so closing the screen syncs even if the
    // same pieces went back on.
    equipmentChanged = true;
}

// ===== Consumables =================================================================================

engine::Image* InventoryList::AddConsumableSquare(Consumable::Type type, const std::string& name,
                                                  const engine::SpritePtr& sprite, const std::string& description,
                                                  std::function<void()> onClick, engine::Vec3 spriteOffset) {
    // A kind the player has none of gets no square, and callers receive null.
    if (!player || player->GetConsumableQuantity(type) <= 0) return nullptr;
    engine::Image* square = AddItemSquare(name, sprite, description, std::move(onClick), spriteOffset);
    if (square) consumableSquares_.emplace_back(square, type);
    return square;
}

// Gives none for a square that was not made by AddConsumableSquare, such as an equipment square;
// UseSelectedItem logs that case and stops.
std::optional<Consumable::Type> InventoryList::ConsumableTypeOf(const engine::Image* square) const {
    if (!square) return std::nullopt;
    for (const auto& [consumable, type] : consumableSquares_) {
        if (consumable.get() == square) return type;
    }
    return std::nullopt;
}

void InventoryList::UseSelectedItem() {
    if (!selectedSquare) return;
    engine::Image* square = selectedSquare.get();
    // The kind is kept with the square it was made for, not read back from the square's name.
    const std::optional<Consumable::Type> type = ConsumableTypeOf(square);
    if (!type) {
        engine::Log::Error("No consumable type mapping for item name " + square->object().name());
        return;
    }
    if (!player) return;
    // From here on each way out has to hide this overlay again: the early return below and both
    // callbacks do so.
    if (loadingDisplay) loadingDisplay->SetActive(true);
    // The entry goes before its square is destroyed. The kind was already read into `type`, so the
    // rest no longer needs the square.
    std::erase_if(consumableSquares_, [square](const auto& entry) { return entry.first.get() == square; });
    square->transform().SetParent(nullptr);
    square->object().SetActive(false);
    scene().Destroy(&square->object());
    Unselect();

    // Nothing is sent without one to use, so nothing would ever hide the overlay.
    if (player->GetConsumableQuantity(*type) <= 0) {
        engine::Log::Warning("InventoryList: no " + Consumable::TypeName(*type) + " left to use");
        HideLoadingDisplay();
        return;
    }
    const engine::Ref<InventoryList> self(this);
    const engine::Ref<Player> user(player);
    // The answer can come after the screen has closed or the player has gone, so both are held as
    // Refs and tested. The sound needs success and a living player; the overlay is hidden whatever
    // the outcome.
    player->UseConsumable(
        *type,
        [self, user](bool success) {
            if (success && user && Prefabs::instance) user->PlaySound(Prefabs::instance->eatSwallowSound, EAT_VOLUME, 1);
            if (self) self->HideLoadingDisplay();
        },
        [self] {
            if (self) self->HideLoadingDisplay();
        });
}
