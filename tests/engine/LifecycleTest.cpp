/*
 * Pins down when the engine calls a component's hooks as objects are made, switched, moved and
 * destroyed, and what lookups and scene lists return in between. Tests of hook order attach
 * Recorder components, which append "name.Hook" to the vector behind the global journal; the
 * fixture aims it at its own events for the length of a test. Running frames or changing the scene
 * then adds entries, and comparing the vector shows missing, extra and misplaced calls alike.
 * Tests that need counts or other hooks declare small local components instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;

// Hooks take no arguments, so the log has to be reachable from outside the component. Null means
// nobody listens, and Note then drops its entry.
std::vector<std::string>* journal = nullptr;

struct Recorder : engine::Component {
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    void Note(const char* hook) {
        // The scene belongs to the SceneTest base, so it can outlive the Lifecycle part of the
        // fixture and still send OnDisable and OnDestroy. The check turns those late calls into
        // no-ops.
        if (journal) journal->push_back(name + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class Lifecycle : public SceneTest {
protected:
    // The constructor body runs after events is built and before the test body, so hooks fired by
    // the first AddComponent are already recorded.
    Lifecycle() { journal = &events; }
    // This runs before events is destroyed and before the base destructor, so no later hook can
    // write to a dead vector.
    ~Lifecycle() override { journal = nullptr; }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, WakesAtOnceStartsBeforeFirstFrameAndUpdatesInOrder) {
    auto* o = Make("a");
    o->AddComponent<Recorder>("a");
    // AddComponent itself calls Awake and OnEnable when the object is active; Start is held back
    // until a frame runs.
    EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable"}));
    events.clear();
    RunFrames(1);
    EXPECT_EQ(events, (Events{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    auto* parent = Make("parent");
    parent->SetActive(false);
    // The child keeps its own active flag, yet is inactive in the hierarchy through its parent,
    // which is enough to hold back even Awake.
    auto* child = Make("child", &parent->transform());
    child->AddComponent<Recorder>("c");
    RunFrames(2);
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    // No frame runs between SetActive and this check, so the callbacks must come from inside the
    // call and must reach down to children.
    EXPECT_EQ(events, (Events{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(events.back(), "c.OnDisable");
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotStartUntilEnabled) {
    auto* o = Make("a");
    // The object goes inactive first because AddComponent on an active one would call OnEnable
    // before SetEnabled(false) could take effect.
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>("a");
    r->SetEnabled(false);
    o->SetActive(true);
    RunFrames(1);
    // Awake depends on the object being active, while OnEnable, Start and the frame hooks also
    // need the component's own flag.
    EXPECT_EQ(events, (Events{"a.Awake"}));
    r->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredChildrenFirstAndRefsEmpty) {
    auto* parent = Make("p");
    auto* child = Make("c", &parent->transform());
    auto* pr = parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    RunFrames(1);
    events.clear();
    // A Ref tests false once its target is destroyed, so it can be asked about an object whose raw
    // pointer must no longer be followed.
    engine::Ref<Recorder> ref(pr);
    engine::Ref<engine::Object> childRef(child);
    scene.Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    RunFrames(1);
    // Marked objects get no frame callbacks; children go first.
    EXPECT_EQ(events, (Events{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Only the parent was passed to Destroy; a count of zero shows that the child went with it.
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
    auto* o = Make("a");
    engine::Ref<engine::Object> ref(o);
    scene.Destroy(o, 0.5);
    // The two runs bracket the delay: 0.45 s falls short of 0.5 s, and 0.45 + 0.1 = 0.55 s is past
    // it.
    RunSeconds(0.45);
    EXPECT_TRUE(ref);
    RunSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ObjectsMadeDuringUpdateJoinNextFrame) {
    struct Spawner : engine::Component {
        void Update() override {
            // The flag limits the spawner to one object, so the second frame adds no further
            // entries to the log.
            if (!spawned) {
                spawned = true;
                scene().CreateObject("new")->AddComponent<Recorder>("n");
            }
        }
        bool spawned = false;
    };
    Make("s")->AddComponent<Spawner>();
    RunFrames(1);
    // Awake and OnEnable ran inside the spawner's Update. The LateUpdate pass of the same frame
    // leaves the new component out, as it has not started.
    EXPECT_EQ(events, (Events{"n.Awake", "n.OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(events, (Events{"n.Awake", "n.OnEnable", "n.Start", "n.Update", "n.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentLookupsFindDerivedTypesInHierarchyOrder) {
    struct Base : engine::Component {};
    struct Derived : Base {};
    auto* root = Make("root");
    auto* a = Make("a", &root->transform());
    auto* b = Make("b", &root->transform());
    auto* d1 = a->AddComponent<Derived>();
    auto* d2 = b->AddComponent<Derived>();
    // Siblings are searched in the order they were attached, so the one under a comes first;
    // asking for Base also matches Derived.
    EXPECT_EQ(root->GetComponentInChildren<Base>(), d1);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{d1, d2}));
    // The search upwards begins at the object itself, not at its parent.
    EXPECT_EQ(b->GetComponentInParent<Derived>(), d2);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), d2);
    // Passing true takes inactive objects into the search, which brings d1 back in first place.
    EXPECT_EQ(root->GetComponentInChildren<Base>(true), d1);
    EXPECT_EQ(scene.FindComponent<Derived>(), d2);
}

// Whether an object is active in hierarchy is kept as flags and parents change, not looked up:
// after each change every object reads what its chain of parents says, and exactly the active
// ones update.
TEST_F(Lifecycle, EveryObjectBelowAChangeIsActiveInHierarchyAsItsParentsSay) {
    struct Counter : engine::Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    engine::Object* top = Make("top");
    engine::Object* middle = Make("middle", &top->transform());
    engine::Object* low = Make("low", &middle->transform());
    engine::Object* other = Make("other");
    std::vector<engine::Object*> all = {top, middle, low, other};
    // Only these four objects get a Counter. The one a later step adds to the list has none, hence
    // the null checks below.
    for (engine::Object* o : all) o->AddComponent<Counter>();
    // Works out the expected answer afresh by walking from the object to its root; one inactive
    // flag on the way makes it false. It must not use activeInHierarchy, the value under test.
    const auto byParents = [](const engine::Object& o) {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
            if (!t->object().activeSelf()) return false;
        }
        return true;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other. After the first, only other is active; moving middle below it
    // wakes middle, low and the new object, and switching other off stops them again. When both
    // roots return, low is off by its own flag, so it and the new object stay inactive until the
    // last step.
    const Step steps[] = {
        {"the top goes inactive", [&] { top->SetActive(false); }},
        {"an object made under an inactive one", [&] { all.push_back(Make("new", &low->transform())); }},
        {"the middle moves to an active root", [&] { middle->transform().SetParent(&other->transform()); }},
        {"the active root goes inactive", [&] { other->SetActive(false); }},
        {"the middle moves back under the inactive top", [&] { middle->transform().SetParent(&top->transform()); }},
        {"the lowest goes inactive itself", [&] { low->SetActive(false); }},
        {"both roots come back", [&] {
             top->SetActive(true);
             other->SetActive(true);
         }},
        {"the middle becomes a root", [&] { middle->transform().SetParent(nullptr); }},
        {"the lowest comes back", [&] { low->SetActive(true); }},
    };
    for (const Step& step : steps) {
        step.change();
        std::vector<int> before;
        // Taken after the change, which may have lengthened the list, and before the frame, so the
        // difference is that frame's updates. The 0 for a missing Counter keeps the indexes in
        // line with all.
        for (engine::Object* o : all) before.push_back(o->GetComponent<Counter>() ? o->GetComponent<Counter>()->updates : 0);
        RunFrames(1);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const engine::Object& o = *all[i];
            EXPECT_EQ(o.activeInHierarchy(), byParents(o)) << step.what << ": " << o.name();
            if (const auto* counter = o.GetComponent<Counter>()) {
                EXPECT_EQ(counter->updates - before[i], byParents(o) ? 1 : 0) << step.what << ": " << o.name();
            }
        }
    }
}

// Each pass calls the components that override its hook, also through a base class, and none
// that do not; a component's lookups of the drawn and heard kinds go by the scene's lists.
TEST_F(Lifecycle, APassCallsTheHooksAComponentOverridesThroughItsBaseToo) {
    struct Base : engine::Component {
        std::vector<std::string> calls;
        void FixedUpdate() override { calls.push_back("FixedUpdate"); }
        void Update() override { calls.push_back("Update"); }
    };
    // Adds one hook of its own and inherits two, so its calls show whether overrides from both
    // levels are found.
    struct Derived : Base {
        void LateUpdate() override { calls.push_back("LateUpdate"); }
    };
    auto* derived = Make("d")->AddComponent<Derived>();
    auto* base = Make("b")->AddComponent<Base>();
    // Two frames of 1/60 s: the second one holds the first fixed step of 0.02 s.
    RunFrames(2);
    // Frame one gives Update and LateUpdate. Frame two reaches 2/60 = 0.033 s, past 0.02 s, so one
    // FixedUpdate comes ahead of its Update.
    EXPECT_EQ(derived->calls, (Events{"Update", "LateUpdate", "FixedUpdate", "Update", "LateUpdate"}));
    EXPECT_EQ(base->calls, (Events{"Update", "FixedUpdate", "Update"}));
}

TEST_F(Lifecycle, TheScenesListsOfEachKindFollowItsComponentsAsTheyComeAndGo) {
    engine::Object* a = Make("a");
    engine::Object* b = Make("b");
    b->SetActive(false);
    auto* first = a->AddComponent<engine::SpriteRenderer>();
    auto* second = a->AddComponent<engine::SpriteRenderer>();
    auto* hidden = b->AddComponent<engine::SpriteRenderer>();
    auto* source = b->AddComponent<engine::AudioSource>();
    // Copies the scene's list into a plain vector so that content and order can be compared at
    // once.
    const auto listed = [&] {
        std::vector<engine::SpriteRenderer*> out;
        for (engine::SpriteRenderer* r : scene.ComponentsOfKind<engine::SpriteRenderer>()) out.push_back(r);
        return out;
    };
    EXPECT_EQ(listed(), (std::vector<engine::SpriteRenderer*>{first, second, hidden}));
    // ComponentsOfKind holds components of inactive objects too, whereas FindComponents and
    // FindComponent leave them out; the object's own GetComponent still finds them.
    EXPECT_EQ(scene.FindComponents<engine::SpriteRenderer>(), (std::vector<engine::SpriteRenderer*>{first, second}));
    EXPECT_EQ(scene.FindComponent<engine::AudioSource>(), nullptr) << "its object is inactive";
    EXPECT_EQ(b->GetComponent<engine::AudioSource>(), source);
    EXPECT_EQ(a->GetComponent<engine::AudioSource>(), nullptr);

    scene.Destroy(first);
    EXPECT_EQ(a->GetComponent<engine::SpriteRenderer>(), first) << "until the end of the frame";
    RunFrames(1);
    // Removal keeps the order of those that remain, and the object's lookup moves on to its next
    // renderer.
    EXPECT_EQ(listed(), (std::vector<engine::SpriteRenderer*>{second, hidden}));
    EXPECT_EQ(a->GetComponent<engine::SpriteRenderer>(), second);
    scene.Destroy(second);
    // Destroying the object also takes its hidden renderer and its audio source off the lists.
    scene.Destroy(b);
    RunFrames(1);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(a->GetComponent<engine::SpriteRenderer>(), nullptr);
    EXPECT_EQ(scene.ComponentsOfKind<engine::AudioSource>().size(), 0u);
    a->AddComponent<engine::SpriteRenderer>();
    EXPECT_NE(a->GetComponent<engine::SpriteRenderer>(), nullptr) << "the kind comes back with a new one";
}

TEST_F(Lifecycle, RemovingOneComponentKeepsTheObject) {
    auto* o = Make("a");
    auto* r = o->AddComponent<Recorder>("a");
    RunFrames(1);
    events.clear();
    scene.Destroy(r);
    RunFrames(1);
    // A component destroyed on its own still gets Update and LateUpdate in its last frame, unlike
    // the components of a destroyed object.
    EXPECT_EQ(events, (Events{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(Lifecycle, SceneTeardownSendsDestroyCallbacks) {
    std::vector<std::string> local;
    // The inner scene's hooks go to a separate vector, which is still alive when the closing brace
    // destroys that scene.
    journal = &local;
    {
        engine::Scene inner;
        inner.CreateObject("x")->AddComponent<Recorder>("x");
    }
    // No frame ever ran, so there is no Start, yet OnDisable still comes before OnDestroy.
    EXPECT_EQ(local, (Events{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
    // local dies with the test body, before the fixture does, so the journal must not be left
    // pointing at it.
    journal = &events;
}

TEST_F(Lifecycle, PostedTasksRunOnALaterFrameNeverInsideTheCall) {
    int runs = 0;
    engine::Scene::PostToMainThread([&] {
        ++runs;
        // Posted while the queue is being worked off, this waits for the next frame. Adding 10
        // rather than 1 tells the tasks apart: 1 after the first frame, 11 after the second.
        engine::Scene::PostToMainThread([&] { runs += 10; });
    });
    EXPECT_EQ(runs, 0);
    RunFrames(1);
    EXPECT_EQ(runs, 1);
    RunFrames(1);
    EXPECT_EQ(runs, 11);
}

}  // namespace
