#pragma once
// The item-grid screen. This is the least form the player's pick-ups need so far: the quality
// colours and the neuro-pill factor. The item code fills in the grid itself.
#include "engine/Color32.h"
#include "fighters/Player.h"
#include "items/Equipment.h"

class ItemList {
public:
    static constexpr engine::Color32 QUALITY_BASIC_COLOR{183, 181, 141, 255};
    static constexpr engine::Color32 QUALITY_MILITARY_COLOR{126, 168, 207, 255};
    static constexpr engine::Color32 QUALITY_ELITE_COLOR{255, 243, 0, 255};
    static constexpr engine::Color32 QUALITY_ROYAL_COLOR{255, 109, 0, 255};
    // The experience factor while neuro pills act (the player's total reads it from there).
    static constexpr float NEURO_PILL_MODIFIER = Player::NEURO_PILL_MODIFIER;

    // The colour of the quality; opaque white for a value that is no member.
    static engine::Color32 GetColorForQuality(Equipment::Quality quality);
    // What the player's pick-up text shows of the item: its quality's name and colour and its
    // display name (the fighters ask it through FighterWorld::DescribeItem).
    static Player::ItemLabel PickUpLabel(const Equipment& item);
};
