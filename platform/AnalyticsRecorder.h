#pragma once
// An analytics service that keeps what it is sent, for tests to read back.
#include <optional>
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace platform {

class AnalyticsRecorder : public Analytics {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };

    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    void SetUserId(std::string_view id) override { userId = std::string(id); }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        userProperties.emplace_back(std::string(name), std::string(value));
    }
    void LogLogin() override { events.push_back({std::string(LOGIN_EVENT), {}}); }

    // The events of that name, in the order they came.
    std::vector<Event> Named(std::string_view name) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }

    std::vector<Event> events;
    std::optional<std::string> userId;
    std::vector<std::pair<std::string, std::string>> userProperties;
};

}  // namespace platform
