#include "world/WakeUpInAlleyway.h"

#include "engine/Log.h"

engine::Routine WakeUpInAlleyway::ContinueAfterPlayerDeath() { return Continue(engine::Ref<WakeUpInAlleyway>(this)); }

engine::Routine WakeUpInAlleyway::Continue(engine::Ref<WakeUpInAlleyway> self) {
    ++self->deathsContinued;
    co_await engine::Seconds(LOGO_DELAY);
    if (!self) co_return;
    engine::Log::Info("WakeUpInAlleyway: The title after the fall");
    if (self->titleLogo) self->titleLogo->SetActive(true);
    if (self->logoSound) {
        if (auto* source = self->object().GetComponent<engine::AudioSource>()) {
            source->clip = self->logoSound;
            source->SetTime(LOGO_SOUND_START);
            source->Play();
        }
    }
    co_await engine::Seconds(LOGO_SOUND_LENGTH + AFTER_LOGO_SOUND);
}
