#pragma once
// The gym's place: the training door in the hall hub, the gym hall it leads to and the hall's
// training spot.
namespace engine {
class Scene;
}
class GymSensei;

class GymPlace {
public:
    static void Register();
};

namespace gym_place {
// The bodies of the four hallway masters who stand in for the gym master in later lessons (the
// gut blender master twice, in the gym hall and in the snow), each hidden on the master's object
// so it goes where he goes; the master shows the one of the lesson.
void BuildStandInMasters(engine::Scene& scene, GymSensei& master);
}  // namespace gym_place
