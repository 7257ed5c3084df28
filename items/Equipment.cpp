#include "items/Equipment.h"

#include "engine/Assert.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"

Equipment* Equipment::Create(const Data& data) {
    engine::Scene* scene = engine::Scene::Current();
    engine::Check(scene != nullptr, "Equipment::Create needs a scene: make one before creating items");
    const std::string name = data.type == Type::SNORKEL ? "Snorkel" : "Equipment " + std::to_string(static_cast<int>(data.type));
    engine::Object* piece = scene->CreateObject(name);
    piece->AddComponent<engine::SpriteRenderer>();
    auto* equipment = piece->AddComponent<Equipment>();
    equipment->data = data;
    return equipment;
}

Equipment* Equipment::Create(Type type) {
    Data data;
    data.type = type;
    Equipment* layer = Create(data);
    if (auto* renderer = layer->GetComponent<engine::SpriteRenderer>()) renderer->color = engine::Color::White();
    return layer;
}

void Equipment::SetSortOrder(int order) {
    if (auto* own = GetComponent<engine::SpriteRenderer>()) own->sortingOrder = order;
    for (engine::Transform* child : transform().children()) {
        for (auto* r : child->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) r->sortingOrder = order + 1;
    }
}
