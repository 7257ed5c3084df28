#pragma once
// A small scene for the shell's tests: input, a main camera with its black overlay and its
// follower on the player, the player, the game utility with its UI objects, the asset registry's
// click sound, the jukebox and the achievement tracker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "progression/AchievementHelper.h"
#include "kit/SaveFile.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/Game.h"
#include "kit/Jukebox.h"
#include "shell/Prefabs.h"
#include "kit/TapHandler.h"
#include "tests/support/SceneFixture.h"

namespace shelltest {

// A player that writes down the sounds played through it and the animator refreshes.
class RecordingPlayer : public Player {
public:
    struct Sound {
        engine::AudioClipPtr clip;
        float volume;
        float pitch;
    };
    std::vector<Sound> sounds;
    int animatorRefreshes = 0;

    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) override {
        sounds.push_back({clip, volume, pitch});
        return nullptr;
    }
    void UpdateAnimators() override {
        ++animatorRefreshes;
        Player::UpdateAnimators();
    }

    int CountOf(const engine::AudioClipPtr& clip) const {
        int n = 0;
        for (const Sound& s : sounds) n += s.clip == clip ? 1 : 0;
        return n;
    }
};

// Runs a routine on its own object, as callers of the cutscene routines do.
class Runner : public engine::Component {
public:
    engine::RoutineHandle Run(engine::Routine r) { return StartRoutine(std::move(r)); }
};

class ShellTest : public testsupport::SceneTest {
protected:
    // A 16:9 screen and a camera half height of 10: the view is 35.56 wide.
    static constexpr float CAMERA_SIZE = 10;

    ShellTest() {
        // Game asks the analytics service at start; a recorder keeps tests out of the data folder.
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        engine::Random::Seed(12345);
        tapHandler = Make("Input")->AddComponent<TapHandler>();

        cameraObject = Make("Main Camera");
        cameraObject->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        cameraObject->transform().SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->orthographicSize = CAMERA_SIZE;
        const FadedSprite black = MakeFadedSprite("Black overlay", &cameraObject->transform());
        overlayObject = black.object;
        overlay = black.sprite;
        fin = black.fadeIn;
        fout = black.fadeOut;

        playerObject = Make("Player");
        player = playerObject->AddComponent<RecordingPlayer>();
        follower = cameraObject->AddComponent<Parallax>();
        follower->parallaxTarget = playerObject;

        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        prefabs->softClickSound = softClick;
        jukebox = Make("Jukebox")->AddComponent<Jukebox>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();

        gameObject = Make("Game");
        game = gameObject->AddComponent<Game>();
        game->clickButtonSound = click;
        for (auto* ref : {&game->mainUICanvas, &game->adButtonCanvas, &game->socialButton, &game->controllerDpad,
                          &game->controllerMenuButton, &game->controllerButtons, &game->statsPanel}) {
            *ref = Make("UI piece");
        }
        worldMap = Make("World map");
        worldMap->SetActive(false);
        game->worldMap = worldMap;
        auto* textObject = Make("Cutscene text");
        cutsceneText = textObject->AddComponent<engine::Text>();
        textObject->SetActive(false);
        game->cutsceneText = cutsceneText;
        runner = Make("Runner")->AddComponent<Runner>();
    }

    ~ShellTest() override { platform::Analytics::SetDefault(nullptr); }

    // A transparent sprite with a FadeIn and a FadeOut that stay (both switched off), as the
    // camera overlay and the flash block are built.
    struct FadedSprite {
        engine::Object* object;
        engine::SpriteRenderer* sprite;
        FadeIn* fadeIn;
        FadeOut* fadeOut;
    };
    FadedSprite MakeFadedSprite(std::string name, engine::Transform* parent = nullptr) {
        FadedSprite f{};
        f.object = Make(std::move(name), parent);
        f.sprite = f.object->AddComponent<engine::SpriteRenderer>();
        f.sprite->color = engine::Color{0, 0, 0, 0};
        f.fadeIn = f.object->AddComponent<FadeIn>();
        f.fadeIn->DestroyOnFinish = false;
        f.fadeIn->SetEnabled(false);
        f.fadeOut = f.object->AddComponent<FadeOut>();
        f.fadeOut->DestroyOnFinish = false;
        f.fadeOut->SetEnabled(false);
        return f;
    }

    // A tap in the next frame: a touch that begins and ends before it (each with a finger of
    // its own, so taps in following frames never meet a finger still being lifted).
    void TapNextFrame() {
        ++lastFinger_;
        engine::Input::TouchDown(lastFinger_, {5, 5});
        engine::Input::TouchUp(lastFinger_);
    }
    void TapFrame() {
        TapNextFrame();
        RunFrames(1);
    }

    double Now() const { return scene.clock().time; }
    float OverlayAlpha() const { return overlay->color.a; }

    // Runs frames until the handle's routine has ended (at most maxSeconds); returns the game
    // time it ended at.
    double RunUntilDone(const engine::RoutineHandle& h, double maxSeconds = 60) {
        const int maxFrames = static_cast<int>(maxSeconds * 60) + 1;
        host.RunUntil([&] { return !h.IsRunning(); }, maxFrames);
        return Now();
    }

    engine::AudioClipPtr click = engine::MakeAudioClip("click", 0.1f);
    engine::AudioClipPtr softClick = engine::MakeAudioClip("soft click", 0.05f);

    TapHandler* tapHandler = nullptr;
    engine::Object* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
    engine::Object* overlayObject = nullptr;
    engine::SpriteRenderer* overlay = nullptr;
    FadeIn* fin = nullptr;
    FadeOut* fout = nullptr;
    engine::Object* playerObject = nullptr;
    RecordingPlayer* player = nullptr;
    Parallax* follower = nullptr;
    Prefabs* prefabs = nullptr;
    Jukebox* jukebox = nullptr;
    AchievementHelper* achievements = nullptr;
    engine::Object* gameObject = nullptr;
    Game* game = nullptr;
    engine::Object* worldMap = nullptr;
    engine::Text* cutsceneText = nullptr;
    Runner* runner = nullptr;

private:
    int lastFinger_ = 0;
};

}  // namespace shelltest
