/*
 * Routes log lines: the three level shortcuts meet in Write, which hands a line to every live
 * capture or, when there is none, to stderr. One mutex guards both the list of captures and the
 * lines they hold, so threads that write, register or read take turns.
 */
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}

// Atomic because SetPrintLevel changes it without taking the log mutex.
std::atomic<int> printLevel{static_cast<int>(LogLevel::INFO)};

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::INFO: return "info";
        case LogLevel::WARNING: return "warning";
        case LogLevel::ERROR: return "error";
    }
    return "?";
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::INFO, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::WARNING, text); }
void Log::Error(std::string_view text) { Write(LogLevel::ERROR, text); }

void Log::SetPrintLevel(LogLevel level) { printLevel = static_cast<int>(level); }

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    for (LogCapture* c : Captures()) c->Add(level, text);
    // A single live capture silences stderr, whatever the print level.
    if (Captures().empty() && static_cast<int>(level) >= printLevel.load()) {
        // The length is passed along because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    auto& c = Captures();
    // Removal is by pointer, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Takes no lock: Write already holds the mutex, which is not recursive.
void LogCapture::Add(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(LogMutex());
    return lines_;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        // An empty fragment is found in every text, so it counts all lines of the level.
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(LogMutex());
    lines_.clear();
}

}  // namespace engine
