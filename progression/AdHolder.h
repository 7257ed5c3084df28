#pragma once
// The timed bonus-reward offers: once the player has begun training, a small button offers a
// special reward every so often (premium tokens, gold, a refill, a few minutes of double
// experience, extra stamina or neuro pills). Pressing it redeems the reward through the server,
// which says when the next one may come; an offer left alone hides after 90 s and comes back 240 s
// later. All times are game time. AdHolder also keeps the factors of the permanent experience and
// gold bonus, which the player's totals always apply.
#include <array>
#include <string>
#include <string_view>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "kit/BigNumber.h"
#include "records/Story.h"

// The offer's button, with the arrow that bobs beside it while it shows.
class AdButton : public engine::Component {
public:
    static constexpr float ARROW_SPEED = 17;
    static constexpr float ARROW_DISTANCE = 13;

    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> arrow;
    engine::Ref<engine::Text> watchAd;
    engine::Ref<engine::Text> rewardText;
    float arrowStartX = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine MoveArrow();
    engine::RoutineHandle arrowRoutine_;
    bool started_ = false;
};

class AdHolder : public engine::Component {
public:
    // The factors of the bonus offers, in the player's exp and gold totals at all times.
    static inline const engine::Decimal EXP_MULTI{Player::AD_EXP_MULTI};
    static constexpr float GOLD_MULTI = Player::AD_GOLD_MULTI;

    // What an offer gives (records/Story.h).
    using Reward = AdReward;
    static constexpr std::string_view RewardName(Reward reward) { return AdRewardName(reward); }

    static constexpr float TIME_BETWEEN_SPECIAL_ADS = 600;
    static constexpr float TIME_BEFORE_ADS_ENABLE = 15;
    // How long an offer shows, and how long it stays away when it was left alone.
    static constexpr float SHOW_SECONDS = 90;
    static constexpr float HIDDEN_AFTER_TIMEOUT_SECONDS = 240;
    // Added to the server's wait for the next offer.
    static constexpr float SERVER_WAIT_MARGIN_SECONDS = 2;
    // Chance (percent) that a timed boost drawn in a stage is swapped for one of the stage's pool.
    static constexpr float IN_STAGE_SWAP_PERCENT = 80;
    static constexpr int TOKEN_REWARD_AMOUNT = 20;

    static constexpr std::array<Reward, 6> OFFER_POOL = {Reward::MT, Reward::GOLD, Reward::REFILL,
                                                          Reward::XP_UP, Reward::STAMINA_TIME, Reward::NEURO_PILL_TIME};
    static constexpr std::array<Reward, 4> IN_STAGE_POOL = {Reward::MT, Reward::GOLD, Reward::REFILL,
                                                             Reward::STAMINA_TIME};
    static constexpr std::array<const char*, 8> HEADLINES = {"THANK YOU!", "FOR YOU!", "SURPRISE!", "BONUS!",
                                                              "NO ADS FOR U", "<3", "TAKE THIS!", "ENJOY!"};

    // --- Scene-set.
    engine::Ref<AdButton> adButton;

    // --- State.
    float startedShowingAdButtonTime = 0;
    float nextSpecialAdTime = 0;
    float timeBeforeAdsEnabled = 0;
    Reward currentReward = Reward::NONE;
    BigNumber rewardAmount;
    int adsShownSinceLastMtReward = 0;

    void Start() override;
    void Update() override;

    void OnAdButtonClicked();
    // Draws the offer and writes it on the button.
    void SetUpSpecialRewardButton();
    void RedeemReward(Reward reward);
    static void Log(const std::string& message);

protected:
    // The draws: an index below count, and a chance in percent. A test scripts them.
    virtual int PickIndex(int count);
    virtual bool Chance(float percent);
    // The player has not begun training yet (no offers until then).
    virtual bool HasNotStartedTraining() const;
    virtual bool InStage() const;

private:
    bool ButtonShown() const;
    void ShowButton(bool shown);
};
