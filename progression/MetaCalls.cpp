/*
 * Wraps CloudHelper's progression calls so that each reply is copied into the local player before
 * the caller's callback runs. The success callbacks share one shape: copy the server's part if a
 * player exists, then call `then` if it is not empty. `then` is moved into the lambda so that it
 * lives until the reply, and onError is passed straight on.
 */
#include "progression/MetaCalls.h"

#include <utility>

#include "combat/CombatScreen.h"
#include "server/MetaRecords.h"
#include "server/PlayerRecords.h"

namespace {

// Shared by both bestiary upgrades, whose replies are applied in the same way. Gold goes through
// CombatScreen even when there is no player to take the beastmaster record.
void ApplyBestiary(const server::ServerPlayerData& spd) {
    CombatScreen::SyncPlayerGold(spd.gold);
    if (Player::instance) Player::instance->beastmaster = spd.beastmaster;
}

}  // namespace

void MetaCalls::AddAchievements(const std::set<Player::Achievement>& achievements,
                                std::function<void(const AchievementPoints&)> then, Callback onError) {
    CloudHelper::AddAchievements(
        achievements,
        [then = std::move(then)](const CloudHelper::AddAchievementsReply& reply) {
            // The whole record is replaced, while `then` hears only of the newly granted part.
            if (Player::instance) Player::instance->achievements = reply.achievements;
            if (then) then(reply.newAchievements);
        },
        std::move(onError));
}

void MetaCalls::AddFlag(Player::Flag flag, std::function<void(double nextRelicCost)> then, Callback onError) {
    CloudHelper::AddFlag(
        flag,
        [then = std::move(then)](const CloudHelper::AddFlagReply& reply) {
            if (Player::instance) Player::instance->flags = reply.player.flags;
            // The reply carries the gold balance as well as the flags, so both are brought in line
            // before the caller runs.
            CombatScreen::SyncPlayerGold(reply.player.gold);
            if (then) then(reply.nextRelicCost);
        },
        std::move(onError));
}

void MetaCalls::SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                       int pointsOnRealisedWisdom, std::string requestId, Callback then,
                                       Callback onError) {
    CloudHelper::SpendAchievementPoints(
        pointsOnExp, pointsOnGold, pointsOnUnrealisedWisdom, pointsOnRealisedWisdom, std::move(requestId),
        [then = std::move(then)](const server::ServerPlayerData& spd) {
            // Only the achievements are taken from the full player data; its other fields are not
            // applied here.
            if (Player::instance) Player::instance->achievements = spd.achievements;
            if (then) then();
        },
        std::move(onError));
}

void MetaCalls::UpgradeBeastmaster(int upgrades, Callback then, Callback onError) {
    CloudHelper::UpgradeBeastmaster(
        upgrades,
        [then = std::move(then)](const server::ServerPlayerData& spd) {
            ApplyBestiary(spd);
            if (then) then();
        },
        std::move(onError));
}

void MetaCalls::UpgradeBeastmasterEntry(Enemy::Type type, Callback then, Callback onError) {
    CloudHelper::UpgradeBeastmasterEntry(
        type,
        [then = std::move(then)](const server::ServerPlayerData& spd) {
            ApplyBestiary(spd);
            if (then) then();
        },
        std::move(onError));
}
