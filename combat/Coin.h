#pragma once
// A gold-coin drop. This is the least form the asset registry needs: the coin templates carry it.
// The loot code fills in pick-up and collection.
#include "engine/Component.h"

class Coin : public engine::Component {
public:
    // The gold this coin is worth.
    double value = 0;
};
