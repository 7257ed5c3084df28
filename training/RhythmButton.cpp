/*
 * Runs a timed button prompt whose ring advances, clings for a while and then expires as a miss.
 * Create fills in the settings and Start stamps the time, after which Update derives colour,
 * ticking sound and ring frame from the clock. Grading uses the same progress as the ring, so the
 * picture and the verdict agree. Pop ends the prompt once, either by a caller's request or on
 * expiry; of the two, only expiry runs the onDestroy callback.
 */
#include "training/RhythmButton.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"

namespace {

constexpr float TICK_VOLUME = 0.48f;
constexpr float TICK_PITCH_BASE = 0.35f;
constexpr float TICK_PITCH_RANGE = 0.15f;
constexpr float TICK_GAP_SHARE = 0.05f;

// Clamping t keeps each channel between its two end values, so the cast back to a byte cannot
// overflow.
engine::Color32 Blend(engine::Color32 a, engine::Color32 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The whole value is truncated, so a falling channel goes down to the byte below as a rising
    // one does (truncating the step alone would round a fall up).
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * t);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

engine::Object* MakeAt(const engine::Template& t, engine::Scene& scene, engine::Vec3 at) {
    if (!t) return nullptr;
    engine::Object* o = t(scene, nullptr);
    if (o) o->transform().SetPosition(at);
    return o;
}

}  // namespace

float RhythmButton::BaseShrinkTime(Speed speed) {
    switch (speed) {
        case Speed::SLOW: return 1.15f;
        case Speed::NORMAL: return 0.85f;
        case Speed::FAST: return 0.5f;
    }
    return 0;
}

std::string RhythmButton::ResultWord(Result result) {
    switch (result) {
        case Result::REALLY_EARLY: return "TOO EARLY";
        case Result::EARLY: return "GOOD";
        case Result::ALMOST: return "GREAT!";
        case Result::PERFECT: return "PERFECT!!";
        case Result::MISS: return "MISS";
    }
    return "";
}

// Returns null if the prefab, the created object or its RhythmButton component is missing, so
// callers must check the result.
RhythmButton* RhythmButton::Create(engine::Scene& scene, engine::Transform* parent, Config config,
                                   float finishShrinkTime, float clingTime, bool shouldHide,
                                   std::function<void()> onDestroy) {
    Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || !prefabs->rhythmButton) return nullptr;
    engine::Object* o = prefabs->rhythmButton(scene, parent);
    RhythmButton* button = o ? o->GetComponent<RhythmButton>() : nullptr;
    if (!button) return nullptr;
    if (!button->ringSprites.empty() && button->circleImage) button->circleImage->sprite = button->ringSprites.front();
    button->config = config;
    button->finishShrinkTime = finishShrinkTime;
    // Both limits count from startTime: a shrink of 0.8 s and a cling of 0.3 s make the prompt
    // expire after 1.1 s.
    button->finishClingTime = finishShrinkTime + clingTime;
    button->shouldHide = shouldHide;
    button->onDestroy = std::move(onDestroy);
    // Indexed by the integer value of config.type, so this order must match the ButtonType
    // enumerators.
    engine::Ref<engine::Object> faces[] = {button->lButton, button->rButton, button->aButton, button->bButton,
                                           button->xButton};
    const int shown = static_cast<int>(config.type);
    for (int i = 0; i < 5; ++i) {
        if (faces[i]) faces[i]->SetActive(!shouldHide && i == shown);
    }
    if (button->unknownButton) button->unknownButton->SetActive(shouldHide);
    return button;
}

double RhythmButton::Now() const { return scene().clock().time; }

// A startTime of 0 means the prompt has not started. A shrink time of 0 or less counts as finished
// at once, which avoids the division.
float RhythmButton::GetRingProgressPc() const {
    if (startTime == 0) return 0;
    if (finishShrinkTime <= 0) return 1;
    return std::min(1.0f, static_cast<float>((Now() - startTime) / finishShrinkTime));
}

// With a shrink time of 1 s, a pop at 0.3 s is REALLY_EARLY, at 0.6 s EARLY and at 0.9 s ALMOST.
// From 1 s on it is PERFECT, through the whole cling.
RhythmButton::Result RhythmButton::GetResultIfPoppedNow() const {
    if (startTime == 0) return Result::REALLY_EARLY;
    const float percent = 100 * GetRingProgressPc();
    if (percent < 50) return Result::REALLY_EARLY;
    if (percent < 75) return Result::EARLY;
    if (percent < 100) return Result::ALMOST;
    return Result::PERFECT;
}

// Every type other than X and B shares the A button's sound; GetPuffEffect groups them the same
// way.
engine::AudioClipPtr RhythmButton::GetPopSound() const {
    if (config.type == ButtonType::X) return xButtonPopSound;
    if (config.type == ButtonType::B) return bButtonPopSound;
    return aButtonPopSound;
}

const engine::Template& RhythmButton::GetPuffEffect() const {
    if (config.type == ButtonType::X) return xButtonPopEffectPrefab;
    if (config.type == ButtonType::B) return bButtonPopEffectPrefab;
    return aButtonPopEffectPrefab;
}

// With 11 sprites, progress 0.25 gives ceil(2.5) - 1 = frame 2. Progress 0 would give -1 and is
// clamped to 0, while progress 1 gives frame 9, so Update shows the last frame itself when the
// shrink ends.
int RhythmButton::RingFrame(float progress) const {
    const int last = static_cast<int>(ringSprites.size()) - 1;
    if (last < 0) return 0;
    return std::clamp(static_cast<int>(std::ceil(progress * last)) - 1, 0, last);
}

void RhythmButton::ShowRingFrame(int frame) {
    if (circleImage && frame >= 0 && frame < static_cast<int>(ringSprites.size())) {
        circleImage->sprite = ringSprites[static_cast<std::size_t>(frame)];
    }
}

void RhythmButton::Start() { startTime = Now(); }

void RhythmButton::Update() {
    if (popped) return;
    const double now = Now();
    const float p = GetRingProgressPc();
    // Measured to the end of the cling, not of the shrink. With 1.5 s left the ring is halfway
    // from the long to the short colour; with 0.5 s left, halfway from short to gone.
    const float remaining = static_cast<float>(startTime + finishClingTime - now);
    engine::Color32 colour = longRingColor;
    if (remaining < 1) colour = Blend(shortRingColor, goneRingColor, 1 - remaining);
    else if (remaining <= 2) colour = Blend(longRingColor, shortRingColor, 2 - remaining);
    if (circleImage) circleImage->color = colour.ToColor();

    Player* player = Player::instance;
    // Stopping the previous tick keeps the overlapping sounds from piling up. Volume and pitch
    // rise with progress, from silence at 0. A clip of 0.4 s repeats every 0.02 s at most, and
    // without a clip the check runs on each update.
    if (now >= nextShrinkSoundTime) {
        if (lastShrinkSound) lastShrinkSound->Stop();
        const engine::AudioClipPtr clip = GetPopSound();
        const float pc = std::clamp(p, 0.0f, 1.0f);
        if (player && clip) {
            lastShrinkSound = player->PlaySound(clip, pc * TICK_VOLUME * POP_VOLUME, TICK_PITCH_BASE + TICK_PITCH_RANGE * pc);
        }
        nextShrinkSoundTime = now + TICK_GAP_SHARE * (clip ? clip->length : 0);
    }

    // Expiry is tested only once clinging is set, so even after a very long frame the full ring is
    // set one update before the miss.
    if (!clinging) {
        if (p >= 1) {
            clinging = true;
            ShowRingFrame(static_cast<int>(ringSprites.size()) - 1);
        } else {
            ShowRingFrame(RingFrame(p));
        }
    } else if (now > startTime + finishClingTime) {
        // Copied before Pop asks the scene to destroy this object, so the callback can run
        // afterwards without relying on the member.
        std::function<void()> expired = onDestroy;
        Pop(false);
        if (expired) expired();
    }
}

RhythmButton::Result RhythmButton::Pop(bool manually) {
    const Result result = manually ? GetResultIfPoppedNow() : Result::MISS;
    // A repeated call still returns a grade but plays no effects and destroys nothing twice.
    if (popped) return result;
    popped = true;
    engine::Scene& s = scene();
    const engine::Vec3 at = transform().position();
    const bool miss = result == Result::MISS;
    const engine::Template& effect = miss ? puffPrefab : GetPuffEffect();
    if (engine::Object* e = MakeAt(effect, s, at)) s.Destroy(e, EFFECT_SECONDS);
    if (Player* player = Player::instance) {
        player->PlaySound(miss ? failureSound : GetPopSound(), miss ? FAILURE_VOLUME : POP_VOLUME, POP_PITCH);
    }
    if (engine::Object* text = MakeAt(resultTextPrefab, s, at)) {
        if (auto* canvas = text->GetComponent<engine::Canvas>()) canvas->sortingOrder = RESULT_TEXT_ORDER;
        if (auto* label = text->GetComponentInChildren<engine::Text>()) label->text = ResultWord(result);
        s.Destroy(text, RESULT_TEXT_SECONDS);
    }
    if (lastShrinkSound) lastShrinkSound->Stop();
    s.Destroy(&object());
    return result;
}
