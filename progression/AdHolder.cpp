/*
 * Runs a timed offer button: AdButton swings an arrow beside it, and AdHolder decides when it
 * shows, what it offers and what follows a press. Update waits for two times to pass,
 * timeBeforeAdsEnabled and nextSpecialAdTime, then draws a reward and shows the button. A press
 * hides it and sends currentReward to the server, whose answer sets nextSpecialAdTime again. An
 * offer nobody presses moves only timeBeforeAdsEnabled.
 */
#include "progression/AdHolder.h"


#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/TokenCalls.h"
#include "server/CloudHelper.h"
#include "progression/ScreenText.h"
#include "shell/Game.h"

namespace {

float GameNow() { return static_cast<float>(engine::Time::time()); }

}  // namespace

// ----- The button -----

namespace {

// The arrow's local x: its rectangle's place in the UI, else its transform's.
float ArrowX(const engine::Image& arrow) {
    if (const auto* rect = arrow.GetComponent<engine::UIRect>()) return rect->anchoredPosition.x;
    return arrow.transform().localPosition().x;
}

void SetArrowX(engine::Image& arrow, float x) {
    if (auto* rect = arrow.GetComponent<engine::UIRect>()) {
        rect->anchoredPosition.x = x;
        return;
    }
    // The whole vector is read and written back so that y and z keep their values.
    engine::Vec3 p = arrow.transform().localPosition();
    p.x = x;
    arrow.transform().SetLocalPosition(p);
}

}  // namespace

// The arrow's resting place must be read before the routine first moves it, as both turning points
// are measured from it.
void AdButton::Start() {
    if (arrow) arrowStartX = ArrowX(*arrow);
    started_ = true;
    if (isActiveAndEnabled()) arrowRoutine_ = StartRoutine(MoveArrow());
}

void AdButton::OnEnable() {
    // The first enabling comes before Start has taken the arrow's place; Start begins it then.
    if (started_) arrowRoutine_ = StartRoutine(MoveArrow());
}

// Stopping the routine here keeps a later enabling from running two at once, which would move the
// arrow at double speed.
void AdButton::OnDisable() { StopRoutine(arrowRoutine_); }

// Swings the arrow between its start and 13 units to the right at 17 units a second, about 0.76 s
// each way. The direction turns only after a step has reached the limit, so the arrow can
// overshoot by part of a step. After a re-enabling it sets off rightward from wherever it stopped,
// still within the same limits.
engine::Routine AdButton::MoveArrow() {
    const engine::Ref<AdButton> self(this);
    bool right = true;
    while (self && self->isActiveAndEnabled() && self->arrow) {
        float x = ArrowX(*self->arrow);
        const float step = ARROW_SPEED * engine::Time::deltaTime();
        if (right) {
            x += step;
            if (x >= self->arrowStartX + ARROW_DISTANCE) right = false;
        } else {
            x -= step;
            if (x <= self->arrowStartX) right = true;
        }
        SetArrowX(*self->arrow, x);
        co_await engine::NextFrame();
    }
}

// ----- The offers -----

void AdHolder::Log(const std::string& message) { engine::Log::Info("AdHolder: " + message); }

void AdHolder::Start() {
    Log("Starting.");
    nextSpecialAdTime = GameNow() + TIME_BETWEEN_SPECIAL_ADS;
    timeBeforeAdsEnabled = TIME_BEFORE_ADS_ENABLE;
    if (adButton && adButton->button) {
        const engine::Ref<AdHolder> self(this);
        adButton->button->onClick.Add([self] {
            if (self) self->OnAdButtonClicked();
        });
    }
}

bool AdHolder::ButtonShown() const { return adButton && adButton->object().activeSelf(); }

void AdHolder::ShowButton(bool shown) {
    if (adButton) adButton->object().SetActive(shown);
}

// Without a player this answers true, which holds offers back; without a combat screen the player
// is asked with zeros for the stage.
bool AdHolder::HasNotStartedTraining() const {
    const Player* player = Player::instance;
    const CombatScreen* combat = CombatScreen::instance;
    if (!player) return true;
    if (!combat) return player->HasNotStartedTraining(0, 0, 0);
    return player->HasNotStartedTraining(combat->zoneNumber, combat->areaNumber, combat->stageNumber);
}

bool AdHolder::InStage() const { return CombatScreen::instance && CombatScreen::instance->IsCombatScreenCurrentlyActive(); }

int AdHolder::PickIndex(int count) { return engine::Random::Range(0, count); }

bool AdHolder::Chance(float percent) { return Game::Chance(percent); }

// The checks run in order: training begun, the enabling time reached, a shown button timed out,
// and only then a new offer. A visible button returns early, so its reward is not redrawn while it
// shows.
void AdHolder::Update() {
    const float now = GameNow();
    if (HasNotStartedTraining()) {
        timeBeforeAdsEnabled = TIME_BEFORE_ADS_ENABLE;
        return;
    }
    if (now < timeBeforeAdsEnabled) return;
    if (ButtonShown()) {
        if (now > startedShowingAdButtonTime + SHOW_SECONDS) {
            ShowButton(false);
            // nextSpecialAdTime is left as it was, already past, so this time alone delays the
            // return: a button shown at 600 hides just after 690 and a newly drawn offer comes
            // about 240 s later.
            timeBeforeAdsEnabled = now + HIDDEN_AFTER_TIMEOUT_SECONDS;
        }
        return;
    }
    if (now >= nextSpecialAdTime) {
        SetUpSpecialRewardButton();
        CloudHelper::SubmitEventAnalyticsOnly("Ad_ShowingButton");
        ShowButton(true);
        startedShowingAdButtonTime = now;
    }
}

// Draws a reward, then adjusts it in steps whose order matters, since each works on the result of
// the one before. Outside a stage with no token rewards left, for example, REFILL becomes MT and
// then GOLD.
void AdHolder::SetUpSpecialRewardButton() {
    Reward reward = OFFER_POOL[static_cast<std::size_t>(PickIndex(static_cast<int>(OFFER_POOL.size())))];
    if (!InStage()) {
        if (reward == Reward::REFILL) reward = Reward::MT;
    } else if ((reward == Reward::XP_UP || reward == Reward::NEURO_PILL_TIME) && Chance(IN_STAGE_SWAP_PERCENT)) {
        reward = IN_STAGE_POOL[static_cast<std::size_t>(PickIndex(static_cast<int>(IN_STAGE_POOL.size())))];
    }
    const int tokenRewardsLeft = Player::instance ? Player::instance->morvaneTokenAdRewardsRemaining : 0;
    if (reward == Reward::MT && tokenRewardsLeft <= 0) reward = Reward::GOLD;
    // The counter rises with each redeemed reward other than MT, not with each offer shown. After
    // two of those the next offer is MT whatever was drawn, provided token rewards remain.
    if (adsShownSinceLastMtReward >= 2 && tokenRewardsLeft > 0) reward = Reward::MT;
    currentReward = reward;

    std::string text;
    switch (reward) {
        case Reward::MT:
            rewardAmount = TOKEN_REWARD_AMOUNT;
            text = "GET " + std::to_string(TOKEN_REWARD_AMOUNT) + " MORVANE TOKENS";
            // Reset as soon as the offer is drawn, so an MT offer that times out also starts the
            // count again.
            adsShownSinceLastMtReward = 0;
            break;
        case Reward::GOLD: text = "GET " + CloudHelper::goldAdRewardAmount.ToStringKzr() + " GOLD"; break;
        case Reward::REFILL:
            rewardAmount = 100;
            text = "RE-FILL HEALTH, STAMINA & KI";
            break;
        case Reward::XP_UP:
            rewardAmount = 4;
            text = "DOUBLE EXP FOR 4 MINUTES";
            break;
        case Reward::STAMINA_TIME:
            rewardAmount = 4;
            text = "MORE STAMINA FOR 4 MINUTES";
            break;
        case Reward::NEURO_PILL_TIME:
            rewardAmount = 3;
            text = "NEURO PILLS FOR 3 MINUTES";
            break;
        default: break;
    }
    if (adButton && adButton->rewardText) adButton->rewardText->text = text;
    const char* headline = HEADLINES[static_cast<std::size_t>(PickIndex(static_cast<int>(HEADLINES.size())))];
    if (adButton && adButton->watchAd) adButton->watchAd->text = screen_text::Upper(headline);
}

void AdHolder::OnAdButtonClicked() {
    ShowButton(false);
    // A provisional wait of 600 s, in force until the server's answer replaces it.
    nextSpecialAdTime = GameNow() + TIME_BETWEEN_SPECIAL_ADS;
    RedeemReward(currentReward);
}

void AdHolder::RedeemReward(Reward reward) {
    if (reward == Reward::NONE) return;
    const engine::Ref<AdHolder> self(this);
    TokenCalls::ReceiveAdReward(reward, [self, reward](bool success, int minutes) {
        if (!self) return;
        // Set on refusal as well as on success, so the server's wait holds either way: 10 minutes
        // give 602 s from now.
        self->nextSpecialAdTime = GameNow() + static_cast<float>(minutes) * 60 + SERVER_WAIT_MARGIN_SECONDS;
        if (!success) {
            engine::Log::Error("AdHolder: The server judged the " + std::string(RewardName(reward)) +
                               " reward redeemed too early");
            return;
        }
        Log("Processing reward " + std::string(RewardName(reward)));
        // REFILL is the one reward whose effect is applied here; for the others this callback only
        // logs and keeps the count.
        if (reward == Reward::REFILL) {
            if (Player* player = Player::instance) {
                player->health = player->maxHealth;
                player->ki = player->maxKi;
                player->SetStamina(player->maxStamina);
                player->UpdateBloodiness();
            }
        }
        if (reward != Reward::MT) ++self->adsShownSinceLastMtReward;
    });
}
