// The dream's end: the wake-up the spheres pay for, the transformation, the white flash and fade,
// the front-facing head's flight, and the waking itself. Behind the white the dream's stage is
// finished on the server and a check-in brings the player's real state back; only then does the
// player wake in the stage the server names.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Color32.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "kit/Lang.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"
#include "shell/ScrollingRichText.h"
#include "shell/Speak.h"
#include "shell/TipCanvas.h"
#include "world/DreamLines.h"
#include "world/DreamSphere.h"
#include "world/SpaceDreamController.h"
#include "world/StoryResume.h"

namespace {

const engine::Vec3 TRANSFORM_LIFT{0, 9, 0};
constexpr float TRANSFORMED_POWER = 80000000;

using dreamlines::Intro;
using dreamlines::PlayerSound;

void ShakeScreen(float duration, float magnitude) {
    if (Game* game = Game::instance) game->Screenshake(duration, magnitude);
}

void StopShake() {
    if (Game* game = Game::instance) game->StopScreenshake();
}

// A bubble over the player typing the line as a routine of its own on the controller; it goes
// when done and has no voice blips. The trigger action, if any, fires at the word.
engine::RoutineHandle SpeakLine(SpaceDreamController& dream, const std::string& key, const std::string& triggerWord,
                                std::function<void()> triggerAction) {
    Player* p = Player::instance;
    Speak* bubble = p ? Speak::Instantiate(*p) : nullptr;
    if (!bubble) return {};
    bubble->triggerWord = triggerWord;
    bubble->triggerAction = std::move(triggerAction);
    return dream.StartRoutine(dreamlines::SpeakIntro(*bubble, key, true, VoiceManager::VoiceType::NONE));
}

}  // namespace

// ===== Fades ========================================================================================

engine::Color SpaceDreamController::FlashFadeColour(engine::Color from, engine::Color to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const engine::Color32 a = engine::Color32::FromColor(from);
    const engine::Color32 b = engine::Color32::FromColor(to);
    auto blend = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(static_cast<int>(x + (static_cast<float>(y) - x) * t));
    };
    return engine::Color32{blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b), blend(a.a, b.a)}.ToColor();
}

engine::Routine SpaceDreamController::DoFlashFade(float duration, engine::Color from, engine::Color to) {
    const engine::Object* white = finale_.pieces().whiteFlash.get();
    engine::Image* image = white ? white->GetComponent<engine::Image>() : nullptr;
    const engine::Ref<engine::Image> flash(image);
    if (!flash) co_return;
    float t = 0;
    flash->color = from;
    while (t < 1) {
        co_await engine::NextFrame();
        if (!flash) co_return;
        t += duration > 0 ? engine::Time::deltaTime() / duration : 1;
        flash->color = FlashFadeColour(from, to, t);
    }
    // A frame longer than the fade still ends it exactly on its colour.
    flash->color = to;
}

engine::Routine SpaceDreamController::DoWhiteFlash(engine::Callback<void()> peakAction) {
    if (scenery.staticAudio) scenery.staticAudio->object().SetActive(true);
    if (finale_.pieces().whiteFlash) finale_.pieces().whiteFlash->SetActive(true);
    co_await DoFlashFade(0.125f, {1, 1, 1, 0}, {1, 1, 1, 1});
    if (peakAction) peakAction();
    co_await DoFlashFade(0.125f, {1, 1, 1, 1}, {1, 1, 1, 0});
    if (finale_.pieces().whiteFlash) finale_.pieces().whiteFlash->SetActive(false);
    if (scenery.staticAudio) scenery.staticAudio->object().SetActive(false);
}

engine::Routine SpaceDreamController::SoarFakeQZBRAway() {
    PlayerSound(scenery.qzbrShockwaveSound, 0.8f, 1);
    const engine::Ref<engine::SpriteRenderer> head = lessons_.pieces().frontFacingQzbr;
    if (!head) co_return;
    if (finale_.pieces().qzbrSoarSprite) head->sprite = finale_.pieces().qzbrSoarSprite;
    const double end = engine::Time::time() + 3;
    while (engine::Time::time() < end) {
        co_await engine::NextFrame();
        if (!head) co_return;
        engine::Transform& t = head->transform();
        t.SetPosition(t.position() + engine::Vec3{-120 * engine::Time::deltaTime(), 0, 0});
    }
    scene().Destroy(&head->object());
}

// ===== The check-in =================================================================================

float SpaceDreamController::NextResumeRetryDelay(float lastDelay) {
    if (lastDelay <= 0) return FIRST_RESUME_RETRY_DELAY;
    return std::min(lastDelay * 2, MOST_RESUME_RETRY_DELAY);
}

void SpaceDreamController::ResumeGame(std::function<void()> onDone) { ResumeGame(std::move(onDone), 0); }

void SpaceDreamController::ResumeGame(std::function<void()> onDone, float lastDelay) {
    StoryResume* resume = StoryResume::current;
    const engine::Ref<SpaceDreamController> self(this);
    // A resume the game declines (another one runs, or the game cannot start one now) is a failure
    // like any other: the waking tries again later, waiting longer each time.
    auto retry = [self, onDone, lastDelay] {
        if (!self) return;
        const float delay = NextResumeRetryDelay(lastDelay);
        engine::Log::Info("SpaceDreamController: the check-in failed; trying again in " + std::to_string(delay) + " s");
        Game::WaitAnd(delay, [self, onDone, delay] {
            if (self) self->ResumeGame(onDone, delay);
        });
    };
    if (!resume) {
        retry();
        return;
    }
    resume->ResumeGame(
        [self, onDone] {
            if (self && onDone) onDone();
        },
        retry);
}

// ===== The transformation and the waking ============================================================

engine::Routine SpaceDreamController::DoTransformation() {
    const engine::Ref<SpaceDreamController> self(this);
    engine::Log::Info("SpaceDreamController: the transformation begins");

    // 1. Everything of the dream goes quiet; the player stands exhausted.
    shared.enableDreamUi = false;
    shared.enableStatsPanel = false;
    if (TapHandler* taps = TapHandler::instance) taps->ReleaseAllButtons();
    if (Game* game = Game::instance) game->HideControls();
    if (scenery.singSongAudio) scenery.singSongAudio->object().SetActive(false);
    DestroyAll<DreamSphere>();
    DestroyAll<Enemy>();
    if (Player* p = Player::instance) {
        p->DisableAura();
        p->FaceRight();
        p->CleanUpState();
        p->CreateCombatStateMachine();
        p->Pause();
        p->Play(Animation::EXHAUSTED);
        p->OpenMouth();
    }
    co_await engine::Seconds(2);

    // 2. The tip; the clock keeps running. (A game without the tip's panel goes on without it.)
    if (TipCanvas::instance && TipCanvas::instance->transformTip) {
        self->ShowTip(TipCanvas::instance->transformTip.get());
        co_await engine::Until([] { return !TipCanvas::instance || !TipCanvas::instance->IsActive(); });
    }
    co_await engine::Seconds(1);

    // 3. The first line, and the glow that grows under it.
    if (Player* p = Player::instance) {
        p->Play(Animation::DESTITUTE);
        p->CloseMouth();
    }
    PlayerSound(self->finale_.pieces().howCouldHeBurnThemAllSmallSound, 0.35f, 1.3f);
    const engine::RoutineHandle firstLine = SpeakLine(*self, "14_PLAYER", "", {});
    float brightness = 0;

    // 4. Four seconds to full white; the shake only in the second half.
    while (brightness < 1) {
        co_await engine::NextFrame();
        brightness += engine::Time::deltaTime() * 0.25f;
        if (brightness > 0.5f) ShakeScreen(1000, 0.45f);
        if (Player* p = Player::instance) p->SetWhiteOutlineBrightness(std::min(brightness, 1.0f));
    }
    co_await firstLine;

    // 5. The second line; the transformation waits for its word. A line that lacks the word (a
    // translation without it) lets the transformation go on once the line has ended.
    if (Jukebox* music = Jukebox::instance) music->Play(Jukebox::Song::TARGET_SIGHTED, false);
    auto ready = std::make_shared<bool>(false);
    PlayerSound(self->finale_.pieces().howCouldHeBurnThemAllBigSound, 0.35f, 1.3f);
    const engine::RoutineHandle secondLine = SpeakLine(*self, "15_PLAYER", "BURNED", [ready] { *ready = true; });
    while (!*ready && secondLine.IsRunning()) {
        co_await engine::NextFrame();
    }

    // 6 - 9. The back arch, the flashes, the shout, the flight pose.
    if (Player* p = Player::instance) {
        p->Play(Animation::BACKARCH);
        p->transform().SetPosition(p->transform().position() + TRANSFORM_LIFT);
        p->Flash(0.2f);
    }
    if (Game* game = Game::instance) game->DisableParallax();
    StopShake();
    ShakeScreen(1000, 0.9f);
    co_await engine::Seconds(1.5f);
    if (Player* p = Player::instance) p->Flash(0.1f);
    co_await engine::Seconds(1.5f);
    if (Player* p = Player::instance) {
        p->Flash(0.3f);
        if (p->haaaText) {
            p->haaaText->ScrollTextIn("HYAAAAAAA!!!", "#FFFB99", 44, 0.05f, true);
            p->haaaText->Shake(0.5f);
        }
        p->PlayVoiceSound(p->voice.hugeHa);
        p->SetTransformation(1, engine::Decimal(TRANSFORMED_POWER));
    }
    co_await engine::Seconds(1.5f);
    if (Player* p = Player::instance) p->Play(Animation::FLY);
    co_await engine::Seconds(0.5f);

    // 10. The screen turns white.
    if (self->finale_.pieces().whiteFlash) self->finale_.pieces().whiteFlash->SetActive(true);
    co_await self->DoFlashFade(2, {1, 1, 1, 0}, {1, 1, 1, 1});

    // 11. Behind the white: back to the plain body, and the dream's stage finished on the server.
    if (Player* p = Player::instance) {
        p->SetWhiteOutlineBrightness(0);
        p->RevertTransformations();
        p->transform().SetPosition(p->transform().position() - TRANSFORM_LIFT);
        p->Play(Animation::IDLE);
    }
    StopShake();
    engine::Log::Info("SpaceDreamController: waking up");
    if (CombatScreen::instance) {
        CombatScreen::instance->AdvanceStage();
        co_await engine::Until([] { return !CombatScreen::instance || !CombatScreen::instance->waitingToAdvance; });
    }

    // 12 - 13. The check-in, retried until it succeeds, with an alert every 7 s meanwhile.
    auto waiting = std::make_shared<bool>(true);
    self->shared.allowResumeGameOverridePlayerData = true;
    self->ResumeGame([waiting] { *waiting = false; });
    double waitStart = engine::Time::time();
    self->finale_.BeginCheckIn();
    while (*waiting) {
        co_await engine::NextFrame();
        if (!*waiting || engine::Time::time() - waitStart <= RESUME_ALERT_INTERVAL) continue;
        if (AlertMessage* alert = AlertMessage::instance) {
            // The waking's own alert still open gives way to the next one: the box holds one
            // message and queues one more, and an outage outlasts both.
            const bool ownOpen = alert->IsOpen() && alert->message &&
                                 (alert->message->text == RESUME_ALERT || alert->message->text == RESUME_ALERT_STRONG);
            if (ownOpen) alert->Close();
            alert->ShowMessage(self->finale_.resumeAlertsShown() < 4 ? RESUME_ALERT : RESUME_ALERT_STRONG);
        }
        // The open alert must not stop the clock the retries and the next alert run on.
        engine::Time::SetTimeScale(1);
        waitStart = engine::Time::time();
        self->finale_.CountResumeAlert();
    }
    engine::Log::Info("SpaceDreamController: the check-in brought the player back");

    // 14. The real player, at his own power.
    if (AlertMessage* alert = AlertMessage::instance; alert && alert->IsOpen()) alert->Close();
    if (Player* p = Player::instance) p->powerLevel = p->basePowerLevel;
    if (Game::instance) co_await Game::instance->FadeCameraOut();

    // 15. The music fades out.
    if (self->finale_.pieces().whiteFlash) self->finale_.pieces().whiteFlash->SetActive(false);
    const engine::Ref<engine::AudioSource> source(Jukebox::instance ? Jukebox::instance->source : nullptr);
    if (source) {
        const float volume = source->volume;
        while (source && source->volume > 0) {
            source->volume -= engine::Time::deltaTime() * 0.5f;
            co_await engine::NextFrame();
        }
        if (Jukebox::instance) Jukebox::instance->Stop();
        if (source) source->volume = volume;
    }

    // 16. "Wake up".
    if (Game::instance) {
        co_await Game::instance->DoShowCutsceneText(Intro("WAKE_UP"), true, 0.25f, false, true);
    }

    // 17. The stage the server named. Setting it up removes the dream and this controller with it,
    // so it runs once this routine has ended, off the controller.
    self->RestorePlayerCondition();
    self->shared.enableStatsPanel = true;
    if (Game* game = Game::instance; game && game->statsPanel) game->statsPanel->SetActive(true);
    if (Game::instance) {
        Game::WaitAnd(0, WakeInTheNextStage);
    } else {
        WakeInTheNextStage();
    }
}

void SpaceDreamController::WakeInTheNextStage() {
    CombatScreen* combat = CombatScreen::instance;
    if (Player* p = Player::instance; p && combat && combat->combatSpawnPoint) {
        p->transform().SetPosition(combat->combatSpawnPoint->transform().position());
    }
    if (combat) combat->SetUpStage();
    if (Game* game = Game::instance) game->FadeCameraIn();
}
