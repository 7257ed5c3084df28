// Kinematic colliders that ask for full contacts: moved by their transform, they hear static and
// kinematic colliders they run into, once on entering and once on leaving, and push nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;

// Each entry names the kind of contact, its direction and the other object, so comparing logs
// checks the order and the trigger or collision split together.
class ContactLog : public engine::Component {
public:
    std::vector<std::string> events;
    void OnTriggerEnter(Collider2D& other) override { events.push_back("trigger enter " + other.object().name()); }
    void OnTriggerExit(Collider2D& other) override { events.push_back("trigger exit " + other.object().name()); }
    void OnCollisionEnter(const engine::Collision2D& c) override {
        events.push_back("collision enter " + c.otherCollider->object().name());
    }
    void OnCollisionExit(const engine::Collision2D& c) override {
        events.push_back("collision exit " + c.otherCollider->object().name());
    }
};

class KinematicContactsTest : public testsupport::SceneTest {
protected:
    struct Body {
        BoxCollider2D* box;
        ContactLog* log;
    };
    // Hides the base's Make, hence the qualified call inside. The boxes are placed along y = 0, so
    // x alone decides who meets whom.
    Body Make(const std::string& name, float x, Collider2D::BodyType type, bool full = false, bool trigger = false) {
        engine::Object* o = SceneTest::Make(name);
        o->transform().SetPosition({x, 0, 0});
        auto* box = o->AddComponent<BoxCollider2D>();
        box->bodyType = type;
        box->useFullKinematicContacts = full;
        box->isTrigger = trigger;
        return {box, o->AddComponent<ContactLog>()};
    }
    using V = std::vector<std::string>;
};

TEST_F(KinematicContactsTest, AMovedKinematicBodyHearsStaticAndKinematicOnesOnceEachWay) {
    Body ball = Make("Ball", 0, Collider2D::BodyType::KINEMATIC, true);
    Body wall = Make("Wall", 3, Collider2D::BodyType::STATIC);
    Body other = Make("Other", 6, Collider2D::BodyType::KINEMATIC);
    Body zone = Make("Zone", 9, Collider2D::BodyType::STATIC, false, true);
    // The bodies stand 3 apart, so nothing may be reported before the first move.
    RunFrames(2);
    EXPECT_TRUE(ball.log->events.empty());

    ball.box->transform().SetPosition({2.5f, 0, 0});
    // Three frames of 1/60 s make 0.05 s, enough for at least two fixed steps of 0.02 s. The
    // overlap lasts through them, so a contact reported per step would show up twice.
    RunFrames(3);
    EXPECT_EQ(ball.log->events, V{"collision enter Wall"});
    // The wall did not ask for full contacts but hears the ball all the same; a flag on one side
    // is enough.
    EXPECT_EQ(wall.log->events, V{"collision enter Ball"});
    EXPECT_FLOAT_EQ(ball.box->transform().position().x, 2.5f) << "nothing is pushed";

    ball.box->transform().SetPosition({5.5f, 0, 0});
    RunFrames(3);
    // One move leaves Wall and reaches Other, and the exit is told before the enter.
    EXPECT_EQ(ball.log->events, (V{"collision enter Wall", "collision exit Wall", "collision enter Other"}));
    EXPECT_EQ(other.log->events, V{"collision enter Ball"});

    ball.box->transform().SetPosition({8.5f, 0, 0});
    RunFrames(3);
    // Takes just the two newest entries, as the three before them have been compared already.
    const std::vector<std::string> last(ball.log->events.end() - 2, ball.log->events.end());
    EXPECT_EQ(last, (V{"collision exit Other", "trigger enter Zone"})) << "a trigger is told as a trigger";
    EXPECT_EQ(zone.log->events, V{"trigger enter Ball"});
}

TEST_F(KinematicContactsTest, WithoutTheFlagOrWhenTwoFullOnesMeetTheRulesOfBox2DAndOnePairHold) {
    Body plain = Make("Plain", 0, Collider2D::BodyType::KINEMATIC);
    // Overlaps Plain from the start, so the empty log below comes from the missing flag and not
    // from distance.
    Make("Wall", 0.5f, Collider2D::BodyType::STATIC);
    // A and B stand 10 units off, out of reach of the first pair.
    Body a = Make("A", 10, Collider2D::BodyType::KINEMATIC, true);
    Body b = Make("B", 10.5f, Collider2D::BodyType::KINEMATIC, true);
    RunFrames(3);
    EXPECT_TRUE(plain.log->events.empty()) << "a plain kinematic body meets no static one";
    EXPECT_EQ(a.log->events, V{"collision enter B"}) << "two that find each other make one contact";
    EXPECT_EQ(b.log->events, V{"collision enter A"});

    // A destroyed partner ends nothing it cannot be told about.
    scene.Destroy(&b.box->object());
    RunFrames(3);
    // The log keeps its single entry: B's destruction brings A no exit, as there is no collider
    // left to name in it.
    EXPECT_EQ(a.log->events, V{"collision enter B"});
}

}  // namespace
