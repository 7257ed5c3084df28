#pragma once
// A character's layered body. This is the least form the shell and the server client need so far:
// facing, the worn equipment pieces and the animation played. The fighter model fills in the body
// parts and animators.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

class Equipment;
class Hair;
namespace engine {
class Animator;
class SpriteRenderer;
}

class Paperdoll : public engine::Component {
public:
    ~Paperdoll() override = default;

    // The worn pieces in wearing order; never more than maxEquipped. Each is also in the owner's
    // inventory.
    std::vector<engine::Ref<Equipment>> equipped;
    // The number of equipment slots.
    int maxEquipped = 5;
    // Scene-set: where worn pieces hang; the body's own object when none is set.
    engine::Ref<engine::Object> equipmentHolder;

    // Toggles the piece: a worn one comes off (detached from the body, put at the scene origin);
    // an unworn one goes on at the end while a slot is free, else nothing happens. The body's
    // animators are rebuilt in every case. A null piece is ignored. (A template only so the body
    // needs nothing of the item code: the piece is whole wherever one is worn.)
    template <typename Piece>
    void EquipItem(Piece* piece) {
        static_assert(std::is_same_v<Piece, Equipment>, "EquipItem takes an equipment piece");
        if (piece) ToggleWorn(piece, engine::Ref<Equipment>(piece), *piece);
    }
    // True when the piece is among the worn ones.
    bool IsEquipped(const Equipment* piece) const;

    // Turn the body to face left or right.
    virtual void FaceLeft() { facingRight_ = false; }
    virtual void FaceRight() { facingRight_ = true; }
    bool IsFacingRight() const { return facingRight_; }
    // Rebuilds the body's list of animated parts after pieces were added or removed.
    virtual void UpdateAnimators() {}
    // Plays the animation state on every part of the body and records it as the current one.
    virtual void Play(std::string_view state) { currentAnimation = state; }

    std::string currentAnimation;

    // --- The look: what the server's record and the character creator give the body.
    // The body's sprite, whose colour is the skin tone, and that colour as the record gave it.
    engine::Ref<engine::SpriteRenderer> Sprite;
    engine::Color skinColour;
    // The worn hair (none when bald) and underwear set.
    engine::Ref<Hair> hair;
    int underwearType = 0;
    // Replaces and destroys the old hair; the new one hangs from the body.
    void SetHair(Hair* newHair);
    // Puts on the underwear set of that index.
    void SetUndies(int set) { underwearType = set; }

protected:
    // A piece went on; the player tests its outfit achievements here.
    virtual void OnPieceWorn(Equipment& /*piece*/) {}

private:
    // EquipItem's work, given the piece, a ref to it and its own component.
    void ToggleWorn(Equipment* piece, engine::Ref<Equipment> ref, engine::Component& pieceComponent);

    bool facingRight_ = true;

public:
    // --- least form until the body lands
    // The state name last given to Play.
    std::string intendedAnimation;
    // The frame number at the end of the name of the sprite the body shows ("Idle_12" is 12); -1
    // when there is no sprite or its name ends in no number.
    int GetCurrentFrameNumber() const;
    // Calls fn for every animator of the body, its own object's and its parts'.
    void DoForAllAnimators(const std::function<void(engine::Animator&)>& fn);
    // Rebuilds the power-up outline copies of the body (the body has none yet).
    void RecreateOutlines() {}
    // Turns the body to the facing of direction's x sign ((-1, 1, 1) faces left).
    virtual void _SetFaceDirection(engine::Vec3 direction) { facingRight_ = direction.x > 0; }
};
