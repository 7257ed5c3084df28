#pragma once
// The first screen of every start: fades in, plays the studio logo (the glass's animation and its
// clink), fades out and hands over to the consent gate through its EnableTheseOnStart.
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class LogoScreen : public engine::Component {
public:
    static constexpr float GLASS_SOUND_DELAY = 0.6f;
    static constexpr float LOGO_SECONDS = 3;
    static constexpr float DESTROY_DELAY = 0.1f;
    // The child that stays shown during the hand-over.
    static inline const char* const BACKDROP_NAME = "Backdrop";

    // Scene-set: the glass's sound; its object carries the glass's animator too.
    engine::Ref<engine::AudioSource> whiskeyGlass;
    // Taken from the glass's object when the screen starts.
    engine::Ref<engine::Animator> whiskeyGlassAnim;

    void Start() override;

private:
    static engine::Routine LogoRoutine(engine::Ref<LogoScreen> self);
    static engine::Routine HandOver(engine::Ref<LogoScreen> self);
};
