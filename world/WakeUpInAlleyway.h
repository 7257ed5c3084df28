#pragma once
// The alleyway opening. This is the least form the player's death needs so far: the sequence
// that runs when the player falls on the alleyway's first stage, timed as the opening times it
// (the title logo 0.8 s after the fall, then its sound's 4.3 s and 0.6 s more). The story code
// fills in the stage advance, the resume with the server and the rest of the opening.
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"

class WakeUpInAlleyway : public engine::Singleton<WakeUpInAlleyway> {
public:
    // `instance` is the scene's opening; empty while none exists.

    static constexpr float LOGO_DELAY = 0.8f;
    static constexpr float LOGO_SOUND_START = 10.74f;
    static constexpr float LOGO_SOUND_LENGTH = 4.3f;
    static constexpr float AFTER_LOGO_SOUND = 0.6f;

    // The game's title, shown over the fallen player (scene-set; may be absent), and its sound.
    engine::Ref<engine::Object> titleLogo;
    engine::AudioClipPtr logoSound;
    // Times the sequence ran.
    int deathsContinued = 0;

    // The sequence after the fall; it ends when the logo's sound has played. It runs on the
    // caller's routine and stops early if the opening goes away meanwhile.
    engine::Routine ContinueAfterPlayerDeath();

private:
    static engine::Routine Continue(engine::Ref<WakeUpInAlleyway> self);
};
