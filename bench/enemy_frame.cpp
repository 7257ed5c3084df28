// The cost of a frame with a stage full of enemies: each perceives the player, decides on its
// reaction loop and steps its machine.
#include <benchmark/benchmark.h>

#include <string>

#include "combat/Enemy.h"
#include "engine/Scene.h"
#include "fighters/Player.h"

namespace {

void BM_EnemiesFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Scene scene;
    engine::Object* me = scene.CreateObject("Player");
    me->AddComponent<Player>();
    for (int i = 0; i < count; ++i) {
        engine::Object* o = scene.CreateObject("Enemy " + std::to_string(i));
        o->transform().SetPosition({static_cast<float>(10 + i * 3), 0, 0});
        auto* enemy = o->AddComponent<Enemy>();
        enemy->aiType = i % 3 == 0 ? Enemy::AiType::CUNNING : i % 3 == 1 ? Enemy::AiType::AGGRESSIVE : Enemy::AiType::DUMB;
        // Every pass decides: the loops run each frame.
        enemy->reactionSpeed = Enemy::ReactionSpeed::LIGHTNING;
    }
    scene.Step(1.0 / 60.0);  // the first frame runs the starts
    for (auto _ : state) scene.Step(1.0 / 60.0);
}
BENCHMARK(BM_EnemiesFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
