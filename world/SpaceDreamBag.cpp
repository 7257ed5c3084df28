/*
 * Turns hits on the bag into a scripted climb: the damage is a fixed share of its health, and one
 * counter, hits, running from 0 to 5, picks the reaction, sets the player's exp and times his
 * power gains.
 */
#include "world/SpaceDreamBag.h"

#include <cmath>

#include "engine/Object.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"

void SpaceDreamPunchingBag::Update() {
    Character::Update();
    if (completionText) completionText->text = CompletionText();
}

std::string SpaceDreamPunchingBag::CompletionText() const {
    // The breaking hit leaves health below zero, which would read as too much: a share of -0.8
    // floors to -1 and gives 101%.
    if (done) return "100%";
    const double share = maxHealth > 0 ? static_cast<double>(health) / maxHealth * 100 : 0;
    return std::to_string(100 - static_cast<int>(std::floor(share))) + "%";
}

float SpaceDreamPunchingBag::CalculateDamageToMe(Character* /*attacker*/, float /*damage*/) {
    return maxHealth / HITS_TO_EMPTY;
}

void SpaceDreamPunchingBag::TakeAbsoluteDamage(Character* /*damageSource*/, float damage) {
    // No ticks, no report to a gym master, no damage handling of the fighter's own.
    stamina = maxStamina;
    health -= damage;
    static constexpr const char* REACTIONS[] = {"LightHit", "MediumHit", "HeavyHit"};
    Play(REACTIONS[hits % 3]);
    // Only a third hit can raise power or break the bag. From full health 125 shares empty it, so
    // it breaks on hit 126, where hits is 5 and the last power gain is paid before done is set.
    if (hits % 3 == 2) {
        Player* player = Player::instance;
        if (!done && hits == CYCLE - 1 && player) {
            player->powerLevel = player->powerLevel + POWER_PER_CYCLE;
            player->basePowerLevel = player->basePowerLevel + POWER_PER_CYCLE;
            player->ShowFloatingPowerGain(POWER_PER_CYCLE);
        }
        if (health <= 0 && !done) {
            done = true;
            StartRoutine(Death(false));
        }
    }
    hits = (hits + 1) % CYCLE;
    // Uses the advanced counter, so exp climbs by sixths and is back at 0 on the sixth hit.
    if (Player* player = Player::instance) player->exp = player->expRequired / CYCLE * hits;
}

Speak* SpaceDreamSensei::CreateSpeak(bool skippable) {
    Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || !prefabs->speakTall) return Sensei::CreateSpeak(skippable);
    engine::Object* made = prefabs->speakTall(scene(), &transform());
    Speak* bubble = made ? made->GetComponent<Speak>() : nullptr;
    if (!bubble) return nullptr;
    bubble->transform().SetLocalPosition(TALL_SPEAK_OFFSET);
    bubble->SetSource(this);
    bubble->allowSkip = skippable;
    return bubble;
}
