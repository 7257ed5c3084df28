// The cost of one frame with many objects, each carrying one updating component.
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace
