#pragma once
// The bestiary's screens: the list of every enemy kind with its entry stage, a selected entry's
// name, stage, kills, bonus, picture and lore (and a boss's lines), enhancing an entry for gold;
// the device's level bought with gold (quick presses sent as one batch); the overcharge bought with
// premium tokens; and the codex's lock over the bestiary until the device is found.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "kit/BigNumber.h"
#include "progression/BeastmasterHelper.h"
#include "records/Enemies.h"
#include "shell/GenericListScreen.h"
#include "shell/KzrButton.h"
#include "shell/Shake.h"

class BeastmasterScreen : public GenericListScreen<EnemyType> {
public:
    enum class IntroState { NONE = 0, MIDST = 1, FINISHED = 2 };

    static inline const std::string LOADING_TEXT = "LOADING";
    static constexpr int GOLD_LEVEL_RETRIES = 3;
    // The introduction's typing: a pause, three blinks, then two characters per step.
    static constexpr float INTRO_PAUSE = 0.15f;
    static constexpr float INTRO_TYPE_STEP = 0.09f;
    // Rich-text colours of the lore's headings and of the boss lines (hex forms of grey, green
    // and #aaa).
    static constexpr const char* LOCKED_COLOUR = "#808080";
    static constexpr const char* UNLOCKED_COLOUR = "#008000";
    static constexpr const char* LINE_COLOUR = "#aaaaaa";
    static inline const std::string GOLD_LEVELS_ERROR =
        "Error loading Beastmaster entry enhance costs. Check your Internet connection and try closing & re-opening "
        "the Beastmaster 5000.";
    static inline const std::string ENHANCE_ERROR =
        "Unable to enhance Beastmaster entry. Please check your Internet connection and try again. If problem "
        "persists, try closing & re-opening the menu, or restarting the game.";

    // --- Scene-set.
    engine::Ref<engine::ScrollView> enemyTextScrollRect;
    std::vector<engine::Ref<engine::Object>> mainDescArrows;
    engine::Color standardBonusColor = engine::Color::White();
    engine::Ref<engine::Text> totalXpBonusText, totalGoldBonusText, totalWisdomBonusText;
    engine::Ref<engine::Text> enemyNameText, enemyStageText, enemyDescriptionText;
    engine::Ref<engine::Object> paperdollAnchor;
    engine::Ref<engine::Text> percentBonusText;
    engine::Ref<engine::Object> xpBonusIcon, goldBonusIcon, wisdomBonusIcon;
    engine::Ref<engine::Text> killsRequiredText;
    engine::Ref<engine::Object> enhanceButton;
    engine::Ref<engine::Text> enhanceCostText;
    engine::Ref<engine::Object> disabledEnhanceButton;
    engine::Ref<engine::Text> disabledEnhanceCostText;
    engine::Color inProgressGreyColor{0.6f, 0.6f, 0.6f, 1};
    engine::Color completedBlueColor{0.3f, 0.6f, 1, 1};

    // --- State.
    std::optional<EnemyType> selectedEnemyType;
    std::optional<std::map<EnemyType, BigNumber>> enemyGoldLevels;
    bool enemyGoldLevelsLoading = false;
    IntroState introState = IntroState::NONE;
    std::vector<engine::Ref<engine::Text>> mainDescTextObjs;
    std::vector<std::string> mainDescTexts;
    std::optional<std::map<EnemyType, std::string>> dialogueKeyByBossType;
    engine::Color defaultRowTextColor{0, 0, 0, 1};
    int tentativeUpgrades = 0;

    void LoadList(PopulateCallback populateList) override;
    void OnOpen() override;
    void OnClose() override;
    void OnRowAdded(LeaderboardRow& row, const EnemyType& type) override;
    void PopulateRow(LeaderboardRow& row, const EnemyType& type) override;
    void PopulateSelectionPanel(const EnemyType& type) override;
    bool IsRowEnabled(LeaderboardRow& row, const EnemyType& type) override;

    void UpdateBeastmasterNumbers();
    void SetTentativeUpgradeCount(int n);
    void UpgradeEntryClick();
    void EndIntroTyping();

    // The kinds the list shows, in value order.
    static std::vector<EnemyType> ListedTypes();
    // The gold an entry's next stage costs at that gold level (0 from the complete stage up).
    static BigNumber EnhanceCost(EnemyType type, int stage, const BigNumber& goldLevel);
    // The lore and, for a boss, its lines, as the selection shows them at that stage.
    std::string DescriptionFor(EnemyType type, int stage) const;
    // The BOSSES key prefixes, one per boss kind in value order.
    static std::map<EnemyType, std::string> BuildDialogueKeys(const std::vector<EnemyType>& types);

private:
    engine::Routine Intro();
    void SetUpPaperdoll(EnemyType type);
    static std::string StoryPart(EnemyType type, int stage, int part, int requiredStage, bool leadingBreaks);
    std::string DialogueBlock(EnemyType type, int stage) const;
    engine::RoutineHandle intro_;
};

class BeastmasterUpgradePanel : public engine::Component {
public:
    static constexpr double BATCH_PAUSE_SECONDS = 0.45;
    static inline const std::string UPGRADE_ERROR = "Error applying Beastmaster upgrades. Please try again.";

    // --- Scene-set.
    engine::Ref<KzrButton> upgradeButton;
    engine::Ref<engine::Text> upgradeBonusAmountLabel;
    engine::Ref<BeastmasterScreen> beastmasterScreen;

    // --- State.
    int upgrades = 0;
    float lastUpgradeClickTime = 0;
    BigNumber goldSpent;
    bool isLoading = false;

    void Start() override;
    void Update() override;

    // 3,000,000 x 1.5^(pending + level - 1), divided by the scrolls' divisor when above 0, rounded
    // down.
    BigNumber CalculateUpgradeCost() const;
    void UpdateButton();
    void UpgradeClick();

private:
    void SubmitUpgrades();
};

class BeastmasterOverchargePanel : public engine::Component {
public:
    using State = BeastmasterHelper::OverchargeState;
    static constexpr float OVERCHARGE_SECONDS = 600;
    static constexpr float SHAKE_SECONDS = 900;

    // --- Scene-set.
    engine::Ref<engine::Text> header, subheader;
    engine::Ref<KzrButton> overchargeButton;
    engine::Ref<BeastmasterScreen> beastmasterScreen;
    engine::Ref<engine::Image> buttonGlow;

    // --- State.
    State overchargeButtonState = State::NOT_INITIALISED;
    engine::Color originalHeaderColor = engine::Color::White();
    engine::Ref<Shake> buttonShake;
    bool isApplyingOvercharge = false;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OverchargeClick();

    // "m:ss" of r remaining seconds as the countdown shows it; nothing for r at -1 or less.
    static std::optional<std::string> Countdown(double remaining);

private:
    void Reset();
    void ApplyState(State state);
    // The purchase answered (applied, refused or failed): the loading state ends.
    void EndPurchase();
};

class CodexScreen : public engine::Component {
public:
    engine::Ref<engine::Object> lockedBeastmasterOverlay;
    void OnEnable() override;
};
