/*
 * Turns a lesson's number into its name through a table kept in number order.
 */
#include "training/TrainingMethod.h"

std::string TrainingMethod::ModeName(Mode mode) {
    // The order is the numbering: lesson 13 reads entry 12, "UNDERWATER_1". With 19 names, 0 and
    // 20 fall outside and come back as digits.
    static constexpr const char* NAMES[] = {
        "BOXING_BAG_1",      "RUBBER_BALL",           "BREAKING_PLANKS_1", "IGNITE_KI",         "BOXING_BAG_2",
        "POWERING_UP",       "WEIGHT_LIFTING_1",      "BALANCING_1",       "BREAKING_PLANKS_2", "BOXING_BAG_3",
        "COMPRESS_KI_1",     "SLAPPING_WATER",        "UNDERWATER_1",      "BREAKING_METAL_PLANKS",
        "PUNCHING_BOULDERS", "NAPPING",               "PICKING_TOMATOES",  "BALANCING_2",       "SHADOW_TRAINING",
    };
    const int value = static_cast<int>(mode);
    if (value < 1 || value > static_cast<int>(std::size(NAMES))) return std::to_string(value);
    return NAMES[value - 1];
}
