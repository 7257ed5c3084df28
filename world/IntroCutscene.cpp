/*
 * Plays the opening fight as one long routine over a set of scripted actors. Start takes the
 * screen and camera over, parks the real player and starts Script, which gives the actors their
 * moves and then waits for a time, a spoken line, a position or a state. Update watches for the
 * skip gesture, which stops the routines and goes through DoSkipCutscene instead. Both ways meet
 * in DoEnding, which hands the camera and the real player back and raises onFinished last. Actors
 * can die or be missing at any point, so steps test their reference before using it.
 */
#include "world/IntroCutscene.h"

#include <algorithm>
#include <string>

#include "combat/CombatScreen.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Aura.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "kit/TapHandler.h"
#include "shell/CutsceneBars.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "world/DreamLines.h"

namespace {

using Move = Character::Move;
using VoiceKind = VoiceManager::VoiceType;

using dreamlines::Intro;

// A missing actor counts as standing at 0, so a wait that compares positions has to test for the
// missing actor itself.
float X(const engine::Ref<IntroCutsceneEntity>& c) { return c ? c->transform().position().x : 0; }

void Play(const engine::Ref<IntroCutsceneEntity>& c, const std::string& animation) {
    if (c) c->Play(animation);
}

}  // namespace

// ===== Set-up =====================================================================================

void IntroCutscene::Start() {
    // The order matters for the camera: the follower is fetched and kept before it is switched
    // off, and only then is the camera lowered. DoPlayerStartWalk switches the follower on again
    // once the hero has walked in.
    alreadyPressedSkip = false;
    transform().SetParent(nullptr, true);
    Game* game = Game::instance;
    if (game) {
        game->HideUI();
        if (Parallax* follower = game->GetParallax()) parallax = follower;
        game->DisableParallax();
        if (engine::Camera* camera = game->GetMainCamera()) camera->transform().Translate({0, -CAMERA_DROP, 0});
    }
    // Holds the follower's maintainY on for the whole cutscene; DoEnding sets it back to false.
    if (parallax) parallax->maintainY = true;
    if (CutsceneBars* bars = CutsceneBars::instance) {
        bars->ShowInstantly();
        bars->SetTopBarText(Intro("TAP_TO_SKIP"));
    }
    // The real player stays in the scene, paused at the origin, while the actor called player does
    // the fighting. DoEnding moves him to the spawn point but does not resume him.
    if (Player* real = Player::instance) {
        real->Pause();
        real->transform().SetPosition({0, 0, 0});
    }
    // With this flag false, the actor's FaceLeft and FaceRight each call the opposite base method.
    // The skills are added here because the script has him use waves, wave fists and a power-up
    // whatever the scene gave him.
    if (player) {
        player->invertLeftAndRight = false;
        for (Character::Skill skill : {Character::Skill::WAVE, Character::Skill::WAVE_FIST, Character::Skill::POWER_UP,
                                       Character::Skill::THOUSAND_FANG, Character::Skill::DASH}) {
            player->skills.insert(skill);
        }
    }
    StartRoutine(Script());
}

// ===== Skip =======================================================================================

void IntroCutscene::Update() {
    // Logs each row once, when it changes. This comes before the early return, so rows are still
    // logged after the ending has begun.
    if (row != loggedRow_) {
        loggedRow_ = row;
        engine::Log::Info("IntroCutscene: row " + std::to_string(row));
    }
    // Either flag blocks the gesture, so the skip routine cannot be started twice, nor can it cut
    // into an ending that is already running.
    if (alreadyPressedSkip || endingStarted) return;
    if (TapHandler::currentTouchStarts > 2 || engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) Skip();
}

// Everything running is stopped before the skip routine starts. The other way round,
// StopAllRoutines would stop the skip as well, as it belongs to this same component.
void IntroCutscene::Skip() {
    engine::Log::Info("Skipping intro cutscene.");
    alreadyPressedSkip = true;
    StopAllRoutines();
    StartRoutine(DoSkipCutscene());
}

// The fade is awaited first, so the actors vanish behind a dark screen. The follower is then moved
// off the hero's actor, which it may be tracking, before that actor is destroyed, and the boss is
// stopped so that his current state gets its CleanUp.
engine::Routine IntroCutscene::DoSkipCutscene() {
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    if (parallax) parallax->parallaxTarget = Player::instance ? &Player::instance->object() : nullptr;
    if (Game::instance) Game::instance->DisableParallax();
    if (boss) boss->Stop();
    for (engine::Ref<IntroCutsceneEntity>* actor : {&player, &enemy1, &enemy2, &enemy3, &enemy4, &enemy5, &boss}) {
        EnsureDead(actor->get(), true);
    }
    co_await DoEnding();
}

// The shared last part, awaited by Script in row 56 and by the skip. It sets endingStarted before
// its first wait, so a gesture made during the text is ignored. Listeners of onFinished can rely
// on the bars being hidden, the follower tracking the real player and, if there is a spawn point,
// the player standing on it.
engine::Routine IntroCutscene::DoEnding() {
    endingStarted = true;
    if (CutsceneBars::instance) CutsceneBars::instance->HideInstantly();
    if (Game::instance) co_await Game::instance->DoShowCutsceneText(Intro("OUTRO_TEXT_2"), false);
    co_await engine::Seconds(1);
    if (parallax) {
        parallax->parallaxTarget = Player::instance ? &Player::instance->object() : nullptr;
        parallax->maintainY = false;
    }
    if (Game::instance) Game::instance->EnableParallax();
    CombatScreen* combat = CombatScreen::instance;
    if (Player::instance && combat && combat->combatSpawnPoint) {
        Player::instance->transform().SetPosition(combat->combatSpawnPoint->transform().position());
    }
    engine::Log::Info("IntroCutscene: the ending is over");
    onFinished.Invoke();
}

// ===== Speech and finishing =======================================================================

engine::Routine IntroCutscene::DoSpeak(Character& c, std::string key, bool dieAfter, VoiceKind voice, bool useParallax) {
    Speak* bubble = nullptr;
    if (useParallax) {
        bubble = Speak::Instantiate(c);
    } else if ((bubble = Speak::Instantiate())) {
        bubble->transform().SetParent(&c.transform(), false);
        bubble->transform().SetLocalPosition(Speak::SPEAKER_OFFSET);
        bubble->SetSource(&c);
    }
    if (!bubble) co_return;
    co_await dreamlines::SpeakIntro(*bubble, key, dieAfter, voice);
}

void IntroCutscene::Say(IntroCutsceneEntity* c, const char* key, bool dieAfter) {
    if (c) StartRoutine(DoSpeak(*c, key, dieAfter, VoiceOf(c)));
}

// Compares identity, not type: the hero speaks with his own voice, the boss with the sensei's, and
// anyone else with the enemy voice. The actor must not be null, since null would match an empty
// player reference and then be read; callers test first.
VoiceKind IntroCutscene::VoiceOf(const IntroCutsceneEntity* c) const {
    if (c == player.get()) return c->voiceType;
    return c == boss.get() ? VoiceKind::SENSEI : VoiceKind::ENEMY;
}

// Can be called on an actor that may already have fallen in the fight: zero health ends it here,
// so nobody dies twice. The script uses the damage form, which runs the actor's death; the skip
// uses the outright form, which bypasses TakeAbsoluteDamage.
void IntroCutscene::EnsureDead(IntroCutsceneEntity* c, bool justOutrightDestroy) {
    if (!c || !c->object().activeInHierarchy() || c->health <= 0) return;
    if (justOutrightDestroy) {
        c->scene().Destroy(&c->object());
        return;
    }
    c->TakeAbsoluteDamage(nullptr, FINISHING_DAMAGE);
}

// ===== The script =================================================================================

engine::Routine IntroCutscene::DoPlayerStartWalk() {
    if (player) player->DoWalk(Move::FORWARD, true);
    co_await engine::Seconds(ENTRANCE_WALK);
    if (player) player->Stop();
    if (parallax && player) {
        parallax->parallaxTarget = &player->object();
        parallax->Reset(false);
    }
    if (Game::instance) Game::instance->EnableParallax();
}

// Each row acts, then waits; a line that is waited for is the row's own routine.
engine::Routine IntroCutscene::Script() {
    // Captured by the wait conditions below. Each of them also ends when the actor whose progress
    // it watches is gone, so a lost actor cannot hold the script up.
    IntroCutscene* self = this;

    row = 1;
    Play(boss, "Sitting_In_Throne");
    co_await engine::NextFrame{};
    row = 2;
    if (player && Player::instance) {
        Player* real = Player::instance;
        if (player->Sprite && real->Sprite) player->Sprite->color = real->Sprite->color;
        // The actor gets a copy of the hair object, so the real player keeps his own for after the
        // cutscene.
        if (real->hair) {
            engine::Object* copy = scene().Instantiate(real->hair->object());
            if (Hair* hair = copy ? copy->GetComponent<Hair>() : nullptr) player->SetHair(hair);
        }
    }
    if (Game::instance) co_await Game::instance->FadeCameraIn();
    row = 3;
    StartRoutine(DoPlayerStartWalk());
    co_await engine::Seconds(1.3);
    row = 4;
    if (enemy1) co_await DoSpeak(*enemy1, "ENEMY1_1", true, VoiceOf(enemy1.get()));
    row = 5;
    Play(player, Animation::STANCE);
    if (player) co_await DoSpeak(*player, "PLAYER_1", true, VoiceOf(player.get()));
    row = 6;
    Say(enemy1.get(), "ENEMY1_2");
    if (enemy1) enemy1->DoWalk(Move::FORWARD, true);
    co_await engine::Seconds(0.4);
    row = 7;
    if (enemy1) enemy1->Stop();
    Play(enemy1, Animation::STANCE);
    co_await engine::Seconds(1.4);
    row = 8;
    if (player) player->DoWalk(Move::FORWARD, true);
    Play(enemy1, Animation::STANCE);
    // The hero walks until he is 15 units short of the brawler: with the brawler at 40 he is
    // stopped at 25 or just past it, as the test sees whole steps.
    co_await engine::Until([self] { return !self->player || !self->enemy1 || X(self->player) >= X(self->enemy1) - 15; });
    row = 9;
    if (player) {
        player->Stop();
        player->DoBlock(false);
    }
    if (enemy1) enemy1->DoPunchCombo();
    co_await engine::Seconds(2);
    row = 10;
    // Ends the block from row 9, which has no exit of its own and would otherwise be held.
    if (player) player->Stop();
    Say(player.get(), "PLAYER_2");
    Play(player, Animation::STANCE);
    co_await engine::Seconds(0.5);
    row = 11;
    Play(enemy2, Animation::STANCE);
    co_await engine::Seconds(0.2);
    row = 12;
    Play(enemy3, Animation::STANCE);
    Play(enemy4, Animation::STANCE);
    co_await engine::Seconds(1.3);
    row = 13;
    if (player) player->DoKick();
    co_await engine::Seconds(1.5);
    row = 14;
    EnsureDead(enemy1.get());
    Say(enemy2.get(), "ENEMY2_1", false);
    co_await engine::Seconds(1);
    row = 15;
    if (enemy3) enemy3->DoWalk(Move::BACK, true);
    co_await engine::Seconds(0.15);
    row = 16;
    if (enemy4) enemy4->DoWalk(Move::BACK, true);
    if (enemy2) enemy2->DoWalk(Move::BACK, true);
    if (player) player->DoWaveFistCombo();
    // The combo's machine ends in a stance state, so finding that name means the last hit is over,
    // however long the hits took.
    co_await engine::Until(
        [self] { return !self->player || self->player->GetStateName().find("Stance") != std::string::npos; });
    row = 17;
    // Finishes off whoever survived the combo, so the next fight starts with these three down.
    EnsureDead(enemy2.get());
    EnsureDead(enemy3.get());
    EnsureDead(enemy4.get());
    // Placed relative to the hero because the fight may have moved him. From 130 units ahead the
    // brawler walks 30 to the 100 mark, where he speaks, and another 30 to the 70 mark, where he
    // stops.
    if (enemy5) {
        const engine::Vec3 at = enemy5->transform().position();
        enemy5->transform().SetPosition({X(player) + 130, at.y, at.z});
        enemy5->DoWalk(Move::FORWARD, true);
    }
    co_await engine::Until([self] { return !self->enemy5 || X(self->enemy5) <= X(self->player) + 100; });
    row = 18;
    Say(enemy5.get(), "ENEMY5_1");
    co_await engine::Until([self] { return !self->enemy5 || X(self->enemy5) <= X(self->player) + 70; });
    row = 19;
    if (enemy5) enemy5->Stop();
    co_await engine::Seconds(1.7);
    row = 20;
    if (enemy5) enemy5->DoEnergyBeam();
    co_await engine::Seconds(0.6);
    row = 21;
    if (player) player->DoBlock(false);
    co_await engine::Seconds(0.8);
    row = 22;
    // Replaces the block directly; starting a move cleans up the one before it, so no Stop is
    // needed between them.
    if (player) player->DoEnergyWave();
    co_await engine::Seconds(1.5);
    row = 23;
    if (enemy5) enemy5->DoBlock(true);
    co_await engine::Seconds(3);
    row = 24;
    EnsureDead(enemy5.get());
    Say(player.get(), "PLAYER_3");
    co_await engine::Seconds(0.5);
    row = 25;
    if (player) player->DoWalk(Move::FAST, true);
    // Two thresholds on one walk: at 93 units from the boss the camera stops following, and at 85
    // the hero stops, so he covers the last 8 units in a still frame.
    co_await engine::Until([self] { return !self->player || !self->boss || X(self->player) >= X(self->boss) - 93; });
    row = 26;
    if (parallax) parallax->parallaxTarget = nullptr;
    if (Game::instance) Game::instance->DisableParallax();
    co_await engine::Until([self] { return !self->player || !self->boss || X(self->player) >= X(self->boss) - 85; });
    row = 27;
    if (player) player->Stop();
    if (boss) co_await DoSpeak(*boss, "BOSS_1", true, VoiceOf(boss.get()));
    row = 28;
    if (boss) co_await DoSpeak(*boss, "BOSS_2", true, VoiceOf(boss.get()));
    row = 29;
    if (player) co_await DoSpeak(*player, "PLAYER_4", true, VoiceOf(player.get()));
    row = 30;
    if (player) player->DoPowerUp();
    co_await engine::Seconds(6);
    row = 31;
    Say(boss.get(), "BOSS_3");
    co_await engine::Seconds(6);
    row = 32;
    Say(boss.get(), "BOSS_3");
    co_await engine::Seconds(4);
    row = 33;
    if (boss) {
        boss->Play(Animation::IDLE);
        boss->transform().Translate({-7, 5, 0});
    }
    co_await engine::Seconds(1.5);
    row = 34;
    if (boss) boss->DoWalk(Move::FORWARD, true);
    co_await engine::Seconds(0.6);
    row = 35;
    if (boss) boss->Stop();
    // The power-up began in row 30 and at least 18.1 s of timed waits have passed (6 + 6 + 4 + 1.5
    // + 0.6). This holds the script until the transformation has really taken place; the Stop
    // after it then ends the power-up, which never ends by itself.
    co_await engine::Until([self] { return !self->player || self->player->activeTransformationLevel >= 1; });
    row = 36;
    if (player) {
        player->Stop();
        player->Play(Animation::STANCE);
    }
    if (player) co_await DoSpeak(*player, "PLAYER_5", true, VoiceOf(player.get()));
    row = 37;
    co_await engine::Seconds(0.6);
    row = 38;
    if (player) player->DoShadowKick();
    if (boss) boss->DoBlock(false);
    co_await engine::Seconds(1.5);
    row = 39;
    co_await engine::Seconds(1);
    row = 40;
    if (boss) {
        boss->Stop();
        boss->DoGutPunch();
    }
    co_await engine::Seconds(4);
    row = 41;
    if (player) {
        player->Stop();
        player->SetStamina(HERO_STAMINA_AFTER_PUNCH);
        player->DoWalk(Move::BACK, false);
    }
    co_await engine::Seconds(0.4);
    row = 42;
    if (player) {
        player->Stop();
        player->Play(Animation::STANCE);
    }
    if (player) co_await DoSpeak(*player, "PLAYER_6", true, VoiceOf(player.get()));
    row = 43;
    if (boss) co_await DoSpeak(*boss, "BOSS_4", true, VoiceOf(boss.get()));
    row = 44;
    if (boss) boss->DoKiai();
    co_await engine::Seconds(0.5);
    row = 45;
    if (player) player->DoBlock(false);
    co_await engine::Seconds(1);
    row = 46;
    Play(player, "Exhausted");
    co_await engine::Seconds(2.5);
    row = 47;
    if (boss) boss->Stop();
    if (boss) co_await DoSpeak(*boss, "BOSS_5", true, VoiceOf(boss.get()));
    row = 48;
    if (player) co_await DoSpeak(*player, "PLAYER_7", true, VoiceOf(player.get()));
    row = 49;
    Play(boss, "Power_Up");
    outlineBrightness = 0;
    if (boss) boss->SetWhiteOutlineBrightness(0);
    // Raises the outline by elapsed time, so it takes about one second at any frame rate. The
    // value shown is capped: a step from 0.98 to 1.01 is drawn as 1. The break leaves at once
    // instead of waiting one more frame.
    while (outlineBrightness < 1) {
        outlineBrightness += engine::Time::deltaTime();
        if (boss) boss->SetWhiteOutlineBrightness(std::min(outlineBrightness, 1.0f));
        if (outlineBrightness >= 1) break;
        co_await engine::NextFrame{};
    }
    row = 50;
    // The drain shows only where its particles are drawn.
    if (player && Prefabs::instance && Prefabs::instance->energyDrainParticles) {
        particles = Prefabs::instance->energyDrainParticles.Instantiate(scene(), &player->transform());
    }
    Play(player, "Hurt");
    co_await engine::Seconds(2.5);
    row = 51;
    if (player) player->RevertTransformations();
    Say(player.get(), "PLAYER_8");
    co_await engine::Seconds(2);
    row = 52;
    if (boss && Prefabs::instance && Prefabs::instance->auraSuper) {
        // The aura is made without a parent, so it is put at the boss's position by hand, then
        // linked both ways: it learns its source and the boss keeps it as his aura.
        if (engine::Object* made = Prefabs::instance->auraSuper(scene(), nullptr)) {
            made->transform().SetPosition(boss->transform().position());
            made->transform().SetRotation(0);
            if (Aura* aura = made->GetComponent<Aura>()) {
                aura->source = boss.get();
                boss->aura = aura;
            }
        }
    }
    if (particles) particles->Stop();
    if (player) {
        // The settings are made before the component is enabled. DestroyOnFinish is off, so the
        // fade does not remove the hero's actor while the script is still running.
        auto* fade = player->object().AddComponent<FadeOut>();
        fade->FadeTime = HERO_FADE_TIME;
        fade->DestroyOnFinish = false;
        fade->SetEnabled(true);
    }
    if (boss) co_await DoSpeak(*boss, "BOSS_6", true, VoiceOf(boss.get()));
    row = 53;
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    row = 54;
    if (Game::instance) co_await Game::instance->DoShowCutsceneText(Intro("OUTRO_TEXT_1"), true);
    row = 55;
    co_await engine::Seconds(1);
    row = 56;
    co_await DoEnding();
}
