#pragma once
// The background music player.
#include "engine/Component.h"

class Jukebox : public engine::Component {
public:
    // Stored and passed as the integer value; stage records name their song by it.
    enum class Song {
        NONE = 0,
        KUNG_FU_HUSTLE = 1,
        CUTSCENE_SONG = 2,
        ALLEYWAY_SADS = 3,
        DARK_FEELINGS = 4,
        TARGET_SIGHTED = 5,
        FOREST = 6,
        DRAMATIC_INTERLUDE = 7,
        VERA_DAZE = 8,
        MT_COLDTIMES = 9,
        TOUCH_ME_SWEETLY = 10,
        RIDING_IN_TRUCK = 11,
        IN_THE_SHADOWS = 12,
    };
};
