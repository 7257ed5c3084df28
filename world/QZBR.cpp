/*
 * Runs a speaking head as two cooperating routines: one carries a list of messages through a
 * speech bubble, the other switches the open-mouth sprite on and off. Say replaces the running
 * speech; the bubble then calls back into OnMouthOpen, which moves the deadline
 * endMouthFlappingTime that FlapMouth polls. A finished speech and an interruption both clean up
 * through ShutUp. The derived head starts its own speech when enabled and is silenced by disabling
 * or by the zone menu's opening event.
 */
#include "world/QZBR.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "kit/Lang.h"
#include "records/Story.h"
#include "server/CloudHelper.h"
#include "shell/MapZoneMenu.h"

// ===== Every head ===================================================================================

void BaseQZBR::Say(const std::string& msg) { Say(std::vector<std::string>{msg}); }

// The old routine is stopped first so that speechRoutine_ is the one routine driving a speech.
// DoSpeak is virtual, so QZBR's delayed version runs from here too.
void BaseQZBR::Say(std::vector<std::string> msgs) {
    speechRoutine_.Stop();
    speechRoutine_ = StartRoutine(DoSpeak(std::move(msgs)));
}

bool BaseQZBR::IsSpeaking() const {
    const Speak* bubble = currentSpeak.get();
    return bubble && !bubble->IsDone();
}

void BaseQZBR::ShutUp() {
    ++shutUps;
    flapRoutine_.Stop();
    speechRoutine_.Stop();
    endMouthFlappingTime = 0;
    // A stopped FlapMouth does not reach its own last line, so the flag is cleared here; left set,
    // it would keep OnMouthOpen from starting the next flapping.
    isMouthFlapping = false;
    if (engine::SpriteRenderer* open = talk.get()) open->SetEnabled(false);
    if (Speak* bubble = currentSpeak.get()) scene().Destroy(&bubble->object());
    currentSpeak = nullptr;
}

void BaseQZBR::FaceLeft() {
    if (engine::SpriteRenderer* shut = idle.get()) shut->transform().SetLocalScale({1, 1, 1});
    if (engine::SpriteRenderer* open = talk.get()) open->transform().SetLocalScale({1, 1, 1});
}

// Both sprites are mirrored together, otherwise the open mouth would not lie over the head.
void BaseQZBR::FaceRight() {
    if (engine::SpriteRenderer* shut = idle.get()) shut->transform().SetLocalScale({-1, 1, 1});
    if (engine::SpriteRenderer* open = talk.get()) open->transform().SetLocalScale({-1, 1, 1});
}

// Reads the direction back from the sign of the idle sprite's x scale; a head without that sprite
// reports false.
bool BaseQZBR::IsFacingLeft() const {
    const engine::SpriteRenderer* shut = idle.get();
    return shut && shut->transform().localScale().x > 0;
}

void BaseQZBR::UpdateSpeakPosition() {
    Speak* bubble = currentSpeak.get();
    if (!bubble) return;
    bubble->transform().SetLocalPosition(SPEAK_POSITION);
    bubble->SwitchSprite(bubble->fromRightSprite);
}

engine::Routine BaseQZBR::DoSpeak(std::vector<std::string> msgs) {
    const engine::Ref<BaseQZBR> self(this);
    Speak* bubble = nullptr;
    if (baseSpeak) {
        if (engine::Object* made = baseSpeak(scene(), &transform())) bubble = made->GetComponent<Speak>();
    } else {
        bubble = Speak::Instantiate();
        if (bubble) bubble->transform().SetParent(&transform(), false);
    }
    currentSpeak = bubble;
    if (bubble) {
        UpdateSpeakPosition();
        bubble->object().SetActive(true);
        // The bubble keeps this callback, so it captures a Ref: a blip that comes after the head
        // is gone does nothing.
        bubble->mouthOpenAction = [self](float length) {
            if (self) self->OnMouthOpen(length);
        };
        co_await bubble->DoSpeak(std::move(msgs), false, GetVoiceType());
    }
    ShutUp();
}

// The deadline counts from now and is not added to the old one: a 0.2 s blip at 10.0 gives 10.2,
// another at 10.1 gives 10.3. A running FlapMouth picks up the new value by itself.
void BaseQZBR::OnMouthOpen(float length) {
    endMouthFlappingTime = engine::Time::time() + length;
    if (!isMouthFlapping) flapRoutine_ = StartRoutine(FlapMouth());
}

engine::Routine BaseQZBR::FlapMouth() {
    const engine::Ref<BaseQZBR> self(this);
    isMouthFlapping = true;
    auto keepGoing = [self] {
        return self && self->isActiveAndEnabled() && self->currentSpeak && !self->currentSpeak->IsDone() &&
               engine::Time::time() < self->endMouthFlappingTime;
    };
    auto showOpen = [self](bool open) {
        if (self && self->talk) self->talk->SetEnabled(open);
    };
    while (keepGoing()) {
        showOpen(false);
        co_await engine::Seconds(engine::Random::Range(MIN_SHUT_TIME, MAX_SHUT_TIME));
        const double left = self->endMouthFlappingTime - engine::Time::time();
        // The opening is cut to the time left: with 0.05 s to go, a draw of 0.2 s becomes 0.05 s.
        // If the shut pause outlasted the deadline the value is negative and the mouth stays shut.
        const double open = std::min<double>(engine::Random::Range(MIN_OPEN_TIME, MAX_OPEN_TIME), left);
        if (open > 0 && self->currentSpeak) {
            showOpen(true);
            co_await engine::Seconds(open);
        }
    }
    showOpen(false);
    if (self) self->isMouthFlapping = false;
}

// ===== The hub's head ===============================================================================

engine::Routine QZBR::DoSpeak(std::vector<std::string> msgs) {
    co_await engine::Seconds(SPEAK_DELAY);
    // Catches a panel that was already open when the speech was started; one that opens later
    // reaches the head through the listener added in Awake.
    if (MapZoneMenu* zones = MapZoneMenu::instance; zones && zones->IsOpen()) co_return;
    co_await BaseQZBR::DoSpeak(std::move(msgs));
}

void QZBR::Awake() {
    const engine::Ref<QZBR> self(this);
    zoneMenuListener_ = MapZoneMenu::onOpening.Add([self] {
        if (self) self->ShutUp();
    });
}

// The story state is read on each enabling, so the lines follow the story's progress.
void QZBR::OnEnable() {
    ShutUp();
    const std::string prefix(StoryStateName(CloudHelper::storyState));
    std::vector<std::string> msgs = Lang::GetInstance().GetStrings(Lang::File::QZBR, prefix);
    engine::Log::Info("QZBR story state prefix is " + prefix + " and has " + std::to_string(msgs.size()) +
                      " messages available.");
    Say(std::move(msgs));
}

void QZBR::OnDisable() { ShutUp(); }

void QZBR::OnDestroy() { MapZoneMenu::onOpening.Remove(zoneMenuListener_); }
