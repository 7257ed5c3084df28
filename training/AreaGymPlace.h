#pragma once
// The area gyms of the later lessons, away from the gym hall: the beach gym's sea floor, the
// snow gym's boulder and the tomato field. Each is shown only while the player trains there (the
// gym door swaps it in).
namespace engine {
class Scene;
class Transform;
}
class GymSensei;
class TrainingDoor;

namespace areagyms {

// Builds the area gyms under parent and hands them, with their arrival points and the master's
// places in them, to the master and the gym door.
void Build(engine::Scene& scene, engine::Transform* parent, GymSensei& master, TrainingDoor& door);

}  // namespace areagyms
