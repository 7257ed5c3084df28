// The enemy's frame and physics steps with the boss scenes' side effects, pausing with the
// screens, its damage rules, its death and its reaction to a sucker punch.
#include <algorithm>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Collider2D.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/EnergyBlast.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "kit/TrailerSwitches.h"
#include "shell/AchievementEvents.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/CutsceneBars.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "social/SocialButton.h"
#include "statemachine/EnemyConditions.h"
#include "statemachine/PoseStates.h"

engine::Event<Enemy::Type> Enemy::onKilled;

namespace {

// The variable exists for its initialiser, which registers the clearing of the static event when
// the program loads; its value is not read.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { Enemy::onKilled.Clear(); });

constexpr float SUCKER_PUNCH_FLASH = 0.1f;
constexpr float SUCKER_PUNCH_HURT_TIME = 1.5f;
constexpr float SUCKER_PUNCH_SOUND_VOLUME = 0.3f;
// A player this many times weaker does a boss no harm.
const engine::Decimal UNTOUCHABLE_FACTOR = engine::Decimal(25) / engine::Decimal(10);
constexpr float WRECKED_MIN_HEALTH = 100;

float Now() { return static_cast<float>(engine::Time::time()); }

bool DeathSoundsOn() { return TrailerSwitches::Current().enableDeathSounds; }

}  // namespace

// --- The machines.

FighterMachines<Enemy> Enemy::Machines() const { return {fsm, pauseMachine, controlOverrideMachine}; }

bool Enemy::IsCurrentStateDone() const { return Machines().IsCurrentStateDone(*this); }

bool Enemy::IsUsingStruggleEnabledAttack() const { return Machines().IsUsingStruggleEnabledAttack(); }

std::string Enemy::GetStateName() const { return Machine::StateNameOf(fsm.get()); }

// Makes a one-state machine with no way out, so a paused enemy stays in that pose. Keeping the
// animation means stopping the animators and doing nothing; otherwise it stands in idle.
void Enemy::HandlePause(bool preserveAnimationState) {
    auto states = std::make_shared<States>();
    State<Enemy>* only = nullptr;
    if (preserveAnimationState) {
        DoForAllAnimators([](engine::Animator& animator) { animator.speed = 0; });
        only = &states->Add<NothingState<Enemy>>();
    } else {
        only = &states->Add<IdleState<Enemy>>(false);
    }
    pauseMachine = std::make_shared<Machine>(*this, *only, std::move(states));
    const std::shared_ptr<Machine> machine = pauseMachine;
    // Steps the machine once right away, so the pose does not wait for the next frame. The local
    // pointer keeps the machine alive if the step itself replaces or drops pauseMachine.
    machine->Update();
}

void Enemy::Update() {
    Character::Update();
    const bool screenOpen = Menu::IsOpen() || SocialButton::IsOpen();
    // Compares with isPaused so that Pause and Unpause run on the change and not on every frame
    // the screen is open.
    if (screenOpen && !isPaused) {
        Pause(true);
    } else if (!screenOpen && isPaused) {
        Unpause();
    }
    if (!hasEngagedCombat) {
        // Once set, the flag is not taken back here, so walking out of range does not undo the
        // engagement.
        const PlayerInRange<Enemy> near(CameraBoundaryPoint::rightEdgeDistance + BEGIN_FIGHT_DISTANCE_OFF_SCREEN, false);
        if (near.IsMet(*this)) hasEngagedCombat = true;
    }
    if (!fsm) return;
    // Held here, so a machine dropped from inside its own step (a death, a scene) lives until the
    // step is over.
    const std::shared_ptr<Machine> normal = fsm;
    // Read before the step, because afterwards the normal machine already reports the new state.
    // It comes from the normal machine even when another one is in charge this frame.
    State<Enemy>* previous = &normal->GetState();
    const std::shared_ptr<Machine> machine = Machines().InCharge(isPaused);
    if (!machine) return;
    State<Enemy>* entered = machine->Update();
    // Null means the state did not change this frame, so the side effects below run once per
    // change.
    if (!entered) return;
    OnStateChanged(previous, entered);
}

void Enemy::OnStateChanged(State<Enemy>* previous, State<Enemy>* entered) {
    if (entered == victoryWalkAway) stamina = GetEffectiveMaxStamina();
    lastStateChangeTime = Now();
    // A desire is used up when the hub acts on it, so it does not fire again on the return. Being
    // knocked into hurtin is not acting on it, so the wish survives the hit.
    if (previous == decide && entered != hurtin) desiredBehaviour = BehaviourState::NONE;
    if (!isBoss) return;

    Player* player = Player::instance;
    if (entered == bossIntroWalkToPlayer) {
        SetHealthBarsActive(false);
        if (Jukebox::instance) Jukebox::instance->Play(Jukebox::Song::TARGET_SIGHTED, false);
    }
    // Entering an approach opens the scene, before any words are spoken. The player stays paused
    // through approach, speech and power-up, since a finished speech other than the intro's does
    // not count as the end below.
    const bool sceneBegins = entered == bossIntroWalkToPlayer || entered == moveIntoPowerUpRange ||
                             entered == moveIntoRevealPowerRange || entered == moveIntoRainbowTransformRange;
    if (sceneBegins) {
        for (const auto& blast : EnergyBlast::CURRENT_BLASTS) {
            if (blast) scene().Destroy(&blast->object());
        }
        if (CutsceneBars::instance) CutsceneBars::instance->Show();
        if (player) {
            player->Pause();
            if (player->IsExhausted()) {
                player->Play(IdleState<Player>::EXHAUSTED_ANIM);
                player->OpenMouth();
            } else {
                player->Play(Stance<Player>::STANCE_ANIM);
            }
        }
    }
    // Full health and stamina come with the start of the power-up or reveal, which is why
    // TakeAbsoluteDamage keeps a boss alive until then. The rainbow transformation is not part of
    // this refill.
    if (entered == powerUp || entered == revealPower) {
        health = maxHealth;
        stamina = maxStamina;
        UpdateBloodiness();
        if (enemyType == Type::NECROMANCER && entered == powerUp) AchievementEvents::onEarned(Achievement::NECROMANCER_POWERUP);
    }
    const bool sceneEnds = previous == bossIntroDialogue || previous == powerUp || previous == revealPower ||
                           (isRainbowBoss && previous == rainbowBossTransform);
    // The named states a machine has not set are null; a null previous is no scene.
    if (sceneEnds && previous) {
        if (CutsceneBars::instance) CutsceneBars::instance->Hide();
        if (player) {
            player->Unpause();
            player->CloseMouth();
        }
        SetHealthBarsActive(true);
    }
    // The boss counts as met once it has finished its opening speech, not when it is first seen.
    if (previous && previous == bossIntroDialogue && CombatScreen::instance && CombatScreen::instance->IsOnIdealStage()) {
        CombatScreen::instance->metBoss = true;
    }
}

void Enemy::FixedUpdate() {
    if (isPaused) {
        // Held in a local pointer, as in Update, so a machine dropped during its own physics step
        // lives until that step is over.
        if (const std::shared_ptr<Machine> machine = pauseMachine) machine->FixedUpdate();
        return;
    }
    // The normal machine's physics runs also while a script's machine drives the frame step.
    if (const std::shared_ptr<Machine> machine = fsm) machine->FixedUpdate();
}

// --- Damage and death.

void Enemy::TakeAbsoluteDamage(Character* damageSource, float damage) {
    if (invincible) return;
    if (isBoss) {
        // From the wait through the end of the opening speech the boss takes no damage. The laugh
        // after it is left out, so hits count from there on.
        const State<Enemy>* current = GetCurrentState();
        if (current && (current == bossIntroWaitForPlayer || current == bossIntroWalkToPlayer || current == bossIntroDialogue)) {
            return;
        }
        // A scene is due while the power level shows it has not happened: below base for a hidden
        // power or a rainbow boss, exactly at base for a power-up. Once the level has passed base,
        // none of these hold and the boss can be killed.
        const bool sceneDue = (HasSkill(Skill::HIDE_POWER) && powerLevel < basePowerLevel) ||
                              (HasSkill(Skill::POWER_UP) && powerLevel == basePowerLevel) ||
                              (isRainbowBoss && powerLevel < basePowerLevel);
        // The boss lives to play its scene; one already at 10 or less is not healed by it.
        if (sceneDue && damage >= health) damage = std::max(0.0f, health - SCENE_DUE_HEALTH_LEFT);
        const bool fromPlayer = damageSource && damageSource == Player::instance;
        // Tested after the cap above, so with a scene due and health well over the limit the
        // damage is already less than health, and the achievement cannot be earned.
        if (health >= WRECKED_MIN_HEALTH && fromPlayer && enemyType == Type::VOZADUZA && damage >= health) {
            AchievementEvents::onEarned(Achievement::VOZADUZA_WRECKED);
        }
        // At a player level of 100, a boss of 250 or more takes nothing from him, while one at 249
        // takes the full damage. It comes after the cap and applies to the player's own hits, not
        // to other sources.
        if (fromPlayer && powerLevel >= UNTOUCHABLE_FACTOR * damageSource->powerLevel) damage = 0;
        if (fromPlayer && current && current == bossIntroLaughing) AchievementEvents::onEarned(Achievement::CHEAP_SHOT);
    }
    Character::TakeAbsoluteDamage(damageSource, damage);
}

void Enemy::Die(Character* damageSource, float fatalDamage) {
    Character::Die(damageSource, fatalDamage);
    if (const std::shared_ptr<Machine> machine = fsm) {
        // The current state cleans up before the machine goes, while it still has its enemy to act
        // on. With fsm empty, Update stops early and no further decisions are made.
        machine->GetState().CleanUp(*this);
        fsm.reset();
    }
    Play(Animation::HURT);
    if (auto* box = object().GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    SetHealthBarsActive(false);
    // The kill is reported for a numbered zone and for enemies that count towards the stage; both
    // the screen and the event's listeners depend on this one test.
    if (CombatScreen* screen = CombatScreen::instance; screen && screen->zoneNumber != 0 && CountsAsStageKill()) {
        screen->EnemyKilled();
        onKilled.Invoke(enemyType);
    }
    // Routines need an active object, so a body already switched off gets no knock-down or fade.
    // The source is held by a Ref because it may be destroyed before the routine is done with it.
    if (object().activeInHierarchy()) StartRoutine(DeathRoutine(engine::Ref<Character>(damageSource), fatalDamage));
    if (Jukebox* jukebox = Jukebox::instance;
        jukebox && (jukebox->GetCurrentSong() == Jukebox::Song::TARGET_SIGHTED || isRainbowBoss)) {
        jukebox->Stop();
    }
    if (isBoss && DeathSoundsOn()) PlayDeathEcho();
    Player* player = Player::instance;
    if (enemyType == Type::VOZADUZA && player && player->beastmaster.level == 0 && Game::instance) {
        // The enemy fades and goes before this is due: the game waits for it.
        engine::Ref<Player> finder(player);
        // Looks at the player again when the time comes, since he may be gone by then.
        Game::WaitAnd(BESTIARY_UNLOCK_DELAY, [finder] {
            if (!finder) return;
            finder->beastmaster.level = 1;
            if (AlertMessage::instance) AlertMessage::instance->ShowMessage(BESTIARY_UNLOCK_MESSAGE);
        });
    }
}

// The knock-down plays out in full before the fade is added, and the fade destroys the object when
// it ends.
engine::Routine Enemy::DeathRoutine(engine::Ref<Character> damageSource, float fatalDamage) {
    co_await DoKnockedOver(damageSource.get(), fatalDamage);
    auto* fade = object().AddComponent<FadeOut>();
    fade->DestroyOnFinish = true;
    co_await engine::Seconds(fade->FadeTime);
}

void Enemy::PlayDeathEcho() {
    const engine::AudioClipPtr clip = voice.death.GetRandom();
    if (!clip) return;
    const float volume = voice.death.volume;
    const float pitch = voice.GetRandomPitch(voice.death);
    PlaySound(clip, volume, pitch);
    if (!Game::instance) return;
    // The echoes may outlast the body's fade: the game times them.
    engine::Ref<Enemy> self(this);
    // The delay adds up, so with a gap of 0.5 the echoes come at 0.5, 1.0 and 1.5 seconds after
    // the cry. Each share is taken of the first volume, not of the echo before, and the clip and
    // pitch stay the same throughout.
    float delay = 0;
    for (float share : DEATH_ECHO_VOLUMES) {
        delay += DEATH_ECHO_GAP;
        Game::WaitAnd(delay, [self, clip, volume, pitch, share] {
            if (self) self->PlaySound(clip, volume * share, pitch);
        });
    }
}

// --- The sucker punch.

void Enemy::DoSuckerPunched() {
    // The reaction happens once in an enemy's life here; later calls change nothing, so the hurt
    // time is not extended.
    if (suckerPunched) return;
    suckerPunched = true;
    Flash(SUCKER_PUNCH_FLASH);
    stopHurtinTime = Now() + SUCKER_PUNCH_HURT_TIME;
    if (const Prefabs* prefabs = Prefabs::instance) {
        PlaySound(prefabs->blockBreakSound, SUCKER_PUNCH_SOUND_VOLUME, engine::Random::Range(0.9f, 1.1f));
    }
    if (CombatScreen::instance) CombatScreen::instance->EnemySuckerPunched();
    if (object().activeInHierarchy()) StartRoutine(SayAfterSuckerPunch());
}

engine::Routine Enemy::SayAfterSuckerPunch() {
    co_await engine::Seconds(SUCKER_PUNCHED_LINE_DELAY);
    // Checked after the delay, because the enemy may have died while waiting and should then say
    // nothing.
    if (isDead) co_return;
    Speak* bubble = Speak::Instantiate(*this);
    if (!bubble) co_return;
    bubble->transform().SetPosition(bubble->transform().position() + engine::Vec3{0, SUCKER_PUNCHED_BUBBLE_LIFT, 0});
    bubble->InstantSpeak(SUCKER_PUNCHED_LINE, true, voiceType);
}
