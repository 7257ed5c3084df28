/*
 * Runs the logo as a chain of coroutines on one object. Start holds the glass's sound and
 * animation back, LogoRoutine releases them between two camera fades, and HandOver enables the
 * EnableTheseOnStart on the same object before destroying it. Each step is awaited, so the order
 * of the lines is the order on screen.
 */
#include "startup/LogoScreen.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "startup/EnableTheseOnStart.h"
#include "shell/Game.h"

void LogoScreen::Start() {
    engine::Log::Info("LogoScreen: Starting.");
    // The game's HUD waits until the start screen hands a fighter to the world: none exists yet.
    if (Game::instance) Game::instance->HideUI();
    if (whiskeyGlass) {
        whiskeyGlassAnim = whiskeyGlass->GetComponent<engine::Animator>();
        whiskeyGlass->Stop();
    }
    if (whiskeyGlassAnim) whiskeyGlassAnim->SetEnabled(false);
    engine::Log::Info("LogoScreen: Beginning logo routine.");
    StartRoutine(LogoRoutine(this));
}

engine::Routine LogoScreen::LogoRoutine(engine::Ref<LogoScreen> self) {
    if (Game::instance) co_await Game::instance->FadeCameraIn();
    if (self->whiskeyGlassAnim) self->whiskeyGlassAnim->SetEnabled(true);
    co_await engine::Seconds(GLASS_SOUND_DELAY);
    // The animation has run for GLASS_SOUND_DELAY, 0.6 seconds, when the sound starts; the picture
    // then stays 3 more seconds, so the fade out begins 3.6 seconds after the glass first moves.
    if (self->whiskeyGlass) self->whiskeyGlass->Play();
    co_await engine::Seconds(LOGO_SECONDS);
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    engine::Log::Info("LogoScreen: Logo routine complete. Starting the game.");
    co_await HandOver(self);
}

engine::Routine LogoScreen::HandOver(engine::Ref<LogoScreen> self) {
    // A copy: deactivating a child must not change the list being walked.
    const std::vector<engine::Transform*> children = self->transform().children();
    // Done between the fade out and the fade in, so the camera comes back to the backdrop alone.
    for (engine::Transform* child : children) {
        if (child->object().name() != BACKDROP_NAME) child->object().SetActive(false);
    }
    if (Game::instance) co_await Game::instance->FadeCameraIn();
    if (auto* next = self->GetComponent<EnableTheseOnStart>()) {
        next->SetEnabled(true);
    } else {
        engine::Log::Error("LogoScreen: No EnableTheseOnStart to hand over with");
    }
    engine::Log::Info("LogoScreen: Completed. EnableTheseOnStart should have fired. Destroying logo screen.");
    self->scene().Destroy(&self->object(), DESTROY_DELAY);
}
