/*
 * Keeps one mutex-guarded queue between the threads that post jobs and the one thread that runs
 * them. Add appends under the lock and wakes Run, which takes a batch under the lock and runs it
 * with the lock free, so a running job may itself post more. Finish sets a flag and joins; Run
 * returns once that flag is set and the queue is empty.
 */
#include "platform/WorkerThread.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace platform {

// The thread starts in the initialiser list, so thread_ must stay the last member declared: Run
// uses the mutex, the queue and the flag at once.
WorkerThread::WorkerThread() : thread_([this] { Run(); }) {}

WorkerThread::~WorkerThread() { Finish(); }

void WorkerThread::Post(std::function<void()> job) { Add({std::move(job), false}); }

void WorkerThread::PostGrouped(std::function<void()> job) { Add({std::move(job), true}); }

void WorkerThread::SetGroup(std::function<void()> begin, std::function<void()> end) {
    std::lock_guard lock(mutex_);
    groupBegin_ = std::move(begin);
    groupEnd_ = std::move(end);
}

void WorkerThread::Add(Job job) {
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

void WorkerThread::RunGuarded(const std::function<void()>& job, const char* what) {
    try {
        if (job) job();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("WorkerThread: ") + what + " threw: " + e.what());
    } catch (...) {
        engine::Log::Error(std::string("WorkerThread: ") + what + " threw an unknown error");
    }
}

void WorkerThread::Finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    // The joinable test lets the destructor follow an explicit Finish, as a second join would
    // throw.
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::Run() {
    std::vector<Job> group;
    for (;;) {
        std::function<void()> begin, end;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // finishing, and nothing is left
            // A plain job alone, or every grouped job waiting in a row from the front.
            do {
                group.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            } while (group.front().grouped && !jobs_.empty() && jobs_.front().grouped);
            if (group.front().grouped) {
                begin = groupBegin_;
                end = groupEnd_;
            }
        }
        RunGuarded(begin, "A group's start");
        for (std::size_t ran = 0;;) {
            for (; ran < group.size(); ++ran) RunGuarded(group[ran].run, "A job");
            if (!group.front().grouped) break;
            // Grouped jobs handed over while the group ran join it, up to a bound, so the calls of
            // one frame share one commit even when the first of them started alone.
            std::lock_guard lock(mutex_);
            // With 300 jobs waiting at the start the group keeps all 300 and takes in no more;
            // with 10 it can grow to 256.
            while (group.size() < MAX_GROUP_JOBS && !jobs_.empty() && jobs_.front().grouped) {
                group.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            }
            // ran keeps its place from pass to pass, so the next pass runs just the newcomers.
            if (ran == group.size()) break;
        }
        RunGuarded(end, "A group's end");
        group.clear();
    }
}

}  // namespace platform
