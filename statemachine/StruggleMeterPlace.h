#pragma once
// The tap-struggle meter over the main UI: the two bars, the clinch's end texts, the seconds, the
// blinking prompt and its two sound sources. It hides itself until a struggle opens it.
class StruggleMeterPlace {
public:
    // Registers "struggle-meter" (shell/Places.h), built under the UI canvas.
    static void Register();
};
