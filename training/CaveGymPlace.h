#pragma once
// The cave gym of the last lesson: a dark hall where the player meditates on his spot and pulls
// his five shadows in. Shown only while the player trains there (the gym door swaps it in).
namespace engine {
class Scene;
class Transform;
}
class GymSensei;
class TrainingDoor;

namespace cavegym {

// Builds the cave under parent and hands it, with its arrival point and the master's place in
// it, to the master and the gym door.
void Build(engine::Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door);

}  // namespace cavegym
