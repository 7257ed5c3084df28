#include "fighters/Hair.h"

#include "engine/Scene.h"

Hair* Hair::Generate(const std::string& style) {
    engine::Object* object = engine::Scene::Current()->CreateObject("Hair " + style);
    Hair* hair = object->AddComponent<Hair>();
    hair->hairName = style;
    return hair;
}
