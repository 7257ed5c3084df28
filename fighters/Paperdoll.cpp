/*
 * Builds a character's body from separately animated sprites and keeps them moving, facing and
 * layered as one. Start binds the base sprite, its animator and the equipment holder. Changing the
 * hair, underwear or equipment ends in UpdateAnimators, which collects the body parts into
 * allAnimators, the list that Play and _SetFaceDirection work through. Worn pieces sit in two
 * lists that ToggleWorn changes together: equipped gives the order, wornViews_ the access to each
 * piece. Layer orders are counted from the base sprite's own, and a piece put on the player is
 * also checked against the outfit achievements.
 */
#include "fighters/Paperdoll.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/UnderwearSets.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// The material property that SetOutlineColour writes the glow's colour to.
const std::string COLOUR_PROPERTY = "_Color";

}  // namespace

// ===== Start-up ====================================================================================

void Paperdoll::Start() {
    // A material set before Start is kept. This comes ahead of UpdateAnimators below, which hands
    // desiredMaterial to the parts.
    Prefabs* registry = Prefabs::instance;
    if (!desiredMaterial && registry) desiredMaterial = registry->materialSpriteLit;
    // A sprite bound beforehand keeps its colour. One found by name takes the default skin only
    // while it is pure white, so a tinted one is left as it is.
    if (!Sprite) {
        if (engine::Transform* child = transform().Find("Sprite")) {
            Sprite = child->object().GetComponent<engine::SpriteRenderer>();
            if (Sprite && Sprite->color == engine::Color::White()) Sprite->color = DEFAULT_SKIN_COLOUR.ToColor();
        }
    }
    // Needs Sprite, so it has to follow the search above. Without a sprite Anim keeps what it had.
    if (Sprite) Anim = Sprite->GetComponent<engine::Animator>();
    if (!equipmentHolder) {
        if (engine::Transform* child = transform().Find("Equipment")) equipmentHolder = &child->object();
    }
    UpdateAnimators();
}

// ===== Animation ===================================================================================

void Paperdoll::Play(std::string_view anim) {
    // The name is recorded even when no animator is listed. Building a new string from the view
    // also keeps Play(GetCurrentAnim()) correct, where the view points into intendedAnimation
    // itself.
    DoForAllAnimators([anim](engine::Animator& animator) { animator.Play(anim); });
    intendedAnimation = std::string(anim);
}

// Progress made in any other state does not count: the animator's state must match the name last
// given to Play. Without a main animator the answer stays false, so a wait on this alone would not
// end.
bool Paperdoll::IsAnimTime(float targetTime) const {
    if (!Anim) return false;
    return Anim->currentState() == intendedAnimation && Anim->normalizedTime() >= targetTime &&
           !Anim->IsInTransition();
}

float Paperdoll::GetAnimTime() const { return Anim ? Anim->normalizedTime() : 0; }

// Asks the animator for its actual state, whereas GetCurrentAnim gives the one last requested; the
// two can differ.
bool Paperdoll::IsAnimPlaying(std::string_view anim) const { return Anim && Anim->currentState() == anim; }

int Paperdoll::GetCurrentFrameNumber() const {
    if (!Sprite || !Sprite->sprite) return -1;
    const std::string& name = Sprite->sprite->name;
    // Takes what follows the last underscore, or the whole name without one: "Body_Run_61" gives
    // "61", while "Body" stays "Body" and is turned down by the digit check.
    const std::size_t cut = name.rfind('_');
    const std::string_view last = cut == std::string::npos ? std::string_view(name) : std::string_view(name).substr(cut + 1);
    // Frame numbers are plain digits; anything else (no number, a sign, trailing text) is none.
    if (last.empty() || last.front() < '0' || last.front() > '9') return -1;
    int number = -1;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), number);
    // A number too large for int sets the error, and trailing text as in "61b" stops the parse
    // before the end; both give -1.
    if (error != std::errc() || end != last.data() + last.size()) return -1;
    return number;
}

// The tag keeps other animators under the body out of step with it. Null gives false, so a
// GetComponent result can be passed in directly, as RecreateOutlines does.
bool Paperdoll::IsTalonvexAnimator(const engine::Animator* animator) {
    return animator && animator->controller && animator->object().tag() == BODY_PART_TAG;
}

void Paperdoll::DoForAllAnimators(const std::function<void(engine::Animator&)>& fn) {
    // Lets Play or a turn work before Start has run.
    if (!animatorsBuilt_) UpdateAnimators();
    // A copy: fn may change the parts.
    const std::vector<engine::Ref<engine::Animator>> animators = allAnimators;
    // Each ref is tested only when its turn comes, since an earlier fn call may have destroyed
    // that part.
    for (const engine::Ref<engine::Animator>& animator : animators) {
        if (animator && animator->controller) fn(*animator);
    }
}

void Paperdoll::UpdateAnimators() {
    allAnimators.clear();
    // Marks the scan itself as done, so a body without any parts is not searched again on each
    // call.
    animatorsBuilt_ = true;
    Prefabs* registry = Prefabs::instance;
    const bool player = IsPlayer();
    for (engine::Animator* animator : object().GetComponentsInChildren<engine::Animator>()) {
        if (!IsTalonvexAnimator(animator)) continue;
        if (auto* renderer = animator->GetComponent<engine::SpriteRenderer>()) {
            renderer->maskInteraction = engine::SpriteRenderer::MaskInteraction::VISIBLE_OUTSIDE_MASK;
            // Because this runs after each change of parts, a piece put on later also gets the
            // body's material. The player's own parts keep the materials they came with.
            if (!player && desiredMaterial && registry && renderer->sharedMaterial) {
                // The lit material is recognised by identity, the default one by its shader, so a
                // separate material using the default shader is replaced too.
                const bool lit = renderer->sharedMaterial == registry->materialSpriteLit;
                const bool defaultShader = registry->materialSpriteDefault &&
                                           renderer->sharedMaterial->HasSameShader(*registry->materialSpriteDefault);
                if (lit || defaultShader) renderer->sharedMaterial = desiredMaterial;
            }
        }
        allAnimators.emplace_back(animator);
    }
}

// ===== Facing and face =============================================================================

void Paperdoll::_SetFaceDirection(engine::Vec3 direction) {
    // An x of exactly 0 counts as facing left, the same as in IsFacingRight.
    facingRight_ = direction.x > 0;
    DoForAllAnimators([direction](engine::Animator& animator) {
        // Scales multiply down the hierarchy: turning a nested part as well as its parent would
        // give -1 x -1 = 1 and leave the nested part facing the old way.
        engine::Transform* parent = animator.transform().parent();
        if (parent && parent->object().GetComponent<engine::Animator>()) return;
        animator.transform().SetLocalScale(direction);
    });
}

bool Paperdoll::IsFacingRight() const {
    // A body without its sprite (a bare test figure) remembers the way it was turned.
    if (!Sprite) return facingRight_;
    return Sprite->transform().localScale().x > 0;
}

void Paperdoll::OpenMouth() {
    if (mouth) mouth->SetEnabled(true);
}
void Paperdoll::CloseMouth() {
    if (mouth) mouth->SetEnabled(false);
}
void Paperdoll::OpenEyes() {
    if (eyes) eyes->SetEnabled(true);
}
void Paperdoll::CloseEyes() {
    if (eyes) eyes->SetEnabled(false);
}

// ===== Parts =======================================================================================

engine::Transform& Paperdoll::HolderTransform() const {
    return equipmentHolder ? equipmentHolder->transform() : object().transform();
}

void Paperdoll::SetHair(Hair* newHair) {
    // Handing in the hair already worn skips the destruction and only attaches and layers it
    // again. Null leaves the body bald.
    if (hair && hair.get() != newHair) {
        // Destruction waits for the end of the frame, so the old hair is switched off first to
        // keep it out of the two scans below.
        hair->object().SetActive(false);
        scene().Destroy(&hair->object());
    }
    hair = engine::Ref<Hair>(newHair);
    if (newHair) {
        newHair->transform().SetParent(&transform(), false);
        newHair->transform().SetLocalPosition({0, 0, 0});
        newHair->SetSortOrder(GetHairSortOrder());
    }
    // Outlines come before animators: the copies are made from animated parts, and the list must
    // be rebuilt afterwards to take them in.
    RecreateOutlines();
    UpdateAnimators();
}

void Paperdoll::SetUndies(int index) {
    if (undies) {
        // Off at once for the same reason as the old hair: the object still exists when
        // UpdateAnimators scans.
        undies->SetActive(false);
        scene().Destroy(undies.get());
    }
    // UpdateEquipmentLayers reads this index to know which child is the top and which the bottom,
    // so it must always match the set in undies.
    underwearType = index;
    undies = UnderwearSets::Create(index);
    if (undies) {
        undies->transform().SetParent(&HolderTransform(), false);
        undies->transform().SetLocalPosition({0, 0, 0});
        for (auto* r : undies->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            r->sortingOrder = SortOrder() + UNDERWEAR_LAYER;
        }
    }
    UpdateAnimators();
}

// ===== Equipment ===================================================================================

bool Paperdoll::IsEquipped(const Equipment* piece) const {
    // Without this, null would match the empty ref that a destroyed piece leaves in the list.
    if (!piece) return false;
    return std::any_of(equipped.begin(), equipped.end(),
                       [piece](const engine::Ref<Equipment>& worn) { return worn.get() == piece; });
}

bool Paperdoll::CanEquipItem(const Equipment* /*piece*/) const {
    // Only live pieces count, which agrees with ToggleWorn clearing dead refs before it checks for
    // room. With a maximum of 5, five entries of which one is dead count as 4, so a slot is free.
    const auto live = std::count_if(equipped.begin(), equipped.end(),
                                    [](const engine::Ref<Equipment>& worn) { return static_cast<bool>(worn); });
    return live < maxEquipped;
}

// Walks equipped so that the wearing order is kept, and looks up each view by the piece's address.
// The pointers own nothing: use them at once and don't store them.
std::vector<WornPiece*> Paperdoll::WornPieces() const {
    std::vector<WornPiece*> pieces;
    for (const engine::Ref<Equipment>& worn : equipped) {
        const Equipment* key = worn.get();
        if (!key) continue;
        auto view = std::find_if(wornViews_.begin(), wornViews_.end(),
                                 [key](const auto& entry) { return entry.first == key && entry.second; });
        if (view != wornViews_.end()) pieces.push_back(view->second.get());
    }
    return pieces;
}

void Paperdoll::ToggleWorn(engine::Ref<Equipment> ref, WornPiece& piece) {
    // Pieces destroyed elsewhere leave empty refs behind; they hold no slot.
    std::erase_if(equipped, [](const engine::Ref<Equipment>& worn) { return !worn; });
    std::erase_if(wornViews_, [](const auto& entry) { return !entry.second; });
    // Taken before ref is moved into equipped, because the view entry below still needs the
    // address.
    const Equipment* key = ref.get();
    auto worn = std::find_if(equipped.begin(), equipped.end(),
                             [key](const engine::Ref<Equipment>& r) { return r.get() == key; });
    if (worn != equipped.end()) {
        // Both entries go together; a view left behind would no longer belong to a worn piece.
        equipped.erase(worn);
        std::erase_if(wornViews_, [key](const auto& entry) { return entry.first == key; });
        piece.transform().SetParent(nullptr);
        piece.transform().SetPosition({0, 0, 0});
    } else if (static_cast<int>(equipped.size()) < maxEquipped) {
        equipped.push_back(std::move(ref));
        wornViews_.emplace_back(key, engine::Ref<WornPiece>(&piece));
        piece.transform().SetParent(&HolderTransform(), false);
        piece.transform().SetLocalPosition({0, 0, 0});
        // Worn pieces face the body's way.
        if (Sprite) piece.transform().SetLocalScale(Sprite->transform().localScale());
        // Must follow both insertions, since the check counts the new piece through WornPieces.
        if (IsPlayer()) CheckOutfitAchievements(piece);
    }
    // The order matters: layering disables covered underwear, the outlines then skip disabled
    // renderers, and the animator list comes last so that it includes the new copies.
    UpdateEquipmentLayers();
    RecreateOutlines();
    UpdateAnimators();
}

int Paperdoll::GetUniqueTypesEquipped(const std::vector<EquipmentType>& types) const {
    // A set, so duplicates count once: two earrings and an eyepatch make 2 of the pirate clothes.
    std::set<EquipmentType> found;
    for (const WornPiece* piece : WornPieces()) {
        if (std::find(types.begin(), types.end(), piece->PieceType()) != types.end()) found.insert(piece->PieceType());
    }
    return static_cast<int>(found.size());
}

void Paperdoll::UpdateEquipmentLayers() {
    const std::vector<WornPiece*> pieces = WornPieces();
    // Two counters run side by side. With a base order of 10, a regular, an over-hair and another
    // regular piece get 12, 20 and 13. Seven regular pieces fit below the hair; an eighth would
    // reach the hair's own order, 19.
    int regular = SortOrder() + FIRST_PIECE_LAYER;
    int overHair = SortOrder() + FIRST_OVER_HAIR_LAYER;
    bool bottomCovered = false, topCovered = false, hairCovered = false;
    for (WornPiece* piece : pieces) {
        const EquipmentReplaceType replace = piece->PieceReplaceType();
        piece->SetSortOrder(replace == EquipmentReplaceType::OVER_HAIR ? overHair++ : regular++);
        // One covering piece is enough, and UNDERWEAR_ALL sets both flags.
        bottomCovered |= replace == EquipmentReplaceType::UNDERWEAR_BOTTOM || replace == EquipmentReplaceType::UNDERWEAR_ALL;
        topCovered |= replace == EquipmentReplaceType::UNDERWEAR_TOP || replace == EquipmentReplaceType::UNDERWEAR_ALL;
        hairCovered |= replace == EquipmentReplaceType::HAIR;
    }
    if (undies) {
        auto pieceRenderer = [this](int index) -> engine::SpriteRenderer* {
            if (index >= undies->transform().childCount()) return nullptr;
            return undies->transform().GetChild(index)->object().GetComponent<engine::SpriteRenderer>();
        };
        engine::SpriteRenderer* top = nullptr;
        engine::SpriteRenderer* bottom = nullptr;
        // The child order depends on the set: type 0 has only a bottom, types 1 and 2 have the top
        // first. Any other index leaves both null, so nothing of it is hidden.
        if (underwearType == 0) {
            bottom = pieceRenderer(0);
        } else if (underwearType == 1 || underwearType == 2) {
            top = pieceRenderer(0);
            bottom = pieceRenderer(1);
        }
        // Set in both directions, so taking the covering piece off brings the underwear back.
        if (bottom) bottom->SetEnabled(!bottomCovered);
        if (top) top->SetEnabled(!topCovered);
    }
    if (hair) {
        if (hairCovered) {
            hair->Hide();
        } else {
            hair->Show();
        }
    }
}

// ===== Outfit achievements =========================================================================

const std::vector<EquipmentType>& Paperdoll::PirateClothes() {
    static const std::vector<EquipmentType> types = {EquipmentType::EARRING, EquipmentType::EYEPATCH,
                                                     EquipmentType::WAISTCOAT_OPEN, EquipmentType::SHIRT_STRIPY};
    return types;
}

const std::vector<EquipmentType>& Paperdoll::PirateHats() {
    static const std::vector<EquipmentType> types = {EquipmentType::PIRATE_BANDANA, EquipmentType::PIRATE_HAT};
    return types;
}

const std::vector<EquipmentType>& Paperdoll::Pyjamas() {
    static const std::vector<EquipmentType> types = {EquipmentType::PYJAMA_HAT, EquipmentType::PYJAMA_PANTS,
                                                     EquipmentType::PYJAMA_SHIRT, EquipmentType::PYJAMA_SHOES};
    return types;
}

bool Paperdoll::IsPlayer() const {
    // Player has more than one base class, so the pointer is converted to its Paperdoll part
    // before the addresses are compared. False while no player exists.
    return Player::instance && static_cast<const Paperdoll*>(Player::instance) == this;
}

// Runs only as a piece goes on, with that piece already counted. Most tests start from the new
// piece, so an outfit is judged when one of its own parts completes it. Achievements without an
// attained test are raised again each time their condition is met.
void Paperdoll::CheckOutfitAchievements(const WornPiece& piece) const {
    const std::vector<WornPiece*> pieces = WornPieces();
    using A = Player::Achievement;
    const auto attained = [](A a) {
        const Player* player = Player::instance;
        return player && player->achievements.attained.count(a) > 0;
    };
    const auto earn = [](A a) { AchievementEvents::onEarned(a); };
    const auto count = [&pieces](const std::function<bool(const WornPiece&)>& test) {
        return std::count_if(pieces.begin(), pieces.end(), [&test](const WornPiece* p) { return test(*p); });
    };
    const auto in = [](const std::vector<EquipmentType>& types, EquipmentType type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    const EquipmentReplaceType replace = piece.PieceReplaceType();
    const EquipmentQuality quality = piece.PieceQuality();

    // Above 3 means from the fourth hair-replacing piece on, the new one included.
    if (replace == EquipmentReplaceType::HAIR &&
        count([](const WornPiece& p) { return p.PieceReplaceType() == EquipmentReplaceType::HAIR; }) > 3) {
        earn(A::FOUR_HATS);
    }
    // Earned by putting the underwear on while pants are already worn; adding the pants last does
    // not trigger it.
    if (replace == EquipmentReplaceType::UNDERWEAR_BOTTOM && count([](const WornPiece& p) {
            return p.PieceAssetName().starts_with("Pants_") && p.PieceReplaceType() == EquipmentReplaceType::NONE;
        }) > 0) {
        earn(A::UNDIES_OUTSIDE);
    }
    // Reachable only with a maxEquipped of at least 7; the default of 5 stops short of it.
    if (pieces.size() == 7) earn(A::SEVEN_SLOTS);
    if (quality != EquipmentQuality::BASIC && !attained(A::WEIGHTED_GEAR) &&
        count([](const WornPiece& p) { return p.PieceQuality() != EquipmentQuality::BASIC; }) > 1) {
        earn(A::WEIGHTED_GEAR);
    }
    // The first royal piece earns ROYAL_GEAR, the third adds LOTS_OF_ROYALS and the seventh
    // ALL_ROYALS.
    if (quality == EquipmentQuality::ROYAL) {
        earn(A::ROYAL_GEAR);
        const auto royals = count([](const WornPiece& p) { return p.PieceQuality() == EquipmentQuality::ROYAL; });
        if (royals > 2) earn(A::LOTS_OF_ROYALS);
        if (royals > 6) earn(A::ALL_ROYALS);
    }
    if (!attained(A::PIRATE) &&
        (in(PirateClothes(), piece.PieceType()) || in(PirateHats(), piece.PieceType()))) {
        // Needs either hat plus two different clothes: an earring, an eyepatch and a bandana
        // qualify, two earrings and a hat do not.
        const bool hat = count([&in](const WornPiece& p) { return in(PirateHats(), p.PieceType()); }) > 0;
        if (GetUniqueTypesEquipped(PirateClothes()) > 1 && hat) earn(A::PIRATE);
    }
    if (!attained(A::VERY_COMFY) && piece.IsPyjamas() && GetUniqueTypesEquipped(Pyjamas()) == 4) {
        earn(A::VERY_COMFY);
    }
}

// ===== Outlines and materials ======================================================================

void Paperdoll::RecreateOutlines() {
    if (outlinesHolder) {
        // Off first: the old copies stay out of the copying below, though they go only at the end
        // of the frame.
        outlinesHolder->SetActive(false);
        scene().Destroy(outlinesHolder.get());
    }
    Prefabs* registry = Prefabs::instance;
    // Copied once and kept across rebuilds, so changing this body's glow leaves the registry's
    // material and other bodies alone.
    if (!powerUpOutlineMaterial && registry && registry->materialPowerUpOutline) {
        powerUpOutlineMaterial = std::make_shared<engine::Material>(*registry->materialPowerUpOutline);
    }
    engine::Object* holder = scene().CreateObject("OutlinesHolder");
    outlinesHolder = holder;
    for (engine::SpriteRenderer* renderer : object().GetComponentsInChildren<engine::SpriteRenderer>()) {
        // Leaves out hidden parts, such as covered underwear or a closed mouth, which would
        // otherwise show up in the glow.
        if (!renderer->enabled()) continue;
        if (!IsTalonvexAnimator(renderer->GetComponent<engine::Animator>())) continue;
        engine::Object* copy = scene().Instantiate(renderer->object(), &holder->transform());
        if (auto* outline = copy->GetComponent<engine::SpriteRenderer>()) {
            outline->sortingOrder = SortOrder() + OUTLINE_LAYER;
            outline->sharedMaterial = powerUpOutlineMaterial;
            outline->color = engine::Color::Clear();
        }
        // A nested body part gets its own copy from this loop, so the children that came along
        // with its parent would double it.
        Game::DestroyChildren(copy->transform());
    }
    holder->transform().SetParent(&transform(), false);
    holder->transform().SetLocalPosition({0, 0, 0});
    // The material outlives the old copies and may still carry an earlier glow, so its alpha is
    // put back to 0.
    SetWhiteOutlineBrightness(0);
}

void Paperdoll::SetWhiteOutlineBrightness(float brightness) {
    // Only the alpha carries the brightness; values outside the range are clamped, so 1.7 gives
    // full white and -0.2 none.
    const engine::Color32 white = engine::Color32::FromColor({1, 1, 1, std::clamp(brightness, 0.0f, 1.0f)});
    SetOutlineColour(white);
}

void Paperdoll::SetOutlineColour(engine::Color32 colour) {
    if (powerUpOutlineMaterial) powerUpOutlineMaterial->SetColor(COLOUR_PROPERTY, colour.ToColor());
}

void Paperdoll::SwitchMaterial(const engine::MaterialPtr& material) {
    // Stored before the registry check, so that parts added later take it in UpdateAnimators even
    // if nothing is switched now.
    desiredMaterial = material;
    Prefabs* registry = Prefabs::instance;
    if (!registry) return;
    for (engine::SpriteRenderer* renderer : object().GetComponentsInChildren<engine::SpriteRenderer>()) {
        if (!renderer->sharedMaterial) continue;
        // Only the registry's two materials are replaced; the outline copies, on this body's own
        // material, keep their glow.
        if (renderer->sharedMaterial == registry->materialSpriteLit ||
            renderer->sharedMaterial == registry->materialSpriteDefault) {
            renderer->sharedMaterial = material;
        }
    }
}
