#pragma once
// The companion's upgrade panel: one-time account upgrades (the BOUGHT flags) sold for gold, in
// the server's order, each once the player has meditated often enough. It shows every owned
// upgrade and the next two unowned ones as numbered squares; selecting one shows its description,
// requirement and price; buying takes the gold at once and asks the server ("AddFlag"). While the
// panel is open the player is paused, the UI hidden and game time stands still.
//
// The wait for the server is bounded: with no answer after PURCHASE_TIME_LIMIT seconds of real
// time the purchase counts as failed (gold given back, the offer selected again); every failure
// shows an alert. Main thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Math.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "records/PlayerFlags.h"
#include "records/Story.h"

namespace engine {
class Object;
}

class RiraUpgradePanel : public engine::Component {
public:
    // One upgrade on sale (records/Story.h).
    using RiraUpgrade = ::RiraUpgrade;
    // The upgrades in selling order; every check-in replaces the list.
    static inline std::vector<RiraUpgrade> RIRA_UPGRADES;

    static constexpr double PURCHASE_TIME_LIMIT = 30;
    static constexpr const char* PURCHASE_FAILED =
        "Unable to buy the upgrade. Please check your Internet connection and try again.";

    // --- Scene references. A square is an object with an Image, a Button and a Text child.
    engine::Template itemSquarePrefab;
    // The square colour of an unowned, unselected upgrade, and the colour that marks owned and
    // selected ones.
    engine::Color itemSquareColor = engine::Color::White();
    engine::Color itemSquareSelectedColor = engine::Color::White();
    engine::Ref<engine::ScrollView> scrollView;
    // Where the squares go.
    engine::Ref<engine::Object> squareContainer;
    engine::Ref<engine::Object> loadingPanel, instructionsPanel, selectionPanel;
    engine::Ref<engine::Text> selectionBigNumber, selectionName, selectionMeditationsRequired, selectionDescription,
        selectionGoldCost, buyButtonHiddenText;
    engine::Ref<engine::Object> buyButton, purchaseInOrderText, rootObject;

    // --- State.
    std::vector<engine::Ref<engine::Object>> currentSquares;
    bool loading = false;
    int selectedNumber = -1;
    std::optional<RiraUpgrade> selected;

    void OnEnable() override;
    void OnDisable() override;

    void Close();
    void OnSelect(int number, bool playSound);
    void Unselect(bool playSound);
    void BuySelection();
    bool CanBuySelection() const;
    bool OwnsPriorUpgrade() const;
    void Repopulate();

    // (description, the companion's line) for the flag.
    static std::pair<std::string, std::string> GetDescriptionAndRiraChatForFlag(PlayerFlag flag);
    // The flags that raise the metafestation level.
    static bool IsMetafestationFlag(PlayerFlag flag);

private:
    void PlaySound(bool buy) const;
    void EndLoading();
    void OnPurchased(const RiraUpgrade& upgrade, double nextRelicCost, bool panelStillWaiting);
    void OnPurchaseFailed(int number);
    engine::Routine PurchaseTimeLimit(int purchase, int number);

    // Each purchase's number; an answer for an older one changes nothing on the panel.
    int purchase_ = 0;
    bool opened_ = false;
    engine::RoutineHandle limit_;
    engine::TimePause pause_;
};
