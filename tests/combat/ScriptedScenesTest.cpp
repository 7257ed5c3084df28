// The scripted states of the boss scenes, driven one at a time on an enemy: saying lines in a
// pose, laughing, revealing hidden power with its push, and the rainbow boss's transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "combat/DreamscapeSpirit.h"
#include "records/Stages.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "combat/RainbowBossTransformation.h"
#include "statemachine/Laughing.h"
#include "statemachine/PlayAndSay.h"
#include "statemachine/PowerBlowBack.h"
#include "statemachine/RevealPower.h"
#include "tests/combat/EnemyMachineWorld.h"

namespace {

using enemymachine::EnemyMachineTest;
using enemymachine::MachineEnemy;
using engine::Decimal;
using Skill = Character::Skill;

// Narrowed to float so that it compares directly with the float time stamps the states keep, such
// as startTime and stateChangeTime.
float Now() { return static_cast<float>(engine::Time::time()); }

// Steps one machine with the frame and the physics step, as a fighter's own step would.
class Driver : public engine::Component {
public:
    // Null until Drive sets it; both steps check for that, so a driver without a machine simply
    // idles.
    std::shared_ptr<Enemy::Machine> machine;
    void Update() override {
        if (machine) machine->Update();
    }
    void FixedUpdate() override {
        if (machine) machine->FixedUpdate();
    }
};

// Leaves the driven state when told.
class Away : public State<Enemy> {
public:
    std::string ToString() const override { return "Away"; }

protected:
    void Perform(Enemy&) override {}
};

// A test makes an enemy with MakeSpeaker, hands a state to Drive and then steps time with
// RunFrames or RunUntil. The members describe the latest enemy and state, except leave, which
// every driven state reads, so two machines running at once both leave when it is set.
class ScriptedScenesTest : public EnemyMachineTest {
protected:
    ScriptedScenesTest() {
        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        // Builds a bubble from code: sprite and sound on the root, and the text on a child object.
        // Without this function the talking states would have nothing to build their Speak from.
        prefabs->speak = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* root = s.CreateObject("Speech bubble", parent);
            auto* speak = root->AddComponent<Speak>();
            speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
            speak->audioSource = root->AddComponent<engine::AudioSource>();
            speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
            return root;
        };
        // The length of 100 keeps a play sounding long after it starts, so the rainbow boss's test
        // can still count its first play together with the second one near the end.
        prefabs->scaryBassSound = engine::MakeAudioClip("scaryBass", 100);
    }

    // An enemy with a health bar and a voice of its own, its own steps off.
    MachineEnemy* MakeSpeaker(const std::function<void(MachineEnemy&)>& fill = {}) {
        // The bar is replaced on each call, so a test with two enemies checks the bar of the one
        // made last. The caller's fill runs after the bar and the audio source exist and can
        // change either.
        return MakeMachineEnemy([&](MachineEnemy& e) {
            e.object().AddComponent<engine::AudioSource>();
            healthBar = Make("Health bar", &e.transform());
            // The tests watch this bar to see the listed parts hidden while a state speaks and
            // shown again once it is left.
            e.turnTheseOffDuringDeathAnimation.push_back(healthBar);
            if (fill) fill(e);
        });
    }
    // Drives the state on the enemy from the next frame on; `leave` moves it to `away`.
    template <typename S>
    S& Drive(Enemy& enemy, std::unique_ptr<S> made) {
        // The graph takes ownership of the state and the machine shares the graph, so the returned
        // reference stays usable as long as the driver holds its machine.
        auto graph = std::make_shared<Enemy::States>();
        S& state = graph->Adopt(std::move(made));
        away = &graph->Add<Away>();
        // The condition captures the fixture and reads leave each time it is evaluated, so a test
        // can flip the flag long after this call. It must be false again before another state is
        // driven, or that state would be left at once.
        state.MovesTo(*away, std::make_shared<GenericCondition<Enemy>>([this](Enemy&) { return leave; }));
        auto* driver = Make("Driver")->AddComponent<Driver>();
        driver->machine = std::make_shared<Enemy::Machine>(enemy, state, graph);
        drivers.push_back(driver);
        return state;
    }
    // Runs frames until the test holds (at most the seconds); false when it never did.
    bool RunUntil(const std::function<bool()>& test, double seconds) {
        // Counts 60 frames to the second, so 5 seconds is at most 300 frames. The test comes
        // before each frame, so a condition that already holds costs no time, and the check after
        // the loop covers the last frame run.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (test()) return true;
            RunFrames(1);
        }
        return test();
    }
    std::vector<Speak*> Bubbles() const { return scene.FindComponents<Speak>(); }
    int Sounding(const engine::AudioClipPtr& clip) const {
        int n = 0;
        for (const engine::AudioSource* source : scene.FindComponents<engine::AudioSource>()) {
            // Counts plays rather than sources: one source sounding the clip twice adds two.
            for (const auto& s : source->Sounding()) n += s.clip == clip ? 1 : 0;
        }
        return n;
    }

    Prefabs* prefabs = nullptr;
    engine::Object* healthBar = nullptr;
    State<Enemy>* away = nullptr;
    bool leave = false;
    std::vector<Driver*> drivers;
};

TEST_F(ScriptedScenesTest, APointHoldsForItsTimeAndOnePassThenTheStanceUntilTheLinesAreSaid) {
    const struct {
        // The stance comes at the later of the requested time and one pass of the pose, which
        // takes 0.5 s. A request for 2.0 s therefore holds for 2.0 s, while 0.2 s is stretched to
        // 0.5 s.
        float startAnimDuration, earliestStance;
    } rows[] = {{2.0f, 2.0f}, {0.2f, 0.5f}};
    for (const auto& r : rows) {
        MachineEnemy* enemy = MakeSpeaker();
        auto& say = Drive(*enemy, std::make_unique<PlayAndSay<Enemy>>(Animation::POINT, Animation::STANCE, std::nullopt,
                                                                      r.startAnimDuration, 0.0f,
                                                                      std::vector<std::string>{"Hi", "Go"}));
        // The state has to be entered before animStartTime and the bubble can be read.
        RunFrames(1);
        const float start = say.animStartTime;
        EXPECT_EQ(enemy->GetCurrentAnim(), Animation::POINT);
        EXPECT_FALSE(healthBar->activeSelf());
        ASSERT_NE(say.GetSpeak(), nullptr);
        ASSERT_TRUE(RunUntil([&] { return enemy->GetCurrentAnim() == Animation::STANCE; }, 5));
        // (The pose began playing a frame before the state's first Perform.)
        EXPECT_GE(Now() - start, r.earliestStance - 0.02f) << r.startAnimDuration;
        // For the short row the accepted window is 0.48 to 0.6 s, which rules out a change at the
        // requested 0.2 s.
        EXPECT_LT(Now() - start, r.earliestStance + 0.1f) << r.startAnimDuration;
        EXPECT_EQ(say.whatWeUpTo, PlayAndSay<Enemy>::WhatWeUpTo::DURATION_ANIM);
        // Done in the frame the bubble is: the bubble goes then.
        engine::Ref<Speak> bubble(say.GetSpeak());
        ASSERT_TRUE(RunUntil([&] { return say.IsDone(*enemy); }, 30));
        EXPECT_FALSE(bubble);
        EXPECT_EQ(enemy->GetCurrentAnim(), Animation::STANCE);
        // Being done does not bring the bar back; leaving the state does, as the next frame shows.
        EXPECT_FALSE(healthBar->activeSelf());
        leave = true;
        RunFrames(1);
        EXPECT_TRUE(healthBar->activeSelf());
        // Reset for the next row, whose state would otherwise leave before it had said anything.
        leave = false;
    }
}

TEST_F(ScriptedScenesTest, ASpeechOverDuringTheStartPoseEndsTheStateInThatPoseAndLeavingEarlyClosesIt) {
    MachineEnemy* enemy = MakeSpeaker();
    // The start pose is given 10 s, far longer than the speech, so the state can be done within 3
    // s only if the end of the lines overrides the pose's time.
    auto& say = Drive(*enemy, std::make_unique<PlayAndSay<Enemy>>(Animation::POINT, Animation::STANCE, std::nullopt,
                                                                  10.0f, 0.0f, std::vector<std::string>{"Hi"}));
    RunFrames(1);
    // Shortens the wait after the text so that the whole speech fits into the 3 s allowed below.
    say.GetSpeak()->standardDelayAfterText = 0.2f;
    ASSERT_TRUE(RunUntil([&] { return say.IsDone(*enemy); }, 3));
    EXPECT_EQ(enemy->GetCurrentAnim(), Animation::POINT);
    EXPECT_EQ(say.whatWeUpTo, PlayAndSay<Enemy>::WhatWeUpTo::START_ANIM);

    MachineEnemy* other = MakeSpeaker();
    // This form takes just a pose and the lines. The line is long so that it is still being said
    // when the state is left two frames later.
    auto& early = Drive(*other, std::make_unique<PlayAndSay<Enemy>>(Animation::POINT, std::vector<std::string>{"A long, long line"}));
    RunFrames(2);
    engine::Ref<Speak> bubble(early.GetSpeak());
    ASSERT_TRUE(bubble);
    EXPECT_FALSE(healthBar->activeSelf());
    leave = true;
    RunFrames(1);
    EXPECT_FALSE(bubble);
    EXPECT_TRUE(healthBar->activeSelf());
    // Closing the bubble by leaving does not count as having finished: the state reports done only
    // for a speech that ran to its end.
    EXPECT_FALSE(early.IsDone(*other));
}

TEST_F(ScriptedScenesTest, ALaughSoundsInTheFirstFrameAndAVoiceWithoutLaughsWaitsSilently) {
    const auto laugh = engine::MakeAudioClip("laugh", 0.5f);
    MachineEnemy* enemy = MakeSpeaker([&](MachineEnemy& e) { e.voice.laughter.variants = {laugh}; });
    // Assigned again once the enemy is made, so that the list holds exactly this clip when the
    // state starts.
    enemy->voice.laughter.variants = {laugh};
    auto& laughing = Drive(*enemy, std::make_unique<Laughing<Enemy>>());
    RunFrames(1);
    EXPECT_EQ(enemy->GetCurrentAnim(), "Laughing");
    // Started this frame; the first Perform comes with the next.
    RunFrames(1);
    EXPECT_EQ(Sounding(laugh), 1);
    // The next laugh is due after the clip's 0.5 s plus a pause of 0.1 to 0.35 s, so between 0.6
    // and 0.85 s. The lower bound gives way by 0.02 s for frame timing.
    const float wait = laughing.nextLaugh - Now();
    EXPECT_GE(wait, 0.5f + 0.1f - 0.02f);
    EXPECT_LE(wait, 0.5f + 0.35f);

    MachineEnemy* mute = MakeSpeaker();
    mute->voice.laughter.variants.clear();
    auto& silent = Drive(*mute, std::make_unique<Laughing<Enemy>>());
    RunFrames(2);
    // With no clip there is no length to wait for, so the fixed pause is used instead and the
    // state keeps running on an empty list.
    EXPECT_NEAR(silent.nextLaugh - Now(), Laughing<Enemy>::SILENT_PAUSE, 0.02f);
    RunSeconds(2.5);
    EXPECT_EQ(mute->lastVoiceAudioSource.get(), nullptr);
}

TEST_F(ScriptedScenesTest, TheRevealsPushFollowsThePowerRatioAndTheDistanceFromThePointAhead) {
    MachineEnemy* revealer = MakeSpeaker([](MachineEnemy& e) { e.basePowerLevel = e.powerLevel = Decimal(200); });
    Character* opponent = Make("Opponent")->AddComponent<Character>();
    opponent->maxStamina = opponent->stamina = 100;
    opponent->powerLevel = Decimal(100);
    RunFrames(1);
    // The push is measured from a point 20 in front of the revealer, on the side it faces, and not
    // from the revealer itself.
    const float ahead = revealer->transform().position().x + 20 * revealer->FacingSign();
    // The speed starts at 150 and falls evenly to 0 at a reach that grows with the ratio: 50 at
    // ratio 2, so a distance of 5 gives 150 * (1 - 5 / 50) = 135 and 25 gives 75. At ratio 5 the
    // reach is 70, so 60 still gives about 21. Ratio 1.5 pushes and 1.4 does not. The hurt time is
    // set at 135 and above here, but not at 75.
    const struct {
        float ratio, d, speed;
        bool hurt;
    } rows[] = {{2, 0, 150, true}, {2, 5, 135, true},  {2, 25, 75, false}, {2, 50, 0, false},
                {2, 60, 0, false}, {1.4f, 0, 0, false}, {1.5f, 0, 150, true}, {5, 60, 150 * (1 - 60.0f / 70), false}};
    for (const auto& r : rows) {
        revealer->powerLevel = Decimal(static_cast<double>(r.ratio * 100));
        // Cleared so that the hurt check sees this row's push and not what an earlier one left
        // behind.
        opponent->stopHurtinTime = 0;
        const float x = ahead + r.d;
        opponent->transform().SetPosition({x, 0, 0});
        PowerBlowBack::Push(*revealer, *opponent);
        // Push is called directly with no frame run in between, so the move is that of a single
        // physics step, and dividing by the step's length gives back the speed.
        const float moved = std::abs(opponent->transform().position().x - x);
        EXPECT_NEAR(moved / engine::Time::fixedDeltaTime(), r.speed, 0.01f) << r.ratio << " " << r.d;
        EXPECT_EQ(opponent->stopHurtinTime > Now(), r.hurt) << r.ratio << " " << r.d;
    }
    // At 5 or more the opponent reels on every step, however far.
    revealer->powerLevel = Decimal(500);
    // Starts from another pose so that HURT can only come from this push. The pose is checked
    // rather than stopHurtinTime, because the row with ratio 5 and distance 60 shows that time
    // left unset.
    opponent->Play(Animation::IDLE);
    opponent->transform().SetPosition({ahead + 500, 0, 0});
    PowerBlowBack::Push(*revealer, *opponent);
    EXPECT_EQ(opponent->GetCurrentAnim(), Animation::HURT);
    // Exactly equal: 500 is far beyond the reach of 70, so the opponent reels without moving.
    EXPECT_EQ(opponent->transform().position().x, ahead + 500);
}

TEST_F(ScriptedScenesTest, TheRevealBurstsAt1Point5PushesUntil3AndIsDoneAfter4) {
    for (const bool firstStage : {true, false}) {
        // The achievement is expected at position 1, 0, 0 and not at 2, 0, 0, so the same reveal
        // runs at both.
        world.combatPosition = FighterWorld::StagePosition{firstStage ? 1 : 2, 0, 0};
        // The list outlives a pass, so what the first stage earned would otherwise count for the
        // second.
        achievements.clear();
        MachineEnemy* boss = MakeSpeaker([](MachineEnemy& e) {
            e.basePowerLevel = Decimal(1000);
            e.skills = {Skill::HIDE_POWER};
        });
        // Far below the base of 1000, so the jump to full power at the flash can be seen.
        boss->powerLevel = Decimal(90);
        // At the very point the push is measured from, where it is strongest.
        PlayerAt(boss->transform().position().x + 20 * boss->FacingSign());
        player->maxStamina = player->stamina = 100;
        auto& reveal = Drive(*boss, std::make_unique<RevealPower<Enemy>>());
        RunFrames(1);
        // All three times below count from this one stamp: the flash at 1.5 s, the end of the push
        // at 3 s and done at 4 s.
        const float start = reveal.startTime;
        EXPECT_EQ(boss->GetCurrentAnim(), "Power_Up");
        ASSERT_TRUE(RunUntil([&] { return reveal.state == RevealPower<Enemy>::RevealState::MIDFLASH; }, 3));
        EXPECT_NEAR(Now() - start, 1.5f, 0.05f);
        EXPECT_EQ(boss->powerLevel, Decimal(1000));
        EXPECT_EQ(boss->GetCurrentAnim(), "High_Power_Up");
        const float playerX = player->transform().position().x;
        RunFrames(3);
        EXPECT_NE(player->transform().position().x, playerX);
        ASSERT_TRUE(RunUntil([&] { return reveal.state == RevealPower<Enemy>::RevealState::POSTFLASH; }, 3));
        EXPECT_NEAR(Now() - start, 3.0f, 0.05f);
        // Taken after the push has ended; three more frames must leave the player exactly here.
        const float settled = player->transform().position().x;
        RunFrames(3);
        EXPECT_EQ(player->transform().position().x, settled);
        ASSERT_TRUE(RunUntil([&] { return reveal.IsDone(*boss); }, 3));
        EXPECT_NEAR(Now() - start, 4.0f, 0.05f);
        const bool earned = std::find(achievements.begin(), achievements.end(), Achievement::VOZADUZA_REVEAL) !=
                            achievements.end();
        EXPECT_EQ(earned, firstStage);
    }
}

TEST_F(ScriptedScenesTest, TheRainbowBossTurnsIntoTheSpiritInItsTimedStepsAndStaysSo) {
    MachineEnemy* boss = MakeSpeaker([&](MachineEnemy& e) {
        e.isBoss = e.isRainbowBoss = true;
        e.basePowerLevel = e.powerLevel = Decimal(1000);
        e.maxHealth = 100;
        e.skills = {Skill::POWER_UP, Skill::BLAST};
        engine::Object* face = Make("Face", &e.transform());
        // Tagged as a body part, so the transformation has to find it and hide it when the boss's
        // own sprite takes over.
        face->SetTag(Paperdoll::BODY_PART_TAG);
        face->AddComponent<engine::Animator>()->controller = BodyFrames::Controller("Face", {1, 1}, false);
    });
    // A rainbow boss starts weakened, at 400 of the 1000 it was given, with its skills set aside.
    // The transformation later has to restore both.
    EXPECT_EQ(boss->powerLevel, Decimal(400));
    EXPECT_EQ(boss->rainbowBossRealSkills, (std::set<Skill>{Skill::POWER_UP, Skill::BLAST}));
    // Below the maximum, so that the refill to 100 is visible.
    boss->health = 30;
    engine::Object* face = boss->transform().Find("Face") ? &boss->transform().Find("Face")->object() : nullptr;
    ASSERT_NE(face, nullptr);
    // Kept far away until the landing is tested, so nothing happens to the player during the
    // earlier phases.
    PlayerAt(-1000);
    using P = RainbowBossTransformation<Enemy>::Phase;
    auto& turn = Drive(*boss, std::make_unique<RainbowBossTransformation<Enemy>>());
    RunFrames(1);
    EXPECT_EQ(boss->GetCurrentAnim(), "Destitute");
    const float y = boss->transform().position().y;
    const struct {
        P phase;
        float after;
    } timeline[] = {{P::SHAKE, 1.5f}, {P::WHATS_HAPPENING, 3.0f}};
    // Copied before the loop because stateChangeTime moves with each phase. The table's times
    // therefore add up from here: 1.5 s to SHAKE, and another 1.5 s to WHATS_HAPPENING.
    float start = turn.stateChangeTime;
    for (const auto& t : timeline) {
        ASSERT_TRUE(RunUntil([&] { return turn.state == t.phase; }, 5));
        EXPECT_NEAR(Now() - start, t.after, 0.05f);
    }
    EXPECT_FALSE(healthBar->activeSelf());
    // Its wait is over after 1.5 s, but the bubble is still talking.
    RunSeconds(1.6);
    EXPECT_EQ(turn.state, P::WHATS_HAPPENING);
    ASSERT_TRUE(turn.speak);
    EXPECT_FALSE(turn.speak->IsDone());
    ASSERT_TRUE(RunUntil([&] { return turn.state == P::AIR; }, 10));
    EXPECT_FALSE(turn.speak);
    EXPECT_TRUE(healthBar->activeSelf());
    // The ground height is remembered before the rise of 17, so the landing knows where to stop.
    EXPECT_EQ(turn.startY, y);
    EXPECT_EQ(boss->transform().position().y, y + 17);
    start = turn.stateChangeTime;
    // No level-up effect can be shown here: the step still moves on.
    ASSERT_TRUE(RunUntil([&] { return turn.state == P::AIR_FLASHING; }, 3));
    EXPECT_NEAR(Now() - start, 2.4f, 0.05f);
    EXPECT_EQ(Sounding(prefabs->scaryBassSound), 1);
    ASSERT_TRUE(RunUntil([&] { return turn.state == P::AIR_TRANSFORMED; }, 3));
    EXPECT_EQ(boss->object().name(), "Dreamscape Spirit");
    EXPECT_NE(boss->object().GetComponent<DreamscapeSpirit>(), nullptr);
    EXPECT_FALSE(face->activeSelf());
    EXPECT_TRUE(boss->Sprite->object().activeSelf());
    EXPECT_EQ(boss->powerLevel, Decimal(1000));
    EXPECT_EQ(boss->health, 100);
    EXPECT_EQ(boss->skills, (std::set<Skill>{Skill::POWER_UP, Skill::BLAST}));

    // The player stands at the point in front of it: pushed only once it has landed.
    const float ahead = boss->transform().position().x + 20 * boss->FacingSign();
    PlayerAt(ahead);
    player->maxStamina = player->stamina = 100;
    ASSERT_TRUE(RunUntil([&] { return turn.state == P::LANDING; }, 3));
    float lowest = boss->transform().position().y;
    // The condition is evaluated before every frame, so it doubles as a watch over the whole fall:
    // it records the lowest height and checks that the player has not been moved yet.
    ASSERT_TRUE(RunUntil([&] {
        if (turn.state == P::LANDING) {
            lowest = std::min(lowest, boss->transform().position().y);
            EXPECT_EQ(player->transform().position().x, ahead);
        }
        return turn.state == P::LANDED_HANDS_AND_KNEES;
    }, 2));
    EXPECT_GE(lowest, y);
    // Exactly equal, so the fall ends on the remembered height and does not overshoot by part of a
    // frame.
    EXPECT_EQ(boss->transform().position().y, y);
    RunFrames(2);
    EXPECT_NE(player->transform().position().x, ahead);
    start = turn.stateChangeTime;
    ASSERT_TRUE(RunUntil([&] { return turn.state == P::SPEAKING; }, 4));
    EXPECT_NEAR(Now() - start, 3.0f, 0.05f);
    EXPECT_FALSE(healthBar->activeSelf());
    ASSERT_TRUE(turn.speak);
    EXPECT_EQ(turn.speak->voiceType, VoiceManager::VoiceType::DREAMSCAPE_SPIRIT);
    // The push stops when the speech begins, so the player must hold this position.
    const float pushedTo = player->transform().position().x;
    RunFrames(2);
    EXPECT_EQ(player->transform().position().x, pushedTo);
    ASSERT_TRUE(RunUntil([&] { return turn.IsDone(*boss); }, 12));
    // One more play since the flash; the first is still sounding and is counted too.
    EXPECT_EQ(Sounding(prefabs->scaryBassSound), 2);

    // Left for the pause after it, the spirit stays the spirit.
    leave = true;
    RunSeconds(1);
    EXPECT_EQ(boss->object().name(), "Dreamscape Spirit");
    EXPECT_EQ(boss->powerLevel, Decimal(1000));
    EXPECT_EQ(boss->skills, (std::set<Skill>{Skill::POWER_UP, Skill::BLAST}));
    EXPECT_FALSE(face->activeSelf());
}

TEST_F(ScriptedScenesTest, TheHeavenlyLightIsTintedLoweredAndLeftBehindOrSkippedWhileAnotherShows) {
    // Only this test supplies the effect, with a volume of 0.5 so that the scaling to 0.6 of it,
    // 0.3, can be told from an untouched one.
    prefabs->levelUpEffect = [](engine::Scene& s, engine::Transform* parent) {
        engine::Object* o = s.CreateObject("Level up", parent);
        o->AddComponent<LevelUpEffect>();
        o->AddComponent<engine::AudioSource>()->volume = 0.5f;
        return o;
    };
    using P = RainbowBossTransformation<Enemy>::Phase;
    for (const bool anotherShowing : {false, true}) {
        MachineEnemy* boss = MakeSpeaker([](MachineEnemy& e) { e.isBoss = e.isRainbowBoss = true; });
        if (anotherShowing) {
            // Shown before the state runs, so the boss already has an effect when the light is
            // due.
            ASSERT_NE(LevelUpEffect::Spawn("NEW TECHNIQUE!!", boss), nullptr);
        }
        auto& turn = Drive(*boss, std::make_unique<RainbowBossTransformation<Enemy>>());
        RunFrames(1);
        // Risen, its wait over.
        const engine::Vec3 ground = boss->transform().position();
        // Jumps straight into the AIR phase instead of playing the earlier ones. Height, phase and
        // time must all be set: the stamp lies 2.5 s back, just past the 2.4 s wait, so the next
        // frame moves on.
        boss->transform().SetPosition({ground.x, ground.y + 17, ground.z});
        turn.state = P::AIR;
        turn.stateChangeTime = Now() - 2.5f;
        // Counted beforehand, so that the second pass does not take the effect already showing for
        // a new one.
        const auto before = scene.FindComponents<LevelUpEffect>().size();
        RunFrames(1);
        EXPECT_EQ(turn.state, P::AIR_FLASHING) << anotherShowing;
        const auto lights = scene.FindComponents<LevelUpEffect>();
        if (anotherShowing) {
            EXPECT_EQ(lights.size(), before);
            continue;
        }
        ASSERT_EQ(lights.size(), before + 1);
        LevelUpEffect* light = lights.back();
        EXPECT_EQ(light->transform().parent(), nullptr) << "left behind where it fell";
        // The boss is 17 above the ground at this moment, so the light has been lowered by that
        // much.
        EXPECT_FLOAT_EQ(light->transform().position().y, ground.y);
        EXPECT_FLOAT_EQ(light->GetComponent<engine::AudioSource>()->volume, 0.5f * 0.6f);
        // Removed so that the second pass begins with no light but its own.
        scene.Destroy(&light->object());
        RunFrames(1);
    }
}

}  // namespace
