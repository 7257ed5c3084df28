// The backdrop's creatures: how near the player must come before each reacts, the crab's hiding
// lines, the recurring prop, the flights of birds and bats, the butterfly's factor, the can's
// roll, the fish's zigzag, the walkers' facing, and the copies a level's scenery makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "world/Creatures.h"

namespace {

using engine::Vec3;

// The player stands far to the left by default, out of reach of creatures placed around 0, and a
// fixed seed repeats their draws. The crab is the exception: a player to its left sends it hiding,
// so its tests move the player to the right first.
class CreaturesTest : public testsupport::SceneTest {
protected:
    CreaturesTest() {
        CreatureRandom().Seed(7);
        player = Make("Player")->AddComponent<Player>();
        PlacePlayer(-1000);
    }

    void PlacePlayer(float x) { player->transform().SetPosition({x, 0, 0}); }

    // An object at x with an animator that knows the states.
    engine::Object* WithAnimator(const std::string& name, float x, std::vector<std::string> states,
                                 engine::Transform* parent = nullptr) {
        engine::Object* o = Make(name, parent);
        o->transform().SetPosition({x, 0, 0});
        auto controller = std::make_shared<engine::AnimatorController>();
        // Each state lasts half a second and has no pictures. Nothing plays until a creature or
        // the test asks for it, so StateOf gives an empty name up to then.
        for (const std::string& s : states) controller->states.push_back({s, 0.5f, true, {}});
        o->AddComponent<engine::Animator>()->controller = controller;
        return o;
    }
    static std::string StateOf(const engine::Object* o) {
        return o->GetComponent<engine::Animator>()->currentState();
    }
    static float X(const engine::Object* o) { return o->transform().position().x; }

    Player* player = nullptr;
};

// ----- how near the player must come ------------------------------------------------------------

struct Trigger {
    const char* creature;
    float reacts;  // a distance at which it reacts
    float stays;   // one at which it does not
    const char* before;
    const char* after;
};

TEST_F(CreaturesTest, EachCreatureReactsOnlyOnceThePlayerIsNearerThanItsDistance) {
    // Each pair sits half a unit inside the limit and exactly on it, so the limit itself does not
    // count: an alligator rises at 69.5 but not at 70.
    const Trigger table[] = {
        {"Alligator", 69.5f, 70, "Idle", "Rise"},
        {"Gecko", 59.5f, 60, "Gecko_Idle", "Gecko_Hide"},
        {"Bird", 14.5f, 15, "Idle", "Fly"},
    };
    for (const Trigger& row : table) {
        for (const float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(std::string(row.creature) + (side < 0 ? " left" : " right"));
            engine::Object* o = WithAnimator(row.creature, 5000, {row.before, row.after});
            o->GetComponent<engine::Animator>()->Play(row.before);
            const std::string kind = row.creature;
            if (kind == "Alligator") o->AddComponent<Alligator>();
            if (kind == "Gecko") o->AddComponent<Gecko>();
            Bird* bird = kind == "Bird" ? o->AddComponent<Bird>() : nullptr;
            RunFrames(1);
            // This is set after the first frame, so the bird's own start cannot overwrite it. A
            // brave bird would turn instead of flying off.
            if (bird) bird->isBrave = false;
            PlacePlayer(5000 + side * row.stays);
            RunSeconds(1.1);
            EXPECT_EQ(StateOf(o), row.before) << "at " << row.stays;
            PlacePlayer(5000 + side * row.reacts);
            RunSeconds(1.1);
            EXPECT_EQ(StateOf(o), row.after) << "at " << row.reacts;
            scene.Destroy(o);
            PlacePlayer(-1000);
            RunFrames(1);
        }
    }
}

TEST_F(CreaturesTest, ABatDropsWithinItsDrawnDistanceAndOneThatDrewNoneNeverDrops) {
    engine::Object* o = WithAnimator("Bat", 0, {"Bat_Idle", "Bat_Drop", "Bat_Fly"});
    o->transform().SetPosition({0, 50, 0});
    auto* bat = o->AddComponent<Bat>();
    RunFrames(1);
    EXPECT_GE(bat->dropTriggerDistance, 0);
    EXPECT_LT(bat->dropTriggerDistance, 100);
    EXPECT_EQ(bat->dropTriggerDistance, std::floor(bat->dropTriggerDistance)) << "a whole number";
    // With a distance of 0 the strict comparison can never hold: even with the player at x 0,
    // right under the bat, 0 is not less than 0.
    bat->dropTriggerDistance = 0;
    PlacePlayer(0);
    RunSeconds(1);
    EXPECT_FALSE(bat->flying) << "not even with the player right under it";
    EXPECT_EQ(StateOf(o), "Bat_Idle");
    bat->dropTriggerDistance = 30;
    // Only the sideways distance counts. The bat hangs 50 up, so the straight line to the player
    // is about 58, yet 29 across is within 30 and it drops.
    PlacePlayer(29);
    RunFrames(2);
    EXPECT_TRUE(bat->flying);
    EXPECT_EQ(StateOf(o), "Bat_Drop");
    RunSeconds(0.5);
    EXPECT_EQ(StateOf(o), "Bat_Fly") << "a drop lasts about a third of a second";
    EXPECT_LE(o->transform().position().y, 50 - 6) << "at least 6 down";
    EXPECT_GE(o->transform().position().y, 50 - 18 - 1) << "at most 18 down";
    EXPECT_LT(X(o), 0) << "flying left";
}

// ----- the crab -----------------------------------------------------------------------------------

TEST_F(CreaturesTest, TheCrabHidesWheneverThePlayerIsLeftOfItsLineAndComesOutOnlyWellToItsRight) {
    engine::Object* o = Make("Crab");
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    auto* crab = o->AddComponent<Crabbo>();
    crab->stillSprite = engine::MakeSprite("still");
    crab->stepSprite = engine::MakeSprite("step");
    PlacePlayer(1000);
    RunFrames(2);
    EXPECT_EQ(crab->state, Crabbo::State::PATROLLING);
    EXPECT_EQ(crab->hideX, 0);
    EXPECT_EQ(crab->patrolBaseX, 30);
    // The first step comes at once and another follows each 0.3 s, so this time makes about eleven
    // steps of one unit, which the bounds of 10 and 12 allow for.
    RunSeconds(3.1);
    const float out = X(o);
    EXPECT_GE(out, 10) << "a step a 0.3 s towards the patrol";
    EXPECT_LE(out, 12);

    PlacePlayer(-5000);  // far away to the left still counts
    RunFrames(1);
    EXPECT_EQ(crab->state, Crabbo::State::HIDING);
    RunSeconds(0.16 * 4);
    EXPECT_LE(X(o), out - 9) << "back three at a time, twice as fast";
    RunSeconds(3);
    const float hidden = X(o);
    // Hops of three units need not land on 0: from 11 the crab goes to 8, 5, 2 and then -1, where
    // it stops. It may overshoot, but by less than one hop.
    EXPECT_LE(hidden, 0) << "at or just past its hiding place";
    EXPECT_GT(hidden, -3);
    EXPECT_EQ(renderer->sprite, crab->stillSprite);

    // Two different lines keep the crab from flickering. It comes out only when the player is more
    // than 56 to its right, and hides again once the player is left of its x + 28. Between the two
    // it keeps the state it has.
    PlacePlayer(hidden + 56);
    RunSeconds(0.5);
    EXPECT_EQ(crab->state, Crabbo::State::HIDING) << "56 to its right is not enough";
    EXPECT_EQ(X(o), hidden);
    PlacePlayer(hidden + 56.5f);
    RunFrames(1);
    EXPECT_EQ(crab->state, Crabbo::State::PATROLLING);
    PlacePlayer(X(o) + 28.5f);
    RunFrames(1);
    EXPECT_EQ(crab->state, Crabbo::State::PATROLLING) << "right of its x + 28";
    PlacePlayer(X(o) + 27.5f);
    RunFrames(1);
    EXPECT_EQ(crab->state, Crabbo::State::HIDING);
}

TEST_F(CreaturesTest, ACrabSwitchedOffMidStepComesBackAtItsHidingPlaceAndPatrolsAfresh) {
    engine::Object* o = Make("Crab");
    o->transform().SetPosition({100, 4, 0});
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    auto* crab = o->AddComponent<Crabbo>();
    crab->stepSprite = engine::MakeSprite("step");
    PlacePlayer(1000);
    // Steps begin at 0, 0.3, 0.6 and 0.9 s, so after 1 s the fourth is under way and the step
    // sprite is showing.
    RunSeconds(1.0);  // inside the fourth step
    ASSERT_EQ(renderer->sprite, crab->stepSprite);
    ASSERT_GT(X(o), 100);
    o->SetActive(false);
    // No frame has run since the switch-off, so the return to the hiding place has to be part of
    // switching off.
    EXPECT_EQ(o->transform().position(), (Vec3{100, 4, 0}));
    EXPECT_EQ(crab->state, Crabbo::State::NONE);
    o->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(crab->state, Crabbo::State::PATROLLING);
    // One frame in, only the first step has been taken. A leftover of the old patrol would add a
    // step of its own or carry on from the old place. The second step, 0.3 s later, gives the 102
    // below.
    EXPECT_EQ(X(o), 101) << "the first step of a fresh patrol, no old step left over";
    RunSeconds(0.5);
    EXPECT_EQ(X(o), 102);
}

// ----- the recurring prop -------------------------------------------------------------------------

TEST_F(CreaturesTest, ARecurringPropCopiesItselfAheadOnceAndGoesFarBehindButNeverWhileThePlayerIsLeft) {
    engine::Object* level = Make("Level");
    engine::Object* o = Make("Bin bag", &level->transform());
    o->transform().SetPosition({0, 10, 0});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    auto* prop = o->AddComponent<RandomiseLocation>();
    prop->topY = 10;
    prop->bottomY = 0;
    prop->topSortOrder = 3;
    prop->bottomSortOrder = 7;
    PlacePlayer(-0.5f);
    RunSeconds(1);
    EXPECT_EQ(sprite->sortingOrder, 3) << "the order of its height";
    EXPECT_GE(prop->repeatDistance, 70);
    EXPECT_LE(prop->repeatDistance, 100);
    auto props = [this] { return scene.FindComponents<RandomiseLocation>(); };
    EXPECT_EQ(props().size(), 1u);

    // The prop stands at x 0, so the player's x is the distance gone past it. A tenth short of
    // repeatDistance gives nothing; exactly on it the copy is made, and givenBirth marks the prop
    // as done, so later frames make no more.
    PlacePlayer(prop->repeatDistance - 0.1f);
    RunFrames(2);
    EXPECT_EQ(props().size(), 1u);
    PlacePlayer(prop->repeatDistance);
    RunFrames(3);
    ASSERT_EQ(props().size(), 2u) << "one copy, however many frames";
    EXPECT_TRUE(prop->givenBirth);
    RandomiseLocation* copy = props()[0] == prop ? props()[1] : props()[0];
    EXPECT_EQ(copy->transform().parent(), &level->transform()) << "it goes with the level";
    // The player stands at repeatDistance, so this is how far ahead of the player the copy
    // appears: with a distance of 80, the copy stands at 215 to 330.
    const float ahead = X(&copy->object()) - prop->repeatDistance;
    EXPECT_GE(ahead, 135);
    EXPECT_LE(ahead, 250);
    const float y = copy->transform().position().y;
    EXPECT_TRUE(y == 10 || y == 0) << y;
    EXPECT_EQ(copy->GetComponent<engine::SpriteRenderer>()->sortingOrder, y == 10 ? 3 : 7);
    EXPECT_FALSE(copy->givenBirth);

    // The prop goes once the player is 500 beyond its repeatDistance: with 80 that is at 580,
    // while 579 still keeps it. By then the copy has been passed too and may have copied itself in
    // turn, so the name is still found and the first prop is looked for by its address.
    PlacePlayer(prop->repeatDistance + 499);
    RunFrames(2);
    EXPECT_FALSE(o->IsBeingDestroyed());
    PlacePlayer(prop->repeatDistance + 500);
    RunFrames(2);
    EXPECT_EQ(scene.FindObject("Bin bag") != nullptr, true) << "the copies remain";
    for (RandomiseLocation* each : props()) EXPECT_NE(each, prop) << "the first has gone";
}

// ----- flights ------------------------------------------------------------------------------------

TEST_F(CreaturesTest, AFleeingBirdStartsItsFlightOnceAndClimbsWhileABraveOneOnlyTurns) {
    engine::Object* o = WithAnimator("Bird", 0, {"Idle", "Fly"});
    auto* bird = o->AddComponent<Bird>();
    engine::Object* braveObject = WithAnimator("Brave bird", 3, {"Idle", "Fly"});
    auto* brave = braveObject->AddComponent<Bird>();
    RunFrames(1);
    bird->isBrave = false;
    brave->isBrave = true;
    // Both birds, at 0 and 3, are within 15 of the player at 1, so only isBrave tells them apart.
    PlacePlayer(1);
    RunFrames(30);
    EXPECT_TRUE(bird->isFleeing);
    auto* anim = o->GetComponent<engine::Animator>();
    EXPECT_EQ(anim->currentState(), "Fly");
    // Thirty frames are half a second, the length of the state. Starting Fly again on each frame
    // would hold this time close to 0.
    EXPECT_GT(anim->normalizedTime(), 0.5f) << "the flight plays on, not restarted each frame";
    EXPECT_GT(o->transform().position().y, 0) << "climbing";
    // The climb is about 0.35 up for each unit across, whichever way the bird went: 10 across
    // gives 3.5 up.
    EXPECT_NEAR(o->transform().position().y, 0.35f * std::fabs(X(o)), 1.5f);

    std::vector<float> speeds;
    // The speed may stay the same from one second to the next, so eight samples are taken and
    // sorted. A different first and last value proves that it was drawn again at least once.
    for (int i = 0; i < 8; ++i) {
        RunSeconds(1);
        speeds.push_back(brave->speed);
        EXPECT_GE(brave->speed, 20);
        EXPECT_LE(brave->speed, 40);
    }
    EXPECT_FALSE(brave->isFleeing);
    EXPECT_EQ(braveObject->transform().position(), (Vec3{3, 0, 0})) << "never moves";
    EXPECT_EQ(StateOf(braveObject), "");
    std::sort(speeds.begin(), speeds.end());
    EXPECT_NE(speeds.front(), speeds.back()) << "it draws a new speed now and then";
}

TEST_F(CreaturesTest, EachBatHangsAtItsOwnHeightAndGoesOnceOffScreen) {
    engine::Object* camera = Make("Camera");
    camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    camera->AddComponent<engine::Camera>()->orthographicSize = 60;
    const std::vector<std::string> states{"Bat_Idle", "Bat_Drop", "Bat_Fly"};
    engine::Object* high = WithAnimator("High bat", 40, states);
    high->transform().SetPosition({40, 80, 0});
    engine::Object* low = WithAnimator("Low bat", 60, states);
    low->transform().SetPosition({60, 50, 0});
    auto* first = high->AddComponent<Bat>();
    auto* second = low->AddComponent<Bat>();
    RunFrames(1);
    EXPECT_EQ(high->transform().position().y, 80);
    EXPECT_EQ(low->transform().position().y, 50) << "not snapped to the first bat's height";

    // Switched off and on, a bat goes back to its own height.
    low->transform().SetPosition({60, 20, 0});
    low->SetActive(false);
    low->SetActive(true);
    EXPECT_EQ(low->transform().position().y, 50);

    // With the player at 0 the high bat, at 40, is inside its 100 and drops. The low one has a
    // distance of 0, so it keeps hanging and must still be there at the end.
    first->dropTriggerDistance = 100;
    second->dropTriggerDistance = 0;
    PlacePlayer(0);
    RunSeconds(3);
    ASSERT_TRUE(first->flying);
    const float left = camera->GetComponent<engine::Camera>()->ViewportToWorldPoint({0, 0.5f, 0}).x;
    const float edge = left - Bat::OFF_SCREEN_MARGIN;
    // At 14 units a second the bat needs (X - edge) / 14 seconds to reach the edge. This wait
    // stops half a second short of that, and the next one ends half a second past it.
    RunSeconds((X(high) - edge) / 14 - 0.5);
    EXPECT_NE(scene.FindObject("High bat"), nullptr) << "still in view";
    RunSeconds(1);
    EXPECT_EQ(scene.FindObject("High bat"), nullptr) << "gone once past the view's left edge";
    EXPECT_NE(scene.FindObject("Low bat"), nullptr);
}

// ----- the butterfly ------------------------------------------------------------------------------

TEST_F(CreaturesTest, AButterflysFactorScalesItsPlacedValuesAfreshOnEveryEnabling) {
    // Placed as the scene places it: the values are in before it first wakes.
    engine::Object* o = Make("Butterfly");
    o->SetActive(false);
    auto* butterfly = o->AddComponent<Butterfly>();
    butterfly->heightVariance = 2;
    butterfly->horizontalSpeed = 10;
    butterfly->verticalSpeed = 4;
    butterfly->randomisationRange = {2, 3};
    o->SetActive(true);
    RunFrames(1);
    // Each round reads the factor back from the horizontal speed and checks the other two values
    // against the same one. Multiplying values that were already scaled would give at least 2 x 2
    // = 4 by the second round, beyond the 3 allowed.
    for (int enabling = 0; enabling < 4; ++enabling) {
        SCOPED_TRACE(enabling);
        const float s = butterfly->horizontalSpeed / 10;
        EXPECT_GE(s, 2);
        EXPECT_LE(s, 3) << "one factor, not a product of them";
        EXPECT_FLOAT_EQ(butterfly->heightVariance, 2 * s);
        EXPECT_FLOAT_EQ(butterfly->verticalSpeed, 4 * s);
        o->SetActive(false);
        o->SetActive(true);
    }

    engine::Object* plain = Make("Plain butterfly");
    plain->transform().SetPosition({0, 0, 0});
    auto* still = plain->AddComponent<Butterfly>();
    RunFrames(1);
    const float startY = plain->transform().position().y;
    EXPECT_GE(startY, Butterfly::MIN_START_Y);
    EXPECT_LE(startY, Butterfly::MAX_START_Y);
    RunFrames(2);
    EXPECT_LT(plain->transform().position().y, startY) << "going down at once, no wait";
    EXPECT_EQ(still->verticalSpeed, 8);
    float lowest = startY;
    float highest = startY;
    // At 8 units a second a band of 2 is crossed down and up in half a second, so 120 frames hold
    // about four full swings and find both ends.
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, plain->transform().position().y);
        highest = std::max(highest, plain->transform().position().y);
    }
    EXPECT_NEAR(highest - lowest, 2, 0.3f) << "a band of the variance either side";
    EXPECT_NEAR((highest + lowest) / 2, startY, 0.3f);
    // The first frame was followed by 2 and then 120 more: 122 / 60 s at 8 units a second is about
    // 16.3 to the left.
    EXPECT_NEAR(X(plain), -8 * 122.0f / 60, 0.5f) << "drifting left all along";
}

// ----- the can ------------------------------------------------------------------------------------

TEST_F(CreaturesTest, TheWindRollsTheCanLeftAndItsAnimationRunsAtItsSpeed) {
    engine::Object* o = WithAnimator("Can", 0, {"Roll"});
    auto* body = o->AddComponent<engine::BoxCollider2D>();
    body->bodyType = engine::Collider2D::BodyType::DYNAMIC;
    body->isTrigger = true;
    body->gravityScale = 0;
    body->linearDrag = 1;
    o->AddComponent<Can_Rolling>();
    auto* anim = o->GetComponent<engine::Animator>();
    RunFrames(1);
    EXPECT_EQ(body->velocity().Magnitude(), 0) << "the first push waits a frame";
    RunSeconds(0.1);
    EXPECT_LT(body->velocity().x, 0);
    EXPECT_EQ(body->velocity().y, 0);
    // The roll plays at the body's speed divided by 6, so 3 units a second give half speed. The
    // allowance is for a speed that changes between the two readings.
    EXPECT_NEAR(anim->speed, body->velocity().Magnitude() / 6, 0.05f);
    RunSeconds(20);
    EXPECT_LT(X(o), -1);
}

// ----- the fish -----------------------------------------------------------------------------------

TEST_F(CreaturesTest, TheFishHopsBetweenItsTurningPointsAndTurningPointsWithNoRoomDoNotHangIt) {
    engine::Object* o = Make("Fish");
    auto* fish = o->AddComponent<FriendlyFish>();
    fish->minX = 0;
    fish->maxX = 4;
    // Half a hop every 0.5 s: each check falls between two of them.
    const struct {
        double after;
        Vec3 at;
        float facing;
    } path[] = {
        {0.25, {1, 1, 0}, -1}, {0.5, {2, 0, 0}, -1}, {1.0, {4, 0, 0}, -1},
        {0.5, {3, 1, 0}, 1},   {1.5, {0, 0, 0}, 1},  {0.5, {1, 1, 0}, -1},
    };
    // The first half hop is made at once, then one each 0.5 s, and the waits add up, as the fish
    // is not put back between checks. At (4, 0) it turns: the next half goes to (3, 1) facing 1,
    // three more reach (0, 0), and there it turns back to face -1.
    for (const auto& step : path) {
        RunSeconds(step.after);
        EXPECT_EQ(o->transform().position(), step.at) << "each hop comes back to its height";
        EXPECT_EQ(o->transform().localScale().x, step.facing);
    }

    engine::Object* stuck = Make("Stuck fish");
    auto* none = stuck->AddComponent<FriendlyFish>();
    // At x 0 the fish is already past both turning points, below 5 and above -5, so it can only
    // turn on the spot and must stay where it is.
    none->minX = 5;
    none->maxX = -5;
    RunFrames(30);  // would never return if the turns had no wait
    EXPECT_EQ(stuck->transform().position(), (Vec3{0, 0, 0}));
}

// ----- the walkers --------------------------------------------------------------------------------

TEST_F(CreaturesTest, TheRatFacesAgainstItsArtWhenWalkingAndTheRaccoonWalksTheWayItFaces) {
    engine::Object* r = WithAnimator("Rat", 0, {"Rat_Idle", "Rat_Blink", "Rat_Walk"});
    auto* rat = r->AddComponent<Rat>();
    engine::Object* c = WithAnimator("Raccoon", 0,
                                     {"Raccoon_Idle", "Raccoon_Walk", "Raccoon_Sniff", "Raccoon_BigSniff"});
    c->AddComponent<Raccoon>();
    RunFrames(1);
    int walkingFrames = 0;
    int walkingUnblinked = 0;
    int blinks = 0;
    int raccoonSteps = 0;
    float ratX = X(r);
    float ratSpeed = rat->xSpeed;  // the frame's move uses the speed it began with
    float raccoonX = X(c);
    // This is a minute of frames, in which both animals idle and walk as they happen to draw it.
    // The counts after the loop prove that they did, as the checks inside would otherwise pass
    // without being reached.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        RunFrames(1);
        if (rat->xSpeed != 0) {
            ++walkingFrames;
            EXPECT_EQ(r->transform().localScale().x, rat->xSpeed > 0 ? -1 : 1);
            // A blink begun just before it set off finishes first; the next check stops the blinking.
            walkingUnblinked = StateOf(r) == "Rat_Walk" ? 0 : walkingUnblinked + 1;
            EXPECT_LE(walkingUnblinked, 16) << StateOf(r);
        }
        EXPECT_NEAR(X(r) - ratX, ratSpeed / 60, 1e-3f) << "it stands while idle, else walks at its speed";
        if (StateOf(r) == "Rat_Blink") ++blinks;
        // The raccoon is checked only on frames where it moved, since a frame without movement
        // says nothing about its direction.
        if (StateOf(c) == "Raccoon_Walk" && X(c) != raccoonX) {
            ++raccoonSteps;
            EXPECT_EQ(X(c) > raccoonX, c->transform().localScale().x > 0);
        }
        ratX = X(r);
        ratSpeed = rat->xSpeed;
        raccoonX = X(c);
        // The loop stops at the first frame that fails, as one mistake could otherwise be reported
        // for thousands of frames.
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(walkingFrames, 0);
    EXPECT_GT(blinks, 0);
    EXPECT_GT(raccoonSteps, 0);
}

TEST_F(CreaturesTest, TheCardboardOnlyDriftsLeftWithItsShadowJustBehindIt) {
    engine::Object* o = WithAnimator("Cardboard", 0, {"Cardboard_Idle", "Cardboard_Flap", "Cardboard_Fly"});
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sortingOrder = 12;
    engine::Object* shadow = WithAnimator(Cardboard::SHADOW_NAME, 0,
                                          {"Cardboard_Shadow_Idle", "Cardboard_Shadow_Flap", "Cardboard_Shadow_Fly"},
                                          &o->transform());
    auto* shadowSprite = shadow->AddComponent<engine::SpriteRenderer>();
    o->AddComponent<Cardboard>();
    RunFrames(2);
    EXPECT_EQ(shadowSprite->sortingOrder, 11);
    float x = X(o);
    bool flew = false;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        RunFrames(1);
        EXPECT_LE(X(o), x);
        x = X(o);
        const std::string body = StateOf(o);
        if (body.empty()) continue;
        // The shadow's state is the body's name with Shadow_ put in after the prefix:
        // Cardboard_Fly goes with Cardboard_Shadow_Fly in the same frame. Until the first state
        // plays, the body's name is empty and there is nothing to compare.
        ASSERT_EQ(StateOf(shadow), "Cardboard_Shadow_" + body.substr(std::string("Cardboard_").size()));
        flew = flew || body == "Cardboard_Fly";
    }
    EXPECT_TRUE(flew);
    EXPECT_LT(X(o), -10);
}

// ----- copies of the scenery ----------------------------------------------------------------------

TEST_F(CreaturesTest, ACopiedLevelsCreaturesKeepWhatTheSceneGaveThem) {
    engine::Object* level = Make("Level");
    // The level is off while it is filled and copied, so its creatures have not started and still
    // hold the values placed here. The copy's creatures start from those when it is switched on.
    level->SetActive(false);
    engine::Object* crabObject = Make("Crab", &level->transform());
    crabObject->AddComponent<engine::SpriteRenderer>();
    auto* crab = crabObject->AddComponent<Crabbo>();
    crab->stillSprite = engine::MakeSprite("still");
    crab->stepSprite = engine::MakeSprite("step");
    auto* fish = Make("Fish", &level->transform())->AddComponent<FriendlyFish>();
    fish->minX = 3;
    fish->maxX = 9;
    fish->timeBetweenSteps = 0.25f;
    auto* prop = Make("Prop", &level->transform())->AddComponent<RandomiseLocation>();
    prop->topY = 5;
    prop->bottomY = 1;
    prop->topSortOrder = 2;
    prop->bottomSortOrder = 4;
    prop->repeatDistanceMin = 10;
    prop->repeatDistanceMax = 20;
    auto* butterfly = Make("Butterfly", &level->transform())->AddComponent<Butterfly>();
    butterfly->randomisationRange = {1, 2};
    butterfly->horizontalSpeed = 3;
    engine::Object* can = Make("Can", &level->transform());
    auto* body = can->AddComponent<engine::BoxCollider2D>();
    body->size = {2, 3};
    body->bodyType = engine::Collider2D::BodyType::DYNAMIC;
    body->linearDrag = 1.5f;
    body->mass = 0.5f;
    can->AddComponent<Can_Rolling>();
    RunFrames(1);

    engine::Object* copy = scene.Instantiate(*level);
    copy->SetActive(true);
    auto* copiedCrab = copy->transform().Find("Crab")->object().GetComponent<Crabbo>();
    EXPECT_EQ(copiedCrab->stillSprite, crab->stillSprite);
    EXPECT_EQ(copiedCrab->stepSprite, crab->stepSprite);
    auto* copiedFish = copy->transform().Find("Fish")->object().GetComponent<FriendlyFish>();
    EXPECT_EQ(copiedFish->minX, 3);
    EXPECT_EQ(copiedFish->maxX, 9);
    EXPECT_EQ(copiedFish->timeBetweenSteps, 0.25f);
    auto* copiedProp = copy->transform().Find("Prop")->object().GetComponent<RandomiseLocation>();
    EXPECT_EQ(copiedProp->topY, 5);
    EXPECT_EQ(copiedProp->bottomY, 1);
    EXPECT_EQ(copiedProp->topSortOrder, 2);
    EXPECT_EQ(copiedProp->bottomSortOrder, 4);
    EXPECT_EQ(copiedProp->repeatDistanceMin, 10);
    EXPECT_EQ(copiedProp->repeatDistanceMax, 20);
    auto* copiedButterfly = copy->transform().Find("Butterfly")->object().GetComponent<Butterfly>();
    EXPECT_EQ(copiedButterfly->randomisationRange.y, 2);
    // The original never woke and still holds its placed 3, while the copy drew a factor on being
    // switched on: 1.5 would make its speed 4.5.
    const float s = copiedButterfly->horizontalSpeed / 3;
    EXPECT_GE(s, 1) << "scaled from the placed 3 by its own factor";
    EXPECT_LE(s, 2);
    auto* copiedBody = copy->transform().Find("Can")->object().GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(copiedBody, nullptr) << "the can keeps its body";
    EXPECT_EQ(copiedBody->size.y, 3);
    EXPECT_EQ(copiedBody->bodyType, engine::Collider2D::BodyType::DYNAMIC);
    EXPECT_EQ(copiedBody->linearDrag, 1.5f);
    EXPECT_EQ(copiedBody->mass, 0.5f);
    // The can must end up with one collider, not the copied one and a second added beside it.
    EXPECT_EQ(copy->transform().Find("Can")->object().GetComponents<engine::Collider2D>().size(), 1u);
}

}  // namespace
