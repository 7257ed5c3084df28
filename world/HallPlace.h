#pragma once
// The hall hub: the healing tank, the hall sensei, the magic trash can, the talking head, the
// hallway masters, the developer with his cat, and the way out to the stages, as place "hall"
// (the object "Hub", standing at world_layout::HUB; its pieces where world_layout::hub puts them).
class HallPlace {
public:
    // The arrow's word while the way out to the stages is open.
    static constexpr const char* EXIT_TO_COMBAT_TEXT = "FIGHT >";
    static void Register();
};
