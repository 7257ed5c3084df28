#pragma once
// The timed bonus-reward offers. This is the least form the server client needs so far: the
// rewards an offer can give, which the server is told by member name. The offers themselves come
// with the meta-progression code.
#include <string_view>

#include "engine/Decimal.h"
#include "fighters/Player.h"

class AdHolder {
public:
    // The factors of the bonus offers, in the player's exp and gold totals at all times.
    static inline const engine::Decimal EXP_MULTI = engine::Decimal::FromParts(15, 0, 0, false, 1);
    static constexpr float GOLD_MULTI = Player::AD_GOLD_MULTI;

    enum class Reward {
        NONE = 0,
        GENERAL = 1,
        MT = 2,
        GOLD = 3,
        REFILL = 4,
        XP_UP = 5,
        STAMINA_TIME = 6,
        AUTO_TAPPER_TIME = 7,  // never offered
        NEURO_PILL_TIME = 8,
    };

    // The member's name, as the server takes it.
    static constexpr std::string_view RewardName(Reward reward) {
        switch (reward) {
            case Reward::NONE: return "NONE";
            case Reward::GENERAL: return "GENERAL";
            case Reward::MT: return "MT";
            case Reward::GOLD: return "GOLD";
            case Reward::REFILL: return "REFILL";
            case Reward::XP_UP: return "XP_UP";
            case Reward::STAMINA_TIME: return "STAMINA_TIME";
            case Reward::AUTO_TAPPER_TIME: return "AUTO_TAPPER_TIME";
            case Reward::NEURO_PILL_TIME: return "NEURO_PILL_TIME";
        }
        return "NONE";
    }
};
