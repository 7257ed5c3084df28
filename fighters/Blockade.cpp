#include "fighters/Blockade.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "shell/Game.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { Blockade::onFarewell.Clear(); });

// The least a hit does, however weak the attacker.
constexpr float MIN_HIT_DAMAGE = 4;
// How long a hit shakes the barrier.
constexpr float HIT_SHAKE_TIME = 0.05f;
// The text-flash rhythm: shown with a beep, then hidden.
constexpr float FLASH_SHOWN_TIME = 0.6f;
constexpr float FLASH_HIDDEN_TIME = 0.3f;
constexpr float DEATH_SOUND_VOLUME = 0.65f;

float Now() { return static_cast<float>(engine::Time::time()); }

}  // namespace

void Blockade::Start() {
    Character::Start();
    if (Sprite) standardSprite = Sprite->sprite;
    // The barrier talks only through its text.
    voice = Voice{};
    if (!HasPowerRange()) {
        engine::Log::Error("Blockade: powerRangeStart and powerRangeEnd are both " + std::to_string(powerRangeStart) +
                           "; every hit does the least damage");
    }
    // Without a combat screen the position is the dream level's.
    const StagePosition at = FighterWorld::current ? FighterWorld::current->CurrentStagePosition() : StagePosition{};
    if (Player::instance && !Player::instance->HasNotStartedTraining(at.zone, at.area, at.stage)) {
        object().SetActive(false);
    }
}

void Blockade::Update() {
    Character::Update();
    if (timesHit > 0 && Now() - lastHitTime > IDLE_TIME_TO_REGENERATE) Regenerate();
}

float Blockade::CalculateDamageToMe(Character* attacker, float /*damage*/) {
    if (invincible) return 0;
    const float fullPowerHit = maxHealth / HITS_TO_KILL;
    // Without a usable range (or an attacker) a hit is the weakest one.
    float t = 0;
    if (attacker && HasPowerRange()) {
        t = (attacker->powerLevel.ToSingle() - powerRangeStart) / (powerRangeEnd - powerRangeStart);
    }
    return std::max(MIN_HIT_DAMAGE + (fullPowerHit - MIN_HIT_DAMAGE) * t, MIN_HIT_DAMAGE);
}

void Blockade::TakeAbsoluteDamage(Character* damageSource, float damage) {
    if (isDead) return;
    stamina = maxStamina;
    Character::TakeAbsoluteDamage(damageSource, damage);
    if (shake) {
        shake->shakeDuration = HIT_SHAKE_TIME;
        shake->disableOnFinish = true;
        shake->SetEnabled(true);
    }
    if (invincible) return;
    ++timesHit;
    lastHitTime = Now();
    if (timesHit >= HITS_TO_KILL) Regenerate();
}

void Blockade::Regenerate() {
    timesHit = 0;
    if (!(health > 0)) return;
    invincible = true;
    StopRoutines();
    if (object().activeInHierarchy()) regenerationRoutine_ = StartRoutine(Regeneration());
}

engine::Routine Blockade::Regeneration() {
    // A call past the last message repeats the farewell rather than reading past the list.
    const int index = std::clamp(msgIndex, 0, MESSAGE_COUNT - 1);
    if (tooWeakText) tooWeakText->text = std::string(TOO_WEAK_MESSAGES[static_cast<std::size_t>(index)]);
    ShowText(true);
    msgIndex = index + 1;
    textFlashRoutine_ = StartRoutine(TextFlash());
    const bool farewell = msgIndex >= MESSAGE_COUNT;
    if (farewell) {
        timesHit = 0;
    } else {
        if (healingHum) healingHum->Play();
        while (health < maxHealth) {
            co_await engine::NextFrame();
            health += HEALING_PER_SECOND * engine::Time::deltaTime();
        }
        if (healingHum) healingHum->Stop();
        health = maxHealth;
        invincible = false;
        timesHit = 0;
    }
    co_await engine::Seconds(MESSAGE_HOLD_TIME);
    StopRoutine(textFlashRoutine_);
    ShowText(false);
    if (farewell) {
        // At least the health left, so a barrier with more than the usual health still leaves.
        TakeAbsoluteDamage(Player::instance, std::max(FAREWELL_DAMAGE, health));
        onFarewell.Invoke();
    }
}

engine::Routine Blockade::TextFlash() {
    for (;;) {
        ShowText(true);
        if (beepingAudioSource && !tooWeakSounds.empty()) {
            const int pick = engine::Random::Range(0, static_cast<int>(tooWeakSounds.size()));
            beepingAudioSource->PlayOneShot(tooWeakSounds[static_cast<std::size_t>(pick)]);
        }
        co_await engine::Seconds(FLASH_SHOWN_TIME);
        ShowText(false);
        co_await engine::Seconds(FLASH_HIDDEN_TIME);
    }
}

void Blockade::Die(Character* /*damageSource*/, float /*fatalDamage*/) {
    if (deathSound) PlaySound(deathSound, DEATH_SOUND_VOLUME, 1);
    if (Sprite) Sprite->sprite = deadSprite;
    const float stayTime = fadeOut ? fadeOut->FadeTime : 0;
    if (fadeOut) fadeOut->SetEnabled(true);
    const engine::Ref<Blockade> self(this);
    hideAfterDeath_ = Game::WaitAnd(stayTime, [self] {
        if (self) self->object().SetActive(false);
    });
}

void Blockade::Resurrect() {
    if (Sprite) Sprite->sprite = standardSprite;
    if (fadeOut) {
        fadeOut->SetEnabled(false);
        fadeOut->SetAllOpacity(1);
    }
    if (shake) shake->SetEnabled(false);
    timesHit = 0;
    msgIndex = 0;
    lastHitTime = 0;
    invincible = false;
    isDead = false;
    health = maxHealth;
    StopRoutines();
    // A hide still pending from the last death would take the revived barrier away again.
    Game::StopWaitAnd(hideAfterDeath_);
    if (healingHum) healingHum->Stop();
    ShowText(false);
    object().SetActive(true);
}

void Blockade::ShowText(bool shown) {
    if (tooWeakText) tooWeakText->SetEnabled(shown);
}

void Blockade::StopRoutines() {
    StopRoutine(textFlashRoutine_);
    StopRoutine(regenerationRoutine_);
}
