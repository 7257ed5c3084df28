#pragma once
// The dream level's place: the dream's scenery copy gets its controller, which builds the level's
// pieces (the head, the sphere template, the villain, the farm, the barrier and the dream UI)
// whenever the combat screen makes a copy for a dream stage.
class DreamPlace {
public:
    static void Register();
};
