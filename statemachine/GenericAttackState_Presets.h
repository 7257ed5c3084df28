/*
 * Builds ready-to-run attack states: a move fills a Settings value, Configured copies it into a
 * fresh state, and the move then hangs its own sounds and callbacks on the result before handing
 * ownership to the caller. The callbacks outlive the function that made them, so they capture what
 * they need by value. The hit callbacks may get a null target after a miss, and they write
 * cooldowns onto the fighter as absolute end times. A wave fist's callbacks share one slide
 * record, which must be reset at the start of a swing. Sounds and effects looked up through
 * Prefabs::instance are left out when there is no registry.
 */
#pragma once
// The melee moves of the game: two jabs, a kick, an overhead blow, the counter kick, the gut
// blender, the sucker punch and the three-part wave fist. Each call makes a new state, so a
// machine may hold several of one move. Included at the end of GenericAttackState.h.
#include <algorithm>
#include <cmath>
#include <memory>

#include "statemachine/GenericAttackState.h"

// Copies the settings field by field, so a field added to Settings has no effect on a move until
// it is copied here too. Sounds and callbacks are not carried over; a move sets them on the
// returned state.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::Configured(const Settings& settings) {
    auto state = std::make_unique<GenericAttackState>();
    state->animation = settings.animation;
    state->staminaCost = settings.staminaCost;
    state->damage = settings.damage;
    state->staminaDamage = settings.staminaDamage;
    state->range = settings.range;
    state->attackStartFrameNumber = settings.attackStartFrameNumber;
    state->moveDistance = settings.moveDistance;
    state->onlyMoveWhenInCombat = settings.onlyMoveWhenInCombat;
    state->knockbackDistance = settings.knockbackDistance;
    state->ignoreBlock = settings.ignoreBlock;
    state->ignoreStruggle = settings.ignoreStruggle;
    state->connectionType = settings.connectionType;
    state->noStaminaRegenDebuffTime = settings.noStaminaRegenDebuffTime;
    state->haSoundType = settings.haSoundType;
    return state;
}

template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::Punch1() {
    // Designated initialisers must follow the order in which Settings declares its fields. A field
    // left out, such as staminaDamage here, takes its default from Settings.
    return Configured({.animation = Animation::ATK_PUNCH1,
                       .staminaCost = 6,
                       .damage = 4.5f,
                       .range = 3,
                       .attackStartFrameNumber = 28,
                       .moveDistance = 3.5f,
                       .onlyMoveWhenInCombat = true,
                       .knockbackDistance = 0.04f,
                       .haSoundType = HaSoundType::TINY});
}

// Matches the first jab in cost, damage and reach, but its hit begins at frame 32 instead of 28
// and it steps 4 instead of 3.5.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::Punch2() {
    return Configured({.animation = Animation::ATK_PUNCH2,
                       .staminaCost = 6,
                       .damage = 4.5f,
                       .range = 3,
                       .attackStartFrameNumber = 32,
                       .moveDistance = 4,
                       .onlyMoveWhenInCombat = true,
                       .knockbackDistance = 0.04f,
                       .haSoundType = HaSoundType::TINY});
}

// The kick and the overhead: one heavy blow on its own animation and first hit frame, with the hard
// hit sounds and the shadowboxing check.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::HeavyBlow(const std::string& animation,
                                                                         int attackStartFrameNumber) {
    auto state = Configured({.animation = animation,
                             .staminaCost = 9,
                             .damage = 9,
                             .range = 3,
                             .attackStartFrameNumber = attackStartFrameNumber,
                             .moveDistance = 3.5f,
                             .onlyMoveWhenInCombat = true,
                             .knockbackDistance = 0.15f,
                             .haSoundType = HaSoundType::MEDIUM});
    // Without a registry the state keeps the hit sounds it was constructed with.
    if (const Prefabs* prefabs = Prefabs::instance) state->hitSounds = {prefabs->hitHardSound1, prefabs->hitHardSound2};
    // The target goes on untested, so CheckShadowboxing is also called when the blow met nobody
    // and targetHit is null.
    state->doAfterCheckHit = [](T& source, Fighter* targetHit, AttackState, int, bool) {
        CheckShadowboxing(source, targetHit);
    };
    return state;
}

template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::Kick() {
    return HeavyBlow(Animation::ATK_KICK, 41);
}

template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::Overhead() {
    return HeavyBlow(Animation::ATK_OVERHEAD, 36);
}

// Shares the kick's animation and first hit frame, 41, but is configured directly instead of
// through HeavyBlow, so it gets neither the hard hit sounds nor the shadowboxing check. It costs
// nothing and does 21 damage against the kick's 9. A change to the kick's animation timing must be
// made in both places.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::CounterKick() {
    return Configured({.animation = Animation::ATK_KICK,
                       .staminaCost = 0,
                       .damage = 21,
                       .range = 3,
                       .attackStartFrameNumber = 41,
                       .moveDistance = 2.5f,
                       .knockbackDistance = 0.5f,
                       .ignoreBlock = true,
                       .ignoreStruggle = true,
                       .haSoundType = HaSoundType::MEDIUM});
}

// A master pays half the stamina, 17.5 instead of 35, and waits 5 seconds instead of 30 after a
// hit.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::GutBlender(bool isMaster) {
    auto state = Configured({.animation = Animation::ATK_GUTBLENDER,
                             .staminaCost = isMaster ? 17.5f : 35.0f,
                             .damage = 40,
                             .staminaDamage = 150,
                             .range = 1,
                             .attackStartFrameNumber = 65,
                             .moveDistance = 6,
                             .ignoreBlock = true,
                             .ignoreStruggle = true,
                             .haSoundType = HaSoundType::BIG});
    if (const Prefabs* prefabs = Prefabs::instance) state->swingSounds = {prefabs->gutBlenderHitSound};
    state->swingSoundVolume = 0.3f;
    state->swingSoundPitch = 1;
    // The blow shows whether or not it struck anyone; only a struck target is gut-blended.
    state->doAfterCheckHit = [isMaster](T& source, Fighter* targetHit, AttackState, int, bool) {
        source.OpenMouth();
        if (Game::instance) Game::instance->Screenshake(0.22f, 0.85f);
        ShowGutBlenderEffects(source);
        // A miss ends here, after the mouth, shake and air effects, and leaves the cooldown as it
        // was.
        if (!targetHit) return;
        const float now = Now();
        source.gutBlenderCooldownEndTime = now + (isMaster ? 5.0f : 30.0f);
        // Its hurt state plays the gut-blended stagger for as long.
        targetHit->gutBlended = true;
        // HurtState reads gutBlended and drops it once its 2-second GUT_BLENDED_TIME has passed. A
        // hurt time of 3.5 seconds outlasts that, leaving about 1.5 seconds for the exhausted
        // pose.
        targetHit->stopHurtinTime = now + 3.5f;
        if (IsThePlayer(source)) {
            onGutBlenderUsed();
            if (targetHit->IsEnemyOfType(EnemyType::MASTER_GUT)) AddAchievement(Player::Achievement::GUT_VS_GUT);
        }
    };
    return state;
}

// The first jab's numbers with ignoreBlock added and without the in-combat condition on its step.
// On an open target it is a plain jab; the extra effects below depend on the target having been
// blocking.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::SuckerPunch() {
    auto state = Configured({.animation = Animation::ATK_PUNCH1,
                             .staminaCost = 6,
                             .damage = 4.5f,
                             .range = 3,
                             .attackStartFrameNumber = 28,
                             .moveDistance = 3.5f,
                             .knockbackDistance = 0.04f,
                             .ignoreBlock = true,
                             .haSoundType = HaSoundType::TINY});
    // The blow has already gone through the block; the player's punch on a blocking enemy of no
    // more than 1.25 times its power is a sucker punch besides.
    state->doAfterCheckHit = [](T& source, Fighter* targetHit, AttackState, int, bool wasBlocking) {
        // The null test must come first, as everything after it reads the target. An enemy using
        // this move also stops here, so the bonus belongs to the player.
        if (!targetHit || !wasBlocking || !IsThePlayer(source)) return;
        static const engine::Decimal SUCKER_PUNCH_POWER_RATIO = engine::Decimal::FromParts(125, 0, 0, false, 2);
        // With a player power of 100, a blocking enemy of 125 still qualifies and one of 126 does
        // not. A target already dead by now is left out as well.
        if (!AtMostTimes(targetHit->powerLevel, ThePlayer::instance->powerLevel, SUCKER_PUNCH_POWER_RATIO) ||
            targetHit->isDead || !targetHit->IsEnemy()) {
            return;
        }
        // Uses the gut blender's own cooldown field, so a successful sucker punch holds that move
        // back for 30 seconds too. A jab that fails the tests above costs no cooldown.
        source.gutBlenderCooldownEndTime = Now() + 30;
        if (source.haaaText) source.haaaText->ScrollTextIn("SUCKER PUNCH!", "#ffffff", 30, 0.05f, true);
        targetHit->DoSuckerPunched();
        AddAchievement(Player::Achievement::SUCKER_PUNCH);
    };
    return state;
}

// Opens the wave fist and is the part that sets its cooldown; the second and third parts leave
// that field alone. No moveDistance is given, because the travel comes from Slide in the physics
// step.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::WaveFist1(bool isMaster) {
    auto state = Configured({.animation = Animation::ATK_WAVEFIST1,
                             .staminaCost = isMaster ? 8.0f : 16.0f,
                             .damage = 3,
                             .staminaDamage = 8,
                             .range = 4,
                             .attackStartFrameNumber = 71,
                             .knockbackDistance = 0.26f,
                             .ignoreStruggle = true,
                             .connectionType = AttackConnectionType::CHECK_CONTINUOUSLY,
                             .noStaminaRegenDebuffTime = 1.3f,
                             .haSoundType = HaSoundType::TINY});
    // The effect is due at frame 70, one frame before the hit can begin at 71. The returned record
    // is the same one DressWaveFist's callbacks hold, so the slide below is reset along with the
    // effect.
    auto slide = DressWaveFist(*state, 1, 0.11f, 70, &Prefabs::waveFistEffect1, 25);
    // The slide waits for 0.2 seconds of animation and stops as soon as the attack state is HIT,
    // even if some of the 50 units remain.
    state->doFixedPerform = [slide](T& source, AttackState attackState) {
        if (attackState != AttackState::HIT && source.GetAnimTime() >= 0.2f) Slide(source, *slide, 180, 50);
    };
    state->doAfterCheckHit = [isMaster](T& source, Fighter* targetHit, AttackState, int, bool) {
        if (!targetHit) return;
        // Set on a hit alone, so a missed opener starts no cooldown: 8 seconds for a master, 30
        // otherwise.
        source.waveFistCooldownEndTime = Now() + (isMaster ? 8.0f : 30.0f);
        if (IsThePlayer(source) && targetHit->IsEnemyOfType(EnemyType::MASTER_WAVE)) {
            AddAchievement(Player::Achievement::WAVE_VS_WAVE);
        }
    };
    return state;
}

template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::WaveFist2(bool isMaster) {
    auto state = Configured({.animation = Animation::ATK_WAVEFIST2,
                             .staminaCost = isMaster ? 3.5f : 7.0f,
                             .damage = 3,
                             .staminaDamage = 12,
                             .range = 2,
                             .attackStartFrameNumber = 76,
                             .knockbackDistance = 0.24f,
                             .ignoreStruggle = true,
                             .connectionType = AttackConnectionType::CHECK_CONTINUOUSLY,
                             .noStaminaRegenDebuffTime = 1.8f,
                             .haSoundType = HaSoundType::TINY});
    auto slide = DressWaveFist(*state, 1.15f, 0.11f, 75, &Prefabs::waveFistEffect2, 9);
    // Starts on frame 75, together with the effect and one frame ahead of the hit window. It is
    // timed by frame number where the other two parts use animation time.
    state->doFixedPerform = [slide](T& source, AttackState attackState) {
        if (attackState != AttackState::HIT && source.GetCurrentFrameNumber() >= 75) Slide(source, *slide, 240, 52);
    };
    return state;
}

// The finisher is the strongest part: damage runs 3, 3, 6 over the three, stamina damage 8, 12,
// 16, and the regeneration debuff 1.3, 1.8, 2.6 seconds. All three together cost 30 stamina, or 15
// for a master.
template <typename T>
std::unique_ptr<GenericAttackState<T>> GenericAttackState<T>::WaveFist3(bool isMaster) {
    auto state = Configured({.animation = Animation::ATK_WAVEFIST3,
                             .staminaCost = isMaster ? 3.5f : 7.0f,
                             .damage = 6,
                             .staminaDamage = 16,
                             .range = 2,
                             .attackStartFrameNumber = 80,
                             .knockbackDistance = 0.2f,
                             .ignoreStruggle = true,
                             .connectionType = AttackConnectionType::CHECK_CONTINUOUSLY,
                             .noStaminaRegenDebuffTime = 2.6f,
                             .haSoundType = HaSoundType::TINY});
    auto slide = DressWaveFist(*state, 1.23f, 0.14f, 80, &Prefabs::waveFistEffect3, 25);
    state->doFixedPerform = [slide](T& source, AttackState attackState) {
        if (attackState == AttackState::HIT) {
            // The splash comes once, on the first physics step after the hit.
            if (slide->hitYet) return;
            // Marked before the registry lookup, so a missing registry uses up the splash too. The
            // flag clears when doStart resets the record for the next swing.
            slide->hitYet = true;
            if (const Prefabs* prefabs = Prefabs::instance) source.PlaySound(prefabs->waveFistSplashSound, 0.14f, 1);
            return;
        }
        if (source.GetAnimTime() >= 0.15f) Slide(source, *slide, 165, 50);
    };
    // Of the three parts, this one reports the wave fist as used, and only when the player's third
    // blow lands.
    state->doAfterCheckHit = [](T& source, Fighter* targetHit, AttackState, int, bool) {
        if (targetHit && IsThePlayer(source)) onWaveFistUsed();
    };
    return state;
}

// What the three wave fists share: their sounds, and the effect sprite shown once from the
// frame given; the slide record starts over with each swing.
template <typename T>
std::shared_ptr<typename GenericAttackState<T>::WaveFistSlide> GenericAttackState<T>::DressWaveFist(
    GenericAttackState& state, float swingPitch, float hitVolume, int effectFrame,
    engine::TemplateOf<engine::SpriteRenderer> Prefabs::*effect, int effectSortingOrder) {
    if (const Prefabs* prefabs = Prefabs::instance) {
        state.swingSounds = {prefabs->waveFistWooshSound};
        state.hitSounds = {prefabs->waveFistSlapSound};
    }
    state.swingSoundVolume = 0.12f;
    state.swingSoundPitch = swingPitch;
    state.hitSoundVolume = hitVolume;
    auto slide = std::make_shared<WaveFistSlide>();
    // Assigns into the existing record instead of making a new one, since the other callbacks hold
    // the same pointer. A move that replaces doStart must keep this reset: otherwise moved stays
    // at its limit and the next swing neither slides nor shows its effect.
    state.doStart = [slide](T&) { *slide = {}; };
    state.doPerform = [slide, effectFrame, effect, effectSortingOrder](T& source, AttackState) {
        // Tests for the frame or later, not for an exact match, so the effect still appears when
        // an update skips over effectFrame.
        if (slide->doneEffect || source.GetCurrentFrameNumber() < effectFrame) return;
        slide->doneEffect = true;
        // The effect is a pointer to a Prefabs member, so the registry is looked up when the
        // sprite is shown, not when the state is built.
        ShowEffect(source, effect, effectSortingOrder);
    };
    return slide;
}

// One physics step of a wave fist's slide in the facing direction, up to the move's distance.
// The distance travelled counts whichever way the fighter faces, so a fighter facing left stops at
// the same distance as one facing right.
template <typename T>
void GenericAttackState<T>::Slide(T& source, WaveFistSlide& slide, float speed, float maxMoveDistance) {
    if (!(slide.moved < maxMoveDistance)) return;
    // The last step is cut to what remains. At speed 180 with a fixed step of 0.02 seconds, a step
    // is 3.6; thirteen make 46.8, and the fourteenth is cut to 3.2 to end on 50.
    const float step = std::min(speed * engine::Time::fixedDeltaTime(), maxMoveDistance - slide.moved);
    // Adds what MoveTransform returns, not the step asked for. The absolute value is needed
    // because a leftward move is negative and would otherwise push the total away from the limit.
    slide.moved += std::fabs(source.MoveTransform(step * FacingSign(source)));
}

// An effect sprite under the body sprite. Nothing without a registry or a body sprite.
template <typename T>
void GenericAttackState<T>::ShowEffect(T& source, engine::TemplateOf<engine::SpriteRenderer> Prefabs::*effect,
                                       int sortingOrder) {
    const Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || !source.Sprite) return;
    if (engine::SpriteRenderer* sprite = (prefabs->*effect).Instantiate(source.scene(), &source.Sprite->transform())) {
        sprite->sortingOrder = sortingOrder;
    }
}

// The gut blender's blast of air stays where it appeared, facing the body's way; the punch effect
// goes with the body.
template <typename T>
void GenericAttackState<T>::ShowGutBlenderEffects(T& source) {
    const Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || !source.Sprite) return;
    engine::Transform& body = source.Sprite->transform();
    if (engine::SpriteRenderer* air = prefabs->airForce.Instantiate(source.scene(), &body)) {
        air->sortingOrder = 25;
        engine::Transform& placed = air->transform();
        // Set while the air is still a child of the body, so the offset is measured in the body's
        // space. Detaching next, with the world position kept, leaves it at that spot when the
        // fighter moves on.
        placed.SetLocalPosition({27.9f, -10.4f, 0});
        placed.SetParent(nullptr, true);
        const engine::Vec3 at = placed.position();
        // Keeps the x and y just reached but takes the depth of the fighter's own transform
        // instead of the body sprite's.
        placed.SetPosition({at.x, at.y, source.transform().position().z});
        // Must follow the detaching: with no parent left, the local scale is the whole scale, so
        // the blast takes the body's own values, including any mirroring held in them.
        placed.SetLocalScale(body.localScale());
    }
    ShowEffect(source, &Prefabs::gutBlenderPunchEffect, 25);
}
