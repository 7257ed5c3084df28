#include "platform/WorkerThread.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace platform {

WorkerThread::WorkerThread() : thread_([this] { Run(); }) {}

WorkerThread::~WorkerThread() { Finish(); }

void WorkerThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (finishing_) {
            engine::Log::Error("WorkerThread: A job came after the thread was asked to finish; it is dropped");
            return;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerThread::Finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // finishing, and nothing is left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("WorkerThread: A job threw: ") + e.what());
        } catch (...) {
            engine::Log::Error("WorkerThread: A job threw an unknown error");
        }
    }
}

}  // namespace platform
