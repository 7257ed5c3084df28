/*
 * Lets the player build a spread of points locally and then sends it to the server as one spend.
 * Opening copies the totals from the player's record, UpdateStat moves points between the
 * available count and the pending changes, and a confirmed save or respec reads the record again
 * through ResetData. Callbacks hold a Ref to the machine and test it first, because a reply can
 * arrive after the machine is destroyed.
 */
#include "progression/AchievementMachine.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "fighters/TokenCalls.h"
#include "items/ItemList.h"
#include "kit/Extensions.h"
#include "progression/AchievementHelper.h"
#include "progression/MetaCalls.h"
#include "server/CloudHelper.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { AchievementMachine::instance = {}; });

// Spent points from the player's record, all zero without a player. The order is the stat index
// used throughout, and also the argument order of MetaCalls::SpendAchievementPoints.
std::array<int, 4> Spent() {
    const Player* player = Player::instance;
    if (!player) return {};
    const auto& a = player->achievements;
    return {a.expPoints, a.goldPoints, a.unrealisedWisdomPoints, a.realisedWisdomPoints};
}

std::string Percent(int points) {
    return Extensions::ToStringKzr(static_cast<double>(CloudHelper::ACHIEVEMENT_POINT_BONUS_PERCENTAGE) * points) + "%";
}

}  // namespace

void AchievementMachine::Start() {
    instance = engine::Ref<AchievementMachine>(this);
    // The scene supplies the two looks: button 0 must be drawn as pressed and button 1 as not
    // pressed. They have to be sampled before the first ChangeDelta, which repaints all four
    // buttons.
    if (stepButtonImages[0]) pressedColor = stepButtonImages[0]->color;
    if (stepButtonLabels[0]) pressedLabelColor = stepButtonLabels[0]->color;
    if (stepButtonImages[1]) depressedColor = stepButtonImages[1]->color;
    if (stepButtonLabels[1]) depressedLabelColor = stepButtonLabels[1]->color;
    if (respecCostText) originalRespecCostColor = respecCostText->color;
    const Player* player = Player::instance;
    if (!player || !player->HasFlag(Player::Flag::BOUGHT_ACHIEVEMENTS)) object().SetActive(false);
}

void AchievementMachine::OnDestroy() {
    // Cleared only if it still points here, so a machine that has since taken over stays
    // registered.
    if (instance.get() == this) instance = {};
}

// The loading display doubles as the in-flight flag, so whatever shows it must hide it again on
// success and on failure alike.
bool AchievementMachine::IsBusy() const { return loadingDisplay && loadingDisplay->activeSelf(); }

void AchievementMachine::SpendAchievementPoints() {
    // Its A press comes again while it is open: that opening stands, with its pending points.
    if (IsOpen()) return;
    // The old price is dropped at each opening; the respec button stays disabled until the
    // catalogue delivers the item.
    respecItem.reset();
    UpdateRespecButton();
    ResetData();
    ChangeDelta(0);
    if (canvas) canvas->SetActive(true);
    if (loadingDisplay) loadingDisplay->SetActive(false);
    if (Game* game = Game::instance) game->HideControls();
    // The keys still reach the player: he stands still behind the screen.
    if (Player* player = Player::instance) player->Pause(true);
    const engine::Ref<AchievementMachine> self(this);
    CloudHelper::LoadUnlistedCatalog(
        [self](const CloudHelper::UnlistedCatalog& catalog) {
            if (!self) return;
            const auto found = catalog.find(RESPEC_ITEM);
            if (found == catalog.end()) return;
            self->respecItem = found->second;
            if (self->respecCostText) self->respecCostText->text = std::to_string(found->second.mtCost);
            self->UpdateRespecButton();
        },
        false);
}

// Discards the pending changes and starts again from the player's record. After a save or respec,
// call it only once the record holds the new figures, or the old ones are shown.
void AchievementMachine::ResetData() {
    const Player* player = Player::instance;
    availableAp = player ? player->achievements.availablePoints : 0;
    totalAp = player ? player->achievements.GetTotalAp() : 0;
    workInProgressPointDeltas = {};
    UpdateUI();
}

void AchievementMachine::ChangeDelta(int button) {
    if (button < 0 || button >= static_cast<int>(STEPS.size())) return;
    Game::PlayButtonClickSound();
    currentDelta = STEPS[static_cast<std::size_t>(button)];
    for (std::size_t i = 0; i < STEPS.size(); ++i) {
        if (stepButtonImages[i]) stepButtonImages[i]->color = depressedColor;
        if (stepButtonLabels[i]) stepButtonLabels[i]->color = depressedLabelColor;
    }
    const auto b = static_cast<std::size_t>(button);
    if (stepButtonImages[b]) stepButtonImages[b]->color = pressedColor;
    if (stepButtonLabels[b]) stepButtonLabels[b]->color = pressedLabelColor;
}

void AchievementMachine::UpdateUI() {
    if (availablePoints) availablePoints->text = std::to_string(availableAp) + " / " + std::to_string(totalAp);
    const std::array<int, 4> spent = Spent();
    for (std::size_t i = 0; i < spent.size(); ++i) {
        if (currentTexts[i]) currentTexts[i]->text = Percent(spent[i]);
        if (changeTexts[i]) changeTexts[i]->text = "+" + Percent(workInProgressPointDeltas[i]);
    }
}

// Each accepted change moves points between availableAp and the pending array, so their sum stays
// what ResetData set. Steps are tried on a copy, and a rejected one leaves no trace.
void AchievementMachine::UpdateStat(int statIndex, bool isPlus) {
    if (statIndex < 0 || statIndex > 3 || IsBusy()) return;
    const auto s = static_cast<std::size_t>(statIndex);
    const std::array<int, 4> spent = Spent();
    std::array<int, 4>& pending = workInProgressPointDeltas;
    if (isPlus) {
        // With very few points, a bonus without any gets one on its own.
        if (availableAp < SMALL_BUDGET && spent[s] == 0 && pending[s] == 0 && availableAp > 0) {
            availableAp -= 1;
            pending[s] += 1;
            UpdateUI();
            return;
        }
        // Tries the chosen step, then one less each time, and takes the first that can be paid
        // for, so a step of 1000 spends as much as the balance rule and the budget allow.
        for (int step = currentDelta; step > 0; --step) {
            std::array<int, 4> trial = pending;
            trial[s] += step;
            // Every other bonus must reach a fifth of the raised one, rounded up, and the lift is
            // paid from the same budget. From nothing spent, plus 10 gives a minimum of 2: the
            // cost is 10 + 3 x 2 = 16, so 20 available points become 4.
            const int minimum = static_cast<int>(std::ceil(static_cast<double>(spent[s] + trial[s]) / BALANCE_FACTOR));
            int cost = step;
            for (std::size_t i = 0; i < trial.size(); ++i) {
                if (spent[i] + trial[i] < minimum) {
                    cost += minimum - spent[i] - trial[i];
                    trial[i] = minimum - spent[i];
                }
            }
            if (cost <= availableAp) {
                availableAp -= cost;
                pending = trial;
                UpdateUI();
                return;
            }
        }
        return;
    }
    for (int step = currentDelta; step > 0; --step) {
        std::array<int, 4> trial = pending;
        trial[s] -= step;
        if (trial[s] < 0) continue;  // spent points cannot be taken back
        // Lowering a bonus also lowers what the others may hold. With nothing spent and 10, 2, 2,
        // 2 pending, taking 1 from the second leaves it 1 and the cap 5: the first drops to 5 and
        // the refund is 1 + 5 = 6.
        int cap = BALANCE_FACTOR * (spent[s] + trial[s]);
        // At zero the cap would be 0 and drag the others down too; a cap of 1 lets them keep a
        // single point each, as the small budget case above permits.
        if (spent[s] + trial[s] <= 0) cap = 1;
        int refund = step;
        bool fits = true;
        for (std::size_t i = 0; i < trial.size() && fits; ++i) {
            if (spent[i] + trial[i] > cap) {
                refund += spent[i] + trial[i] - cap;
                trial[i] = cap - spent[i];
            }
            // Only pending points can be given back. If another bonus exceeds the cap through
            // points already spent, this step is impossible and a smaller one is tried.
            if (trial[i] < 0) fits = false;
        }
        if (!fits) continue;
        pending = trial;
        availableAp += refund;
        UpdateUI();
        return;
    }
}

void AchievementMachine::Save() {
    if (IsBusy()) return;
    Game::PlayButtonClickSound();
    if (loadingDisplay) loadingDisplay->SetActive(true);
    // A save whose answer never came may have been spent: it goes again under its own id, so the
    // server spends it at most once (and answers with the record after it).
    if (unansweredSaveId_.empty()) unansweredSaveId_ = CloudHelper::NewRequestId();
    const engine::Ref<AchievementMachine> self(this);
    const std::array<int, 4>& p = workInProgressPointDeltas;
    MetaCalls::SpendAchievementPoints(
        p[0], p[1], p[2], p[3], unansweredSaveId_,
        [self] {
            if (!self) return;
            // Forgotten only on success, so that the next save gets a new id; the failure callback
            // leaves it in place.
            self->unansweredSaveId_.clear();
            self->ResetData();
            if (self->loadingDisplay) self->loadingDisplay->SetActive(false);
            self->Close();
        },
        [self] {
            // The pending points stay for another try.
            if (self && self->loadingDisplay) self->loadingDisplay->SetActive(false);
        });
}

void AchievementMachine::Close() {
    Game::PlayButtonClickSound();
    // Read before the canvas is hidden. A save's reply also calls Close, possibly after the player
    // closed the screen himself, and the player must not be unpaused a second time.
    const bool wasOpen = IsOpen();
    if (canvas) canvas->SetActive(false);
    if (Game* game = Game::instance) game->ShowControls();
    if (Player* player = Player::instance; player && wasOpen) player->Unpause();
}

bool AchievementMachine::IsOpen() const { return canvas && canvas->activeSelf(); }

// Compares the record's available points with the total, not the local availableAp, so merely
// pending points do not make a respec possible.
bool AchievementMachine::ShouldRespecButtonBeEnabled() const {
    const Player* player = Player::instance;
    return respecItem && player && player->morvaneTokens >= static_cast<long long>(respecItem->mtCost) && !IsBusy() &&
           player->achievements.availablePoints < totalAp;
}

void AchievementMachine::UpdateRespecButton() {
    const bool enabled = ShouldRespecButtonBeEnabled();
    const engine::Color disabled = ItemList::DISABLED_TEXT_COLOR.ToColor();
    if (respecButtonLabel) respecButtonLabel->color = enabled ? ItemList::ENABLED_TEXT_COLOR.ToColor() : disabled;
    if (respecCostText) respecCostText->color = enabled ? originalRespecCostColor : disabled;
}

void AchievementMachine::Respec() {
    if (!ShouldRespecButtonBeEnabled()) return;
    Game::PlayButtonClickSound();
    const engine::Ref<AchievementMachine> self(this);
    ConfirmationPopup::Show(RESPEC_QUESTION, static_cast<int>(respecItem->mtCost), [self](bool yes) {
        // Checked again because the item, the machine or the busy state may have changed while the
        // question was open.
        if (!yes || !self || !self->respecItem || self->IsBusy()) return;
        if (self->loadingDisplay) self->loadingDisplay->SetActive(true);
        self->UpdateRespecButton();
        // On success the loading display stays up until WaitForRespecToBeEffective ends; only a
        // failed purchase hides it here.
        TokenCalls::PurchaseUnlistedItemWithMT(
            *self->respecItem, {},
            [self](const platform::PurchaseItemResult&) {
                if (self) self->OnRespecBought();
            },
            [self] {
                if (!self) return;
                if (self->loadingDisplay) self->loadingDisplay->SetActive(false);
                self->UpdateRespecButton();
            });
    });
}

void AchievementMachine::OnRespecBought() { StartRoutine(WaitForRespecToBeEffective()); }

engine::Routine AchievementMachine::WaitForRespecToBeEffective() {
    co_await engine::Seconds(RESPEC_SETTLE_SECONDS);
    // The server's record after the respec: a save of nothing returns it unchanged.
    // Shared with the reply, which may come after the routine is gone.
    const auto reply = std::make_shared<int>(0);  // 0 waiting, 1 answered, 2 failed
    // Uses a fresh request id, leaving the id of an unanswered save untouched for its own retry.
    MetaCalls::SpendAchievementPoints(
        0, 0, 0, 0, CloudHelper::NewRequestId(), [reply] { *reply = 1; }, [reply] { *reply = 2; });
    // The wait holds a plain pointer: this compiler destroys a co_await temporary's owning capture twice.
    const int* state = reply.get();
    co_await engine::Until([state] { return *state != 0; });
    const bool failed = *reply == 2;
    if (failed) {
        // Until the next record arrives, show what the respec does.
        engine::Log::Warning("AchievementMachine: the record after the respec could not be read");
        if (Player* player = Player::instance) {
            auto& a = player->achievements;
            // The total is taken before the spent fields are zeroed, in case GetTotalAp reads
            // them.
            a.availablePoints = a.GetTotalAp();
            a.expPoints = a.goldPoints = a.unrealisedWisdomPoints = a.realisedWisdomPoints = 0;
        }
    }
    ResetData();
    if (loadingDisplay) loadingDisplay->SetActive(false);
    // Must follow both steps above: the button depends on the refreshed total and stays disabled
    // while the loading display is active.
    UpdateRespecButton();
    // Counted even if the record could not be read, since the purchase itself went through.
    if (AchievementHelper* helper = AchievementHelper::instance) helper->OnRespecAp();
}
