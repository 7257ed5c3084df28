#pragma once
// The achievement, flag and bestiary calls as the game makes them. Each sends one server function
// (CloudHelper); nothing local changes before the reply, which replaces the matching part of the
// player with the server's copy before the caller hears of it. Every failure runs onError.
// Main thread only.
#include <functional>
#include <set>

#include "combat/Enemy.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"

class MetaCalls {
public:
    using Callback = std::function<void()>;
    using AchievementPoints = CloudHelper::AchievementPoints;

    // Sends the achievements (in the set's order); `then` gets those the server granted now.
    static void AddAchievements(const std::set<Player::Achievement>& achievements,
                                std::function<void(const AchievementPoints&)> then, Callback onError);
    // `then` gets the next scroll reflection's cost as the server sees it after the flag.
    static void AddFlag(Player::Flag flag, std::function<void(double nextRelicCost)> then, Callback onError);
    // The request id names the spending: the server spends once per id (CloudHelper).
    static void SpendAchievementPoints(int pointsOnExp, int pointsOnGold, int pointsOnUnrealisedWisdom,
                                       int pointsOnRealisedWisdom, std::string requestId, Callback then,
                                       Callback onError);
    static void UpgradeBeastmaster(int upgrades, Callback then, Callback onError);
    static void UpgradeBeastmasterEntry(Enemy::Type type, Callback then, Callback onError);
};
