#pragma once
// The small creatures and props that live in the stages' backdrops. Each drives only its own object
// (position, scale, sprite, animator or body), from the engine's callbacks and its own routines;
// none saves anything or touches the fight. Positions are world units, speeds units per second of
// game time, waits game time. Facing is the object's local scale, (-1, 1, 1) or (1, 1, 1).
#include <string_view>

#include "engine/Animator.h"
#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

class Player;

// The creatures' own draws, apart from the game's sequence, so that the backdrop never changes a
// fight's draws. It starts from the same seed in every scene; tests may seed it.
engine::RandomStream& CreatureRandom();

// Rises from the water once per enabling, when the player comes within 70 in x.
class Alligator : public engine::Component {
public:
    static constexpr float TRIGGER_DISTANCE = 70;
    engine::Ref<engine::Animator> anim;
    bool acted = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;
};

// Hangs from the ceiling until the player comes within its drawn distance, then drops and flies
// left until it is off screen, where it goes. Each bat hangs at the height it was placed at.
class Bat : public engine::Component {
public:
    // How far left of the camera's view (or of the player, with no camera) a bat goes.
    static constexpr float OFF_SCREEN_MARGIN = 20;
    static constexpr float NO_CAMERA_DISTANCE = 300;
    engine::Ref<engine::Animator> anim;
    bool flying = false;
    float dropTriggerDistance = 0;
    float startY = 0;
    bool hasStartY = false;

    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DropAndFly();
    bool IsOffScreenLeft() const;
};

// Sits and turns about at random; unless it drew brave, it flies off once the player is within
// 15 in x, climbing as it goes.
class Bird : public engine::Component {
public:
    static constexpr float TRIGGER_DISTANCE = 15;
    static constexpr float CLIMB = 0.35f;
    engine::Ref<Player> player;
    engine::Ref<engine::Animator> anim;
    bool isBrave = false;
    bool isFleeing = false;
    bool isFacingLeft = false;
    float speed = 0;

    void Start() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine RandomiseDirection();
};

// Flutters up and down in a band around a random height while it drifts left. A non-zero
// randomisation range scales the placed variance and speeds by one factor drawn at each enabling.
class Butterfly : public engine::Component {
public:
    static constexpr float MIN_START_Y = 105;
    static constexpr float MAX_START_Y = 173;
    float heightVariance = 1;
    float horizontalSpeed = 8;
    float verticalSpeed = 8;
    engine::Vec2 randomisationRange{0, 0};

    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DoFlutter();
    // The values as placed, which every enabling's factor scales afresh.
    bool placedTaken_ = false;
    float placedVariance_ = 1;
    float placedHorizontal_ = 8;
    float placedVertical_ = 8;
};

// A can the wind pushes left now and then; its roll animation runs at its speed.
class Can_Rolling : public engine::Component {
public:
    static constexpr float ANIMATION_SPEED_PER_UNIT = 1.0f / 6;
    engine::Ref<engine::Collider2D> rigidbody;
    engine::Ref<engine::Animator> anim;

    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    // The copy carries the can's body too, so a copied level's can still rolls.
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine RollyStuff();
};

// A piece of cardboard that rests, slides, flaps and blows left, with its shadow (the child named
// "Shadow") doing the same just behind it.
class Cardboard : public engine::Component {
public:
    static constexpr const char* SHADOW_NAME = "Shadow";
    engine::Vec2 xSpeedRange{0, 0};
    engine::Ref<engine::Animator> shadowAnim;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SpriteRenderer> shadowSprite;
    engine::Ref<engine::SpriteRenderer> sprite;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine CardboardyStuff();
    void PlayBoth(std::string_view body, std::string_view shadow);
};

// A crab that patrols 30 to the right of its hiding place and scuttles back when the player is
// left of its x + 28; it comes out again once the player is more than 56 to its right.
class Crabbo : public engine::Component {
public:
    enum class State { NONE = 0, HIDING = 1, PATROLLING = 2 };
    static constexpr float TIME_BETWEEN_STEPS = 0.3f;
    static constexpr float PATROL_OFFSET = 30;
    static constexpr float HIDE_LINE = 28;
    static constexpr float COME_OUT_LINE = 56;
    engine::SpritePtr stillSprite;
    engine::SpritePtr stepSprite;
    State state = State::NONE;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    float hideX = 0;
    float patrolBaseX = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine TakeStep(engine::Vec3 direction, float speedFactor);
    engine::Routine Patrol();
    engine::Routine Hide();
    void StartPatrol();
    void StartHide();
    void StopBoth();
    void Show(const engine::SpritePtr& picture);
    engine::RoutineHandle patrol_;
    engine::RoutineHandle hide_;
};

// A fish that hops along the water in a zigzag between minX and maxX.
class FriendlyFish : public engine::Component {
public:
    float timeBetweenSteps = 0.5f;
    float minX = 0;
    float maxX = 0;

    void OnEnable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine BeFriendly();
};

// Shows itself when enabled and hides for good once the player comes within 60 in x.
class Gecko : public engine::Component {
public:
    static constexpr float TRIGGER_DISTANCE = 60;
    static constexpr float CHECK_EVERY = 0.5f;
    engine::Ref<engine::Animator> anim;

    void OnEnable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DoStuff();
};

// Idles, walks, sniffs and sniffs hard, one random action after another.
class Raccoon : public engine::Component {
public:
    static constexpr float WALK_SPEED = 12;
    engine::Ref<engine::Animator> anim;

    void OnEnable() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine DoRaccoonBehaviour();
    engine::Routine DoIdle();
    engine::Routine DoWalk();
    engine::Routine DoSniff();
    engine::Routine DoBigSniff();
};

// Looks about and blinks, then walks a little one way or the other, over and over.
class Rat : public engine::Component {
public:
    static constexpr float WALK_SPEED = 14;
    static constexpr engine::Vec3 LEFT{-1, 1, 1};
    static constexpr engine::Vec3 RIGHT{1, 1, 1};
    float xSpeed = 0;
    engine::Ref<engine::Animator> anim;

    void OnEnable() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    engine::Routine RatStuff();
    engine::Routine Idle();
    engine::Routine Blinking();
};

// A prop that keeps turning up ahead of the walking player: once he is repeatDistance past it, a
// copy of its whole object goes 135 to 250 ahead of him at one of two heights; once he is 500
// further on, it goes. The copy sits beside it, under the same parent, so it goes with the level.
class RandomiseLocation : public engine::Component {
public:
    static constexpr float LAYER_TOLERANCE = 0.5f;
    static constexpr float REMOVE_AFTER = 500;
    static constexpr float MIN_AHEAD = 135;
    static constexpr float MAX_AHEAD = 250;
    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<Player> player;
    float repeatDistanceMin = 70;
    float repeatDistanceMax = 100;
    float topY = 0;
    float bottomY = 0;
    int topSortOrder = 0;
    int bottomSortOrder = 0;
    bool givenBirth = false;
    float repeatDistance = 0;

    void Start() override;
    void Update() override;
    Component* CopyTo(engine::Object& target) const override;

private:
    void UpdateSortLayer();
    void MakeNewBoy();
};
