#pragma once
// The gym's place: the training door in the hall hub, the gym hall it leads to and the hall's
// training spot.
class GymPlace {
public:
    static void Register();
};
