#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneTest;

std::vector<std::string>* journal = nullptr;

struct Recorder : engine::Component {
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    void Note(const char* hook) {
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
    Lifecycle() { journal = &events; }
    ~Lifecycle() override { journal = nullptr; }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, WakesAtOnceStartsBeforeFirstFrameAndUpdatesInOrder) {
    auto* o = Make("a");
    o->AddComponent<Recorder>("a");
    EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable"}));
    events.clear();
    RunFrames(1);
    EXPECT_EQ(events, (Events{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    auto* parent = Make("parent");
    parent->SetActive(false);
    auto* child = Make("child", &parent->transform());
    child->AddComponent<Recorder>("c");
    RunFrames(2);
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (Events{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(events.back(), "c.OnDisable");
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotStartUntilEnabled) {
    auto* o = Make("a");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>("a");
    r->SetEnabled(false);
    o->SetActive(true);
    RunFrames(1);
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
    engine::Ref<Recorder> ref(pr);
    engine::Ref<engine::Object> childRef(child);
    scene.Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    RunFrames(1);
    // Marked objects get no frame callbacks; children go first.
    EXPECT_EQ(events, (Events{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
    auto* o = Make("a");
    engine::Ref<engine::Object> ref(o);
    scene.Destroy(o, 0.5);
    RunSeconds(0.45);
    EXPECT_TRUE(ref);
    RunSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ObjectsMadeDuringUpdateJoinNextFrame) {
    struct Spawner : engine::Component {
        void Update() override {
            if (!spawned) {
                spawned = true;
                scene().CreateObject("new")->AddComponent<Recorder>("n");
            }
        }
        bool spawned = false;
    };
    Make("s")->AddComponent<Spawner>();
    RunFrames(1);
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
    EXPECT_EQ(root->GetComponentInChildren<Base>(), d1);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{d1, d2}));
    EXPECT_EQ(b->GetComponentInParent<Derived>(), d2);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), d2);
    EXPECT_EQ(root->GetComponentInChildren<Base>(true), d1);
    EXPECT_EQ(scene.FindComponent<Derived>(), d2);
}

TEST_F(Lifecycle, RemovingOneComponentKeepsTheObject) {
    auto* o = Make("a");
    auto* r = o->AddComponent<Recorder>("a");
    RunFrames(1);
    events.clear();
    scene.Destroy(r);
    RunFrames(1);
    EXPECT_EQ(events, (Events{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(Lifecycle, SceneTeardownSendsDestroyCallbacks) {
    std::vector<std::string> local;
    journal = &local;
    {
        engine::Scene inner;
        inner.CreateObject("x")->AddComponent<Recorder>("x");
    }
    EXPECT_EQ(local, (Events{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
    journal = &events;
}

TEST_F(Lifecycle, PostedTasksRunOnALaterFrameNeverInsideTheCall) {
    int runs = 0;
    engine::Scene::PostToMainThread([&] {
        ++runs;
        engine::Scene::PostToMainThread([&] { runs += 10; });
    });
    EXPECT_EQ(runs, 0);
    RunFrames(1);
    EXPECT_EQ(runs, 1);
    RunFrames(1);
    EXPECT_EQ(runs, 11);
}

}  // namespace
