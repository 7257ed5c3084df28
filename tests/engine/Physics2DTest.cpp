/*
 * Exercises layers, overlap queries, contact callbacks and body motion. Tests place boxes with a
 * helper, change transforms or collider fields, then run frames and read positions, velocities or
 * the entries a ContactLog gathered. Queries are checked straight after a change, whereas contacts
 * and motion need frames, because they come out of the fixed physics steps. The motion tests build
 * on the same fixture and add gravity.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/Time.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::ContactFilter2D;
using engine::LayerMask;
using engine::Physics2D;

// Writes down the contact callbacks it gets, and can destroy its object in one.
class ContactLog : public engine::Component {
public:
    std::vector<std::string> events;
    bool destroySelfOnEnter = false;
    void OnTriggerEnter(Collider2D& other) override {
        events.push_back("trigger enter " + other.object().name());
        // Only asks for the destruction: the object stays until the end of the frame, so the
        // callbacks in progress still have a live receiver.
        if (destroySelfOnEnter) scene().Destroy(&object());
    }
    void OnTriggerExit(Collider2D& other) override { events.push_back("trigger exit " + other.object().name()); }
    void OnCollisionEnter(const engine::Collision2D& c) override {
        events.push_back("collision enter " + c.otherCollider->object().name());
    }
};

class Physics2DTest : public testsupport::SceneTest {
protected:
    // Body type is left alone, which makes the box static; tests that need another type set it
    // afterwards.
    BoxCollider2D* Box(const std::string& name, engine::Vec3 at, engine::Vec2 size = {1, 1}, int layer = 0) {
        engine::Object* o = Make(name);
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    int Overlaps(const Collider2D& c, const ContactFilter2D& filter = {}) {
        // The query writes into a buffer of fixed size, so the count returned here cannot exceed
        // 4.
        std::array<Collider2D*, 4> results{};
        return Physics2D::For(scene)->OverlapCollider(c, filter, results);
    }
};

TEST_F(Physics2DTest, LayersAreFoundByName) {
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("No such layer"), -1);
    // Bit 8 for Player and bit 5 for UI give 256 + 32 = 288; the unknown name adds no bit.
    EXPECT_EQ(LayerMask::GetMask({"Player", "UI", "No such layer"}), (1u << 8) | (1u << 5));
    EXPECT_EQ(LayerMask::LayerToName(8), "Player");
}

TEST_F(Physics2DTest, AnOverlapCountsTheCollidersThatPassTheFilterAndMovesWithTransforms) {
    // Reaches from -2 to 2 both ways, with the player and the crate inside it.
    BoxCollider2D* zone = Box("Zone", {0, 0}, {4, 4});
    BoxCollider2D* player = Box("Player", {1, 0}, {1, 1}, LayerMask::NameToLayer("Player"));
    Box("Crate", {-1, 0});
    ContactFilter2D onlyPlayer;
    onlyPlayer.SetLayerMask(LayerMask::GetMask({"Player"}));
    EXPECT_EQ(Overlaps(*zone), 2) << "itself is never counted";
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 1);

    std::array<Collider2D*, 1> one{};
    // Two colliders overlap the zone, but there is one slot, so the count says how many were
    // written and not how many there are.
    EXPECT_EQ(Physics2D::For(scene)->OverlapCollider(*zone, {}, one), 1) << "a full buffer ends the query";

    // No frame in between: the query puts the bodies where the transforms are.
    player->transform().SetPosition({10, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 0);
    // The zone now spans 7 to 11 and takes in the player at 10, so moving the queried collider
    // counts as well.
    zone->transform().SetPosition({9, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 1);
    player->transform().SetLocalScale({0.1f, 0.1f, 1});
    // At a tenth of its size the box begins at 11.45, clear of the zone's edge at 11. At full size
    // it would begin at 11 and touch.
    player->transform().SetPosition({11.5f, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 0) << "a scaled-down box no longer reaches the zone";

    player->SetEnabled(false);
    // Moved while it has no body; the last check shows that enabling it again uses the new place.
    player->transform().SetPosition({9, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 0) << "a disabled collider has no body";
    EXPECT_FALSE(player->HasBody());
    player->SetEnabled(true);
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 1);
}

TEST_F(Physics2DTest, ContactsAreDeliveredAfterTheStepAndNoneAtTimeScaleZero) {
    BoxCollider2D* zone = Box("Zone", {0, 0}, {2, 2});
    zone->isTrigger = true;
    auto* zoneLog = zone->object().AddComponent<ContactLog>();
    engine::Object* moverObject = Make("Mover");
    moverObject->transform().SetPosition({5, 0});
    auto* mover = moverObject->AddComponent<BoxCollider2D>();
    mover->bodyType = Collider2D::BodyType::DYNAMIC;
    auto* moverLog = moverObject->AddComponent<ContactLog>();
    // Mover starts 5 units away, so both logs must still be empty.
    RunFrames(2);
    EXPECT_TRUE(zoneLog->events.empty());

    // Frames go on at scale 0, but game time stands still, so the overlap made below stays
    // unnoticed until the scale returns to 1.
    engine::Time::SetTimeScale(0);
    moverObject->transform().SetPosition({0, 0});
    RunFrames(5);
    EXPECT_TRUE(zoneLog->events.empty()) << "no physics step while the clock stands still";

    engine::Time::SetTimeScale(1);
    // Four frames come to 0.067 s and hold several fixed steps, yet the lasting overlap is
    // reported once to each side.
    RunFrames(4);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger enter Mover"}));
    EXPECT_EQ(moverLog->events, (std::vector<std::string>{"trigger enter Zone"}));
    EXPECT_EQ(mover->transform().position().y, 0) << "no gravity unless it is set";

    moverObject->transform().SetPosition({5, 0});
    RunFrames(4);
    // The exact size rules out a repeated enter, and makes back() below the exit.
    ASSERT_EQ(zoneLog->events.size(), 2u);
    EXPECT_EQ(zoneLog->events.back(), "trigger exit Mover");
}

TEST_F(Physics2DTest, AReceiverMayDestroyItsObjectInsideAContactCallback) {
    BoxCollider2D* zone = Box("Zone", {0, 0}, {2, 2});
    zone->isTrigger = true;
    auto* zoneLog = zone->object().AddComponent<ContactLog>();
    zoneLog->destroySelfOnEnter = true;
    // A second receiver on the same object, so there is still a callback to deal with after the
    // first one has asked for the destruction.
    auto* secondLog = zone->object().AddComponent<ContactLog>();
    const engine::Ref<ContactLog> second(secondLog);
    // Two bodies enter the zone together, so its destruction can be asked for more than once
    // within the same step.
    for (const char* name : {"A", "B"}) {
        BoxCollider2D* body = Box(name, {0, 0});
        // A disabled collider has no body, so the one it gets on being enabled again is dynamic
        // from the start.
        body->SetEnabled(false);
        body->bodyType = Collider2D::BodyType::DYNAMIC;
        body->SetEnabled(true);
    }
    const std::size_t bodies = Physics2D::For(scene)->BodyCount();
    RunFrames(3);
    EXPECT_FALSE(second) << "the zone's object is gone";
    // Exactly one body is gone, the zone's, and those of A and B remain.
    EXPECT_EQ(Physics2D::For(scene)->BodyCount(), bodies - 1);
}

TEST_F(Physics2DTest, TwoBoxesSolidAgainstEachOtherCollide) {
    Box("Floor", {0, 0}, {10, 1});
    engine::Object* crate = Make("Crate");
    // The floor's top is at 0.5, so the crate starts sunk into it. With no gravity set, a rise
    // above 0.9 can only come from the contact.
    crate->transform().SetPosition({0, 0.9f});
    auto* box = crate->AddComponent<BoxCollider2D>();
    box->bodyType = Collider2D::BodyType::DYNAMIC;
    auto* log = crate->AddComponent<ContactLog>();
    RunFrames(4);
    EXPECT_EQ(log->events, (std::vector<std::string>{"collision enter Floor"}));
    EXPECT_GT(crate->transform().position().y, 0.9f) << "pushed out of the floor";
}

// One second of steps (50 at 0.02 s) on a world with gravity (0, -10).
class Physics2DMotionTest : public Physics2DTest {
protected:
    // Runs after the base part is built, so the scene exists by the time its physics world is
    // asked for.
    Physics2DMotionTest() { Physics2D::For(scene)->SetGravity({0, -10}); }
    // Bodies stand 10 apart so that they never touch.
    BoxCollider2D* Body(const std::string& name, engine::Vec2 size = {1, 1}) {
        // The counter gives x = 0, 10, 20 and so on in order of creation.
        BoxCollider2D* box = Box(name, {10.0f * static_cast<float>(bodies_++), 0}, size);
        box->bodyType = Collider2D::BodyType::DYNAMIC;
        return box;
    }

private:
    int bodies_ = 0;
};

TEST_F(Physics2DMotionTest, GravityScaleSetsHowFastABodyFalls) {
    struct Case { float scale; float velocity; };
    // The expected speed is scale times -10 after one second, such as 0.15 * -10 = -1.5. One step
    // changes the speed by at most 10 * 0.02 = 0.2, so the tolerance of 0.25 forgives a run that
    // is one step off.
    const std::vector<Case> cases{{0, 0}, {0.15f, -1.5f}, {1, -10}, {-1, 10}};
    std::vector<BoxCollider2D*> bodies;
    for (const Case& c : cases) {
        bodies.push_back(Body("Body " + std::to_string(c.scale)));
        bodies.back()->gravityScale = c.scale;
    }
    RunSeconds(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(bodies[i]->velocity().y, cases[i].velocity, 0.25f) << "scale " << cases[i].scale;
    }
    // Index 0 is the case with scale 0. The comparison is exact because nothing may move it at
    // all.
    EXPECT_EQ(bodies[0]->transform().position().y, 0) << "a weightless body stays put";
}

TEST_F(Physics2DMotionTest, ForcesAndImpulsesMoveByTheBodysOwnMassWhateverItsSize) {
    BoxCollider2D* small = Body("Small");
    BoxCollider2D* large = Body("Large", {4, 4});
    BoxCollider2D* pushed = Body("Pushed");
    for (BoxCollider2D* b : {small, large, pushed}) {
        b->gravityScale = 0;
        // Set equal on purpose: the large box has 16 times the area of the small one, and a mass
        // derived from size would give it a far lower speed than 6 / 2 = 3.
        b->mass = 2;
    }
    RunFrames(1);
    small->AddForce({6, 0}, Collider2D::ForceMode::IMPULSE);
    large->AddForce({6, 0}, Collider2D::ForceMode::IMPULSE);
    EXPECT_FLOAT_EQ(small->velocity().x, 3) << "an impulse changes the velocity at once";
    EXPECT_FLOAT_EQ(large->velocity().x, 3);
    // A force acts over one step only: 100 N on 2 kg for 0.02 s.
    pushed->AddForce({100, 0});
    RunSeconds(0.5);
    // 100 / 2 * 0.02 = 1. A force that went on for the whole half second would give about 25.
    EXPECT_NEAR(pushed->velocity().x, 1, 1e-4);
    // 3 units per second for 0.5 s.
    EXPECT_NEAR(small->transform().position().x, 1.5f, 0.1f);
}

TEST_F(Physics2DMotionTest, MotionGivenBeforeTheBodyIsKeptAndOutlivesADisable) {
    engine::Object* o = Make("Thrown");
    // Keeps the collider without a body, so the motion set below has to be stored on the collider
    // until one exists.
    o->SetActive(false);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->bodyType = Collider2D::BodyType::DYNAMIC;
    box->gravityScale = 0;
    box->SetVelocity({2, 0});
    // Without this the spin could slow down and fall short of 90 degrees after one second.
    box->angularDrag = 0;
    box->SetAngularVelocity(90);
    box->AddForce({0, 5}, Collider2D::ForceMode::IMPULSE);
    EXPECT_FALSE(box->HasBody());
    o->SetActive(true);
    RunSeconds(1);
    EXPECT_NEAR(o->transform().position().x, 2, 0.05f);
    EXPECT_NEAR(box->velocity().y, 5, 1e-4) << "the impulse waited for the body";
    EXPECT_NEAR(o->transform().rotation(), 90, 1);
    o->SetActive(false);
    // The body is gone here, so the velocity is read from what the collider kept. The next second
    // carries it on from x = 2 to 4.
    EXPECT_NEAR(box->velocity().x, 2, 1e-4);
    o->SetActive(true);
    RunSeconds(1);
    EXPECT_NEAR(o->transform().position().x, 4, 0.1f);
}

TEST_F(Physics2DMotionTest, DragSlowsABodyAndOnlyDynamicBodiesArePushed) {
    BoxCollider2D* dragged = Body("Dragged");
    // Moved well away from the wall and the belt, so drag alone changes its speed.
    dragged->transform().SetPosition({0, -20});
    dragged->gravityScale = 0;
    dragged->linearDrag = 1;
    dragged->SetVelocity({10, 0});
    BoxCollider2D* wall = Box("Wall", {20, 20});
    wall->AddForce({100, 0}, Collider2D::ForceMode::IMPULSE);
    BoxCollider2D* belt = Box("Belt", {-20, 20});
    belt->bodyType = Collider2D::BodyType::KINEMATIC;
    belt->SetVelocity({0, 3});
    RunSeconds(1);
    // Drag of 1 over one second leaves about 10 / e = 3.7, which the two bounds enclose.
    EXPECT_LT(dragged->velocity().x, 4);
    EXPECT_GT(dragged->velocity().x, 3);
    EXPECT_EQ(wall->transform().position().x, 20) << "a static body is never pushed";
    EXPECT_NEAR(belt->transform().position().y, 23, 0.05f) << "a kinematic body moves by its velocity";
    // An exact match: gravity of -10 acts on this world, and a single step of it would already
    // show.
    EXPECT_EQ(belt->velocity().y, 3) << "and gravity leaves it alone";
}

}  // namespace
