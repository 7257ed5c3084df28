#include "tests/support/CloudFixture.h"

namespace testsupport {

CloudTest::CloudTest() {
    CloudHelper::backend = backend;
    cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
}

std::vector<platform::Json> CloudTest::EventsNamed(const std::string& eventName) const {
    std::vector<platform::Json> bodies;
    for (const auto& event : backend->playerEvents()) {
        if (event.eventName == eventName) bodies.push_back(event.body);
    }
    return bodies;
}

}  // namespace testsupport
