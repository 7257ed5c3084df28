#pragma once
// The body's animations as frames of one numbered sheet. The move states read frame numbers (a
// blow lands on its hit frame, a step sounds on a step frame, the kiai bursts on its frame), so
// each animation shows a short run of frames around the number its state waits for; the other
// animations get runs of their own above those. A frame's sprite is "<sheet>_<pose>_<number>":
// the pose names the drawing (assets/<sprite name>.png), the number is what the states read.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Math.h"

class BodyFrames {
public:
    static constexpr int FRAMES_PER_ANIMATION = 6;
    // Where the key frame sits in its run: the third frame, a third of the way in.
    static constexpr int KEY_FRAME_INDEX = 2;
    static constexpr float ANIMATION_SECONDS = 0.5f;

    struct Frame {
        std::string animation;
        std::string pose;
        int number = 0;
    };

    // Every frame of every animation, in the order of the animation names.
    static const std::vector<Frame>& All();
    // The sprite name of a frame on that sheet.
    static std::string SpriteName(const std::string& sheet, const Frame& frame);
    // A controller over the sheet: one state per animation, its frames sized as given. The
    // attacks and the one-off poses play once; the rest loop.
    static engine::AnimatorControllerPtr Controller(const std::string& sheet, engine::Vec2 size);
};
