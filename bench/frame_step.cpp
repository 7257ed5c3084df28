// The cost of one frame with many objects, each carrying one updating component. Beside it, its
// reference: the same number of components, each made beside an object's worth of memory as the
// scene makes them, updated by a bare loop of virtual calls: the floor a frame's pass can reach.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

void BM_FrameStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Scene scene;
    for (int i = 0; i < count; ++i) scene.CreateObject(std::to_string(i))->AddComponent<Spinner>();
    scene.Step(1.0 / 60.0);  // first frame runs the starts
    for (auto _ : state) scene.Step(1.0 / 60.0);
    // One component call per object per frame (Update); LateUpdate and fixed steps do nothing here.
    state.counters["per_component_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualCalls(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<engine::Component>> components;
    std::vector<std::unique_ptr<char[]>> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(std::make_unique<char[]>(sizeof(engine::Object)));
        components.push_back(std::make_unique<Spinner>());
    }
    for (auto _ : state) {
        for (const auto& c : components) c->Update();
        benchmark::ClobberMemory();
    }
    state.counters["per_component_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCalls)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
