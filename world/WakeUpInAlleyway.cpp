/*
 * Plays the alleyway opening as one long routine and handles a death during it. Start puts the
 * player in the lying pose and starts WakeUpScript, which awaits each pause, line and fight in
 * turn, while the credits slide on a separate routine that a newer credit replaces. After a death,
 * ContinueAfterPlayerDeath runs a sequence that holds its own references, since advancing the
 * stage can take this component away. The player, the combat screen and the game are looked up
 * again after waits, because they can go in the meantime.
 */
#include "world/WakeUpInAlleyway.h"

#include <algorithm>
#include <memory>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/AlertMessage.h"
#include "kit/Lang.h"
#include "records/PlayerFlags.h"
#include "shell/Game.h"
#include "shell/Speak.h"
#include "statemachine/ControlledPlayer.h"
#include "training/GymSensei.h"
#include "world/StoryResume.h"
#include "world/StoryWaits.h"

namespace {

CombatScreen* Combat() { return CombatScreen::instance; }

std::string IntroText(const std::string& key) { return Lang::GetInstance().GetString(Lang::File::INTRO, key); }

// Turns relative to the present angle, so turning by -90 and later by 90 ends where it began.
void Turn(engine::Transform& t, float angle) { t.SetLocalRotation(t.localRotation() + angle); }

}  // namespace

// ===== Start ======================================================================================

void WakeUpInAlleyway::Start() {
    engine::Log::Info("WakeUpInAlleyway Start");
    CombatScreen* combat = Combat();
    // This check comes before anything is changed, so a copy on another stage leaves the player,
    // the UI and instance untouched.
    if (!combat || !combat->IsStage(CombatZone::MASH_CITY, Player::ALLEYWAY_AREA, 0)) {
        scene().Destroy(&object());
        return;
    }
    instance = this;
    Game* game = Game::instance;
    if (game) {
        if (Parallax* follower = game->GetParallax()) {
            parallax = follower;
            // The follower is put in place once before parallax is switched off; WakeUpScript
            // switches it on again when the player gets control.
            follower->Reset();
            follower->UpdatePosition();
        }
        game->DisableParallax();
    }
    if (Player* player = Player::instance) {
        // Without its state machine the player holds the scripted poses; WakeUpScript creates a
        // new one when the scene hands over control.
        if (auto* controlled = dynamic_cast<ControlledPlayer*>(player)) controlled->fsm.reset();
        // WakeUpScript later undoes this drop and turn with the same constants, so both places
        // must change together.
        player->transform().Translate({0, -LYING_DROP, 0});
        RotatePlayer(LYING_TURN);
        player->Play("Lying_Down");
    }
    if (game) game->HideUI();
    StartRoutine(WakeUpScript());
}

// Copies only the scene values. The follower, the running credit and the record of what happened
// belong to one stage, and the copy's own Start finds the follower.
engine::Component* WakeUpInAlleyway::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<WakeUpInAlleyway>();
    copy->creditsText = creditsText;
    copy->logo = logo;
    copy->logoAppearAudio = logoAppearAudio;
    copy->pukeSystemPrefab = pukeSystemPrefab;
    copy->pukeSprite = pukeSprite;
    copy->pukeSound = pukeSound;
    return copy;
}

void WakeUpInAlleyway::OnDestroy() {
    // A newer copy may already have registered itself, and the old one's end must not clear that.
    if (instance == this) instance = nullptr;
}

// ===== The wake-up script =========================================================================

engine::Routine WakeUpInAlleyway::WakeUpScript() {
    const engine::Ref<WakeUpInAlleyway> self(this);
    if (Game::instance) co_await Game::instance->FadeCameraIn();
    co_await engine::Seconds(2);
    ShowCreditsText(0);
    co_await engine::Seconds(3.2);
    if (!Player::instance) co_return;
    // The bubble runs this later, from inside the speech, so it holds a reference that can turn
    // empty instead of a bare this.
    const std::function<void()> vomit = [self] {
        if (self) self->Vomit();
    };
    // The player is not walking yet, so the bubble is attached to him and does not use the
    // parallax kind.
    co_await DoSpeak(*Player::instance, "ALLEYWAY_PLAYER_0", true, false, "vomit", vomit);
    co_await engine::Seconds(1.5);
    if (!Player::instance) co_return;
    // Reverses the drop and turn made in Start, before the upright animation plays.
    Player::instance->transform().Translate({0, LYING_DROP, 0});
    RotatePlayer(-LYING_TURN);
    Player::instance->Play("Cry");
    co_await engine::Seconds(0.7);
    if (!Player::instance) co_return;
    co_await DoSpeak(*Player::instance, "ALLEYWAY_PLAYER_1", true, false);
    co_await engine::Seconds(0.5);
    if (!Player::instance) co_return;
    Player::instance->Play("Exhausted");
    Player::instance->OpenMouth();
    co_await engine::Seconds(0.5);
    if (!Player::instance) co_return;
    co_await DoSpeak(*Player::instance, "ALLEYWAY_PLAYER_2", true, false);
    co_await engine::Seconds(0.6);
    if (!Player::instance) co_return;

    // There is no wait from here to the enemy's move, so one lookup of the player serves the whole
    // handover.
    Player* player = Player::instance;
    player->CloseMouth();
    if (Game::instance) Game::instance->EnableParallax();
    player->Unpause();
    player->CreateCombatStateMachine();
    if (Game::instance) {
        Game::instance->ShowUI();
        Game::instance->ShowControls();
    }
    MoveEnemyBack(ENEMY_AWAY);
    // Both conditions must hold: a player who covers the 50 units in 3 seconds still waits another
    // 2.5.
    co_await storywaits::WaitForPlayerToGoRightAndMinimumTime(WAKE_WALK, WAKE_WALK_TIME);
    ShowCreditsText(1);
    co_await engine::Seconds(3.2);
    MoveEnemyOffScreen();
    // Each call first waits for a kill, so these six calls pace credits 2 to 7 by the fights. An
    // empty key means a longer walk in place of a line.
    co_await DoFightCreditsDialogue(2, "ALLEYWAY_PLAYER_3");
    co_await DoFightCreditsDialogue(3, "ALLEYWAY_PLAYER_4");
    co_await DoFightCreditsDialogue(4, "");
    co_await DoFightCreditsDialogue(5, "ALLEYWAY_PLAYER_5");
    co_await DoFightCreditsDialogue(6, "");
    co_await DoFightCreditsDialogue(7, "");
}

// ===== Credits ====================================================================================

void WakeUpInAlleyway::ShowCreditsText(int key) {
    // A new credit cuts the running one short; the new one starts at its start.
    StopRoutine(creditsRoutine_);
    // The handle is kept so that the next credit can stop this one in the middle of its slide.
    creditsRoutine_ = StartRoutine(Credits(engine::Ref<WakeUpInAlleyway>(this), key));
}

// Shows one credit for about 6 seconds, 2.5 still and 3.5 sliding left, then empties the text.
engine::Routine WakeUpInAlleyway::Credits(engine::Ref<WakeUpInAlleyway> self, int n) {
    engine::Text* text = self->creditsText.get();
    if (!text) co_return;
    // The place helper uses the bare pointer, so this reference is tested after each wait before
    // the text is touched again.
    const engine::Ref<engine::Text> shown(text);
    engine::Log::Info("WakeUpInAlleyway: Credit " + std::to_string(n));
    text->text = IntroText("CREDITS_" + std::to_string(n));
    // On the UI the text's place is its rectangle's.
    auto place = [text](float x) {
        if (auto* rect = text->object().GetComponent<engine::UIRect>()) {
            rect->anchoredPosition.x = x;
            return;
        }
        const engine::Vec3 at = text->transform().localPosition();
        text->transform().SetLocalPosition({x, at.y, 0});
    };
    place(CREDIT_START_X);
    co_await engine::Seconds(CREDIT_HOLD);
    if (!shown) co_return;
    float elapsed = 0;
    while (elapsed < CREDIT_SLIDE) {
        elapsed += engine::Time::deltaTime();
        const float t = elapsed / CREDIT_SLIDE;
        // An ease with no speed at either end: halfway, t = 0.5 gives 0.125 * (0.5 * (3 - 15) +
        // 10) = 0.5, which puts x at -101.15. The last frame can carry t past 1, and the clamp
        // keeps the text from overshooting.
        const float s = std::clamp(t * t * t * (t * (6 * t - 15) + 10), 0.0f, 1.0f);
        place(CREDIT_START_X + (CREDIT_END_X - CREDIT_START_X) * s);
        co_await engine::NextFrame{};
        if (!shown) co_return;
    }
    place(CREDIT_END_X);
    text->text.clear();
    // The finished routine is forgotten, so the next ShowCreditsText has nothing to stop.
    self->creditsRoutine_ = {};
}

// ===== Speech =====================================================================================

engine::Routine WakeUpInAlleyway::DoSpeak(Character& c, std::string key, bool dieAfter, bool useParallax,
                                          std::string triggerWord, engine::Callback<void()> triggerAction) {
    Speak* bubble = nullptr;
    if (useParallax) {
        // Detached, following the speaker sideways at a fixed height.
        bubble = Speak::Instantiate(c);
    } else {
        bubble = Speak::Instantiate();
        if (bubble) {
            // The parent is set first, so that the offset below is measured from the speaker.
            bubble->transform().SetParent(&c.transform(), false);
            bubble->transform().SetLocalPosition(Speak::SPEAKER_OFFSET);
            bubble->SetSource(&c);
        }
    }
    // Without a bubble the line is skipped along with its trigger action, and the caller's script
    // goes on.
    if (!bubble) co_return;
    // The trigger has to be in place before the typing starts below, or its word could pass
    // unnoticed.
    bubble->triggerWord = std::move(triggerWord);
    bubble->triggerAction = std::move(triggerAction);
    const auto voice = Player::instance ? Player::instance->voiceType : c.voiceType;
    co_await bubble->DoSpeak(IntroText(key), dieAfter, voice);
}

void WakeUpInAlleyway::Vomit() {
    Player* player = Player::instance;
    if (!player) return;
    vomited = true;
    player->OpenMouth();
    const engine::Vec3 at = player->transform().position() + PUKE_OFFSET;
    if (pukeSystemPrefab) {
        if (engine::Object* effect = pukeSystemPrefab(scene(), nullptr)) {
            effect->transform().SetPosition(at);
            effect->transform().SetRotation(0);
            // The effect may vanish with its scene before the timer fires, so the timer checks a
            // reference rather than keeping the pointer.
            engine::Ref<engine::Object> gone(effect);
            Game::WaitAnd(PUKE_LIFE, [gone] {
                if (gone) gone->scene().Destroy(gone.get());
            });
        }
    }
    // The puddle stays with the scenery.
    engine::Object* puddle = scene().CreateObject("Puddle", &transform());
    puddle->transform().SetPosition(at);
    puddle->AddComponent<engine::SpriteRenderer>()->sprite = pukeSprite;
    if (pukeSound) player->PlaySound(pukeSound, PUKE_VOLUME, 1);
    player->CloseMouth();
}

// ===== The script's steps =========================================================================

void WakeUpInAlleyway::MoveEnemyBack(float distance) {
    Enemy* enemy = Combat() ? Combat()->GetCurrentEnemy() : nullptr;
    if (!enemy) {
        engine::Log::Info("WakeUpInAlleyway: No current enemy to move back");
        return;
    }
    // This is a shift from where the enemy stands, while MoveEnemyOffScreen sets an absolute x;
    // that is how it brings him back whatever the earlier shift was.
    enemy->transform().Translate({distance, 0, 0});
}

void WakeUpInAlleyway::MoveEnemyOffScreen() {
    Enemy* enemy = Combat() ? Combat()->GetCurrentEnemy() : nullptr;
    if (!enemy || !Game::instance) {
        engine::Log::Info("WakeUpInAlleyway: No current enemy to bring in");
        return;
    }
    const engine::Vec3 at = enemy->transform().position();
    // Only x changes, so the enemy keeps his height and depth.
    enemy->transform().SetPosition({Game::instance->GetRightEdgeWorldPoint().x + OFF_SCREEN_MARGIN, at.y, at.z});
}

void WakeUpInAlleyway::RotatePlayer(float angle) {
    Player* player = Player::instance;
    if (!player) return;
    // The parts are turned one by one, each only if present; the player's own transform keeps its
    // angle.
    if (player->hair) Turn(player->hair->transform(), angle);
    if (player->Sprite) Turn(player->Sprite->transform(), angle);
    if (player->undies) Turn(player->undies->transform(), angle);
}

engine::Routine WakeUpInAlleyway::WaitForEnemyDeath() {
    Enemy* current = Combat() ? Combat()->GetCurrentEnemy() : nullptr;
    if (!current) {
        engine::Log::Info("WakeUpInAlleyway: No current enemy to wait for");
        co_return;
    }
    const engine::Ref<Enemy> enemy(current);
    // The pointer refers to the local reference, which lives in this routine's frame for as long
    // as the wait. An enemy that has been removed counts as dead, and that test comes first so
    // that a missing one is not read.
    co_await engine::Until([e = &enemy] { return !*e || (*e)->isDead; });
}

// One beat of the script, from a kill to the next enemy's approach. He is kept far off during the
// walk and the line, so the next fight cannot begin before the line is over.
engine::Routine WakeUpInAlleyway::DoFightCreditsDialogue(int creditIndex, std::string dialogueKey) {
    co_await WaitForEnemyDeath();
    ShowCreditsText(creditIndex);
    // By the next frame the combat screen has made the next enemy its current one.
    co_await engine::NextFrame{};
    MoveEnemyBack(ENEMY_AWAY);
    co_await storywaits::WaitForPlayerToGoRightAndMinimumTime(KILL_WALK, KILL_WALK_TIME);
    if (!dialogueKey.empty() && Player::instance) {
        co_await DoSpeak(*Player::instance, dialogueKey, true, true);
    } else {
        // This walk is added to the one above: a beat without a line takes 40 and then another 100
        // units.
        co_await storywaits::WaitForPlayerToGoRight(QUIET_WALK);
    }
    MoveEnemyOffScreen();
}

// ===== After a death ==============================================================================

engine::Routine WakeUpInAlleyway::ContinueAfterPlayerDeath() { return Continue(engine::Ref<WakeUpInAlleyway>(this)); }

// Static, and self is used only before the first wait; from then on the routine relies on its
// local references. It returns once the sound's time has passed and any resume has answered or
// timed out.
engine::Routine WakeUpInAlleyway::Continue(engine::Ref<WakeUpInAlleyway> self) {
    ++self->deathsContinued;
    // The stage may be replaced while this runs: what it shows is held on its own.
    const engine::Ref<engine::Object> logo = self->logo;
    const engine::Ref<engine::AudioSource> sound = self->logoAppearAudio;
    co_await engine::Seconds(LOGO_DELAY);
    if (logo) logo->SetActive(true);
    engine::Log::Info("Player killed in 1st alleyway stage; advancing stage.");
    if (Combat()) Combat()->AdvanceStage();
    if (sound && sound->clip) {
        // Plays only a cut from the clip, from 10.74 to about 15.04 seconds.
        sound->SetTime(LOGO_SOUND_START);
        sound->Play();
        Game::WaitAnd(LOGO_SOUND_LENGTH, [sound] {
            if (sound) sound->Stop();
        });
    }
    // Taken even when there is no sound, so the ending keeps the same length.
    const double soundStart = engine::Time::time();
    // The logo goes once the screen has gone dark behind it.
    if (logo) {
        // The logo's 6.5 seconds can outlast this routine, which may end 4.9 seconds after
        // soundStart, so a separate timer hides it.
        Game::WaitAnd(LOGO_SHOWN, [logo] {
            if (logo) logo->SetActive(false);
        });
    }
    Player* player = Player::instance;
    if (player && player->flags.count(PlayerFlag::INTRO_SWAP)) {
        // The reload is asked for only after the stage change has settled; a combat screen that is
        // gone also ends the wait.
        co_await engine::Until([] { return !Combat() || !Combat()->waitingToAdvance; });
        // The answer may come after the time limit, when this routine has ended. Sharing the flag
        // with the callback keeps it valid for such a late write.
        auto waiting = std::make_shared<bool>(true);
        const double asked = engine::Time::realtimeSinceStartup();
        auto finish = [waiting] { *waiting = false; };
        Resume(finish, 1);
        const bool* still = waiting.get();
        // Measured in real time, so the limit does not depend on how game time runs.
        co_await engine::Until([still, asked] {
            return !*still || engine::Time::realtimeSinceStartup() - asked >= RESUME_TIME_LIMIT;
        });
        if (*waiting) engine::Log::Error("WakeUpInAlleyway: The resume never answered; the ending goes on");
    }
    // Counted from soundStart, not from the resume's answer: a resume that ends 2 seconds in
    // leaves 2.9 to wait, and one that took longer than 4.9 adds no further wait.
    const double end = soundStart + LOGO_SOUND_LENGTH + AFTER_LOGO_SOUND;
    co_await engine::Until([end] { return engine::Time::time() >= end; });
}

// ===== Resume =====================================================================================

void WakeUpInAlleyway::ResumeGame(std::function<void()> onFinish, int attemptNumber) {
    Resume(std::move(onFinish), attemptNumber);
}

// The callbacks capture only onFinish and the attempt number, not the component, so an answer
// still works after the alleyway has gone. When nothing can resume, onFinish is not called, and
// Continue then goes on through its time limit.
void WakeUpInAlleyway::Resume(std::function<void()> onFinish, int attemptNumber) {
    StoryResume* resume = StoryResume::current;
    if (!resume) {
        engine::Log::Error("WakeUpInAlleyway: Nothing can resume the game");
        return;
    }
    resume->ResumeGame([onFinish] { ApplyResume(onFinish); },
                       [onFinish, attemptNumber] {
                           // A first failure retries at once and silently; a second shows the
                           // alert. Its button starts again at attempt 1, so each press allows two
                           // more tries.
                           if (attemptNumber == 1) {
                               Resume(onFinish, 2);
                               return;
                           }
                           if (!AlertMessage::instance) {
                               engine::Log::Error(std::string("WakeUpInAlleyway: No alert to show: ") + RESUME_ERROR);
                               return;
                           }
                           AlertMessage::instance->ShowMessage(RESUME_ERROR, RESUME_BUTTON,
                                                               [onFinish] { Resume(onFinish, 1); });
                       });
}

void WakeUpInAlleyway::ApplyResume(const std::function<void()>& onFinish) {
    // The check-in has put the server's record in place (the inventory with it); the fighter's
    // looks follow it here.
    if (GymSensei::instance) GymSensei::instance->UpdateState();
    if (Player* player = Player::instance) {
        // Pieces may have been left at an angle by the animation that was playing, so they are
        // straightened before the intended one starts.
        for (const engine::Ref<Equipment>& piece : player->equipped) {
            if (piece) piece->transform().SetLocalRotation(0);
        }
        player->Play(player->intendedAnimation);
        player->Flash(RESUME_FLASH);
        player->uncollectedGold = 0;
    }
    // Called last, so whoever waits finds the player's looks and gold already updated.
    if (onFinish) onFinish();
}
