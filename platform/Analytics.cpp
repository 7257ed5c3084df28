/*
 * Analytics calls go to one shared service, which Default creates as a JSON-lines writer when none
 * is installed. In that writer each logging call starts an object with Line, adds its own fields
 * and passes the text to Append, which opens, writes and closes the file every time.
 * CheckReadyAsync probes the same file through Readiness and posts the answer to the main thread.
 */
#include "platform/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"

namespace platform {

namespace {

// An empty pointer means that no service is installed yet. The local static is built on first use,
// so it does not depend on the initialization order of other files.
std::shared_ptr<Analytics>& Installed() {
    static std::shared_ptr<Analytics> service;
    return service;
}

// This is wall-clock time, so it can step backwards when the system clock is changed; the order of
// lines in the file is the order of appending.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Json Line(std::string_view kind) {
    Json line = Json::object();
    line["time"] = NowMs();
    line["kind"] = std::string(kind);
    return line;
}

}  // namespace

Analytics& Analytics::Default() {
    if (!Installed())
        Installed() = std::make_shared<JsonLinesAnalytics>((DataFolder::Path() / "analytics.jsonl").string());
    return *Installed();
}

// Drops this holder's share of the old service, so callers should not keep a reference from
// Default across this call.
void Analytics::SetDefault(std::shared_ptr<Analytics> service) { Installed() = std::move(service); }

std::string_view Analytics::StatusName(Status status) {
    switch (status) {
        case Status::AVAILABLE: return "AVAILABLE";
        case Status::UNAVAILABLE_MISSING: return "UNAVAILABLE_MISSING";
        case Status::UNAVAILABLE_PERMISSION: return "UNAVAILABLE_PERMISSION";
        case Status::UNAVAILABLE_OTHER: return "UNAVAILABLE_OTHER";
    }
    return "UNAVAILABLE_OTHER";
}

void Analytics::CheckReadyAsync(std::function<void(Status status)> then) {
    Analytics& service = Default();
    Status status = Status::AVAILABLE;
    // Only the file writer can be probed; a service of another type is reported as AVAILABLE.
    if (auto* lines = dynamic_cast<JsonLinesAnalytics*>(&service)) status = lines->Readiness();
    // The status is captured by value, so replacing the service before the callback runs does not
    // affect it.
    engine::Scene::PostToMainThread([then = std::move(then), status] {
        if (then) then(status);
    });
}

JsonLinesAnalytics::JsonLinesAnalytics(std::string filePath) : filePath_(std::move(filePath)) {}

void JsonLinesAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    Json line = Line("event");
    line["name"] = std::string(name);
    Json params = Json::object();
    // Visiting keeps each value's type, so a text is written as a JSON string and an integer as a
    // number. When a name is repeated, the last value wins.
    for (const AnalyticsParameter& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["parameters"] = std::move(params);
    Append(JsonText(line));
}

void JsonLinesAnalytics::SetUserId(std::string_view userId) {
    Json line = Line("userId");
    line["userId"] = std::string(userId);
    Append(JsonText(line));
}

void JsonLinesAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    Json line = Line("userProperty");
    line["name"] = std::string(name);
    line["value"] = std::string(value);
    Append(JsonText(line));
}

void JsonLinesAnalytics::LogLogin() { LogEvent(LOGIN_EVENT, {}); }

Analytics::Status JsonLinesAnalytics::Readiness() const {
    // O_CREAT makes a missing file by itself, so ENOENT here points to a missing folder in the
    // path. The probe may leave an empty file behind, and mode 0600 limits a new one to its owner.
    const int fd = ::open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENOTDIR: return Status::UNAVAILABLE_MISSING;
            case EACCES:
            case EPERM:
            case EROFS: return Status::UNAVAILABLE_PERMISSION;
            default: return Status::UNAVAILABLE_OTHER;
        }
    }
    ::close(fd);
    return Status::AVAILABLE;
}

void JsonLinesAnalytics::Append(const std::string& text) {
    // One write of the whole line with O_APPEND, so lines never interleave.
    const std::string line = text + "\n";
    const int fd = ::open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A failed open skips the write. A write that takes only part of the line counts as a failure
    // and is not retried.
    const bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ::close(fd);
    // One error line is enough; analytics must never flood the log.
    if (!ok && !reportedFailure_) {
        // The flag is never cleared, so one service object reports at most one failure, even if
        // later appends succeed in between.
        reportedFailure_ = true;
        engine::Log::Error("Analytics: cannot append to " + filePath_ + ": " + std::strerror(errno));
    }
}

}  // namespace platform
