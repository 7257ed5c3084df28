// The local backend's calls per second, answered from a store file on disk: a read (the title
// data), a write (one player-data value) and a whole check-in. Each call goes the game's way: made
// on the main thread, run on the backend's thread, answered on the next frame. A write is in the
// store file, synced, before it is answered.
//
// Writes made together: many in one frame, as a frame that saves, reports and spends at once
// makes them; the backend commits the calls that reach it together once. Beside them, their
// reference: one write at a time, each waiting for its answer (BM_StoreWrite).
//
// The journal variants set the store's journal after it opened, so one run compares them:
// "as_opened" is the store as the game opens it; "wal_full" and "wal_normal" are write-ahead
// logging with a sync at every commit and with a sync at checkpoints only; "delete_full" is
// SQLite's default, a journal file made, synced and deleted for every commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Scene.h"
#include "platform/LocalBackend.h"

namespace {

namespace fs = std::filesystem;
using platform::LocalBackend;

enum Journal { AS_OPENED = 0, WAL_FULL = 1, WAL_NORMAL = 2, DELETE_FULL = 3 };

const char* JournalName(Journal journal) {
    switch (journal) {
        case AS_OPENED: return "as_opened";
        case WAL_FULL: return "wal_full";
        case WAL_NORMAL: return "wal_normal";
        case DELETE_FULL: return "delete_full";
    }
    return "?";
}

// A store in a fresh folder beside the build (a real disk: the system's temporary folder may sit
// in memory, where a sync costs nothing), with one logged-in account that has checked in once.
class Store {
public:
    explicit Store(Journal journal) {
        std::string pattern = (fs::current_path() / "dojo-bench-store-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        backend_ = std::make_unique<LocalBackend>((folder_ / "backend.sqlite3").string(),
                                                  LocalBackend::ReplyTiming::NEXT_FRAME);
        if (!backend_->IsAvailable()) return;
        if (journal != AS_OPENED) {
            backend_->WithStore([journal](platform::SqliteDatabase& db) {
                db.Exec(journal == DELETE_FULL ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL");
                db.Exec(journal == WAL_NORMAL ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
            });
        }
        bool loggedIn = false;
        backend_->LoginWithCustomId({"bench-player", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; },
                                    {});
        Until([&] { return loggedIn; });
        ready_ = loggedIn && CheckIn();
    }
    ~Store() {
        backend_.reset();
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }

    bool ready() const { return ready_; }
    LocalBackend& backend() { return *backend_; }

    // Steps frames until the answer came.
    template <typename Done>
    void Until(Done done) {
        while (!done()) scene_.Step(1.0 / 60.0);
    }

    bool CheckIn() {
        platform::ExecuteFunctionRequest request;
        request.functionName = "CheckIn";
        request.functionParameter = platform::Json{{"offlineProgressType", -1}, {"appStarting", true}};
        bool answered = false, ok = false;
        backend_->ExecuteFunction(
            request,
            [&](const platform::ExecuteFunctionResult& result) {
                answered = true;
                ok = !result.error;
            },
            [&](const platform::BackendError&) { answered = true; });
        Until([&] { return answered; });
        return ok;
    }

private:
    engine::Scene scene_;
    fs::path folder_;
    std::unique_ptr<LocalBackend> backend_;
    bool ready_ = false;
};

void Report(benchmark::State& state, Journal journal) {
    state.SetLabel(JournalName(journal));
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StoreRead(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    Store store(journal);
    if (!store.ready()) return state.SkipWithError("the store did not open");
    for (auto _ : state) {
        bool answered = false;
        store.backend().GetTitleData([&](const platform::TitleDataResult&) { answered = true; },
                                     [&](const platform::BackendError&) { answered = true; });
        store.Until([&] { return answered; });
    }
    Report(state, journal);
}
BENCHMARK(BM_StoreRead)->DenseRange(AS_OPENED, DELETE_FULL)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreWrite(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    Store store(journal);
    if (!store.ready()) return state.SkipWithError("the store did not open");
    platform::UpdateUserDataRequest request;
    int n = 0;
    for (auto _ : state) {
        request.data["ExtraSaveData"] = std::string(1024, 'a' + static_cast<char>(++n % 26));
        bool answered = false;
        store.backend().UpdateUserData(request, [&](const platform::NoResult&) { answered = true; },
                                       [&](const platform::BackendError&) { answered = true; });
        store.Until([&] { return answered; });
    }
    Report(state, journal);
}
BENCHMARK(BM_StoreWrite)->DenseRange(AS_OPENED, DELETE_FULL)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Fewer than the data keys a player may keep, with the one BM_StoreWrite writes.
constexpr int DATA_KEYS = 40;

void BM_StoreWritesMadeTogether(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    const int together = static_cast<int>(state.range(1));
    Store store(journal);
    if (!store.ready()) return state.SkipWithError("the store did not open");
    platform::UpdateUserDataRequest request;
    int n = 0;
    int failed = 0;
    for (auto _ : state) {
        int answered = 0;
        for (int i = 0; i < together; ++i) {
            // Each call its own key, as the game's calls of one frame write different things, within
            // the keys a player may keep (a frame of more calls than that writes some keys twice).
            request.data.clear();
            request.data["Data" + std::to_string(i % DATA_KEYS)] = std::string(1024, 'a' + static_cast<char>(++n % 26));
            store.backend().UpdateUserData(request, [&](const platform::NoResult&) { ++answered; },
                                           [&](const platform::BackendError&) {
                                               ++answered;
                                               ++failed;
                                           });
        }
        store.Until([&] { return answered == together; });
    }
    if (failed > 0) return state.SkipWithError("a write was refused");
    state.SetLabel(std::string(JournalName(journal)) + ", " + std::to_string(together) + " a frame");
    state.counters["calls_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * together, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreWritesMadeTogether)
    ->Args({AS_OPENED, 1})
    ->Args({AS_OPENED, 8})
    ->Args({AS_OPENED, 32})
    ->Args({AS_OPENED, 128})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_StoreCheckIn(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    Store store(journal);
    if (!store.ready()) return state.SkipWithError("the store did not open");
    for (auto _ : state) {
        if (!store.CheckIn()) return state.SkipWithError("a check-in failed");
    }
    Report(state, journal);
}
BENCHMARK(BM_StoreCheckIn)->DenseRange(AS_OPENED, DELETE_FULL)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
