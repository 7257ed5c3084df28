#pragma once
// Small components level designers put on scene objects to make them float, blink, scroll, pulse,
// repeat or animate a mask, and a frame-time readout. Each works only on its own object (or the
// one component it is given).
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

// Scrolls the texture of its own renderer's material: sideways smoothly, up in ticks. The renderer
// gets a copy of the material first, so other objects that share it stay still.
class AnimateMaterial : public engine::Component {
public:
    static constexpr const char* TEXTURE = "_MainTex";
    float xOffsetPerSecond = 0;
    float yOffsetPerTick = 0;
    float yOffsetTickTime = 0;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    double nextYOffsetTick = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;
};

// Plays a frame-by-frame animation on its sprite mask; without `loop` the last frame shows for
// its share of time, then the mask goes empty (and the object, with destroyOnFinish).
class AnimateSpriteMask : public engine::Component {
public:
    engine::Ref<engine::SpriteMask> mask;
    std::vector<engine::SpritePtr> sprites;
    int framesPerSecond = 12;
    bool loop = false;
    bool destroyOnFinish = false;
    int spriteIndex = 0;
    double nextFrameTime = 0;
    bool done = false;

    bool IsDone() const { return done; }
    void Start() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    void ShowFrame();
};

// Something the wind blows: its animator plays "Idle", "Blow_Left" or "Blow_Right" when told.
class Blowable : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;
    void Start() override;
    void Idle();
    void BlowLeft();
    void BlowRight();

private:
    void PlayState(const char* state);
};

// Blinks one component: on for secondsOn, off for secondsOff, while its object is active.
class ComponentOnOff : public engine::Component {
public:
    engine::Ref<engine::Component> component;
    float secondsOn = 1;
    float secondsOff = 1;
    void OnEnable() override;

private:
    engine::Routine DoFlash();
};

// Destroys its object once the state its animator plays when it starts has played through.
class DestroyAfterAnimation : public engine::Component {
public:
    void Start() override;
};

// The frame time, smoothed over real frames (so it keeps counting while the game clock stands).
class FramesPerSecond : public engine::Component {
public:
    engine::Ref<engine::Text> t;
    float deltaTime = 0;
    static std::string Format(float deltaTime);
    void Start() override;
    void Update() override;
};

// Floats up and down around the height it starts at; by default it leaves its parent first, so a
// parent that walks away does not carry it.
class ItemLevitate : public engine::Component {
public:
    bool unparent = true;
    float speed = 1;
    float maxDistance = 1.5f;
    float startY = 0;
    bool goingUp = false;
    void ResetBasePosition(float y) { startY = y; }
    void Start() override;
    void Update() override;
};

// Swings its local scale between minScale and maxScale, each swing at a random speed in the range;
// the first swing shrinks. Switched off, it puts back the scale it found.
class PulsateScale : public engine::Component {
public:
    engine::Vec3 maxScale{1, 1, 1};
    engine::Vec3 minScale{1, 1, 1};
    float speedFactorMax = 1;
    float speedFactorMin = 1;
    bool goingUp = false;
    double changeTime = 0;
    float currentSpeedFactor = 1;
    engine::Vec3 startScale{1, 1, 1};

    // Direction turned by angle, length blended linearly.
    static engine::Vec3 Slerp(engine::Vec3 from, engine::Vec3 to, float t);
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};

// Scenery that repeats to the right: once the player is within a width of it, a copy of its whole
// object (named exactly as it is) goes `repeatEveryXLoops` widths further on; once he is two widths
// past it, it removes itself.
class RepeatLocation : public engine::Component {
public:
    float levelWidth = 300;
    int repeatEveryXLoops = 1;
    bool spawned = false;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;
};

// Gives its animator's "Offset" a random value, so robots of one kind do not move in step.
class Robot : public engine::Component {
public:
    static constexpr const char* OFFSET_PARAMETER = "Offset";
    void Start() override;
};

// Drives a colour or number property of its renderer's own material from `_value`, which the
// object's animation animates.
class ShaderColorAnimator : public engine::Component {
public:
    std::string _shaderVariable;
    engine::Color _value;
    engine::MaterialPtr _material;
    void Start() override;
    void Update() override;
};

class ShaderFloatAnimator : public engine::Component {
public:
    std::string _shaderVariable;
    float _value = 0;
    engine::MaterialPtr _material;
    void Start() override;
    void Update() override;
};
