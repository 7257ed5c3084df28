// The cost of a stage frame: the player, an enemy, 200 coins in flight or on the ground and ten
// blasts.
#include <benchmark/benchmark.h>

#include "combat/Coin.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/AssetCatalog.h"
#include "engine/Scene.h"
#include "fighters/EnergyBlast.h"
#include "fighters/EnergyTemplates.h"
#include "fighters/Player.h"

namespace {

void BM_StageFrame(benchmark::State& state) {
    engine::Scene scene;
    CombatTemplates::Register();
    engine::Object* me = scene.CreateObject("Player");
    me->AddComponent<Player>();
    engine::Object* rival = scene.CreateObject("Enemy");
    rival->transform().SetPosition({60, 0, 0});
    rival->AddComponent<Enemy>();
    const engine::Template coinTemplate = engine::AssetCatalog::LoadTemplate("prefabs/money/Coin_1");
    for (int i = 0; i < 200; ++i) {
        engine::Object* coin = coinTemplate(scene, nullptr);
        coin->transform().SetPosition({100.0f + static_cast<float>(i % 20), 0, 0});
        coin->GetComponent<Coin>()->value = BigNumber(1);
    }
    const auto blast = EnergyTemplates::SmallBlast();
    for (int i = 0; i < 10; ++i) {
        if (EnergyBlast* made = blast.Instantiate(scene)) made->transform().SetPosition({20.0f + i * 4, 0, 0});
    }
    scene.Step(1.0 / 60.0);  // the first frame runs the starts
    for (auto _ : state) scene.Step(1.0 / 60.0);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
