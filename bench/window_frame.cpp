// The window host's frame as a player sees it, drawn in software at 1280x720 offscreen (SDL's
// dummy video driver): the draw calls and the present that carries out their pixel work.
//
// - A scene of 2,000 placeholder sprites and 200 UI texts.
// - Sprites far larger than the view, as a stage has: its sky and ground (4,000 units wide, so
//   24,000 pixels under the game's camera) stretched from a small image of one colour, and an
//   image of many colours stretched past the screen, over the fighters' body layers. Beside it,
//   its reference: the same picture with every sprite cut to the view by hand, which costs what
//   drawing only what shows costs.
// - The game itself on the city's first stage, with the stage's real sprites, the fighter and
//   the HUD, played by a script.
// The input step on its own, for scale.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/CommandLine.h"
#include "app/Run.h"
#include "combat/CombatScreen.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "engine/WindowHost.h"
#include "kit/SaveFile.h"
#include "platform/Analytics.h"
#include "platform/LocalBackend.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"

namespace {

std::unique_ptr<engine::WindowHost> OpenOffscreen(engine::Scene& scene) {
    // Without this the renderer waits for a simulated vertical sync in every present.
    engine::Display::SetVSyncCount(0);
    engine::WindowHost::Options options;
    options.offscreen = true;
    options.audio = false;
    std::string error;
    return engine::WindowHost::Open(scene, options, error);
}

engine::Object* MakeCamera(engine::Scene& scene, float orthographicSize) {
    engine::Object* camera = scene.CreateObject("Main Camera");
    camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
    camera->transform().SetPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>()->orthographicSize = orthographicSize;
    return camera;
}

engine::SpriteRenderer* MakeSprite(engine::Scene& scene, const std::string& image, engine::Vec2 size, engine::Vec3 at,
                                   int order) {
    engine::Object* o = scene.CreateObject(image);
    o->transform().SetPosition(at);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite(image, size);
    r->sortingOrder = order;
    return r;
}

// Times drawn and shown frames of the host's scene as it is now.
void TimeFrames(benchmark::State& state, engine::WindowHost& host) {
    // The first frame makes the cached textures.
    host.Draw();
    host.Present();
    for (auto _ : state) {
        host.Draw();
        host.Present();
    }
    // What the frame drew, as the host counts it (sprites off the view are not drawn).
    const engine::WindowHost::FrameStats drawn = host.lastFrameStats();
    state.counters["sprites"] = drawn.sprites;
    state.counters["texts"] = drawn.texts;
}

struct Bench {
    engine::Scene scene;
    std::unique_ptr<engine::WindowHost> host;

    Bench(int sprites, int texts) {
        host = OpenOffscreen(scene);
        if (!host) return;
        MakeCamera(scene, 10);
        // Sprites over the whole view, a few names (as a stage has a few kinds of thing), some turned.
        for (int i = 0; i < sprites; ++i) {
            engine::Object* o = scene.CreateObject("Sprite " + std::to_string(i));
            o->transform().SetPosition({static_cast<float>(i % 50) * 0.7f - 17, static_cast<float>(i / 50) * 0.5f - 10, 0});
            if (i % 10 == 0) o->transform().SetRotation(30);
            auto* r = o->AddComponent<engine::SpriteRenderer>();
            r->sprite = engine::MakeSprite("art/Thing_" + std::to_string(i % 40) + "/_Spritesheet_0", {1.2f, 1.2f});
            r->sortingOrder = i % 7;
        }
        engine::Object* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        for (int i = 0; i < texts; ++i) {
            engine::Object* o = scene.CreateObject("Text " + std::to_string(i), &canvas->transform());
            auto* rect = o->AddComponent<engine::UIRect>();
            rect->anchor = {0, 0};
            rect->anchoredPosition = {static_cast<float>(i % 10) * 128 + 64, static_cast<float>(i / 10) * 36 + 18};
            rect->size = {120, 34};
            auto* text = o->AddComponent<engine::Text>();
            text->fontSize = 14;
            text->text = "Gold <b>" + std::to_string(i * 37) + "</b> <color=#FFD000>x2</color>";
        }
        scene.Step(1.0 / 60);
    }
};

// One frame drawn and shown: what the player waits for.
void BM_DrawnFrame(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!bench.host) return state.SkipWithError("no window host");
    TimeFrames(state, *bench.host);
}
BENCHMARK(BM_DrawnFrame)->Args({2000, 200})->Args({200, 50})->Unit(benchmark::kMillisecond);

// The game's camera (120 units high, 6 pixels a unit) over a stage's scenery: the sky and the
// ground from the one-colour block, an aura image stretched past the screen, and the layers of
// two fighters' bodies. With cut = 1 each sprite is only as large as the part of it that shows:
// the reference, which the whole sprites should cost the same as.
void BM_OversizedSprites(benchmark::State& state) {
    const bool cut = state.range(0) != 0;
    engine::Scene scene;
    auto host = OpenOffscreen(scene);
    if (!host) return state.SkipWithError("no window host");
    MakeCamera(scene, 60);
    // The view is 213.3 by 120 units around the origin.
    const float viewWidth = 1280.0f / 6, viewHeight = 120;
    const auto strip = [&](const char* image, engine::Vec2 size, engine::Vec3 at, engine::Color colour, int order) {
        if (cut) {
            // The part inside the view, placed where it shows.
            const float left = std::max(at.x - size.x / 2, -viewWidth / 2), right = std::min(at.x + size.x / 2, viewWidth / 2);
            const float low = std::max(at.y - size.y / 2, -viewHeight / 2), high = std::min(at.y + size.y / 2, viewHeight / 2);
            size = {right - left, high - low};
            at = {(left + right) / 2, (low + high) / 2, at.z};
        }
        MakeSprite(scene, image, size, at, order)->color = colour;
    };
    strip("art/Hud/Gauge", {4000, 400}, {300, 176, 0}, {0.25f, 0.25f, 0.32f, 1}, -50);
    strip("art/Hud/Gauge", {4000, 200}, {300, -124, 0}, {0.35f, 0.33f, 0.3f, 1}, -49);
    // The aura stays whole in both: a cut by hand would move its pixels.
    MakeSprite(scene, "art/Aura/Backing", {400, 300}, {20, 10, 0}, -10)->color = {1, 1, 1, 0.5f};
    const char* layers[] = {"art/Body/Skin_idle_0", "art/Body/Gi_idle_0", "art/Body/Hair_idle_0"};
    for (int fighter = 0; fighter < 2; ++fighter) {
        for (int layer = 0; layer < 3; ++layer) {
            engine::SpriteRenderer* r = MakeSprite(scene, layers[layer], {32.0f * 5 / 100, 48.0f * 5 / 100},
                                                   {fighter * 60.0f - 30, -24, 0}, layer);
            r->transform().SetLocalScale({fighter == 0 ? 25.0f : -25.0f, 25, 1});
        }
    }
    scene.Step(1.0 / 60);
    state.SetLabel(cut ? "cut to the view (reference)" : "as the stage makes them");
    TimeFrames(state, *host);
}
BENCHMARK(BM_OversizedSprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The game itself in the offscreen window, as a player plays it: a fighter with a name and the
// dash (a first start, then given them in the store, as the end-to-end tests make him) plays
// tests/app/scripts/stage_fight.txt on the city's first stage. Counted over the frames on the
// stage: frame_ms, from one frame's start to the next (the step, the draw, the present), and
// draw_ms, the draw and present of each of those frames timed once more on its own.
void BM_StageFrame(benchmark::State& state) {
    const std::string scripts = std::string(DOJO_ASSET_DIR) + "/../tests/app/scripts/";
    std::string folder = (std::filesystem::current_path() / "dojo-bench-stage-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return state.SkipWithError("no data folder");
    const auto cleanUp = [&] {
        CloudHelper::backend.reset();
        platform::Analytics::SetDefault(nullptr);
        SaveFile::ClearSubscribers();
        platform::Quit::Reset();
    };
    CommandLine line;
    line.dataDir = folder;
    line.headless = true;
    line.scriptPath = scripts + "first_start.txt";
    const int made = RunGame(line);
    cleanUp();
    if (made == 0) {
        platform::LocalBackend backend(folder + "/backend.sqlite3");
        backend.WithStore([](platform::SqliteDatabase& store) {
            store.Exec("UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 0");
            store.Exec("UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')");
            store.Exec("UPDATE player_growth SET record = json_set(record, '$.skills', "
                       "json('[\"STANDARD_COMBO\", \"DASH\", \"BLAST\"]'))");
        });
    }
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, drawSeconds = 0, worstFrame = 0;
    int frames = 0;
    for (auto _ : state) {
        if (made != 0) break;
        line.headless = false;
        line.scriptPath = scripts + "stage_fight.txt";
        RunHooks hooks;
        hooks.offscreenWindow = true;
        hooks.windowFixedStep = 1.0 / 60;
        Clock::time_point last{};
        double lastDraw = 0;
        bool counting = false;
        hooks.beforeWindowFrame = [&](engine::WindowHost& host, long long) {
            const Clock::time_point now = Clock::now();
            if (counting) {
                const double frame = std::chrono::duration<double>(now - last).count() - lastDraw;
                frameSeconds += frame;
                drawSeconds += lastDraw;
                worstFrame = std::max(worstFrame, frame);
                ++frames;
            }
            counting = CombatScreen::instance && CombatScreen::instance->activeLevel;
            lastDraw = 0;
            if (counting) {
                host.Draw();
                host.Present();
                lastDraw = std::chrono::duration<double>(Clock::now() - now).count();
            }
            last = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lastDraw));
        };
        engine::Display::SetVSyncCount(0);
        if (RunGame(line, hooks) != 0) state.SkipWithError("the stage run failed");
        cleanUp();
    }
    if (made != 0) state.SkipWithError("the first start failed");
    if (frames == 0 && made == 0) state.SkipWithError("no frame was on the stage");
    if (frames > 0) {
        state.counters["stage_frames"] = frames;
        state.counters["frame_ms"] = frameSeconds / frames * 1000;
        state.counters["worst_frame_ms"] = worstFrame * 1000;
        state.counters["draw_ms"] = drawSeconds / frames * 1000;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_StageFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PollEvents(benchmark::State& state) {
    Bench bench(2000, 200);
    if (!bench.host) return state.SkipWithError("no window host");
    for (auto _ : state) bench.host->PollEvents();
}
BENCHMARK(BM_PollEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
