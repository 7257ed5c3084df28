/*
 * Backend clients get their delayed main-thread callbacks and their error texts here. DeliverLater
 * wraps a task in a Delivery with an earliest frame and time; the main-thread queue calls it, and
 * it posts itself again until both have come. It then runs the task once, or drops it if the
 * client has been destroyed.
 */
#include "platform/BackendClient.h"

#include "engine/Scene.h"
#include "engine/Time.h"

namespace platform {
namespace {

// Clock comparisons forgive rounding, so that 60 frames of 0.25 s make 15 s.
constexpr double CLOCK_EPSILON = 1e-9;

// A delivery waits, frame by frame, until its frame and its time have come. Re-posting itself
// moves it one frame on, as the main-thread queue runs a task posted by a task a frame later.
struct Delivery {
    // Watches the client's alive_ without keeping it alive, so it expires when the client is
    // destroyed.
    std::weak_ptr<char> alive;
    long long notBeforeFrame;
    double notBeforeTime;
    std::function<void()> task;

    void operator()() {
        // Tested on every pass and before the task, so a waiting delivery stops re-posting once
        // its client is gone.
        if (alive.expired()) return;
        // Both conditions must hold. A delivery made in frame 100 at 2.0 s with a delay of 0.5 s
        // waits for frame 101 or later and for 2.5 s, less the epsilon. With no delay, the frame
        // test alone holds it back.
        if (engine::Time::frameCount() < notBeforeFrame ||
            engine::Time::realtimeSinceStartup() + CLOCK_EPSILON < notBeforeTime) {
            // The move empties this object's members, so nothing may touch them afterwards and the
            // return must follow directly.
            engine::Scene::PostToMainThread(std::move(*this));
            return;
        }
        task();
    }
};

}  // namespace

std::string BackendError::CodeName(Code code) {
    switch (code) {
        case Code::NONE: return "NONE";
        case Code::REQUEST_NOT_STARTED: return "REQUEST_NOT_STARTED";
        case Code::SERVICE_UNAVAILABLE: return "SERVICE_UNAVAILABLE";
        case Code::NOT_AUTHENTICATED: return "NOT_AUTHENTICATED";
        case Code::STORE_DAMAGED: return "STORE_DAMAGED";
        case Code::STORE_FULL: return "STORE_FULL";
        case Code::STORE_UNUSABLE: return "STORE_UNUSABLE";
        case Code::INVALID_PARAMETERS: return "INVALID_PARAMETERS";
        case Code::ACCOUNT_NOT_FOUND: return "ACCOUNT_NOT_FOUND";
        case Code::ACCOUNT_BANNED: return "ACCOUNT_BANNED";
        case Code::INVALID_EMAIL: return "INVALID_EMAIL";
        case Code::EMAIL_NOT_AVAILABLE: return "EMAIL_NOT_AVAILABLE";
        case Code::INVALID_USERNAME: return "INVALID_USERNAME";
        case Code::INVALID_PASSWORD: return "INVALID_PASSWORD";
        case Code::USERNAME_NOT_AVAILABLE: return "USERNAME_NOT_AVAILABLE";
        case Code::ALREADY_LINKED: return "ALREADY_LINKED";
        case Code::ITEM_NOT_FOUND: return "ITEM_NOT_FOUND";
        case Code::NAME_NOT_AVAILABLE: return "NAME_NOT_AVAILABLE";
        case Code::INSUFFICIENT_FUNDS: return "INSUFFICIENT_FUNDS";
        case Code::WRONG_PRICE: return "WRONG_PRICE";
        case Code::LINKED_ID_CLAIMED: return "LINKED_ID_CLAIMED";
        case Code::NO_CONTACT_EMAIL: return "NO_CONTACT_EMAIL";
    }
    // Reached only by a value outside the enumeration, for example 1234 cast to Code, which gives
    // "1234".
    return std::to_string(static_cast<int>(code));
}

std::string BackendError::Report() const {
    // An error with code 1002 and HTTP 403 Forbidden starts "Backend error ACCOUNT_BANNED (1002),
    // HTTP 403 Forbidden: ".
    std::string report = "Backend error " + CodeName(errorCode) + " (" + std::to_string(static_cast<int>(errorCode)) +
                         "), HTTP " + std::to_string(httpCode) + " " + httpStatus + ": " + errorMessage;
    // Each detail gets its own line, with its texts joined by spaces after the name.
    for (const auto& [name, texts] : errorDetails) {
        report += "\n" + name + ":";
        for (const auto& text : texts) report += " " + text;
    }
    return report;
}

void BackendClient::DeliverLater(double delaySeconds, std::function<void()> task) const {
    engine::Scene::PostToMainThread(Delivery{alive_, engine::Time::frameCount() + 1,
                                             engine::Time::realtimeSinceStartup() + delaySeconds, std::move(task)});
}

BackendError BackendClient::NotStarted(std::string why) {
    // httpCode stays 0 and httpStatus empty, as no reply exists to fill them.
    BackendError error;
    error.errorCode = BackendError::Code::REQUEST_NOT_STARTED;
    error.errorMessage = std::move(why);
    return error;
}

}  // namespace platform
