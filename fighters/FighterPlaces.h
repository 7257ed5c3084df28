#pragma once
// The fighters' place: the player with his own text canvas and the templates of his gain texts,
// and the energy attacks' templates in the asset registry.
class FighterPlaces {
public:
    // Registers "player" (shell/Places.h). The asset registry is built before it.
    static void Register();
};
