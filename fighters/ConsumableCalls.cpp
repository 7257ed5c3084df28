// What the reply to a consumable's use changes on the player.
#include "fighters/ConsumableCalls.h"

#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/ExperienceCalls.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "server/PlayerRecords.h"
#include "shell/AchievementEvents.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { ConsumableCalls::onUsed.Clear(); });

// The buff a consumable gives runs until this real time.
float* EndTimeOf(Player& player, Consumable::Type type) {
    // The caller sets no timer when it gets null, as for a bean. The return after the switch
    // covers a value outside the enum.
    switch (type) {
        case Consumable::Type::STAMINA_PILLS: return &player.staminaPillEndTime;
        case Consumable::Type::EXP_PILLS: return &player.xpUpEndTime;
        case Consumable::Type::NEURO_PILLS: return &player.neuroPillEndTime;
        case Consumable::Type::SOUL_ORB: return &player.soulOrbEndTime;
        // The buff bar shows the auto-tapper's time, and the reply carries it like the others'.
        case Consumable::Type::AUTO_TAPPER: return &player.autoTapperEndTime;
        case Consumable::Type::BEAN: return nullptr;
    }
    return nullptr;
}

// True while the player fights the current enemy and it is a boss.
bool IsFightingBoss(const Player& player) {
    if (!player.IsEngagedWithEnemy()) return false;
    const Character* enemy = FighterWorld::current ? FighterWorld::current->CurrentEnemy() : nullptr;
    return enemy && enemy->IsBoss();
}

}  // namespace

// Sends the use to the server along with the player's health in percent, then applies the reply.
// Health 30 of 120 is sent as 25; without a player, or with a maximum of 0, it is 0. The
// consumable is copied into the reply handler, which may run after the caller's own is gone.
void ConsumableCalls::UseConsumable(const Consumable& c, std::function<void(bool success)> then,
                                    CloudHelper::Callback onError) {
    float healthPercentage = 0;
    bool fightingBoss = false;
    if (const Player* player = Player::instance) {
        healthPercentage = player->maxHealth > 0 ? player->health / player->maxHealth * 100 : 0;
        fightingBoss = IsFightingBoss(*player);
    }
    CloudHelper::UseConsumable(
        c, healthPercentage, fightingBoss,
        [c, then = std::move(then)](const CloudHelper::UseConsumableReply& reply) {
            // Looked up anew, since the player from the time of the request may be gone when the
            // reply comes.
            Player* player = Player::instance;
            if (!player) engine::Log::Error("CloudHelper: No player to apply UseConsumable to");
            if (player) {
                // Taken over even when the use did not succeed, so the stock matches the server's.
                player->consumables = reply.player.consumables;
                if (reply.player.revivance.bonus > player->revivance.bonus) {
                    // Must be worked out before the base power is overwritten below.
                    const engine::Decimal gain = reply.player.basePowerLevel - player->basePowerLevel;
                    player->revivance = reply.player.revivance;
                    player->level = reply.player.level;
                    player->basePowerLevel = reply.player.basePowerLevel;
                    // Adding the gain keeps a running boost: if the base goes from 1000 to 1300, a
                    // boosted 1500 becomes 1800.
                    player->powerLevel = player->powerLevel + gain;
                    player->DoRevivancePowerGain(gain);
                    CloudHelper::OnRevivance();
                    AchievementEvents::onEarned.Invoke(Achievement::REVIVANCE);
                }
            }
            if (reply.success) {
                const float seconds = static_cast<float>(reply.seconds);
                // A reply of 0 seconds leaves a running buff's end time alone; a positive one
                // replaces it, counted from now.
                if (player && seconds > 0) {
                    if (float* endTime = EndTimeOf(*player, c.type)) {
                        *endTime = static_cast<float>(engine::Time::realtimeSinceStartup()) + seconds;
                    }
                }
                // Listeners are told even when no player is there to take the buff.
                onUsed.Invoke(c.type);
                if (c.type == Consumable::Type::SOUL_ORB) AchievementEvents::onEarned.Invoke(Achievement::CONSUME_SOUL);
                CloudHelper::OnUsedConsumable(c);
            }
            // Called after the player is updated, with success or failure, so the caller sees the
            // new state. The rank check follows in both cases.
            if (then) then(reply.success);
            ExperienceCalls::CheckForRankUp(reply.rank);
        },
        std::move(onError));
}
