// The game program: picks a host, builds the scene and runs it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/HeadlessHost.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "scene/SceneBuilder.h"

namespace {

void PrintUsage() {
    std::puts(
        "usage: dojo [--headless] [--frames N] [--assets DIR]\n"
        "  --headless   run without a window\n"
        "  --frames N   stop after N frames (headless)\n"
        "  --assets DIR read assets from DIR");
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
        } else {
            std::fprintf(stderr, "dojo: unknown argument '%s'\n", argv[i]);
            PrintUsage();
            return 2;
        }
    }

    engine::Scene scene;
    BuildScene(scene);
    engine::HeadlessHost host(scene);
    host.RunFrames(frames);
    engine::Log::Info("dojo: ran " + std::to_string(frames) + " frames, " + std::to_string(scene.ObjectCount()) +
                      " objects in the scene");
    return 0;
}
