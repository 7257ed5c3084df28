/*
 * A queue guarded by one mutex joins the threads that add reports to the single thread that writes
 * them. Add appends and wakes the writer; Run takes the whole queue under the lock and writes it
 * after letting go, so a slow write holds up nobody who adds.
 */
#include "platform/ChatReportWriter.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace platform {

// The thread is the last member, so the mutex, the queue and the flags exist before Run touches
// them.
ChatReportWriter::ChatReportWriter(WriteBatch write) : write_(std::move(write)), thread_([this] { Run(); }) {}

ChatReportWriter::~ChatReportWriter() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ChatReportWriter::Add(ChatReport report) {
    {
        std::lock_guard lock(mutex_);
        if (pending_.size() >= MAX_PENDING) {
            ++dropped_;
            return;
        }
        pending_.push_back(std::move(report));
    }
    wake_.notify_one();
}

void ChatReportWriter::Run() {
    for (;;) {
        std::vector<ChatReport> batch;
        std::size_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !pending_.empty(); });
            // The end is judged by the empty queue and not by the flag, so reports still waiting
            // at the end are written first.
            if (pending_.empty()) return;
            batch.swap(pending_);
            std::swap(dropped, dropped_);
        }
        if (dropped) engine::Log::Warning("ChatReportWriter: " + std::to_string(dropped) + " chat reports were dropped");
        try {
            if (write_) write_(batch);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("ChatReportWriter: Chat reports could not be kept: ") + e.what());
        }
    }
}

}  // namespace platform
