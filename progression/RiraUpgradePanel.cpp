/*
 * Waits on one purchase at a time from a list of numbered offers, with loading, selected,
 * selectedNumber and purchase_ as the shared state. Enabling the panel rebuilds the squares
 * through Repopulate; a press on one goes to OnSelect, which copies the offer into selected, and
 * BuySelection acts on that copy. The wait then ends in an answer, a failure or the time limit,
 * whichever comes first, and the purchase number tells a current answer from a stale one. Success
 * closes the panel and applies the flag's effects, while failure rebuilds the squares and selects
 * the same offer again.
 */
#include "progression/RiraUpgradePanel.h"

#include <map>

#include "engine/Button.h"
#include "engine/Color32.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "fighters/Player.h"
#include "items/ItemList.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "progression/AchievementHelper.h"
#include "progression/AchievementMachine.h"
#include "progression/MeditationRug.h"
#include "progression/MetaCalls.h"
#include "progression/Rira.h"
#include "progression/ScreenText.h"
#include "progression/ScrollsScreen.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// Initialising this constant is what registers the callback that empties the static upgrade list.
// Its value is not read anywhere, hence maybe_unused.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { RiraUpgradePanel::RIRA_UPGRADES.clear(); });

// With no player in the scene nothing counts as owned, so callers need no null check of their own.
bool Owns(PlayerFlag flag) {
    const Player* player = Player::instance;
    return player && player->HasFlag(flag);
}

// Looks through the direct children in order and takes the first Text, then falls back to a Text
// on the square itself. The result can be null, which Repopulate checks for.
engine::Text* SquareText(engine::Object& square) {
    for (engine::Transform* child : square.transform().children()) {
        if (auto* text = child->object().GetComponent<engine::Text>()) return text;
    }
    return square.GetComponent<engine::Text>();
}

// Tints the square's Image, not its number. An empty reference or a square without an Image is
// skipped.
void ColourSquare(const engine::Ref<engine::Object>& square, engine::Color colour) {
    if (!square) return;
    if (auto* image = square->GetComponent<engine::Image>()) image->color = colour;
}

}  // namespace

// Returns copies, so callers may keep the strings. A marker such as {name} is passed on as it
// stands, not filled in here.
std::pair<std::string, std::string> RiraUpgradePanel::GetDescriptionAndRiraChatForFlag(PlayerFlag flag) {
    using F = PlayerFlag;
    // Built once, on the first call, and only read afterwards.
    static const std::map<F, std::pair<std::string, std::string>> table{
        {F::BOUGHT_AUTO_TAPPER,
         {"Harness dimensional energy, allowing you to auto-tap in all tap struggles by holding a single finger down.",
          "Now you can rest your withered, bloody knuckle stumps :D"}},
        {F::BOUGHT_ACHIEVEMENTS,
         {"Build the Multiversal Gloating Machine in the hallway, allowing you to spend your Achievement Points (AP).",
          "Yaaaay! Gloating! ^_^"}},
        {F::BOUGHT_MEDITATION_RUG,
         {"Build the Meditation Rug in the hallway, allowing you to reflect on your experiences.",
          "Ooh, that tickles! ^_^"}},
        {F::BOUGHT_OFFLINE_GOLD,
         {"Enable the option to farm gold whilst idle.", "Wow, idle features! Just like a REAL incremental game! ^_^"}},
        {F::BOUGHT_LOADOUT_BUTTON,
         {"Unlock the Loadouts button in your inventory screen, allowing you to quickly swap between equipment sets.",
          "Hey! What are you doing in there? :/"}},
        {F::BOUGHT_DASH_START,
         {"Start new meditations with the Dash ability already unlocked.", "That's a speedy little {name}!"}},
        {F::BOUGHT_OFFLINE_PP,
         {"Enable the option to advance in Planet Patrol whilst idle.",
          "Wow, you can beat bad guys while SLEEPING? You're amazing! :D"}},
        {F::BOUGHT_SEWER_START, {"Start new meditations from the Sewers.", "I will follow you everywhere. ^_^"}},
        {F::BOUGHT_OFFLINE_TRAINING,
         {"Enable the option to grind experience whilst idle.", "Idle hands make the devil's light work! Wait... Um..."}},
        {F::BOUGHT_EASIER_FLOW,
         {"Flow, Hidden Flow, Balancing and Walking exercises you have already beaten in previous meditations can be "
          "completed quickly and easily if you meet power requirements.",
          "I don't have nerves! My skin is metal! Help! :<"}},
        {F::BOUGHT_METAFESTATION_ONE,
         {"METAFESTATION I: You can have one aqua-coloured Scroll of Wisdom without it affecting the cost scaling of "
          "new scrolls.",
          "METAFESTATIIIOOON! ^_^ Because choosing is HARD!"}},
        {F::BOUGHT_FOREST_START, {"Start new meditations from the Forest.", "That feels good! ^_^"}},
        {F::BOUGHT_FASHION_SENSE, {"Keep your Fashion Sense when meditating.", "Clothes just won't fit me. :<"}},
        {F::BOUGHT_AN_ACHIEVEMENT,
         {"Abuse your wealth and privilege to pay for an Achievement instead of earning it.",
          "How did you fit all those gold coins in me? Oh my! @_@"}},
        {F::BOUGHT_STARTING_GOLD,
         {"Start new meditations with gold equal to your Scrolls gold multiplier",
          "Woooow, the power of inheritance! :O"}},
        {F::BOUGHT_BLAST_PENETRARTION,
         {"Energy Blasts can penetrate through up to 2 opponents, so long as you remain close to the blast.",
          "Murder may be bad, but energy efficiency is good, good, good! ^_^"}},
        {F::BOUGHT_WORLD_MAP_START,
         {"Start new meditations from the World Map.", "^_^ *hard drive whirring excitedly*"}},
    };
    const auto found = table.find(flag);
    // A flag without an entry still yields text to show, so OnSelect and OnPurchased need no
    // failure branch.
    if (found == table.end()) return {"???", "What just happened?"};
    return found->second;
}

// OnPurchased uses this to decide whether the cost in the answer replaces the next scroll's cost.
bool RiraUpgradePanel::IsMetafestationFlag(PlayerFlag flag) {
    return flag == PlayerFlag::BOUGHT_METAFESTATION_ONE || flag == PlayerFlag::BOUGHT_METAFESTATION_TWO ||
           flag == PlayerFlag::BOUGHT_METAFESTATION_THREE || flag == PlayerFlag::BOUGHT_METAFESTATION_FOUR;
}

// Unselect comes before Repopulate because it recolours a square from the old list, which
// Repopulate then destroys. It is called with sound on, so opening the panel makes the select
// sound. opened_ is set last and tells OnDisable that there is a pause and a hidden UI to undo.
void RiraUpgradePanel::OnEnable() {
    screen_text::Show(loadingPanel, false);
    Unselect(true);
    Repopulate();
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    if (Player* player = Player::instance) player->Pause(true);
    if (Game* game = Game::instance) {
        game->HideUI();
        game->HideControls();
    }
    pause_.Hold();
    opened_ = true;
}

void RiraUpgradePanel::OnDisable() {
    // Only what an opening took is given back (the panel is also switched off as it is built).
    if (!opened_) return;
    // Cleared before anything is given back, so a second disable without an opening in between
    // does nothing.
    opened_ = false;
    if (Player* player = Player::instance) player->Unpause();
    if (Game* game = Game::instance) {
        game->ShowUI();
        game->ShowControls();
    }
    pause_.Release();
}

void RiraUpgradePanel::Close() {
    // While a purchase is waiting the panel stays up; OnPurchased or OnPurchaseFailed ends the
    // wait, and after a failure closing works again.
    if (loading) return;
    screen_text::Show(rootObject, false);
}

// Picks the buy or the select sound. It stays silent when either the player or the prefabs are
// missing, since it needs both.
void RiraUpgradePanel::PlaySound(bool buy) const {
    Player* player = Player::instance;
    const Prefabs* prefabs = Prefabs::instance;
    if (!player || !prefabs) return;
    player->PlaySound(buy ? prefabs->buyItemSound : prefabs->selectItemSound, 1, 1);
}

// Destroys the old squares and makes new ones in selling order, up to and including the second
// unowned upgrade. If 1 and 3 are owned and 2, 4 and 5 are not, squares 1 to 4 appear: 2 and 4
// bring unowned to 2 and the loop stops before 5.
void RiraUpgradePanel::Repopulate() {
    for (const engine::Ref<engine::Object>& square : currentSquares) {
        if (square) scene().Destroy(square.get());
    }
    currentSquares.clear();
    if (!itemSquarePrefab || !squareContainer) return;
    // The press handlers live on the squares, so they hold a checked reference to the panel
    // instead of a bare this.
    const engine::Ref<RiraUpgradePanel> self(this);
    int unowned = 0;
    for (std::size_t i = 0; i < RIRA_UPGRADES.size() && unowned < 2; ++i) {
        // Numbers shown to the player start at 1 and list indexes at 0; OnSelect takes the number
        // and subtracts 1 again.
        const int number = static_cast<int>(i) + 1;
        engine::Object* square = itemSquarePrefab(scene(), &squareContainer->transform());
        if (!square) continue;
        square->SetName("Upgrade square " + std::to_string(number));
        const bool owned = Owns(RIRA_UPGRADES[i].flag);
        if (!owned) ++unowned;
        if (engine::Text* text = SquareText(*square)) {
            text->text = std::to_string(number);
            // Ownership is marked on the number's text, while a selection is marked on the
            // square's Image, so Unselect can reset the Image without losing the owned mark.
            if (owned) text->color = itemSquareSelectedColor;
        }
        if (auto* button = square->GetComponent<engine::Button>()) {
            button->onClick.Add([self, number] {
                if (self) self->OnSelect(number, true);
            });
        }
        currentSquares.emplace_back(square);
    }
}

// Numbers below 2 have nothing before them, and that includes -1 for no selection. Number 3 gives
// prior index 1, which is upgrade 2. The size check matters because the list can be replaced by a
// shorter one while a selection stands; the answer is then false.
bool RiraUpgradePanel::OwnsPriorUpgrade() const {
    if (selectedNumber < 2) return true;
    const std::size_t prior = static_cast<std::size_t>(selectedNumber) - 2;
    return prior < RIRA_UPGRADES.size() && Owns(RIRA_UPGRADES[prior].flag);
}

// Needs a selection, enough gold, enough meditations and the upgrade before it. OnSelect uses it
// to colour the price and BuySelection to refuse the purchase, so both follow the same conditions.
bool RiraUpgradePanel::CanBuySelection() const {
    const Player* player = Player::instance;
    return selected && player && player->gold >= selected->goldCost && player->prestiges >= selected->meditations &&
           OwnsPriorUpgrade();
}

// Selects an upgrade by its number, or clears the selection when that number is already selected.
// Presses while a purchase waits and numbers outside 1 to the list's size are ignored.
void RiraUpgradePanel::OnSelect(int number, bool playSound) {
    if (loading) return;
    if (number < 1 || number > static_cast<int>(RIRA_UPGRADES.size())) return;
    if (selected) {
        const bool same = selectedNumber == number;
        // One press makes one sound: a repeated number sounds here and returns, while a change of
        // selection stays silent here and sounds at the end of OnSelect.
        Unselect(playSound && same);
        if (same) return;
    }
    screen_text::Show(selectionPanel, true);
    screen_text::Show(instructionsPanel, false);
    selectedNumber = number;
    // A copy, so a list replaced later does not change the price or flag of the offer on show.
    selected = RIRA_UPGRADES[static_cast<std::size_t>(number) - 1];
    const auto [description, line] = GetDescriptionAndRiraChatForFlag(selected->flag);
    screen_text::Set(selectionBigNumber, std::to_string(number));
    screen_text::Set(selectionName, "UPGRADE " + std::to_string(number));
    screen_text::Set(selectionDescription, description);
    // Only a requirement of exactly 1 drops the S; 0 and 5 both read MEDITATIONS.
    screen_text::Set(selectionMeditationsRequired, "REQUIRES " + Extensions::ToStringKzr(selected->meditations) +
                                              " MEDITATION" + (selected->meditations == 1 ? "" : "s"));
    if (Owns(selected->flag)) {
        screen_text::Show(buyButton, false);
        // A missing text becomes a null object reference, which Show ignores; without the test,
        // object() would be called on a null reference.
        screen_text::Show(buyButtonHiddenText ? engine::Ref<engine::Object>(&buyButtonHiddenText->object()) : nullptr, true);
        screen_text::Set(buyButtonHiddenText, "UPGRADE COMPLETE");
        if (selectionBigNumber) selectionBigNumber->color = itemSquareSelectedColor;
        screen_text::Show(purchaseInOrderText, false);
    } else {
        screen_text::Show(buyButton, true);
        screen_text::Set(selectionGoldCost, selected->goldCost.ToStringKzr());
        // The colour is only a hint. The button stays shown when the upgrade cannot be bought, and
        // BuySelection tests the conditions again on a press.
        const engine::Color colour =
            (CanBuySelection() ? ItemList::ENABLED_TEXT_COLOR : ItemList::DISABLED_TEXT_COLOR).ToColor();
        if (buyButton) {
            for (engine::Text* text : buyButton->GetComponentsInChildren<engine::Text>()) text->color = colour;
        }
        screen_text::Show(buyButtonHiddenText ? engine::Ref<engine::Object>(&buyButtonHiddenText->object()) : nullptr, false);
        if (selectionBigNumber) selectionBigNumber->color = itemSquareColor;
        // Shown only when the order is what blocks the purchase; missing gold or meditations does
        // not bring it up.
        screen_text::Show(purchaseInOrderText, !OwnsPriorUpgrade());
    }
    // The list can be longer than the row of squares, because Repopulate stops at the second
    // unowned upgrade.
    if (static_cast<std::size_t>(number) <= currentSquares.size()) {
        ColourSquare(currentSquares[static_cast<std::size_t>(number) - 1], itemSquareSelectedColor);
    }
    if (playSound) PlaySound(false);
}

// Swaps the selection panel for the instructions and gives the square its plain colour back. The
// square is looked up by selectedNumber, so the recolouring has to come before the reset to -1.
// Calling it with nothing selected is fine.
void RiraUpgradePanel::Unselect(bool playSound) {
    screen_text::Show(selectionPanel, false);
    screen_text::Show(instructionsPanel, true);
    if (selected && selectedNumber >= 1 && static_cast<std::size_t>(selectedNumber) <= currentSquares.size()) {
        ColourSquare(currentSquares[static_cast<std::size_t>(selectedNumber) - 1], itemSquareColor);
    }
    selectedNumber = -1;
    selected.reset();
    if (playSound) PlaySound(false);
}

void RiraUpgradePanel::BuySelection() {
    if (loading || !CanBuySelection()) return;
    screen_text::Show(buyButton, false);
    screen_text::Show(loadingPanel, true);
    // From here OnSelect, Close and another BuySelection return at once, until EndLoading clears
    // the flag.
    loading = true;
    for (const engine::Ref<engine::Object>& square : currentSquares) {
        if (square) scene().Destroy(square.get());
    }
    currentSquares.clear();
    screen_text::Show(buyButtonHiddenText ? engine::Ref<engine::Object>(&buyButtonHiddenText->object()) : nullptr, true);
    screen_text::Set(buyButtonHiddenText, "LOADING");

    // Copied out because the selection may be cleared before the answer comes, and the callbacks
    // need the price for a refund and the flag for the effects.
    const RiraUpgrade upgrade = *selected;
    const int number = selectedNumber;
    if (Player* player = Player::instance) player->gold -= upgrade.goldCost;
    PlaySound(true);
    // Each purchase gets the next number. The callbacks and the time limit compare it with
    // purchase_, so a late reply to purchase 1 cannot end the wait for purchase 2.
    const int purchase = ++purchase_;
    const engine::Ref<RiraUpgradePanel> self(this);
    // Started before the request goes out, so that limit_ already holds the timer if EndLoading
    // has to stop it.
    limit_ = StartRoutine(PurchaseTimeLimit(purchase, number));
    // A success is passed on even when it is late, with a flag saying whether the panel still
    // waits for it. A failure counts only while this purchase is still waiting; otherwise the time
    // limit has already returned the gold, and adding it here would pay it back twice.
    MetaCalls::AddFlag(
        upgrade.flag,
        [self, purchase, upgrade](double nextRelicCost) {
            if (!self) return;
            self->OnPurchased(upgrade, nextRelicCost, self->loading && self->purchase_ == purchase);
        },
        [self, purchase, number, upgrade] {
            if (!self || !self->loading || self->purchase_ != purchase) return;
            if (Player* player = Player::instance) player->gold += upgrade.goldCost;
            self->OnPurchaseFailed(number);
        });
}

engine::Routine RiraUpgradePanel::PurchaseTimeLimit(int purchase, int number) {
    // Real seconds are needed because game time is held while the panel is open, so a wait on game
    // time would not run out.
    co_await engine::RealSeconds(PURCHASE_TIME_LIMIT);
    // The purchase may have ended in the meantime, or a newer one may be waiting. Either way this
    // timer must not refund anything.
    if (!loading || purchase_ != purchase) co_return;
    engine::Log::Warning("RiraUpgradePanel: no answer to the purchase; the gold is given back");
    if (selected) {
        if (Player* player = Player::instance) player->gold += selected->goldCost;
    }
    OnPurchaseFailed(number);
}

// The shared end of a wait, for success and failure alike. Stopping the timer here keeps it from
// running on after the answer.
void RiraUpgradePanel::EndLoading() {
    screen_text::Show(loadingPanel, false);
    loading = false;
    limit_.Stop();
}

// Panel changes happen only while this purchase is still awaited; flag effects such as switching
// on the machine or the rug are applied in either case.
void RiraUpgradePanel::OnPurchased(const RiraUpgrade& upgrade, double nextRelicCost, bool panelStillWaiting) {
    if (panelStillWaiting) {
        selected.reset();
        selectedNumber = -1;
        EndLoading();
        screen_text::Show(rootObject, false);
        if (Rira* rira = Rira::instance.get()) {
            rira->TalkAfterUpgradePurchased(GetDescriptionAndRiraChatForFlag(upgrade.flag).second);
        }
    }
    // The effects follow the flag, also when the answer came after the panel gave up waiting.
    switch (upgrade.flag) {
        case PlayerFlag::BOUGHT_ACHIEVEMENTS:
            if (AchievementMachine* machine = AchievementMachine::instance.get()) machine->object().SetActive(true);
            break;
        case PlayerFlag::BOUGHT_MEDITATION_RUG:
            if (MeditationRug* rug = MeditationRug::instance.get()) rug->object().SetActive(true);
            break;
        case PlayerFlag::BOUGHT_AN_ACHIEVEMENT:
            if (AchievementHelper* helper = AchievementHelper::instance) {
                helper->AddAchievement(Player::Achievement::BOUGHT_ACHIEVEMENT);
            }
            break;
        default: break;
    }
    // The cost in the answer is used for these flags only; for others it is dropped.
    if (IsMetafestationFlag(upgrade.flag)) {
        ScrollsScreen::overrideNextRelicCost = nextRelicCost;
        if (AchievementHelper* helper = AchievementHelper::instance) helper->OnLevelUpMetafestation();
    }
}

// The order matters. EndLoading comes first because OnSelect returns while loading is set. The
// selection is cleared so that OnSelect does not take the number for a second press and unselect
// it. Repopulate brings back the squares BuySelection destroyed, so there is one to highlight. The
// selection is silent, and the alert comes last.
void RiraUpgradePanel::OnPurchaseFailed(int number) {
    EndLoading();
    selected.reset();
    selectedNumber = -1;
    Repopulate();
    OnSelect(number, false);
    if (AlertMessage* alert = AlertMessage::instance) alert->ShowMessage(PURCHASE_FAILED);
}
