#include "tests/support/CloudFixture.h"

#include "startup/CheckInCalls.h"
#include "startup/GameAnalytics.h"

namespace testsupport {

CloudTest::CloudTest() {
    CloudHelper::backend = backend;
    cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
    // The events read the game, and the story changes the hub, as in the running game.
    cloud->object().AddComponent<GameAnalytics>();
    checkIn = cloud->object().AddComponent<CheckInCalls>();
}

std::vector<platform::Json> CloudTest::EventsNamed(const std::string& eventName) const {
    std::vector<platform::Json> bodies;
    for (const auto& event : backend->playerEvents()) {
        if (event.eventName == eventName) bodies.push_back(event.body);
    }
    return bodies;
}

}  // namespace testsupport
