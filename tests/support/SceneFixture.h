#pragma once
// The common test fixture: a fresh scene on a headless host with a fixed 1/60 s step, a captured
// log, and failed checks turned into exceptions the test can see.
#include <gtest/gtest.h>

#include <string>

#include "engine/Assert.h"
#include "engine/HeadlessHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace testsupport {

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    engine::Object* Make(std::string name, engine::Transform* parent = nullptr) {
        return scene.CreateObject(std::move(name), parent);
    }
    void RunFrames(int n) { host.RunFrames(n); }
    void RunSeconds(double s) { host.RunSeconds(s); }

    engine::LogCapture log;
    engine::Scene scene;
    engine::HeadlessHost host{scene};

private:
    engine::AssertHandler previousHandler_;
};

}  // namespace testsupport
