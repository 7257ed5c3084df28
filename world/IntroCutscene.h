#pragma once
// The opening cutscene: a scripted street fight between letterbox bars. A look-alike of the
// player walks in, beats four brawlers, blocks the fifth one's beam and answers with a wave,
// walks up to a boss on his throne, powers up, kicks, takes the boss's gut punch and shout, loses
// his power to the boss and fades away. Two full-screen texts follow and the real player is put
// at the combat screen's spawn point (still paused, the screen still black: what follows is the
// scene's). It runs when its object starts; three fingers at once or Escape skip it until the
// ending begins.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "kit/VoiceManager.h"
#include "shell/Parallax.h"
#include "world/IntroCutsceneEntity.h"

class IntroCutscene : public engine::Component {
public:
    // The hero walks in this long before the camera takes him.
    static constexpr float ENTRANCE_WALK = 2.1f;
    static constexpr float CAMERA_DROP = 6;
    static constexpr float FINISHING_DAMAGE = 100;
    static constexpr float HERO_STAMINA_AFTER_PUNCH = 100;
    static constexpr float HERO_FADE_TIME = 2;

    // --- Scene values: the actors.
    engine::Ref<IntroCutsceneEntity> player;
    engine::Ref<IntroCutsceneEntity> enemy1, enemy2, enemy3, enemy4, enemy5;
    engine::Ref<IntroCutsceneEntity> boss;

    // --- State.
    engine::Ref<Parallax> parallax;
    bool alreadyPressedSkip = false;
    // Set when the ending begins: from then on a skip gesture does nothing.
    bool endingStarted = false;
    float outlineBrightness = 0;
    engine::Ref<engine::ParticleSystem> particles;
    // The script's row reached (1 to 56), for the record.
    int row = 0;
    int loggedRow_ = 0;
    // Once the ending is over, watched or skipped.
    engine::Event<> onFinished;

    void Start() override;
    void Update() override;

    // The actor's line `key` of the INTRO texts in a bubble that follows it; unstarted.
    engine::Routine DoSpeak(Character& c, std::string key, bool dieAfter, VoiceManager::VoiceType voice,
                            bool useParallax = true);
    // Nothing for a missing, inactive or fallen actor; else removed (outright) or given a full
    // health bar of damage with no source, so it dies its ordinary death.
    static void EnsureDead(IntroCutsceneEntity* c, bool justOutrightDestroy = false);
    engine::Routine DoPlayerStartWalk();
    engine::Routine DoSkipCutscene();
    engine::Routine DoEnding();

private:
    engine::Routine Script();
    // Starts a line without waiting for it (the skip stops it with the script).
    void Say(IntroCutsceneEntity* c, const char* key, bool dieAfter = true);
    VoiceManager::VoiceType VoiceOf(const IntroCutsceneEntity* c) const;
    void Skip();
};
