#pragma once
// Keeps the chat's reports: they are handed over from the chat server's thread and written in
// batches, all that waited in one go, on a thread of the writer's own, so that however many come
// the game's calls to the backend never wait behind them. At most MAX_PENDING wait at once; those
// beyond are dropped with a log line.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ChatTokens.h"

namespace platform {

class ChatReportWriter {
public:
    static constexpr std::size_t MAX_PENDING = 1000;
    // Writes one batch, oldest first; runs on the writer's thread, one batch at a time.
    using WriteBatch = std::function<void(const std::vector<ChatReport>& batch)>;

    explicit ChatReportWriter(WriteBatch write);
    // Writes what still waits, then ends the thread.
    ~ChatReportWriter();
    ChatReportWriter(const ChatReportWriter&) = delete;
    ChatReportWriter& operator=(const ChatReportWriter&) = delete;

    // Any thread.
    void Add(ChatReport report);

private:
    void Run();

    WriteBatch write_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<ChatReport> pending_;
    std::size_t dropped_ = 0;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace platform
