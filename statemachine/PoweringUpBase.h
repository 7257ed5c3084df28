#pragma once
// What the scripted powering-up shares whatever its fighter type: its animations, the shout's
// look and speed, and the power ceilings. The reveal of hidden power, the kiai and the gym's
// power-up lesson use them too.
#include <cstdio>
#include <string>

#include "engine/Color32.h"
#include "fighters/Animation.h"

class PoweringUpBase {
public:
    static inline const std::string& POWER_UP_ANIM = Animation::POWER_UP;
    static inline const std::string& HIGH_POWER_UP_ANIM = Animation::HIGH_POWER_UP;
    // The colour of the shout letters.
    static constexpr engine::Color32 HA_COLOR{255, 253, 170, 255};
    // The ceilings, in percent of the base power.
    static constexpr float POWER_UP_MAX = 150.0f;
    static constexpr float HIGH_POWER_UP_MAX = 200.0f;
    // Seconds between shout letters, coming and going.
    static constexpr float HAAA_TEXT_SPEED = 0.1f;
    static constexpr int LITTLE_HA_SIZE = 25;
    static constexpr int BIG_HA_SIZE = 32;

    // A colour as rich text writes it: "#" and the eight hex digits of red, green, blue, alpha.
    static std::string RichTextColor(engine::Color32 c) {
        char text[10];
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
        return text;
    }
    static const std::string& HaColorText() {
        static const std::string text = RichTextColor(HA_COLOR);
        return text;
    }
};
