#pragma once
// The talking street barrier at the start of the game. It is a fighter so the player's ordinary
// attacks hit it, but an untrained player cannot break it: every few hits it turns invincible,
// heals and flashes its next message, first telling the player to go and train, then chatting
// until it leaves by itself after its last message. A player at the top of its power range breaks
// it in HITS_TO_KILL hits. It is hidden at start once the player has started training;
// Resurrect brings it back.
#include <array>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "fighters/Character.h"
#include "fighters/FighterWorld.h"
#include "shell/FadeOut.h"
#include "shell/Shake.h"

class Blockade : public Character {
public:
    static constexpr int HITS_TO_KILL = 9;
    static constexpr std::array<std::string_view, 18> TOO_WEAK_MESSAGES{
        "TOO WEAK",
        "NOT ENOUGH STRONK",
        "TALK TO THE OLD GUY",
        "HAVE YOU EQUIPPED YOUR GI AND BELT?",
        "SEE THE DOOR THAT SAYS 'TRAINING' ABOVE IT?",
        "HIT THE GYM, WEAKLING",
        "THIS IS GETTING AWKWARD",
        "*SIGH*",
        "Well, we may as well have a nice chat, then.",
        "Would you like a cup of tea?",
        "I'm sorry about being so stern before.",
        "Just part of the job, you understand.",
        "It's lovely to have some company, though.",
        "Oh, dear, look at the time. I should be working the street by now.",
        "You know, stopping people from falling down manholes and such.",
        "It's largely thankless work, but it has to be done.",
        "Well, I'd best be off...",
        "FAREWELL, MY FRIEND!",
    };
    // Healing per second of game time while invincible.
    static constexpr float HEALING_PER_SECOND = 35;
    // A round of hits ends this long (game time) after the last counted hit.
    static constexpr float IDLE_TIME_TO_REGENERATE = 15;
    // How long a message stays up after healing (or before the farewell).
    static constexpr float MESSAGE_HOLD_TIME = 3.5f;
    // The blow the barrier deals itself on leaving; more when it has more health left.
    static constexpr float FAREWELL_DAMAGE = 120;

    // Scene values.
    engine::SpritePtr deadSprite;
    engine::Ref<Shake> shake;
    // Enabled on death; its FadeTime is how long the broken barrier stays.
    engine::Ref<FadeOut> fadeOut;
    engine::Ref<engine::Text> tooWeakText;
    std::vector<engine::AudioClipPtr> tooWeakSounds;
    // The attacker power levels at which a hit does the least and the most damage; they must differ.
    float powerRangeStart = 0;
    float powerRangeEnd = 1;
    engine::Ref<engine::AudioSource> healingHum;
    engine::Ref<engine::AudioSource> beepingAudioSource;
    engine::AudioClipPtr deathSound;

    // Kept by the barrier.
    engine::SpritePtr standardSprite;
    // Hits counted since the last regeneration.
    int timesHit = 0;
    // Hits do no damage and are not counted.
    bool invincible = false;
    // The next message, 0 to 18.
    int msgIndex = 0;
    // Game time of the last counted hit.
    float lastHitTime = 0;

    // Where the combat screen stands, for the has-the-player-started-training test.
    using StagePosition = FighterWorld::StagePosition;
    // The barrier left of its own accord after its last message (the achievements grant
    // BARRICADE_TALK for it).
    static inline engine::Event<> onFarewell;

    // Back to the first state: intact, visible, full health, messages from the first.
    void Resurrect();
    // Ends the current round of hits: turns invincible and starts the next message and healing.
    void Regenerate();

    void Start() override;
    void Update() override;
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    float CalculateDamageToMe(Character* attacker, float damage) override;
    void PlayVoiceSound(const Voice::Sound&) override {}
    void Die(Character* damageSource, float fatalDamage) override;
    bool AllowKnockback() const override { return false; }
    void Bleed(engine::Vec3) override {}
    bool IsCurrentStateDone() const override { return false; }
    std::string GetStateName() const override { return "Idk man I'm a blockade"; }
    void Vomit(bool) override {}

protected:
    void HandlePause(bool) override {}

private:
    static constexpr int MESSAGE_COUNT = static_cast<int>(TOO_WEAK_MESSAGES.size());

    engine::Routine Regeneration();
    engine::Routine TextFlash();
    void ShowText(bool shown);
    void StopRoutines();
    bool HasPowerRange() const { return powerRangeEnd != powerRangeStart; }

    engine::RoutineHandle regenerationRoutine_, textFlashRoutine_, hideAfterDeath_;
};
