// A headless scripted start-up as the end-to-end tests run it, in wall time: the built program on
// a fresh data folder, through the logo and the consent screens to a new account on the local
// backend, its check-in and the character creator (tests/app/scripts/first_start.txt). The
// backend works on its own thread; this includes the frames that wait for it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

void BM_ScriptedFirstStart(benchmark::State& state) {
    const std::string script = std::string(DOJO_ASSET_DIR) + "/../tests/app/scripts/first_start.txt";
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (std::filesystem::temp_directory_path() / "dojo-bench-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            break;
        }
        const std::string command =
            std::string(DOJO_BINARY) + " --headless --data-dir " + folder + " --script " + script + " > /dev/null 2>&1";
        state.ResumeTiming();
        const int status = std::system(command.c_str());
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("the scripted start failed");
            break;
        }
    }
}
BENCHMARK(BM_ScriptedFirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
