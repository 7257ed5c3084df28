#pragma once
// The scene utility: moves the player between places behind a fade to black, types cutscene
// texts, runs actions later (in game time or frames), flashes and shakes the screen, and shows and
// hides the game UI and the on-screen controls.
//
// One per scene, reached through Game::instance. Its scene references are set by the scene
// builder; the camera cache (main camera, its follower and the faders of its black overlay) is
// filled on first use. Every routine here runs on the Game object and waits in game time, so it
// stops when Game goes away and stands still at time scale 0. Main thread only, except that the
// analytics readiness flag may be written from anywhere.
//
// The camera overlay must carry one FadeIn and one FadeOut on the same full-screen black sprite,
// both with DestroyOnFinish off; the flash block carries its own pair on its own object.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Color32.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "shell/FadeIn.h"
#include "shell/FadeOut.h"
#include "shell/Parallax.h"
#include "shell/Shake.h"
#include "kit/TypewriterText.h"

class Game : public engine::Singleton<Game> {
public:
    // The developer's account id: the chat shows this player in the administrators' colour and the
    // other-player preview shows the developer character for him.
    static inline const std::string VENNICK_PLAYER_ID = "5EED0D0E00000001";
    // Sender id of the chat's system messages.
    static inline const std::string SYSTEM_PLAYER_ID = "SYSTEM";

    // Seconds an asynchronous scene change waits for its work, once faded to black, before it gives
    // up (real time, not counted while the time scale is 0).
    static constexpr double ASYNC_SCENE_CHANGE_TIME_LIMIT = 30;
    // Seconds of the fade and the pauses of a scene change beyond the faders' own time.
    static constexpr float FADE_MARGIN = 0.1f;
    static constexpr float SCENE_CHANGE_PAUSE = 0.2f;
    // Overlay opacity that marks a finished fade to black (real fades stay within 0..1).
    static constexpr float FADED_OUT_OPACITY = 100;

    // --- Scene references, set by the scene builder.
    engine::Ref<engine::Object> flashBlock;
    engine::Ref<engine::Object> statsPanel;
    engine::Ref<engine::Object> mainUICanvas;
    // The fighter's gauges, drawn in the world beside the camera: part of the main HUD, hidden and
    // shown with it.
    engine::Ref<engine::Object> fighterGauges;
    engine::Ref<engine::Object> adButtonCanvas;
    engine::Ref<engine::Object> socialButton;
    engine::Ref<engine::Object> controllerDpad;
    engine::Ref<engine::Object> controllerMenuButton;
    engine::Ref<engine::Object> controllerButtons;
    engine::Ref<engine::Text> cutsceneText;
    engine::Ref<engine::Object> worldMap;
    // Where the player comes back from the world map: the combat screen's gym spawn point (the
    // scene sets both to the same object).
    engine::Ref<engine::Object> gymSpawnPoint;
    // Raised whenever the world map opens (the achievements count it).
    static inline engine::Event<> onWorldMapOpened;
    // The arrows that point the player to a stage's left and right exits.
    engine::Ref<engine::Object> goLeftExitArrow;
    engine::Ref<engine::Object> goRightExitArrow;
    engine::AudioClipPtr clickButtonSound;

    // --- Camera cache, filled by InitCameraStuff.
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<Parallax> cameraParallax;
    engine::Ref<FadeIn> fin;
    engine::Ref<FadeOut> fout;
    engine::Ref<Shake> screenshake;

    // Set in every frame with a tap; only the cutscene text clears it.
    bool hasTappedToSkipCutsceneText = false;
    // Set once when the analytics service is ready. Shared, so an answer that comes late never
    // writes into a Game that is gone.
    std::shared_ptr<std::atomic<bool>> analyticsInitialised = std::make_shared<std::atomic<bool>>(false);

    // ===== Camera ===============================================================================
    // Fills the camera cache while the fade-in fader is not yet known: the main camera, the first
    // FadeIn and FadeOut on it or its children, and its own follower. Every camera operation runs it.
    void InitCameraStuff();
    engine::Camera* GetMainCamera();
    Parallax* GetParallax();
    // The camera follows the player (or stops following him).
    void EnableParallax();
    void DisableParallax();
    // The world point of the view's left (right) edge at mid height, at the near clip plane.
    // The origin when there is no main camera.
    engine::Vec3 GetLeftEdgeWorldPoint();
    engine::Vec3 GetRightEdgeWorldPoint();

    // ===== Camera fades =========================================================================
    // Each returns a running routine the caller may wait on. A fade started while the same fade
    // runs starts no second fade: the routine returned ends when the running one ends. A fade
    // started while the opposite one runs stops that one.
    engine::RoutineHandle FadeCameraOut();
    engine::RoutineHandle FadeCameraIn();
    void FadeCameraOutInstantly();
    void FadeCameraInInstantly();
    // The overlay is visible: during a fade and while the screen is black.
    bool IsFadingInOrOut();
    // Only after a completed fade to black (or FadeCameraOutInstantly).
    bool IsFadedOut();

    // ===== Scene changes ========================================================================
    // Pause the player (with pausePlayer), fade to black, 0.2 s, put the player at moveTo facing
    // right, with enableParallax put the camera back on him, 0.2 s, invoke e, wait
    // pauseTimeBeforeFadingBackIn if positive, fade back in, unpause. Returns the running routine.
    engine::RoutineHandle DoSceneChange(engine::Vec3 moveTo);
    engine::RoutineHandle DoSceneChange(engine::Vec3 moveTo, engine::Event<> e);
    engine::RoutineHandle DoSceneChange(engine::Vec3 moveTo, engine::Event<> e, bool pausePlayer, bool enableParallax,
                                        float pauseTimeBeforeFadingBackIn);

    // Asynchronous work given a completion callback to call once it is done, on success and on
    // failure alike (on the main thread).
    using AsyncEvent = std::function<void(std::function<void()> onComplete)>;
    // The same, as a routine takes it.
    using RoutineAsyncEvent = engine::Callback<void(std::function<void()> onComplete)>;
    // A scene change that starts asyncEvent at once (so the work runs during the fade to black)
    // and stays black until the work is complete, then invokes doBeforeFadingIn and fades back in.
    // When the work is not complete ASYNC_SCENE_CHANGE_TIME_LIMIT seconds after the screen went
    // black (real time, not counted while the time scale is 0), the change gives up: it logs an error, invokes onTimeout instead of doBeforeFadingIn
    // (still behind the black) and fades back in; a completion after that changes nothing. Without
    // an asyncEvent it is a plain scene change with doBeforeFadingIn as its event.
    engine::RoutineHandle DoSceneChangeWithAsyncEvent(engine::Vec3 moveTo, std::function<void()> doBeforeFadingIn,
                                                      AsyncEvent asyncEvent, std::function<void()> onTimeout = {});
    // The routine behind it, unstarted, for callers that want other flags. It may run on any
    // component; it ends early if Game goes away.
    engine::Routine DoSceneChangeWithAsyncEventRoutine(engine::Vec3 moveTo, engine::Callback<void()> doBeforeFadingIn,
                                                       RoutineAsyncEvent asyncEvent, bool pausePlayer, bool enableParallax,
                                                       float pauseTimeBeforeFadingBackIn,
                                                       engine::Callback<void()> onTimeout = {});

    // ===== World map ============================================================================
    void GoToWorldMap();
    void CloseWorldMap();
    void CloseWorldMapAndReturnToHall();

    // ===== UI and controls (whole objects shown and hidden) =====================================
    void ShowUI();
    // Also releases every held on-screen button, so none stays down once its canvas is gone.
    void HideUI();
    // The HUD's canvas shows (false without one).
    bool IsUIShown() const;
    void ShowAdButtons();
    void HideAdButtons();
    // Unless a screen over the game keeps them hidden (onShowControlsAsked).
    void ShowControls();
    // Also releases every held on-screen button.
    void HideControls();
    // Asked on each ShowControls: a screen over the game that hid the controls (the world chat
    // while it is open) listens and sets the flag to keep them hidden until it closes.
    static inline engine::Event<bool&> onShowControlsAsked;

    // ===== Cutscene text and waits ==============================================================
    // Unstarted routines: the caller runs them inside its own routine and waits for them.
    // The full-screen cutscene text. "{name}" becomes the player's name (escaped, so it cannot
    // open markup). With withSlowTyping the message is typed letter by letter, its parts split at
    // "{pause}" with a short wait between them; else it is shown whole and, with fadeIn, faded in
    // over 1 s. Then it stays pauseAfterText seconds (doubled by a tap during the fade-in) unless
    // the player taps impatiently, and, with fadeOut, fades out over 1 s before it is hidden.
    // Only one cutscene text at a time.
    engine::Routine DoShowCutsceneText(std::string message, bool withSlowTyping);
    engine::Routine DoShowCutsceneText(std::string message, bool withSlowTyping, float pauseAfterText, bool fadeOut,
                                       bool fadeIn);
    // Waits waitTime seconds of game time, or until more than impatientTapsRequired taps came.
    static engine::Routine WaitUnlessTappingImpatiently(float waitTime, int impatientTapsRequired);

    // Invokes fn once after waitTime seconds of game time. Without a Game nothing is ever invoked
    // (an error is logged) and the handle is empty. fn must hold Refs, not bare pointers.
    static engine::RoutineHandle WaitAnd(float waitTime, std::function<void()> fn);
    // Stops a routine from WaitAnd: its fn is never invoked.
    static void StopWaitAnd(engine::RoutineHandle& handle);
    // Invokes then once after that many frames; with 0 or fewer at once, inside the call (the
    // handle is then empty).
    static engine::RoutineHandle WaitForFrames(int frames, std::function<void()> then);

    // True when a uniform draw from 0 to 100 (both included) is at most percent.
    static bool Chance(float percent);

    // ===== Screen effects =======================================================================
    // Flashes the screen in the colour (its alpha is not used): fade in over startFadeTime,
    // out over endFadeTime. A new flash stops one still running and starts from alpha 0.
    void FlashScreen(engine::Color32 color, float startFadeTime, float endFadeTime);
    // Shakes the camera through its Shake component.
    void Screenshake(float duration, float magnitude);
    // Stops a running shake (the camera goes back where it was) and switches the shake off.
    void StopScreenshake();

    // ===== Small utilities ======================================================================
    // The standard UI click, through the player at volume 0.55. Nothing without Game or player.
    static void PlayButtonClickSound();
    // Destroys every child of t and detaches it at once, so t has no children from now on.
    static void DestroyChildren(engine::Transform& t);
    bool IsAnalyticsReady() const { return analyticsInitialised->load(); }

    void Start() override;
    void Update() override;
    void ListSlots(engine::SlotList& slots) const override;

private:
    // The camera fade to black (toBlack) or back, as the public fades describe.
    engine::RoutineHandle StartCameraFade(bool toBlack);
    static engine::Routine CameraFadeRoutine(engine::Ref<Game> self, bool toBlack);
    static engine::Routine WaitForRoutineEnd(engine::Ref<Game> self, bool toBlack);
    engine::RoutineHandle& CameraFadeHandle(bool toBlack);
    Fader* CameraFader(bool toBlack) const;
    static engine::Routine SceneChangeRoutine(engine::Ref<Game> self, engine::Vec3 moveTo, engine::Event<> e,
                                              bool pausePlayer, bool enableParallax, float pauseTimeBeforeFadingBackIn);
    static engine::Routine FadeOutHalf(engine::Ref<Game> self, engine::Vec3 moveTo, bool pausePlayer,
                                       bool enableParallax);
    static engine::Routine FadeInHalf(engine::Ref<Game> self, float pauseTimeBeforeFadingBackIn, bool pausePlayer);
    static engine::Routine AsyncSceneChangeRoutine(engine::Ref<Game> self, engine::Vec3 moveTo,
                                                   engine::Callback<void()> doBeforeFadingIn, RoutineAsyncEvent asyncEvent,
                                                   bool pausePlayer, bool enableParallax,
                                                   float pauseTimeBeforeFadingBackIn, engine::Callback<void()> onTimeout);
    static engine::Routine CutsceneTextRoutine(engine::Ref<Game> self, std::string message, bool withSlowTyping,
                                               float pauseAfterText, bool fadeOut, bool fadeIn);
    static engine::Routine TypePart(engine::Ref<Game> self, TypewriterText& typer, std::string part);
    static engine::Routine WaitAndRoutine(float waitTime, engine::Callback<void()> fn);
    static engine::Routine WaitForFramesRoutine(int frames, engine::Callback<void()> then);
    static engine::Routine FlashRoutine(engine::Ref<Game> self, engine::Color32 color, float startFadeTime,
                                        float endFadeTime);
    static void PlaySoftClick();
    static void SetActive(const engine::Ref<engine::Object>& object, bool active);
    static void ReleaseAllButtons();
    void StartAnalyticsCheck();

    engine::RoutineHandle fadeInRoutine_;
    engine::RoutineHandle fadeOutRoutine_;
    engine::RoutineHandle flashRoutine_;
    bool reportedMissingOverlay_ = false;
};
