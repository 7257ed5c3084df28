/*
 * Moves and animates the backdrop creatures and props. OnEnable or Start fetches the components
 * and usually starts a routine that times the phases with waits, while Update makes the per-frame
 * moves and, for several of them, tests the player's distance in x. Routine and Update meet in
 * plain fields such as a speed, a speed range or a state, so a change to one side must keep the
 * other in step. Random choices come from one shared stream that is seeded again through
 * SceneStatics. CopyTo hands a copied object its component with the placed settings, and the copy
 * then finds its own references.
 */
#include "world/Creatures.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"

namespace {

using engine::Vec3;

constexpr std::uint64_t CREATURE_SEED = 0xC4EA7u;

// Built on first use, so a call made while other globals are still being initialised finds it
// ready.
engine::RandomStream& Stream() {
    static engine::RandomStream stream{CREATURE_SEED};
    return stream;
}

// Nothing reads this value: its initialiser is there to register the reseeding before the program
// starts running scenes.
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] { Stream().Seed(CREATURE_SEED); });

// The creatures' draws: a float in [a, b], an integer in [a, b), a percentage chance.
struct Random {
    // These helpers take from one sequence, so adding, dropping or reordering a draw in one
    // creature shifts the later draws of the others.
    static float Range(float a, float b) { return Stream().Range(a, b); }
    static int Range(int a, int b) { return Stream().Range(a, b); }
    // Takes one draw from 0 to 100 and succeeds at or under the percentage: with 60, a draw of 45
    // succeeds and 72 fails.
    static bool Chance(float percent) { return Stream().Range(0.0f, 100.0f) <= percent; }
};

// The facing scales are set whole, so they replace whatever size the object was placed with, not
// just the sign of x.
constexpr Vec3 FACE_NEGATIVE{-1, 1, 1};
constexpr Vec3 FACE_POSITIVE{1, 1, 1};

// Plays the state from its start (an animator the scene did not give does nothing).
void PlayFromStart(const engine::Ref<engine::Animator>& anim, std::string_view state) {
    if (engine::Animator* a = anim.get()) a->Play(state, 0);
}

// The player's world x, when there is a player.
bool PlayerX(float& x) {
    if (!Player::instance) return false;
    x = Player::instance->transform().position().x;
    return true;
}

bool PlayerWithinX(const engine::Component& c, float distance) {
    float p = 0;
    return PlayerX(p) && std::fabs(p - c.transform().position().x) < distance;
}

void SetX(engine::Transform& t, float x) {
    const Vec3 at = t.position();
    t.SetPosition({x, at.y, at.z});
}

void SetY(engine::Transform& t, float y) {
    const Vec3 at = t.position();
    t.SetPosition({at.x, y, at.z});
}

float Dt() { return engine::Time::deltaTime(); }

}  // namespace

// Hands out the same stream the creatures draw from, so seeding or drawing through it changes what
// they do next.
engine::RandomStream& CreatureRandom() { return Stream(); }

// ===== Alligator ====================================================================================

void Alligator::Start() {
    anim = GetComponent<engine::Animator>();
    PlayFromStart(anim, "Idle");
}

void Alligator::OnEnable() { acted = false; }

void Alligator::Update() {
    if (acted || !PlayerWithinX(*this, TRIGGER_DISTANCE)) return;
    // Set before the animation starts, so later frames return early and do not restart "Rise" from
    // its first picture.
    acted = true;
    PlayFromStart(anim, "Rise");
}

// Only the bare component goes over: the trigger flag starts at its default and the animator is
// fetched by the copy's own Start. The same holds for the other creatures here that have no placed
// settings.
engine::Component* Alligator::CopyTo(engine::Object& target) const { return target.AddComponent<Alligator>(); }

// ===== Bat ==========================================================================================

void Bat::OnEnable() {
    // Every bat keeps the height it was placed at, and goes back to it on each enabling.
    if (!hasStartY) {
        // Taken on the first enabling only. After a drop the current height is lower, and taking
        // it again would let the bat sink a little further on each enabling.
        startY = transform().position().y;
        hasStartY = true;
    }
    SetY(transform(), startY);
    flying = false;
    // A whole number from 0 to 99, drawn anew on each enabling, so neighbouring bats let go at
    // different moments. As the distance test is strict, a bat that draws 0 stays hanging.
    dropTriggerDistance = static_cast<float>(Random::Range(0, 100));
    anim = GetComponent<engine::Animator>();
    PlayFromStart(anim, "Bat_Idle");
}

void Bat::Update() {
    if (flying || !PlayerWithinX(*this, dropTriggerDistance)) return;
    // Keeps later frames from starting a second DropAndFly, which would add its own movement to
    // the first.
    flying = true;
    StartRoutine(DropAndFly());
}

bool Bat::IsOffScreenLeft() const {
    const float x = transform().position().x;
    if (engine::Camera* camera = engine::Camera::main()) {
        // Viewport x 0 is the left edge of the view; the margin beyond it lets the whole picture
        // leave before the bat is removed.
        const float left = camera->ViewportToWorldPoint({0, 0.5f, 0}).x;
        return x < left - OFF_SCREEN_MARGIN;
    }
    // Without a camera the player stands in for the view. With neither, the answer is false and
    // the bat flies on.
    float p = 0;
    return PlayerX(p) && x < p - NO_CAMERA_DISTANCE;
}

engine::Routine Bat::DropAndFly() {
    // One factor sets both depth and speed, so the drop takes about a third of a second whatever
    // is drawn: a factor of 2 gives 12 units at 36 units per second.
    const float r = Random::Range(1.0f, 3.0f);
    PlayFromStart(anim, "Bat_Drop");
    const float targetY = transform().position().y - 6 * r;
    while (isActiveAndEnabled() && transform().position().y > targetY) {
        transform().Translate({0, -18 * r * Dt(), 0});
        co_await engine::NextFrame();
    }
    PlayFromStart(anim, "Bat_Fly");
    while (isActiveAndEnabled()) {
        transform().Translate({-14 * Dt(), 0, 0});
        if (IsOffScreenLeft()) {
            // The object is given up here, so the routine ends at once and does not touch the
            // transform again.
            scene().Destroy(&object());
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Component* Bat::CopyTo(engine::Object& target) const { return target.AddComponent<Bat>(); }

// ===== Bird =========================================================================================

void Bird::Start() {
    // Taken once. If there is no player at this point the reference stays empty and Update does
    // not start a flight.
    player = Player::instance;
    anim = object().GetComponentInChildren<engine::Animator>();
    // One of four equally likely values, so about a quarter of the birds stay put however near the
    // player comes.
    isBrave = Random::Range(0, 4) == 3;
    StartRoutine(RandomiseDirection());
}

// Also runs on during a flight, since it does not look at isFleeing: a fleeing bird can change
// course and speed every 0.8 to 3.5 seconds. Scale and isFacingLeft are set together so that the
// picture matches the way Update moves it.
engine::Routine Bird::RandomiseDirection() {
    while (isActiveAndEnabled()) {
        isFacingLeft = Random::Range(0, 2) == 1;
        transform().SetLocalScale(isFacingLeft ? FACE_NEGATIVE : FACE_POSITIVE);
        speed = Random::Range(20.0f, 40.0f);
        co_await engine::Seconds(Random::Range(0.8f, 3.5f));
    }
}

void Bird::Update() {
    // The flight starts once: replaying "Fly" every frame would hold it on its first picture.
    if (!isFleeing && !isBrave && player && std::fabs(player->transform().position().x - transform().position().x) <
                                               TRIGGER_DISTANCE) {
        isFleeing = true;
        PlayFromStart(anim, "Fly");
        engine::Log::Info("Bird: " + object().name() + " flies off");
    }
    // The climb is a share of the forward speed: at 20 units per second the bird rises 7 per
    // second, so the angle stays the same at every speed.
    if (isFleeing) transform().Translate({(isFacingLeft ? -speed : speed) * Dt(), CLIMB * speed * Dt(), 0});
}

engine::Component* Bird::CopyTo(engine::Object& target) const { return target.AddComponent<Bird>(); }

// ===== Butterfly ====================================================================================

void Butterfly::OnEnable() {
    // The placed values must be saved before DoFlutter runs, because it overwrites the public
    // fields with scaled ones.
    if (!placedTaken_) {
        placedTaken_ = true;
        placedVariance_ = heightVariance;
        placedHorizontal_ = horizontalSpeed;
        placedVertical_ = verticalSpeed;
    }
    StartRoutine(DoFlutter());
}

// Scales the speeds, then swings between the two edges of the band, starting downwards. With a
// middle of 140 and a variance of 5 it turns at 135 and 145, passing an edge by at most one
// frame's movement. The sideways drift is left to Update.
engine::Routine Butterfly::DoFlutter() {
    SetY(transform(), Random::Range(MIN_START_Y, MAX_START_Y));
    if (randomisationRange.x != 0 || randomisationRange.y != 0) {
        // One factor on the placed values, so enabling again does not compound it.
        const float s = Random::Range(randomisationRange.x, randomisationRange.y);
        heightVariance = placedVariance_ * s;
        horizontalSpeed = placedHorizontal_ * s;
        verticalSpeed = placedVertical_ * s;
        // The factor serves as the delay in seconds too, so butterflies with different factors
        // begin to flutter at different times.
        co_await engine::Seconds(s);
    }
    const float middle = transform().position().y;
    const float bottom = middle - heightVariance;
    const float top = middle + heightVariance;
    bool goingDown = true;
    while (isActiveAndEnabled()) {
        if (goingDown) {
            transform().Translate({0, -verticalSpeed * Dt(), 0});
            if (transform().position().y <= bottom) goingDown = false;
        } else {
            transform().Translate({0, verticalSpeed * Dt(), 0});
            if (transform().position().y >= top) goingDown = true;
        }
        co_await engine::NextFrame();
    }
}

void Butterfly::Update() { transform().Translate({-horizontalSpeed * Dt(), 0, 0}); }

engine::Component* Butterfly::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<Butterfly>();
    // A butterfly that has been enabled may hold scaled values. Passing on the placed ones keeps
    // the copy from scaling them a second time.
    copy->heightVariance = placedTaken_ ? placedVariance_ : heightVariance;
    copy->horizontalSpeed = placedTaken_ ? placedHorizontal_ : horizontalSpeed;
    copy->verticalSpeed = placedTaken_ ? placedVertical_ : verticalSpeed;
    copy->randomisationRange = randomisationRange;
    return copy;
}

// ===== Can_Rolling ==================================================================================

void Can_Rolling::Start() {
    rigidbody = GetComponent<engine::Collider2D>();
    anim = GetComponent<engine::Animator>();
}

void Can_Rolling::OnEnable() { StartRoutine(RollyStuff()); }

engine::Routine Can_Rolling::RollyStuff() {
    // The body is fetched in Start, not in OnEnable, so the first push waits a frame to give Start
    // its turn.
    co_await engine::NextFrame();
    while (isActiveAndEnabled()) {
        // Both ends of the range are negative, so the push is to the left; between pushes the
        // can's movement is left to the physics body.
        if (rigidbody) rigidbody->AddForce({Random::Range(-400.0f, -100.0f), 0}, engine::Collider2D::ForceMode::FORCE);
        co_await engine::Seconds(Random::Range(0.5f, 6.0f));
    }
}

void Can_Rolling::FixedUpdate() {
    // Uses the size of the velocity, not its direction: at 12 units per second the animation runs
    // at double speed, and a can at rest holds its picture still.
    if (rigidbody && anim) anim->speed = rigidbody->velocity().Magnitude() * ANIMATION_SPEED_PER_UNIT;
}

engine::Component* Can_Rolling::CopyTo(engine::Object& target) const {
    // The engine leaves colliders off a copy; the can cannot roll without its body.
    const auto* box = GetComponent<engine::BoxCollider2D>();
    // Only a box body is carried over, and a target that already has a collider keeps its own. The
    // body goes on before the can component, whose Start looks for it.
    if (box && !target.GetComponent<engine::Collider2D>()) {
        auto* body = target.AddComponent<engine::BoxCollider2D>();
        body->size = box->size;
        body->offset = box->offset;
        body->isTrigger = box->isTrigger;
        body->bodyType = box->bodyType;
        body->gravityScale = box->gravityScale;
        body->linearDrag = box->linearDrag;
        body->angularDrag = box->angularDrag;
        body->mass = box->mass;
        body->SetEnabled(box->enabled());
    }
    return target.AddComponent<Can_Rolling>();
}

// ===== Cardboard ====================================================================================

void Cardboard::Start() {
    // The shadow is optional: without the child both shadow references stay empty, and the code
    // that uses them skips it.
    if (engine::Transform* shadow = transform().Find(SHADOW_NAME)) {
        shadowAnim = shadow->object().GetComponent<engine::Animator>();
        shadowSprite = shadow->object().GetComponent<engine::SpriteRenderer>();
    }
    anim = GetComponent<engine::Animator>();
    sprite = GetComponent<engine::SpriteRenderer>();
}

void Cardboard::Update() {
    // Draws a new speed every frame within the range the routine has set, which makes the slide
    // uneven. A range of 0 to 0 keeps it at rest.
    transform().Translate({Random::Range(xSpeedRange.x, xSpeedRange.y) * Dt(), 0, 0});
    // Repeated each frame so the shadow stays one step behind even if the cardboard's own order
    // changes.
    if (shadowSprite && sprite) shadowSprite->sortingOrder = sprite->sortingOrder - 1;
}

void Cardboard::OnEnable() { StartRoutine(CardboardyStuff()); }

void Cardboard::PlayBoth(std::string_view body, std::string_view shadow) {
    PlayFromStart(anim, body);
    PlayFromStart(shadowAnim, shadow);
}

// Loops through rest and one of two moves, steering Update through xSpeedRange. The opening delay
// of up to 1.5 seconds puts pieces enabled together out of step.
engine::Routine Cardboard::CardboardyStuff() {
    co_await engine::Seconds(Random::Range(0.0f, 1.5f));
    while (isActiveAndEnabled()) {
        xSpeedRange = {0, 0};
        PlayBoth("Cardboard_Idle", "Cardboard_Shadow_Idle");
        co_await engine::Seconds(Random::Range(1.5f, 3.0f));
        // About six times in ten the piece merely slides, still in its idle picture. Otherwise it
        // flaps while creeping at 1 to 4 units per second, then flies at 8 to 18.
        if (Random::Chance(60)) {
            xSpeedRange = {-8, -3};
            co_await engine::Seconds(Random::Range(2.0f, 4.3f));
        } else {
            xSpeedRange = {-4, -1};
            PlayBoth("Cardboard_Flap", "Cardboard_Shadow_Flap");
            co_await engine::Seconds(Random::Range(0.6f, 1.2f));
            xSpeedRange = {-18, -8};
            PlayBoth("Cardboard_Fly", "Cardboard_Shadow_Fly");
            co_await engine::Seconds(Random::Range(1.5f, 3.0f));
        }
    }
}

engine::Component* Cardboard::CopyTo(engine::Object& target) const { return target.AddComponent<Cardboard>(); }

// ===== Crabbo =======================================================================================

void Crabbo::Start() {
    state = State::NONE;
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    // The placed position is the hiding place, and the patrol is measured from it: placed at 100,
    // the crab patrols around 130.
    hideX = transform().position().x;
    patrolBaseX = hideX + PATROL_OFFSET;
}

void Crabbo::Update() {
    float p = 0;
    const bool seen = PlayerX(p);
    const float x = transform().position().x;
    // Only a change of state starts or stops a routine, so each runs once per phase. The two lines
    // lie apart on purpose of the test: at x 100 the crab hides with the player below 128 and
    // comes out with him above 156, and in between it keeps its state. Both lines move with the
    // crab.
    switch (state) {
    case State::NONE:
        state = State::PATROLLING;
        StartPatrol();
        break;
    case State::PATROLLING:
        if (seen && p < x + HIDE_LINE) {
            state = State::HIDING;
            // Patrol and Hide move the same transform, so the running one is stopped before the
            // other starts; together they would pull the crab both ways.
            StopRoutine(patrol_);
            StartHide();
        }
        break;
    case State::HIDING:
        if (seen && p > x + COME_OUT_LINE) {
            state = State::PATROLLING;
            StopRoutine(hide_);
            StartPatrol();
        }
        break;
    }
}

void Crabbo::StartPatrol() { patrol_ = StartRoutine(Patrol()); }
void Crabbo::StartHide() { hide_ = StartRoutine(Hide()); }

void Crabbo::StopBoth() {
    StopRoutine(patrol_);
    StopRoutine(hide_);
}

void Crabbo::Show(const engine::SpritePtr& picture) {
    if (spriteRenderer) spriteRenderer->sprite = picture;
}

// Moves the full distance at once, then shows the step picture for 40% of the time and the still
// one for 60%: at factor 1 that is 0.12 and 0.18 seconds.
engine::Routine Crabbo::TakeStep(Vec3 direction, float speedFactor) {
    Show(stepSprite);
    transform().Translate(direction);
    co_await engine::Seconds(TIME_BETWEEN_STEPS * speedFactor * 0.4f);
    Show(stillSprite);
    co_await engine::Seconds(TIME_BETWEEN_STEPS * speedFactor * 0.6f);
}

// First walks out to the patrol base, which also serves for coming back from hiding, then goes
// between 5 left and 5 right of it with a 3 second pause at each end. Placed at 100, it takes 30
// steps, about 9 seconds, to reach 130, then walks between 125 and 135.
engine::Routine Crabbo::Patrol() {
    while (transform().position().x < patrolBaseX) co_await TakeStep({1, 0, 0}, 1);
    while (isActiveAndEnabled()) {
        while (transform().position().x < patrolBaseX + 5) co_await TakeStep({1, 0, 0}, 1);
        co_await engine::Seconds(3);
        while (transform().position().x > patrolBaseX - 5) co_await TakeStep({-1, 0, 0}, 1);
        co_await engine::Seconds(3);
    }
}

// Steps of 3 at half the time make this six times as fast as the patrol. Position is checked
// between steps, so it can end just under 3 past the hiding place: from 135 to 100 takes 12 steps
// and ends at 99.
engine::Routine Crabbo::Hide() {
    while (transform().position().x > hideX) co_await TakeStep({-3, 0, 0}, 0.5f);
}

// Puts the crab back at its hiding place with state NONE, so the first Update after the next
// enabling starts a new patrol.
void Crabbo::OnDisable() {
    StopBoth();
    SetX(transform(), hideX);
    state = State::NONE;
}

engine::Component* Crabbo::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<Crabbo>();
    copy->stillSprite = stillSprite;
    copy->stepSprite = stepSprite;
    return copy;
}

// ===== FriendlyFish =================================================================================

void FriendlyFish::OnEnable() { StartRoutine(BeFriendly()); }

// A hop is two moves, up and then down, for 2 units in x and none in height. The turning points
// are checked between hops, so they can be passed by less than 2: from 0 with maxX 5 the fish
// lands on 2, 4 and 6, then turns.
engine::Routine FriendlyFish::BeFriendly() {
    while (isActiveAndEnabled()) {
        bool hopped = false;
        transform().SetLocalScale(FACE_NEGATIVE);
        while (transform().position().x < maxX) {
            transform().Translate({1, 1, 0});
            co_await engine::Seconds(timeBetweenSteps);
            transform().Translate({1, -1, 0});
            co_await engine::Seconds(timeBetweenSteps);
            hopped = true;
        }
        transform().SetLocalScale(FACE_POSITIVE);
        while (transform().position().x > minX) {
            transform().Translate({-1, 1, 0});
            co_await engine::Seconds(timeBetweenSteps);
            transform().Translate({-1, -1, 0});
            co_await engine::Seconds(timeBetweenSteps);
            hopped = true;
        }
        // Turning points that leave no room for a hop would turn it round forever in one frame.
        if (!hopped) co_await engine::NextFrame();
    }
}

engine::Component* FriendlyFish::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<FriendlyFish>();
    copy->timeBetweenSteps = timeBetweenSteps;
    copy->minX = minX;
    copy->maxX = maxX;
    return copy;
}

// ===== Gecko ========================================================================================

void Gecko::OnEnable() {
    anim = GetComponent<engine::Animator>();
    PlayFromStart(anim, "Gecko_Idle");
    StartRoutine(DoStuff());
}

engine::Routine Gecko::DoStuff() {
    while (isActiveAndEnabled()) {
        if (PlayerWithinX(*this, TRIGGER_DISTANCE)) {
            PlayFromStart(anim, "Gecko_Hide");
            // Ending the routine leaves the hiding animation in place; nothing checks the player
            // again until the next enabling.
            co_return;
        }
        co_await engine::Seconds(CHECK_EVERY);
    }
}

engine::Component* Gecko::CopyTo(engine::Object& target) const { return target.AddComponent<Gecko>(); }

// ===== Raccoon ======================================================================================

void Raccoon::OnEnable() { StartRoutine(DoRaccoonBehaviour()); }

engine::Routine Raccoon::DoRaccoonBehaviour() {
    anim = GetComponent<engine::Animator>();
    while (isActiveAndEnabled()) {
        // Four bands of 25 give each action the same chance. The chosen one is awaited to its end,
        // so two actions do not overlap, though the same one may come twice running.
        const int pick = Random::Range(0, 100);
        if (pick < 25) {
            co_await DoIdle();
        } else if (pick < 50) {
            co_await DoWalk();
        } else if (pick < 75) {
            co_await DoSniff();
        } else {
            co_await DoBigSniff();
        }
    }
}

engine::Routine Raccoon::DoIdle() {
    PlayFromStart(anim, "Raccoon_Idle");
    transform().SetLocalScale(FACE_NEGATIVE);
    co_await engine::Seconds(Random::Range(1.1f, 2.5f));
    transform().SetLocalScale(FACE_POSITIVE);
    co_await engine::Seconds(Random::Range(1.1f, 2.5f));
}

engine::Routine Raccoon::DoWalk() {
    PlayFromStart(anim, "Raccoon_Walk");
    transform().SetLocalScale(Random::Chance(50) ? FACE_NEGATIVE : FACE_POSITIVE);
    const double until = engine::Time::time() + Random::Range(0.8f, 3.0f);
    while (engine::Time::time() < until) {
        // The scale set above doubles as the direction: x is 1 or -1, so the raccoon walks the way
        // it faces at 12 units per second, about 10 to 36 units in one walk.
        transform().Translate({WALK_SPEED * transform().localScale().x * Dt(), 0, 0});
        co_await engine::NextFrame();
    }
}

engine::Routine Raccoon::DoSniff() {
    PlayFromStart(anim, "Raccoon_Sniff");
    co_await engine::Seconds(Random::Range(1.0f, 3.0f));
}

engine::Routine Raccoon::DoBigSniff() {
    PlayFromStart(anim, "Raccoon_BigSniff");
    co_await engine::Seconds(Random::Range(1.0f, 2.0f));
}

engine::Component* Raccoon::CopyTo(engine::Object& target) const { return target.AddComponent<Raccoon>(); }

// ===== Rat ==========================================================================================

void Rat::OnEnable() {
    anim = GetComponent<engine::Animator>();
    StartRoutine(RatStuff());
}

void Rat::Update() {
    if (xSpeed != 0) transform().Translate({xSpeed * Dt(), 0, 0});
}

// Alternates standing and walking through xSpeed, which Update reads to move the rat and Blinking
// reads to know when to stop.
engine::Routine Rat::RatStuff() {
    while (isActiveAndEnabled()) {
        co_await Idle();
        xSpeed = Random::Chance(50) ? WALK_SPEED : -WALK_SPEED;
        PlayFromStart(anim, "Rat_Walk");
        // The art faces left: walking right takes the mirrored scale.
        transform().SetLocalScale(xSpeed > 0 ? LEFT : RIGHT);
        co_await engine::Seconds(Random::Range(1.0f, 2.5f));
    }
}

engine::Routine Rat::Idle() {
    // Must come before Blinking starts: with a speed still set, its loop would end at once and
    // play the walk.
    xSpeed = 0;
    // Started, not awaited, so the blinking runs alongside the one to three looks about below.
    StartRoutine(Blinking());
    const int turns = Random::Range(1, 4);
    for (int i = 0; i < turns; ++i) {
        transform().SetLocalScale(Random::Chance(50) ? LEFT : RIGHT);
        co_await engine::Seconds(Random::Range(1.0f, 2.0f));
    }
}

engine::Routine Rat::Blinking() {
    while (xSpeed == 0) {
        PlayFromStart(anim, "Rat_Idle");
        co_await engine::Seconds(Random::Range(0.5f, 1.2f));
        PlayFromStart(anim, "Rat_Blink");
        co_await engine::Seconds(Random::Range(0.05f, 0.25f));
    }
    // The speed is checked only between blinks, so a walk may have begun in the meantime; this
    // puts the walking animation back.
    PlayFromStart(anim, "Rat_Walk");
}

engine::Component* Rat::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<Rat>();
    copy->xSpeed = xSpeed;
    return copy;
}

// ===== RandomiseLocation ============================================================================

void RandomiseLocation::Start() {
    repeatDistance = Random::Range(repeatDistanceMin, repeatDistanceMax);
    sprite = object().GetComponentInChildren<engine::SpriteRenderer>();
    player = Player::instance;
    UpdateSortLayer();
}

void RandomiseLocation::UpdateSortLayer() {
    if (!sprite) return;
    const float y = transform().position().y;
    // The bottom height is tested first and wins if both are within the tolerance. At any other
    // height the sprite keeps the order it has.
    if (std::fabs(y - bottomY) <= LAYER_TOLERANCE) {
        sprite->sortingOrder = bottomSortOrder;
    } else if (std::fabs(y - topY) <= LAYER_TOLERANCE) {
        sprite->sortingOrder = topSortOrder;
    }
}

void RandomiseLocation::Update() {
    if (!player) return;
    const float d = player->transform().position().x - transform().position().x;
    if (d < 0) return;
    // With a repeat distance of 80 and the prop at 1000, the copy is made when the player reaches
    // 1080 and the prop goes at 1580. Copying comes first, so a player who jumps past both points
    // in one frame still leaves a successor.
    if (d >= repeatDistance && !givenBirth) MakeNewBoy();
    if (d >= repeatDistance + REMOVE_AFTER) scene().Destroy(&object());
}

void RandomiseLocation::MakeNewBoy() {
    const float ahead = player->transform().position().x + Random::Range(MIN_AHEAD, MAX_AHEAD);
    // Picks one of the two exact heights that UpdateSortLayer recognises, so the prop's drawing
    // order can follow from its position.
    const float y = Random::Chance(50) ? topY : bottomY;
    engine::Object* copy = scene().Instantiate(object(), transform().parent());
    copy->transform().SetPosition({ahead, y, transform().position().z});
    copy->transform().SetRotation(0);
    // Limits each prop to one successor; without it a copy would be made every frame until the
    // prop is removed.
    givenBirth = true;
}

engine::Component* RandomiseLocation::CopyTo(engine::Object& target) const {
    // The copy's givenBirth stays false and its repeat distance is drawn in its own Start, which
    // lets the chain of props continue at varying intervals.
    auto* copy = target.AddComponent<RandomiseLocation>();
    copy->repeatDistanceMin = repeatDistanceMin;
    copy->repeatDistanceMax = repeatDistanceMax;
    copy->topY = topY;
    copy->bottomY = bottomY;
    copy->topSortOrder = topSortOrder;
    copy->bottomSortOrder = bottomSortOrder;
    return copy;
}
