#pragma once
// The shell's places: the audio (volumes, voices, music and the asset registry), the input, the camera with
// its fades, follower, shake and letterbox, the UI canvas with the scene utility and the HUD's
// groups, and the popups (alert, question, tips) over everything.
class ShellPlaces {
public:
    // Registers "audio", "input", "camera", "ui" and "popups" (shell/Places.h).
    static void Register();
};
