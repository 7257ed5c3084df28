// The enemy's machine: building one (every state and condition it holds), and stepping the
// machines of a stage full of enemies standing in their hub, with the heap allocations a step
// makes (there should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Scene.h"
#include "fighters/Player.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// An enemy that builds its machine on request only.
class BenchEnemy : public Enemy {
public:
    void Start() override {}
};

void BM_BuildEnemyMachine(benchmark::State& state) {
    engine::Scene scene;
    scene.CreateObject("Player")->AddComponent<Player>();
    auto* enemy = scene.CreateObject("Enemy")->AddComponent<BenchEnemy>();
    for (auto _ : state) {
        enemy->CreateStateMachine();
        benchmark::DoNotOptimize(enemy->fsm.get());
    }
}
BENCHMARK(BM_BuildEnemyMachine)->Unit(benchmark::kMicrosecond);

void BM_StepEnemyMachines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Scene scene;
    scene.CreateObject("Player")->AddComponent<Player>();
    std::vector<BenchEnemy*> enemies;
    for (int i = 0; i < count; ++i) {
        engine::Object* o = scene.CreateObject("Enemy " + std::to_string(i));
        o->transform().SetPosition({static_cast<float>(5 + i % 10), 0, 0});
        auto* enemy = o->AddComponent<BenchEnemy>();
        enemy->maxStamina = enemy->stamina = 100;
        enemy->CreateStateMachine();
        enemies.push_back(enemy);
    }
    scene.Step(1.0 / 60.0);
    // Into the hub, where every step asks its rows.
    for (BenchEnemy* enemy : enemies) enemy->fsm->Update();
    const long long before = allocations.load();
    for (auto _ : state) {
        for (BenchEnemy* enemy : enemies) benchmark::DoNotOptimize(enemy->fsm->Update());
    }
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(count),
                           benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepEnemyMachines)->Arg(50)->Unit(benchmark::kNanosecond);

}  // namespace
