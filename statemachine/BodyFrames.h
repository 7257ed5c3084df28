#pragma once
// The body's animations as frames of one numbered sheet. The move states read frame numbers (a
// blow lands on its hit frame, a step sounds on a step frame, the kiai bursts on its frame), so
// each animation shows a short run of frames around the number its state waits for; the other
// animations share one run above those. A frame's sprite is "<sheet>_<pose>_<number>": the pose
// names the drawing (assets/<sprite name>.png), the number is what the states read. The layers
// drawn over the base sprite (clothes, hair) play the same runs under names of their own.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Math.h"
#include "engine/Scene.h"

class BodyFrames {
public:
    static constexpr int FRAMES_PER_ANIMATION = 4;
    // Where the key frame sits in its run: the second frame, a quarter of the way in.
    static constexpr int KEY_FRAME_INDEX = 1;
    static constexpr float ANIMATION_SECONDS = 0.5f;

    struct Frame {
        std::string animation;
        std::string pose;
        int number = 0;
        // The frame's place in its animation's run.
        int index = 0;
    };

    // Every frame of every animation, in the order of the animation names.
    static const std::vector<Frame>& All();
    // The sprite name of a frame on that sheet: numbered for the base sprite, whose frame numbers
    // the states read; by its place in the run for the layers drawn over it.
    static std::string SpriteName(const std::string& sheet, const Frame& frame, bool numbered);
    // Every sprite name the sheet's frames use, each once, in order.
    static std::vector<std::string> SpriteNames(const std::string& sheet, bool numbered);
    // A controller over the sheet: one state per animation, its frames sized as given. The
    // attacks and the one-off poses play once; the rest loop.
    static engine::AnimatorControllerPtr Controller(const std::string& sheet, engine::Vec2 size, bool numbered);

    // The drawn body: the base sprite "Sprite" (the skin, whose frame numbers the states read),
    // the clothes of the outfit sheet and the hair over it, each a body part that plays with the
    // others, and the equipment holder. Fighters differ by their outfit's palette.
    static constexpr const char* SKIN_SHEET = "art/Body/Skin";
    static constexpr const char* HAIR_SHEET = "art/Body/Hair";
    static constexpr const char* PLAYER_OUTFIT = "art/Body/Gi";
    static constexpr const char* RIVAL_OUTFIT = "art/Body/Rival";
    // A fighter stands 48 high.
    static constexpr engine::Vec2 SIZE{32, 48};
    static void BuildBody(engine::Scene& scene, engine::Object& fighter, const std::string& outfitSheet,
                          int sortingOrder);
    // The body without clothes or hair: the skin ("Sprite") and the equipment holder, for a body
    // that puts on layers of its own (the character creator's preview).
    static void BuildBareBody(engine::Scene& scene, engine::Object& fighter, int sortingOrder);

    // A layer laid over the body with a sheet of its own (a hair style "Hair_Swept", an underwear
    // piece "Pants_Undies"): its frames are "art/Body/<artName>_<pose>_<place in the run>". Gives
    // the part's animator that sheet (adding one when it has none), so the layer plays the body's
    // animations in step with it.
    static constexpr const char* LAYER_FOLDER = "art/Body/";
    static std::string LayerSheet(const std::string& artName) { return LAYER_FOLDER + artName; }
    static void DrawLayerWith(engine::Object& part, const std::string& artName);
};
