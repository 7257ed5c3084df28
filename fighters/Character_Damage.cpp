// Taking hits: the damage formula, blocks and block breaks, hurt time, death, blood, vomit and
// sounds; knock-back, knock-over and moving into obstacles; the melee hit helpers.
#include <array>
#include <cmath>

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/TrailerSwitches.h"
#include "shell/FlashAllSprites.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"

namespace {

// A target with no power (or next to none) takes at most this many times the damage, so the
// result stays a finite number that still fells it.
constexpr float MAX_POWER_DIFFERENCE_FACTOR = 1e6f;
// Both hurt times are in seconds and are added to the current time to give stopHurtinTime.
constexpr float HURT_TIME = 0.65f;
constexpr float DEATH_HURT_TIME = 10;
// Hits up to this much leave the hurt time alone.
constexpr float HURT_THRESHOLD = 1.3f;
constexpr float KNOCKBACK_SPEED = 80;
// How long a knocked-back fighter stays hurt after the push ends.
constexpr float KNOCKBACK_HURT_TAIL = 0.3f;
// A light hit that breaks a block counts for the achievements.
constexpr float BLOCK_BREAK_COUNTED_DAMAGE = 20;
constexpr float SUPER_DASH_DAMAGE = 10;
constexpr float SUPER_DASH_KNOCKBACK = 0.25f;
constexpr const char* SUPER_DASH_ANIM = "Fly_Super_Fast";
constexpr float DUST_OFFSET_X = 35.9f;
constexpr float DUST_OFFSET_Y = -10.4f;
constexpr int EFFECT_SORTING_ORDER = 25;
// The knock-over's push lasts this long, its rise this long.
constexpr float KNOCK_OVER_PUSH_TIME = 1.5f;
constexpr float KNOCK_OVER_RISE_TIME = 0.15f;

// The trailer helper's voice switches; voices play in a scene without one.
bool HurtSoundsOn() { return TrailerSwitches::Current().enableHurtSounds; }
bool DeathSoundsOn() { return TrailerSwitches::Current().enableDeathSounds; }

// Tries the assigned source, then one already on the object, and adds one as a last resort. The
// added source is found by the second step on later calls, so sources do not pile up.
engine::AudioSource& SourceOf(Character& fighter) {
    if (fighter.audioSource) return *fighter.audioSource;
    if (auto* own = fighter.GetComponent<engine::AudioSource>()) return *own;
    return *fighter.object().AddComponent<engine::AudioSource>();
}

// The bounds are exclusive: damage 2.9 gives 32.5, exactly 3 gives 48.75, and 300 or more gives
// 162.5.
float KnockOverForce(float damage) {
    if (damage < 3) return 32.5f;
    if (damage < 8) return 48.75f;
    if (damage < 33) return 65;
    if (damage < 150) return 84.5f;
    if (damage < 300) return 117;
    return 162.5f;
}

}  // namespace

// Returns the damage that reached health, or 0 for a dodge or a held block; DoHitDamage picks its
// sounds and effects by that. Both damages are scaled by power and defense first, so stamina pays
// for a block in scaled damage. A dodge returns before the listeners are told; a held block tells
// them but skips the separate stamina damage.
float Character::TakeDamage(Character* damageSource, float rawDamage, float staminaDamage, bool ignoreBlock) {
    bool wasBlocking = false;
    bool blockSuccessful = false;
    if (GetStateName() == "Dodge") return 0;

    float damage = CalculateDamageToMe(damageSource, rawDamage);
    const float staminaHit = CalculateDamageToMe(damageSource, staminaDamage);

    // A fighter without stamina cannot block, even in the block state: the hit then goes through
    // as an ordinary one.
    if (GetStateName() == "Block" && !ignoreBlock && stamina > 0) {
        wasBlocking = true;
        stamina -= damage;
        // Ending at exactly 0 still holds the block, but the next hit finds no stamina and goes
        // through.
        if (stamina >= 0) {
            blockSuccessful = true;
            onHitListeners.Invoke(true, true);
            return 0;
        }
        // Compares the whole scaled hit, so this has to come before damage is cut down to the
        // leftover.
        if (damage <= BLOCK_BREAK_COUNTED_DAMAGE && damageSource && damageSource == Player::instance) {
            onBlockBroken.Invoke();
        }
        // What stamina could not take goes through.
        damage = -stamina;
        // Cleared after the leftover is read from it. With stamina 10 and damage 25, stamina drops
        // to -15, 15 goes on to health and stamina ends at 0.
        stamina = 0;
        Flash(0.1f);
        if (Prefabs::instance) PlaySound(Prefabs::instance->blockBreakSound, 0.3f, engine::Random::Range(0.9f, 1.1f));
    }

    if (staminaHit > 0) ReduceStamina(staminaHit, 0);
    if (damage > 0) {
        AddNoStaminaRegenTime(1, 1);
        TakeAbsoluteDamage(damageSource, damage);
    }
    // Told after health has changed, so a listener sees the result of the hit, death included. A
    // broken block arrives here as true, false.
    onHitListeners.Invoke(wasBlocking, blockSuccessful);
    return damage;
}

// Applies damage that is already scaled: power, defense, blocks and dodges play no part here.
void Character::TakeAbsoluteDamage(Character* damageSource, float damage) {
    health -= damage;
    const float now = static_cast<float>(engine::Time::time());
    // Less than 1 health counts as dead: 5 health minus 4.5 leaves 0.5, which becomes 0.
    if (health < 1) {
        health = 0;
        stopHurtinTime = now + DEATH_HURT_TIME;
        // Further hits on a dead fighter renew its hurt time but do not run Die again. The flag is
        // set before the call, so a hit landing from within Die cannot start a second death.
        if (!isDead) {
            isDead = true;
            Die(damageSource, damage);
        }
    } else if (damage > HURT_THRESHOLD) {
        // This replaces the old end time and does not add to it. DoHitDamage starts its knock-back
        // after the damage, so the knock-back's end time is the one that stays.
        stopHurtinTime = now + HURT_TIME;
        if (HurtSoundsOn() && Game::Chance(70)) PlayVoiceSound(voice.hurt);
    }
    // Wounds lower the stamina ceiling.
    stamina = std::min(stamina, GetEffectiveMaxStamina());
    // Comes last because the overlays are chosen by the health that remains.
    UpdateBloodiness();
}

// The attacker compares itself with this fighter, so a stronger attacker raises the factor.
// Defense 1 leaves the scaled damage as it is, 1.25 takes off a quarter and 2 takes off all of it:
// with factor 2, damage 10 and defense 1.25 the result is 20 - 5 = 15.
float Character::CalculateDamageToMe(Character* attacker, float damage) {
    // A hit with no attacker (a scripted blow, a fall) is taken at face value.
    const float f = attacker ? attacker->CalculatePowerDifferenceFactor(GetEffectivePowerLevel(), true) : 1;
    return f * damage - f * damage * (defense - 1);
}

// Gives the multiplier for a hit by this fighter on one with otherPower. The gap counts four
// times: power 100 against 200 gives 100 / (100 + 400) = 0.2, and 200 against 100 gives (100 +
// 400) / 100 = 5. Swapping the two gives the reciprocal, up to the cap.
float Character::CalculatePowerDifferenceFactor(const engine::Decimal& otherPower, bool factoringInMyStamina) const {
    const float o = otherPower.ToSingle();
    const float m = factoringInMyStamina ? GetEffectivePowerLevel().ToSingle() : powerLevel.ToSingle();
    const float c = 4 * std::fabs(o - m);
    // The gap is above zero here, so an attacker of power 0 divides safely and deals nothing.
    if (o > m) return m / (m + c);
    // Two powerless fighters are equals; against a powerless target the factor is capped.
    if (o == m) return 1;
    // Written as a negation so that a power that is not a number takes the cap too, along with
    // zero and below.
    if (!(o > 0)) return MAX_POWER_DIFFERENCE_FACTOR;
    return std::min((o + c) / o, MAX_POWER_DIFFERENCE_FACTOR);
}

// Shows at most one overlay: none from 60 health up, bloody1 from 30 to just under 60, bloody2
// below 30. Both are set on each call, so a healed fighter loses its overlay the next time this
// runs.
void Character::UpdateBloodiness() {
    const auto show = [](const engine::Ref<engine::SpriteRenderer>& overlay, bool on) {
        if (overlay) overlay->SetEnabled(on);
    };
    if (!allowBloodOverlays) {
        show(bloody1, false);
        show(bloody2, false);
        return;
    }
    // The overlays face the way the body does.
    if (Sprite) {
        const engine::Vec3 scale = Sprite->transform().localScale();
        if (bloody1) bloody1->transform().SetLocalScale(scale);
        if (bloody2) bloody2->transform().SetLocalScale(scale);
    }
    show(bloody2, health < 30);
    show(bloody1, health >= 30 && health < 60);
}

void Character::Bleed(engine::Vec3 hitPosition) {
    if (!Prefabs::instance || !Prefabs::instance->blood) return;
    engine::ParticleSystem* blood = Prefabs::instance->blood.Instantiate(scene());
    if (!blood) return;
    blood->transform().SetPosition(hitPosition + engine::Vec3{3, 3, 0});
    blood->transform().SetRotation(0);
    // The effect's object is removed after the particle system's own start lifetime, so repeated
    // hits do not fill the scene with old effects.
    scene().Destroy(&blood->object(), blood->startLifetime);
}

// The spray is made under the anchor and stays attached to it, while the puddle is let go. Without
// a vomitAnchor both are placed from the fighter's own transform.
void Character::Vomit(bool offsetForGutBlender) {
    if (!Prefabs::instance) return;
    const Prefabs& prefabs = *Prefabs::instance;
    engine::Transform& anchor = vomitAnchor ? vomitAnchor->transform() : transform();
    if (engine::ParticleSystem* puke = prefabs.pukeParticleSystem ? prefabs.pukeParticleSystem.Instantiate(scene(), &anchor)
                                                                   : nullptr) {
        puke->transform().SetLocalPosition({0, 0, 0});
        if (Sprite) puke->transform().SetLocalScale(Sprite->transform().localScale());
        puke->sortingOrder = EFFECT_SORTING_ORDER;
        // Has to follow the zeroing above, which would otherwise wipe out the offset.
        if (offsetForGutBlender) puke->transform().SetLocalPosition({2.11f, -3.65f, 0});
        scene().Destroy(&puke->object(), 4);
    }
    engine::Object* puddle = scene().CreateObject("Vomit puddle", &anchor);
    puddle->transform().SetLocalPosition({6, -17, 0});
    // The puddle was a child just long enough to be placed relative to the anchor; once let go it
    // no longer moves with the fighter.
    puddle->transform().SetParent(nullptr, true);
    puddle->AddComponent<engine::SpriteRenderer>()->sprite = prefabs.pukePuddleSprite;
    scene().Destroy(puddle, 8);
    if (prefabs.pukeSound) SourceOf(*this).PlayOneShot(prefabs.pukeSound, 0.13f);
}

void Character::Flash(float flashDuration) {
    // A flash already running is not extended.
    if (GetComponent<FlashAllSprites>()) return;
    object().AddComponent<FlashAllSprites>()->flashDuration = flashDuration;
}

void Character::PlayRandomSound(float volume, std::span<const engine::AudioClipPtr> clips) {
    if (clips.empty()) return;
    // The index stays valid because the integer Range leaves out its upper bound; an empty list
    // has returned before this, having nothing to pick.
    const auto& clip = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    if (clip) SourceOf(*this).PlayOneShot(clip, volume);
}

// Goes through PlaySound to give the clip a pitch, where the overload above plays it on the
// fighter's own source without one.
void Character::PlayRandomSound(float volume, float pitch, std::span<const engine::AudioClipPtr> clips) {
    if (clips.empty()) return;
    PlaySound(clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))], volume, pitch);
}

void Character::PlayVoiceSound(const Voice::Sound& sound) {
    const engine::AudioClipPtr clip = sound.GetRandom();
    if (!clip) return;
    // Remembered so that StopVoiceAudio can cut the voice short. One source is kept, so after a
    // second voice starts the first can no longer be stopped this way.
    lastVoiceAudioSource = engine::Ref<engine::AudioSource>(PlaySound(clip, sound.volume, voice.GetRandomPitch(sound)));
}

void Character::StopVoiceAudio() {
    if (lastVoiceAudioSource) lastVoiceAudioSource->Stop();
}

// Called by TakeAbsoluteDamage on the hit that sets isDead, with health already at 0.
void Character::Die(Character* /*damageSource*/, float /*fatalDamage*/) {
    if (DeathSoundsOn()) PlayVoiceSound(voice.death);
    if (haaaText) haaaText->ClearText();
}

void Character::EndStruggle(bool isWinner) {
    // The reset comes first so that it cannot undo the counter or the hurt time given below.
    ResetFlags();
    if (isWinner) {
        isCounterReady = true;
    } else {
        stopHurtinTime = static_cast<float>(engine::Time::time()) + 0.5f;
    }
}

// Pushes the fighter away from the attack's x position; a source at the same x pushes it right.
// With time 0.25 it moves at 80 a second for about 20 units unless something stops it, and stays
// hurt for 0.55 seconds.
void Character::DoKnockback(engine::Vec3 attackSourcePosition, float time) {
    if (!AllowKnockback()) return;
    ResetFlags();
    const float endTime = static_cast<float>(engine::Time::time()) + time;
    const float speed = attackSourcePosition.x > transform().position().x ? -KNOCKBACK_SPEED : KNOCKBACK_SPEED;
    stopHurtinTime = endTime + KNOCKBACK_HURT_TAIL;
    // The routine needs an active object; an inactive one still gets its hurt time but is not
    // moved.
    if (object().activeInHierarchy()) StartRoutine(Knockback(endTime, speed));
}

engine::Routine Character::Knockback(float endTime, float speed) {
    while (engine::Time::time() < endTime) {
        // Going through MoveTransform makes obstacles stop the push, as they stop a walk.
        MoveTransform(speed * engine::Time::deltaTime());
        co_await engine::NextFrame();
    }
}

// The sprite's mirrored x scale decides, ahead of IsFacingRight, so reach and effects match what
// is seen.
float Character::FacingSign() const {
    if (Sprite) return Sprite->transform().localScale().x < 0 ? -1.0f : 1.0f;
    return IsFacingRight() ? 1.0f : -1.0f;
}

void Character::_SetFaceDirection(engine::Vec3 direction) {
    Paperdoll::_SetFaceDirection(direction);
    // The direction serves as a scale here: a negative x mirrors the holder and whatever hangs
    // from it. A component of 0 would flatten it.
    if (energyAnchorHolder) energyAnchorHolder->transform().SetLocalScale(direction);
}

// Moves along x up to the nearest blocking collider and returns the signed distance really
// covered, which is 0 when blocked. The ray starts at the leading edge of the box collider, or at
// the centre without one, so the body's edge stops at the obstacle.
float Character::MoveTransform(float xDelta) {
    const int playerLayer = engine::LayerMask::NameToLayer("Player");
    engine::ContactFilter2D filter;
    // A fighter on the Player layer is stopped by obstacles; one on another layer is stopped by
    // the Player layer alone and passes through the obstacles.
    filter.SetLayerMask(object().layer() == playerLayer ? engine::LayerMask::GetMask({"Obstacle", "CantWalkThrough"})
                                                        : engine::LayerMask::GetMask({"Player"}));
    const float distance = std::fabs(xDelta);
    // Also turns away a distance that is not a number, and keeps a zero-length ray from being
    // cast.
    if (!(distance > 1e-6f)) return 0;
    const float direction = xDelta > 0 ? 1.0f : -1.0f;
    float halfWidth = 0;
    if (const auto* box = GetComponent<engine::BoxCollider2D>()) {
        halfWidth = box->size.x * std::fabs(transform().lossyScale().x) * 0.5f;
    }
    const engine::Vec3 position = transform().position();
    const engine::Vec2 origin{position.x + direction * halfWidth, position.y};

    float allowed = distance;
    const auto hits = engine::Physics2D::For(scene())->RaycastAll(origin, {direction, 0}, distance, filter);
    for (const engine::RaycastHit2D& hit : hits) {
        if (!hit.collider || &hit.collider->object() == &object()) continue;
        Character* other = hit.collider->object().GetComponent<Character>();
        if (intendedAnimation == SUPER_DASH_ANIM && other && other->IsEnemy()) {
            // Dashing at full speed ploughs into an enemy through its guard.
            if (other->isDead) continue;
            // The last argument ignores a block. The 10 is still scaled by the power difference
            // and by the enemy's defense.
            other->TakeDamage(this, SUPER_DASH_DAMAGE, 0, true);
            other->Bleed({hit.point.x, hit.point.y, position.z});
            if (Prefabs::instance) {
                const Prefabs& p = *Prefabs::instance;
                const std::array<engine::AudioClipPtr, 4> clips{p.hitHardSound1, p.hitHardSound2, p.hitSound1,
                                                                p.hitSound2};
                PlayRandomSound(0.2f, clips);
            }
            // An enemy felled by this hit does not stop the dash: the loop goes on to the next
            // collider behind it.
            if (other->isDead) continue;
            // Both are thrown apart, each away from the other's position, and the dash step itself
            // is dropped, hence the 0 returned.
            DoKnockback(other->transform().position(), SUPER_DASH_KNOCKBACK);
            other->DoKnockback(position, SUPER_DASH_KNOCKBACK);
            return 0;
        }
        // The nearest obstacle limits the move; the hits come nearest first.
        if (hit.distance <= 0) return 0;
        // With a move of 5 and an obstacle 3 ahead of the edge, the fighter moves 3.
        allowed = std::min(allowed, hit.distance);
        break;
    }
    const float moved = direction * allowed;
    transform().SetPosition({position.x + moved, position.y, position.z});
    return moved;
}

engine::Routine Character::DoKnockedOver(Character* damageSource, float damage) {
    // A blow without a source counts as coming from the left, so the fighter flies to the right.
    const bool fromLeft = !damageSource || damageSource->transform().position().x < transform().position().x;
    co_await DoKnockedOver(fromLeft, false, KnockOverForce(damage), 18);
}

// Throws the fighter along a hand-computed arc, leaves it on the ground and ends half a second
// after the push has run out. It does not stand the fighter up: StandUpAfterKnockedOver does that
// from the two values saved here.
engine::Routine Character::DoKnockedOver(bool fromLeft, bool alwaysLieDown, float xForce, float yForce) {
    DisableAura();
    // Saved before anything moves, since standing up has to return to this height and rotation.
    yPosBeforeKnockedOver = transform().position().y;
    rotationBeforeKnockedOver = transform().rotation();
    // The rise fades to zero in 0.15 seconds and the same rate then pulls the fighter down: 18 /
    // 0.15 slows it by 120 a second. A push of 65 fades over 1.5 seconds and covers about 49
    // units.
    const float yDegrade = yForce / KNOCK_OVER_RISE_TIME;
    const float xDegrade = xForce / KNOCK_OVER_PUSH_TIME;
    const bool lieDown = alwaysLieDown || !Game::Chance(50);
    const std::string endAnimation = lieDown ? "Lying_Down" : "Idle";
    // The height at which the fall ends, below the starting height. The lying drop of 17 is the
    // same as in AssumeLyingDownPosition.
    const float ground = transform().position().y - (lieDown ? 17.0f : 14.0f);
    const float sign = fromLeft ? 1.0f : -1.0f;
    // The fall turns the body in three steps, 60 now, 15 at the top and 15 on landing, which add
    // up to the 90 that AssumeLyingDownPosition applies at once.
    transform().SetRotation(transform().rotation() - 60 * sign);
    bool rising = true;
    bool landed = false;
    while (true) {
        const float dt = engine::Time::deltaTime();
        // After landing the fighter slides on along x until the push fades, while its height stays
        // fixed.
        transform().Translate({xForce * sign * dt, landed ? 0.0f : yForce * dt, 0});
        xForce -= xDegrade * dt;
        yForce -= yDegrade * dt;
        // The end depends on the push alone. The usual rise of 18 lands after about 0.7 seconds,
        // well inside the 1.5 the push lasts.
        if (xForce <= 0) {
            co_await engine::Seconds(0.5);
            co_return;
        }
        if (rising && yForce < 0) {
            rising = false;
            transform().SetRotation(transform().rotation() - 15 * sign);
        }
        if (!landed && transform().position().y <= ground) {
            const engine::Vec3 p = transform().position();
            // A frame's step can overshoot the ground, so the height is set to it exactly.
            transform().SetPosition({p.x, ground, p.z});
            transform().SetRotation(transform().rotation() - 15 * sign);
            Play(endAnimation);
            landed = true;
        }
        co_await engine::NextFrame();
    }
}

// Brings back height and rotation but keeps x, so the fighter gets up where it landed. The saved
// values come from DoKnockedOver or AssumeLyingDownPosition, one of which must have run before.
void Character::StandUpAfterKnockedOver() {
    const engine::Vec3 p = transform().position();
    transform().SetPosition({p.x, yPosBeforeKnockedOver, p.z});
    transform().SetRotation(rotationBeforeKnockedOver);
}

// Puts the fighter down at once, without the fall, and saves the same two values so that StandUp
// can undo it. They must be read before the shift and the turn.
void Character::AssumeLyingDownPosition(bool toRight) {
    yPosBeforeKnockedOver = transform().position().y;
    rotationBeforeKnockedOver = transform().rotation();
    transform().Translate({0, -17, 0});
    Play("Lying_Down");
    transform().SetRotation(transform().rotation() + (toRight ? -90.0f : 90.0f));
}

void Character::StandUp() {
    Play("Idle");
    StandUpAfterKnockedOver();
}

// Returns null when there is no prefab to copy, so callers must check. The dust is placed as a
// child, which makes the offset relative to the fighter, and is then let go so that it does not
// move along.
engine::SpriteRenderer* Character::SpawnDustBlow(float offset, bool mirrored) {
    if (!Prefabs::instance || !Prefabs::instance->airForce) return nullptr;
    engine::SpriteRenderer* dust = Prefabs::instance->airForce.Instantiate(scene(), &transform());
    if (!dust) return nullptr;
    dust->transform().SetLocalPosition({offset, DUST_OFFSET_Y, 0});
    dust->sortingOrder = EFFECT_SORTING_ORDER;
    if (mirrored) {
        const engine::Vec3 s = dust->transform().localScale();
        // The absolute value makes the result face the mirrored way whichever sign the prefab's
        // scale has.
        dust->transform().SetLocalScale({-std::fabs(s.x), s.y, s.z});
    }
    dust->transform().SetParent(nullptr, true);
    return dust;
}

engine::SpriteRenderer* Character::SpawnDustBlowLeft() { return SpawnDustBlow(-DUST_OFFSET_X, true); }
engine::SpriteRenderer* Character::SpawnDustBlowRight() { return SpawnDustBlow(DUST_OFFSET_X, false); }

void Character::SpawnDustBlowRing() {
    SpawnDustBlowLeft();
    SpawnDustBlowRight();
}

// Looks for a fighter in a circle of radius 2 whose centre lies at the reach in front. A player at
// x 100 facing left with extraRange 2 has reach 5, so the circle spans 93 to 97. The first other
// fighter found is returned whatever its side or health, along with the circle's centre, which
// DoHitDamage uses as the hit position.
std::pair<Character*, engine::Vec3> Character::GetEnemyInAttackRange(float extraRange) {
    // The player's reach is short; every other fighter's long.
    const bool isPlayer = Player::instance && static_cast<const Character*>(Player::instance) == this;
    const float reach = (isPlayer ? 3.0f : 10.0f) + extraRange;
    const engine::Vec3 probe = transform().position() + engine::Vec3{reach * FacingSign(), 0, 0};
    for (engine::Collider2D* c : engine::Physics2D::For(scene())->OverlapCircleAll(probe.xy(), 2, {})) {
        Character* other = c->object().GetComponent<Character>();
        if (other && other != this) return {other, probe};
    }
    return {nullptr, {}};
}

void Character::DoHitDamage(Character* target, engine::Vec3 hitPosition, float damage, float knockbackTime,
                            const engine::AudioClipPtr& hitSound, float hitSoundVol, bool shouldBleed) {
    if (!target) return;
    const float dealt = target->TakeDamage(this, damage, 0, false);
    // A result of 0 covers a dodge as well as a held block, so both play the block sound. A broken
    // block that lets damage through counts as a hit.
    if (dealt > 0) {
        if (shouldBleed) target->Bleed(hitPosition);
        if (hitSound) SourceOf(*target).PlayOneShot(hitSound, hitSoundVol);
        // Health is read after the damage, so a fighter killed by this hit is not knocked back.
        if (knockbackTime > 0 && target->health > 0) target->DoKnockback(transform().position(), knockbackTime);
    } else if (Prefabs::instance && Prefabs::instance->blockSound) {
        SourceOf(*target).PlayOneShot(Prefabs::instance->blockSound, 3);
    }
}

// Returns the fighter found even if it blocked or dodged, so the result tells who was in range and
// not whether the hit hurt.
std::pair<Character*, engine::Vec3> Character::DoHitDamage(float damage, float extraRange, float knockbackTime,
                                                           const engine::AudioClipPtr& hitSound, float hitSoundVol,
                                                           bool shouldBleed) {
    const auto found = GetEnemyInAttackRange(extraRange);
    if (found.first) DoHitDamage(found.first, found.second, damage, knockbackTime, hitSound, hitSoundVol, shouldBleed);
    return found;
}
