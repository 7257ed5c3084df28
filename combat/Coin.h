#pragma once
// A gold coin: the visible side of gold already booked at the kill. Taking it shows the gain;
// however it goes, its value leaves the player's gold still lying on the ground.
#include "combat/Collectable.h"
#include "kit/BigNumber.h"

class Coin : public Collectable {
public:
    // The gold this coin is worth.
    BigNumber value;

    bool OnCollect(Player& p) override;

protected:
    void OnRemoved() override;
};
