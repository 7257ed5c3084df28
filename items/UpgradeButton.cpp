/*
 * Prices and buys the next upgrade step for the offered piece, then waits until a synchronised
 * inventory shows the change. OnEnable requests the catalog, and SetEquipment picks the matching
 * step and decides whether it can be bought. OnButtonClick confirms and pays, then
 * CheckEquipmentUpgraded polls until the piece differs, is gone, or the tries run out. EndUpgrade
 * closes the attempt and runs the stored action. The callbacks arrive later, so they hold Ref
 * handles and test them before touching the button or the piece.
 */
#include "items/UpgradeButton.h"

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "fighters/Player.h"
#include "fighters/TokenCalls.h"
#include "items/InventoryCalls.h"
#include "items/ItemList.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "shell/AchievementEvents.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"

namespace {

std::string QualityWithAugment(const Equipment::Data& record) {
    std::string text = Equipment::QualityName(record.quality);
    if (record.quality == Equipment::Quality::ROYAL) text += " " + std::to_string(record.royalAugmentLevel);
    return text;
}

}  // namespace

const std::string& UpgradeButton::CatalogItemIdFor(Equipment::Quality quality) {
    switch (quality) {
        case Equipment::Quality::BASIC: return UPGRADE_TO_MILITARY_ID;
        case Equipment::Quality::MILITARY: return UPGRADE_TO_ELITE_ID;
        case Equipment::Quality::ELITE: return UPGRADE_TO_ROYAL_ID;
        case Equipment::Quality::ROYAL: return AUGMENT_ROYAL_ID;
    }
    // Every named quality returns above, so only a value outside the enumeration's names gets
    // here.
    return AUGMENT_ROYAL_ID;
}

void UpgradeButton::Awake() {
    if (costLabel) {
        costLabel->text = "";
        // Saved before SetColours can paint the label in the disabled colour; the enabled state
        // puts this one back.
        originalCostColor = costLabel->color;
    }
}

void UpgradeButton::OnEnable() {
    // A failed request clears requestingCatalog_ but leaves loaded false, which is what lets the
    // next opening ask again.
    if (!loaded && !requestingCatalog_) Init();
}

void UpgradeButton::Init() {
    // Set before the call, so that a callback that ran at once would not have its reset
    // overwritten.
    requestingCatalog_ = true;
    const engine::Ref<UpgradeButton> self(this);
    CloudHelper::LoadUnlistedCatalog(
        [self](const CloudHelper::UnlistedCatalog& catalog) {
            if (!self) return;
            self->requestingCatalog_ = false;
            self->OnCatalogLoaded(catalog);
        },
        false,
        [self] {
            if (self) self->OnCatalogFailed();
        });
}

void UpgradeButton::OnCatalogFailed() {
    requestingCatalog_ = false;
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(CATALOG_FAILED_MESSAGE);
    } else {
        engine::Log::Error("UpgradeButton: No alert to show: " + CATALOG_FAILED_MESSAGE);
    }
}

void UpgradeButton::OnCatalogLoaded(const CloudHelper::UnlistedCatalog& catalog) {
    // An id the catalog lacks empties that step only; the other steps can still be sold.
    auto take = [&catalog](const std::string& id) -> std::optional<IAPItem> {
        const auto found = catalog.find(id);
        if (found == catalog.end()) {
            engine::Log::Warning("UpgradeButton: the catalog has no item " + id);
            return std::nullopt;
        }
        return found->second;
    };
    upgradeToMilitary = take(UPGRADE_TO_MILITARY_ID);
    upgradeToElite = take(UPGRADE_TO_ELITE_ID);
    upgradeToRoyal = take(UPGRADE_TO_ROYAL_ID);
    augmentRoyal = take(AUGMENT_ROYAL_ID);
    currentlyUpgrading = false;
    loaded = true;
    // A piece offered before the catalog came gets its price now.
    if (equipment) SetEquipment(equipment.get(), doAfterUpgrade);
}

void UpgradeButton::SetEquipment(Equipment* piece, std::function<void()> afterUpgrade) {
    // Both are stored before the loaded test, because OnCatalogLoaded offers them again once
    // prices are known.
    equipment = piece;
    doAfterUpgrade = std::move(afterUpgrade);
    if (!loaded) return;
    if (!piece) {
        relevantItem.reset();
        enabled = false;
        SetColours(false);
        return;
    }
    switch (piece->data.quality) {
        case Equipment::Quality::BASIC: relevantItem = upgradeToMilitary; break;
        case Equipment::Quality::MILITARY: relevantItem = upgradeToElite; break;
        case Equipment::Quality::ELITE: relevantItem = upgradeToRoyal; break;
        case Equipment::Quality::ROYAL: relevantItem = augmentRoyal; break;
        default: relevantItem.reset(); break;
    }
    // A step the catalog lacks shows an empty price, and the test below then keeps the button
    // disabled.
    if (costLabel) costLabel->text = relevantItem ? Extensions::FormatWholeNumber(relevantItem->mtCost) : "";
    const std::int64_t tokens = Player::instance ? Player::instance->morvaneTokens : 0;
    // The step is tested first because the price is read through it. At a cost of 50, a balance of
    // 50 is enough and 49 is not. A royal piece at augment level 9 can still go to 10, but at 10
    // the button is disabled.
    enabled = relevantItem && tokens >= static_cast<std::int64_t>(relevantItem->mtCost) &&
              piece->data.royalAugmentLevel < MAX_ROYAL_AUGMENT_LEVEL;
    SetColours(enabled);
}

void UpgradeButton::SetColours(bool isEnabled) {
    const engine::Color disabled = ItemList::DISABLED_TEXT_COLOR.ToColor();
    if (upgradeLabel) upgradeLabel->color = isEnabled ? ItemList::ENABLED_TEXT_COLOR.ToColor() : disabled;
    if (costLabel) costLabel->color = isEnabled ? originalCostColor : disabled;
}

void UpgradeButton::OnButtonClick() {
    if (!relevantItem || !loaded || currentlyUpgrading || !enabled || !equipment) return;
    Game::PlayButtonClickSound();
    // The dialog is answered later, so the step and the piece are captured now. The purchase then
    // uses the price that was shown, even if the selection has changed since.
    const IAPItem item = *relevantItem;
    const engine::Ref<UpgradeButton> self(this);
    const engine::Ref<Equipment> piece = equipment;
    ConfirmationPopup::Show(CONFIRM_MESSAGE, static_cast<int>(item.mtCost), [self, piece, item](bool yes) {
        if (!yes || !self) return;
        if (!piece) {
            engine::Log::Warning("UpgradeButton: the piece to upgrade is gone");
            return;
        }
        UpgradeButton& button = *self;
        engine::Log::Info("Upgrading " + piece->metadata.name + " (" + QualityWithAugment(piece->data) + ") for " +
                          std::to_string(item.mtCost) + " Morvane Tokens");
        // Set only after "yes", so a declined dialog leaves no state to undo. From here on the
        // attempt has to reach EndUpgrade to free the button.
        button.currentlyUpgrading = true;
        button.SetColours(false);
        // The state before the purchase, kept by value because a synchronisation changes the
        // piece's record. It is the yardstick for every later check.
        const Equipment::Quality quality = piece->data.quality;
        const int augmentLevel = piece->data.royalAugmentLevel;
        TokenCalls::PurchaseUnlistedItemWithMT(
            item, {{UPGRADE_TAG, std::to_string(piece->data.id)}},
            [self, piece, quality, augmentLevel](const platform::PurchaseItemResult&) {
                engine::Log::Info(
                    "Upgrade purchase successful. Upgrade should be applied momentarily. Waiting and synchronising "
                    "inventory...");
                // A successful purchase doesn't end the attempt; it only starts the wait for the
                // piece to change.
                if (self) self->CheckEquipmentUpgraded(piece, quality, augmentLevel, CHECK_RETRIES);
            },
            [self] {
                if (self) self->EndUpgrade();
            });
    });
}

// Called with 3 retries, this runs with 3, 2, 1 and 0 left: up to four synchronisations, each
// after its own wait of 1.2 seconds. Each round only schedules the next and returns, so the game
// keeps running meanwhile.
void UpgradeButton::CheckEquipmentUpgraded(engine::Ref<Equipment> piece, Equipment::Quality quality, int augmentLevel,
                                           int retriesRemaining) {
    const engine::Ref<UpgradeButton> self(this);
    auto onSynchronised = [self, piece, quality, augmentLevel, retriesRemaining] {
        if (!self) return;
        if (!piece) {
            // Sold, or gone from the server's inventory while the check waited.
            engine::Log::Warning("UpgradeButton: the piece being upgraded is gone; no longer waiting for its upgrade");
            self->EndUpgrade();
            return;
        }
        // Either difference counts. A basic piece changes its quality, while a royal one going
        // from augment level 3 to 4 keeps its quality and shows the step only in the level.
        if (piece->data.quality != quality || piece->data.royalAugmentLevel != augmentLevel) {
            engine::Log::Info("Equipment upgrade complete. " + piece->metadata.name + " is now " +
                              Equipment::QualityName(piece->data.quality));
            self->EndUpgrade();
            // Here quality is the value from before the purchase, so only the step up from basic
            // earns this.
            if (quality == Equipment::Quality::BASIC) AchievementEvents::onEarned.Invoke(Achievement::BASIC_UPGRADE);
            return;
        }
        if (retriesRemaining <= 0) {
            engine::Log::Warning(
                "Out of retries waiting for gear upgrade to be effective in inventory. Maybe it wasn't applied properly.");
            // The purchase itself isn't undone here; the button only stops waiting, so that the
            // inventory can be used again.
            self->EndUpgrade();
            return;
        }
        engine::Log::Info("Equipment upgrade not yet synchronised. Waiting and trying again.");
        self->CheckEquipmentUpgraded(piece, quality, augmentLevel, retriesRemaining - 1);
    };
    // A sync that fails after its own retries (the player has been told) ends the wait too, so
    // the inventory takes clicks again.
    auto onFailed = [self] {
        if (!self) return;
        engine::Log::Warning("UpgradeButton: the inventory could not be synchronised; no longer waiting for the upgrade");
        self->EndUpgrade();
    };
    Game::WaitAnd(CHECK_WAIT_SECONDS, [self, onSynchronised, onFailed] {
        // Taken when the sync goes: a sale made during the wait goes with it too.
        std::vector<std::int64_t> sold;
        // If the button is gone after the wait, the synchronisation still runs with an empty list
        // and both callbacks do nothing.
        if (self && self->takePendingSales) sold = self->takePendingSales();
        InventoryCalls::SynchroniseInventory(std::move(sold), onSynchronised, CloudHelper::SYNCHRONISE_INVENTORY_RETRIES,
                                             onFailed);
    });
}

void UpgradeButton::EndUpgrade() {
    // Cleared before the action runs, so the action finds the button idle and can offer the next
    // step.
    currentlyUpgrading = false;
    // The action may offer a piece again, which replaces doAfterUpgrade: run a copy.
    const std::function<void()> after = doAfterUpgrade;
    if (after) after();
}
