// Backend answers come on the main thread in a later frame, after their delay, and never for a
// client that is gone.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Time.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ScriptedBackend.h"

namespace {

using testsupport::ScriptedBackend;

class BackendDelivery : public testsupport::SceneTest {
protected:
    // Makes a call in the middle of a frame, as game code does, and notes when the answer came.
    struct Caller : engine::Component {
        ScriptedBackend* backend = nullptr;
        long long answeredFrame = -1;
        double answeredAt = -1;
        bool call = true;
        void Update() override {
            if (!call) return;
            call = false;
            backend->GetTitleData(
                [this](const platform::TitleDataResult&) {
                    answeredFrame = engine::Time::frameCount();
                    answeredAt = engine::Time::realtimeSinceStartup();
                },
                {});
        }
    };

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
};

TEST_F(BackendDelivery, AnswersComeInALaterFrameNeverInsideTheCall) {
    Caller* caller = Make("caller")->AddComponent<Caller>();
    caller->backend = backend.get();
    RunFrames(1);
    EXPECT_EQ(caller->answeredFrame, -1) << "not in the frame of the call";
    RunFrames(1);
    EXPECT_EQ(caller->answeredFrame, 2);
}

TEST_F(BackendDelivery, DelaysAreInRealTime) {
    host.SetFrameStep(0.25);
    backend->AnswerOperation("GetTitleData", ScriptedBackend::Succeeds(platform::TitleDataResult{}).After(2.0));
    Caller* caller = Make("caller")->AddComponent<Caller>();
    caller->backend = backend.get();
    engine::Time::SetTimeScale(0);  // game time standing still does not hold the answer back
    RunSeconds(1.75);
    EXPECT_EQ(caller->answeredAt, -1);
    RunSeconds(1.0);
    EXPECT_DOUBLE_EQ(caller->answeredAt, 0.25 + 2.0);
}

TEST_F(BackendDelivery, NothingIsDeliveredForAClientThatIsGone) {
    backend->AnswerOperation("GetTitleData", ScriptedBackend::Succeeds(platform::TitleDataResult{}).After(0.5));
    Caller* caller = Make("caller")->AddComponent<Caller>();
    caller->backend = backend.get();
    RunFrames(1);
    caller->backend = nullptr;
    backend.reset();
    RunSeconds(1);
    EXPECT_EQ(caller->answeredFrame, -1);
}

TEST_F(BackendDelivery, AnUnansweredRequestStaysUnanswered) {
    backend->AnswerOperation("GetTitleData", ScriptedBackend::NoAnswer());
    Caller* caller = Make("caller")->AddComponent<Caller>();
    caller->backend = backend.get();
    RunSeconds(60);
    EXPECT_EQ(caller->answeredFrame, -1);
    EXPECT_EQ(backend->operationRequests("GetTitleData").size(), 1u);
}

}  // namespace
