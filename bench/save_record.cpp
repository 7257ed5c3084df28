// Writing and reading the save record in its file format, in memory and through a real file
// (written atomically, as every save is), reported as time per round trip; and a whole save as
// the main thread sees it: the subscribers, the record's bytes and the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "kit/SaveFile.h"

namespace {

SaveFile::Data TypicalRecord() {
    SaveFile::Data record;
    record.minutesPlayed = 4321;
    record.guid = "0f1e2d3c-4b5a-4697-8877-665544332211";
    record.emailAddress = "player@example.com";
    record.equipmentSetOne = "101-102-103-104-";
    record.killsMapString = "101-40,102-35,103-12,104-7,105-3";
    record.mutedPlayers = "5EED0D0E00000002-Someone";
    record.mostRecentActiveTime = 1767000000000;
    return record;
}

void BM_SaveRecordRoundTripInMemory(benchmark::State& state) {
    const SaveFile::Data record = TypicalRecord();
    SaveFile::Data read;
    for (auto _ : state) {
        const std::string bytes = SaveFile::WriteRecord(record);
        const bool ok = SaveFile::ReadRecord(bytes, read, nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(read.minutesPlayed);
    }
    state.counters["bytes"] = static_cast<double>(SaveFile::WriteRecord(record).size());
}
BENCHMARK(BM_SaveRecordRoundTripInMemory)->Unit(benchmark::kMicrosecond);

void BM_SaveRecordRoundTripThroughAFile(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dojo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path file = std::filesystem::path(pattern) / SaveFile::SAVE_FILE_NAME;
    const SaveFile::Data record = TypicalRecord();
    SaveFile::Data read;
    for (auto _ : state) {
        const bool written = platform::Files::WriteAtomically(file, SaveFile::WriteRecord(record));
        const auto bytes = platform::Files::ReadAll(file, 1 << 20);
        const bool ok = written && bytes && SaveFile::ReadRecord(*bytes, read, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SaveRecordRoundTripThroughAFile)->Unit(benchmark::kMicrosecond);

// One forced save of the scene's save file into a data folder beside the build (a real disk):
// the time the main thread spends in it (the writer is idle before each save, as between saves
// in play), and with waiting for the file to be on disk too (range 1: what a save cost the main
// thread while it wrote the file itself).
void BM_SaveOnTheMainThread(benchmark::State& state) {
    const bool waitForDisk = state.range(0) != 0;
    std::string pattern = (std::filesystem::current_path() / "dojo-bench-save-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    platform::DataFolder::SetOverride(pattern);
    {
        engine::LogCapture quiet;
        engine::Scene scene;
        auto* saveFile = scene.CreateObject("SaveFile")->AddComponent<SaveFile>();
        scene.Step(1.0 / 60.0);
        saveFile->data = TypicalRecord();
        for (auto _ : state) {
            const bool saved = saveFile->Save(true) == SaveFile::SaveResult::SAVED;
            benchmark::DoNotOptimize(saved);
            if (waitForDisk) {
                saveFile->FinishWriting();
            } else {
                state.PauseTiming();
                saveFile->FinishWriting();
                state.ResumeTiming();
            }
        }
        state.SetLabel(waitForDisk ? "until on disk" : "main thread only");
    }
    platform::DataFolder::SetOverride({});
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SaveOnTheMainThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
