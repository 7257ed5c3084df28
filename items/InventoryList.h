#pragma once
// The inventory screen, a tab of the main menu and an item grid of the player's own pieces. The
// player wears and takes off pieces up to his slots, sells single pieces (asked first about one
// of his best), sells all junk at once, sorts the list three ways and upgrades the selected piece
// (UpgradeButton); he saves two loadouts of worn pieces on the device and puts one back on with
// a press, takes everything off, and eats or takes the consumables he holds.
//
// Wearing and selling change the local player at once (the body, the gold, the list); the server
// hears of it when the screen closes, in one inventory synchronisation with the worn ids and the
// sold ids (an upgrade's check, which syncs before that, takes the sales made so far with it), and
// its reply is the truth. The pieces are the player's (inventory, equipped,
// maxEquipped, gold); the screen keeps no copy of them. Main thread only.
//
// The screen's parts are found under the selection panel: "Btn_Equip", "Btn_Upgrade", "Btn_Sell"
// (with "Label" and "SellAmountLabel"), "Btn_Use" by name, and the panel's UpgradeButton; the
// other parts (count line, prompt, busy overlay, loadout popup and its locked button) are
// scene-set.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "items/ItemList.h"
#include "kit/SaveFile.h"
#include "records/Consumable.h"

class UpgradeButton;

class InventoryList : public ItemList {
public:
    enum class SortType { WORN = 0, EXP = 1, GOLD = 2 };

    // A piece sells for this share of its gold price.
    static constexpr float SELL_FACTOR = 0.25f;
    // Below this many slots an elite or royal piece as good as the best is kept by sell junk.
    static constexpr int JUNK_KEEPS_GOOD_GEAR_BELOW_SLOTS = 7;
    static constexpr float EQUIP_VOLUME = 0.3f;
    static constexpr float EAT_VOLUME = 0.5f;
    static inline const std::string EQUIP_LABEL = "EQUIP";
    static inline const std::string UNEQUIP_LABEL = "UNEQUIP";
    static inline const std::string EQUIPPED_SYMBOL_NAME = "EquippedSymbol";
    // The soul orb's description here (the grid's own is the shop's).
    static inline const std::string SOUL_ORB_INVENTORY_DESCRIPTION =
        "If you hold your ear close, you can hear endless screaming. You could consume the soul inside to invigorate "
        "your ki... \r\n\r\nBut would it be the right thing to do?";

    // A press of a sort button; the achievement tracker counts them.
    static inline engine::Event<> onSortPressed;

    // --- Scene-set.
    engine::Ref<engine::Text> equippedItemsText;
    engine::Ref<engine::Object> sellPrompt;
    engine::Ref<engine::Object> loadingDisplay;
    engine::Ref<engine::Object> loadoutsOverlay;
    engine::Ref<engine::Object> loadoutsLockedButton;

    // --- Found by initialisation.
    engine::Ref<engine::Button> equipButton, upgradeButton, sellButton, useButton;
    engine::Ref<UpgradeButton> upgrader;
    engine::Ref<engine::Text> equipLabel, sellLabel, sellAmountLabel;
    engine::Color defaultSellAmountColor = engine::Color::White();
    engine::TemplateOf<engine::Image> equippedSymbolPrefab;
    engine::AudioClipPtr equipSound, unequipSound;

    // --- Per opening.
    std::vector<std::int64_t> soldItemIds;
    SortType sortType = SortType::WORN;
    // Something was worn or taken off (or the equip button pressed) since the screen opened.
    bool equipmentChanged = false;

    // --- The loadouts, as the save record keeps them: each worn id in wearing order followed by
    // "-" ("12-7-"); none when never saved.
    std::optional<std::string> loadoutOne, loadoutTwo;

    // --- The item grid's steps.
    void Initialise() override;
    // The player's inventory sorted in place by sortType, without the drop not yet picked up and,
    // while the hall sensei has not yet asked for them, without the starting gi and belt.
    std::vector<Equipment*> GetItemList() override;
    // The grid, then the count line, the worn markers and the consumable squares.
    void Repopulate() override;
    // Ignored while an upgrade is under way; the selected square again clears the selection;
    // otherwise selects and sets the buttons for the piece.
    void OnClickSquare(engine::Image* square) override;
    void Unselect() override;

    // --- Bound to the screen's buttons.
    void EquipSelectedItem();
    void SellSelectedItem();
    void ConfirmSellValuableItem();
    void CloseSellPrompt();
    void SellJunk();
    void SortByWorn();
    void SortByExp();
    void SortByGold();
    void OpenLoadoutsPopup();
    void CloseLoadoutsPopup();
    void SaveLoadoutOne();
    void LoadLoadoutOne();
    void SaveLoadoutTwo();
    void LoadLoadoutTwo();
    void UnequipAll();
    void UseSelectedItem();

    // The sales not yet told to the server, handed to a sync that tells it now (the upgrade's
    // check); the closing sync leaves them out.
    std::vector<std::int64_t> TakeSoldItemIds();

    // --- Selling.
    // A quarter of the piece's gold price, rounded up to the cent, in the game's large numbers.
    static BigNumber CalculateSellValue(const Equipment& piece);
    // Sells a piece that is not worn: out of the inventory, its value to the gold, its id to the
    // sold ids, its object destroyed; a final sale also plays the sound and re-populates.
    void SellItem(Equipment& piece, bool isFinalSale);
    struct GearWorthKeeping {
        std::vector<std::int64_t> ids;
        int bestTier = 0;
        BigNumber bestEnemyGold;
    };
    // The ids of the best experience set and of the best gold set, the best tier of the first and
    // the best enemy gold of the second. Leaves the inventory sorted by gold.
    GearWorthKeeping GetGearWorthKeeping();
    // The pieces of the inventory, in its current order, that pass the test, up to maxEquipped.
    std::vector<Equipment*> GetBestSet(const std::function<bool(const Equipment&)>& viable) const;
    // The inventory sorted by experience (by gold), then its best set with experience (gold) above 0.
    std::vector<Equipment*> GetBestExpSet();
    std::vector<Equipment*> GetBestGoldSet();

    // --- Sorting the player's inventory in place. Every order is total (ties fall to the display
    // name, then the id), so the list comes out the same every time.
    void SortEquipmentByWorn();
    void SortEquipmentByExp();
    void SortEquipmentByGold();

    // --- The count line and the worn markers.
    void UpdateEquippedCount();
    void AddEquippedSymbol(const Equipment& piece, engine::Image& square);
    static void RemoveEquippedSymbol(engine::Image& square);

    // --- Loadouts and consumables.
    // The worn ids, each followed by "-".
    std::string WornLoadoutText() const;
    // Takes everything off, then puts on, in the text's order, every part that names an owned
    // piece while a slot is free, and grants LOADOUTS; with none only takes everything off.
    void EquipLoadout(const std::optional<std::string>& loadout);
    // A square for the kind, first in the grid, when the player holds some; otherwise none.
    engine::Image* AddConsumableSquare(Consumable::Type type, const std::string& name, const engine::SpritePtr& sprite,
                                       const std::string& description, std::function<void()> onClick,
                                       engine::Vec3 spriteOffset);
    // The kind of the consumable square, or none for any other square.
    std::optional<Consumable::Type> ConsumableTypeOf(const engine::Image* square) const;

    void OnEnable() override;
    // Tells the server what changed since opening, when anything did.
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SellSelected(bool allowSellingValuable);
    // Takes the piece off the body and out of sight.
    void TakeOff(Equipment& piece);
    // The equip and sell labels for the piece as it is now.
    void UpdateLabelsFor(const Equipment& piece);
    void SetButtonShown(const engine::Ref<engine::Button>& button, bool shown);
    void SortBy(SortType type);
    void SetUpLoadoutButtons();
    bool HasLoadouts() const;
    void HideLoadingDisplay();
    void DrinkSaveFile(SaveFile::Data& record, bool isLoading);
    // Every pair of a consumable square and its kind this re-population made.
    std::vector<std::pair<engine::Ref<engine::Image>, Consumable::Type>> consumableSquares_;
    bool inventoryInitialised_ = false;
    bool equipEnabled_ = false;
};
