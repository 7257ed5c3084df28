// A headless scripted start-up as the end-to-end tests run it, in wall time: the built program on
// a fresh data folder, through the logo and the consent screens to a new account on the local
// backend, its check-in and the character creator (tests/app/scripts/first_start.txt). The
// backend works on its own thread; this includes the frames that wait for it.
//
// resident_MB is the most memory the run kept resident. Beside it, its reference: the same run with
// the window host's libraries loaded at the start, as a program with the host linked in loads them
// (the headless run itself loads the host only when a window opens, so never).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program with these arguments and extra environment, its output thrown away. Returns
// its exit code (-1 when it did not run or end) and sets the most it kept resident.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
               double& residentMb) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const std::string& e : extraEnvironment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    residentMb = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ScriptedFirstStart(benchmark::State& state) {
    const bool windowLibraries = state.range(0) != 0;
    const std::string script = std::string(DOJO_ASSET_DIR) + "/../tests/app/scripts/first_start.txt";
    std::vector<std::string> environment;
    if (windowLibraries) {
        environment.push_back("LD_PRELOAD=libSDL2-2.0.so.0:libSDL2_ttf-2.0.so.0:libSDL2_image-2.0.so.0");
    }
    double resident = 0, mostResident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string folder = (std::filesystem::temp_directory_path() / "dojo-bench-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            state.SkipWithError("no temporary folder");
            break;
        }
        state.ResumeTiming();
        const int status =
            RunProgram({DOJO_BINARY, "--headless", "--data-dir", folder, "--script", script}, environment, resident);
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        if (status != 0) {
            state.SkipWithError("the scripted start failed");
            break;
        }
        mostResident = std::max(mostResident, resident);
    }
    state.SetLabel(windowLibraries ? "with the window host's libraries (reference)" : "as the program runs");
    state.counters["resident_MB"] = mostResident;
}
BENCHMARK(BM_ScriptedFirstStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
