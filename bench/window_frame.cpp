// The window host's frame as a player sees it, drawn in software at 1280x720 offscreen (SDL's
// dummy video driver): the draw calls and the present that carries out their pixel work, for a
// scene of 2,000 placeholder sprites and 200 UI texts. The input step on its own, for scale.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "engine/WindowHost.h"

namespace {

struct Bench {
    engine::Scene scene;
    std::unique_ptr<engine::WindowHost> host;

    Bench(int sprites, int texts) {
        // Without this the renderer waits for a simulated vertical sync in every present.
        engine::Display::SetVSyncCount(0);
        engine::WindowHost::Options options;
        options.offscreen = true;
        options.audio = false;
        std::string error;
        host = engine::WindowHost::Open(scene, options, error);
        if (!host) return;
        engine::Object* camera = scene.CreateObject("Main Camera");
        camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera->transform().SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>()->orthographicSize = 10;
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
    if (!bench.host) {
        state.SkipWithError("no window host");
        return;
    }
    // The first frame makes the cached textures.
    bench.host->Draw();
    bench.host->Present();
    for (auto _ : state) {
        bench.host->Draw();
        bench.host->Present();
    }
    // What the frame drew, as the host counts it (sprites off the view are not drawn).
    const engine::WindowHost::FrameStats drawn = bench.host->lastFrameStats();
    state.counters["sprites"] = drawn.sprites;
    state.counters["texts"] = drawn.texts;
}
BENCHMARK(BM_DrawnFrame)->Args({2000, 200})->Args({200, 50})->Unit(benchmark::kMillisecond);

void BM_PollEvents(benchmark::State& state) {
    Bench bench(2000, 200);
    if (!bench.host) {
        state.SkipWithError("no window host");
        return;
    }
    for (auto _ : state) bench.host->PollEvents();
}
BENCHMARK(BM_PollEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
