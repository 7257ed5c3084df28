#pragma once
// The common test fixture: a fresh scene on a headless host with a fixed 1/60 s step, a captured
// log, and failed checks turned into exceptions the test can see.
//
// The scene's build scope is open while the fixtures' constructors build, as the scene builder's
// is: what they add wakes once it closes. It closes before the test body runs (and before any
// frame the helpers run); a fixture that uses what it built in its constructor closes it first.
// The statics the game registers are reset when the scene goes.
#include <optional>
#include <gtest/gtest.h>

#include <string>

#include "engine/Assert.h"
#include "engine/HeadlessHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace testsupport {

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    engine::Object* Make(std::string name, engine::Transform* parent = nullptr) {
        return scene.CreateObject(std::move(name), parent);
    }
    void RunFrames(int n) {
        CloseBuild();
        host.RunFrames(n);
    }
    void RunSeconds(double s) {
        CloseBuild();
        host.RunSeconds(s);
    }
    // An alert with its hidden box, message and button label, as the scene builds one.
    template <typename Alert>
    Alert* MakeAlert() {
        auto* alerts = Make("Alerts");
        Alert* alert = alerts->template AddComponent<Alert>();
        auto* box = Make("Alert box", &alerts->transform());
        box->SetActive(false);
        alert->msgBox = box;
        alert->message = Make("Message", &box->transform())->template AddComponent<engine::Text>();
        alert->buttonLabel = Make("Label", &box->transform())->template AddComponent<engine::Text>();
        return alert;
    }
    // Wakes what was built so far; components added after it wake at once.
    void CloseBuild() {
        if (build_) build_->Close();
        build_.reset();
    }
    void SetUp() override { CloseBuild(); }

    engine::LogCapture log;
    engine::Scene scene;
    engine::HeadlessHost host{scene};

private:
    engine::AssertHandler previousHandler_;
    std::optional<engine::Scene::BuildScope> build_{std::in_place, scene};
};

}  // namespace testsupport
