#include "combat/CombatTemplates.h"

#include "combat/Coin.h"
#include "combat/Collectable.h"
#include "combat/ExitZoneNew.h"
#include "engine/Collider2D.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/AssetCatalog.h"
#include "engine/Scene.h"
#include "statemachine/BodyFrames.h"

namespace {
// Enemies are drawn under the player (whose body starts at 100).
constexpr int ENEMY_BODY_ORDER = 60;
// An enemy's box: his body's middle, as wide as his shoulders.
constexpr engine::Vec2 ENEMY_BOX{24, 48};
// The layer the player's moves stop at.
constexpr const char* ENEMY_LAYER = "CantWalkThrough";
// Pickups lie in front of the fighters.
constexpr int PICKUP_ORDER = 140;

// A pickup: a coloured block with a trigger box of its size, and the pickup component; the block
// says what it is (its label).
template <typename T>
T* MakePickup(engine::Scene& scene, engine::Transform* parent, const std::string& name, engine::Vec2 size,
              engine::Color colour, const std::string& label) {
    engine::Object* object = scene.CreateObject(name, parent);
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    // A white square stretched and tinted (assets/art/Hud/Gauge.png).
    sprite->sprite = engine::MakeSprite("art/Hud/Gauge", size);
    sprite->color = colour;
    sprite->label = label;
    sprite->sortingOrder = PICKUP_ORDER;
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
    return object->AddComponent<T>();
}

void AddPickup(const std::string& path, engine::Template made) { engine::AssetCatalog::AddTemplate(path, std::move(made)); }
}  // namespace

std::string CombatTemplates::EnemyTemplatePath(Enemy::Type type) { return "prefabs/enemies/" + Enemy::TypeName(type); }

void CombatTemplates::Register() {
    for (Enemy::Type type : Enemy::AllTypes()) {
        engine::AssetCatalog::AddTemplate(EnemyTemplatePath(type), [type](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* object = scene.CreateObject(Enemy::TypeName(type), parent);
            object->AddComponent<Enemy>()->enemyType = type;
            // The enemies wear the rivals' colours.
            BodyFrames::BuildBody(scene, *object, BodyFrames::RIVAL_OUTFIT, ENEMY_BODY_ORDER);
            // The box blows find it by: the middle of the body, where the fighter stands.
            auto* box = object->AddComponent<engine::BoxCollider2D>();
            box->size = ENEMY_BOX;
            box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
            // A living enemy stops the player's walk; a dead one's box is off and he is passed.
            object->SetLayer(engine::LayerMask::NameToLayer(ENEMY_LAYER));
            return object;
        });
    }
    for (int tier = 0; tier < COIN_TEMPLATE_COUNT; ++tier) {
        const std::string name = "Coin_" + std::to_string(tier);
        engine::AssetCatalog::AddTemplate("prefabs/money/" + name, [name, tier](engine::Scene& scene, engine::Transform* parent) {
            // Larger coins are larger, and redder.
            const float side = 4.0f + static_cast<float>(tier);
            return &MakePickup<Coin>(scene, parent, name, {side, side},
                                     {1.0f, 0.85f - 0.06f * static_cast<float>(tier), 0.2f, 1}, "Coin")->object();
        });
    }
    AddPickup(SURPRISE_BOX_PATH, [](engine::Scene& scene, engine::Transform* parent) {
        const engine::Color purple{0.55f, 0.3f, 0.85f, 1};
        return &MakePickup<SurpriseBox>(scene, parent, "Surprise box", {14, 14}, purple, "Surprise box")->object();
    });
    AddPickup(COLLECTIBLE_BOX_PATH, [](engine::Scene& scene, engine::Transform* parent) {
        auto* box = MakePickup<CollectibleItemDrop>(scene, parent, "Collectible box", {12, 12}, {0.2f, 0.8f, 0.8f, 1},
                                                "Collectible");
        box->spriteRenderer = engine::Ref<engine::SpriteRenderer>(box->GetComponent<engine::SpriteRenderer>());
        return &box->object();
    });
    AddPickup(TOKEN_DROP_PATH, [](engine::Scene& scene, engine::Transform* parent) {
        return &MakePickup<MorvaneTokenDrop>(scene, parent, "Token drop", {8, 8}, {0.9f, 0.3f, 0.5f, 1}, "Token")
                    ->object();
    });
    AddPickup(WISDOM_DROP_PATH, [](engine::Scene& scene, engine::Transform* parent) {
        return &MakePickup<UnrealisedWisdomDrop>(scene, parent, "Wisdom drop", {6, 6}, {0.5f, 0.7f, 1.0f, 1}, "Wisdom")
                    ->object();
    });
    const struct {
        const char* path;
        const char* name;
        ExitZoneNew::ExitType type;
        bool isLeft;
        const char* goText;
    } exits[] = {{EXIT_TO_HALL_PATH, "Exit to hall", ExitZoneNew::ExitType::COMBAT_TO_HALL, true, "< HALL"},
                 {EXIT_TO_NEXT_STAGE_PATH, "Exit to next stage", ExitZoneNew::ExitType::ADVANCE_STAGE, false, "GO >"}};
    for (const auto& each : exits) {
        engine::AssetCatalog::AddTemplate(each.path, [each](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* object = scene.CreateObject(each.name, parent);
            auto* exit = object->AddComponent<ExitZoneNew>();
            exit->exitType = each.type;
            exit->isLeft = each.isLeft;
            exit->goText = each.goText;
            return object;
        });
    }
}
