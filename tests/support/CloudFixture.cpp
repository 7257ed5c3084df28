#include "tests/support/CloudFixture.h"

namespace testsupport {

CloudTest::CloudTest() {
    CloudHelper::backend = backend;
    cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
}

CloudTest::~CloudTest() {
    CloudHelper::backend.reset();
    CloudHelper::isLoggedIn = false;
    CloudHelper::accountId.clear();
    CloudHelper::storyState = CloudHelper::StoryState::NOT_LOADED;
    CloudHelper::idealNextZoneId = 1;
    CloudHelper::idealNextAreaId = 0;
    CloudHelper::idealNextStageId = 0;
    CloudHelper::lastUnlistedCatalogFetchTime = 0;
    CloudHelper::adjustedGearGoldBonusForStage = 0;
    CloudHelper::goldAdRewardAmount = 0;
}

std::vector<platform::Json> CloudTest::EventsNamed(const std::string& eventName) const {
    std::vector<platform::Json> bodies;
    for (const auto& event : backend->playerEvents()) {
        if (event.eventName == eventName) bodies.push_back(event.body);
    }
    return bodies;
}

}  // namespace testsupport
