#pragma once
// The Scrolls of Wisdom: the menu screen where the player scribes (pays nuggets for a new scroll
// and chooses one of the offered kinds), upgrades by 1, 10 or 100 levels, refunds for premium
// tokens and buys choice slots; the model it works on (names, colours, order and descriptions of
// the kinds, which steps can be bought, the metafestation lock); and the stats page that shares
// the screen.
//
// The server decides every price, level and bonus; the screen shows what it was last sent and
// sends the player's decisions through ScrollCalls. While a call runs the screen is loading and
// its action buttons are disabled; each reply is applied no sooner than 1.5 s of real time after
// the press, on the Game object, so a reply that comes after the screen closed still lands.
//
// The scroll list is fetched on the first opening; a failed fetch is tried again on the next.
// Every action has an error path that ends the loading. The slot and refund purchases send the
// prices the screen shows, and a refusal shows the server's price instead. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "items/IAPStore.h"
#include "server/CloudHelper.h"
#include "server/RelicRecords.h"

namespace engine {
class Image;
class Object;
class Text;
class UIRect;
class ScrollView;
}  // namespace engine

class ScrollsScreen : public engine::Component {
public:
    using RelicType = CloudHelper::RelicType;
    using RelicMetadata = CloudHelper::RelicMetadata;
    using OpType = RelicMetadata::OpType;

    // ----- The model -------------------------------------------------------------------------

    static constexpr engine::Color32 COLOR_EXP{75, 183, 68, 255};
    static constexpr engine::Color32 COLOR_GOLD{255, 230, 71, 255};
    static constexpr engine::Color32 COLOR_NUGGETS{128, 69, 124, 222};
    static constexpr engine::Color32 COLOR_BEASTMASTER{140, 41, 41, 222};
    static constexpr engine::Color32 COLOR_MISC{210, 210, 210, 255};
    static constexpr engine::Color32 COLOR_STATS{71, 221, 231, 255};
    // The number of scroll kinds there are.
    static constexpr int RELIC_TYPE_COUNT = 39;
    // Beyond the list for a kind the game does not know.
    static constexpr int UNKNOWN_SORT_KEY = 1000;

    struct NameColorSort {
        std::string name;
        engine::Color32 color;
        int sort = 0;
    };
    // "Scroll of " + the kind's name word, its category colour and its place in the grid; a kind
    // the game does not know reads "Scroll of Bugs", in COLOR_MISC, last.
    static NameColorSort GetRelicNameColorSort(RelicType type);
    // Every kind there is, in value order.
    static const std::vector<RelicType>& AllRelicTypes();

    // The description and the next-level value text for the given step (1, 10 or 100).
    static std::pair<std::string, std::string> GetRelicDescriptionAndNextLevel(const RelicMetadata& relic, int step);
    std::pair<std::string, std::string> GetRelicDescriptionAndNextLevel(const RelicMetadata& relic) const {
        return GetRelicDescriptionAndNextLevel(relic, upgradeAmount);
    }
    static std::pair<std::string, std::string> MultiplierModDescription(const RelicMetadata& relic,
                                                                        const std::string& property, double next);
    static std::pair<std::string, std::string> DivisorModDescription(const RelicMetadata& relic,
                                                                     const std::string& property, double next);
    static std::pair<std::string, std::string> MiscModDescription(const RelicMetadata& relic, const std::string& prefix,
                                                                  double next);

    // The step can be bought for the scroll: within its highest level (0: none) and, for 10 and
    // 100, with a finite price and amount.
    static bool IsStepAvailable(const RelicMetadata& relic, int step);
    // A scroll with a highest level that it has reached.
    static bool IsMaxed(const RelicMetadata& relic) { return relic.maxLevel > 0 && relic.level >= relic.maxLevel; }
    // The next amount and the price of the step.
    static double NextAmountForStep(const RelicMetadata& relic, int step);
    static double CostForStep(const RelicMetadata& relic, int step);

    // The four aqua kinds: the metafestation upgrades bind them.
    static bool IsMetafestableRelic(RelicType type);
    // The metafestation upgrades the player holds (0 to 4).
    static int GetMetafestationLevel();
    // Owned scrolls of metafestable kinds.
    int GetMetafestableRelicCount() const;
    // A metafestable scroll cannot be refunded while the metafestation level is at least the
    // number of metafestable scrolls owned.
    bool IsMetafestationLocked(const RelicMetadata& relic) const;
    // Kinds not yet owned, less one while an offer is open; never below 0 (a kind the game does not
    // know still counts as owned).
    int GetScrollsLeftToBuy() const;

    // A next-scroll price handed over by the companion's upgrade panel, shown at the next opening
    // (-1: none).
    static inline double overrideNextRelicCost = -1;

    // ----- The screen ------------------------------------------------------------------------

    // The grid's bottom offset without and with the choice panel.
    static constexpr float FULL_SCROLLER_BOTTOM_OFFSET = -85;
    static constexpr float COLLAPSED_SCROLLER_BOTTOM_OFFSET = -32;
    // The least real time between a press and its reply being applied.
    static constexpr double LOADING_COOLDOWN = 1.5;
    static constexpr int CHOICE_SQUARES = 4;

    // One of the action buttons with its disabled cover and label.
    struct ActionButton {
        engine::Ref<engine::Object> button;
        engine::Ref<engine::Object> disabledCover;
        engine::Ref<engine::Text> label;
    };
    // A step toggle: its image and label.
    struct StepToggle {
        engine::Ref<engine::Object> button;
        engine::Ref<engine::Image> image;
        engine::Ref<engine::Text> label;
    };

    // --- Scene references.
    engine::TemplateOf<IAPSquare> scrollSquare;
    engine::Color templateOutlineColor = engine::Color::White();
    engine::Ref<engine::Object> loadingDisplay;
    engine::Ref<engine::Object> instructionsDisplay;
    engine::Ref<engine::Object> statsDisplay;
    engine::Ref<engine::UIRect> scrollPanel;
    engine::Ref<engine::Object> scrollViewContents;
    engine::Ref<engine::ScrollView> mainScrollRect;
    engine::Ref<engine::Text> newScrollCostLabel;
    engine::SpritePtr scrollImageBase;
    engine::Ref<engine::Image> scrollImageLoop;
    engine::Ref<engine::Text> scrollName;
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> nextLevel;
    engine::Ref<engine::Object> metafestationLockText;
    engine::Ref<engine::Text> upgradeCostLabel;
    engine::Ref<engine::Text> refundCostLabel;
    engine::Ref<engine::Text> buySlotCostLabel;
    ActionButton buyScrollBtn, upgradeScrollBtn, salvageBtn, chooseScrollBtn, buySlotBtn;
    engine::Color enabledButtonLabelColor = engine::Color::White();
    engine::Color disabledButtonLabelColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::Object> scrollChooser;
    std::vector<engine::Ref<IAPSquare>> scrollChoiceSquares;
    std::vector<engine::Ref<engine::Image>> scrollChoiceLoopImages;
    engine::Ref<engine::Object> scrollChoiceLockOverlay;
    StepToggle upgradeOneBtn, upgradeTenBtn, upgradeHundredBtn;
    // The stats page: the list's parent and the row templates (a stat row's first child holds the
    // name text, its second the value text).
    engine::Ref<engine::Object> statsScrollViewContents;
    engine::TemplateOf<engine::Text> statsHeadingTemplate;
    engine::TemplateOf<engine::Text> statsDescriptionTemplate;
    engine::Template statsRowTemplate;
    engine::Template statsPowerRowTemplate;
    engine::Template statsDividerTemplate;

    // --- State.
    double nextRelicCost = 0;
    double nextSalvageCost = 0;
    int buySlotCost = 0;
    std::optional<RelicMetadata> selectedRelic;
    engine::Ref<IAPSquare> selectedUnlockSlotSquare;
    std::map<RelicType, engine::Ref<IAPSquare>> squaresByRelicType;
    std::map<RelicType, RelicMetadata> relicsByType;
    std::vector<RelicMetadata> nextScrolls;
    bool initialised = false;
    bool loading = false;
    int upgradeAmount = 1;
    double selectedUpgradeCost = 0;
    // The grid's bottom offset now.
    float scrollerBottomOffset = FULL_SCROLLER_BOTTOM_OFFSET;

    void OnEnable() override;
    void OnDisable() override;

    // --- Buttons.
    void ScribeNewScroll();
    void ChooseScroll();
    void BuySlot();
    void UpgradeScroll();
    void SalvageScroll();
    void ChangeUpgradeAmount(int step) { ChangeUpgradeAmount(step, true); }
    void ShowStatsScreen();

    // --- Steps.
    void UpdateButtons();
    void UpdateScrollOptions();
    void SelectRelic(const RelicMetadata& relic, bool forceRefresh);
    void DeselectRelic();
    void AddRelic(const RelicMetadata& relic);
    void ChangeUpgradeAmount(int step, bool triggerRefresh);
    void UpdateNextRelicCost(double cost);
    void UpdateNextSalvageCost(double cost);
    void UpdateBuySlotCost(int cost);

    // The stats page's pieces.
    static std::string MinutesToTimeString(int minutes);
    // Boss kills up to 50 count whole; beyond, ever less.
    static double EffectiveBossKills(int bossKills);
    // The rows of the stats page, as (kind, name, value) in order; ShowStatsScreen shows them.
    struct StatRow {
        enum class Kind { HEADING, STAT, POWER, DESCRIPTION, DIVIDER };
        Kind kind;
        std::string name;
        std::string value;
    };
    static std::vector<StatRow> BuildStatRows();

private:
    // Marks the screen loading for a call made now, refreshing the buttons; returns the press
    // time (real time).
    double BeginLoading();
    void EndLoading();
    // Applies `apply` once LOADING_COOLDOWN has passed since the press, on the Game object (at
    // once when there is no Game).
    void EnforceLoadingCooldown(double pressTime, std::function<void()> apply);
    void LoadRelics();
    void ShowActionButtons(bool upgradeAndRefund, bool choose, bool buySlot);
    static void SetButton(const ActionButton& button, bool enabled, const engine::Color& on, const engine::Color& off);
    void SelectLockedSlot(IAPSquare* square);
    void Alert(const std::string& text);
    void AddStatRow(const StatRow& row);

    bool fetching_ = false;
    bool panelMeasured_ = false;
    float fullPanelHeight_ = 0;
    float fullPanelY_ = 0;
};
