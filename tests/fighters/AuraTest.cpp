/*
 * Checks an aura that follows its fighter and swaps its standard look for a super dash look. A
 * test sets the fighter's move and intended animation, runs a frame, and looks at which look is
 * active and what the aura made from its effect templates. Beginning a dash makes a splash and a
 * trail mask; ending it makes a dust ring and drops the mask. The fixture keeps references to the
 * splashes and rings so that their placement and lifetime can be checked after the aura has let
 * them go.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fighters/Aura.h"
#include "fighters/Character.h"
#include "tests/fighters/BodyFixture.h"

namespace {

class Fighter : public Character {};

class AuraTest : public bodytest::BodyTest {
protected:
    // The aura's fields are filled before the first frame runs. The super dash look starts
    // inactive, so a test begins with the standard look showing.
    AuraTest() {
        fighter = MakeBody<Fighter>("Fighter");
        engine::Object* object = Make("Aura");
        aura = object->AddComponent<Aura>();
        aura->source = fighter;
        aura->light = object->AddComponent<engine::Light2D>();
        aura->standard = Look("Standard", object);
        aura->superDash = Look("SuperDash", object);
        aura->superDash->SetActive(false);
        aura->startSplash = Effect("Splash", {1, 2, 0}, &splashes);
        aura->dustRing = Effect("Dust ring", {0, -1, 0}, &rings);
        aura->trailMask = Effect("Trail mask", {-5, 0, 0}, nullptr);
    }
    // This frame runs after the constructor has wired the aura up and before the test body, so a
    // test starts from an aura that has already had one frame without a dash.
    void SetUp() override {
        BodyTest::SetUp();
        RunFrames(1);
    }
    // The order of the children matters: ColoursReachBothLooks takes child 0 as the backing and
    // child 1 as the outline.
    engine::Object* Look(const char* name, engine::Object* parent) {
        engine::Object* look = Make(name, &parent->transform());
        Make("Backing", &look->transform())->AddComponent<engine::SpriteRenderer>();
        Make("Outline", &look->transform())->AddComponent<engine::SpriteRenderer>();
        return look;
    }
    // An effect template made inactive at a local placement, as the aura's inactive children are.
    engine::Template Effect(const char* name, engine::Vec3 at, std::vector<engine::Ref<engine::Object>>* made) {
        // The name and the list are captured as pointers, so both must live as long as the
        // template. The callers pass string literals and members of the fixture.
        return [name, at, made](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject(name, parent);
            o->SetActive(false);
            o->transform().SetLocalPosition(at);
            o->AddComponent<engine::Animator>();
            // A reference to a destroyed object tests false, which is how the tests see that an
            // effect has gone. The trail mask passes no list, since the aura itself holds a
            // reference to it.
            if (made) made->emplace_back(o);
            return o;
        };
    }
    // Setting the fighter's fields changes nothing by itself; the aura reacts in the frame run
    // here. The default animation is the one that, with a super fast move, counts as a dash.
    void Dash(Character::Move move, const std::string& anim = Animation::FLY_SUPER_FAST) {
        fighter->movement = move;
        fighter->intendedAnimation = anim;
        RunFrames(1);
    }
    // Both looks are checked, so a state where both or neither are active does not pass as
    // dashing.
    bool Dashing() const { return aura->superDash->activeSelf() && !aura->standard->activeSelf(); }

    Fighter* fighter = nullptr;
    Aura* aura = nullptr;
    std::vector<engine::Ref<engine::Object>> splashes, rings;
};

TEST_F(AuraTest, OnlyASuperDashMoveWithTheSuperDashAnimationSwitchesTheLook) {
    struct Case {
        Character::Move move;
        std::string anim;
        bool dashing;
    };
    // The first two cases have both the move and the animation of a super dash; in the rest one of
    // the two is missing, and that alone must keep the standard look.
    const std::vector<Case> cases = {
        {Character::Move::SUPER_FAST, Animation::FLY_SUPER_FAST, true},
        {Character::Move::BACK_SUPER_FAST, Animation::FLY_SUPER_FAST, true},
        {Character::Move::SUPER_FAST, Animation::FLY_FAST, false},
        {Character::Move::SUPER_FAST, Animation::HURT, false},
        {Character::Move::FAST, Animation::FLY_SUPER_FAST, false},
        {Character::Move::NONE, Animation::FLY_SUPER_FAST, false},
    };
    for (const Case& c : cases) {
        Dash(c.move, c.anim);
        EXPECT_EQ(Dashing(), c.dashing) << static_cast<int>(c.move) << " " << c.anim;
        EXPECT_EQ(aura->standard->activeSelf(), !c.dashing);
        // Going back to idle between the cases keeps a dash from one case from carrying over into
        // the next.
        Dash(Character::Move::NONE, Animation::IDLE);
        EXPECT_FALSE(Dashing());
    }
}

TEST_F(AuraTest, TheAuraFollowsItsFighterAndLeavesSplashesWhereDashesBeginAndEnd) {
    fighter->transform().SetPosition({10, 3, 0});
    Dash(Character::Move::SUPER_FAST);
    EXPECT_EQ(aura->transform().position(), (engine::Vec3{10, 3, 0}));
    ASSERT_EQ(splashes.size(), 1u);
    engine::Object* splash = splashes[0].get();
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_EQ(splash->transform().parent(), nullptr) << "left in the world";
    // The template's local (1,2) is added to the fighter's (10,3), giving (11,5), although the
    // splash has no parent any more.
    EXPECT_EQ(splash->transform().position(), (engine::Vec3{11, 5, 0}));
    EXPECT_EQ(splash->GetComponent<engine::Animator>()->speed, 1) << "facing right";

    fighter->transform().SetPosition({30, 3, 0});
    Dash(Character::Move::NONE, Animation::IDLE);
    ASSERT_EQ(rings.size(), 1u);
    // The ring's offset (0,-1) from where the dash ended, (30,3), gives (30,2).
    EXPECT_EQ(rings[0]->transform().position(), (engine::Vec3{30, 2, 0}));
    EXPECT_EQ(splashes.size(), 1u);
    RunSeconds(1.5);
    EXPECT_FALSE(splashes[0]) << "the splash goes after 1.5 s";
    EXPECT_TRUE(rings[0]);
    // About 3.1 s have now passed since the ring was made, just over its 3 s.
    RunSeconds(1.6);
    EXPECT_FALSE(rings[0]) << "the dust ring after 3 s";
}

TEST_F(AuraTest, TurningBetweenDashesShiftsTheSuperDashLookBy36) {
    const float start = aura->superDash->transform().localPosition().x;
    struct Step {
        bool faceLeft;
        float x;
        float scaleX;
    };
    // The repeated left step shows that the shift is not added up: a second dash to the left stays
    // at start - 36 rather than start - 72, and turning right brings it back to start.
    const std::vector<Step> steps = {
        {false, start, 1}, {true, start - 36, -1}, {true, start - 36, -1}, {false, start, 1}, {true, start - 36, -1},
    };
    for (const Step& s : steps) {
        if (s.faceLeft) {
            fighter->FaceLeft();
        } else {
            fighter->FaceRight();
        }
        Dash(Character::Move::SUPER_FAST);
        EXPECT_FLOAT_EQ(aura->superDash->transform().localPosition().x, s.x);
        EXPECT_EQ(aura->superDash->transform().localScale().x, s.scaleX);
        ASSERT_FALSE(splashes.empty());
        EXPECT_EQ(splashes.back()->GetComponent<engine::Animator>()->speed, s.faceLeft ? Aura::LEFT_SPLASH_SPEED : 1);
        EXPECT_EQ(splashes.back()->transform().localScale().x, s.scaleX);
        // Ending the dash makes the next step begin a new one, so that splashes.back() is a splash
        // made for that step's facing.
        Dash(Character::Move::NONE, Animation::IDLE);
    }
}

TEST_F(AuraTest, TheTrailMaskStaysWhereTheDashBeganAndGoesWhenItEnds) {
    fighter->transform().SetPosition({0, 0, 0});
    Dash(Character::Move::SUPER_FAST);
    ASSERT_TRUE(aura->currentTrailMask);
    // The test keeps its own reference, because the aura clears currentTrailMask when the dash
    // ends.
    engine::Ref<engine::Object> mask = aura->currentTrailMask;
    EXPECT_TRUE(mask->activeSelf());
    EXPECT_EQ(mask->transform().parent(), &aura->superDash->transform());
    const engine::Vec3 fixed = mask->transform().position();
    EXPECT_EQ(fixed, (engine::Vec3{-5, 0, 0}));

    for (float x : {4.0f, 9.0f, 17.0f}) {
        fighter->transform().SetPosition({x, 0, 0});
        RunFrames(1);
        // The mask is a child of the super dash look, which moves along with the fighter, so its
        // local position has to be corrected against that movement for it to stay at (-5,0).
        EXPECT_EQ(mask->transform().position(), fixed) << x;
    }
    Dash(Character::Move::NONE, Animation::IDLE);
    EXPECT_FALSE(aura->currentTrailMask);
    // Destruction may still be pending at this point, so a mask that is marked for it counts as
    // gone too.
    EXPECT_TRUE(mask.get() == nullptr || mask->IsBeingDestroyed()) << "gone in the frame the dash ends";
}

TEST_F(AuraTest, EnablingAndDisablingAnnounceTheAuraForTheAmbientLight) {
    std::vector<std::pair<bool, Aura*>> heard;
    Aura::onAuraEnabled.Add([&](Aura& a) { heard.emplace_back(true, &a); });
    Aura::onAuraDisabled.Add([&](Aura& a) { heard.emplace_back(false, &a); });
    engine::Object* other = Make("Other aura");
    auto* second = other->AddComponent<Aura>();
    aura->SetEnabled(false);
    other->SetActive(false);
    // The fixture's aura was enabled before the listeners were added, so its first entry is the
    // disabling. Switching off the whole object announces the second aura just as disabling the
    // component does for the first.
    const std::vector<std::pair<bool, Aura*>> expected = {{true, second}, {false, aura}, {false, second}};
    EXPECT_EQ(heard, expected);
}

TEST_F(AuraTest, ColoursReachBothLooks) {
    aura->SetBackingColour(engine::Color{1, 0, 0, 1});
    aura->SetOutlineColour(engine::Color{0, 0, 1, 1});
    // No dash is running, so the super dash look is inactive here and must take the colours all
    // the same.
    for (const auto& look : {aura->standard, aura->superDash}) {
        EXPECT_EQ(look->transform().GetChild(0)->object().GetComponent<engine::SpriteRenderer>()->color,
                  (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(look->transform().GetChild(1)->object().GetComponent<engine::SpriteRenderer>()->color,
                  (engine::Color{0, 0, 1, 1}));
    }
}

}  // namespace
