#pragma once
// The gym's rhythm exercises as the place builds them: the ring button's template, the flow panel
// over the training spot, the water trough with its own spot, and one object per exercise in the
// gym master's slots.
namespace engine {
class Object;
class Scene;
}  // namespace engine
class GymSensei;

namespace rhythm_place {
// spotX: the hall's training spot, over which the panel stands; mat: the spot's object, which the
// mat's exercises stand on (they go off with it).
void Build(engine::Scene& scene, engine::Object& hall, engine::Object& mat, GymSensei& master, float spotX,
           float floorY);
}  // namespace rhythm_place
