#include "statemachine/StruggleMeter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

// A tap costs this much stamina in training.
constexpr float TAP_STAMINA_COST = 8 / StruggleMeter::TARGET_TAPS_PER_SECOND;
// The held finger taps this much faster than the target rate.
constexpr float AUTO_TAP_SPEED = 1.23f;
// The extra weight of a second finger's tap.
constexpr float SECOND_FINGER_WEIGHT = 0.6f;

}  // namespace

// ===== Opening =======================================================================================

void StruggleMeter::Struggle(Character* source, Character* target, OnFinish onFinish, int maxSeconds,
                             bool failOnTimeUp) {
    if (!instance) {
        engine::Log::Warning("StruggleMeter: no meter in the scene; the clinch does not open");
        // Marked for the clinch by whoever asked for it, they would wait in it for ever.
        if (source) source->isStruggleReady = false;
        if (target) target->isStruggleReady = false;
        return;
    }
    StruggleMeter& m = *instance;
    m.source = engine::Ref<Character>(source);
    m.target = engine::Ref<Character>(target);
    m.difficultyPower = target ? target->GetEffectivePowerLevel() : engine::Decimal();
    m.onFinish = std::move(onFinish);
    m.maxSeconds = maxSeconds;
    m.alwaysFailOnTimeUp = failOnTimeUp;
    m.points = 50;
    m.degeneratedPoints = 0;
    m.failOnZeroPoints = true;
    m.drainStamina = false;
    m.isTraining = false;
    m.ShowClinchBar(true);
    m.SetShown(true);
    m.CommonStart();
}

void StruggleMeter::Struggle(Character* source, const engine::Decimal& difficultyPower, int maxSeconds,
                             OnFinish onFinish) {
    if (!instance) {
        engine::Log::Warning("StruggleMeter: no meter in the scene; the struggle does not open");
        return;
    }
    StruggleMeter& m = *instance;
    m.source = engine::Ref<Character>(source);
    m.target = {};
    m.difficultyPower = difficultyPower;
    m.onFinish = std::move(onFinish);
    m.maxSeconds = maxSeconds;
    m.alwaysFailOnTimeUp = true;
    m.points = 0;
    m.degeneratedPoints = 0;
    m.failOnZeroPoints = false;
    m.drainStamina = false;
    m.isTraining = false;
    m.ShowClinchBar(false);
    m.SetShown(true);
    m.CommonStart();
}

void StruggleMeter::TrainingStruggle(Player* player, int maxSeconds, OnFinish onFinish) {
    if (!instance) {
        engine::Log::Warning("StruggleMeter: no meter in the scene; the training struggle does not open");
        return;
    }
    const engine::Decimal power = player ? player->gymMeta.targetPowerLevelMax : engine::Decimal();
    Struggle(player, power, maxSeconds, std::move(onFinish));
    StruggleMeter& m = *instance;
    m.drainStamina = true;
    m.isTraining = true;
    m.expectedPoints = 5 + 100 * (player ? player->GetPowerProgressForGym().ToSingle() : 0.0f);
}

void StruggleMeter::CommonStart() {
    finished = false;
    numberOfTaps = 0;
    autoTapStartTime = 0;
    autoTapsDoneSinceStartTime = 0;
    startTime = Now();
    // A struggle opened within the delay after the last one keeps the controls hidden.
    if (showControlsLater_.IsRunning()) Game::StopWaitAnd(showControlsLater_);
    if (Game::instance) Game::instance->HideControls();
    // A new opening replaces a running struggle's routines rather than running them twice.
    StopAllRoutines();
    StartRoutine(Degenerate());
    StartRoutine(BlinkPrompt());
    StartRoutine(StruggleVoice());
    if (audioSource1 && startSound) audioSource1->PlayOneShot(startSound);
}

void StruggleMeter::ShowClinchBar(bool clinch) {
    if (barFromMiddle) barFromMiddle->object().SetActive(clinch);
    if (winText) winText->object().SetActive(clinch);
    if (loseText) loseText->object().SetActive(clinch);
    if (barFromLeft) barFromLeft->object().SetActive(!clinch);
}

// ===== Ending ========================================================================================

void StruggleMeter::Finish(bool success) { Finish(success, points); }

void StruggleMeter::Finish(bool success, float reportedPoints) {
    if (finished) return;
    if (isTraining) {
        ShowControlsNow();
    } else if (Game::instance) {
        showControlsLater_ = Game::WaitAnd(0.7f, [] {
            if (Game::instance) Game::instance->ShowControls();
        });
    }
    finished = true;
    if (success && numberOfTaps == 1 && source && Player::instance &&
        source.get() == static_cast<Character*>(Player::instance)) {
        Player::AwardAchievement(Player::Achievement::ONE_TAP_STRUGGLE);
    }
    // The callback may open the next struggle (and replace onFinish while it runs): it is called
    // from a copy, and a struggle it opens stays shown.
    if (OnFinish callback = onFinish) callback(success, reportedPoints);
    if (finished) SetShown(false);
}

void StruggleMeter::EndStrugglePrematurely() {
    if (!instance) return;
    StruggleMeter& m = *instance;
    // No report ends the clinch, so nothing else frees the two from it.
    if (!m.finished) {
        if (Character* fighter = m.source.get()) fighter->isStruggleReady = false;
        if (Character* fighter = m.target.get()) fighter->isStruggleReady = false;
    }
    m.finished = true;
    m.startTime = 0;
    m.points = 0;
    m.SetShown(false);
    if (m.showControlsLater_.IsRunning()) Game::StopWaitAnd(m.showControlsLater_);
    m.ShowControlsNow();
}

void StruggleMeter::ShowControlsNow() {
    if (Game::instance) Game::instance->ShowControls();
}

void StruggleMeter::SetShown(bool shown) {
    if (object().activeSelf() != shown) object().SetActive(shown);
}

// ===== Taps and points ===============================================================================

void StruggleMeter::OnTap(float multiplier) {
    if (!IsShown()) return;
    ++numberOfTaps;
    float gain = 0;
    if (isTraining) {
        // A struggle without a time limit measures its pace per second.
        const float seconds = static_cast<float>(std::max(maxSeconds, 1));
        const float share = expectedPoints / seconds / (TARGET_TAPS_PER_SECOND * 1.5f) * multiplier;
        const float refund = std::min(degeneratedPoints, share * 1.5f);
        degeneratedPoints -= refund;
        gain = share + refund;
        // Beyond the expected value each tap is worth less, and nothing from 10 points above it.
        if (points > expectedPoints) gain *= std::max(1 - (points - expectedPoints) / 10, 0.0f);
    } else if (source) {
        // Every tap counts in full here, a second finger's included.
        gain = MOBILE_BASE_POINT_GAIN * source->CalculatePowerDifferenceFactor(difficultyPower, true) *
               COMBAT_STRUGGLE_MULTI;
    }
    if (drainStamina && source) {
        if (source->GetStamina() < TAP_STAMINA_COST) {
            gain = 0;
        } else {
            source->ReduceStamina(TAP_STAMINA_COST, 3);
        }
    }
    AddPoints(gain);

    const float distance = failOnZeroPoints ? std::abs(50 - points) / 50 : points / 100;
    const float pitch = 0.8f + 0.7f * std::clamp(distance, 0.0f, 1.0f);
    if (audioSource2 && tapSound) {
        audioSource2->SetPitch(pitch);
        audioSource2->PlayOneShot(tapSound, 0.7f);
    }
}

void StruggleMeter::AddPoints(float delta) {
    points += delta;
    if (points >= 100) {
        Finish(true);
    } else if (points <= 0) {
        points = 0;
        if (failOnZeroPoints) Finish(false);
    }
}

// ===== Frame step ====================================================================================

void StruggleMeter::Start() {
    // Opened before its first frame, the meter stays up.
    if (finished) SetShown(false);
}

void StruggleMeter::Update() {
    ReadInput();
    // A tap may have ended the struggle.
    if (finished) return;
    RefreshDisplay();
    if (maxSeconds >= 1 && Now() >= startTime + static_cast<float>(maxSeconds)) {
        // Emptied before the report, which may open the next struggle with points of its own.
        const float reached = points;
        points = 0;
        Finish(!alwaysFailOnTimeUp && reached > 50, reached);
    }
}

void StruggleMeter::ReadInput() {
    const bool autoTapper = Player::instance && Player::instance->HasFlag(Player::Flag::BOUGHT_AUTO_TAPPER);
    if (TapHandler::IsHoldingFingerDown() && autoTapper) {
        if (autoTapStartTime < 1) {
            autoTapStartTime = Now();
            autoTapsDoneSinceStartTime = 0;
        }
        const float began = autoTapStartTime;
        const int due = static_cast<int>(std::floor(TARGET_TAPS_PER_SECOND * AUTO_TAP_SPEED * (Now() - began)));
        // Stops when a tap ends the struggle, or its end opens the next one.
        while (autoTapsDoneSinceStartTime < due && !finished && autoTapStartTime == began) {
            ++autoTapsDoneSinceStartTime;
            OnTap(1);
        }
        return;
    }
    autoTapStartTime = 0;
    autoTapsDoneSinceStartTime = 0;
    if (TapHandler::IsAPressed() || TapHandler::IsBPressed() || TapHandler::IsXPressed() || TapHandler::DidTap()) {
        OnTap(1);
        if (TapHandler::GetTapsThisFrame() >= 2) OnTap(SECOND_FINGER_WEIGHT);
    }
}

void StruggleMeter::RefreshDisplay() {
    if (failOnZeroPoints) {
        if (barFromMiddle) {
            const float width = std::abs(points - 50) / 50 * MIDDLE_BAR_WIDTH;
            barFromMiddle->SetDrawnWidth(points < 50 ? -width : width);
        }
    } else if (barFromLeft) {
        barFromLeft->SetDrawnWidth(std::clamp(points, 0.0f, 100.0f) / 100 * LEFT_BAR_WIDTH);
    }
    if (secondsRemainingText) {
        const float left = std::ceil(startTime + static_cast<float>(maxSeconds) - Now());
        secondsRemainingText->text = std::to_string(static_cast<int>(left));
    }
}

// ===== Routines ======================================================================================

engine::Routine StruggleMeter::Degenerate() {
    for (;;) {
        co_await engine::Seconds(TICK_FREQUENCY);
        if (finished) continue;
        float rate = AVG_POINT_LOSS_PER_SECOND;
        float factor = COMBAT_STRUGGLE_MULTI;
        if (isTraining) {
            rate = std::min(expectedPoints, 100.0f) / static_cast<float>(std::max(maxSeconds, 1));
            factor = 0.5f;
        }
        const float loss = std::min(rate * factor * TICK_FREQUENCY, points);
        degeneratedPoints += loss;
        AddPoints(-loss);
    }
}

engine::Routine StruggleMeter::BlinkPrompt() {
    for (;;) {
        if (tapText) tapText->SetActive(true);
        co_await engine::Seconds(0.15);
        if (tapText) tapText->SetActive(false);
        co_await engine::Seconds(0.15);
    }
}

engine::Routine StruggleMeter::StruggleVoice() {
    co_await engine::Seconds(0.25);
    if (source) source->PlayVoiceSound(source->voice.chargeUpMedium);
    if (failOnZeroPoints && target) target->PlayVoiceSound(target->voice.chargeUpMedium);
}
