#pragma once
// The shell's places: the audio (volumes, voices, music and the asset registry), the input, the camera with
// its fades, follower, shake and letterbox, the UI canvas with the scene utility and the HUD's
// groups, and the popups (alert, question, tips) over everything.
#include <string_view>

class ShellPlaces {
public:
    // The tip overlay's panels come from the subsystems that show them: each registers a template
    // under this folder that builds its panels under the overlay it is given and puts them into
    // their TipCanvas slots; the popups place builds them all.
    static constexpr std::string_view TIP_PANELS_FOLDER = "places/tips";

    // Registers "audio", "input", "camera", "ui" and "popups" (shell/Places.h).
    static void Register();
};
