// The game program: picks a host, builds the scene and runs it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/HeadlessHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/DataFolder.h"
#include "platform/ExternalLink.h"
#include "platform/Quit.h"
#include "scene/SceneBuilder.h"

namespace {

void PrintUsage() {
    std::puts(
        "usage: dojo [--headless] [--frames N] [--assets DIR] [--data-dir DIR]\n"
        "  --headless     run without a window\n"
        "  --frames N     stop after N frames (headless)\n"
        "  --assets DIR   read assets from DIR\n"
        "  --data-dir DIR keep the save file, preferences and account data in DIR\n"
        "                 (default: $XDG_DATA_HOME/dojo or ~/.local/share/dojo)");
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        } else if (arg == "--headless") {
            // The window host comes later; headless is the only host for now.
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
            if (frames < 0) frames = 0;
        } else if (arg == "--assets" && i + 1 < argc) {
            engine::Assets::SetRoot(argv[++i]);
        } else if (arg == "--data-dir" && i + 1 < argc) {
            platform::DataFolder::SetOverride(argv[++i]);
        } else {
            std::fprintf(stderr, "dojo: unknown argument '%s'\n", argv[i]);
            PrintUsage();
            return 2;
        }
    }

    // The data folder is this run's alone, and it must be usable: otherwise say why and keep nothing.
    std::string dataFolderError;
    const auto dataFolderLock = platform::DataFolder::TakeLock(&dataFolderError);
    if (!dataFolderLock) {
        std::fprintf(stderr, "dojo: %s\n", dataFolderError.c_str());
        return 1;
    }

    platform::ExternalLink::SetOpener(platform::ExternalLink::OpenWithSystem);
    engine::Scene scene;
    BuildScene(scene);
    engine::HeadlessHost host(scene);
    // A quit request (log-out) ends the run once its frame is over.
    host.RunUntil([] { return platform::Quit::WasRequested(); }, frames);
    engine::Log::Info("dojo: ran " + std::to_string(scene.clock().frameCount) + " frames, " +
                      std::to_string(scene.ObjectCount()) + " objects in the scene");
    return 0;
}
