#pragma once
// The animation names the pose and movement states play, and the tag of the body's animated
// parts. Each is spelt once here under the name of its Animation constant, so the states need
// only this table; entries the body's Animation list already has refer to it.
#include <string>

#include "fighters/Animation.h"

struct StateAnimations {
    static inline const std::string& IDLE = Animation::IDLE;
    static inline const std::string STANCE = "Stance";
    static inline const std::string WALK = "Walk";
    static inline const std::string WALK_BACK = "Walk_Back";
    static inline const std::string FLY = "Fly";
    static inline const std::string FLY_FAST = "Fly_Fast";
    static inline const std::string FLY_SUPER_FAST = "Fly_Super_Fast";
    static inline const std::string BLOCK = "Block";
    static inline const std::string HURT = "Hurt";
    static inline const std::string HURT2 = "Hurt2";
    static inline const std::string HURT3 = "Hurt3";
    static inline const std::string EXHAUSTED = "Exhausted";
    static inline const std::string GUTBLENDED = "GutBlended";

    // Only animators whose object carries this tag belong to the body: they are played, faced
    // and sped up or slowed down together.
    static inline const std::string BODY_ANIMATOR_TAG = "Talonvex Animator";
};
