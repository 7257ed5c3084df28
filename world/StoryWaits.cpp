#include "world/StoryWaits.h"

#include "engine/Time.h"
#include "fighters/Player.h"

namespace storywaits {

engine::Routine WaitForPlayerToGoRight(float distance) {
    if (!Player::instance) co_return;
    const float target = Player::instance->transform().position().x + distance;
    // Captures point into this frame only: the routine owns them for as long as it waits.
    const float* goal = &target;
    co_await engine::Until([goal] { return !Player::instance || Player::instance->transform().position().x >= *goal; });
}

engine::Routine WaitForPlayerToGoRightAndMinimumTime(float distance, float minimumTime) {
    const double began = engine::Time::time();
    co_await WaitForPlayerToGoRight(distance);
    const double left = minimumTime - (engine::Time::time() - began);
    if (left > 0) co_await engine::Seconds(left);
}

}  // namespace storywaits
