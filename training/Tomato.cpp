/*
 * Drives one tappable target from full health to popped and back. OnTap charges the player's
 * stamina, subtracts damage and either shows the new health or starts Death. Health also serves as
 * the state: at zero or below the tomato is popped or away, and both OnTap and the manager's
 * healing and targeting pass it over. Death and DoOnEntry share one routine handle and both end in
 * ResetTomate, which needs the place recorded by Start.
 */
#include "training/Tomato.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Random.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/Prefabs.h"
#include "shell/Shake.h"
#include "training/TomatoPickingManager.h"

namespace {

void SetShown(const engine::Ref<engine::Object>& o, bool shown) {
    if (engine::Object* object = o.get()) object->SetActive(shown);
}

}  // namespace

void Tomato::SetManager(TomatoPickingManager* owner) { manager_ = owner; }

void Tomato::Start() {
    if (!barSprites.empty()) sprite = barSprites.front();
    Bar::Start();
    shake = object().GetComponentInChildren<Shake>(true);
    rigidbody = GetComponent<engine::Collider2D>();
    // The pose must be stored before started_ is set and before the reset below, which moves the
    // tomato to it.
    startPos = transform().position();
    startRotation = transform().rotation();
    started_ = true;
    ResetTomate();
}

// Polled each frame, so one long touch gives a single direct tap and the next needs the finger
// lifted first.
void Tomato::Update() {
    if (!TapHandler::isHoldingFingerDown) holdingFingerDown = false;
}

// The very first enable skips the delay, so the tomato can be tapped at once; later ones send it
// away for a moment.
void Tomato::OnEnable() {
    if (!isFirstGymEntry) routine_ = StartRoutine(DoOnEntry());
    isFirstGymEntry = false;
}

void Tomato::OnDisable() {
    // Before it has started it has no place of its own to go back to.
    if (started_) ResetTomate();
}

// An untouched tomato costs 10 for either kind of tap; after that a direct tap costs 3.32 and an
// automatic one about 1.11. Healing leaves timesTapped alone, so a healed tomato does not charge
// 10 again.
float Tomato::DetermineStaminaCost(bool isDirectTap) const {
    if (timesTapped == 0) return FIRST_TAP_STAMINA;
    return isDirectTap ? TAP_STAMINA : TAP_STAMINA * INDIRECT_TAP_MULTI;
}

// Two straight lines joined at d = 1: 0 gives 4 taps, 0.5 gives 2.5, 1 gives 1, 2 gives about
// 0.66, and 3 or more stays at 0.323334. The clamps keep the result above zero, which
// CalculateDamage relies on when it divides by it.
float Tomato::TapsToKill(float d) {
    if (d <= 1) return TAPS_TO_KILL + (TAPS_TO_KILL_AT_COMPLETION - TAPS_TO_KILL) * Clamp01(d);
    return TAPS_TO_KILL_AT_COMPLETION +
           (TAPS_TO_KILL_AT_MASTERY - TAPS_TO_KILL_AT_COMPLETION) * Clamp01((d - 1) / (PROGRESS_MASTERY - 1));
}

// Without a player the progress is 0, so a direct tap does 100 / 4 = 25. At progress 2, d is 3 and
// a direct tap does about 309, an automatic one about 103, so either pops a tomato in one go.
float Tomato::CalculateDamage(bool isDirectTap) {
    const Player* player = Player::instance;
    const float progress = player ? static_cast<float>(player->GetPowerProgressForGym()) : 0;
    const float damage = MAX_HEALTH / TapsToKill(progress * PROGRESS_HACK);
    return isDirectTap ? damage : damage * INDIRECT_TAP_MULTI;
}

void Tomato::OnTap(bool isDirectTap) {
    Player* player = Player::instance;
    const float cost = DetermineStaminaCost(isDirectTap);
    TomatoPickingManager* owner = manager();
    // These checks come before any stamina is taken, so a refused tap costs nothing.
    if (isDirectTap && holdingFingerDown) return;
    if (health <= 0 || !player || !player->HasSufficientStamina(cost)) return;
    if (owner && owner->isLeaving) return;

    player->ReduceStamina(cost, NO_REGEN_TIME);
    health -= CalculateDamage(isDirectTap);
    ++timesTapped;
    if (engine::AudioSource* source = hitSound.get(); source && Prefabs::instance) {
        const Prefabs& prefabs = *Prefabs::instance;
        const engine::AudioClipPtr& clip = engine::Random::Range(0, 100) < 51 ? prefabs.hitSound2 : prefabs.hitSound1;
        if (clip) source->PlayOneShot(clip, HIT_VOLUME);
    }
    if (owner) {
        owner->ShowPlayerArmAt(transform());
        owner->HealOtherTomatoes(this);
    }
    if (health > 0) {
        SetShown(healthBar, true);
        UpdateHealthBar();
        if (Shake* jitter = shake.get()) {
            jitter->shakeDuration = SHAKE_TIME;
            jitter->SetEnabled(true);
        }
    } else {
        // An earlier routine still waiting would call ResetTomate in the middle of the fall, so it
        // is stopped first.
        routine_.Stop();
        routine_ = StartRoutine(Death());
    }
    // Set after an automatic tap as well, as long as the finger is down.
    if (TapHandler::isHoldingFingerDown) holdingFingerDown = true;
}

// UpdateSprite works on the inherited sprite field, so that is pointed at each renderer in turn
// and stays on the last one set.
void Tomato::UpdateHealthBar() {
    for (const auto& each : barSprites) {
        if (!each) continue;
        sprite = each;
        UpdateSprite(true);
    }
}

void Tomato::ResetTomate() {
    if (engine::Collider2D* body = rigidbody.get()) {
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(0);
        body->gravityScale = 0;
    }
    transform().SetPosition(startPos);
    transform().SetRotation(startRotation);
    timesTapped = 0;
    health = MAX_HEALTH;
    SetShown(healthBar, false);
}

// Health stays at or below zero through both waits, so the tomato can't be tapped or healed until
// the reset. The manager is told before the first wait, so the pick counts at once and not when
// the tomato returns.
engine::Routine Tomato::Death() {
    SetShown(healthBar, false);
    if (Shake* jitter = shake.get()) jitter->SetEnabled(false);
    if (engine::Collider2D* body = rigidbody.get()) {
        body->gravityScale = POP_GRAVITY_SCALE;
        body->AddForce({engine::Random::Range(-6000.0f, 6000.0f), engine::Random::Range(300.0f, 4500.0f)});
    }
    if (engine::AudioSource* pop = popSound.get()) {
        pop->SetTime(0);
        pop->Play();
    }
    if (TomatoPickingManager* owner = manager()) owner->OnTomatoDied();
    co_await engine::Seconds(POP_SOUND_TIME);
    if (engine::AudioSource* pop = popSound.get()) pop->Stop();
    co_await engine::Seconds(AWAY_AFTER_POP);
    ResetTomate();
}

engine::Routine Tomato::DoOnEntry() {
    // Away (and out of reach) for a moment each time the player comes back to the field.
    transform().SetPosition({0, 0, 0});
    // Zero health makes OnTap refuse the tomato without going through Death, so being away pays
    // nothing.
    health = 0;
    SetShown(healthBar, false);
    co_await engine::Seconds(engine::Random::Range(MIN_AWAY_ON_ENTRY, MAX_AWAY_ON_ENTRY));
    ResetTomate();
}
