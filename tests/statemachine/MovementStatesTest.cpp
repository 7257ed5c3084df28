#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/Time.h"
#include "kit/TapHandler.h"
#include "shell/CameraBoundaryPoint.h"
#include "statemachine/Dodge.h"
#include "statemachine/MovingState.h"
#include "statemachine/SlidingState.h"
#include "tests/statemachine/StateTestFixture.h"

namespace {

using statetest::FighterStateTest;
using statetest::StandInEnemy;
using statetest::StandInFighter;
using statetest::StandInPlayer;
using Move = StandInFighter::Move;

// Distances are checked as speed times this, so the tables can hold plain units per second. Ki is
// checked against deltaTime instead, because it is spent per frame in Update.
float Dt() { return engine::Time::fixedDeltaTime(); }

class MovementStatesTest : public FighterStateTest {};

// --- Walking and dashing

TEST_F(MovementStatesTest, EntryImposesTheMoveAndLeavingResetsMoveAndAnimationSpeed) {
    MovingState<StandInPlayer> keeps;
    player->movement = Move::BACK;
    keeps.Start(*player);
    EXPECT_EQ(player->movement, Move::BACK) << "a state built without a move keeps the request";

    MovingState<StandInPlayer> dash(Move::FAST);
    dash.Start(*player);
    EXPECT_EQ(player->movement, Move::FAST);

    // The speeds are moved off 1 first, or the reset could not be seen. The effect animator gets a
    // value of its own, so being left alone differs from following the body.
    player->Anim->speed = 0.5f;
    player->hairAnim->speed = 0.5f;
    player->effectAnim->speed = 0.25f;
    dash.CleanUp(*player);
    EXPECT_EQ(player->movement, Move::NONE);
    EXPECT_EQ(player->Anim->speed, 1);
    EXPECT_EQ(player->hairAnim->speed, 1);
    EXPECT_EQ(player->effectAnim->speed, 0.25f) << "an animator without the body's tag is not the body's";
    EXPECT_FALSE(dash.IsDone(*player));
}

// One row of the movement table: a situation and what a single physics step must make of it. The
// rows use designated initializers, which must follow the order of declaration, so moving a field
// here means reordering the rows too. The defaults describe a rested player on the ground and out
// of a fight.
struct MoveCase {
    std::string name;
    bool isEnemy;
    Move movement;
    // The situation.
    float stamina = 100;
    bool engaged = false;
    bool enemyInCombatRange = false;
    // Starts at 2 because level 1 without a prestige is exempt from the exhaustion slowdown; with
    // 1 as the default, the exhausted player rows would have to expect full speed.
    int level = 2;
    int prestiges = 0;
    bool ignoreSlowdown = false;
    bool playerDead = false;
    bool grounded = true;
    float moveSpeedMod = 1;
    // What one physics step does.
    float unitsPerSecond = 0;  // signed along the world's x
    std::string animation;
    float scaleX = 1;  // the body sprite's x scale after the step
    float animSpeed = 1;
    // The request left on the fighter after the step. It differs from movement where exhaustion
    // downgrades a dash: forward dashes end as FORWARD, backward ones as BACK.
    Move movementAfter = Move::NONE;
    // Counts switches instead of reading the final state, because a toggle called twice would
    // leave the aura as it was.
    int auraToggles = 0;
};

// The factors multiply: a player's walk back at 40 drops to 28 in combat range (times 0.7) and to
// 14 when also exhausted (times 0.5). A dash asked for while exhausted is walked, so 260 becomes
// 20 and not 130. On the ground FORWARD is +x for the player and -x for the enemy, while the
// airborne row follows the sprite's facing.
TEST_F(MovementStatesTest, OnePhysicsStepMovesByRequestSituationAndFacing) {
    const std::vector<MoveCase> cases = {
        {.name = "walk", .isEnemy = false, .movement = Move::FORWARD, .unitsPerSecond = 40, .animation = "Walk",
         .movementAfter = Move::FORWARD},
        {.name = "out of a fight walking back turns round", .isEnemy = false, .movement = Move::BACK,
         .unitsPerSecond = -40, .animation = "Walk", .scaleX = -1, .movementAfter = Move::BACK},
        {.name = "in a fight, back without turning, slower in combat range", .isEnemy = false, .movement = Move::BACK,
         .engaged = true, .enemyInCombatRange = true, .unitsPerSecond = -28, .animation = "Walk_Back",
         .movementAfter = Move::BACK},
        {.name = "engaged by a pursuer out of range: back at full speed", .isEnemy = false, .movement = Move::BACK,
         .engaged = true, .unitsPerSecond = -40, .animation = "Walk_Back", .movementAfter = Move::BACK},
        {.name = "dash", .isEnemy = false, .movement = Move::FAST, .unitsPerSecond = 120, .animation = "Fly_Fast",
         .movementAfter = Move::FAST},
        {.name = "super dash lights the aura", .isEnemy = false, .movement = Move::SUPER_FAST, .unitsPerSecond = 260,
         .animation = "Fly_Super_Fast", .movementAfter = Move::SUPER_FAST, .auraToggles = 1},
        {.name = "back dash turns round", .isEnemy = false, .movement = Move::BACK_FAST, .unitsPerSecond = -120,
         .animation = "Fly_Fast", .scaleX = -1, .movementAfter = Move::BACK_FAST},
        {.name = "back super dash", .isEnemy = false, .movement = Move::BACK_SUPER_FAST, .unitsPerSecond = -260,
         .animation = "Fly_Super_Fast", .scaleX = -1, .movementAfter = Move::BACK_SUPER_FAST, .auraToggles = 1},
        {.name = "no request stands idle, facing as before", .isEnemy = false, .movement = Move::NONE,
         .unitsPerSecond = 0, .animation = "Idle", .scaleX = -1, .movementAfter = Move::NONE},
        {.name = "slower body", .isEnemy = false, .movement = Move::FORWARD, .moveSpeedMod = 0.5f,
         .unitsPerSecond = 20, .animation = "Walk", .movementAfter = Move::FORWARD},
        {.name = "exhausted in a fight: half speed, half-speed animation", .isEnemy = false, .movement = Move::FORWARD,
         .stamina = 25, .engaged = true, .unitsPerSecond = 20, .animation = "Walk", .animSpeed = 0.5f,
         .movementAfter = Move::FORWARD},
        {.name = "exhausted in a fight: a super dash becomes a walk and lights nothing", .isEnemy = false,
         .movement = Move::SUPER_FAST, .stamina = 10, .engaged = true, .unitsPerSecond = 20, .animation = "Walk",
         .animSpeed = 0.5f, .movementAfter = Move::FORWARD},
        {.name = "exhausted in a fight: a back dash becomes a slow walk back", .isEnemy = false,
         .movement = Move::BACK_FAST, .stamina = 10, .engaged = true, .enemyInCombatRange = true,
         .unitsPerSecond = -14, .animation = "Walk_Back", .animSpeed = 0.5f, .movementAfter = Move::BACK},
        {.name = "exhausted out of a fight dashes at full speed", .isEnemy = false, .movement = Move::FAST,
         .stamina = 10, .unitsPerSecond = 120, .animation = "Fly_Fast", .movementAfter = Move::FAST},
        {.name = "exhausted at level 1 without a prestige is never slowed", .isEnemy = false, .movement = Move::FAST,
         .stamina = 10, .engaged = true, .level = 1, .unitsPerSecond = 120, .animation = "Fly_Fast",
         .movementAfter = Move::FAST},
        {.name = "level 1 with a prestige is slowed", .isEnemy = false, .movement = Move::FAST, .stamina = 10,
         .engaged = true, .level = 1, .prestiges = 1, .unitsPerSecond = 20, .animation = "Walk", .animSpeed = 0.5f,
         .movementAfter = Move::FORWARD},
        {.name = "a state that ignores the slowdown", .isEnemy = false, .movement = Move::FAST, .stamina = 10,
         .engaged = true, .ignoreSlowdown = true, .unitsPerSecond = 120, .animation = "Fly_Fast",
         .movementAfter = Move::FAST},
        {.name = "off the ground: flies and keeps facing left", .isEnemy = false, .movement = Move::FORWARD,
         .grounded = false, .unitsPerSecond = -40, .animation = "Fly", .scaleX = -1, .movementAfter = Move::FORWARD},
        {.name = "an enemy's forward is the world's left", .isEnemy = true, .movement = Move::FORWARD,
         .unitsPerSecond = -40, .animation = "Walk", .scaleX = -1, .movementAfter = Move::FORWARD},
        {.name = "an enemy backs off without turning while the player lives", .isEnemy = true, .movement = Move::BACK,
         .unitsPerSecond = 40, .animation = "Walk_Back", .scaleX = -1, .movementAfter = Move::BACK},
        {.name = "an enemy backs off slower while the player has it in combat range", .isEnemy = true,
         .movement = Move::BACK, .enemyInCombatRange = true, .unitsPerSecond = 28, .animation = "Walk_Back",
         .scaleX = -1, .movementAfter = Move::BACK},
        {.name = "an enemy turns and walks away once the player is dead", .isEnemy = true, .movement = Move::BACK,
         .playerDead = true, .unitsPerSecond = 40, .animation = "Walk", .scaleX = 1, .movementAfter = Move::BACK},
        {.name = "an exhausted enemy is slowed in any case", .isEnemy = true, .movement = Move::FAST, .stamina = 20,
         .unitsPerSecond = -20, .animation = "Walk", .scaleX = -1, .animSpeed = 0.5f, .movementAfter = Move::FORWARD},
        {.name = "an enemy's super dash", .isEnemy = true, .movement = Move::SUPER_FAST, .unitsPerSecond = -260,
         .animation = "Fly_Super_Fast", .scaleX = -1, .movementAfter = Move::SUPER_FAST, .auraToggles = 1},
    };
    // The same two fighters serve all the rows, so each pass sets its inputs and the values it
    // will check again; a leftover animation speed of 0.5 or a lit aura would otherwise spill into
    // the next row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInFighter* fighter = c.isEnemy ? static_cast<StandInFighter*>(enemy) : player;
        // Facing the world's left before the step, so every turn shows.
        fighter->Sprite->transform().SetLocalScale({-1, 1, 1});
        fighter->transform().SetPosition({0, 0, 0});
        fighter->movement = c.movement;
        fighter->stamina = c.stamina;
        fighter->grounded = c.grounded;
        fighter->moveSpeedMod = c.moveSpeedMod;
        fighter->auraActive = false;
        fighter->auraToggles = 0;
        fighter->Anim->speed = 1;
        fighter->hairAnim->speed = 1;
        // Set on the player even for an enemy row, since how an enemy backs off depends on the
        // player's combat range and on whether the player lives.
        player->engaged = c.engaged;
        player->enemyInCombatRange = c.enemyInCombatRange;
        player->level = c.level;
        player->prestiges = c.prestiges;
        player->isDead = c.playerDead;

        if (c.isEnemy) {
            MovingState<StandInEnemy> state(c.movement, c.ignoreSlowdown);
            state.Start(*enemy);
            state.FixedUpdate(*enemy);
        } else {
            MovingState<StandInPlayer> state(c.movement, c.ignoreSlowdown);
            state.Start(*player);
            state.FixedUpdate(*player);
        }
        EXPECT_NEAR(fighter->transform().position().x, c.unitsPerSecond * Dt(), 1e-4);
        EXPECT_EQ(fighter->intendedAnimation, c.animation);
        EXPECT_EQ(fighter->Sprite->transform().localScale().x, c.scaleX);
        EXPECT_EQ(fighter->Anim->speed, c.animSpeed);
        EXPECT_EQ(fighter->hairAnim->speed, c.animSpeed);
        EXPECT_EQ(fighter->movement, c.movementAfter);
        EXPECT_EQ(fighter->auraToggles, c.auraToggles);
    }
}

TEST_F(MovementStatesTest, ASuperDashLeavesAnAuraThatIsAlreadyOn) {
    MovingState<StandInPlayer> state(Move::SUPER_FAST);
    player->auraActive = true;
    state.Start(*player);
    // Two steps, because a state that toggled on every super dash step would turn the lit aura off
    // and on again: the final flag would look right, and just the toggle count would give it away.
    state.FixedUpdate(*player);
    state.FixedUpdate(*player);
    EXPECT_EQ(player->auraToggles, 0);
    EXPECT_TRUE(player->auraActive);
}

TEST_F(MovementStatesTest, RecoveredStaminaBringsTheFullAnimationSpeedBack) {
    MovingState<StandInPlayer> state(Move::FORWARD);
    player->engaged = true;
    player->stamina = 10;
    state.Start(*player);
    state.FixedUpdate(*player);
    EXPECT_EQ(player->Anim->speed, 0.5f);
    // Stamina rises within the same activation, without a new Start, so the slowdown has to be
    // worked out anew in the next step and the 0.5 written by the step before must be undone.
    player->stamina = 60;
    state.FixedUpdate(*player);
    EXPECT_EQ(player->Anim->speed, 1);
    EXPECT_EQ(player->hairAnim->speed, 1);
    EXPECT_NEAR(player->moves.back(), 40 * Dt(), 1e-5);
}

// Ki of exactly one frame's dash.
constexpr float JUST_ENOUGH = -1;

struct KiCase {
    std::string name;
    bool isEnemy;
    Move movement;
    float ki;
    float kiBonusPercent;
    float kiPerSecond;  // what the frame costs (0: nothing spent)
    Move movementAfter;
};

TEST_F(MovementStatesTest, ThePlayersDashSpendsKiEveryFrameOrDropsToAWalk) {
    // A frame is run so that deltaTime has a length. With 0 every cost would be 0 and the amounts
    // would match whatever the state did, so the assertion stops the test first.
    RunFrames(1);
    const float dt = engine::Time::deltaTime();
    ASSERT_GT(dt, 0);
    // Worked with a frame of 1/60 s: a dash costs 1.55 / 60, about 0.026, so 0.01 is too little; a
    // super dash costs 4.5 / 60 = 0.075, so 0.05 is too little. A bonus of 20 percent leaves 4.5 *
    // 0.8 = 3.6 per second.
    const std::vector<KiCase> cases = {
        {"dash", false, Move::FAST, 50, 0, 1.55f, Move::FAST},
        {"back dash", false, Move::BACK_FAST, 50, 0, 1.55f, Move::BACK_FAST},
        {"super dash", false, Move::SUPER_FAST, 50, 0, 4.5f, Move::SUPER_FAST},
        {"the ki bonus takes its share off", false, Move::SUPER_FAST, 50, 20, 4.5f * 0.8f, Move::SUPER_FAST},
        {"just enough ki", false, Move::FAST, JUST_ENOUGH, 0, 1.55f, Move::FAST},
        {"too little ki: walks on, keeping the ki", false, Move::FAST, 0.01f, 0, 0, Move::FORWARD},
        {"too little ki for a super dash", false, Move::SUPER_FAST, 0.05f, 0, 0, Move::FORWARD},
        {"too little ki backwards walks back", false, Move::BACK_SUPER_FAST, 0, 0, 0, Move::BACK},
        {"walking costs nothing", false, Move::FORWARD, 50, 0, 0, Move::FORWARD},
        {"an enemy's dash costs nothing", true, Move::FAST, 50, 0, 0, Move::FAST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInFighter* fighter = c.isEnemy ? static_cast<StandInFighter*>(enemy) : player;
        // The marker is swapped for the real price here, as the frame length is known just at run
        // time. Owning exactly the price must still be enough for the dash.
        const float ki = c.ki == JUST_ENOUGH ? 1.55f * dt : c.ki;
        fighter->ki = ki;
        player->bonusData.kiBonusPercent = c.kiBonusPercent;
        if (c.isEnemy) {
            MovingState<StandInEnemy> state(c.movement);
            state.Start(*enemy);
            // Update and not FixedUpdate: the ki is charged per frame, and the same call writes
            // the fallback to a walk into the fighter's movement request.
            state.Update(*enemy);
        } else {
            MovingState<StandInPlayer> state(c.movement);
            state.Start(*player);
            state.Update(*player);
        }
        EXPECT_NEAR(fighter->ki, ki - c.kiPerSecond * dt, 1e-6);
        EXPECT_EQ(fighter->movement, c.movementAfter);
    }
}

TEST_F(MovementStatesTest, FootstepsFallOnStepFramesAtMostEveryFifthOfASecond) {
    // More than the fifth of a second between steps goes by first, so the silence that follows can
    // come just from the frame number.
    RunSeconds(0.3);
    MovingState<StandInPlayer> state(Move::FORWARD);
    state.Start(*player);
    player->frameNumber = 7;
    state.FixedUpdate(*player);
    EXPECT_TRUE(player->sounds.empty()) << "not a step frame";

    for (const int frame : {6, 13, 51}) {
        SCOPED_TRACE(frame);
        player->sounds.clear();
        player->frameNumber = frame;
        state.FixedUpdate(*player);
        state.FixedUpdate(*player);  // the same moment: no second step
        ASSERT_EQ(player->sounds.size(), 1u);
        const auto& sound = player->sounds[0];
        EXPECT_EQ(sound.pitch, 1);
        // The clip is drawn at random, so either one is accepted, but each must come with its own
        // volume.
        if (sound.clip == step2) {
            EXPECT_EQ(sound.volume, 0.5f);
        } else {
            EXPECT_EQ(sound.clip, step1);
            EXPECT_EQ(sound.volume, 0.16f);
        }
        RunSeconds(0.25);
    }

    // Mostly the second clip: four in five.
    int second = 0;
    // frameNumber is still 51 from the loop above, a step frame, and 0.21 s is just over the
    // interval, so each pass gives one footstep to count. At a chance of 0.8, 200 passes average
    // 160 second clips with a standard deviation of about 5.7, so the bounds leave more than three
    // deviations on either side.
    for (int i = 0; i < 200; ++i) {
        player->sounds.clear();
        RunSeconds(0.21);
        state.FixedUpdate(*player);
        ASSERT_EQ(player->sounds.size(), 1u);
        if (player->sounds[0].clip == step2) ++second;
    }
    EXPECT_GT(second, 140);
    EXPECT_LT(second, 185);
}

TEST_F(MovementStatesTest, DashesSoundTheFlightAtMostEveryHalfSecond) {
    RunSeconds(0.6);
    MovingState<StandInPlayer> state(Move::FAST);
    state.Start(*player);
    // 6 is a step frame for a walk, so a single sound here shows that the flight takes the place
    // of the footsteps and is not added to them.
    player->frameNumber = 6;
    state.FixedUpdate(*player);
    ASSERT_EQ(player->sounds.size(), 1u) << "no footsteps while flying";
    EXPECT_EQ(player->sounds[0].clip, flight);
    EXPECT_EQ(player->sounds[0].volume, 0.03f);
    // The list is not cleared from here on, so its size is a running count: 0.4 s after the first
    // sound nothing is added, and at 0.55 s the second one comes.
    RunSeconds(0.4);
    state.FixedUpdate(*player);
    EXPECT_EQ(player->sounds.size(), 1u);
    RunSeconds(0.15);
    state.FixedUpdate(*player);
    EXPECT_EQ(player->sounds.size(), 2u);
}

// --- The slide

TEST_F(MovementStatesTest, ASlideFreezesTheBodyAndGlidesToAStopInAboutASecondAndAHalf) {
    for (const bool facingRight : {true, false}) {
        SCOPED_TRACE(facingRight);
        player->Anim->SetEnabled(true);
        player->hairAnim->SetEnabled(false);  // already off: not the slide's to give back
        player->effectAnim->SetEnabled(true);
        player->Sprite->transform().SetLocalScale({facingRight ? 1.0f : -1.0f, 1, 1});
        player->moves.clear();
        SlidingState<StandInPlayer> slide;
        slide.Start(*player);
        EXPECT_EQ(player->intendedAnimation, "Stance");

        slide.FixedUpdate(*player);
        EXPECT_FALSE(player->Anim->enabled());
        EXPECT_TRUE(player->effectAnim->enabled());
        // The list holds the animators the slide switched off itself, here just the body's: the
        // hair's was off already and the effect's was left running. This is what lets CleanUp wake
        // the body without waking the hair.
        EXPECT_EQ(slide.animators.size(), 1u);
        ASSERT_EQ(player->moves.size(), 1u);
        EXPECT_FLOAT_EQ(player->moves[0], (facingRight ? 70 : -70) * Dt()) << "the first step at the full speed";

        int steps = 1;
        float distance = std::abs(player->moves[0]);
        // Steps the slide until it reports itself done, adding up distances without their sign so
        // that both directions share the sums below. The limit of 200 turns a slide that does not
        // end into a failure instead of a hang.
        while (!slide.IsDone(*player)) {
            slide.FixedUpdate(*player);
            distance += std::abs(player->moves.back());
            ASSERT_LT(++steps, 200);
        }
        // The speed falls evenly from 70 to the stopping speed of 5 at 42 per second, which takes
        // 65 / 42, about 1.55 s. The distance is the difference of the squared speeds over twice
        // the deceleration: (4900 - 25) / 84, about 58. Both need a tolerance because the speed
        // drops in steps, not smoothly.
        EXPECT_NEAR(steps * Dt(), (70.0f - 5) / 42, 0.03f);
        EXPECT_NEAR(distance, (70.0f * 70 - 5 * 5) / (2 * 42), 1.0f);
        for (float move : player->moves) EXPECT_EQ(move > 0, facingRight);

        const std::size_t movesWhenDone = player->moves.size();
        slide.FixedUpdate(*player);
        EXPECT_EQ(player->moves.size(), movesWhenDone) << "a finished slide does not creep on";

        slide.CleanUp(*player);
        EXPECT_TRUE(player->Anim->enabled());
        EXPECT_FALSE(player->hairAnim->enabled());
    }
}

TEST_F(MovementStatesTest, ASlideStartsOverOnEveryActivation) {
    SlidingState<StandInPlayer> slide;
    slide.Start(*player);
    // The bound ends the loop even if the slide does not finish; the assertion after it makes sure
    // that the restart is tried on a slide that has really run down.
    for (int i = 0; i < 100 && !slide.IsDone(*player); ++i) slide.FixedUpdate(*player);
    ASSERT_TRUE(slide.IsDone(*player));
    slide.CleanUp(*player);

    slide.Start(*player);
    EXPECT_FALSE(slide.IsDone(*player));
    EXPECT_EQ(slide.speed, SlidingState<StandInPlayer>::START_SPEED);
    // Drops the first run's moves, so index 0 is the first step after the restart, at 70 again and
    // not near the 5 where the last run ended.
    player->moves.clear();
    slide.FixedUpdate(*player);
    EXPECT_FALSE(player->Anim->enabled()) << "frozen again";
    EXPECT_FLOAT_EQ(player->moves.at(0), 70 * Dt());
    slide.CleanUp(*player);
    EXPECT_TRUE(player->Anim->enabled());
}

// --- The dodge

TEST_F(MovementStatesTest, ADodgeCostsStaminaAndKiAndLeavesAnAfterImage) {
    // Three amounts of ki: 100 leaves 97.2, 2.8 is spent to nothing, and 1 is too little, yet the
    // dodge still goes ahead and the ki stops at 0 instead of going negative.
    for (const float ki : {100.0f, 2.8f, 1.0f}) {
        SCOPED_TRACE(ki);
        fadeOuts.clear();
        player->sounds.clear();
        player->staminaCosts.clear();
        player->ki = ki;
        player->transform().SetPosition({12, 3, 0});
        Dodge<StandInPlayer> dodgeState(true);
        dodgeState.Start(*player);
        // Start takes the costs, plays the sound and leaves the image; the jump itself waits for
        // FixedUpdate, so the state is not done yet.
        EXPECT_FALSE(dodgeState.IsDone(*player));
        ASSERT_EQ(player->staminaCosts.size(), 1u);
        EXPECT_EQ(player->staminaCosts[0].amount, 10);
        EXPECT_EQ(player->staminaCosts[0].noRegenTime, 0);
        EXPECT_NEAR(player->ki, std::max(0.0f, ki - 2.8f), 1e-5);
        EXPECT_EQ(player->intendedAnimation, "Stance");
        ASSERT_EQ(fadeOuts.size(), 1u);
        EXPECT_EQ(dodgeState.fadeOutMask.get(), fadeOuts[0].get());
        EXPECT_EQ(fadeOuts[0]->transform().position(), (engine::Vec3{12, 3, 0}));
        ASSERT_EQ(player->sounds.size(), 1u);
        EXPECT_EQ(player->sounds[0].clip, dodge);
        EXPECT_EQ(player->sounds[0].volume, 1);
        EXPECT_GE(player->sounds[0].pitch, 1.3f);
        EXPECT_LE(player->sounds[0].pitch, 1.4f);
    }
}

TEST_F(MovementStatesTest, OnlyThePlayersDodgeClearsTheComboHistory) {
    TapHandler::stateHistory.emplace_front();
    // The enemy goes first, while the history still has its entry. The other way round the list
    // would be empty already and the enemy's part would prove nothing.
    Dodge<StandInEnemy>(true).Start(*enemy);
    EXPECT_FALSE(TapHandler::stateHistory.empty());
    Dodge<StandInPlayer>(true).Start(*player);
    EXPECT_TRUE(TapHandler::stateHistory.empty());
}

struct DodgeCase {
    std::string name;
    bool isEnemy;
    bool isForward;
    // For a player row, a value other than the zero vector selects the constructor that takes a
    // point, and isForward is then not used.
    engine::Vec3 target;
    float facingX;
    float rightEdgeDistance;
    // Together with rightEdgeDistance this limits a player's backward dodge. In the row with 60
    // and 50, 60 + 20 - 25 - 50 = 5, plus the least step of 4, gives 9, hence the landing at 91.
    float distanceFromEnemy;
    engine::Vec3 landing;  // from the start at (100, 0, 0)
    int forwardDodgeEvents;
};

TEST_F(MovementStatesTest, ADodgeJumpsOnceByDirectionNotFacingOrOntoItsPoint) {
    const std::vector<DodgeCase> cases = {
        {"forward is the world's right", false, true, {}, 1, 0, 200, {135, 0, 0}, 1},
        {"forward while facing left is still right", false, true, {}, -1, 0, 200, {135, 0, 0}, 1},
        {"backward with no enemy near: the least step", false, false, {}, 1, 0, 200, {96, 0, 0}, 0},
        {"backward, just inside the pursuit range", false, false, {}, 1, 60, 50, {91, 0, 0}, 0},
        {"backward with room: the full distance", false, false, {}, -1, 100, 50, {65, 0, 0}, 0},
        {"an enemy's backward dodge is never shortened", true, false, {}, 1, 0, 200, {65, 0, 0}, 0},
        {"an enemy's forward dodge tells nothing", true, true, {}, -1, 0, 200, {135, 0, 0}, 0},
        {"onto a point", false, true, {10, 5, 0}, 1, 0, 200, {10, 5, 0}, 0},
        {"a point at the origin is no point", false, true, {0, 0, 0}, 1, 0, 200, {135, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int events = 0;
        const auto listener = DodgeEvents::onPlayerForwardDodge.Add([&events] { ++events; });
        CameraBoundaryPoint::rightEdgeDistance = c.rightEdgeDistance;
        player->distanceFromEnemy = c.distanceFromEnemy;
        StandInFighter* fighter = c.isEnemy ? static_cast<StandInFighter*>(enemy) : player;
        fighter->transform().SetPosition({100, 0, 0});
        fighter->Sprite->transform().SetLocalScale({c.facingX, 1, 1});
        fadeOuts.clear();
        // Generic because states and fighters differ in type from row to row. played is cleared
        // after Start, so the one Stance must come from the jump. A second jump by the last
        // FixedUpdate would show in the position, the events or the number of after-images checked
        // below.
        const auto run = [&](auto& state, auto& who) {
            state.Start(who);
            who.played.clear();
            state.FixedUpdate(who);
            EXPECT_TRUE(state.IsDone(who));
            EXPECT_EQ(who.played, std::vector<std::string>{"Stance"});
            state.FixedUpdate(who);  // once only
        };
        const bool hasTarget = !(c.target == engine::Vec3{});
        if (c.isEnemy) {
            Dodge<StandInEnemy> state(c.isForward);
            run(state, *enemy);
        } else if (hasTarget) {
            Dodge<StandInPlayer> state(c.target);
            run(state, *player);
        } else {
            Dodge<StandInPlayer> state(c.isForward);
            run(state, *player);
        }
        const engine::Vec3 at = fighter->transform().position();
        EXPECT_NEAR(at.x, c.landing.x, 1e-4);
        EXPECT_NEAR(at.y, c.landing.y, 1e-4);
        EXPECT_EQ(events, c.forwardDodgeEvents);
        ASSERT_EQ(fadeOuts.size(), 2u);
        EXPECT_EQ(fadeOuts[0]->transform().position().x, 100);
        EXPECT_NEAR(fadeOuts[1]->transform().position().x, c.landing.x, 1e-4) << "the second after-image lands too";
        // The listener writes to this pass's counter through a reference, so it has to go before
        // the counter does.
        DodgeEvents::onPlayerForwardDodge.Remove(listener);
    }
}

TEST_F(MovementStatesTest, ABackwardDodgeKeepsThePlayerWithinReachOfTheEnemy) {
    struct Case {
        float rightEdgeDistance, distanceFromEnemy, length;
    };
    // reach = edge + 20; length = min(max(reach - 25 - distance, 0) + 4, 35)
    for (const Case& c : std::vector<Case>{{0, 200, 4}, {205, 200, 4}, {206, 200, 5}, {60, 50, 9}, {100, 50, 35},
                                           {200, 0, 35}, {50, 45, 4}}) {
        SCOPED_TRACE(testing::Message() << c.rightEdgeDistance << " / " << c.distanceFromEnemy);
        CameraBoundaryPoint::rightEdgeDistance = c.rightEdgeDistance;
        // The cases sit around the limits: 205 with 200 leaves no spare room and gives the least
        // step of 4, 206 leaves 1 and gives 5, and 100 with 50 would give 49 but is capped at 35.
        EXPECT_NEAR(Dodge<StandInPlayer>::BackwardDodgeLength(c.distanceFromEnemy), c.length, 1e-4);
    }
}

TEST_F(MovementStatesTest, ADodgeBlockedByAnObstacleStopsThere) {
    player->transform().SetPosition({0, 0, 0});
    // The dodge asks for its full 35 and the body is stopped at 20. moves records what was asked
    // for, not what was covered, which is why the two checks differ. Being blocked does not keep
    // the state from finishing.
    player->obstacleX = 20;
    Dodge<StandInPlayer> state(true);
    state.Start(*player);
    state.FixedUpdate(*player);
    EXPECT_EQ(player->moves, std::vector<float>{35}) << "the dodge goes through MoveTransform";
    EXPECT_EQ(player->transform().position().x, 20);
    EXPECT_TRUE(state.IsDone(*player));
}

}  // namespace
