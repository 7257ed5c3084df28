#pragma once
// The local backend as the fuzz targets drive it: calls made the game's way, each answered on the
// next frame of a scene of their own.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/Scene.h"
#include "platform/LocalBackend.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {

class LocalBackendCalls {
public:
    using Outcome = std::variant<std::monostate, platform::ExecuteFunctionResult, platform::BackendError>;

    explicit LocalBackendCalls(const std::string& storePath = ":memory:")
        : backend_(std::make_shared<platform::LocalBackend>(storePath, platform::LocalBackend::ReplyTiming::NEXT_FRAME)) {}

    platform::LocalBackend& backend() { return *backend_; }
    const std::shared_ptr<platform::LocalBackend>& shared() const { return backend_; }

    // Steps frames until the answer came; an answer that never comes breaks a rule.
    template <typename Done>
    void Until(Done done) {
        for (int frame = 0; !done(); ++frame) {
            if (frame > 100000) return Fail("a call was never answered");
            scene_.Step(1.0 / 60.0);
        }
    }

    std::optional<platform::BackendError> LogIn(const std::string& customId, bool create = true) {
        bool answered = false;
        std::optional<platform::BackendError> error;
        backend_->LoginWithCustomId({customId, create, {}}, [&](const platform::LoginResult&) { answered = true; },
                                    [&](const platform::BackendError& e) {
                                        answered = true;
                                        error = e;
                                    });
        Until([&] { return answered; });
        return error;
    }

    Outcome Run(const std::string& function, std::optional<platform::Json> parameters) {
        Outcome outcome;
        backend_->ExecuteFunction({function, std::move(parameters), platform::ExecuteFunctionRequest::Revision::LIVE},
                                  [&](const platform::ExecuteFunctionResult& r) { outcome = r; },
                                  [&](const platform::BackendError& e) { outcome = e; });
        Until([&] { return outcome.index() != 0; });
        return outcome;
    }

    // The result of a call that must succeed, or null (with a broken rule) when it did not.
    platform::Json MustRun(const std::string& function, std::optional<platform::Json> parameters) {
        const Outcome outcome = Run(function, std::move(parameters));
        const auto* result = std::get_if<platform::ExecuteFunctionResult>(&outcome);
        if (!result || result->error) {
            Fail(function + " fails on a good request");
            return nullptr;
        }
        return result->functionResult;
    }

    static platform::Json CheckInParameters() { return {{"offlineProgressType", -1}, {"appStarting", true}}; }

private:
    engine::Scene scene_;
    std::shared_ptr<platform::LocalBackend> backend_;
};

}  // namespace fuzz
