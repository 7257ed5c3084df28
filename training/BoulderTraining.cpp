/*
 * Runs a boulder that is broken like a fighter, one life after another, and pays the player
 * training ticks for it. Hits come in through TakeDamage and TakeAbsoluteDamage; Die then either
 * moves on to the next life with full health or, after the last, shatters the boulder and starts
 * DieForAWhile, which ends in Revive. The pair currentLife and health picks the picture, so both
 * must be set before UpdateBloodiness is called.
 */
#include "training/BoulderTraining.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Slots.h"
#include "fighters/Player.h"
#include "shell/Shake.h"
#include "training/GymSensei.h"

namespace {

// A float as it prints by default: the shortest text that reads back the same.
std::string Text(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string's end is taken from result.ptr.
    return std::string(buffer, result.ptr);
}

void ShowObjects(const std::vector<engine::Ref<engine::Object>>& objects, bool show) {
    for (const auto& o : objects) {
        if (o) o->SetActive(show);
    }
}

}  // namespace

void BoulderTraining::Start() {
    Character::Start();
    if (!shake) shake = GetComponent<Shake>();
    if (!boxCollider2D) boxCollider2D = GetComponent<engine::BoxCollider2D>();
    voice = Voice{};
    currentLife = 1;
    if (engine::SpriteRenderer* r = boulderSprite.get()) r->sprite = life1[0];
}

void BoulderTraining::OnEnable() {
    Character::OnEnable();
    // A boulder switched off while shattered may have missed the end of its timed wait, so it is
    // brought back here. The old routine is stopped first, or it could revive the boulder a second
    // time.
    if (isDead) {
        deadRoutine_.Stop();
        Revive();
    }
}

// Undoes what Die and DieForAWhile switched off. The life number needs no change, as Die has
// already set it back to 1.
void BoulderTraining::Revive() {
    if (engine::SpriteRenderer* r = boulderSprite.get()) r->SetEnabled(true);
    isDead = false;
    health = maxHealth;
    if (engine::BoxCollider2D* box = boxCollider2D.get()) box->SetEnabled(true);
    ShowObjects(turnTheseOffDuringDeathAnimation, true);
}

float BoulderTraining::DamageDivisor(double powerProgress) {
    double pct = powerProgress * 100;
    if (pct > 100) {
        // Above the target each further stretch counts less, from the top tier down.
        static constexpr struct {
            double bound, rate;
        } TIERS[] = {{500, 0.008}, {400, 0.017}, {300, 0.035}, {200, 0.07},
                     {100, 0.15},  {50, 0.3},    {25, 0.45},   {0, 0.6}};
        // Takes the excess apart from the highest bound down, leaving each tier only its own
        // stretch. Progress 1.5 gives an excess of 50: the part above 25 adds 25 * 0.45 = 11.25,
        // the rest adds 25 * 0.6 = 15, and pct becomes 126.25.
        double excess = pct - 100;
        double pool = 0;
        for (const auto& tier : TIERS) {
            if (excess > tier.bound) {
                pool += (excess - tier.bound) * tier.rate;
                excess = tier.bound;
            }
        }
        pct = 100 + pool;
    }
    // No progress gives 1.45, which softens hits, and progress 1 gives 0.46, which more than
    // doubles them. The line reaches zero near a pct of 146, so without the lower limit the
    // division would blow up or change sign.
    const float divisor = 1.45f - 0.0099f * static_cast<float>(pct);
    return divisor < MIN_DIVISOR ? MIN_DIVISOR : divisor;
}

float BoulderTraining::CalculateDamageToMe(Character* /*attacker*/, float damage) {
    const Player* player = Player::instance;
    // With no player the progress counts as 0.
    const double progress = player ? player->GetPowerProgressForGym().ToDouble() : 0;
    const float divisor = DamageDivisor(progress);
    engine::Log::Info(Text(damage) + " / " + Text(divisor) + " = " + Text(damage / divisor));
    return damage / divisor;
}

float BoulderTraining::TakeDamage(Character* damageSource, float rawDamage, float staminaDamage, bool ignoreBlock) {
    // A hit that is both heavy on stamina and ignores blocking takes a fixed LIFE_DAMAGE, whatever
    // its raw damage. For other hits the boulder's whole current stamina is passed on in place of
    // the hit's own stamina damage.
    if (staminaDamage > HEAVY_STAMINA_DAMAGE && ignoreBlock) {
        TakeAbsoluteDamage(damageSource, LIFE_DAMAGE);
        return LIFE_DAMAGE;
    }
    return Character::TakeDamage(damageSource, rawDamage, stamina, ignoreBlock);
}

void BoulderTraining::TakeAbsoluteDamage(Character* damageSource, float damage) {
    if (isDead) return;
    stamina = maxStamina;
    // Compares with the health from before the hit, so it has to precede the base call. A hit that
    // uses up the health earns nothing here, because Die pays for a broken life.
    if (damage < health) {
        if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(TICKS_PER_HIT));
    }
    Character::TakeAbsoluteDamage(damageSource, damage);
    if (Shake* jitter = shake.get()) {
        jitter->shakeDuration = SHAKE_TIME;
        jitter->disableOnFinish = true;
        jitter->SetEnabled(true);
    }
}

const BoulderTraining::Life& BoulderTraining::CurrentLifeSprites() const {
    switch (currentLife) {
        case 2: return life2;
        case 3: return life3;
        case 4: return life4;
        default: return life1;
    }
}

void BoulderTraining::UpdateBloodiness() {
    // The limits are plain health points, not shares of maxHealth, and each belongs to the worse
    // stage: 81 is stage 0, 80 is stage 1, and 20 or less is stage 4.
    const int stage = health > 80 ? 0 : health > 60 ? 1 : health > 40 ? 2 : health > 20 ? 3 : 4;
    engine::SpriteRenderer* r = boulderSprite.get();
    if (!r) return;
    const engine::SpritePtr& next = CurrentLifeSprites()[static_cast<std::size_t>(stage)];
    // Must be compared before the picture is replaced. The crack then sounds once per new stage,
    // while further hits within a stage and the return to an unbroken picture stay silent.
    const bool changed = r->sprite != next;
    r->sprite = next;
    if (stage != 0 && changed && crackingSound) {
        if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(crackingSound, CRACK_VOLUME);
    }
}

void BoulderTraining::Die(Character* /*damageSource*/, float /*fatalDamage*/) {
    const engine::TemplateOf<engine::ParticleSystem>* effect = nullptr;
    engine::Vec3 at = transform().position();
    engine::AudioClipPtr sound;
    Player* player = Player::instance;
    engine::Log::Info("BoulderTraining: life " + std::to_string(currentLife) +
                      (currentLife >= LIVES ? " broken, the boulder shatters" : " broken"));
    if (currentLife >= LIVES) {
        // Life, health and picture are reset while the boulder is hidden, so it comes back whole.
        // Unlike the other branch, this one leaves isDead alone until Revive clears it.
        currentLife = 1;
        health = maxHealth;
        UpdateBloodiness();
        if (engine::BoxCollider2D* box = boxCollider2D.get()) box->SetEnabled(false);
        deadRoutine_.Stop();
        deadRoutine_ = StartRoutine(DieForAWhile());
        effect = &rocksFlyLarge;
        sound = bigBreakSound;
        if (player) player->AddTrainingTicks(engine::Decimal(TICKS_PER_SHATTER));
    } else {
        const engine::Ref<engine::Object>* positions[] = {&life1ExplosionPosition, &life2ExplosionPosition,
                                                          &life3ExplosionPosition};
        // A life number out of range (a scene value gone wrong) uses the nearest life's spot.
        const int broken = std::clamp(currentLife, 1, LIVES - 1);
        // Breaking life 2 uses positions[1]; if that spot is not set, the burst stays at the
        // boulder's own position.
        if (const engine::Object* spot = positions[broken - 1]->get()) at = spot->transform().position();
        effect = &rocksFly;
        // Cleared at once so that the next life can be hit, since TakeAbsoluteDamage ignores hits
        // while isDead is set.
        isDead = false;
        health = maxHealth;
        ++currentLife;
        UpdateBloodiness();
        Flash(FLASH_TIME);
        sound = smallBreakSound;
        if (player) player->AddTrainingTicks(engine::Decimal(TICKS_PER_LIFE));
    }
    if (sound) {
        if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(sound, BREAK_VOLUME);
    }
    Burst(*effect, at);
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
}

void BoulderTraining::Bleed(engine::Vec3 hitPosition) { Burst(stoneBlood, hitPosition + engine::Vec3{3, 3, 0}); }

void BoulderTraining::Burst(const engine::TemplateOf<engine::ParticleSystem>& effect, engine::Vec3 at) {
    if (!effect) return;
    engine::ParticleSystem* burst = effect.Instantiate(scene());
    if (!burst) return;
    // Placed before it is switched on, so the effect does not begin at the template's position;
    // the copy is destroyed after its startLifetime.
    burst->transform().SetPosition(at);
    burst->object().SetActive(true);
    scene().Destroy(&burst->object(), burst->startLifetime);
}

engine::Routine BoulderTraining::DieForAWhile() {
    ShowObjects(turnTheseOffDuringDeathAnimation, false);
    if (engine::SpriteRenderer* r = boulderSprite.get()) r->SetEnabled(false);
    // The collider was already disabled by Die, so nothing remains to hit during this wait.
    co_await engine::Seconds(SHATTERED_TIME);
    Revive();
}

void BoulderTraining::ListSlots(engine::SlotList& slots) const {
    slots.Owner("BoulderTraining");
    slots.Add("stoneBlood", stoneBlood);
    slots.Add("rocksFly", rocksFly);
    slots.Add("rocksFlyLarge", rocksFlyLarge);
    slots.Add("boulderSprite", boulderSprite);
    slots.Add("life1ExplosionPosition", life1ExplosionPosition);
    slots.Add("life2ExplosionPosition", life2ExplosionPosition);
    slots.Add("life3ExplosionPosition", life3ExplosionPosition);
    slots.Add("crackingSound", crackingSound);
    slots.Add("smallBreakSound", smallBreakSound);
    slots.Add("bigBreakSound", bigBreakSound);
    slots.Add("shake", shake);
}
