#include "combat/CombatTemplates.h"

#include "combat/Coin.h"
#include "engine/AssetCatalog.h"
#include "engine/Scene.h"
#include "statemachine/BodyFrames.h"

namespace {
// Enemies are drawn under the player (whose body starts at 100).
constexpr int ENEMY_BODY_ORDER = 60;
}  // namespace

std::string CombatTemplates::EnemyTemplatePath(Enemy::Type type) { return "prefabs/enemies/" + Enemy::TypeName(type); }

void CombatTemplates::Register() {
    for (Enemy::Type type : Enemy::AllTypes()) {
        engine::AssetCatalog::AddTemplate(EnemyTemplatePath(type), [type](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* object = scene.CreateObject(Enemy::TypeName(type), parent);
            object->AddComponent<Enemy>()->enemyType = type;
            // The enemies wear the rivals' colours.
            BodyFrames::BuildBody(scene, *object, BodyFrames::RIVAL_OUTFIT, ENEMY_BODY_ORDER);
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
