/*
 * Runs each callback inside the call itself, before it returns; an empty callback is skipped, yet
 * the launch still counts.
 */
#include "platform/ReviewFlow.h"

namespace platform {

void LocalReviewFlow::RequestReviewFlow(std::function<void(ErrorCode, const ReviewInfo&)> done) {
    if (done) done(ErrorCode::NO_ERROR, ReviewInfo{"local"});
}

void LocalReviewFlow::LaunchReviewFlow(const ReviewInfo& /*info*/, std::function<void(ErrorCode)> done) {
    ++launches;
    if (done) done(ErrorCode::NO_ERROR);
}

}  // namespace platform
