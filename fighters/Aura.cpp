/*
 * Keeps the aura on its source and switches between a standard and a super-dash look. Update
 * compares the fighter's movement with whichever look is active, so BeginDash and EndDash each run
 * once per change, without a separate flag.
 */
#include "fighters/Aura.h"

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "shell/Game.h"

namespace {

// Exists only for its initialiser, which registers the clearing of both static events' listeners.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    Aura::onAuraEnabled.Clear();
    Aura::onAuraDisabled.Clear();
});

// Does nothing for a missing look, too few children or a child without a sprite; index 1 needs at
// least two children.
void ColourChild(const engine::Ref<engine::Object>& look, int index, engine::Color colour) {
    if (!look || look->transform().childCount() <= index) return;
    if (auto* sprite = look->transform().GetChild(index)->object().GetComponent<engine::SpriteRenderer>()) {
        sprite->color = colour;
    }
}

void ShakeScreen() {
    if (Game* game = Game::instance) game->Screenshake(Aura::DASH_SHAKE_DURATION, Aura::DASH_SHAKE_MAGNITUDE);
}

}  // namespace

// Without a source the aura stays where it was, in its current look.
void Aura::Update() {
    if (!source) return;
    transform().SetPosition(source->transform().position());
    if (IsSuperDashing()) {
        // An aura needs both looks to switch between them.
        if (standard && superDash && standard->activeSelf()) BeginDash();
        // Put back after the aura has moved, so the mask stays where the dash began.
        if (currentTrailMask) currentTrailMask->transform().SetPosition(trailMaskFixedPosition);
    } else {
        if (standard && superDash && superDash->activeSelf()) EndDash();
        // Separate from EndDash, so the mask goes even when a look is missing.
        if (currentTrailMask) {
            scene().Destroy(currentTrailMask.get());
            currentTrailMask.Reset();
        }
    }
}

// Reads source unchecked; Update has tested it. Movement and animation must both match.
bool Aura::IsSuperDashing() const {
    const Character::Move move = source->movement;
    // The movement state's super-dash animation.
    return (move == Character::Move::SUPER_FAST || move == Character::Move::BACK_SUPER_FAST) &&
           source->intendedAnimation == Animation::FLY_SUPER_FAST;
}

// The drawn sprite's x scale decides first; a scale of 0 counts as left.
bool Aura::IsSourceFacingRight() const {
    return source->Sprite ? source->Sprite->transform().localScale().x > 0 : source->IsFacingRight();
}

void Aura::BeginDash() {
    ShakeScreen();
    standard->SetActive(false);
    superDash->SetActive(true);
    const bool facingRight = IsSourceFacingRight();
    engine::Transform& look = superDash->transform();
    // The offset is relative, so it is applied only on a change of side: with an offset of 2, x
    // goes from 5 to 3 turning left and back to 5 turning right.
    if ((look.localScale().x > 0) != facingRight) {
        look.SetLocalScale({facingRight ? 1.0f : -1.0f, 1, 1});
        engine::Vec3 position = look.localPosition();
        position.x += facingRight ? leftFacingOffset : -leftFacingOffset;
        look.SetLocalPosition(position);
    }
    if (engine::Object* splash = SpawnDetached(startSplash)) {
        if (!facingRight) {
            if (auto* animator = splash->GetComponent<engine::Animator>()) animator->speed = LEFT_SPLASH_SPEED;
        }
        // Copied after the flip, so the splash is mirrored like the look.
        splash->transform().SetLocalScale(look.localScale());
        scene().Destroy(splash, SPLASH_LIFETIME);
    }
    if (trailMask) {
        if (engine::Object* mask = trailMask(scene(), &look)) {
            currentTrailMask = mask;
            mask->SetActive(true);
            trailMaskFixedPosition = mask->transform().position();
        }
    }
}

void Aura::EndDash() {
    standard->SetActive(true);
    superDash->SetActive(false);
    ShakeScreen();
    if (engine::Object* ring = SpawnDetached(dustRing)) scene().Destroy(ring, DUST_RING_LIFETIME);
}

// Returns null for an empty template or a failed spawn. The copy no longer follows the aura, so
// callers schedule its destruction.
engine::Object* Aura::SpawnDetached(const engine::Template& effect) {
    if (!effect) return nullptr;
    engine::Object* copy = effect(scene(), &transform());
    if (!copy) return nullptr;
    copy->SetActive(true);
    copy->transform().SetParent(nullptr, true);
    return copy;
}

// Child 0 of both looks is coloured, so a switch keeps the colour; the outline is child 1.
void Aura::SetBackingColour(engine::Color colour) {
    ColourChild(standard, 0, colour);
    ColourChild(superDash, 0, colour);
}

void Aura::SetOutlineColour(engine::Color colour) {
    ColourChild(standard, 1, colour);
    ColourChild(superDash, 1, colour);
}
