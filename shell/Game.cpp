/*
 * Provides what the rest of the shell shares: camera fades, scene changes, the world map, UI
 * visibility, delayed actions and screen effects. The camera's parts are looked up on first use by
 * InitCameraStuff and kept. A scene change is a chain of routines: FadeOutHalf pauses the player,
 * darkens the screen and moves him, the caller's action runs behind the black, and FadeInHalf
 * clears the screen and unpauses him. The two camera fade handles are the shared state that keeps
 * opposite fades from running together.
 */
#include "shell/Game.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Slots.h"
#include "shell/ShellPlayer.h"
#include "platform/Analytics.h"
#include "shell/CameraBoundaryPoint.h"
#include "kit/Jukebox.h"
#include "kit/TapHandler.h"

namespace {
constexpr int TARGET_FRAME_RATE = 60;
constexpr float CLICK_VOLUME = 0.55f;
const engine::Vec3 WORLD_MAP_CAMERA_POSITION{-1000, -1000, 0};
}  // namespace

void Game::Start() {
    // With vertical sync off, the frame target below sets the pace instead of the display's
    // refresh rate.
    engine::Display::SetVSyncCount(0);
    engine::Display::SetTargetFrameRate(TARGET_FRAME_RATE);
    StartAnalyticsCheck();
}

void Game::Update() {
    // Only ever raised here, so code that waits for a fresh tap has to clear the flag beforehand.
    if (TapHandler::IsAnyButtonPressed()) hasTappedToSkipCutsceneText = true;
}

void Game::StartAnalyticsCheck() {
    // The answer only logs, initialises the service and sets the shared flag: it may come late
    // and on another thread, and touches nothing of the scene.
    std::shared_ptr<std::atomic<bool>> flag = analyticsInitialised;
    // Catches a throw from the request itself, so that a failing service does not stop the game
    // from starting.
    try {
        platform::Analytics::CheckReadyAsync([flag](platform::Analytics::Status status) {
            if (status != platform::Analytics::Status::AVAILABLE) {
                engine::Log::Error("Game: Could not resolve all analytics dependencies: " +
                                   std::string(platform::Analytics::StatusName(status)));
                return;
            }
            platform::Analytics::Default();
            // Stored after the service is initialised, so a reader that sees true finds it ready
            // for use.
            flag->store(true);
        });
    } catch (const std::exception& e) {
        engine::Log::Error("Game: Asking the analytics service whether it is ready failed");
        engine::Log::Error(e.what());
    }
}

// ===== Camera ======================================================================================

void Game::InitCameraStuff() {
    // Holding fin means the lookup succeeded before. If that fader is destroyed the Ref turns
    // empty, and the next call searches the current main camera again.
    if (fin) return;
    mainCamera = engine::Camera::main();
    if (!mainCamera) return;
    engine::Object& camera = mainCamera->object();
    fin = camera.GetComponentInChildren<FadeIn>(true);
    fout = camera.GetComponentInChildren<FadeOut>(true);
    cameraParallax = camera.GetComponent<Parallax>();
    // While the overlay lacks its FadeIn the search repeats on each call, so this flag keeps the
    // error to a single log entry.
    if ((!fin || !fout) && !reportedMissingOverlay_) {
        reportedMissingOverlay_ = true;
        engine::Log::Error("Game: the main camera has no black overlay with a FadeIn and a FadeOut");
    }
}

engine::Camera* Game::GetMainCamera() {
    InitCameraStuff();
    // InitCameraStuff returns early while fin is held, so a camera that has gone in the meantime
    // is looked up again here.
    if (!mainCamera) mainCamera = engine::Camera::main();
    return mainCamera.get();
}

Parallax* Game::GetParallax() {
    InitCameraStuff();
    return cameraParallax.get();
}

void Game::EnableParallax() {
    if (Parallax* p = GetParallax()) p->SetEnabled(true);
}

void Game::DisableParallax() {
    if (Parallax* p = GetParallax()) p->SetEnabled(false);
}

engine::Vec3 Game::GetLeftEdgeWorldPoint() {
    engine::Camera* camera = GetMainCamera();
    if (!camera) return {};
    // Viewport x runs from 0 at the left to 1 at the right, so this is the middle of the left edge
    // at the near clip plane. Without a camera the caller gets a default point.
    return camera->ViewportToWorldPoint(engine::Vec3{0, 0.5f, camera->nearClipPlane});
}

engine::Vec3 Game::GetRightEdgeWorldPoint() {
    engine::Camera* camera = GetMainCamera();
    if (!camera) return {};
    return camera->ViewportToWorldPoint(engine::Vec3{1, 0.5f, camera->nearClipPlane});
}

// ===== Camera fades ================================================================================

engine::Routine Game::WaitForRoutineEnd(engine::Ref<Game> self, bool toBlack) {
    // Watches the shared handle, so the wait ends both when the fade completes and when an
    // opposite fade stops it and clears the handle.
    while (self && self->CameraFadeHandle(toBlack).IsRunning()) {
        co_await engine::NextFrame();
    }
}

engine::RoutineHandle Game::FadeCameraOut() { return StartCameraFade(true); }
engine::RoutineHandle Game::FadeCameraIn() { return StartCameraFade(false); }

engine::RoutineHandle& Game::CameraFadeHandle(bool toBlack) { return toBlack ? fadeOutRoutine_ : fadeInRoutine_; }

Fader* Game::CameraFader(bool toBlack) const {
    // The names run against the picture: FadeIn raises the alpha of the black overlay, so it is
    // the one that darkens the screen, and FadeOut is the one that clears it.
    return toBlack ? static_cast<Fader*>(fin.get()) : static_cast<Fader*>(fout.get());
}

engine::RoutineHandle Game::StartCameraFade(bool toBlack) {
    // A caller that asks for a fade already under way gets a waiting routine of its own. It can be
    // awaited like the fade, and stopping it leaves the fade running.
    if (CameraFadeHandle(toBlack).IsRunning()) return StartRoutine(WaitForRoutineEnd(this, toBlack));
    engine::RoutineHandle& opposite = CameraFadeHandle(!toBlack);
    if (opposite.IsRunning()) {
        // Both faders write the same overlay, so the opposite fade has to end before this one
        // starts. Clearing its handle also releases those waiting on it.
        StopRoutine(opposite);
        opposite = {};
    }
    CameraFadeHandle(toBlack) = StartRoutine(CameraFadeRoutine(this, toBlack));
    return CameraFadeHandle(toBlack);
}

engine::Routine Game::CameraFadeRoutine(engine::Ref<Game> self, bool toBlack) {
    self->InitCameraStuff();
    Fader* starting = self->CameraFader(toBlack);
    Fader* stopping = self->CameraFader(!toBlack);
    if (!starting || !stopping) {
        // Without the overlay the fade ends at once, so a scene change that awaits it still goes
        // on, just without the black.
        self->CameraFadeHandle(toBlack) = {};
        co_return;
    }
    stopping->SetEnabled(false);
    // Enabling runs Fader::OnEnable, which puts progress back to 0. From then on the fader changes
    // the alpha by itself, and this routine only waits.
    starting->SetEnabled(true);
    // The fader advances in whole frames and shows its end value one frame after progress reaches
    // 1, so the wait is a little longer than FadeTime.
    co_await engine::Seconds(starting->FadeTime + FADE_MARGIN);
    // Fetched again because the fader may have been destroyed during the wait.
    if (Fader* fader = self->CameraFader(toBlack)) {
        fader->SetEnabled(false);
        // Written after the fader is disabled, since its Update would otherwise put the alpha back
        // to 1. The value past 1 marks a completed fade for IsFadedOut.
        fader->SetAllOpacity(toBlack ? FADED_OUT_OPACITY : 0);
    }
    self->CameraFadeHandle(toBlack) = {};
}

void Game::FadeCameraOutInstantly() {
    InitCameraStuff();
    if (fin) fin->SetAllOpacity(FADED_OUT_OPACITY);
}

void Game::FadeCameraInInstantly() {
    InitCameraStuff();
    if (fout) fout->SetAllOpacity(0);
}

bool Game::IsFadingInOrOut() {
    InitCameraStuff();
    const auto* overlay = fin ? fin->GetComponent<engine::SpriteRenderer>() : nullptr;
    // Any visible black counts, a completed fade-out included. During a scene change this holds
    // from the first darkening until the overlay is clear again, which is what makes
    // Door::EnterDoor ignore further presses.
    return overlay && overlay->color.a > 0;
}

bool Game::IsFadedOut() {
    InitCameraStuff();
    const auto* overlay = fin ? fin->GetComponent<engine::SpriteRenderer>() : nullptr;
    // A fade in progress reaches an alpha of 1 at most, well short of the marker, so this turns
    // true only once the fade routine has finished or FadeCameraOutInstantly was called.
    return overlay && overlay->color.a >= FADED_OUT_OPACITY;
}

// ===== Scene changes ===============================================================================

engine::RoutineHandle Game::DoSceneChange(engine::Vec3 moveTo) { return DoSceneChange(moveTo, {}, true, true, 0); }

engine::RoutineHandle Game::DoSceneChange(engine::Vec3 moveTo, engine::Event<> e) {
    return DoSceneChange(moveTo, std::move(e), true, true, 0);
}

engine::RoutineHandle Game::DoSceneChange(engine::Vec3 moveTo, engine::Event<> e, bool pausePlayer,
                                          bool enableParallax, float pauseTimeBeforeFadingBackIn) {
    return StartRoutine(
        SceneChangeRoutine(this, moveTo, std::move(e), pausePlayer, enableParallax, pauseTimeBeforeFadingBackIn));
}

engine::Routine Game::FadeOutHalf(engine::Ref<Game> self, engine::Vec3 moveTo, bool pausePlayer,
                                  bool enableParallax) {
    // Paused before the fade starts, so the player cannot walk on while the screen darkens.
    if (pausePlayer && ShellPlayer::current) ShellPlayer::current->PausePlayer();
    co_await self->FadeCameraOut();
    co_await engine::Seconds(SCENE_CHANGE_PAUSE);
    // Read again after the waits, because the current player may have changed or gone. The move
    // happens only now, when the black hides the jump.
    if (ShellPlayer* player = ShellPlayer::current; player && player->PlayerComponent()) {
        player->PlayerComponent()->transform().SetPosition(moveTo);
        player->FacePlayerRight();
    }
    if (enableParallax) {
        CameraBoundaryPoint::CancelActiveBoundaryPoint();
        self->EnableParallax();
        // One step now, so the camera is on the player before the screen clears.
        if (Parallax* follower = self->GetParallax()) follower->DoUpdate();
    }
    co_await engine::Seconds(SCENE_CHANGE_PAUSE);
}

engine::Routine Game::FadeInHalf(engine::Ref<Game> self, float pauseTimeBeforeFadingBackIn, bool pausePlayer) {
    if (pauseTimeBeforeFadingBackIn > 0) co_await engine::Seconds(pauseTimeBeforeFadingBackIn);
    co_await self->FadeCameraIn();
    // Mirrors the pause in FadeOutHalf, so both halves have to be given the same pausePlayer.
    if (pausePlayer && ShellPlayer::current) ShellPlayer::current->UnpausePlayer();
}

engine::Routine Game::SceneChangeRoutine(engine::Ref<Game> self, engine::Vec3 moveTo, engine::Event<> e,
                                         bool pausePlayer, bool enableParallax, float pauseTimeBeforeFadingBackIn) {
    co_await FadeOutHalf(self, moveTo, pausePlayer, enableParallax);
    // Runs behind the black with the player already at moveTo. Invoke is not awaited, so a routine
    // started by an action runs on into the fade-in; work that must finish first belongs in
    // DoSceneChangeWithAsyncEvent.
    e.Invoke();
    co_await FadeInHalf(self, pauseTimeBeforeFadingBackIn, pausePlayer);
}

engine::RoutineHandle Game::DoSceneChangeWithAsyncEvent(engine::Vec3 moveTo, std::function<void()> doBeforeFadingIn,
                                                        AsyncEvent asyncEvent, std::function<void()> onTimeout) {
    return StartRoutine(DoSceneChangeWithAsyncEventRoutine(moveTo, std::move(doBeforeFadingIn), std::move(asyncEvent),
                                                           true, true, 0, std::move(onTimeout)));
}

engine::Routine Game::DoSceneChangeWithAsyncEventRoutine(engine::Vec3 moveTo, engine::Callback<void()> doBeforeFadingIn,
                                                         RoutineAsyncEvent asyncEvent, bool pausePlayer, bool enableParallax,
                                                         float pauseTimeBeforeFadingBackIn,
                                                         engine::Callback<void()> onTimeout) {
    // Returns the routine without starting it, so the caller can await it inside a routine of its
    // own or start it.
    return AsyncSceneChangeRoutine(this, moveTo, std::move(doBeforeFadingIn), std::move(asyncEvent), pausePlayer,
                                   enableParallax, pauseTimeBeforeFadingBackIn, std::move(onTimeout));
}

engine::Routine Game::AsyncSceneChangeRoutine(engine::Ref<Game> self, engine::Vec3 moveTo,
                                              engine::Callback<void()> doBeforeFadingIn, RoutineAsyncEvent asyncEvent,
                                              bool pausePlayer, bool enableParallax, float pauseTimeBeforeFadingBackIn,
                                              engine::Callback<void()> onTimeout) {
    // Shared, so a completion that comes after the routine has ended writes into nothing that died.
    // Without work there is nothing to wait for.
    auto ready = std::make_shared<bool>(!asyncEvent);
    // The work starts before the fade, so the time spent darkening is already used for it. If it
    // completes by then, the waiting loop below is skipped.
    if (asyncEvent) asyncEvent([ready] { *ready = true; });
    co_await FadeOutHalf(self, moveTo, pausePlayer, enableParallax);
    // The limit starts with the wait and counts real time only while the game clock runs: a fade
    // or a wait held behind an open alert is not the work being late.
    double waited = 0;
    bool timedOut = false;
    // Completion is tested before the limit, so work that finishes in the very frame the limit is
    // reached still counts as done.
    while (!*ready) {
        if (waited >= ASYNC_SCENE_CHANGE_TIME_LIMIT) {
            timedOut = true;
            break;
        }
        co_await engine::NextFrame();
        // A slowed game clock still adds full real seconds; only a stopped one holds the count.
        if (engine::Time::timeScale() > 0) waited += engine::Time::unscaledDeltaTime();
    }
    if (timedOut) {
        engine::Log::Error("Game: the work of a scene change did not complete within " +
                           std::to_string(static_cast<int>(ASYNC_SCENE_CHANGE_TIME_LIMIT)) +
                           " s; fading back in without it");
        // Either this or doBeforeFadingIn is chosen, never both. Work that completes after the
        // limit only sets the shared flag, and its doBeforeFadingIn is not run.
        if (onTimeout) onTimeout();
    } else if (doBeforeFadingIn) {
        doBeforeFadingIn();
    }
    // Reached on success and on timeout alike, so late work does not leave the player paused
    // behind the black.
    co_await FadeInHalf(self, pauseTimeBeforeFadingBackIn, pausePlayer);
}

// ===== World map ===================================================================================

void Game::GoToWorldMap() {
    if (Jukebox::instance) Jukebox::instance->Play(Jukebox::Song::ALLEYWAY_SADS, false);
    // Switched off before the camera is moved, since the parallax follows the player and would
    // take the camera back from the map.
    DisableParallax();
    if (engine::Camera* camera = GetMainCamera()) camera->transform().SetPosition(WORLD_MAP_CAMERA_POSITION);
    SetActive(worldMap, true);
    // Called last, when the map is active and the camera has been moved to it.
    onWorldMapOpened();
}

void Game::CloseWorldMap() {
    // The camera is not moved back here; the parallax, once enabled again, returns it to the
    // player.
    EnableParallax();
    SetActive(worldMap, false);
}

void Game::CloseWorldMapAndReturnToHall() {
    EnableParallax();
    SetActive(worldMap, false);
    PlayButtonClickSound();
    ShellPlayer* player = ShellPlayer::current;
    // The map is closed by this point, so without a player only his move and unpause are left out.
    if (!player || !player->PlayerComponent()) return;
    if (gymSpawnPoint) {
        player->PlayerComponent()->transform().SetPosition(gymSpawnPoint->transform().position());
    } else {
        engine::Log::Error("Game: no gym spawn point to return the player to");
    }
    // Done even when the spawn point is missing, so the player can move again wherever he stands.
    player->UnpausePlayer();
}

// ===== UI and controls =============================================================================

void Game::SetActive(const engine::Ref<engine::Object>& object, bool active) {
    // An empty slot is skipped, which lets a scene leave out any of these objects.
    if (object) object->SetActive(active);
}

void Game::ReleaseAllButtons() {
    if (TapHandler::instance) TapHandler::instance->ReleaseAllButtons();
}

void Game::ShowUI() {
    SetActive(mainUICanvas, true);
    SetActive(fighterGauges, true);
    // Brings the ad buttons back even after an earlier HideAdButtons.
    SetActive(adButtonCanvas, true);
}

void Game::HideUI() {
    SetActive(mainUICanvas, false);
    SetActive(fighterGauges, false);
    SetActive(adButtonCanvas, false);
    // Released once the controls are gone, so that a press held at that moment does not carry on.
    ReleaseAllButtons();
}

// The main canvas stands for the whole UI; the gauges and ad buttons can be switched separately
// and are not looked at.
bool Game::IsUIShown() const { return mainUICanvas && mainUICanvas->activeSelf(); }

void Game::ShowAdButtons() { SetActive(adButtonCanvas, true); }
void Game::HideAdButtons() { SetActive(adButtonCanvas, false); }

void Game::ShowControls() {
    bool keptHidden = false;
    // The flag is passed for listeners to change: one that sets it to true keeps the controls
    // hidden, and nothing below runs.
    onShowControlsAsked(keptHidden);
    if (keptHidden) return;
    for (const auto* o : {&adButtonCanvas, &socialButton, &controllerDpad, &controllerMenuButton, &controllerButtons}) {
        SetActive(*o, true);
    }
}

void Game::HideControls() {
    // The same five objects as in ShowControls, but without asking listeners. The main canvas and
    // the gauges are left alone.
    for (const auto* o : {&adButtonCanvas, &socialButton, &controllerDpad, &controllerMenuButton, &controllerButtons}) {
        SetActive(*o, false);
    }
    ReleaseAllButtons();
}

// ===== Waits and small utilities ===================================================================

engine::Routine Game::WaitAndRoutine(float waitTime, engine::Callback<void()> fn) {
    co_await engine::Seconds(waitTime);
    if (fn) fn();
}

engine::RoutineHandle Game::WaitAnd(float waitTime, std::function<void()> fn) {
    // The routine runs on the Game component, so callers without a component can use this static
    // method. Without a Game they get an empty handle and fn is dropped.
    if (!instance) {
        engine::Log::Error("Game: WaitAnd without a Game; the action will not run");
        return {};
    }
    return instance->StartRoutine(WaitAndRoutine(waitTime, std::move(fn)));
}

void Game::StopWaitAnd(engine::RoutineHandle& handle) {
    if (instance) {
        instance->StopRoutine(handle);
    } else {
        // Without a Game there is no owner to stop the routine through, so the handle stops it
        // directly.
        handle.Stop();
    }
}

engine::Routine Game::WaitForFramesRoutine(int frames, engine::Callback<void()> then) {
    co_await engine::Frames(frames);
    if (then) then();
}

engine::RoutineHandle Game::WaitForFrames(int frames, std::function<void()> then) {
    // Zero or fewer frames means now: the action runs before this call returns, even when there is
    // no Game.
    if (frames <= 0) {
        if (then) then();
        return {};
    }
    if (!instance) {
        engine::Log::Error("Game: WaitForFrames without a Game; the action will not run");
        return {};
    }
    return instance->StartRoutine(WaitForFramesRoutine(frames, std::move(then)));
}

// The roll lies between 0 and 100, so 25 succeeds about one time in four and 100 succeeds on every
// roll.
bool Game::Chance(float percent) { return engine::Random::Range(0.0f, 100.0f) <= percent; }

void Game::PlayButtonClickSound() {
    // The click is played through the player, so it stays silent while there is none.
    if (!instance || !ShellPlayer::current) return;
    ShellPlayer::current->PlayPlayerSound(instance->clickButtonSound, CLICK_VOLUME, 1);
}

void Game::DestroyChildren(engine::Transform& t) {
    // A copy of the list, because detaching a child in the loop changes the parent's own list.
    const std::vector<engine::Transform*> children = t.children();
    for (engine::Transform* child : children) {
        child->object().scene().Destroy(&child->object());
        // Detaching leaves t without children as soon as this returns, whenever the scene carries
        // out the destruction.
        child->SetParent(nullptr, true);
    }
}

// ===== Screen effects ==============================================================================

void Game::FlashScreen(engine::Color32 color, float startFadeTime, float endFadeTime) {
    // One block serves every flash, so a new flash cuts the running one short instead of sharing
    // the sprite with it.
    if (flashRoutine_.IsRunning()) StopRoutine(flashRoutine_);
    flashRoutine_ = StartRoutine(FlashRoutine(this, color, startFadeTime, endFadeTime));
}

engine::Routine Game::FlashRoutine(engine::Ref<Game> self, engine::Color32 color, float startFadeTime,
                                   float endFadeTime) {
    engine::Ref<engine::Object> block = self->flashBlock;
    auto* sprite = block ? block->GetComponent<engine::SpriteRenderer>() : nullptr;
    engine::Ref<FadeIn> fadeIn = block ? block->GetComponent<FadeIn>() : nullptr;
    engine::Ref<FadeOut> fadeOut = block ? block->GetComponent<FadeOut>() : nullptr;
    if (!sprite || !fadeIn || !fadeOut) {
        engine::Log::Error("Game: the flash block needs a sprite, a FadeIn and a FadeOut");
        co_return;
    }
    // Turns byte channels into fractions, so 255, 128, 0 becomes 1, about 0.5 and 0. Alpha starts
    // at 0 because the FadeIn raises it from there.
    sprite->color = engine::Color{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 0};
    // A flash cut short leaves its faders as they were; switch both off so this one starts clean.
    fadeOut->SetEnabled(false);
    fadeIn->SetEnabled(false);
    fadeIn->FadeTime = startFadeTime;
    // Going from off to on resets progress to 0 through OnEnable. Without that, the loop below
    // could see the finished progress of an earlier flash and end at once.
    fadeIn->SetEnabled(true);
    while (fadeIn && fadeIn->progress < 1) co_await engine::NextFrame();
    // The block may have been destroyed during the frames waited, so both faders are tested again.
    if (!fadeIn || !fadeOut) co_return;
    // Disabled before the other fader is enabled, or both would write the same alpha.
    fadeIn->SetEnabled(false);
    fadeOut->FadeTime = endFadeTime;
    fadeOut->SetEnabled(true);
    while (fadeOut && fadeOut->progress < 1) co_await engine::NextFrame();
    if (!fadeOut) co_return;
    // A fader shows the opacity for progress as it was before the frame's step. If the last step
    // went from 0.8 to 1, the alpha still stands at 0.2 when the loop ends, so it is cleared here.
    fadeOut->SetAllOpacity(0);
    fadeOut->SetEnabled(false);
}

void Game::Screenshake(float duration, float magnitude) {
    if (!screenshake) {
        if (engine::Camera* camera = GetMainCamera()) screenshake = camera->GetComponent<Shake>();
    }
    if (!screenshake) {
        engine::Log::Error("Game: the main camera has no Shake");
        return;
    }
    // Strength and length are set before the component is enabled, so the shake begins with the
    // new values.
    screenshake->shakeMagnitude = magnitude;
    screenshake->shakeDuration = duration;
    screenshake->SetEnabled(true);
}

void Game::StopScreenshake() {
    // Looked up here too, so a shake that was not started through Screenshake can also be stopped.
    if (!screenshake) {
        if (engine::Camera* camera = GetMainCamera()) screenshake = camera->GetComponent<Shake>();
    }
    if (!screenshake) return;
    if (screenshake->IsShaking()) screenshake->Stop();
    screenshake->SetEnabled(false);
}

void Game::ListSlots(engine::SlotList& slots) const {
    // Reports the scene-set references under their field names; a new one has to be added here to
    // be listed.
    slots.Owner("Game");
    slots.Add("flashBlock", flashBlock);
    slots.Add("statsPanel", statsPanel);
    slots.Add("mainUICanvas", mainUICanvas);
    slots.Add("fighterGauges", fighterGauges);
    slots.Add("adButtonCanvas", adButtonCanvas);
    slots.Add("socialButton", socialButton);
    slots.Add("controllerDpad", controllerDpad);
    slots.Add("controllerMenuButton", controllerMenuButton);
    slots.Add("controllerButtons", controllerButtons);
    slots.Add("cutsceneText", cutsceneText);
    slots.Add("worldMap", worldMap);
    slots.Add("gymSpawnPoint", gymSpawnPoint);
    slots.Add("goLeftExitArrow", goLeftExitArrow);
    slots.Add("goRightExitArrow", goRightExitArrow);
    slots.Add("clickButtonSound", clickButtonSound);
}
