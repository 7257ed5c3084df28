/*
 * Makes the animator controllers and sprite names for fighters' bodies, and builds the layered
 * objects that use them. One table, made on first use, lists the frames of each animation with a
 * pose, a number and an index; sprite names and controllers are both derived from it, so they
 * agree. Numbers are laid out so that the frame a fighter state waits for falls at a fixed place
 * in its animation. Bodies then stack skin, outfit and hair as child objects, each with its own
 * animator.
 */
#include "statemachine/BodyFrames.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <algorithm>

#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/MovingState.h"

namespace {

// The frame each animation's state waits for: the blows' hit frames, the first step, the burst.
std::map<std::string, int> KeyFrames() {
    using Attack = GenericAttackState<Player>;
    // Filled with emplace, which keeps the first entry for a name: if two presets used the same
    // animation, the earlier one's frame would count.
    std::map<std::string, int> keys;
    for (const auto& preset : {Attack::Punch1(), Attack::Punch2(), Attack::Kick(), Attack::Overhead(),
                               Attack::GutBlender(false), Attack::WaveFist1(false), Attack::WaveFist2(false),
                               Attack::WaveFist3(false)}) {
        keys.emplace(preset->animation, preset->attackStartFrameNumber);
    }
    keys.emplace(Animation::WALK, MovingState<Player>::STEP_FRAMES[0]);
    keys.emplace(Animation::KIAI, KiaiBase::BURST_FRAME);
    return keys;
}

// The drawing an animation's frames show: a handful of poses cover the body's animations.
std::string PoseOf(const std::string& animation) {
    static const std::map<std::string, std::string> poses = {
        {Animation::WALK, "walk"},           {Animation::WALK_BACK, "walk"},
        {Animation::FLY_FAST, "dash"},       {Animation::FLY_SUPER_FAST, "dash"},
        {Animation::FLY, "dash"},            {Animation::ATK_PUNCH1, "punch"},
        {Animation::ATK_PUNCH2, "punch"},    {Animation::ATK_GUTBLENDER, "punch"},
        {Animation::ATK_WAVEFIST1, "punch"}, {Animation::ATK_WAVEFIST2, "punch"},
        {Animation::ATK_WAVEFIST3, "punch"}, {Animation::ATK_OVERHEAD, "kick"},
        {Animation::ATK_KICK, "kick"},       {Animation::ATK_SHADOWKICK, "kick"},
        {Animation::BLOCK, "block"},         {Animation::CHARGE_BLAST, "blast"},
        {Animation::FIRE_BLAST, "blast"},    {Animation::CHARGE_BEAM, "blast"},
        {Animation::FIRE_BEAM, "blast"},     {Animation::CHARGE_WAVE, "blast"},
        {Animation::FIRE_WAVE, "blast"},     {Animation::KIAI, "blast"},
        {Animation::HURT, "hurt"},           {Animation::HURT2, "hurt"},
        {Animation::HURT3, "hurt"},          {Animation::GUTBLENDED, "hurt"},
        {Animation::LYING_DOWN, "down"},
    };
    // An animation missing from the table is drawn as "idle", so a newly added one works without
    // an entry here but shows the standing pose.
    const auto found = poses.find(animation);
    return found == poses.end() ? "idle" : found->second;
}

// The rfind from position 0 is a test for a prefix: it matches names that begin with "Atk_", not
// those that merely contain it. Controller passes the negated result to the animation's state.
bool PlaysOnce(const std::string& animation) {
    return animation.rfind("Atk_", 0) == 0 || animation == Animation::FIRE_BLAST || animation == Animation::KIAI ||
           animation == Animation::LYING_DOWN;
}

}  // namespace

const std::vector<BodyFrames::Frame>& BodyFrames::All() {
    static const std::vector<Frame> frames = [] {
        const std::map<std::string, int> keys = KeyFrames();
        // The animations without a key frame share one run above every key frame's run: nothing
        // reads their numbers, and each pose is drawn once.
        int highest = 0;
        for (const auto& [animation, key] : keys) highest = std::max(highest, key);
        const int shared = highest + FRAMES_PER_ANIMATION;
        std::vector<Frame> all;
        for (const std::string& animation : Animation::All()) {
            const auto key = keys.find(animation);
            // Counts back from the key frame so that it lands at index KEY_FRAME_INDEX. If that
            // index were 2 and the key frame 7, the run would start at 5 and its third frame would
            // carry number 7.
            const int first = key != keys.end() ? key->second - KEY_FRAME_INDEX : shared;
            for (int i = 0; i < FRAMES_PER_ANIMATION; ++i) all.push_back({animation, PoseOf(animation), first + i, i});
        }
        return all;
    }();
    return frames;
}

std::vector<std::string> BodyFrames::SpriteNames(const std::string& sheet, bool numbered) {
    std::set<std::string> names;
    // The set drops repeats, as animations with the same pose can give the same name: walking
    // forwards and backwards both yield "walk" with index 0 when unnumbered. The result is sorted
    // and free of duplicates.
    for (const Frame& frame : All()) names.insert(SpriteName(sheet, frame, numbered));
    return {names.begin(), names.end()};
}

std::string BodyFrames::SpriteName(const std::string& sheet, const Frame& frame, bool numbered) {
    return sheet + "_" + frame.pose + "_" + std::to_string(numbered ? frame.number : frame.index);
}

engine::AnimatorControllerPtr BodyFrames::Controller(const std::string& sheet, engine::Vec2 size, bool numbered) {
    // A controller never changes once made, so the bodies drawn from one sheet share one while any
    // of them is alive, rather than each keeping a copy of every frame's sprite.
    using Key = std::tuple<std::string, float, float, bool>;
    static std::mutex mutex;
    static std::map<Key, std::weak_ptr<const engine::AnimatorController>> made;
    const std::lock_guard lock(mutex);
    // The entry is a weak pointer, so the map keeps no controller alive. Once the last body using
    // it is gone, lock() gives null and the next call builds a new one into the same entry. Sizes
    // are part of the key and must match exactly to share.
    std::weak_ptr<const engine::AnimatorController>& shared = made[Key{sheet, size.x, size.y, numbered}];
    if (engine::AnimatorControllerPtr alive = shared.lock()) return alive;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = sheet;
    for (const std::string& animation : Animation::All()) {
        engine::AnimatorController::State state{animation, ANIMATION_SECONDS, !PlaysOnce(animation), {}};
        // All() lists each animation's frames by rising index, so they enter the state in playing
        // order.
        for (const Frame& frame : All()) {
            if (frame.animation == animation) {
                state.frames.push_back(engine::MakeSprite(SpriteName(sheet, frame, numbered), size));
            }
        }
        controller->states.push_back(std::move(state));
    }
    shared = controller;
    return controller;
}

namespace {

struct Layer {
    const char* name;
    std::string sheet;
    bool numbered;
};

// Layers take rising sorting orders from the given one, so later entries are drawn over earlier
// ones: starting at 10, skin gets 10, outfit 11 and hair 12. Callers should leave that much room
// between fighters.
void BuildLayers(engine::Scene& scene, engine::Object& fighter, const std::vector<Layer>& layers, int sortingOrder) {
    int order = sortingOrder;
    for (const Layer& layer : layers) {
        engine::Object* part = scene.CreateObject(layer.name, &fighter.transform());
        part->SetTag(Paperdoll::BODY_PART_TAG);
        auto* sprite = part->AddComponent<engine::SpriteRenderer>();
        sprite->sortingOrder = order++;
        // The skin is drawn in greys: the body tints its white with the fighter's skin colour.
        part->AddComponent<engine::Animator>()->controller =
            BodyFrames::Controller(layer.sheet, BodyFrames::SIZE, layer.numbered);
    }
    // Made for bare bodies too; it gets neither the body-part tag nor a renderer here.
    scene.CreateObject("Equipment", &fighter.transform());
}

}  // namespace

// The skin alone uses numbered sprites, so it is the layer that carries the key frame numbers.
// Outfit and hair go by index, which lets animations with the same pose share their drawings.
void BodyFrames::BuildBody(engine::Scene& scene, engine::Object& fighter, const std::string& outfitSheet,
                           int sortingOrder) {
    BuildLayers(scene, fighter,
                {{"Sprite", SKIN_SHEET, true}, {"Outfit", outfitSheet, false}, {"Hair", HAIR_SHEET, false}},
                sortingOrder);
}

void BodyFrames::BuildBareBody(engine::Scene& scene, engine::Object& fighter, int sortingOrder) {
    BuildLayers(scene, fighter, {{"Sprite", SKIN_SHEET, true}}, sortingOrder);
}

// Changes the art of an existing layer and adds an animator if it has none. It asks for unnumbered
// sprites, so it suits outfit and hair; used on the skin, it would lose the frame numbers.
void BodyFrames::DrawLayerWith(engine::Object& part, const std::string& artName) {
    auto* animator = part.GetComponent<engine::Animator>();
    if (!animator) animator = part.AddComponent<engine::Animator>();
    animator->controller = Controller(LayerSheet(artName), SIZE, false);
}
