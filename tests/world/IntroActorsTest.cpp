// The opening cutscene's fighters: idle until given a move, each move a chain that ends in its
// own state, the facing, the aura's threshold and the death callback.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "fighters/Animation.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "tests/support/SceneFixture.h"
#include "tests/world/ActorBody.h"
#include "world/IntroCutsceneEntity.h"

namespace {

// One actor at x 20 with a body, and a speech-bubble prefab made by hand. A test drives the actor
// through its Do methods and reads the result from the state's name.
class IntroActorsTest : public testsupport::SceneTest {
protected:
    IntroActorsTest() {
        auto* prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        // Builds the smallest bubble that fills the fields of Speak: a sprite, a sound source and
        // a text on a child object.
        prefabs->speak = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* root = s.CreateObject("Speech bubble", parent);
            auto* speak = root->AddComponent<Speak>();
            speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
            speak->audioSource = root->AddComponent<engine::AudioSource>();
            speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
            return root;
        };
        engine::Object* o = Make("Brawler");
        o->transform().SetPosition({20, 0, 0});
        actor = o->AddComponent<IntroCutsceneEntity>();
        o->AddComponent<engine::AudioSource>();
        introtest::AddBody(scene, *o);
        // Two frames let the new components start before a test looks at them.
        RunFrames(2);
    }
    std::string State() const { return actor->GetStateName(); }

    IntroCutsceneEntity* actor = nullptr;
};

// Idle here means having no state machine at all, not a machine resting in an idle state. Two
// seconds show that none is created until a move is asked for.
TEST_F(IntroActorsTest, AnActorStandsIdleWithoutAMachineAndDoesNotFightOnItsOwn) {
    EXPECT_EQ(actor->intendedAnimation, "Idle");
    EXPECT_EQ(actor->fsm, nullptr);
    RunSeconds(2);
    EXPECT_EQ(actor->fsm, nullptr);
    EXPECT_FLOAT_EQ(actor->transform().position().x, 20);
}

TEST_F(IntroActorsTest, EachMoveStartsItsChainAndEndsInItsOwnState) {
    using A = IntroCutsceneEntity;
    struct Row {
        std::function<void(A&)> move;
        const char* first;
        const char* last;
    };
    const std::vector<Row> rows = {
        {[](A& a) { a.DoKick(); }, "GenericAttackState", "Stance"},
        {[](A& a) { a.DoPunchCombo(); }, "GenericAttackState", "Stance"},
        {[](A& a) { a.DoWaveFistCombo(); }, "GenericAttackState", "Stance"},
        {[](A& a) { a.DoKiai(); }, "Kiai", "Stance"},
        {[](A& a) { a.DoPowerUp(); }, "PoweringUp", "PoweringUp"},
    };
    for (const auto& r : rows) {
        // Stop drops the chain left by the previous row, and the refill keeps the cost of one move
        // from holding back the next.
        actor->Stop();
        actor->stamina = 100;
        actor->ki = 100;
        r.move(*actor);
        RunFrames(1);
        // The name is searched for a part instead of compared whole, so a state may carry more
        // text around it. The same holds for the checks below.
        EXPECT_NE(State().find(r.first), std::string::npos) << r.first << " got " << State();
        // Three seconds outlast the chains of the attacks and the kiai, which settle in Stance.
        // Powering up has no such end, so its first and last states are the same.
        RunSeconds(3);
        EXPECT_NE(State().find(r.last), std::string::npos) << r.last << " got " << State();
    }
}

TEST_F(IntroActorsTest, AWalkWalksOnUntilTheNextMoveAndStopLeavesTheActorIdle) {
    // Walking has no end of its own: the actor is still moving a second later, and it takes Stop
    // to remove the machine.
    actor->DoWalk(Character::Move::FORWARD);
    RunFrames(1);
    EXPECT_NE(State().find("MovingState"), std::string::npos) << State();
    actor->DoThousandFang();  // changes nothing
    RunSeconds(1);
    EXPECT_NE(State().find("MovingState"), std::string::npos) << State();
    actor->Stop();
    EXPECT_EQ(actor->fsm, nullptr);
    EXPECT_EQ(actor->intendedAnimation, "Idle");
}

TEST_F(IntroActorsTest, TheBeamChargesFirstEvenWhenTheLastChangeIsLongPast) {
    actor->ki = 100;
    // The wait makes the last state change three seconds old. If the charge were timed from that
    // change it would already be over, and the beam would skip charging.
    RunSeconds(3);
    actor->DoEnergyBeam();
    RunFrames(1);
    EXPECT_NE(State().find("ChargeBeam"), std::string::npos) << State();
    // The two readings bracket the charge: still charging after about 0.3 s, finished after about
    // 0.7 s.
    RunSeconds(0.3);
    EXPECT_NE(State().find("ChargeBeam"), std::string::npos) << State();
    RunSeconds(0.4);
    EXPECT_EQ(State().find("ChargeBeam"), std::string::npos) << State();
}

TEST_F(IntroActorsTest, ClearedInversionTurnsTheActorLikeThePlayersBody) {
    auto* player = Make("Player")->AddComponent<Player>();
    RunFrames(1);
    for (bool invert : {true, false}) {
        actor->invertLeftAndRight = invert;
        actor->FaceLeft();
        player->FaceLeft();
        // The Paperdoll:: prefix calls the body's own version directly, past any override. With
        // inversion on, FaceLeft leaves the actor's body facing right; with it cleared, the body
        // turns left as the player's does.
        EXPECT_EQ(actor->Paperdoll::IsFacingRight(), invert) << invert;
        EXPECT_EQ(actor->Paperdoll::IsFacingRight() == player->Paperdoll::IsFacingRight(), !invert) << invert;
        actor->FaceRight();
        EXPECT_EQ(actor->Paperdoll::IsFacingRight(), !invert) << invert;
    }
}

TEST_F(IntroActorsTest, TheAuraGoesOnlyBelowEightyHealthAndTheDeathCallbackRunsOnce) {
    int deaths = 0;
    actor->onDie = [&deaths] { ++deaths; };
    // 80 keeps it; 79 loses it.
    actor->health = 100;
    actor->aura = Make("Aura")->AddComponent<Aura>();
    // Exactly 20 takes health from 100 to 80, the edge at which the aura stays. One more point
    // makes 79 and removes it.
    actor->TakeAbsoluteDamage(nullptr, 20);
    EXPECT_TRUE(actor->aura);
    actor->TakeAbsoluteDamage(nullptr, 1);
    EXPECT_FALSE(actor->aura);
    // The blow is larger than the 79 left, so health passes zero in one hit, and the callback
    // still runs once.
    actor->TakeAbsoluteDamage(nullptr, 100);
    RunFrames(1);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
