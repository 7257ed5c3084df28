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
        if (destroySelfOnEnter) scene().Destroy(&object());
    }
    void OnTriggerExit(Collider2D& other) override { events.push_back("trigger exit " + other.object().name()); }
    void OnCollisionEnter(const engine::Collision2D& c) override {
        events.push_back("collision enter " + c.otherCollider->object().name());
    }
};

class Physics2DTest : public testsupport::SceneTest {
protected:
    BoxCollider2D* Box(const std::string& name, engine::Vec3 at, engine::Vec2 size = {1, 1}, int layer = 0) {
        engine::Object* o = Make(name);
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    int Overlaps(const Collider2D& c, const ContactFilter2D& filter = {}) {
        std::array<Collider2D*, 4> results{};
        return Physics2D::For(scene)->OverlapCollider(c, filter, results);
    }
};

TEST_F(Physics2DTest, LayersAreFoundByName) {
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("No such layer"), -1);
    EXPECT_EQ(LayerMask::GetMask({"Player", "UI", "No such layer"}), (1u << 8) | (1u << 5));
    EXPECT_EQ(LayerMask::LayerToName(8), "Player");
}

TEST_F(Physics2DTest, AnOverlapCountsTheCollidersThatPassTheFilterAndMovesWithTransforms) {
    BoxCollider2D* zone = Box("Zone", {0, 0}, {4, 4});
    BoxCollider2D* player = Box("Player", {1, 0}, {1, 1}, LayerMask::NameToLayer("Player"));
    Box("Crate", {-1, 0});
    ContactFilter2D onlyPlayer;
    onlyPlayer.SetLayerMask(LayerMask::GetMask({"Player"}));
    EXPECT_EQ(Overlaps(*zone), 2) << "itself is never counted";
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 1);

    std::array<Collider2D*, 1> one{};
    EXPECT_EQ(Physics2D::For(scene)->OverlapCollider(*zone, {}, one), 1) << "a full buffer ends the query";

    // No frame in between: the query puts the bodies where the transforms are.
    player->transform().SetPosition({10, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 0);
    zone->transform().SetPosition({9, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 1);
    player->transform().SetLocalScale({0.1f, 0.1f, 1});
    player->transform().SetPosition({11.5f, 0});
    EXPECT_EQ(Overlaps(*zone, onlyPlayer), 0) << "a scaled-down box no longer reaches the zone";

    player->SetEnabled(false);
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
    RunFrames(2);
    EXPECT_TRUE(zoneLog->events.empty());

    engine::Time::SetTimeScale(0);
    moverObject->transform().SetPosition({0, 0});
    RunFrames(5);
    EXPECT_TRUE(zoneLog->events.empty()) << "no physics step while the clock stands still";

    engine::Time::SetTimeScale(1);
    RunFrames(4);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger enter Mover"}));
    EXPECT_EQ(moverLog->events, (std::vector<std::string>{"trigger enter Zone"}));
    EXPECT_EQ(mover->transform().position().y, 0) << "no gravity unless it is set";

    moverObject->transform().SetPosition({5, 0});
    RunFrames(4);
    ASSERT_EQ(zoneLog->events.size(), 2u);
    EXPECT_EQ(zoneLog->events.back(), "trigger exit Mover");
}

TEST_F(Physics2DTest, AReceiverMayDestroyItsObjectInsideAContactCallback) {
    BoxCollider2D* zone = Box("Zone", {0, 0}, {2, 2});
    zone->isTrigger = true;
    auto* zoneLog = zone->object().AddComponent<ContactLog>();
    zoneLog->destroySelfOnEnter = true;
    auto* secondLog = zone->object().AddComponent<ContactLog>();
    const engine::Ref<ContactLog> second(secondLog);
    for (const char* name : {"A", "B"}) {
        BoxCollider2D* body = Box(name, {0, 0});
        body->SetEnabled(false);
        body->bodyType = Collider2D::BodyType::DYNAMIC;
        body->SetEnabled(true);
    }
    const std::size_t bodies = Physics2D::For(scene)->BodyCount();
    RunFrames(3);
    EXPECT_FALSE(second) << "the zone's object is gone";
    EXPECT_EQ(Physics2D::For(scene)->BodyCount(), bodies - 1);
}

TEST_F(Physics2DTest, TwoBoxesSolidAgainstEachOtherCollide) {
    Box("Floor", {0, 0}, {10, 1});
    engine::Object* crate = Make("Crate");
    crate->transform().SetPosition({0, 0.9f});
    auto* box = crate->AddComponent<BoxCollider2D>();
    box->bodyType = Collider2D::BodyType::DYNAMIC;
    auto* log = crate->AddComponent<ContactLog>();
    RunFrames(4);
    EXPECT_EQ(log->events, (std::vector<std::string>{"collision enter Floor"}));
    EXPECT_GT(crate->transform().position().y, 0.9f) << "pushed out of the floor";
}

}  // namespace
