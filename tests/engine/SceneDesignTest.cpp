// The scene's building, frame order, lifetimes and shared state: a build scope wakes what it
// wired, input is recorded before every Update, scenes may go in any order, a dead handle says
// so, singletons are one per scene and registered statics start over with the next scene.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Pointer.h"
#include "engine/SceneStatics.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;
using Events = std::vector<std::string>;

// --- Wire, then wake

struct Wired : engine::Component {
    explicit Wired(Events* journal, std::string name) : journal(journal), name(std::move(name)) {}
    Events* journal;
    std::string name;
    engine::Ref<engine::Object> target;
    std::string targetSeenInAwake = "(not woken)";
    // Keeps what target held at this very moment, so a test can tell wiring that came in time from
    // wiring that came late. "(empty)" means Awake ran with no target; "(not woken)" means it did
    // not run.
    void Awake() override {
        targetSeenInAwake = target ? target->name() : "(empty)";
        journal->push_back(name + ".Awake");
    }
    void OnEnable() override { journal->push_back(name + ".OnEnable"); }
};

// The components keep a raw pointer to journal, which as a member of this class is gone before the
// base fixture is torn down. Wired writes only in Awake and OnEnable; a hook that wrote during
// teardown would reach a dead journal.
class BuildScopeTest : public SceneTest {
protected:
    Wired* Add(engine::Object* o, const std::string& name) { return o->AddComponent<Wired>(&journal, name); }
    Events journal;
};

TEST_F(BuildScopeTest, AFieldSetAfterAddComponentIsThereInAwake) {
    engine::Scene::BuildScope build(scene);
    auto* target = Make("Target");
    auto* wired = Add(Make("Holder"), "holder");
    wired->target = target;
    EXPECT_TRUE(journal.empty()) << "nothing wakes while the scope is open";
    // Closing by hand, rather than at the end of a block, lets the same test go on to look at what
    // happens outside a scope.
    build.Close();
    EXPECT_EQ(wired->targetSeenInAwake, "Target");

    // Outside a scope a component wakes at once, before anything can be set.
    auto* late = Add(Make("Late"), "late");
    late->target = target;
    EXPECT_EQ(late->targetSeenInAwake, "(empty)");
}

TEST_F(BuildScopeTest, WakesInCreationOrderParentsFirstAndSkipsWhatIsInactiveOrDisabled) {
    {
        engine::Scene::BuildScope build(scene);
        auto* root = Make("root");
        auto* child = Make("child", &root->transform());
        Add(child, "child");
        Add(Make("other"), "other");
        Add(root, "root");  // made after its child's component, wakes before it
        auto* hidden = Make("hidden");
        Add(hidden, "hidden");
        hidden->SetActive(false);
        Add(Make("off"), "off")->SetEnabled(false);
        {
            engine::Scene::BuildScope inner(scene);
            Add(Make("nested"), "nested");
        }
        EXPECT_TRUE(journal.empty()) << "an inner scope wakes nothing while the outer one is open";
    }
    // The order follows the objects' creation, not the components': root's component was added
    // third but its object came first. hidden is missing altogether because its object is
    // inactive, while off gets Awake without OnEnable because only its component is disabled.
    EXPECT_EQ(journal, (Events{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "other.Awake",
                               "other.OnEnable", "off.Awake", "nested.Awake", "nested.OnEnable"}));
    journal.clear();
    // An object that was inactive when the scope closed has not missed its Awake: it comes on
    // first activation, ahead of OnEnable.
    scene.FindObject("hidden")->SetActive(true);
    EXPECT_EQ(journal, (Events{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(BuildScopeTest, AFrameWhileTheScopeIsOpenIsACheckedError) {
    engine::Scene::BuildScope build(scene);
    Add(Make("a"), "a");
    // The refused step must not have woken anything. The journal at the end shows a single Awake
    // and OnEnable, those from Close.
    EXPECT_THROW(scene.Step(1.0 / 60), engine::CheckFailure);
    build.Close();
    RunFrames(1);
    EXPECT_EQ(journal, (Events{"a.Awake", "a.OnEnable"}));
}

// --- Input inside the frame

struct Reader : engine::Component {
    int* recorded;
    std::vector<int> seen;
    explicit Reader(int* r) : recorded(r) {}
    void Update() override { seen.push_back(*recorded); }
};

struct Recorder : engine::Component {
    int* recorded;
    bool throwOnce = false;
    explicit Recorder(int* r) : recorded(r) {}
    // A throwing call leaves recorded as the frame before set it. The flag is cleared before the
    // throw, so just one frame fails.
    void EarlyUpdate() override {
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("bad input record");
        }
        *recorded = static_cast<int>(engine::Time::frameCount());
    }
};

TEST_F(SceneTest, EarlyUpdateRecordsTheFrameBeforeEveryUpdateAndItsFailuresAreLogged) {
    int recorded = 0;
    auto* reader = Make("reader")->AddComponent<Reader>(&recorded);  // made first, updates first
    auto* recorder = Make("recorder")->AddComponent<Recorder>(&recorded);
    RunFrames(2);
    // The reader was made first, so if each component ran its EarlyUpdate right before its own
    // Update, the reader would see {0, 1}: the starting value, then the frame before.
    EXPECT_EQ(reader->seen, (std::vector<int>{1, 2}));
    recorder->throwOnce = true;
    RunFrames(2);
    // Frame 3 throws before it records, so the reader sees 2 again; frame 4 records as usual.
    EXPECT_EQ(reader->seen, (std::vector<int>{1, 2, 2, 4}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "EarlyUpdate threw: bad input record"));
}

TEST_F(SceneTest, PointerHandlersRunInTheFrameAndAThrowingOneIsLogged) {
    auto* button = Make("button");
    auto* rect = button->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->anchoredPosition = {50, 50};
    rect->size = {100, 100};
    auto* events = button->AddComponent<engine::PointerEvents>();
    long long downFrame = 0;
    events->onPointerDown.Add([&](engine::Vec2) {
        // Stored before the throw, so the frame number survives the failure.
        downFrame = engine::Time::frameCount();
        throw std::runtime_error("handler failed");
    });
    int updates = 0;
    struct Counter : engine::Component {
        int* n;
        explicit Counter(int* c) : n(c) {}
        void Update() override { ++*n; }
    };
    Make("counter")->AddComponent<Counter>(&updates);
    // The touch is given between frames, while the count is still 0. A handler called straight
    // from here would leave downFrame at 0.
    engine::Input::TouchDown(1, {50, 50});
    RunFrames(1);
    EXPECT_EQ(downFrame, 1) << "the press reaches the handler inside the frame it is read in";
    EXPECT_EQ(updates, 1) << "the frame went on";
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "A pointer-down handler threw: handler failed"));
}

// --- Scenes in any order

struct Waiter : engine::Component {
    bool resumed = false;
    engine::Routine WaitASecond() {
        co_await engine::Seconds(1);
        resumed = true;
    }
};

TEST_F(SceneTest, ScenesGoInCreationOrderAndRoutinesWaitOnTheirOwnScenesClock) {
    auto first = std::make_unique<engine::Scene>();
    for (int i = 0; i < 600; ++i) first->Step(1.0 / 60);  // ten seconds ahead of the others
    auto second = std::make_unique<engine::Scene>();
    EXPECT_EQ(engine::Scene::Current(), second.get());

    // The waiter lives in first although second is the current scene, so a wait that read the
    // current scene's clock would go wrong here.
    auto* waiter = first->CreateObject("waiter")->AddComponent<Waiter>();
    waiter->StartRoutine(waiter->WaitASecond());
    for (int i = 0; i < 30; ++i) first->Step(1.0 / 60);
    EXPECT_FALSE(waiter->resumed) << "half a second of its own scene's time";
    // Together with the 30 steps before, this makes 61, one more than a second needs, which leaves
    // room for rounding in the summed sixtieths.
    for (int i = 0; i < 31; ++i) first->Step(1.0 / 60);
    EXPECT_TRUE(waiter->resumed);

    // The older scene goes first, which must not disturb the current one. When second goes too,
    // the fixture's scene becomes current again.
    first.reset();
    EXPECT_EQ(engine::Scene::Current(), second.get());
    second.reset();
    EXPECT_EQ(engine::Scene::Current(), &scene);
    RunFrames(1);
    // The fixture's scene counts its own single frame, not the 661 that first was stepped through.
    EXPECT_EQ(engine::Time::frameCount(), 1);
}

// --- Dead handles

TEST_F(SceneTest, UsingAnEmptyRefIsACheckedErrorThatNamesTheRemedy) {
    struct Thing : engine::Component {
        int value = 7;
    };
    auto* o = Make("thing");
    engine::Ref<Thing> ref(o->AddComponent<Thing>());
    EXPECT_EQ(ref->value, 7);
    scene.Destroy(o);
    // Destroy takes effect at the end of a frame, so the ref is not empty until one has run.
    RunFrames(1);
    // Hands back the text of the failure, or a fixed phrase when nothing was thrown, so a missing
    // check fails the searches below instead of passing unnoticed.
    const auto messageOf = [](const std::function<void()>& use) -> std::string {
        try {
            use();
        } catch (const engine::CheckFailure& e) {
            return e.what();
        }
        return "(no failure)";
    };
    EXPECT_NE(messageOf([&] { (void)ref->value; }).find("after its target was destroyed: test it (if (ref)"),
              std::string::npos);
    EXPECT_NE(messageOf([&] { (void)(*ref).value; }).find("destroyed"), std::string::npos);
    // A ref that was never set has its own message, since the remedy differs: set it, rather than
    // test it before use.
    engine::Ref<Thing> never;
    EXPECT_NE(messageOf([&] { (void)never->value; }).find("An empty Ref was used: set it"), std::string::npos);
    EXPECT_EQ(ref.get(), nullptr) << "get() still asks without failing";
}

TEST_F(SceneTest, DestroyCallbacksThatKeepAskingForDestroysAreCappedAndLogged) {
    // Each link's destruction asks for the next one's.
    struct Chain : engine::Component {
        explicit Chain(int left) : left(left) {}
        int left;
        // Each call makes one more object and asks for its destruction while destroys are being
        // carried out, which calls for another round. The count in left ends the chain at 0.
        void OnDestroy() override {
            if (left == 0) return;
            engine::Object* next = scene().CreateObject("next");
            next->AddComponent<Chain>(left - 1);
            scene().Destroy(next);
        }
    };
    auto* first = Make("first");
    // Twenty further links at one per round are well beyond the cap of eight; a chain shorter than
    // the cap would log nothing.
    first->AddComponent<Chain>(20);
    scene.Destroy(first);
    RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "still asked for destroys after 8 rounds"));
}

// --- Singletons and statics

struct Only : engine::Singleton<Only> {};
// With this claim a second live one is accepted and the first keeps the instance, where Only
// treats it as an error.
struct FirstStays : engine::Singleton<FirstStays, engine::SingletonClaim::FIRST_WOKEN> {};
struct AtStart : engine::Singleton<AtStart, engine::SingletonClaim::ON_START> {};

TEST_F(SceneTest, ASingletonIsSetWhenItClaimsClearedWhenItGoesAndASecondLiveOneIsAnError) {
    auto* only = Make("only")->AddComponent<Only>();
    EXPECT_EQ(Only::instance, only);
    try {
        // Outside a build scope the component wakes inside AddComponent, so the check fails in
        // this very call.
        Make("again")->AddComponent<Only>();
        ADD_FAILURE() << "a second live one was accepted";
    } catch (const engine::CheckFailure& e) {
        EXPECT_NE(std::string(e.what()).find("Only: a second one came alive"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Only::instance, only);

    // One on its way out may be replaced in the same frame.
    scene.Destroy(&only->object());
    // The old one is still there until the frame ends. When it finally goes it must not clear an
    // instance that now belongs to its replacement, which is what the check after RunFrames is
    // for.
    auto* replacement = Make("replacement")->AddComponent<Only>();
    EXPECT_EQ(Only::instance, replacement);
    RunFrames(1);
    EXPECT_EQ(Only::instance, replacement);
    scene.Destroy(&replacement->object());
    RunFrames(1);
    EXPECT_EQ(Only::instance, nullptr);

    auto* first = Make("first")->AddComponent<FirstStays>();
    Make("second")->AddComponent<FirstStays>();
    EXPECT_EQ(FirstStays::instance, first);

    auto* atStart = Make("atStart")->AddComponent<AtStart>();
    EXPECT_EQ(AtStart::instance, nullptr) << "not before it starts";
    RunFrames(1);
    EXPECT_EQ(AtStart::instance, atStart);
}

int sharedCounter = 0;
// The variable exists for its initialiser, which registers the reset before the tests run. Nothing
// reads it, hence maybe_unused.
[[maybe_unused]] const bool COUNTER_REGISTERED = engine::SceneStatics::Register([] { sharedCounter = 0; });

// A plain TEST, because the scene a SceneTest fixture holds would stay alive and outer would never
// be the last to go.
TEST(SceneStaticsTest, RegisteredStaticsStartOverWhenTheLastLiveSceneGoes) {
    auto outer = std::make_unique<engine::Scene>();
    sharedCounter = 5;
    {
        engine::Scene inner;
    }
    EXPECT_EQ(sharedCounter, 5) << "another scene still lives";
    outer->CreateObject("x")->AddComponent<Only>();
    outer.reset();
    EXPECT_EQ(sharedCounter, 0);
    EXPECT_EQ(Only::instance, nullptr);
}

}  // namespace
