/*
 * Spawns a beam or a wave on a fighter and runs it from charge to explosion. The spawn functions
 * set the owner, stats and anchors that Start() reads to place and colour the object and begin the
 * charge. Update() then waits for the charge animation, fires, and from then on moves the head,
 * stretches the middle piece after it and looks for hits through the two trigger zones. A
 * firedTime above 0 marks the fired phase, and hasExploded stops everything after the end.
 */
#include "fighters/EnergyBeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/EnergyView.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "shell/TriggerZone.h"

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

bool IsThePlayer(const Character* fighter) {
    return fighter && Player::instance && static_cast<const Character*>(Player::instance) == fighter;
}

// A piece in the inner colour and its outline (first child sprite) in the outer one.
void Colour(engine::SpriteRenderer* piece, engine::Color32 inner, engine::Color32 outer) {
    if (!piece) return;
    piece->color = inner.ToColor();
    if (piece->transform().childCount() == 0) return;
    if (auto* outline = piece->transform().GetChild(0)->object().GetComponent<engine::SpriteRenderer>()) {
        outline->color = outer.ToColor();
    }
}

void Show(engine::SpriteRenderer* piece, bool shown) {
    if (piece) piece->object().SetActive(shown);
}

// Puts the beam at the anchor (the owner itself without one) at local zero.
void ParentTo(engine::Transform& beam, const engine::Ref<engine::Object>& anchor, Character* owner) {
    engine::Transform* parent = anchor ? &anchor->transform() : (owner ? &owner->transform() : nullptr);
    beam.SetParent(parent, false);
    beam.SetLocalPosition({0, 0, 0});
}

}  // namespace

// Gives null when the template yields no beam. The aura colours are copied at this moment, so a
// later change of the owner's aura does not reach a beam already spawned.
EnergyBeam* EnergyBeam::Spawn(Character& owner, const engine::TemplateOf<EnergyBeam>& from, engine::Object* anchor) {
    engine::Transform* parent = anchor ? &anchor->transform() : &owner.transform();
    EnergyBeam* beam = from.Instantiate(owner.scene(), parent);
    if (!beam) return nullptr;
    beam->owner = &owner;
    beam->innerColor = owner.auraColourInner;
    beam->outerColor = owner.auraColourOuter;
    return beam;
}

EnergyBeam* EnergyBeam::SpawnBeam(Character& owner) {
    if (!Prefabs::instance) {
        engine::Log::Error("EnergyBeam: no asset registry to spawn a beam from");
        return nullptr;
    }
    EnergyBeam* beam = Spawn(owner, Prefabs::instance->energyBeam, owner.beamAnchor.get());
    if (!beam) return nullptr;
    // Without a charge sound Charge() plays no voice. The texts and animation names are not set
    // here, so a beam keeps the ones its template brings.
    beam->chargeSound.reset();
    beam->haSound = owner.voice.mediumHa;
    beam->stats = &BEAM;
    beam->chargeAnchor = owner.beamAnchor;
    beam->fireAnchor = owner.beamAnchor;
    return beam;
}

EnergyBeam* EnergyBeam::SpawnWave(Character& owner) {
    if (!Prefabs::instance) {
        engine::Log::Error("EnergyBeam: no asset registry to spawn a wave from");
        return nullptr;
    }
    EnergyBeam* wave = Spawn(owner, Prefabs::instance->energyWave, owner.waveChargeAnchor.get());
    if (!wave) return nullptr;
    wave->chargeSound = owner.voice.zenikan;
    wave->haSound = owner.voice.hugeHa;
    // IsWave() compares addresses, so this must point at WAVE itself and not at a copy with equal
    // values.
    wave->stats = &WAVE;
    wave->chargeAnimName = "Charge_Wave";
    wave->fireAnimName = "Fire_Wave";
    wave->ChargeHaText = "Zenikan...";
    wave->FireHaText = "HAAAAAAA!!!";
    // Enemies fire sooner than the player's own wave lets him.
    if (!IsThePlayer(&owner)) wave->preFireDelay = 0.45f;
    wave->chargeAnchor = owner.waveChargeAnchor;
    wave->fireAnchor = owner.waveFireAnchor;
    return wave;
}

void EnergyBeam::Start() {
    ParentTo(transform(), chargeAnchor, owner.get());
    if (start) startTrigger = start->GetComponent<TriggerZone>();
    if (end) endTrigger = end->GetComponent<TriggerZone>();
    beamChargeAnimators.clear();
    if (charge) {
        for (engine::Animator* animator : charge->object().GetComponentsInChildren<engine::Animator>(true)) {
            beamChargeAnimators.emplace_back(animator);
        }
    }
    for (const auto& piece : {charge, start, middle, end}) Colour(piece.get(), innerColor, outerColor);
    // Room for six digits and the terminator. An outer colour of 255, 128, 0 becomes "#FF8000".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", outerColor.r, outerColor.g, outerColor.b);
    haTextColor = std::string("#") + hex;
    if (explosion && explosion->transform().childCount() > 0) {
        if (auto* outline = explosion->transform().GetChild(0)->object().GetComponent<engine::SpriteRenderer>()) {
            outline->color = outerColor.ToColor();
        }
    }
    const energyview::Edges edges = energyview::ViewEdges();
    // Fixed once from the width of the view at the start: with a view 100 units wide the player's
    // beam reaches 60 units and anyone else's 180.
    maxRange = (edges.right - edges.left) * (IsThePlayer(owner.get()) ? 0.6f : 1.8f);
    Charge();
    firedTime = 0;
    clearingFiredText = false;
    finishedChargeTime = 0;
}

void EnergyBeam::Charge() {
    Character* self = owner.get();
    if (self) {
        self->Play(chargeAnimName);
        if (chargeSound) self->PlayVoiceSound(*chargeSound);
    }
    Show(charge.get(), true);
    // The explosion stays hidden through firing as well; Explode() is what shows it.
    for (const auto& piece : {start, middle, end, explosion}) Show(piece.get(), false);
    // The charge clip starts from its first frame, as a freshly made animator's default state does.
    for (const auto& ref : beamChargeAnimators) {
        engine::Animator* animator = ref.get();
        if (animator && animator->controller && !animator->controller->states.empty()) {
            animator->Play(animator->controller->states.front().name, 0);
        }
    }
    if (self && self->haaaText) {
        self->haaaText->ClearText();
        self->haaaText->AddCharacter(ChargeHaText, haTextColor, 32);
    }
}

void EnergyBeam::Update() {
    if (hasExploded) return;
    Character* self = owner.get();
    if (!self) {
        // Nobody is left to hold the beam up.
        Explode();
        return;
    }
    const float dt = static_cast<float>(engine::Time::deltaTime());
    if (self->isPaused) {
        // The pre-fire wait does not run down during a pause.
        if (finishedChargeTime > 0) finishedChargeTime += dt;
        for (const auto& ref : beamChargeAnimators) {
            if (ref) ref->speed = 0;
        }
        return;
    }
    for (const auto& ref : beamChargeAnimators) {
        if (ref) ref->speed = 1;
    }

    // An active charge piece stands for the charging phase. Fire() hides it, which keeps this
    // block from firing a second time.
    if (charge && charge->object().activeSelf()) {
        // The first animator alone times the charge; the others only play along.
        const engine::Animator* first = beamChargeAnimators.empty() ? nullptr : beamChargeAnimators.front().get();
        // A charge piece without an animator has nothing to wait for.
        const float progress = first ? first->normalizedTime() : 1.0f;
        // The test for 0 records the moment once. Without it the pre-fire wait would begin again
        // every frame.
        if (progress >= 1 && finishedChargeTime == 0) {
            finishedChargeTime = Now();
            // The last frame stays on screen.
            for (const auto& ref : beamChargeAnimators) {
                if (ref) ref->SetEnabled(false);
            }
        }
        if (progress >= 1 && Now() > finishedChargeTime + preFireDelay) Fire();
    }

    // The frame that fires passes this test too, so the head starts to advance at once.
    if (!HasFired()) return;
    const float now = Now();
    // Waits until the text has scrolled in and then half a second more: 10 letters take 0.5 s, so
    // the text leaves after 1 s. The flag makes this happen once.
    if (!clearingFiredText &&
        now > firedTime + FIRE_TEXT_LETTER_DELAY * static_cast<float>(FireHaText.size()) + 0.5f) {
        clearingFiredText = true;
        if (self->haaaText) {
            self->haaaText->ScrollTextAway(0.1f);
            self->haaaText->Shake(FIRE_TEXT_SHAKE_MAGNITUDE);
        }
    }
    const float facing = self->FacingSign();
    const bool zoneActive = (startTrigger && startTrigger->isZoneActive) || (endTrigger && endTrigger->isZoneActive);
    // CheckHit() deals damage and moves things, so it must run no more than once a frame, and it
    // runs only while a zone reports contact.
    const bool holding = zoneActive && CheckHit(*self);
    // The last damage tick or a clash may have ended this beam inside CheckHit(); it must not move
    // or stretch after that.
    if (hasExploded) return;
    // While a fighter is held, CheckHit() has already moved the head along with him, and the free
    // advance would come on top of that.
    if (!holding && end) end->transform().Translate({stats->speed * facing * dt, 0, 0});
    Stretch(facing);
    // Measured from where the owner is now, not from where he fired.
    if (end && std::fabs(end->transform().position().x - self->transform().position().x) >= maxRange) Explode();
}

// Fills the gap between start and head by scaling the middle piece and centring it between them.
// With a sprite width of 6 and a length of 30 the scale is (30 - 6) / 6 = 4, and the centre lies
// 15 units ahead of the start.
void EnergyBeam::Stretch(float facing) {
    if (!start || !end || !middle) return;
    const float startX = start->transform().position().x;
    const float length = std::fabs(end->transform().position().x - startX);
    const float width = static_cast<float>(stats->spriteWidth);
    // Just after firing the ray is shorter than one sprite; a negative scale would mirror it.
    const float scaleX = width > 0 ? std::max(0.0f, (length - width) / width) : 0.0f;
    engine::Transform& m = middle->transform();
    m.SetLocalScale({scaleX, 1, 1});
    const engine::Vec3 at = m.position();
    m.SetPosition({startX + length / 2 * facing, at.y, at.z});
}

void EnergyBeam::Fire() {
    Character* self = owner.get();
    if (!self) return;
    self->PlaySound(fireSound, 0.25f, 1);
    self->Play(fireAnimName);
    self->PlayVoiceSound(haSound);
    if (self->haaaText) {
        self->haaaText->ClearText();
        self->haaaText->ScrollTextIn(FireHaText, haTextColor, 48, FIRE_TEXT_LETTER_DELAY, false);
        self->haaaText->Shake(FIRE_TEXT_SHAKE_MAGNITUDE);
    }
    firedTime = Now();
    // Matters for the wave, whose charge and fire anchors are separate; a beam has one anchor for
    // both.
    ParentTo(transform(), fireAnchor, self);
    // One unit back towards the owner.
    transform().Translate({-self->FacingSign(), 0, 0});
    Show(charge.get(), false);
    for (const auto& piece : {start, middle, end}) Show(piece.get(), true);
}

// First means first in the order the query returns; distances are not compared. A missing or
// inactive zone finds nothing.
engine::Collider2D* EnergyBeam::FirstOther(const TriggerZone* zone) const {
    if (!zone || !zone->isActiveAndEnabled() || !zone->collider) return nullptr;
    // More than one slot: the owner's own collider, or this beam's other piece, may come first.
    std::array<engine::Collider2D*, 8> results{};
    const int count =
        engine::Physics2D::For(scene())->OverlapCollider(*zone->collider, zone->contactFilter, results);
    const engine::Transform* ownerTransform = owner ? &owner->transform() : nullptr;
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* c = results[static_cast<std::size_t>(i)];
        if (!c) continue;
        engine::Object& other = c->object();
        // The owner's own parts are no obstacle to his beam.
        if (ownerTransform && other.transform().IsChildOf(*ownerTransform)) continue;
        // Catches this beam's own pieces even when the beam does not hang below its owner.
        if (&other == &object() || other.transform().IsChildOf(transform())) continue;
        return c;
    }
    return nullptr;
}

bool EnergyBeam::CheckHit(Character& self) {
    // The start zone is asked first, so something close to the owner is dealt with before whatever
    // the head touches.
    engine::Collider2D* collision = FirstOther(startTrigger.get());
    if (!collision) collision = FirstOther(endTrigger.get());
    if (!collision) return false;
    engine::Object& hitObject = collision->object();

    if (Character* target = hitObject.GetComponent<Character>()) {
        const float dt = static_cast<float>(engine::Time::deltaTime());
        // For a beam and a frame of 0.02 s this is 80 * 0.02 = 1.6 units, or 0.4 against a block.
        float push = stats->speedWhileHitting * dt;
        if (target->IsBlocking()) push *= 0.25f;
        if (!target->AllowKnockback()) push = 0;
        // Pushed backwards from the way the target faces.
        const float delta = target->Sprite ? -push * target->FacingSign() : push;
        // Head and target move by the same amount, which keeps the head on the fighter it pushes.
        if (end) end->transform().Translate({delta, 0, 0});
        target->MoveTransform(delta);
        const float now = Now();
        // The push applies every frame, but damage waits for this interval.
        if (now > lastHitTime + SECONDS_BETWEEN_HITS) {
            lastHitTime = now;
            // hits counts over the whole life of the beam, not per target. A wave deals four ticks
            // of 8, and the fifth tick is the explosion with 35; a beam deals one tick of 5 and
            // then 30.
            if (hits >= stats->hitsBeforeExplosion) {
                target->TakeDamage(&self, static_cast<float>(stats->explosionDamage));
                target->DoKnockback(transform().position(), stats->explosionKnockbackTime);
                // Must follow the damage, because it reads the target's remaining health.
                CheckAchievements(*target);
                Explode();
            } else {
                target->TakeDamage(&self, static_cast<float>(stats->hitDamage));
                ++hits;
                CheckAchievements(*target);
            }
        }
        return true;
    }

    const std::string& tag = hitObject.tag();
    // The blast is removed and the beam goes on unharmed.
    if (tag == BLAST_HEAD_TAG) {
        scene().Destroy(&hitObject);
        if (IsThePlayer(&self)) AddAchievement(Player::Achievement::BEAM_BEATS_BLAST);
    } else if (tag == BEAM_HEAD_TAG || tag == WAVE_HEAD_TAG) {
        // The tag sits on the head piece, while the component is on the root above it.
        EnergyBeam* other = hitObject.GetComponentInParent<EnergyBeam>();
        if (!other) {
            Explode();
        } else if (other->stats->priority > stats->priority) {
            // A wave (priority 2) ends a beam (priority 1) and goes on, while two of the same kind
            // end each other. The other side may find the same clash itself, and Explode() ignores
            // the second call.
            Explode();
        } else if (stats->priority > other->stats->priority) {
            other->Explode();
        } else {
            Explode();
            other->Explode();
        }
    } else {
        // Anything else in the way, such as an obstacle, ends the beam.
        Explode();
    }
    // Nothing is held, so a beam that survived the contact keeps advancing in Update().
    return false;
}

void EnergyBeam::CheckAchievements(Character& target) const {
    // Only a wave that has just brought the target to zero health or below counts.
    if (!IsWave() || target.health > 0) return;
    if (IsThePlayer(&target)) AddAchievement(Player::Achievement::KILLED_BY_WAVE);
    Character* self = owner.get();
    // IsThePlayer() is false for null, so self is not dereferenced without an owner. The boss must
    // have more than 95% of the player's power: against 1000, 951 counts and 950 does not.
    if (IsThePlayer(self) && target.IsBoss() &&
        target.GetEffectivePowerLevel() > self->GetEffectivePowerLevel() * engine::Decimal::Parse("0.95")) {
        AddAchievement(Player::Achievement::WAVE_FINISHER);
    }
}

void EnergyBeam::Explode() {
    // Range, hits and the other beam in a clash can all call this, so later calls do nothing.
    if (hasExploded) return;
    hasExploded = true;
    Character* self = owner.get();
    if (self) self->PlaySound(explodeSound, 0.2f, 1);
    if (explosion) {
        engine::Object& piece = explosion->object();
        // The explosion is a piece of the beam and would be destroyed with it, so it is detached,
        // in place, before the beam object goes.
        piece.transform().SetParent(nullptr, true);
        piece.SetActive(true);
        scene().Destroy(&piece, EXPLOSION_LIFETIME);
    }
    if (self && self->haaaText) self->haaaText->ScrollTextAway(0.1f);
    scene().Destroy(&object());
}
