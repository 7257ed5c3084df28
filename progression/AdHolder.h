#pragma once
// The timed bonus-reward offers. This is the least form the game needs so far: the factors of the
// offers and the rewards an offer can give. The offers themselves come with the meta-progression
// code.
#include <string_view>

#include "engine/Decimal.h"
#include "fighters/Player.h"
#include "records/Story.h"

class AdHolder {
public:
    // The factors of the bonus offers, in the player's exp and gold totals at all times.
    static inline const engine::Decimal EXP_MULTI = engine::Decimal::FromParts(15, 0, 0, false, 1);
    static constexpr float GOLD_MULTI = Player::AD_GOLD_MULTI;

    // What an offer gives (records/Story.h).
    using Reward = AdReward;
    static constexpr std::string_view RewardName(Reward reward) { return AdRewardName(reward); }
};
