/*
 * Plays level-up banners one at a time and chains the waiting ones. A spawn either creates an
 * effect from the template or, while one is playing, queues its text. Start launches the Play
 * routine, which drops the light, waits and destroys the effect; OnDestroy then frees the playing
 * flag and spawns the next queued text, whose own end continues the chain.
 */
#include "shell/LevelUpEffect.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/SceneLocal.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "shell/Prefabs.h"
#include "shell/ShellPlayer.h"
#include "shell/Speaker.h"

namespace {

struct Shared {
    bool alreadyActive = false;
    std::deque<std::string> queuedMessages;
};

engine::SceneLocal<Shared> shared;

}  // namespace

bool LevelUpEffect::IsAlreadyActive() { return shared->alreadyActive; }
const std::deque<std::string>& LevelUpEffect::QueuedMessages() { return shared->queuedMessages; }

LevelUpEffect* LevelUpEffect::Spawn(std::string text, Speaker* source) {
    return SpawnOver(std::move(text), source ? &source->SpeakerComponent() : nullptr);
}

LevelUpEffect* LevelUpEffect::SpawnOver(std::string text, engine::Component* source) {
    // Only the text is queued, not its source, so a banner meant for another character appears
    // over the player when its turn comes. Callers get null here as well as on failure and must
    // test the result before using it.
    if (shared->alreadyActive) {
        shared->queuedMessages.push_back(std::move(text));
        return nullptr;
    }
    if (!source && ShellPlayer::current) source = ShellPlayer::current->PlayerComponent();
    if (!source) {
        engine::Log::Error("LevelUpEffect: no character to show \"" + text + "\" over");
        return nullptr;
    }
    if (!Prefabs::instance || !Prefabs::instance->levelUpEffect) {
        engine::Log::Error("LevelUpEffect: the asset registry has no level-up effect");
        return nullptr;
    }
    engine::Object* o = Prefabs::instance->levelUpEffect(source->scene(), &source->transform());
    auto* effect = o ? o->GetComponent<LevelUpEffect>() : nullptr;
    if (!effect) {
        engine::Log::Error("LevelUpEffect: the level-up effect template made no LevelUpEffect");
        if (o) source->scene().Destroy(o);
        return nullptr;
    }
    // Set only once the effect exists, so a failed spawn does not block later ones. Setting it
    // before Start has run makes a second spawn in between queue its text.
    shared->alreadyActive = true;
    o->transform().SetLocalPosition({0, 0, 0});
    if (effect->levelUpText) effect->levelUpText->text = std::move(text);
    // The text stays where it first showed and outlives the light.
    if (effect->canvas) {
        engine::Object& canvasObject = effect->canvas->object();
        // Detached because destroying the effect would take a child canvas with it. With the
        // default speeds the light is gone after about 1.3 s (1/8 + 1.2) while the text stays 5 s,
        // so a queued banner can start while the earlier text is still up.
        canvasObject.transform().SetParent(nullptr, true);
        source->scene().Destroy(&canvasObject, TEXT_LIFETIME);
    }
    return effect;
}

void LevelUpEffect::SkillLearned(const std::string& techniqueName) {
    std::string upper = techniqueName;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Spawn("NEW TECHNIQUE!!\r\n" + upper + " UNLOCKED");
}

void LevelUpEffect::PowerUpIncreased() { Spawn("LIMITS BROKEN! POWER UP!"); }

void LevelUpEffect::SetColor(engine::Color32 color) {
    const engine::Color c = color.ToColor();
    if (bottomSprite) bottomSprite->color = c.WithAlpha(210 / 255.0f);
    for (auto& s : backSprites) {
        if (s) s->color = c.WithAlpha(162 / 255.0f);
    }
    for (auto& s : frontSprites) {
        if (s) s->color = c.WithAlpha(53 / 255.0f);
    }
}

void LevelUpEffect::Start() {
    // Also covers an effect that was not made through SpawnOver.
    shared->alreadyActive = true;
    StartRoutine(Play(this));
}

engine::Routine LevelUpEffect::Play(engine::Ref<LevelUpEffect> self) {
    float t = 0;
    while (self) {
        t += engine::Time::deltaTime() * self->appearSpeed;
        if (self->heavenlyLight) {
            engine::Transform& light = self->heavenlyLight->transform();
            engine::Vec3 p = light.localPosition();
            // The clamp makes the light land exactly on its end height. At 60 frames a second t
            // grows by about 0.133 a frame and reaches 1.07 on the eighth, yet y stops at -13;
            // halfway, at t = 0.5, it is 36.
            p.y = LIGHT_START_Y + (LIGHT_END_Y - LIGHT_START_Y) * std::clamp(t, 0.0f, 1.0f);
            light.SetLocalPosition(p);
        }
        if (t >= 1) break;
        co_await engine::NextFrame();
    }
    co_await engine::Seconds(self->stayTime);
    // The effect may have been destroyed during the wait, so the reference is tested again.
    if (self) self->scene().Destroy(&self->object());
}

void LevelUpEffect::OnDestroy() {
    Shared& s = *shared.operator->();
    // Cleared before the spawn below, which would otherwise see an effect playing and put the text
    // back in the queue.
    s.alreadyActive = false;
    if (s.queuedMessages.empty()) return;
    // An effect destroyed outside the frame's destroy pass goes with its scene: nothing more is
    // shown then. Nor over a player who is gone or on his way out.
    engine::Component* player = ShellPlayer::current ? ShellPlayer::current->PlayerComponent() : nullptr;
    if (!object().IsBeingDestroyed() || !player || player->object().IsBeingDestroyed()) {
        engine::Log::Info("LevelUpEffect: " + std::to_string(s.queuedMessages.size()) +
                          " waiting banner(s) dropped: no player to show them over");
        s.queuedMessages.clear();
        return;
    }
    std::string next = std::move(s.queuedMessages.front());
    s.queuedMessages.pop_front();
    SpawnOver(std::move(next), player);
}
