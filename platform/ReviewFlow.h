#pragma once
// The app store's in-app review flow: request a flow, then launch it with what the request gave;
// each step ends with an error code (NO_ERROR when it went through). A store never says whether
// the player rated, only that the flow ran. This build has no store: the local stand-in completes
// both steps at once.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class ReviewFlow {
public:
    enum class ErrorCode { NO_ERROR = 0, PLAY_STORE_NOT_FOUND = 1, INVALID_REQUEST = 2, INTERNAL_ERROR = 3 };
    // What a request hands to the launch.
    struct ReviewInfo {
        std::string token;
    };

    virtual ~ReviewFlow() = default;
    // Asks the store for a flow; done runs once, with the error code and the flow's info.
    virtual void RequestReviewFlow(std::function<void(ErrorCode, const ReviewInfo&)> done) = 0;
    // Shows the flow; done runs once it is over, with the error code.
    virtual void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ErrorCode)> done) = 0;
};

// The stand-in for a device without a store: every step completes without an error.
class LocalReviewFlow : public ReviewFlow {
public:
    void RequestReviewFlow(std::function<void(ErrorCode, const ReviewInfo&)> done) override;
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ErrorCode)> done) override;
    // How often a flow was launched.
    int launches = 0;
};

}  // namespace platform
