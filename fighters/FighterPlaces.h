#pragma once
// The fighters' part of the player's place: his own text canvas, the templates of his gain texts,
// and the energy attacks' templates in the asset registry. The place itself is built where the
// player's machines are known (statemachine/PlayerPlace).
#include "engine/Scene.h"

class Player;

class FighterPlaces {
public:
    // Gives the player his canvas and text templates. The asset registry is built before.
    static void DressPlayer(engine::Scene& scene, Player& player);
};
