#pragma once
// The engine log: three levels, plain text. Game code prefixes its lines with the class name
// and a colon ("SaveFile: Deleting save file..."). Tests capture lines with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { INFO, WARNING, ERROR };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are not printed to stderr (captures still see every line).
    static void SetPrintLevel(LogLevel level);
};

// Collects every line written while it lives (captures nest; the innermost and all outer ones see
// each line). Thread-safe, so lines from the chat threads are kept too.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Number of lines of this level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view text);
    std::vector<LogLine> lines_;
};

}  // namespace engine
