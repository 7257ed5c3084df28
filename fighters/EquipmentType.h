#pragma once
// The item types, stored and sent as their integer values; members are added here as code comes
// to name them. The item code names them Equipment::Type; they live here so the player's record of
// unlocked types needs nothing of the item code.
enum class EquipmentType {
    SNORKEL = 57,
};
