#pragma once
// The companion's places, built once the hub exists: "Rira" in the hall hub, left of the
// developer, with its speech bubbles, sparks, sounds and its "Rira upgrade panel" on the UI; and
// "Achievement machine" left of it, with its "Achievement machine screen" on the UI.
class RiraPlaces {
public:
    // Registers "rira" and "achievement-machine" (each built under the UI once the hub exists).
    static void Register();
};
