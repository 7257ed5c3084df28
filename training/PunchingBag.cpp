/*
 * Turns hits on the bag into reactions, training ticks and success reports, and restores it after
 * a knock-out. CalculateDamageToMe scales a hit by power level; TakeAbsoluteDamage shows and
 * rewards it before passing it to Character; Die starts the Death routine, which refills health.
 * Animations go through Play, which also drives the body chosen by SetColour.
 */
#include "training/PunchingBag.h"

#include "engine/Time.h"
#include "fighters/Player.h"
#include "items/ItemList.h"
#include "shell/Prefabs.h"
#include "training/GymSensei.h"

void PunchingBag::Start() {
    Character::Start();
    voice = Voice{};
    // The gym master may have given it its lesson's colour before it started (1 otherwise).
    SetColour(colour);
    Play("Idle");
}

// A number outside 1 to 3 hides every body and leaves activeBag empty; Play then drives only the
// bag's own animator.
void PunchingBag::SetColour(int newColour) {
    colour = newColour;
    const engine::Ref<engine::Object> bodies[] = {Colour1, Colour2, Colour3};
    activeBag = nullptr;
    for (int i = 0; i < 3; ++i) {
        engine::Object* body = bodies[i].get();
        if (!body) continue;
        body->SetActive(i + 1 == newColour);
        if (i + 1 == newColour) activeBag = body->GetComponent<engine::Animator>();
    }
}

void PunchingBag::Play(std::string_view animName) {
    intendedAnimation = std::string(animName);
    if (engine::Animator* own = Anim.get()) own->Play(animName);
    if (engine::Animator* body = activeBag.get()) body->Play(animName);
}

void PunchingBag::TakeAbsoluteDamage(Character* damageSource, float damage) {
    if (isDead) return;
    stamina = maxStamina;
    // Damage of 10 against a maximum of 200 is 5 percent, a medium hit. A maximum of 0 counts as
    // 100 percent and avoids the division.
    const float share = maxHealth > 0 ? damage / maxHealth * 100 : 100;
    Play(share < LIGHT_HIT_BELOW ? "LightHit" : share < MEDIUM_HIT_BELOW ? "MediumHit" : "HeavyHit");
    // A hit that uses up the remaining health earns no hit ticks here, since Die pays for the
    // knock-out.
    if (damage < health) {
        if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(TICKS_PER_HIT));
    }
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
    Character::TakeAbsoluteDamage(damageSource, damage);
}

void PunchingBag::Die(Character* /*damageSource*/, float /*fatalDamage*/) {
    health = 0;
    if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(TICKS_PER_KNOCK_OUT));
    // Stops an earlier recovery, which could otherwise stand the bag up in the middle of this
    // fall.
    deathRoutine_.Stop();
    deathRoutine_ = StartRoutine(Death(true));
}

engine::Routine PunchingBag::Death(bool resetAfterward) {
    Prefabs* prefabs = Prefabs::instance;
    if (prefabs) PlaySound(prefabs->ripTearSound, RIP_VOLUME, 1);
    Play("Death");
    if (healthBar) healthBar->SetActive(false);
    co_await engine::Seconds(THUD_DELAY);
    if ((prefabs = Prefabs::instance)) PlaySound(prefabs->sandyThudSound, THUD_VOLUME, 1);
    if (!resetAfterward) co_return;
    co_await engine::Seconds(STAND_UP_DELAY);
    Play("Idle");
    health = maxHealth;
    // Until this is cleared, TakeAbsoluteDamage ignores hits, so a fallen bag pays nothing.
    isDead = false;
    if (healthBar) healthBar->SetActive(true);
}

float PunchingBag::CalculateDamageToMe(Character* attacker, float damage) {
    if (!attacker) return damage;
    Player* player = Player::instance;
    const bool pills = player && attacker == player &&
                       static_cast<double>(player->neuroPillEndTime) > engine::Time::realtimeSinceStartup();
    if (!pills) return damage * attacker->CalculatePowerDifferenceFactor(GetEffectivePowerLevel());
    // The pills count against the bag only, and only for this one calculation.
    const engine::Decimal before = player->powerLevel;
    // The raised level is visible to everything that reads the player, so it must be restored
    // below before any return.
    player->powerLevel = before + (player->gymMeta.targetPowerLevelMax - player->gymMeta.startingPowerLevelMax) *
                                      engine::Decimal(static_cast<double>(ItemList::NEURO_PILL_MODIFIER));
    const float factor = player->CalculatePowerDifferenceFactor(GetEffectivePowerLevel());
    player->powerLevel = before;
    return damage * factor;
}
