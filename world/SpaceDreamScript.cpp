// The dream's script: the tutorial body, the opening visions, the walk to the right with its
// spirit fights, the talking head's entrance and the burning farm, from whichever checkpoint the
// player left it at.
#include <string>

#include "combat/Enemy.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Lang.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/TipCanvas.h"
#include "shell/WorldLayout.h"
#include "combat/DreamscapeSpirit.h"
#include "world/DreamLines.h"
#include "world/SpaceDreamController.h"
#include "world/SpaceDreamQZBR.h"

namespace {

// Indexed by the checkpoint's numeric value, so the names must stand in the enum's order.
constexpr const char* CHECKPOINT_NAMES[] = {"PRETEXT", "BEGINNING", "AFTER_FIRE", "POWERED_UP"};
// In seconds; the farm's short flashes are measured in it.
constexpr float FLICKER = 0.15f;

const std::string INTRO_SWAP_ALERT =
    "Welcome to Update 4.2's new Dreamscape intro!\r\n\r\nNO NEED TO WORRY! Your scrolls and progress have been "
    "temporarily hidden.\r\n\r\nYour game will resume normally after the fight with Vozaduza.";

using dreamlines::Intro;
using dreamlines::PlayerSound;
using dreamlines::PlayerX;

}  // namespace

// The stages are separate ifs, not an else chain: each one sets the checkpoint that the next
// tests, so an early entry plays on through the later stages and a late entry skips the earlier
// ones. The player's setup and the awakening run for every entry.
engine::Routine SpaceDreamController::TheWholeShabang() {
    const engine::Ref<SpaceDreamController> self(this);
    engine::Log::Info(std::string("Starting Dreamscape intro at checkpoint ") +
                      CHECKPOINT_NAMES[static_cast<int>(shared.currentCheckpoint)]);
    shared.enableDreamUi = false;
    if (Player* p = Player::instance) {
        p->basePowerLevel = DREAM_POWER;
        p->powerLevel = DREAM_POWER;
        // This is a copy, so the changes count only once SetBonusData hands it back.
        RelicBonusData bonus = p->GetBonusData();
        // An entry this late skips the spirit fight after which the stamina bonus is granted, so
        // it is given here.
        if (shared.currentCheckpoint >= Checkpoint::AFTER_FIRE) {
            if (scenery.singSongAudio) {
                scenery.singSongAudio->object().SetActive(true);
                scenery.singSongAudio->Play();
            }
            bonus.staminaBonusPercent = DREAM_STAMINA_BONUS;
        }
        // The power-up fight is skipped at this checkpoint, so the power and the aura it leads up
        // to are set directly.
        if (shared.currentCheckpoint == Checkpoint::POWERED_UP) {
            p->basePowerLevel = POWER_AFTER_POWERING_UP;
            p->powerLevel = POWER_AFTER_POWERING_UP;
            shared.allowPlayerAura = true;
        }
        bonus.kiBonusPercent = 100;
        p->SetBonusData(bonus);
        p->maxHealth = DREAM_HEALTH;
        p->health = DREAM_HEALTH;
        p->maxKi = DREAM_KI;
        p->ki = DREAM_KI;
        p->exp = 0;
        // SUPER_DASH is not in this list, and the purse's wake-up button stays off until the
        // player has it.
        for (Character::Skill skill : {Character::Skill::DODGE, Character::Skill::KIAI, Character::Skill::BLAST,
                                       Character::Skill::BEAM, Character::Skill::WAVE, Character::Skill::GUT_BLENDER,
                                       Character::Skill::WAVE_FIST, Character::Skill::THOUSAND_FANG,
                                       Character::Skill::SHADOW_KICK}) {
            p->skills.insert(skill);
        }
    }

    // The visions, on a black screen with the HUD away: the start screen leaves the screen black,
    // but the creator and the opening fight before a new game's dream fade back in.
    if (shared.currentCheckpoint == Checkpoint::PRETEXT) {
        if (Game* game = Game::instance) {
            game->FadeCameraOut();
            game->FadeCameraOutInstantly();
            game->HideUI();
        }
        if (Player* p = Player::instance) p->Pause();
        co_await Game::WaitUnlessTappingImpatiently(2, 3);
        for (const char* key : {"VISION_0", "VISION_1", "VISION_2"}) {
            if (Game* game = Game::instance) co_await game->DoShowCutsceneText(Intro(key), true, 1.5f, false, true);
            co_await Game::WaitUnlessTappingImpatiently(1, 3);
        }
        if (Game* game = Game::instance) co_await game->DoShowCutsceneText(Intro("VISION_3"), false, 2, false, true);
        // Moved on here, so the walk below starts in this same run.
        self->shared.currentCheckpoint = Checkpoint::BEGINNING;
        if (Game* game = Game::instance) {
            game->FadeCameraInInstantly();
            game->ShowUI();
        }
    }

    // The awakening.
    PlayerSound(self->scenery.scaryBassSound, 1);
    // Matches the pause before the visions; later checkpoints come through here without having
    // paused.
    if (Player* p = Player::instance) p->Unpause();
    co_await engine::Seconds(2);
    if (Player* p = Player::instance; p && p->HasFlag(Player::Flag::INTRO_SWAP) && AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(INTRO_SWAP_ALERT);
    }
    self->shared.enableDreamUi = true;
    self->StartFlashingGoRight();
    co_await self->WaitForPlayerToMoveRight(35);
    self->StopFlashingGoRight();

    if (self->shared.currentCheckpoint == Checkpoint::BEGINNING) {
        co_await self->WaitForPlayerToMoveRight(1250);
        // With no tip canvas a null tip is passed, and the fight runs as a standard one.
        co_await self->FightDreamscapeSpiritWithTip(TipCanvas::instance ? TipCanvas::instance->strategyTip.get() : nullptr);
        co_await self->WaitForPlayerToMoveRight(700);
        // Has to come before the speeches: it activates the head and sets it following the player.
        co_await self->MoveQZBRIntoPosition();
        co_await engine::Seconds(14);
        co_await self->WaitForQZBRSpeech("00_QZBR");
        co_await engine::Seconds(2);
        co_await self->FightStandardDreamscapeSpirit();
        if (Player* p = Player::instance) {
            // Read afresh, so the ki bonus set at the start is kept when the data is handed back.
            RelicBonusData bonus = p->GetBonusData();
            bonus.staminaBonusPercent = DREAM_STAMINA_BONUS;
            p->SetBonusData(bonus);
        }
        co_await self->WaitForPlayerToMoveRight(160);
        co_await self->WaitForQZBRSpeech("01_QZBR");
        co_await engine::Seconds(1);
        co_await self->FlashFarmFire("02_QZBR");
        // Set only when the whole farm scene has played; until then the checkpoint is still
        // BEGINNING.
        self->shared.currentCheckpoint = Checkpoint::AFTER_FIRE;
        co_await engine::Seconds(1);
        self->StartFlashingGoRight();
        co_await self->WaitForPlayerToMoveRight(35);
        self->StopFlashingGoRight();
        co_await self->WaitForPlayerToMoveRight(100);
    }
    if (self->shared.currentCheckpoint == Checkpoint::AFTER_FIRE) {
        co_await self->DoGutBlenderLlama();
        co_await self->WaitForPlayerToMoveRight(160);
        co_await self->FightDreamscapeSpiritWithTip(TipCanvas::instance ? TipCanvas::instance->movesTip.get() : nullptr);
        co_await self->WaitForPlayerToMoveRight(160);
        co_await self->FightStandardDreamscapeSpirit();
        co_await self->WaitForPlayerToMoveRight(160);
        co_await self->FightStandardLlama(Player::instance ? Player::instance->powerLevel : DREAM_POWER, "05_LLAMA2",
                                          "06_LLAMA2_DEATH");
        co_await self->WaitForPlayerToMoveRight(160);
        co_await self->DoItBurnsLlamaFight();
        co_await self->WaitForPlayerToMoveRight(160);
        // Worked out once for both fights below, so a change in the player's power during the
        // first does not alter the second llama. A power of 1000 gives 2500.
        const engine::Decimal llamaPower =
            (Player::instance ? Player::instance->powerLevel : DREAM_POWER) * engine::Decimal::Parse("2.5");
        co_await self->DoTrainingLlamaFight(llamaPower);
        co_await self->DoPowerUpLlamaFight(llamaPower);
        // The finale below plays on from here as it does for an entry at this checkpoint.
        self->shared.currentCheckpoint = Checkpoint::POWERED_UP;
    }
    if (self->shared.currentCheckpoint == Checkpoint::POWERED_UP) {
        co_await self->WaitForPlayerToMoveRight(130);
        co_await self->FightStandardDreamscapeSpirit();
        co_await engine::Seconds(3);
        // Played before the wait for the wake-up button, so a press during the dash is noticed as
        // soon as the dash ends.
        co_await self->DoDashThroughEnemies();
        // The waking, once the wake-up has been paid for.
        co_await engine::Until([s = &self] { return !*s || (*s)->shared.pressedWakeUp; });
        co_await self->DoTransformation();
    }
}

engine::Routine SpaceDreamController::FightDreamscapeSpiritWithTip(engine::Object* tip) { return SpiritFight(tip); }

engine::Routine SpaceDreamController::FightStandardDreamscapeSpirit() { return SpiritFight(nullptr); }

// The body of both kinds of spirit fight; a null tip leaves out the held opening and the frozen
// screen. The dream's panel gives way to the stats panel for the fight and returns once the
// spheres have been dropped.
engine::Routine SpaceDreamController::SpiritFight(engine::Object* tipObject) {
    const engine::Ref<engine::Object> tip(tipObject);
    // Remembers that a tip was asked for, even if the tip object is destroyed before it can be
    // shown.
    const bool withTip = tipObject != nullptr;
    const engine::Ref<Enemy> spirit(SpawnEnemyOffScreen(Enemy::Type::DREAMSCAPE_SPIRIT, SPIRIT_POWER));
    // Leaves before the panels are switched, so a failed spawn does not strand the player without
    // the dream's panel.
    if (!spirit) co_return;
    spirit->aiType = Enemy::AiType::CUNNING;
    shared.enableDreamUi = false;
    shared.enableStatsPanel = true;
    if (withTip) {
        // The spirit is held in its stance until the player engages it, so the tip comes up just
        // as the fight begins.
        spirit->SetEnabled(false);
        auto started = [s = &spirit] {
            const Player* p = Player::instance;
            // A missing spirit or player counts as started, so the loop cannot wait forever.
            // Otherwise it takes a spirit no more than 40 ahead, health below 100, or a player
            // state naming a blast or beam, which covers an attack from afar.
            if (!*s || !p) return true;
            const std::string state = p->GetStateName();
            return (*s)->transform().position().x - p->transform().position().x <= 40 || (*s)->health < 100 ||
                   state.find("Blast") != std::string::npos || state.find("Beam") != std::string::npos;
        };
        while (!started()) {
            spirit->Play(Animation::STANCE);
            co_await engine::NextFrame();
        }
        if (spirit) spirit->SetEnabled(true);
        // Time stands still while the tip is read. The wait watches the tip itself and ends when
        // it is hidden or destroyed, after which controls and time are given back.
        engine::Time::SetTimeScale(0);
        if (Game::instance) Game::instance->HideControls();
        ShowTip(tip.get());
        co_await engine::Until([t = &tip] { return !*t || !(*t)->activeInHierarchy(); });
        if (Game::instance) Game::instance->ShowControls();
        engine::Time::SetTimeScale(1);
        purse_.UpdatePanel();
    }
    // A spirit already destroyed counts as beaten.
    co_await engine::Until([s = &spirit] { return !*s || (*s)->isDead; });
    // If the spirit is gone, the spheres drop on the road 20 ahead of the player: at x 120 when he
    // stands at 100.
    const engine::Vec3 at = spirit ? spirit->transform().position() : engine::Vec3{PlayerX() + 20, world_layout::dream::ROAD_Y, 0};
    SpawnDeadEnemyDreamSpheres(at);
    shared.enableDreamUi = true;
    shared.enableStatsPanel = false;
    RestorePlayerCondition();
}

// The entrance is timed to the song and the player's walk. The head may be destroyed during any of
// these waits, so it is tested again after them, and the routine ends quietly if it is gone.
engine::Routine SpaceDreamController::MoveQZBRIntoPosition() {
    co_await WaitForSingSongLoop();
    const engine::Ref<SpaceDreamQZBR> head = scenery.qzbr;
    if (!head) co_return;
    head->object().SetActive(true);
    MoveThingOffRightScreen(head->transform(), 10);
    PlayerSound(scenery.scaryBassSound, 1);
    EnableDontGoLeftObstacle(8);
    co_await head->AppearFromRight();
    if (!head) co_return;
    co_await WaitForPlayerToMoveRight(200);
    if (!head) co_return;
    const float songLength = scenery.singSongAudio && scenery.singSongAudio->clip ? scenery.singSongAudio->clip->length : 0;
    // Waits for the last twentieth of the song: 57 seconds into a clip of 60. Without a clip the
    // length is 0, and so is the time asked for.
    co_await WaitForSingSongTime(0.95f * songLength);
    if (!head) co_return;
    // ZoomBackToPlayer moves only rightwards, so the head is first put on the player's left.
    MoveThingOffLeftScreen(head->transform(), 10);
    PlayerSound(scenery.qzbrShockwaveSound, 0.8f);
    co_await head->ZoomBackToPlayer();
    if (!head) co_return;
    PlayerSound(scenery.scaryBassSound, 1);
    // Started after the zoom has finished, as both set the head's position.
    head->FollowPlayer();
    co_await engine::Seconds(3);
}

// The speech name is taken by value, so the routine owns it through all its waits. The farm shows
// five times: for 0.15 seconds, for a walk of 75, for 0.75 seconds, for 0.225 seconds, and last
// until the player nears the villain.
engine::Routine SpaceDreamController::FlashFarmFire(std::string qzbrSpeech) {
    const engine::Ref<SpaceDreamController> self(this);
    // The scene's own light; every later showing reads the black the first one set.
    const engine::Color first = EnableBurningFarm(world_layout::dream::FARM_AHEAD);
    co_await engine::Seconds(FLICKER);
    self->DisableBurningFarm(first);
    co_await self->WaitForPlayerToMoveRight(150);
    self->EnableBurningFarm(world_layout::dream::FARM_AHEAD);
    co_await self->WaitForPlayerToMoveRight(75);
    self->DisableBurningFarm(first);
    co_await self->WaitForPlayerToMoveRight(150);
    self->EnableBurningFarm(0);
    co_await engine::Seconds(0.75f);
    self->DisableBurningFarm(first);
    co_await self->WaitForPlayerToMoveRight(25);
    // Started, not awaited, so the next flashes fall while the head is speaking.
    self->StartRoutine(self->WaitForQZBRSpeech(qzbrSpeech));
    co_await engine::Seconds(5.5f);
    self->EnableBurningFarm(0);
    co_await engine::Seconds(1.5f * FLICKER);
    self->DisableBurningFarm(first);
    co_await engine::Seconds(0.5f * FLICKER);
    self->EnableBurningFarm(0);
    co_await self->WaitForPlayerToMoveRight(170);
    // Runs alongside this routine; the handle lets the end of the scene wait for it.
    const engine::RoutineHandle creepy = self->StartRoutine(self->DoReruvizuCreepyStuff());
    // Gives the new routine a frame to place the villain before his position is read.
    co_await engine::NextFrame();
    co_await engine::Until([s = &self] {
        const engine::Object* villain = *s ? (*s)->scenery.reruvizuIdle.get() : nullptr;
        return !villain || PlayerX() >= villain->transform().position().x - 70;
    });
    // The fire goes out at a distance of 70, before the villain's laugh at 32. It also ends his
    // retreat, which DoReruvizuCreepyStuff allows only while the farm is showing.
    self->DisableBurningFarm(first);
    self->shared.enableDreamUi = false;
    co_await engine::Until([c = &creepy] { return !c->IsRunning(); });
    co_await engine::Seconds(3);
    PlayerSound(self->scenery.qzbrShockwaveSound, 0.8f);
    if (Game::instance) Game::instance->Screenshake(0.25f, 0.7f);
    // The head destroys itself after this, so a speech that needs it must come earlier.
    if (self->scenery.qzbr) self->scenery.qzbr->SoarAheadAndDie();
    co_await engine::Seconds(1.5f);
    self->shared.enableDreamUi = true;
}

engine::Routine SpaceDreamController::DoReruvizuCreepyStuff() {
    const engine::Ref<engine::Object> standing = scenery.reruvizuIdle;
    const engine::Ref<engine::Object> laughing = scenery.reruvizuLaughing;
    if (!standing) co_return;
    standing->SetActive(true);
    MoveThingOffRightScreen(standing->transform(), 15);
    float gap = standing->transform().position().x - PlayerX();
    // The standing figure waits here until the player is within 32 of him, then gives way to the
    // laughing one.
    while (gap > 32) {
        co_await engine::NextFrame();
        if (!standing) co_return;
        const float now = standing->transform().position().x - PlayerX();
        if (scenery.burningFarm && scenery.burningFarm->activeSelf()) {
            const engine::Vec3 at = standing->transform().position();
            // Three quarters of the ground gained is taken back while the farm burns: if the gap
            // falls from 100 to 96, he moves 3 away and it becomes 99. Closing 30 thus takes a
            // walk of 120. Stepping back works the same way in reverse.
            standing->transform().SetPosition({at.x + 0.75f * (gap - now), at.y, at.z});
        }
        // Measured again after the shift, so the next frame's difference holds just the player's
        // own movement.
        gap = standing->transform().position().x - PlayerX();
    }
    if (!laughing) {
        scene().Destroy(standing.get());
        co_return;
    }
    // The laughing figure takes over the exact spot before the swap, so the villain does not
    // appear to jump.
    laughing->transform().SetPosition(standing->transform().position());
    standing->SetActive(false);
    laughing->SetActive(true);
    PlayerSound(scenery.reruvizuLaughSound, 1, 0.8f);
    auto* fade = laughing->AddComponent<FadeOut>();
    fade->FadeTime = 2;
    // The fade leaves the object alive, so its IsFinished can still be read below and this routine
    // does the destroying.
    fade->DestroyOnFinish = false;
    // The figure is tested first, so the fade is not read once the object that carries it is gone.
    co_await engine::Until([l = &laughing, f = fade] { return !*l || f->IsFinished(); });
    if (laughing) scene().Destroy(laughing.get());
    // The standing figure was only hidden at the swap, so it has to be destroyed as well.
    if (standing) scene().Destroy(standing.get());
}
