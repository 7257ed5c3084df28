#pragma once
// The pieces the list screens' tests build their screens from: a text on its own UI object and a
// list row with its three texts and two backgrounds.
#include <string>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "kit/LeaderboardRow.h"

namespace testsupport {

inline engine::Text* TextOn(engine::Scene& scene, engine::Object* parent, const std::string& name) {
    engine::Object* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    o->AddComponent<engine::UIRect>();
    return o->AddComponent<engine::Text>();
}

inline engine::Object* RowTemplate(engine::Scene& scene, engine::Transform* parent) {
    engine::Object* o = scene.CreateObject("Row", parent);
    o->AddComponent<engine::UIRect>();
    auto* row = o->AddComponent<LeaderboardRow>();
    engine::Object* selected = scene.CreateObject("Selected", &o->transform());
    selected->SetActive(false);
    row->selectedBackground = selected;
    engine::Object* disabled = scene.CreateObject("Disabled", &o->transform());
    disabled->SetActive(false);
    row->disabledBackground = disabled;
    row->pos = TextOn(scene, o, "pos");
    row->name = TextOn(scene, o, "name");
    row->name->color = {0.8f, 0.8f, 0.8f, 1};
    row->power = TextOn(scene, o, "power");
    return o;
}

}  // namespace testsupport
