#pragma once
// The base of the trainer characters: a sprite with an animator, an option overlay and an audio
// source (not a fighter). A trainer turns to face the player, walks along the floor frame by frame
// on the shared trainer sheet (frames 4 to 9 are the step, 3 units every 0.42 s), and talks in
// speech bubbles with lines from a text file, one talk at a time.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "kit/Lang.h"
#include "kit/VoiceManager.h"
#include "shell/Interactive.h"
#include "shell/Speak.h"
#include "shell/Speaker.h"

class Sensei : public engine::Component, public Speaker {
public:
    static constexpr const char* SPRITE_CHILD = "Sprite";
    // The first frame of the trainers' sheet (Prefabs::senseiSprites, from "art/Trainer"), their standing look.
    static constexpr const char* FIRST_SPRITE = "art/Trainer/Sensei_0";
    static constexpr const char* TAP_ANIM = "Sensei_Tap";
    static constexpr const char* TALK_ANIM = "Sensei_Talk";
    static constexpr int FIRST_WALK_FRAME = 4;
    static constexpr int LAST_WALK_FRAME = 9;
    static constexpr float WALK_FRAME_TIME = 0.07f;
    static constexpr float ARRIVED_DISTANCE = 1;
    static constexpr float WALKING_STICK_VOLUME = 0.3f;
    static constexpr engine::Vec3 SPEAK_OFFSET{38.2f, 20.2f, 0};

    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<engine::Animator> anim;
    engine::Ref<Interactive> interactive;
    engine::Ref<engine::AudioSource> audioSource;
    bool isTalking = false;
    engine::RoutineHandle talkingRoutine;
    engine::Ref<Speak> currentSpeak;
    bool isWalking = false;
    std::vector<engine::SpritePtr> allSprites;

    // --- The steps a trainer may change.
    void OnEnable() override;
    void Update() override;
    // Mirrors the sprite when the player stands to the left (smaller x).
    virtual void FacePlayer();
    virtual VoiceManager::VoiceType GetVoiceType() { return VoiceManager::VoiceType::SENSEI; }
    // A new bubble as a child of the trainer beside his head.
    virtual Speak* CreateSpeak(bool skippable);
    virtual void AddSpeakTriggers(Speak& /*speak*/, const std::string& /*msg*/) {}
    virtual void CancelTalking();
    // A is available only while he neither talks nor walks.
    virtual void UpdateTalkOption();

    void WalkTo(float xPosition);
    engine::Routine DoWalkTo(float targetX);
    void StopWalking();

    // Starts a talk unless one runs; an important talk replaces the running one.
    void Talk(Lang::File file, bool isImportant, std::vector<std::string> messageKeys);
    void Talk(Lang::File file, bool isImportant, bool skippable, std::vector<std::string> messageKeys);
    // The talk itself, for callers that wait for it. A running talk ends first.
    engine::Routine DoTalk(Lang::File file, std::vector<std::string> messageKeys);
    engine::Routine DoTalk(Lang::File file, bool skippable, std::vector<std::string> messageKeys);

    bool IsFacingLeft() const;

    engine::Component& SpeakerComponent() override { return *this; }
    float SpeakerHealth() const override { return 1; }

protected:
    void PlayAnim(const char* state);
    void RemoveBubble();
    void SetFacing(float xScale);

private:
    engine::RoutineHandle walkRoutine_;
    // Which talk is the latest, so a talk replaced while it ran does not end its successor.
    int talkGeneration_ = 0;
};
