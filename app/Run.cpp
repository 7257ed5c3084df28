#include "app/Run.h"

#include "app/Script.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/HeadlessHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "platform/DataFolder.h"
#include "platform/ExternalLink.h"
#include "platform/Files.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "platform/Quit.h"
#include "scene/SceneBuilder.h"
#include "kit/SaveFile.h"
#if DOJO_HAS_WINDOW
#include "engine/WindowHost.h"
#endif

namespace {

// Where the server's clock of a repeatable run starts (Unix ms).
long long serverStartMs = 0;

// Where a repeatable run leaves its server clock, in the data folder. Such a clock runs as fast as
// the run plays (a script plays an hour in seconds), so the next run on the folder may start
// before the last one's end by the wall clock; it starts from here then, so the backend never sees
// its time go back (a stage that began "in the future" would allow no kills).
constexpr const char* SERVER_CLOCK_FILE = "repeatable-server-clock";

std::filesystem::path ServerClockFile() { return platform::DataFolder::Path() / SERVER_CLOCK_FILE; }

// The later of the wall clock and where the last repeatable run on this folder left its clock.
long long RepeatableStartMs(long long wallMs) {
    const auto text = platform::Files::ReadAll(ServerClockFile(), 64);
    if (!text) return wallMs;
    long long last = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), last);
    if (ec != std::errc() || last <= 0) {
        engine::Log::Warning("dojo: " + ServerClockFile().string() + " is not a time; the server's clock starts now");
        return wallMs;
    }
    return std::max(wallMs, last);
}

void KeepServerClock(const std::shared_ptr<std::atomic<long long>>& serverNow) {
    if (!serverNow) return;
    std::string error;
    if (!platform::Files::WriteAtomically(ServerClockFile(), std::to_string(serverNow->load()), {}, &error)) {
        engine::Log::Warning("dojo: the server's clock was not kept: " + error);
    }
}

// The screen the game is laid out on; a window of another size shows it scaled.
constexpr int GAME_WIDTH = 1280;
constexpr int GAME_HEIGHT = 720;

// A host whose frames do not follow the wall clock (headless, or a window on a fixed step) gets
// each backend reply on the frame after its call, however long the backend takes: otherwise game
// time could run ahead of a slow reply and its call time out, and a run would depend on the
// machine's speed.
//
// Such a host's game runs faster or slower than the wall clock, so the server's clock follows the
// game's real time from the moment the run started: the server's rules on time (how fast kills can
// come, when a wait is over) see what the player played, on any machine. serverNow is the clock,
// set before every frame (SetServerClock).
SceneOptions RepeatableBackend(std::shared_ptr<std::atomic<long long>>& serverNow) {
    SceneOptions options;
    auto local = std::make_shared<platform::LocalBackend>(platform::LocalBackend::DefaultStorePath(),
                                                          platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    const long long startMs = RepeatableStartMs(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::system_clock::now().time_since_epoch())
                                                    .count());
    serverNow = std::make_shared<std::atomic<long long>>(startMs);
    serverStartMs = startMs;
    local->SetClock([now = serverNow] { return static_cast<std::int64_t>(now->load()); });
    options.http = std::make_shared<platform::LocalHttpClient>(local);
    options.backend = std::move(local);
    options.waitForChatAnswers = true;
    return options;
}

// The server's clock before a frame: its start plus the game's real time so far.
void SetServerClock(const std::shared_ptr<std::atomic<long long>>& serverNow) {
    if (serverNow) serverNow->store(serverStartMs + std::llround(engine::Time::realtimeSinceStartup() * 1000));
}

// A script's restart chat restarts the chat server of the embedded backend the run was given.
void AllowChatRestart(std::optional<Script>& script, const SceneOptions& options) {
    std::shared_ptr<platform::LocalBackend> local = std::dynamic_pointer_cast<platform::LocalBackend>(options.backend);
    if (!script || !local) return;
    // The backend goes with the scene, before the data folder's lock; the script does not keep it.
    script->SetChatRestarter([weak = std::weak_ptr<platform::LocalBackend>(local)] {
        const std::shared_ptr<platform::LocalBackend> backend = weak.lock();
        return backend ? backend->RestartChat() : std::string("the backend is gone");
    });
}

// A script's say speaks as another player on the chat server of the embedded backend; the game's
// chat then takes his line on its next frame.
void AllowChatGuests(std::optional<Script>& script, const SceneOptions& options, engine::Scene& scene) {
    std::shared_ptr<platform::LocalBackend> local = std::dynamic_pointer_cast<platform::LocalBackend>(options.backend);
    if (!script || !local) return;
    script->SetChatSayer([weak = std::weak_ptr<platform::LocalBackend>(local), &scene](const std::string& name,
                                                                                       const std::string& text) {
        const std::shared_ptr<platform::LocalBackend> backend = weak.lock();
        if (!backend) return std::string("the backend is gone");
        std::string why = backend->SayInChat(name, text);
        if (why.empty()) ExpectWorldChatLine(scene);
        return why;
    });
}

// A script's dev reaches the developer tools of the running scene.
void AllowDevTools(std::optional<Script>& script, engine::Scene& scene) {
    if (!script) return;
    script->SetDevToolRunner([&scene](const std::string& name, const std::string& value) {
        return RunDevTool(scene, name, value);
    });
}

// A run that ends keeps what was played, as losing focus does; a save file that was never loaded
// or was deleted (log-out) refuses, so nothing comes back.
void SaveBeforeExit() {
    if (!SaveFile::instance) return;
    engine::Log::Info("dojo: saving before exit");
    SaveFile::instance->Save(true);
    SaveFile::instance->FinishWriting();
}

void ShowStartError(const std::string& text, const RunHooks& hooks) {
    std::string error;
    bool shown = false;
    if (hooks.showStartError) {
        shown = hooks.showStartError(text, error);
    } else {
#if DOJO_HAS_WINDOW
        shown = engine::WindowHost::ShowMessageBox("Dojo", text, error);
#else
        error = "this game has no window host";
#endif
    }
    if (!shown) std::fprintf(stderr, "dojo: (no window to say it in: %s)\n", error.c_str());
}

#if DOJO_HAS_WINDOW
std::unique_ptr<engine::WindowHost> OpenWindow(engine::Scene& scene, const CommandLine& line, const RunHooks& hooks) {
    engine::WindowHost::Options options;
    options.width = GAME_WIDTH;
    options.height = GAME_HEIGHT;
    options.windowWidth = hooks.windowWidth;
    options.windowHeight = hooks.windowHeight;
    options.offscreen = hooks.offscreenWindow;
    options.fixedStep = hooks.windowFixedStep;
    std::string error;
    auto host = engine::WindowHost::Open(scene, options, error);
    if (host) return host;
    if (!line.screenshotPath.empty() && !options.offscreen) {
        // A screenshot needs no display: draw offscreen instead of not at all.
        std::fprintf(stderr, "dojo: no display (%s); drawing offscreen for the screenshot\n", error.c_str());
        options.offscreen = true;
        options.audio = false;
        host = engine::WindowHost::Open(scene, options, error);
        if (host) return host;
    }
    std::fprintf(stderr, "dojo: no display (%s); running headless\n", error.c_str());
    return nullptr;
}
#endif

}  // namespace

int RunGame(const CommandLine& line, [[maybe_unused]] const RunHooks& hooks) {
    // The script is read before anything else: a script that is refused leaves no trace (no data
    // folder, no lock).
    std::optional<Script> script;
    if (!line.scriptPath.empty()) {
        std::string scriptError;
        script = Script::Load(line.scriptPath, scriptError);
        if (!script) {
            std::fprintf(stderr, "dojo: --script: %s\n", Script::Printable(scriptError).c_str());
            return 2;
        }
    }

    if (!line.assetsDir.empty()) engine::Assets::SetRoot(line.assetsDir);
    if (!line.dataDir.empty()) platform::DataFolder::SetOverride(line.dataDir);

    // The data folder is this run's alone, and it must be usable: otherwise say why and keep nothing.
    std::string dataFolderError;
    const auto dataFolderLock = platform::DataFolder::TakeLock(&dataFolderError);
    if (!dataFolderLock) {
        std::fprintf(stderr, "dojo: %s\n", dataFolderError.c_str());
        // A player who started the game from his desktop sees no console: a window says it too.
        if (!line.headless) ShowStartError("The game cannot start: " + dataFolderError + ".", hooks);
        return 1;
    }
    platform::ExternalLink::SetOpener(platform::ExternalLink::OpenWithSystem);

    engine::Scene scene;
    int exitCode = 0;
    const auto quitRequested = [&script] {
        return platform::Quit::WasRequested() || (script && (script->QuitRequested() || script->Failed()));
    };
#if DOJO_HAS_WINDOW
    std::unique_ptr<engine::WindowHost> window;
    if (!line.headless) window = OpenWindow(scene, line, hooks);
    if (window) {
        std::shared_ptr<std::atomic<long long>> serverNow;
        const SceneOptions options = hooks.windowFixedStep > 0 ? RepeatableBackend(serverNow) : SceneOptions{};
        BuildScene(scene, options);
        AllowChatRestart(script, options);
        AllowChatGuests(script, options, scene);
        AllowDevTools(script, scene);
        engine::WindowHost* host = window.get();
        window->beforeFrame = [host, &hooks, &script, &scene, serverNow](long long frame) {
            SetServerClock(serverNow);
            if (script) script->BeforeFrame(scene);
            if (hooks.beforeWindowFrame) hooks.beforeWindowFrame(*host, frame);
        };
        window->onCloseRequested = [] { platform::Quit::Request(); };
        window->Run(quitRequested, line.frames ? *line.frames : -1);
        SaveBeforeExit();
        KeepServerClock(serverNow);
        if (!line.screenshotPath.empty() && !window->SaveScreenshot(line.screenshotPath)) {
            std::fprintf(stderr, "dojo: could not write the screenshot %s\n", line.screenshotPath.c_str());
            exitCode = 1;
        }
    } else
#endif
    {
        // The same screen as the window's, so a script's points mean the same on both hosts.
        engine::Screen::SetResolution(GAME_WIDTH, GAME_HEIGHT);
        std::shared_ptr<std::atomic<long long>> serverNow;
        const SceneOptions options = RepeatableBackend(serverNow);
        BuildScene(scene, options);
        AllowChatRestart(script, options);
        AllowChatGuests(script, options, scene);
        AllowDevTools(script, scene);
        engine::HeadlessHost host(scene);
        host.beforeFrame = [&script, &scene, serverNow](long long) {
            SetServerClock(serverNow);
            if (script) script->BeforeFrame(scene);
        };
        // A scripted run without --frames lasts until its script has played out (every command
        // ends: waits count down and a waitfor gives up), however many frames that takes.
        const bool untilScriptEnds = script && !line.frames;
        const int frames = line.frames ? *line.frames
                                       : (untilScriptEnds ? std::numeric_limits<int>::max() : CommandLine::DEFAULT_HEADLESS_FRAMES);
        host.RunUntil([&] { return quitRequested() || (untilScriptEnds && script->Finished()); }, frames);
        SaveBeforeExit();
        KeepServerClock(serverNow);
        if (!line.screenshotPath.empty()) {
            std::fprintf(stderr, "dojo: this build has no window host; no screenshot written\n");
            exitCode = 1;
        }
    }
    if (script && script->Failed()) exitCode = 1;
    engine::Log::Info("dojo: ran " + std::to_string(scene.clock().frameCount) + " frames, " +
                      std::to_string(scene.ObjectCount()) + " objects in the scene");
    return exitCode;
}
