#pragma once
// The machine in the hub on which achievement points are spent on four lasting bonuses (0
// experience, 1 gold, 2 unrealised wisdom, 3 nuggets of wisdom), each point worth
// ACHIEVEMENT_POINT_BONUS_PERCENTAGE per cent. Plus and minus build a pending allocation under a
// balance rule (no bonus above five times another); Save sends it; a respec bought with premium
// tokens returns every spent point.
//
// While a save or a respec is in flight Save, Plus, Minus and Respec do nothing. A save that had
// no answer keeps its request id for the next one, so a spending the server made but whose answer
// was lost is not made twice. After a respec the record is read back from the server rather than
// guessed. Main thread only.
#include <array>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "server/CheckInRecords.h"

namespace engine {
class Object;
}

class AchievementMachine : public engine::Component {
public:
    static inline engine::Ref<AchievementMachine> instance;
    static constexpr int BALANCE_FACTOR = 5;
    static constexpr int SMALL_BUDGET = 4;
    static constexpr double RESPEC_SETTLE_SECONDS = 2;
    static constexpr const char* RESPEC_ITEM = "respec_ap";
    static constexpr const char* RESPEC_QUESTION = "Are you sure you want to respec your AP?";
    static constexpr std::array<int, 4> STEPS{1, 10, 100, 1000};

    // --- Scene references.
    engine::Ref<engine::Object> canvas;
    engine::Ref<engine::Object> loadingDisplay;
    // The step buttons 1, 10, 100 and 1000, each with its image and label.
    std::array<engine::Ref<engine::Image>, 4> stepButtonImages{};
    std::array<engine::Ref<engine::Text>, 4> stepButtonLabels{};
    engine::Ref<engine::Text> availablePoints;
    // Per bonus: the spent percentage and the pending change.
    std::array<engine::Ref<engine::Text>, 4> currentTexts{};
    std::array<engine::Ref<engine::Text>, 4> changeTexts{};
    engine::Ref<engine::Text> respecCostText, respecButtonLabel;

    // --- State.
    int currentDelta = 1;
    engine::Color pressedColor, pressedLabelColor, depressedColor, depressedLabelColor;
    int availableAp = 0;
    int totalAp = 0;
    std::array<int, 4> workInProgressPointDeltas{};
    std::optional<server::IAPItem> respecItem;
    engine::Color originalRespecCostColor;

    void Start() override;
    void OnDestroy() override;

    // Opens the machine, the player standing still while it is open; nothing while it is open.
    void SpendAchievementPoints();
    bool IsOpen() const;
    void SetToOne() { ChangeDelta(0); }
    void SetToTen() { ChangeDelta(1); }
    void SetToHundred() { ChangeDelta(2); }
    void SetToThousand() { ChangeDelta(3); }
    void PlusExp() { UpdateStat(0, true); }
    void MinusExp() { UpdateStat(0, false); }
    void PlusGold() { UpdateStat(1, true); }
    void MinusGold() { UpdateStat(1, false); }
    void PlusWisdom() { UpdateStat(2, true); }
    void MinusWisdom() { UpdateStat(2, false); }
    void PlusNuggets() { UpdateStat(3, true); }
    void MinusNuggets() { UpdateStat(3, false); }
    void Save();
    void Close();
    void Respec();

    void ResetData();
    void UpdateUI();
    void UpdateRespecButton();
    bool ShouldRespecButtonBeEnabled() const;
    // Selects the step of that button (0 to 3).
    void ChangeDelta(int button);
    void UpdateStat(int statIndex, bool isPlus);
    bool IsBusy() const;

private:
    // The id of the last save that had no answer; empty once one was answered.
    std::string unansweredSaveId_;
    void OnRespecBought();
    engine::Routine WaitForRespecToBeEffective();
};
