#pragma once
// The animation state names the game plays by name.
#include <string>

struct Animation {
    static inline const std::string IDLE = "Idle";
};
