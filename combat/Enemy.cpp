#include "combat/Enemy.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"

namespace {

constexpr float SUCKER_PUNCH_FLASH = 0.1f;
constexpr float SUCKER_PUNCH_HURT_TIME = 1.5f;
constexpr float SUCKER_PUNCH_SOUND_VOLUME = 0.3f;

}  // namespace

void Enemy::DoSuckerPunched() {
    if (suckerPunched) return;
    suckerPunched = true;
    Flash(SUCKER_PUNCH_FLASH);
    stopHurtinTime = static_cast<float>(engine::Time::time()) + SUCKER_PUNCH_HURT_TIME;
    if (const Prefabs* prefabs = Prefabs::instance) {
        PlaySound(prefabs->blockBreakSound, SUCKER_PUNCH_SOUND_VOLUME, engine::Random::Range(0.9f, 1.1f));
    }
    // The bonus gold for the punch comes with the combat screen's kill rewards.
    if (object().activeInHierarchy()) StartRoutine(SayAfterSuckerPunch());
}

engine::Routine Enemy::SayAfterSuckerPunch() {
    co_await engine::Seconds(SUCKER_PUNCHED_LINE_DELAY);
    if (isDead) co_return;
    Speak* bubble = Speak::Instantiate(*this);
    if (!bubble) co_return;
    bubble->transform().SetPosition(bubble->transform().position() + engine::Vec3{0, SUCKER_PUNCHED_BUBBLE_LIFT, 0});
    bubble->InstantSpeak(SUCKER_PUNCHED_LINE, true, voiceType);
}
