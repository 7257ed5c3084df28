#include "combat/CombatTemplates.h"

#include "combat/Coin.h"
#include "engine/AssetCatalog.h"
#include "engine/Scene.h"

std::string CombatTemplates::EnemyTemplatePath(Enemy::Type type) { return "prefabs/enemies/" + Enemy::TypeName(type); }

void CombatTemplates::Register() {
    for (Enemy::Type type : Enemy::AllTypes()) {
        engine::AssetCatalog::AddTemplate(EnemyTemplatePath(type), [type](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* object = scene.CreateObject(Enemy::TypeName(type), parent);
            object->AddComponent<Enemy>()->enemyType = type;
            return object;
        });
    }
    for (int tier = 0; tier < COIN_TEMPLATE_COUNT; ++tier) {
        const std::string name = "Coin_" + std::to_string(tier);
        engine::AssetCatalog::AddTemplate("prefabs/money/" + name, [name](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* object = scene.CreateObject(name, parent);
            object->AddComponent<Coin>();
            return object;
        });
    }
}
