#pragma once
// One thread that runs the jobs handed to it, one at a time, in the order they were handed over.
// The owner finishes it (or destroys it): every job handed over before then still runs, and the
// thread is joined, so nothing a job uses may go before that.
//
// Jobs handed over as grouped that wait one after another when the first of them is taken run as
// one group: the group's begin runs before the first and its end after the last, on the thread
// (the local backend commits the calls that arrive together once). Grouped jobs handed over while
// a group runs join it when nothing else waits before them, up to MAX_GROUP_JOBS in all. A plain
// job ends a group.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerThread {
public:
    // The most jobs a group takes in once it began; those waiting when it is taken always go in.
    static constexpr std::size_t MAX_GROUP_JOBS = 256;

    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Any thread. A job must not throw (one that does is logged). A job handed over after Finish
    // began is dropped.
    void Post(std::function<void()> job);
    void PostGrouped(std::function<void()> job);
    // What opens and what closes a group; set before the first grouped job is handed over.
    void SetGroup(std::function<void()> begin, std::function<void()> end);

    // Runs the jobs handed over so far, then joins the thread. The owner's thread; once is enough.
    void Finish();

private:
    struct Job {
        std::function<void()> run;
        bool grouped = false;
    };
    void Run();
    void Add(Job job);
    static void RunGuarded(const std::function<void()>& job, const char* what);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::function<void()> groupBegin_;
    std::function<void()> groupEnd_;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace platform
