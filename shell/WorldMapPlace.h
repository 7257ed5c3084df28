#pragma once
// The world map: one dot per zone and the zone menu the dots open.
namespace engine {
class Object;
class Scene;
}  // namespace engine

// Adds the dots and the menu's panel under the (hidden) world-map object, and the menu under the UI.
void BuildWorldMap(engine::Scene& scene, engine::Object* ui, engine::Object* worldMap);

class WorldMapPlace {
public:
    // Registers "world-map" (shell/Places.h), built under the UI canvas, whose hidden "World map"
    // object it fills.
    static void Register();
};
