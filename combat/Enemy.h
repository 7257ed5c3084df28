#pragma once
// The enemy fighter of the combat stages: its kind, its stage data (gold, dialogue keys, boss
// flags), its decisions and its state machine.
//
// An enemy is copied from its kind's template (GetEnemy); the combat screen fills power, health,
// gold, skills and AI in before the component starts, and the start scales the shown power, sets
// bosses and masters up, starts the two decision loops and builds the machine.
//
// Decisions and moves are apart: the reaction loop perceives the player every
// currentReactionSpeed seconds and writes one intention (desiredBehaviour); the machine waits in
// `decide` until one is set, carries it out and comes back. The frame step clears the intention
// whenever the machine leaves `decide` for anything but `hurtin`.
//
// Randomness goes through Roll, ChanceOf and RandomRange, so a test can script the draws.
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "fighters/Character.h"
#include "kit/BigNumber.h"
#include "kit/Lang.h"
#include "records/Enemies.h"
#include "statemachine/FighterMachines.h"
#include "statemachine/HurtState.h"
#include "statemachine/MovingState.h"
#include "statemachine/State.h"
#include "statemachine/StateGraph.h"
#include "statemachine/StateMachine.h"

class Enemy : public Character {
public:
    // The enemy kinds and ways of fighting (records/Enemies.h: the server's records name them too).
    using Type = EnemyType;
    using AiType = EnemyAiType;
    using ReactionSpeed = EnemyReactionSpeed;
    using Machine = StateMachine<Enemy>;
    using States = StateGraph<Enemy>;

    // What the enemy wants to do; NONE is no intention yet.
    enum class BehaviourState {
        NONE = 0,
        GENERIC_ATTACK = 1,
        BLOCK = 2,
        WAVE_FIST = 3,
        THOUSAND_FANG = 4,
        GUT_BLENDER = 5,
        SHADOW_KICK = 6,
        BLAST = 7,
        BEAM = 8,
        WAVE = 9,
        DODGE_AWAY = 10,
        DODGE_TOWARD = 11,
        INCH_FORWARD = 12,
        RETREAT = 13,
        POWER_UP = 14,
        REVEAL_POWER = 15,
        WAIT = 16,
        RAINBOW_TRANSFORM = 17,
        KIAI_REFLECT_EARLY = 18,
        KIAI_REFLECT_PERFECT = 19,
        KIAI_COMBO = 20,
        FORWARD_COMBO = 21,
    };
    enum class Distance { CLOSE = 0, MEDIUM = 1, FAR = 2 };
    enum class StatState { CRITICAL = 0, LOW = 1, MEDIUM = 2, HIGH = 3 };
    enum class PlayerAction { NONE = 0, ATTACKING = 1, BLOCKING = 2, CHARGING_RANGED = 3, CHARGING_MELEE = 4, POWERING_UP = 5 };
    // The player as last perceived.
    struct PlayerState {
        Distance distance = Distance::CLOSE;
        StatState health = StatState::CRITICAL;
        StatState stamina = StatState::CRITICAL;
        PlayerAction action = PlayerAction::NONE;
        float distanceValue = 0;
    };

    static std::string TypeName(Type type) { return EnemyTypeName(type); }
    // A boss kind: its member name ends without a number (ordinary kinds come as NAME_1, NAME_2).
    static bool IsBossKind(Type type);
    // What players read for the kind: a boss's name from the bestiary's text file, an ordinary
    // kind's member name without its number, in words ("NASTY_MUGGER_1" is "Nasty Mugger").
    static std::string DisplayName(Type type);
    static std::span<const Type> AllTypes() { return AllEnemyTypes(); }

    // The enemy engages once the player is within the camera's right-edge distance + this.
    static constexpr float BEGIN_FIGHT_DISTANCE_OFF_SCREEN = 10;
    static constexpr float PURSUIT_DISTANCE_OFF_SCREEN = 20;
    static constexpr float RAPID_PURSUIT_DISTANCE_OFF_SCREEN = 25;
    // How long a block holds, drawn once per enemy from [MIN, MAX).
    static constexpr float BLOCK_HOLD_MIN = 1.2f;
    static constexpr float BLOCK_HOLD_MAX = 2.3f;
    // A boss's power-up adds half its base power.
    static inline const engine::Decimal BOSS_POWER_UP_GAIN = engine::Decimal(0.5);

    // The line a sucker-punched enemy shouts, and how long after the punch.
    static constexpr const char* SUCKER_PUNCHED_LINE = "F#@%$!";
    static constexpr float SUCKER_PUNCHED_LINE_DELAY = 1.5f;
    // How far above its usual place that bubble sits.
    static constexpr float SUCKER_PUNCHED_BUBBLE_LIFT = 14;
    // What a due boss scene leaves of a lethal blow's target.
    static constexpr float SCENE_DUE_HEALTH_LEFT = 10;
    // The dying cry's echoes: the gap between them and their volumes as shares of the cry's.
    static constexpr float DEATH_ECHO_GAP = 0.45f;
    static constexpr float DEATH_ECHO_VOLUMES[] = {0.4f, 0.1f, 0.025f};
    // How long after the first kill of the bestiary's owner the gadget is found.
    static constexpr float BESTIARY_UNLOCK_DELAY = 2.6f;
    // An enemy of this kind was killed in a stage (not the dream level): the bestiary counts it.
    static engine::Event<Type> onKilled;
    static constexpr const char* BESTIARY_UNLOCK_MESSAGE =
        "BEASTMASTER 5000 UNLOCKED!\r\n\r\nYou lean down and pry the bestiary gadget off Vozaduza's limp forearm. "
        "Access the Beastmaster 5000 in your CODEX menu.";

    // --- Stage data, filled in by the combat screen.
    BigNumber gold;
    BigNumber goldMultiplier{1};
    std::string messagePrefix;
    std::string preBattleMessages;
    Lang::File dialogueFile = Lang::File::BOSSES;
    bool isRainbowBoss = false;
    // This enemy is the stage's boss.
    bool isBoss = false;
    // Takes no damage (the dream level).
    bool invincible = false;

    // --- Decisions.
    PlayerState knownPlayerState;
    BehaviourState desiredBehaviour = BehaviourState::NONE;
    ReactionSpeed reactionSpeed = ReactionSpeed::FAST;
    AiType aiType = AiType::DUMB;
    Type enemyType = Type::LLAMA_1;
    // Seconds between decisions, and the reach of its punches; both redrawn every 5 s.
    float currentReactionSpeed = 0.2f;
    float punchRange = 14.5f;
    // A master's signature move is free of its usual limits.
    bool unlimitedWaveFist = false;
    bool unlimitedGutBlender = false;
    bool unlimitedThousandFang = false;
    bool unlimitedShadowKick = false;
    // The rainbow boss's own skills, kept while it fights with a reduced set.
    std::set<Skill> rainbowBossRealSkills;

    // --- Fixed when the machine is built: the distances at which it engages, gives up (or, a
    // boss, pursues) and dodges in to close the gap, and the block's hold time.
    float engageRange = 0;
    float pursuitRange = 0;
    float rapidPursuitRange = 0;
    float blockHoldTime = 0;

    // --- The machines and the states the frame step knows by name (all in fsm's graph; null
    // until CreateStateMachine names them).
    std::shared_ptr<Machine> fsm;
    std::shared_ptr<Machine> pauseMachine;
    // A script's machine that replaces fsm in the frame step while set.
    std::shared_ptr<Machine> controlOverrideMachine;
    State<Enemy>* decide = nullptr;
    State<Enemy>* bossIntroLaughing = nullptr;
    HurtState<Enemy>* hurtin = nullptr;
    MovingState<Enemy>* moveIntoPowerUpRange = nullptr;
    MovingState<Enemy>* moveIntoRevealPowerRange = nullptr;
    MovingState<Enemy>* moveIntoRainbowTransformRange = nullptr;
    State<Enemy>* bossIntroWaitForPlayer = nullptr;
    State<Enemy>* bossIntroWalkToPlayer = nullptr;
    State<Enemy>* bossIntroDialogue = nullptr;
    State<Enemy>* powerUpDialogue = nullptr;
    State<Enemy>* revealPowerDialogue = nullptr;
    State<Enemy>* powerUp = nullptr;
    State<Enemy>* revealPower = nullptr;
    State<Enemy>* victoryWalkAway = nullptr;
    State<Enemy>* rainbowBossTransform = nullptr;

    // The player has come near once; it stays set.
    bool hasEngagedCombat = false;
    // The sucker punch already happened.
    bool suckerPunched = false;

    // --- Making an enemy.
    // A fresh, active enemy of the kind at the scene root, made from the template the registry
    // cached for it (CombatPrefabs), its kind set; with the developer tools steering enemies, the
    // copy's Enemy is replaced by theirs on the same object. Without a cached template: an error
    // is logged and the result is null, which callers check. It starts in the next frame, so the
    // caller fills the stage's values in first.
    static Enemy* GetEnemy(Type type);
    // Shows or hides what turnTheseOffDuringDeathAnimation lists (the health bar and its name).
    void SetHealthBarsActive(bool active);
    // The template's plain "Hair" child becomes a long full hair with that child's look; false
    // when there is no such child.
    bool FixHair();

    // The body art faces the other way from the player's.
    void FaceLeft() override { Paperdoll::FaceRight(); }
    void FaceRight() override { Paperdoll::FaceLeft(); }
    bool IsFacingRight() const override { return !Paperdoll::IsFacingRight(); }

    // --- Perception and decisions.
    void UpdateKnownPlayerState();
    static StatState GetStatState(float current, float max);
    BehaviourState DetermineDumbBehaviour();
    BehaviourState DetermineAggressiveBehaviour();
    BehaviourState DetermineCunningBehaviour();
    // The first state whose running sum of weights reaches a draw from 0 to the total (both
    // included); the last one when rounding leaves none.
    BehaviourState WeightedBehaviour(std::span<const BehaviourState> states, std::span<const float> weights);
    BehaviourState WeightedBehaviour(BehaviourState s1, float w1, BehaviourState s2, float w2);
    BehaviourState WeightedBehaviour(BehaviourState s1, float w1, BehaviourState s2, float w2, BehaviourState s3,
                                     float w3);
    BehaviourState WeightedBehaviour(BehaviourState s1, float w1, BehaviourState s2, float w2, BehaviourState s3,
                                     float w3, BehaviourState s4, float w4);
    BehaviourState WeightedBehaviour(BehaviourState s1, float w1, BehaviourState s2, float w2, BehaviourState s3,
                                     float w3, BehaviourState s4, float w4, BehaviourState s5, float w5);
    BehaviourState RandomBehaviour(std::span<const BehaviourState> states);
    // One pass of the reaction loop: perceive, then the story's overrides, the menu's WAIT, or
    // the enemy's own style.
    void React();
    void UpdateReactionSpeed();
    void UpdatePunchRange();

    // --- The machines.
    // Builds fsm and names its states; called once, at the end of the start-up.
    virtual void CreateStateMachine();
    // The machine's chance draw: a whole number from 1 to 99.
    virtual int ChanceDraw();
    // Whether its death is one of the stage's kills (a story actor's is not).
    virtual bool CountsAsStageKill() const { return true; }
    State<Enemy>* GetCurrentState() const { return fsm ? &fsm->GetState() : nullptr; }
    bool IsCurrentStateDone() const override;
    bool IsUsingStruggleEnabledAttack() const override;
    std::string GetStateName() const override;

    // --- What the fighter base asks of an enemy.
    bool IsEnemy() const override { return true; }
    bool IsBoss() const override { return isBoss; }
    bool IsEnemyOfType(EnemyType type) const override { return enemyType == type; }
    bool HasUnlimitedShadowKick() const override { return unlimitedShadowKick; }
    bool HasUnlimitedThousandFang() const override { return unlimitedThousandFang; }
    // A boss that has met the player follows him anywhere.
    bool IsPursuingPlayer() const override { return isBoss && hasEngagedCombat; }
    // Once per enemy: a short flash, 1.5 s of hurt, the block-break sound, the combat screen's
    // bonus, and 1.5 s later (unless it died meanwhile) its shout in a bubble of its own.
    void DoSuckerPunched() override;

    // --- Damage and death.
    // A boss is spared during its intro, kept alive for a scene still due, and untouchable by a
    // player of less than 1/2.5 its power; then the fighter's damage.
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    void Die(Character* damageSource, float fatalDamage) override;

    void Start() override;
    void ListSlots(engine::SlotList& slots) const override;
    // The voice manager has a voice of his type that talks and cries out.
    bool HasVoice() const;
    void Update() override;
    void FixedUpdate() override;

protected:
    void HandlePause(bool preserveAnimationState) override;

    // The draws of the decisions: an integer from 0 to 99, the shared percentage test, and a
    // float from min to max.
    virtual int Roll();
    virtual bool ChanceOf(float percent);
    virtual float RandomRange(float min, float max);

private:
    // The three machines, for what the player asks of his the same way (the one in charge: the
    // pause machine while paused, else the script's machine when set, else fsm).
    FighterMachines<Enemy> Machines() const;
    // Wounded, the story's scene still due: its intention, else NONE.
    BehaviourState StoryOverride() const;
    // The side effects of the boss scenes when the frame step moved from previous to entered.
    void OnStateChanged(State<Enemy>* previous, State<Enemy>* entered);
    void PlayDeathEcho();
    engine::Routine DoReaction();
    engine::Routine DoRandomisation();
    engine::Routine DeathRoutine(engine::Ref<Character> damageSource, float fatalDamage);
    engine::Routine SayAfterSuckerPunch();
};
