#pragma once
// The hallway masters. This is the least form the server client needs so far: the call that shows
// or hides them for the story state. The hub code fills in the masters.
class HallwayMaster {
public:
    // How often the masters were updated.
    static inline int updates = 0;
    // Shows each master whose story state has been reached and hides the others.
    static void UpdateMasters();
};
