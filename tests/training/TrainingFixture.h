/*
 * Gives the training tests a player and an exercise whose behaviour can be read back as lists.
 * TrainingTest replaces the world fixture's player with a ControlsPlayer, and MakeSpot builds a
 * BeginTrainingZone at the origin together with a FakeExercise. A test hands the exercise to the
 * spot, then uses Enter and Leave to move the player on and off it. The recorded lists grow in
 * call order until a test clears them.
 */
#pragma once
// The world scene with a player who writes down which controls he was given, an exercise that
// records its calls, and a training spot to drive it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/Interactive.h"
#include "shell/Speak.h"
#include "tests/shell/WorldFixture.h"
#include "training/BeginTrainingZone.h"
#include "training/TrainingMethod.h"

namespace trainingtest {

class ControlsPlayer : public shelltest::RecordingPlayer {
public:
    std::vector<std::string> controls;
    std::vector<std::string> played;
    void Play(std::string_view anim) override {
        // The view is copied into a string of its own, since the text behind it may be gone when a
        // test reads the list.
        played.emplace_back(anim);
        RecordingPlayer::Play(anim);
    }
    // Unlike the two overrides below, this one just records: the base version is not called, so no
    // mat state machine is built by it.
    void CreateTrainingMatStateMachine() override { controls.push_back("mat"); }
    void CreateCombatStateMachine() override {
        controls.push_back("combat");
        RecordingPlayer::CreateCombatStateMachine();
    }
    void CreateFirstPersonStateMachine() override {
        controls.push_back("first person");
        RecordingPlayer::CreateFirstPersonStateMachine();
    }
};

// Its session lasts sessionSeconds of game time.
class FakeExercise : public TrainingMethod {
public:
    std::vector<std::string> calls;
    std::vector<double> sessionStarts;
    int sessionsFinished = 0;
    float requiredStamina = 0;
    float gap = DEFAULT_MIN_TIME_BETWEEN_SESSIONS;
    double sessionSeconds = 1;
    bool autoStart = true;
    bool overrides = false;

    float GetRequiredStamina() override { return requiredStamina; }
    float GetMinTimeBetweenSessions() override { return gap; }
    void Reset() override { calls.push_back("Reset"); }
    void CleanUp() override { calls.push_back("CleanUp"); }
    bool OverrideStateMachine() override { return overrides; }
    bool IsAutoStart() override { return autoStart; }
    // The start is noted before the wait and the finish counted after it, so a session cut short
    // appears in sessionStarts but not in sessionsFinished.
    engine::Routine Train() override {
        calls.push_back("Train");
        sessionStarts.push_back(scene().clock().time);
        co_await engine::Seconds(sessionSeconds);
        ++sessionsFinished;
    }
};

class TrainingTest : public shelltest::WorldTest {
protected:
    // A speech bubble as the trainers talk in: the bubble sprite, its sound and its text.
    static engine::Object* SpeechBubble(engine::Scene& s, engine::Transform* parent) {
        engine::Object* root = s.CreateObject("Speech bubble", parent);
        auto* speak = root->AddComponent<Speak>();
        speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
        speak->audioSource = root->AddComponent<engine::AudioSource>();
        speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
        return root;
    }

    TrainingTest() {
        // The fixture's player gives way to one that records his controls.
        scene.Destroy(playerObject);
        // The pointers that led to the old player, the camera follower's target among them, are
        // set anew below; one left as it was would refer to a destroyed object.
        playerObject = Make("Player");
        playerObject->SetLayer(engine::LayerMask::NameToLayer("Player"));
        playerCollider = playerObject->AddComponent<engine::BoxCollider2D>();
        playerCollider->bodyType = engine::Collider2D::BodyType::KINEMATIC;
        controlsPlayer = playerObject->AddComponent<ControlsPlayer>();
        player = controlsPlayer;
        follower->parallaxTarget = playerObject;
        // This is far from the origin, where MakeSpot puts its zone, so a test begins with the
        // player off the spot.
        PutPlayerAt({100, 0});
    }

    // A spot at the origin driving a new exercise (its object starts switched off).
    BeginTrainingZone* MakeSpot(FakeExercise** exercise, bool autoStart = true) {
        TriggerZone* zone = MakeZone("Training spot");
        auto* interactive = zone->object().AddComponent<Interactive>();
        interactive->ALabel = "Train";
        auto* spot = zone->object().AddComponent<BeginTrainingZone>();
        // The exercise is returned through the pointer but not given to the spot: the test calls
        // SetTrainingMethod once it has set the exercise up.
        engine::Object* exerciseObject = Make("Exercise");
        exerciseObject->SetActive(false);
        *exercise = exerciseObject->AddComponent<FakeExercise>();
        (*exercise)->autoStart = autoStart;
        engine::Event<> press;
        // Capturing the bare pointer works because the spot and the Interactive that keeps this
        // handler are on the same object.
        press.Add([spot] { spot->ManuallyStartTraining(); });
        interactive->OnAPress = std::move(press);
        return spot;
    }

    void Enter() {
        PutPlayerAt({0, 0});
        // The frames let the zone notice the player and the spot react before the test looks.
        RunFrames(2);
    }
    void Leave() {
        PutPlayerAt({100, 0});
        RunFrames(2);
    }

    ControlsPlayer* controlsPlayer = nullptr;
};

}  // namespace trainingtest
