#pragma once
// A fighter's body for the cutscene's tests: a tagged base sprite whose every move plays once,
// half a second long, so chains that wait for an animation's end move on.
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"

namespace introtest {

inline void AddBody(engine::Scene& scene, engine::Object& fighter) {
    engine::Object* sprite = scene.CreateObject("Sprite", &fighter.transform());
    sprite->SetTag(Paperdoll::BODY_PART_TAG);
    sprite->AddComponent<engine::SpriteRenderer>();
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "body";
    for (const std::string& name : Animation::All()) controller->states.push_back({name, 0.5f, false, {}});
    sprite->AddComponent<engine::Animator>()->controller = controller;
    scene.CreateObject("Equipment", &fighter.transform());
}

}  // namespace introtest
