#pragma once
// The hall hub: the healing tank, the hall sensei, the magic trash can, the talking head, the
// hallway masters, and the developer with his cat, as place "hall" (the object "Hub").
class HallPlace {
public:
    // Where the hub stands in the world; its pieces are placed from here.
    static constexpr float HUB_X = 300;
    static void Register();
};
