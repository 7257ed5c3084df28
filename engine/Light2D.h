#pragma once
// A 2D point light: its colour, intensity and range (world units). The scene's ambient light is set
// by game code from the lights it follows.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

class Light2D : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
    float range = 10;

    // Every enabled light on an active object of the scene, in creation order. Lights on
    // switched-off objects are not found.
    static std::vector<Light2D*> FindAllActive(const Scene& scene) {
        std::vector<Light2D*> found;
        for (Light2D* light : scene.FindComponents<Light2D>()) {
            if (light->enabled()) found.push_back(light);
        }
        return found;
    }

    Component* CopyTo(Object& target) const override {
        auto* copy = target.AddComponent<Light2D>();
        copy->color = color;
        copy->intensity = intensity;
        copy->range = range;
        return copy;
    }
};

}  // namespace engine
