#pragma once
// The talking head as the dream shows it: it drifts in from the right, zooms back to the player,
// hovers a fixed distance behind him twitching and gurgling while silent, turns into a black
// silhouette while the farm burns, and at last soars off ahead and is gone.
#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "world/QZBR.h"

class ItemLevitate;

class SpaceDreamQZBR : public BaseQZBR {
public:
    static constexpr float IDEAL_DISTANCE = 30;
    static constexpr float APPEAR_DISTANCE = 120;
    static constexpr float DRIFT_SPEED = 10;
    static constexpr float ZOOM_SPEED = 120;
    static constexpr float SOAR_DISTANCE = 400;
    static constexpr float STATS_PANEL_DROP = 20;
    static constexpr engine::Vec3 DREAM_SPEAK_POSITION{45.5f, -5.4f, 0};

    engine::Ref<engine::SpriteRenderer> soar;
    engine::Ref<engine::SpriteRenderer> twitch;
    engine::Ref<engine::AudioSource> gurgling;
    engine::Ref<engine::Object> bloodDroolAnchorLeft, bloodDroolAnchorRight;
    engine::Ref<engine::Object> bloodDrool;
    engine::Color originalColor = engine::Color::White();
    engine::Ref<ItemLevitate> levitate;
    float startY = 0;
    // The last twitching look (0 the idle face, 1 the talk face, 2 the twitch face).
    int lastLook = 0;

    void Start() override;
    void Update() override;
    void UpdateSpeakPosition() override;
    void ShutUp() override;
    void FaceLeft() override;
    void FaceRight() override;
    engine::Routine DoSpeak(std::vector<std::string> msgs) override;
    VoiceManager::VoiceType GetVoiceType() override { return VoiceManager::VoiceType::SENSEI_BACKWARDS; }

    void SetSilhouetteMode(bool enable);
    engine::Routine AppearFromRight();
    engine::Routine ZoomBackToPlayer();
    void FollowPlayer();
    void SoarAheadAndDie();
    // One twitch step: the look for a draw of 0 to 2, never the last one twice running.
    int NextLook(int draw);
    engine::Routine DoTwitching();
    engine::Routine DoFollowPlayer();
    engine::Routine SoarAwayAndDie();

protected:
    // A draw of 0, 1 or 2; a test's to script.
    virtual int DrawLook();

private:
    void StartTwitching();
    void StopTwitching();
    void CopyFacing();
    engine::RoutineHandle twitchRoutine_;
    engine::RoutineHandle followRoutine_;
    engine::RoutineHandle soarRoutine_;
};
