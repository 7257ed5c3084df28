/*
 * Sends the shadowboxing report through CloudHelper and copies the new levels from the reply onto
 * the player before the caller's callback runs.
 */
#include "fighters/ShadowboxCalls.h"

#include <utility>

#include "engine/Decimal.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "server/MetaRecords.h"

void ShadowboxCalls::Shadowbox(std::function<void(int, int)> then, std::function<void()> onError) {
    CloudHelper::Shadowbox(
        [then = std::move(then)](const CloudHelper::ShadowboxReply& r) {
            Player* player = Player::instance;
            if (player && r.levelsAdded >= 1) {
                // Must be taken before basePowerLevel is overwritten, or it would be 0. With base
                // 100, power 150 and a new base of 120, gain is 20 and power becomes 170.
                const engine::Decimal gain = r.spd.basePowerLevel - player->basePowerLevel;
                player->revivance = r.spd.revivance;
                player->level = r.spd.level;
                player->basePowerLevel = r.spd.basePowerLevel;
                player->powerLevel = player->powerLevel + gain;
            }
            if (then) then(r.levelsAdded, r.combosRequired);
        },
        std::move(onError));
}
