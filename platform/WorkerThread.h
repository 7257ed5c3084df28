#pragma once
// One thread that runs the jobs handed to it, one at a time, in the order they were handed over.
// The owner finishes it (or destroys it): every job handed over before then still runs, and the
// thread is joined, so nothing a job uses may go before that.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Any thread. A job must not throw (one that does is logged). A job handed over after Finish
    // began is dropped.
    void Post(std::function<void()> job);

    // Runs the jobs handed over so far, then joins the thread. The owner's thread; once is enough.
    void Finish();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace platform
