#pragma once
// The base of the gym activities. This is the least form the server client needs so far: the
// lesson numbers and their names. The training code fills in sessions, rests and stamina.
#include <string>

#include "engine/Component.h"
#include "records/Lessons.h"

class TrainingMethod : public engine::Component {
public:
    // The lessons and their numbers (records/Lessons.h: the player carries them).
    using Mode = TrainingMode;
    using ModeMeta = TrainingModeMeta;

    // The member's name ("BOXING_BAG_1"); the number as text for a value that is no member.
    static std::string ModeName(Mode mode);
};
