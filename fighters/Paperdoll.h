#pragma once
// A character's layered body: the base sprite with its animator, the hair, a mouth and eyes, an
// underwear set, up to maxEquipped worn pieces (each its own animated object) and the outline
// copies of the power-up glow. Every body-part animator (one with a controller on an object
// tagged BODY_PART_TAG) is played in step by animation state name, so one Play moves the whole
// body.
//
// Sorting orders, from the base sprite's order S: outline copies S - 1, base sprite S, underwear
// S + 1, worn pieces S + 2 on in wearing order, hair S + 9, over-hair pieces S + 10 on in wearing
// order. The mouth and eyes keep the orders their template gives them.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "records/Equipment.h"
#include "fighters/WornPiece.h"

class Equipment;
class Hair;

class Paperdoll : public engine::Component {
public:
    // The tag of every body-part animator's object.
    static inline const std::string BODY_PART_TAG = "Talonvex Animator";
    // The skin of a body whose sprite comes white.
    static constexpr engine::Color32 DEFAULT_SKIN_COLOUR{255, 185, 124, 255};
    // Offsets from the base sprite's sorting order.
    static constexpr int OUTLINE_LAYER = -1;
    static constexpr int UNDERWEAR_LAYER = 1;
    static constexpr int FIRST_PIECE_LAYER = 2;
    static constexpr int HAIR_LAYER = 9;
    static constexpr int FIRST_OVER_HAIR_LAYER = 10;
    static constexpr int MAX_EQUIPPED = 5;

    ~Paperdoll() override = default;

    // The base body sprite (child "Sprite"); its sorting order is every layer's reference and the
    // sign of its local x scale is the facing.
    engine::Ref<engine::SpriteRenderer> Sprite;
    // The animator on the base sprite's object, which the time and state queries read.
    engine::Ref<engine::Animator> Anim;
    // The worn hair; none when bald.
    engine::Ref<Hair> hair;
    // Shown while open; either may be absent.
    engine::Ref<engine::SpriteRenderer> mouth;
    engine::Ref<engine::SpriteRenderer> eyes;
    // The state name last given to Play.
    std::string intendedAnimation;
    // The body-part animators played in step; built on first use.
    std::vector<engine::Ref<engine::Animator>> allAnimators;
    // Holds the outline copies; none until the first RecreateOutlines.
    engine::Ref<engine::Object> outlinesHolder;
    // Child "Equipment": parent of the underwear set and of the worn pieces (the body's own object
    // when there is none).
    engine::Ref<engine::Object> equipmentHolder;
    // The worn pieces in wearing order; never more than maxEquipped. Each is also in the owner's
    // inventory.
    std::vector<engine::Ref<Equipment>> equipped;
    int underwearType = 0;
    // The current underwear set; may be absent.
    engine::Ref<engine::Object> undies;
    // The capacity for worn pieces (the player's comes from the server's record).
    int maxEquipped = MAX_EQUIPPED;
    // The material that bodies other than the player's give their lit sprites; the registry's lit
    // sprite material unless set.
    engine::MaterialPtr desiredMaterial;
    // This body's own copy of the registry's outline material, so each body colours its outline.
    engine::MaterialPtr powerUpOutlineMaterial;

    // The look as the server's record gave it.
    engine::Color skinColour;

    // Binds the sprite, main animator and equipment holder and builds the animator list.
    void Start() override;

    // --- Animation
    // Plays the state on every body-part animator (a state already playing goes on) and records it.
    virtual void Play(std::string_view anim);
    // The main animator is in the intended state, at least that far through it, and not blending.
    bool IsAnimTime(float targetTime) const;
    float GetAnimTime() const;
    bool IsAnimPlaying(std::string_view anim) const;
    const std::string& GetCurrentAnim() const { return intendedAnimation; }
    // The number that ends the shown sprite's name ("..._61"); -1 without a sprite or a number.
    int GetCurrentFrameNumber() const;
    // Calls fn for every listed animator that still exists and has a controller (building the list
    // first when it has not been).
    void DoForAllAnimators(const std::function<void(engine::Animator&)>& fn);
    // Rebuilds the list; whoever adds or removes animated parts calls it afterwards.
    virtual void UpdateAnimators();
    static bool IsTalonvexAnimator(const engine::Animator* animator);

    // --- Facing and face
    virtual void FaceLeft() { _SetFaceDirection({-1, 1, 1}); }
    virtual void FaceRight() { _SetFaceDirection({1, 1, 1}); }
    // Sets the local scale of every top-level animated part (one whose parent carries no
    // animator); nested parts follow their parent.
    virtual void _SetFaceDirection(engine::Vec3 direction);
    virtual bool IsFacingRight() const;
    virtual void OpenMouth();
    virtual void CloseMouth();
    virtual void OpenEyes();
    virtual void CloseEyes();

    // --- Parts and equipment
    // Replaces (and destroys) the old hair unless it is the same one; the new one hangs from the
    // body at the hair's layer.
    void SetHair(Hair* newHair);
    int GetHairSortOrder() const { return SortOrder() + HAIR_LAYER; }
    // Puts on the underwear set of that index in place of the old one.
    void SetUndies(int index);
    bool IsEquipped(const Equipment* piece) const;
    // A slot is free; the piece itself is not examined.
    bool CanEquipItem(const Equipment* piece) const;
    // Toggles the piece: a worn one comes off (detached, put at the world origin), an unworn one
    // goes on at the end while a slot is free (else nothing is added). Layers, outlines and
    // animators are refreshed in every case. A null piece is ignored. (A template only so the
    // body needs nothing of the item code: the piece is whole wherever one is worn.)
    template <typename Piece>
    void EquipItem(Piece* piece) {
        static_assert(std::is_same_v<Piece, Equipment>, "EquipItem takes an equipment piece");
        if (piece) ToggleWorn(engine::Ref<Equipment>(piece), *piece);
    }
    // The number of distinct types among the worn pieces that are in the list.
    int GetUniqueTypesEquipped(const std::vector<EquipmentType>& types) const;
    // Sorts the worn pieces and hides the underwear and hair they cover.
    void UpdateEquipmentLayers();

    // --- Outlines and materials
    // Rebuilds the outline copies of every shown body part, invisible at first.
    void RecreateOutlines();
    // A white outline at that brightness (0 .. 1).
    void SetWhiteOutlineBrightness(float brightness);
    void SetOutlineColour(engine::Color32 colour);
    // Gives the material to every lit or default-material sprite under the body.
    void SwitchMaterial(const engine::MaterialPtr& material);

    // --- Outfit achievements: the player putting on a piece that completes an outfit earns its
    // achievement (raised on AchievementEvents::onEarned).
    static const std::vector<EquipmentType>& PirateClothes();
    static const std::vector<EquipmentType>& PirateHats();
    static const std::vector<EquipmentType>& Pyjamas();

private:
    // EquipItem's work, given a ref to the piece and the piece as the body sees it.
    void ToggleWorn(engine::Ref<Equipment> ref, WornPiece& piece);
    // The live worn pieces as the body sees them, in wearing order.
    std::vector<WornPiece*> WornPieces() const;
    void CheckOutfitAchievements(const WornPiece& piece) const;
    bool IsPlayer() const;
    int SortOrder() const { return Sprite ? Sprite->sortingOrder : 0; }
    engine::Transform& HolderTransform() const;

    // Each worn piece beside the view the body reads it through.
    std::vector<std::pair<const Equipment*, engine::Ref<WornPiece>>> wornViews_;
    bool animatorsBuilt_ = false;
    bool facingRight_ = true;
};
