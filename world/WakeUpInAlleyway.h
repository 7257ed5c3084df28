#pragma once
// The alleyway opening, on the first stage of the city's alleyway: the player wakes lying in the
// alley, is sick, cries, gets up and walks right while the opening credits slide past, one at the
// start, one after the first steps and one after each of the next six kills, and says a line
// between some of the fights. A death on this stage shows the title logo with its sound, moves on
// to the next stage and, for a player carrying INTRO_SWAP, reloads his state from the server
// before the ordinary death ending goes on.
//
// It sits on the alleyway's scenery and checks the stage itself: on any other stage it removes
// its object as soon as it starts. Its routines run on game time on its own object, so they stop
// with the scenery.
#include <functional>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/Parallax.h"

class Character;

class WakeUpInAlleyway : public engine::Component {
public:
    // The opening while it lives on the first stage; empty otherwise.
    static inline WakeUpInAlleyway* instance = nullptr;

    static constexpr float LOGO_DELAY = 0.8f;
    static constexpr float LOGO_SOUND_START = 10.74f;
    static constexpr float LOGO_SOUND_LENGTH = 4.3f;
    static constexpr float AFTER_LOGO_SOUND = 0.6f;
    // How long the logo stays: the sound, the pause and the death's fade to black.
    static constexpr float LOGO_SHOWN = 6.5f;
    // A credit waits, then slides from its start to its end (local x of the credits text).
    static constexpr float CREDIT_START_X = -2.3f;
    static constexpr float CREDIT_END_X = -200;
    static constexpr float CREDIT_HOLD = 2.5f;
    static constexpr float CREDIT_SLIDE = 3.5f;
    static constexpr int CREDIT_COUNT = 8;
    // The lying player sits this much lower, turned a quarter over.
    static constexpr float LYING_DROP = 10;
    static constexpr float LYING_TURN = -90;
    // The enemy waits far off while the player walks, then just right of the view.
    static constexpr float ENEMY_AWAY = 5000;
    static constexpr float OFF_SCREEN_MARGIN = 40;
    // The walks: after waking, after each kill, and instead of a line.
    static constexpr float WAKE_WALK = 50;
    static constexpr float WAKE_WALK_TIME = 5.5f;
    static constexpr float KILL_WALK = 40;
    static constexpr float KILL_WALK_TIME = 3.2f;
    static constexpr float QUIET_WALK = 100;
    // The sick puddle's place from the player, the effect's life, the sound's volume.
    static constexpr engine::Vec3 PUKE_OFFSET{4, -7, 0};
    static constexpr float PUKE_LIFE = 4;
    static constexpr float PUKE_VOLUME = 0.13f;
    static constexpr float RESUME_FLASH = 0.15f;
    // A resume that never answers (the game refused its reply) ends the death's wait after this
    // long (real time), so the ending goes on.
    static constexpr double RESUME_TIME_LIMIT = 30;
    static constexpr const char* RESUME_ERROR = "Please check Internet connection or try restarting game";
    static constexpr const char* RESUME_BUTTON = "Try again";

    // --- Scene values (each may be absent).
    engine::Ref<engine::Text> creditsText;
    engine::Ref<engine::Object> logo;
    engine::Ref<engine::AudioSource> logoAppearAudio;
    engine::Template pukeSystemPrefab;
    engine::SpritePtr pukeSprite;
    engine::AudioClipPtr pukeSound;
    // The main camera's follower, found at the start.
    engine::Ref<Parallax> parallax;

    // --- What happened, for the record.
    int deathsContinued = 0;
    bool vomited = false;

    void Start() override;
    void OnDestroy() override;
    // The scenery is copied for each stage: the copy takes the scene values.
    Component* CopyTo(engine::Object& target) const override;

    // The sequence after the player's fall on this stage; the caller runs it to its end and then
    // goes on with its own ending. It keeps going when the stage's scenery goes meanwhile.
    engine::Routine ContinueAfterPlayerDeath();
    // Replaces the credit on screen (if any) with credit `key`, shown for its full time.
    void ShowCreditsText(int key);
    // The character says the opening's line `key` (from the INTRO texts) in the player's voice.
    // With useParallax the bubble follows a walking speaker sideways at a fixed height; the
    // trigger action runs once, when the typed text reaches the trigger word.
    engine::Routine DoSpeak(Character& c, std::string key, bool dieAfter = true, bool useParallax = true,
                            std::string triggerWord = {}, engine::Callback<void()> triggerAction = {});
    // Reloads the player's state from the server; a failure is tried again once, then the alert
    // offers "Try again", which starts over at attempt 1. onFinish runs once the state is back.
    void ResumeGame(std::function<void()> onFinish, int attemptNumber);

    // --- The script's steps. Those on the current enemy skip (with a log) when there is none.
    void MoveEnemyBack(float distance);
    void MoveEnemyOffScreen();
    // Turns the player's hair, body and underwear about the axis facing the camera.
    static void RotatePlayer(float angle);
    // Ends the first frame the current enemy (taken when it begins) is dead; at once without one.
    static engine::Routine WaitForEnemyDeath();
    // After a kill: the credit, the next enemy sent away while the player walks on and says his
    // line (or walks further), then brought back just right of the view.
    engine::Routine DoFightCreditsDialogue(int creditIndex, std::string dialogueKey);
    // The sick action of the first line.
    void Vomit();

private:
    engine::Routine WakeUpScript();
    static engine::Routine Credits(engine::Ref<WakeUpInAlleyway> self, int n);
    static engine::Routine Continue(engine::Ref<WakeUpInAlleyway> self);
    static void Resume(std::function<void()> onFinish, int attemptNumber);
    static void ApplyResume(const std::function<void()>& onFinish);

    engine::RoutineHandle creditsRoutine_;
};
