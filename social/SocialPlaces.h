#pragma once
// The world chat's places: the chat button on the HUD and the world chat screen, wired to the
// chat client and its glue, which the scene makes among its services (as the object "Chat").
class SocialPlaces {
public:
    // Registers "chat" (shell/Places.h), built under the UI canvas after the HUD's groups and
    // before the menu.
    static void Register();
};
