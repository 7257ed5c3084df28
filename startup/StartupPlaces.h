#pragma once
// The start-up places: the logo screen, the consent gate, the start screen with its e-mail panel,
// the account-linking panel, and the two places the start screen hands the player to (the
// character creator, and the hub for a player who has a character).
namespace engine {
class Object;
class Scene;
}  // namespace engine

// Adds them under the UI canvas; the logo screen is active, the rest wait to be activated.
void BuildStartupPlaces(engine::Scene& scene, engine::Object* ui);

class StartupPlaces {
public:
    // Registers "startup" (shell/Places.h), built under the UI canvas.
    static void Register();
};
