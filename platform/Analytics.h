#pragma once
// The analytics service: named events with parameters (each a text or a 64-bit integer), the
// user id, user properties and the service's standard log-in event. Everything is fire and
// forget: a service never fails its caller, and keeps or drops events by its own rules.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

class Analytics {
public:
    // The name of the standard log-in event.
    static constexpr std::string_view LOGIN_EVENT = "login";

    virtual ~Analytics() = default;

    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    // The service's standard log-in event.
    virtual void LogLogin() = 0;

    // The service the game sends to: the JSON-lines log in the data folder unless another was
    // installed. Main thread only.
    static Analytics& Default();
    // Installs a service as the default (tests install a recorder); null goes back to the log.
    static void SetDefault(std::shared_ptr<Analytics> service);

    // What the start-up readiness check found: whether the service can be used, and if not why.
    enum class Status {
        AVAILABLE = 0,
        UNAVAILABLE_MISSING = 1,     // something the service needs is not there
        UNAVAILABLE_PERMISSION = 2,  // the service may not use what it needs
        UNAVAILABLE_OTHER = 3,
    };
    // The member's name ("UNAVAILABLE_MISSING").
    static std::string_view StatusName(Status status);

    // The start-up readiness check. Calls then(status) on the main thread in a later frame; the
    // default service can be used from then on (events sent before are not lost, only earlier).
    static void CheckReadyAsync(std::function<void(Status status)> then);
};

// The default service: appends one JSON object per line to "analytics.jsonl" in the data folder,
// with the time (Unix milliseconds), the kind ("event", "userId", "userProperty") and its values.
class JsonLinesAnalytics : public Analytics {
public:
    explicit JsonLinesAnalytics(std::string filePath);

    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetUserId(std::string_view userId) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void LogLogin() override;

    // AVAILABLE when a line can be appended to the file; else why not.
    Status Readiness() const;

private:
    void Append(const std::string& line);

    std::string filePath_;
    bool reportedFailure_ = false;
};

}  // namespace platform
