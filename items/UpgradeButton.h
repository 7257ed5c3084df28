#pragma once
// The upgrade button of the inventory's selection panel: it raises the selected piece one quality
// step (basic, military, elite, royal) and then buys royal augment levels up to 10. Each step is
// an item of the "Unlisted" catalog bought with premium tokens and tagged with the piece's id;
// the server applies it, and the button learns the outcome only by synchronising the inventory
// and comparing the piece's record.
//
// States: not loaded (the catalog has not come, or failed and waits for the next opening; presses
// do nothing), idle, confirming (the yes/no
// dialog is open), upgrading (from "yes" until the check ends or the purchase fails), idle. The
// inventory ignores square clicks while upgrading, so the offered piece does not change then.
// One in the scene, on the selection panel (shown whenever the inventory is), bound to the
// panel's "Btn_Upgrade" and its two labels. Main thread only.
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "items/Equipment.h"
#include "server/CloudHelper.h"

class UpgradeButton : public engine::Singleton<UpgradeButton> {
public:
    using IAPItem = CloudHelper::IAPItem;

    // The catalog's ids of the four kinds of step, by the quality the piece has now.
    static inline const std::string UPGRADE_TO_MILITARY_ID = "upgrade_military";
    static inline const std::string UPGRADE_TO_ELITE_ID = "upgrade_elite";
    static inline const std::string UPGRADE_TO_ROYAL_ID = "upgrade_royal";
    static inline const std::string AUGMENT_ROYAL_ID = "upgrade_augment";
    // The purchase's tag that names the piece (its id in decimal).
    static inline const std::string UPGRADE_TAG = "UpgradeEquipmentId";
    static inline const std::string CONFIRM_MESSAGE = "Do you want to upgrade your clothing, or did you chonkfinger it?";
    static constexpr int MAX_ROYAL_AUGMENT_LEVEL = 10;
    // After a confirmed purchase the inventory is synchronised this long (game time) after each
    // check, and checked again this many more times before the button gives up.
    static constexpr float CHECK_WAIT_SECONDS = 1.2f;
    static constexpr int CHECK_RETRIES = 3;
    // Shown when the catalog could not be read.
    static inline const std::string CATALOG_FAILED_MESSAGE =
        "The upgrades can't be priced right now: the server can't be reached. They will be asked for again the next "
        "time you open the inventory.";

    // --- Scene-set: the caption and the price.
    engine::Ref<engine::Text> upgradeLabel, costLabel;

    // --- State.
    bool loaded = false;
    // The piece offered, and what the inventory wants done when an attempt ends (may be empty).
    engine::Ref<Equipment> equipment;
    std::function<void()> doAfterUpgrade;
    // The catalog's four steps (none while the catalog lacks one), and the one for `equipment`.
    std::optional<IAPItem> upgradeToMilitary, upgradeToElite, upgradeToRoyal, augmentRoyal;
    std::optional<IAPItem> relevantItem;
    engine::Color originalCostColor = engine::Color::White();
    bool currentlyUpgrading = false;
    // The player can afford the step and the piece can take it.
    bool enabled = false;
    // The inventory's sales not yet told to the server, taken (and so forgotten there) by each
    // check's sync, which sends them: a sync without them would bring a sold piece back. Set by
    // the inventory; empty, a check sends no sold ids.
    std::function<std::vector<std::int64_t>()> takePendingSales;

    // Offers the piece (may be none) and the after-upgrade action. Until the catalog has come
    // only the two are kept; the labels are set when it comes.
    void SetEquipment(Equipment* piece, std::function<void()> afterUpgrade);
    // Bound to the button: asks for confirmation and buys the step.
    void OnButtonClick();
    bool IsCurrentlyUpgrading() const { return currentlyUpgrading; }
    // The catalog item id of the step a piece of that quality takes.
    static const std::string& CatalogItemIdFor(Equipment::Quality quality);

    // Empties the price and remembers its colour.
    void Awake() override;
    // Asks for the catalog until it has come (once per opening of the inventory, which shows the
    // button): a request that fails is said and asked again at the next opening.
    void OnEnable() override;

private:
    void Init();
    void OnCatalogLoaded(const CloudHelper::UnlistedCatalog& catalog);
    void OnCatalogFailed();
    // A catalog request is under way.
    bool requestingCatalog_ = false;
    // Waits, synchronises the inventory and compares the piece with what it was before the
    // purchase; again with one retry fewer while it is unchanged and retries remain.
    void CheckEquipmentUpgraded(engine::Ref<Equipment> piece, Equipment::Quality quality, int augmentLevel,
                                int retriesRemaining);
    // Leaves the upgrading state and runs the inventory's action.
    void EndUpgrade();
    void SetColours(bool isEnabled);
};
