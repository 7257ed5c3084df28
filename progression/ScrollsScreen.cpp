/*
 * Runs the screen where a player scribes, upgrades and refunds Scrolls of Wisdom. The first
 * opening fetches the owned scrolls, the open offers and the prices through ScrollCalls, and fills
 * the grid and the choice panel from the answer. A press on a square sets the selection, which the
 * action buttons then work on. Each action raises the loading flag, sends its request, and applies
 * the answer once a minimum wait since the press is over. Prices, selection and offers are shared
 * state, so they must be written before the buttons are refreshed from them. Tables at the top
 * supply names, colours, order and wording.
 */
#include "kit/TextCase.h"
#include "progression/ScreenText.h"
#include "progression/ScrollsScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "progression/AchievementHelper.h"
#include "progression/ScrollCalls.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"

namespace {

using RT = CloudHelper::RelicType;
using OpType = CloudHelper::RelicMetadata::OpType;
using engine::Color32;

// One row per scroll type. The word is appended to "Scroll of " to make the shown name, the colour
// tints the scroll image, and sort is the key for the grid, lower first.
struct Kind {
    RT type;
    const char* word;
    Color32 color;
    int sort;
};

// Copies of the colours in the class, so a change there reaches the rows below.
constexpr Color32 EXP = ScrollsScreen::COLOR_EXP;
constexpr Color32 GOLD = ScrollsScreen::COLOR_GOLD;
constexpr Color32 NUGGETS = ScrollsScreen::COLOR_NUGGETS;
constexpr Color32 BEAST = ScrollsScreen::COLOR_BEASTMASTER;
constexpr Color32 MISC = ScrollsScreen::COLOR_MISC;
constexpr Color32 STATS = ScrollsScreen::COLOR_STATS;

// Row order has no effect on the grid: sort decides. The keys are unique and grouped by theme with
// gaps between the groups, for example 0 to 6 for XP and 20 to 28 for gold, so a new kind can be
// slotted in without renumbering.
constexpr Kind KINDS[] = {
    {RT::EXP_PR_INITIAL, "Gradual Growth", EXP, 0},
    {RT::EXP_P, "Minimising Brain Damage", EXP, 1},
    {RT::EXP_K, "Brain Eating", EXP, 3},
    {RT::EXP_I, "Getting Old", EXP, 4},
    {RT::EXP_PR, "Serious Dedication", EXP, 5},
    {RT::GEAR_EXP_P, "Experiential Tailoring", MISC, 60},
    {RT::GOLD_P, "Skillful Mugging", GOLD, 20},
    {RT::GOLD_K, "Fencing People's Rings", GOLD, 22},
    {RT::GOLD_I, "Compound Interest", GOLD, 23},
    {RT::GOLD_PR, "Long Term Investment", GOLD, 24},
    {RT::BOSS_GOLD_P, "Eating the Rich", GOLD, 25},
    {RT::ENEMY_GOLD_P, "Also Eating the Poor", GOLD, 26},
    {RT::GEAR_GOLD_P, "Looking Good and Making Bank", MISC, 61},
    {RT::NUGGETS_P, "Insightful Insights", NUGGETS, 40},
    {RT::NUGGETS_K, "Extracting Wisdom Teeth", NUGGETS, 42},
    {RT::NUGGETS_I, "Marla Quent", NUGGETS, 43},
    {RT::NUGGETS_PR, "Same Day Again", NUGGETS, 44},
    {RT::EXP_REQUIRED_P, "Doing More With Less", EXP, 6},
    {RT::GYM_COST_P, "Wage Theft", GOLD, 27},
    {RT::SHOP_PRICES_P, "Black Friday", GOLD, 28},
    {RT::ENEMIES_F, "Dangerous Reputation", STATS, 83},
    {RT::UNDIES_P, "Secret Power", MISC, 62},
    {RT::EQ_SLOT1_P, "Power Dressing (1)", MISC, 63},
    {RT::EQ_SLOT2_P, "Power Dressing (2)", MISC, 64},
    {RT::EQ_SLOT3_P, "Power Dressing (3)", MISC, 65},
    {RT::EQ_SLOT4_P, "Power Dressing (4)", MISC, 66},
    {RT::EQ_SLOT5_P, "Power Dressing (5)", MISC, 67},
    {RT::EQ_SLOT6_P, "Power Dressing (6)", MISC, 68},
    {RT::EQ_SLOT7_P, "Power Dressing (7)", MISC, 69},
    {RT::HEALTH_P, "Bleeding But Still Okay", STATS, 80},
    {RT::STAMINA_P, "Impressive Longevity", STATS, 81},
    {RT::KI_P, "Ki Mastery", STATS, 82},
    {RT::COLLECTIBLE_CHANCE, "Recognising Good Stuff", MISC, 71},
    {RT::COLLECTIONS_BONUS_P, "Hoarding", MISC, 70},
    {RT::BEASTMASTER_UPGRADE_REDUCTION, "Easy Soul Juicing", BEAST, 50},
    {RT::BEASTMASTER_EXPONENT, "Ectoplasmic Replication", BEAST, 51},
    {RT::BEASTMASTER_EXP_BS, "Soul Data 21B921", BEAST, 52},
    {RT::BEASTMASTER_GOLD_BS, "Soul Data F0EF31", BEAST, 53},
    {RT::BEASTMASTER_NUGGETS_BS, "Soul Data 8F309E", BEAST, 54},
};
// GetScrollsLeftToBuy counts down from RELIC_TYPE_COUNT, so the table and that constant must
// change together. The check compares sizes and would not notice a type entered twice in place of
// another.
static_assert(std::size(KINDS) == ScrollsScreen::RELIC_TYPE_COUNT);

// Chooses the sentence built around a row's text and how the amount is formatted. FLAT and DIVISOR
// print the plain number, MISC prints a whole percentage, and MULTIPLIER prints one or the other
// depending on the relic's opType.
enum class Form { MULTIPLIER, FLAT, DIVISOR, MISC };
// Maps a relic's modType to its wording. What text holds depends on the form: the name of the
// affected property for MULTIPLIER and DIVISOR, the whole beginning of the sentence for MISC.
struct ModText {
    const char* modType;
    Form form;
    const char* text;
};
// For the flat form the text is the description's two halves around the amount.
constexpr ModText MOD_TEXTS[] = {
    {"expPercent", Form::MULTIPLIER, "XP bonus"},
    {"goldPercent", Form::MULTIPLIER, "gold drops"},
    {"nuggetsPercent", Form::MULTIPLIER, "Unrealised Wisdom drops"},
    {"enemyGoldPercent", Form::MULTIPLIER, "regular enemy gold drops"},
    {"bossGoldPercent", Form::MULTIPLIER, "boss gold drops"},
    {"expFlat", Form::FLAT, "Adds {} to your base XP bonus (before multipliers)"},
    {"goldFlat", Form::FLAT, "Adds {} to your base gold drops (before multipliers)"},
    {"nuggetsFlat", Form::FLAT, "Adds {} to your base Unrealised Wisdom drops (before multipliers)"},
    {"enemyCountReduction", Form::FLAT, "Decreases number of enemies on each Planet Patrol stage by {}"},
    {"gearExpPercent", Form::MULTIPLIER, "XP bonus from equipment"},
    {"gearGoldPercent", Form::MULTIPLIER, "gold bonus from equipment"},
    {"undiesBonusPercent", Form::MULTIPLIER, "XP and gold bonus from worn underwear/bra (max 1)"},
    {"eqSlot1Percent", Form::MULTIPLIER, "XP and gold bonus from 1st equipped item"},
    {"eqSlot2Percent", Form::MULTIPLIER, "XP and gold bonus from 2nd equipped item"},
    {"eqSlot3Percent", Form::MULTIPLIER, "XP and gold bonus from 3rd equipped item"},
    {"eqSlot4Percent", Form::MULTIPLIER, "XP and gold bonus from 4th equipped item"},
    {"eqSlot5Percent", Form::MULTIPLIER, "XP and gold bonus from 5th equipped item"},
    {"eqSlot6Percent", Form::MULTIPLIER, "XP and gold bonus from 6th equipped item"},
    {"eqSlot7Percent", Form::MULTIPLIER, "XP and gold bonus from 7th equipped item"},
    {"collectionsBonusPercentage", Form::MULTIPLIER, "all Collections bonuses"},
    {"beastmasterUpgradeDivisor", Form::DIVISOR, "Beastmaster upgrade cost"},
    {"beastmasterExponentPercent", Form::MULTIPLIER, "Beastmaster Upgrade exponent"},
    {"beastmasterExpPercent", Form::MULTIPLIER, "effect of Beastmaster XP bonus"},
    {"beastmasterGoldPercent", Form::MULTIPLIER, "effect of Beastmaster gold bonus"},
    {"beastmasterNuggetsPercent", Form::MULTIPLIER, "effect of Beastmaster Unrealised Wisdom bonus"},
    {"healthBonusPercent", Form::MISC, "Increases max health by"},
    {"staminaBonusPercent", Form::MISC, "Decreases stamina consumption by"},
    {"kiBonusPercent", Form::MISC, "Decreases DASH and SUPER DASH ki usage and increases max ki by"},
    {"collectibleChancePercent", Form::MISC, "Increases chance for Item Set collectibles to drop from story bosses by"},
    {"expRequiredPercent", Form::DIVISOR, "experience required"},
    {"shopPricesPercent", Form::DIVISOR, "shop prices"},
    {"gymCostPercent", Form::DIVISOR, "gym upgrade costs"},
};

std::string Display(double value) { return Extensions::ToStringKzr(value); }
std::string WholePercent(double value) { return Extensions::FormatWholeNumber(value) + "%"; }

// Says what a percentage bonus is counted per. Op types without a case here give an empty string.
std::string IncreaseSuffix(OpType op) {
    switch (op) {
        case OpType::MULTI_ENEMY_KILLS: return "for each boss kill in the current meditation (diminishing returns after 50 kills)";
        case OpType::MULTI_DAYS_PLAYED: return "for each day you've played";
        case OpType::MULTI_PRESTIGES: return "for each time you've meditated";
        case OpType::BEASTMASTER_EXP_COMPLETIONS: return "for each completed Beastmaster entry with an 'XP' bonus type";
        case OpType::BEASTMASTER_GOLD_COMPLETIONS: return "for each completed Beastmaster entry with a 'GOLD' bonus type";
        case OpType::BEASTMASTER_WISDOM_COMPLETIONS:
            return "for each completed Beastmaster entry with a 'WISDOM' bonus type";
        default: return "";
    }
}

// Tells whether an optional object exists and is switched on. The action handlers use it on a
// button's disabled cover, so a button without a cover counts as enabled.
bool Shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }

constexpr engine::Color32 TOGGLE_LABEL{252, 243, 146, 255};
constexpr engine::Color32 TOGGLE_IMAGE{255, 210, 158, 255};
constexpr engine::Color32 TOGGLE_CHOSEN_LABEL{144, 144, 144, 255};
constexpr engine::Color32 TOGGLE_CHOSEN_IMAGE{144, 139, 30, 165};
constexpr engine::Color32 LOCKED_SLOT_TINT{242, 242, 242, 255};
// UI units the grid's bottom moves for each unit of its bottom offset.
constexpr float BOTTOM_OFFSET_SCALE = 2;

}  // namespace

// ===== The model ==============================================================================

ScrollsScreen::NameColorSort ScrollsScreen::GetRelicNameColorSort(RelicType type) {
    // A linear search is enough for a table this small; the first row with the type wins.
    for (const Kind& k : KINDS) {
        if (k.type == type) return {std::string("Scroll of ") + k.word, k.color, k.sort};
    }
    // A type without a row still gets a name, a colour and UNKNOWN_SORT_KEY, so the callers need
    // no error path.
    return {"Scroll of Bugs", COLOR_MISC, UNKNOWN_SORT_KEY};
}

const std::vector<ScrollsScreen::RelicType>& ScrollsScreen::AllRelicTypes() {
    // Built on the first call and kept from then on, which is why a reference can be handed out.
    // The order is that of the enum values, not the grid's sort keys.
    static const std::vector<RelicType> all = [] {
        std::vector<RelicType> types;
        for (const Kind& k : KINDS) types.push_back(k.type);
        std::sort(types.begin(), types.end());
        return types;
    }();
    return all;
}

double ScrollsScreen::NextAmountForStep(const RelicMetadata& relic, int step) {
    // Steps other than 100 and 10 fall through to the single-level amount. CostForStep follows the
    // same rule, so amount and price refer to the same step.
    return step == 100 ? relic.nextModAmountHundred : step == 10 ? relic.nextModAmountTen : relic.nextModAmount;
}

double ScrollsScreen::CostForStep(const RelicMetadata& relic, int step) {
    return step == 100 ? relic.upgradeCostHundred : step == 10 ? relic.upgradeCostTen : relic.upgradeCost;
}

bool ScrollsScreen::IsStepAvailable(const RelicMetadata& relic, int step) {
    // A maxLevel of 0 means no cap. With a cap the whole step has to fit: at level 45 of 50, a
    // step of 10 would reach 55 and is refused, while a step of 1 reaches 46 and passes.
    const bool withinMax = relic.maxLevel == 0 || relic.maxLevel >= relic.level + step;
    // The single step depends on the cap alone. The larger steps must also have a finite price and
    // amount, since these can grow beyond what a double holds.
    if (step == 1) return withinMax;
    return withinMax && std::isfinite(CostForStep(relic, step)) && std::isfinite(NextAmountForStep(relic, step));
}

std::pair<std::string, std::string> ScrollsScreen::MultiplierModDescription(const RelicMetadata& relic,
                                                                            const std::string& property, double next) {
    // MULTI is a plain factor, so an amount of 3 is worded as "Multiplies ... by" 3. The other op
    // types grow with some count, so the amount is shown as a percentage followed by what it is
    // counted per.
    if (relic.opType == OpType::MULTI) {
        return {"Multiplies " + property + " by " + Display(relic.modAmount), Display(next)};
    }
    return {"Increases " + property + " by " + WholePercent(relic.modAmount) + " " + IncreaseSuffix(relic.opType) +
                " (multiplicatively)",
            WholePercent(next)};
}

std::pair<std::string, std::string> ScrollsScreen::DivisorModDescription(const RelicMetadata& relic,
                                                                         const std::string& property, double next) {
    return {"Divides " + property + " by " + Display(relic.modAmount), Display(next)};
}

std::pair<std::string, std::string> ScrollsScreen::MiscModDescription(const RelicMetadata& relic,
                                                                      const std::string& prefix, double next) {
    return {prefix + " " + WholePercent(relic.modAmount), WholePercent(next)};
}

// Returns the full sentence for the current level and, separately, the bare amount after the step.
// SelectRelic puts a heading such as "NEXT LEVEL: " before the second part.
std::pair<std::string, std::string> ScrollsScreen::GetRelicDescriptionAndNextLevel(const RelicMetadata& relic, int step) {
    const double next = NextAmountForStep(relic, step);
    // This op type has wording of its own and is handled before the table, whatever its modType
    // is. The amount is held in hundredths here: 150 is displayed as 1.5.
    if (relic.opType == OpType::MULTI_PRESTIGES_SPECIAL) {
        return {"Adds " + Display(relic.modAmount / 100) +
                    " on top of your Scrolls XP multiplier, plus an additional 25% bonus to that multiplier per "
                    "meditation (max 5)",
                Display(next / 100)};
    }
    for (const ModText& m : MOD_TEXTS) {
        if (relic.modType != m.modType) continue;
        switch (m.form) {
            case Form::MULTIPLIER: return MultiplierModDescription(relic, m.text, next);
            case Form::DIVISOR: return DivisorModDescription(relic, m.text, next);
            case Form::MISC: return MiscModDescription(relic, m.text, next);
            case Form::FLAT: {
                // The table's text is constant, so the amount goes into a copy. A FLAT row must
                // contain "{}": without it find returns npos and replace throws std::out_of_range.
                std::string text = m.text;
                text.replace(text.find("{}"), 2, Display(relic.modAmount));
                return {text, Display(next)};
            }
        }
    }
    // Reached when the modType has no row. The panel then shows question marks and an empty next
    // amount.
    return {"???", ""};
}

// These four types are the ones whose refund can be blocked by the Metafestation level. A type
// added here also enters the count that the level is compared with.
bool ScrollsScreen::IsMetafestableRelic(RelicType type) {
    return type == RT::ENEMIES_F || type == RT::HEALTH_P || type == RT::STAMINA_P || type == RT::KI_P;
}

// The level is not stored but counted from the bought flags, giving 0 to 4. Without a player it is
// 0.
int ScrollsScreen::GetMetafestationLevel() {
    const Player* player = Player::instance;
    if (!player) return 0;
    using F = Player::Flag;
    int n = 0;
    for (F f : {F::BOUGHT_METAFESTATION_ONE, F::BOUGHT_METAFESTATION_TWO, F::BOUGHT_METAFESTATION_THREE,
                F::BOUGHT_METAFESTATION_FOUR}) {
        // HasFlag gives a yes or no that adds 1 or 0, so the order in which the flags were set
        // does not matter.
        n += player->HasFlag(f);
    }
    return n;
}

// Counts owned scrolls, since relicsByType holds no open offers. SalvageScroll reads it after
// erasing the refunded one, so the tracker gets the new count.
int ScrollsScreen::GetMetafestableRelicCount() const {
    int n = 0;
    for (const auto& [type, relic] : relicsByType) n += IsMetafestableRelic(type);
    return n;
}

// Keeps the number of owned Metafestable scrolls from being refunded below the level. At level 2
// with two such scrolls, 2 >= 2 locks both; a third makes it 2 >= 3, which is false, and one may
// go.
bool ScrollsScreen::IsMetafestationLocked(const RelicMetadata& relic) const {
    if (!IsMetafestableRelic(relic.id)) return false;
    return GetMetafestationLevel() >= GetMetafestableRelicCount();
}

int ScrollsScreen::GetScrollsLeftToBuy() const {
    // An open offer counts as one scroll already taken, however many choices it holds. With 39
    // kinds, 38 owned and an offer open, 39 - 1 - 38 leaves 0 and the scribe button is hidden.
    // Once the offer has been chosen from, the owned scroll takes its place in the sum.
    const int left = RELIC_TYPE_COUNT - (nextScrolls.empty() ? 0 : 1) - static_cast<int>(relicsByType.size());
    return std::max(0, left);
}

// ===== Opening and closing ====================================================================

void ScrollsScreen::OnEnable() {
    // Until a fetch has succeeded, each opening goes through LoadRelics. Later openings reuse what
    // is in memory and only refresh the buttons and, if one was left, the overriding price.
    if (!initialised) {
        screen_text::Set(newScrollCostLabel, "...");
        LoadRelics();
    } else {
        loading = false;
        UpdateButtons();
        if (overrideNextRelicCost > -1) UpdateNextRelicCost(overrideNextRelicCost);
    }
    // -1 stands for no override. It is cleared on the first opening too, where the fetched price
    // is used instead.
    overrideNextRelicCost = -1;
}

void ScrollsScreen::OnDisable() {
    DeselectRelic();
    screen_text::Show(statsDisplay, false);
}

// The list is taken as fetched only once it has come: a failed fetch leaves the screen usable
// and asks again at the next opening.
void ScrollsScreen::LoadRelics() {
    // The loading display and the blocked buttons are set before the check for a running fetch, so
    // a screen closed and reopened meanwhile still shows that it is waiting.
    screen_text::Show(loadingDisplay, true);
    loading = true;
    UpdateButtons();
    screen_text::Show(scrollChooser, false);
    // An opening while the list is on its way asks nothing more.
    if (fetching_) return;
    // Both callbacks must clear this flag. If one left it set, later openings would stop at the
    // check above and the list would never be asked for again.
    fetching_ = true;
    // The answer can arrive after the screen is gone, so the callbacks hold a Ref and test it
    // before touching anything.
    const engine::Ref<ScrollsScreen> self(this);
    ScrollCalls::GetRelics(
        [self](double, double, double nextCost, double salvageCost, int slotCost, const std::vector<RelicMetadata>& relics,
               const std::vector<RelicMetadata>& offers, const RelicBonusData&) {
            if (!self) return;
            ScrollsScreen& s = *self.get();
            s.fetching_ = false;
            // AddRelic creates a new square each time, so filling the screen from a second answer
            // would double the grid.
            if (s.initialised) return;
            s.initialised = true;
            s.UpdateNextRelicCost(nextCost);
            s.nextScrolls = offers;
            s.UpdateNextSalvageCost(salvageCost);
            s.UpdateBuySlotCost(slotCost);
            // The list arrives as const and has to be copied to be sorted. AddRelic makes the
            // squares one after another, so this order becomes the grid's order; the stable sort
            // keeps unknown types, which share one key, in the order received.
            std::vector<RelicMetadata> sorted = relics;
            std::stable_sort(sorted.begin(), sorted.end(), [](const RelicMetadata& a, const RelicMetadata& b) {
                return GetRelicNameColorSort(a.id).sort < GetRelicNameColorSort(b.id).sort;
            });
            for (const RelicMetadata& r : sorted) s.AddRelic(r);
            s.UpdateScrollOptions();
            screen_text::Show(s.loadingDisplay, false);
            // Loading must be cleared before UpdateButtons, which otherwise covers the action
            // buttons and returns early.
            s.loading = false;
            s.UpdateButtons();
        },
        [self] {
            // initialised stays false here, and that is what makes the next opening try again.
            if (!self) return;
            ScrollsScreen& s = *self.get();
            s.fetching_ = false;
            screen_text::Show(s.loadingDisplay, false);
            s.loading = false;
            s.UpdateButtons();
            s.Alert("Unable to load your Scrolls of Wisdom. Please check your Internet connection and try again.");
        });
}

// ===== Squares and selection ==================================================================

void ScrollsScreen::AddRelic(const RelicMetadata& relic) {
    // The record is stored before the square is made, so the scroll counts as owned even if
    // Instantiate gives nothing.
    relicsByType[relic.id] = relic;
    IAPSquare* square = scrollSquare.Instantiate(scene(), scrollViewContents ? &scrollViewContents->transform() : nullptr);
    if (!square) return;
    const NameColorSort ncs = GetRelicNameColorSort(relic.id);
    square->object().SetName("ScrollSquare_" + std::to_string(static_cast<int>(relic.id)));
    // The base picture is the same for each scroll; the colour of its kind goes on the image in
    // the first child, which lies in the square's own hierarchy.
    if (square->itemImage) {
        square->itemImage->sprite = scrollImageBase;
        engine::Transform& image = square->itemImage->transform();
        if (image.childCount() > 0) {
            if (auto* tint = image.GetChild(0)->object().GetComponent<engine::Image>()) tint->color = ncs.color.ToColor();
        }
    }
    screen_text::Set(square->itemName, ncs.name);
    if (square->tokenCost) square->tokenCost->text.clear();
    square->transform().SetLocalScale({1, 1, 1});
    engine::Vec3 p = square->transform().localPosition();
    square->transform().SetLocalPosition({p.x, p.y, 0});
    // SelectRelic and DeselectRelic find the outline to paint through this map. The new entry
    // replaces an earlier one for the same type.
    squaresByRelicType[relic.id] = engine::Ref<IAPSquare>(square);
    if (square->button) {
        const engine::Ref<ScrollsScreen> self(this);
        const RelicType type = relic.id;
        // The handler keeps the type and not the record, because an upgrade replaces the record in
        // the map. Looking it up at the press gives the current level, and a scroll no longer
        // owned is simply not found.
        square->button->onClick.Add([self, type] {
            if (!self) return;
            const auto it = self->relicsByType.find(type);
            if (it != self->relicsByType.end()) self->SelectRelic(it->second, false);
        });
    }
}

// Fills the details panel for an owned scroll or an offer. A press passes forceRefresh as false,
// so pressing the selected scroll again deselects it. With true the panel is rebuilt for the same
// scroll and the chosen step is kept, as is needed after an upgrade or a change of step.
void ScrollsScreen::SelectRelic(const RelicMetadata& relic, bool forceRefresh) {
    if (selectedUnlockSlotSquare && selectedUnlockSlotSquare->squareOutline) {
        selectedUnlockSlotSquare->squareOutline->color = templateOutlineColor;
    }
    if (selectedRelic && selectedRelic->id == relic.id && !forceRefresh) {
        DeselectRelic();
        return;
    }
    DeselectRelic();
    // A fresh pick starts at one level per press, so a step of 100 chosen for one scroll does not
    // carry over to the next.
    if (!forceRefresh) ChangeUpgradeAmount(1, false);

    selectedRelic = relic;
    screen_text::Show(instructionsDisplay, false);
    screen_text::Show(statsDisplay, false);
    const NameColorSort ncs = GetRelicNameColorSort(relic.id);
    const auto square = squaresByRelicType.find(relic.id);
    if (square != squaresByRelicType.end() && square->second && square->second->squareOutline) {
        square->second->squareOutline->color = IAPStore::HIGHLIGHTED_BORDER_COLOR.ToColor();
    }
    if (scrollImageLoop) scrollImageLoop->color = ncs.color.ToColor();
    screen_text::Set(scrollName, text_case::Upper(ncs.name));
    screen_text::Set(level, "LEVEL " + std::to_string(relic.level) + (relic.maxLevel > 0 ? " / " + std::to_string(relic.maxLevel) : ""));

    // Steps that would pass the cap or lack a finite price are hidden rather than greyed out.
    screen_text::Show(upgradeOneBtn.button, IsStepAvailable(relic, 1));
    screen_text::Show(upgradeTenBtn.button, IsStepAvailable(relic, 10));
    screen_text::Show(upgradeHundredBtn.button, IsStepAvailable(relic, 100));
    // An upgrade can use up the room for its own step: going from 85 to 95 of 100 by 10 leaves no
    // room for another 10, so the step drops back to 1. This has to come before the description
    // and price, which read upgradeAmount. No refresh is asked for, as that would call this method
    // again from within.
    if ((upgradeAmount == 10 || upgradeAmount == 100) && !IsStepAvailable(relic, upgradeAmount)) {
        ChangeUpgradeAmount(1, false);
    }
    const auto [text, nextText] = GetRelicDescriptionAndNextLevel(relic, upgradeAmount);
    screen_text::Set(description, text);
    // A maxed scroll has no next price, so selectedUpgradeCost keeps its old value. UpdateButtons
    // makes its own check of the level against the cap and does not rely on the price here.
    if (IsMaxed(relic)) {
        screen_text::Set(nextLevel, "");
        screen_text::Set(upgradeCostLabel, "MAXED");
    } else {
        const char* heading = upgradeAmount == 100 ? "IN 100 LEVELS: " : upgradeAmount == 10 ? "IN 10 LEVELS: " : "NEXT LEVEL: ";
        screen_text::Set(nextLevel, heading + nextText);
        selectedUpgradeCost = CostForStep(relic, upgradeAmount);
        screen_text::Set(upgradeCostLabel, Display(selectedUpgradeCost));
    }
    // Comes after the price is set and in this order: UpdateButtons may hide the refund button
    // again that ShowActionButtons has just shown.
    ShowActionButtons(true, false, false);
    UpdateButtons();
}

void ScrollsScreen::DeselectRelic() {
    // Done before the check for a selected relic, because a selected locked slot leaves
    // selectedRelic empty and its outline still has to be reset.
    if (selectedUnlockSlotSquare && selectedUnlockSlotSquare->squareOutline) {
        selectedUnlockSlotSquare->squareOutline->color = templateOutlineColor;
    }
    // The hint is shown even when nothing was selected. Callers that go on to select something
    // hide it again afterwards.
    screen_text::Show(instructionsDisplay, true);
    if (!selectedRelic) return;
    const auto square = squaresByRelicType.find(selectedRelic->id);
    if (square != squaresByRelicType.end() && square->second && square->second->squareOutline) {
        square->second->squareOutline->color = templateOutlineColor;
    }
    selectedRelic.reset();
}

// Records the step and repaints the toggles: all three go back to the normal colours, then the
// chosen one is dimmed. Pass triggerRefresh when the details panel has to follow the new step.
void ScrollsScreen::ChangeUpgradeAmount(int step, bool triggerRefresh) {
    upgradeAmount = step;
    for (const StepToggle* t : {&upgradeOneBtn, &upgradeTenBtn, &upgradeHundredBtn}) {
        if (t->label) t->label->color = TOGGLE_LABEL.ToColor();
        if (t->image) t->image->color = TOGGLE_IMAGE.ToColor();
    }
    const StepToggle& chosen = step == 1 ? upgradeOneBtn : step == 10 ? upgradeTenBtn : upgradeHundredBtn;
    if (chosen.label) chosen.label->color = TOGGLE_CHOSEN_LABEL.ToColor();
    if (chosen.image) chosen.image->color = TOGGLE_CHOSEN_IMAGE.ToColor();
    if (triggerRefresh && selectedRelic) SelectRelic(*selectedRelic, true);
}

// Sets which action buttons exist for the current selection: upgrade and refund for an owned
// scroll, choose for an offer, buy for a locked slot. Whether they can be used is decided
// separately in UpdateButtons.
void ScrollsScreen::ShowActionButtons(bool upgradeAndRefund, bool choose, bool buySlot) {
    screen_text::Show(upgradeScrollBtn.button, upgradeAndRefund);
    screen_text::Show(salvageBtn.button, upgradeAndRefund);
    screen_text::Show(chooseScrollBtn.button, choose);
    screen_text::Show(buySlotBtn.button, buySlot);
}

// ===== Prices and buttons =====================================================================

void ScrollsScreen::UpdateNextRelicCost(double cost) {
    nextRelicCost = cost;
    screen_text::Set(newScrollCostLabel, Display(cost));
}

void ScrollsScreen::UpdateNextSalvageCost(double cost) {
    nextSalvageCost = cost;
    screen_text::Set(refundCostLabel, Display(cost));
}

void ScrollsScreen::UpdateBuySlotCost(int cost) {
    buySlotCost = cost;
    screen_text::Set(buySlotCostLabel, Extensions::ToStringKzr(cost));
}

// The cover is more than decoration: the action handlers read it through Shown to decide whether a
// press counts. A button must therefore be switched on and off here and not by its label colour
// alone.
void ScrollsScreen::SetButton(const ActionButton& button, bool enabled, const engine::Color& on, const engine::Color& off) {
    screen_text::Show(button.disabledCover, !enabled);
    if (button.label) button.label->color = enabled ? on : off;
}

// Works out the state of the buttons from the loading flag, the player's balances, the prices and
// the selection. Call it after changing one of these; nothing here watches for changes.
void ScrollsScreen::UpdateButtons() {
    const engine::Color on = enabledButtonLabelColor;
    const engine::Color off = disabledButtonLabelColor;
    // While a request is running the five buttons are covered, which also blocks a second press.
    // Their visibility is left as it was.
    if (loading) {
        for (const ActionButton* b : {&buyScrollBtn, &upgradeScrollBtn, &salvageBtn, &chooseScrollBtn, &buySlotBtn}) {
            SetButton(*b, false, on, off);
        }
        return;
    }
    const Player* player = Player::instance;
    // Without a player both balances count as 0, so buttons with a price above 0 stay covered.
    const double nuggets = player ? player->nuggetsOfWisdom : 0;
    const int tokens = player ? player->morvaneTokens : 0;
    SetButton(buyScrollBtn, nuggets >= nextRelicCost, on, off);
    // Scribing and upgrading are paid in nuggets, refunds and slots in tokens. The cap is tested
    // here as well, since a maxed scroll may still carry an older, affordable price.
    SetButton(upgradeScrollBtn,
              selectedRelic && nuggets >= selectedUpgradeCost &&
                  (selectedRelic->maxLevel <= 0 || selectedRelic->level < selectedRelic->maxLevel),
              on, off);

    // Hidden first, so the lock text remains in just the one branch below that shows it.
    screen_text::Show(metafestationLockText, false);
    // The refund button is hidden for the initial scroll, with no selection, and for a scroll
    // locked by Metafestation. Only the last case explains itself with a text.
    if (!(selectedRelic && selectedRelic->id == RT::EXP_PR_INITIAL)) {
        if (!selectedRelic) {
            screen_text::Show(salvageBtn.button, false);
        } else if (IsMetafestationLocked(*selectedRelic)) {
            screen_text::Show(salvageBtn.button, false);
            screen_text::Show(metafestationLockText, true);
        } else {
            screen_text::Show(salvageBtn.button, true);
        }
    } else {
        screen_text::Show(salvageBtn.button, false);
    }
    SetButton(salvageBtn, selectedRelic && nextSalvageCost <= tokens, on, off);
    SetButton(chooseScrollBtn, true, on, off);
    SetButton(buySlotBtn, tokens >= buySlotCost, on, off);
    // Hidden with no kind left to offer; back once a refund leaves one again.
    screen_text::Show(buyScrollBtn.button, GetScrollsLeftToBuy() > 0);
}

// ===== The choice panel =======================================================================

void ScrollsScreen::UpdateScrollOptions() {
    // Resizes the grid's panel to make room for the choice panel below it. The sums start from the
    // size as built, so repeated calls with the same offset give the same result.
    const auto setBottom = [this](float offset) {
        scrollerBottomOffset = offset;
        if (!scrollPanel) return;
        // The panel's rectangle as built is its full height; the offset raises its bottom edge.
        if (!panelMeasured_) {
            // Measured once, on the first call. Later the size is already a result of this lambda,
            // and measuring it again would add one raise to another.
            fullPanelHeight_ = scrollPanel->size.y;
            fullPanelY_ = scrollPanel->anchoredPosition.y;
            panelMeasured_ = true;
        }
        // Shortening by the full raise and moving up by half of it keeps the top edge in place for
        // a centred pivot. An offset 100 above the full one gives a raise of 200: the panel loses
        // 200 in height and moves up by 100.
        const float raise = (offset - FULL_SCROLLER_BOTTOM_OFFSET) * BOTTOM_OFFSET_SCALE;
        scrollPanel->size.y = fullPanelHeight_ - raise;
        scrollPanel->anchoredPosition.y = fullPanelY_ + raise / 2;
    };
    // No open offer: the choice panel goes away and the grid takes back its full height.
    if (nextScrolls.empty()) {
        ShowActionButtons(true, false, false);
        screen_text::Show(scrollChooser, false);
        setBottom(FULL_SCROLLER_BOTTOM_OFFSET);
        return;
    }
    const int n = static_cast<int>(nextScrolls.size());
    const Player* player = Player::instance;
    const int s = player ? player->relicSlotsBought : 0;
    // The first two squares need an offer each. The other two depend on the slots bought: with
    // none, both show as locked; with one, three offers fill the third and leave the fourth as a
    // locked slot to buy; with more, a square is shown just when it has an offer. With one slot
    // and two offers, both stay hidden.
    bool show[CHOICE_SQUARES] = {n >= 1, n >= 2, false, false};
    if (s == 0) {
        show[2] = show[3] = true;
    } else if (s == 1) {
        show[2] = show[3] = n >= 3;
    } else {
        show[2] = n >= 3;
        show[3] = n == 4;
    }
    // The initial scroll is offered without alternatives, so the other squares are hidden whatever
    // the slot count says.
    if (nextScrolls.front().id == RT::EXP_PR_INITIAL) show[1] = show[2] = show[3] = false;
    screen_text::Show(scrollChooser, true);
    setBottom(COLLAPSED_SCROLLER_BOTTOM_OFFSET);

    const engine::Ref<ScrollsScreen> self(this);
    for (int i = 0; i < CHOICE_SQUARES && i < static_cast<int>(scrollChoiceSquares.size()); ++i) {
        IAPSquare* square = scrollChoiceSquares[static_cast<std::size_t>(i)].get();
        if (!square) continue;
        square->object().SetActive(show[i]);
        if (!show[i]) continue;
        engine::Image* tint = i < static_cast<int>(scrollChoiceLoopImages.size())
                                  ? scrollChoiceLoopImages[static_cast<std::size_t>(i)].get()
                                  : nullptr;
        // The squares are reused for each new set of offers. Without clearing, handlers from
        // earlier sets would run along with the new one.
        if (square->button) square->button->onClick.Clear();
        if (i < n) {
            const RelicMetadata& offer = nextScrolls[static_cast<std::size_t>(i)];
            // Lets SelectRelic highlight the choice square although the scroll is not owned yet.
            // ChooseScroll removes these entries before the real square is added.
            squaresByRelicType[offer.id] = engine::Ref<IAPSquare>(square);
            const NameColorSort ncs = GetRelicNameColorSort(offer.id);
            screen_text::Set(square->itemName, ncs.name);
            if (tint) tint->color = ncs.color.ToColor();
            if (square->button) {
                // The handler keeps the position and reads the offer at the press. The list may
                // have been emptied or shortened since, hence the range check.
                square->button->onClick.Add([self, i] {
                    if (!self || i >= static_cast<int>(self->nextScrolls.size())) return;
                    self->SelectRelic(self->nextScrolls[static_cast<std::size_t>(i)], false);
                    // Must follow SelectRelic, which shows the upgrade and refund buttons meant
                    // for owned scrolls.
                    self->ShowActionButtons(false, true, false);
                });
            }
        } else {
            // A visible square beyond the end of the offers stands for a slot that can still be
            // bought.
            screen_text::Set(square->itemName, "???");
            if (tint) tint->color = LOCKED_SLOT_TINT.ToColor();
            if (square->button) {
                const engine::Ref<IAPSquare> squareRef(square);
                square->button->onClick.Add([self, squareRef] {
                    if (self && squareRef) self->SelectLockedSlot(squareRef.get());
                });
            }
        }
    }
    // Covers the locked squares as long as no slot has been bought.
    screen_text::Show(scrollChoiceLockOverlay, s == 0);
}

// Uses the details panel to advertise a slot instead of a scroll. selectedRelic stays empty
// meanwhile, so the upgrade, refund and choose handlers have nothing to act on.
void ScrollsScreen::SelectLockedSlot(IAPSquare* square) {
    // Comes first for two reasons: it resets the outline of the slot selected before, and it shows
    // the instructions that the next line hides.
    DeselectRelic();
    screen_text::Show(instructionsDisplay, false);
    screen_text::Show(statsDisplay, false);
    if (square->squareOutline) square->squareOutline->color = IAPStore::HIGHLIGHTED_BORDER_COLOR.ToColor();
    selectedUnlockSlotSquare = engine::Ref<IAPSquare>(square);
    if (scrollImageLoop) scrollImageLoop->color = LOCKED_SLOT_TINT.ToColor();
    screen_text::Set(scrollName, "???");
    screen_text::Set(level, "LOCKED SLOT");
    screen_text::Set(description,
            "Unlock this Scroll Slot to PERMANENTLY increase the number of options whenever scribing a new Scroll of "
            "Wisdom.");
    screen_text::Set(nextLevel, "ADDITIONAL SCROLL CHOICE");
    ShowActionButtons(false, false, true);
}

// ===== Actions ================================================================================

double ScrollsScreen::BeginLoading() {
    loading = true;
    UpdateButtons();
    return engine::Time::realtimeSinceStartup();
}

// Used on the failure paths, where the buttons come back at once without the minimum wait.
void ScrollsScreen::EndLoading() {
    loading = false;
    UpdateButtons();
}

// Falls back to the log when there is no message box to show the text in.
void ScrollsScreen::Alert(const std::string& text) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text);
    } else {
        engine::Log::Error("ScrollsScreen: " + text);
    }
}

// Applies an answer no earlier than LOADING_COOLDOWN after the press, so a quick reply does not
// make the loading state flicker. For a press at second 10, an answer after half the cooldown
// waits out the other half, and one that took longer is applied immediately.
void ScrollsScreen::EnforceLoadingCooldown(double pressTime, std::function<void()> apply) {
    const engine::Ref<ScrollsScreen> self(this);
    // Loading is cleared before apply runs, so an UpdateButtons inside it sees the real state. The
    // screen is tested again here because it may have gone during the wait; the apply functions
    // rely on this and use self without a test of their own.
    std::function<void()> finish = [self, apply = std::move(apply)] {
        if (!self) return;
        self->loading = false;
        apply();
    };
    Game* game = Game::instance;
    // Without a Game there is nothing to run the routine, so the answer is applied straight away
    // rather than lost.
    if (!game || engine::Time::realtimeSinceStartup() - pressTime >= LOADING_COOLDOWN) {
        finish();
        return;
    }
    // The end time and the callback are passed as parameters and not captured. The lambda object
    // is gone once this statement ends, while a coroutine keeps copies of its parameters for as
    // long as it runs.
    game->StartRoutine([](double until, engine::Callback<void()> then) -> engine::Routine {
        while (engine::Time::realtimeSinceStartup() < until) co_await engine::NextFrame();
        then();
    }(pressTime + LOADING_COOLDOWN, std::move(finish)));
}

// Asks for a new set of offers. The offers received replace the current list as a whole, and
// nothing becomes owned until ChooseScroll.
void ScrollsScreen::ScribeNewScroll() {
    if (Shown(buyScrollBtn.disabledCover)) return;
    const double pressed = BeginLoading();
    const engine::Ref<ScrollsScreen> self(this);
    ScrollCalls::RelicReflection(
        [self, pressed](double, double nextCost, double salvageCost, const std::vector<RelicMetadata>& offers) {
            if (!self) return;
            self->EnforceLoadingCooldown(pressed, [self, nextCost, salvageCost, offers] {
                // The offers and prices go in first, because the two refreshes below read them.
                self->nextScrolls = offers;
                self->UpdateNextRelicCost(nextCost);
                self->UpdateNextSalvageCost(salvageCost);
                self->UpdateScrollOptions();
                self->UpdateButtons();
                if (AchievementHelper::instance) AchievementHelper::instance->ResetAccountingTrickSetup();
            });
        },
        [self] {
            if (!self) return;
            self->EndLoading();
            self->Alert("Error occurred scribing a scroll. Please check your Internet connection and try again.");
        });
}

// Turns the selected offer into an owned scroll.
void ScrollsScreen::ChooseScroll() {
    if (Shown(chooseScrollBtn.disabledCover)) return;
    if (!selectedRelic) return;
    const auto it = std::find_if(nextScrolls.begin(), nextScrolls.end(),
                                 [this](const RelicMetadata& r) { return r.id == selectedRelic->id; });
    // An owned scroll can be selected while offers are open; it is not in the list, so the press
    // does nothing.
    if (it == nextScrolls.end()) return;
    // The request names the offer by its position, so nextScrolls must stay in the order it was
    // received.
    const int slot = static_cast<int>(it - nextScrolls.begin());
    const double pressed = BeginLoading();
    const engine::Ref<ScrollsScreen> self(this);
    ScrollCalls::ScribeRelic(
        slot,
        [self, pressed](const RelicMetadata& relic, const RelicBonusData&, double nextCost) {
            if (!self) return;
            self->EnforceLoadingCooldown(pressed, [self, relic, nextCost] {
                ScrollsScreen& s = *self.get();
                s.UpdateNextRelicCost(nextCost);
                // The order matters from here on. Deselecting first lets the choice square be
                // found and its outline reset. The offers' entries must go before AddRelic,
                // because the chosen type is among them and erasing later would drop its new
                // square.
                s.DeselectRelic();
                for (const RelicMetadata& offer : s.nextScrolls) s.squaresByRelicType.erase(offer.id);
                s.nextScrolls.clear();
                s.UpdateScrollOptions();
                s.AddRelic(relic);
                // Selects the new scroll with forceRefresh, so the details panel moves on from the
                // offer to the owned record with its upgrade button.
                s.SelectRelic(relic, true);
                if (Game* game = Game::instance) {
                    game->StartRoutine([](engine::Ref<ScrollsScreen> screen) -> engine::Routine {
                        // Waits a frame so that the new square can be counted in the content's
                        // height. It was added last, and 0 is the bottom end of the list.
                        co_await engine::NextFrame();
                        if (screen && screen->mainScrollRect) screen->mainScrollRect->SetVerticalNormalizedPosition(0);
                    }(self));
                }
                s.UpdateButtons();
                if (AchievementHelper* tracker = AchievementHelper::instance) {
                    // AddRelic has run by now, so the count passed on includes the new scroll.
                    tracker->OnScrollScribed(static_cast<int>(s.relicsByType.size()));
                    if (IsMetafestableRelic(relic.id)) tracker->OnGainNewMetafestableScroll();
                }
            });
        },
        [self] {
            if (!self) return;
            self->EndLoading();
            self->Alert("Error occurred choosing a scroll. Please check your Internet connection and try again.");
        });
}

// Buys one more choice per scribing. The answer carries a fresh set of offers, so the panel is
// rebuilt at once with the added option.
void ScrollsScreen::BuySlot() {
    if (Shown(buySlotBtn.disabledCover)) return;
    const double pressed = BeginLoading();
    // The price sent is the one shown.
    CloudHelper::purchaseCosts.relicSlot = buySlotCost;
    const engine::Ref<ScrollsScreen> self(this);
    ScrollCalls::BuyRelicSlot(
        [self, pressed](int slotCost, const std::vector<RelicMetadata>& offers) {
            if (!self) return;
            self->EnforceLoadingCooldown(pressed, [self, slotCost, offers] {
                // Ends the locked slot's selection before its square is given a new role.
                self->DeselectRelic();
                self->UpdateBuySlotCost(slotCost);
                self->nextScrolls = offers;
                self->UpdateScrollOptions();
                self->UpdateButtons();
                if (AchievementHelper::instance) AchievementHelper::instance->ResetAccountingTrickSetup();
            });
        },
        [self] {
            if (!self) return;
            // A refusal left the server's price for the next try; a failure left the one sent.
            self->UpdateBuySlotCost(CloudHelper::purchaseCosts.relicSlot);
            self->EndLoading();
        });
}

// Upgrades the selected scroll by the chosen step, which is sent along as the number of levels.
void ScrollsScreen::UpgradeScroll() {
    if (Shown(upgradeScrollBtn.disabledCover)) return;
    // An offer can be selected too, but it is not in relicsByType, so it cannot be upgraded before
    // it has been chosen.
    if (!selectedRelic || !relicsByType.count(selectedRelic->id)) return;
    const double pressed = BeginLoading();
    const engine::Ref<ScrollsScreen> self(this);
    ScrollCalls::UpgradeRelic(
        selectedRelic->id, upgradeAmount,
        [self, pressed](double, double salvageCost, const RelicMetadata& upgraded, const RelicBonusData&) {
            if (!self) return;
            self->EnforceLoadingCooldown(pressed, [self, salvageCost, upgraded] {
                self->UpdateNextSalvageCost(salvageCost);
                // The map has to be updated along with the selection: the square's handler reads
                // its record from there and would otherwise show the old level at the next press.
                self->relicsByType[upgraded.id] = upgraded;
                self->selectedRelic = upgraded;
                self->SelectRelic(upgraded, true);
                self->UpdateButtons();
            });
        },
        [self] {
            if (!self) return;
            self->EndLoading();
            self->Alert("Error occurred upgrading scroll. Please check your Internet connection and try again.");
        });
}

// Refunds the selected scroll after a confirmation. Type and price are fixed before the question
// opens, so the answer applies to the scroll that was asked about even if the selection has
// changed since.
void ScrollsScreen::SalvageScroll() {
    if (Shown(salvageBtn.disabledCover)) return;
    if (!selectedRelic || !relicsByType.count(selectedRelic->id)) return;
    Game::PlayButtonClickSound();
    const RelicType type = selectedRelic->id;
    // The price is held as a double but shown and sent as a whole number, rounded to the nearest:
    // 2.6 becomes 3.
    const int price = static_cast<int>(std::lround(nextSalvageCost));
    const engine::Ref<ScrollsScreen> self(this);
    ConfirmationPopup::Show("Do you really want to refund this scroll?", price, [self, type, price](bool yes) {
        if (!yes || !self) return;
        // Loading starts with the yes and not with the press, so the time spent on the question
        // does not count toward the cooldown.
        const double pressed = self->BeginLoading();
        // The price sent is the one the question showed.
        CloudHelper::purchaseCosts.salvageRelic = price;
        ScrollCalls::SalvageRelic(
            type,
            [self, pressed, type](double, double nextCost, const RelicBonusData&) {
                if (!self) return;
                self->EnforceLoadingCooldown(pressed, [self, nextCost, type] {
                    ScrollsScreen& s = *self.get();
                    s.UpdateNextRelicCost(nextCost);
                    s.relicsByType.erase(type);
                    // The square is destroyed and its entry removed together, so the map keeps no
                    // reference to a destroyed square. DeselectRelic below then finds no entry and
                    // skips the outline.
                    const auto square = s.squaresByRelicType.find(type);
                    if (square != s.squaresByRelicType.end()) {
                        if (square->second) s.scene().Destroy(&square->second->object());
                        s.squaresByRelicType.erase(square);
                    }
                    if (s.selectedRelic && s.selectedRelic->id == type) s.DeselectRelic();
                    // With the scroll erased, one more kind is left to offer, which can bring the
                    // scribe button back.
                    s.UpdateButtons();
                    if (AchievementHelper::instance) {
                        AchievementHelper::instance->OnScrollSalvaged(GetMetafestationLevel(), s.GetMetafestableRelicCount());
                    }
                });
            },
            [self] {
                if (!self) return;
                // Takes the price back from the shared costs, so the label and the next question
                // use the value held there after the failed call.
                self->UpdateNextSalvageCost(CloudHelper::purchaseCosts.salvageRelic);
                self->EndLoading();
                self->Alert(
                    "Error occurred salvaging scroll. Please check your Internet connection and restart the game if "
                    "issue persists.");
            });
    });
}
