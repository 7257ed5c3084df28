// The server's side of the experience buffer: a sync may bring only what the server's clock has
// allowed for. All experience is trained a tick at a time, and the server knows what a tick gives
// the player now (the lesson's tick, his gear and his factors), so the allowance is a store of
// ticks that fills with time since the last accepted sync up to a cap, starts with a grace, and is
// drawn on by every accepted sync; so many small syncs are held to the same pace as one large one,
// at any level. The level state always follows from the experience accepted.
#include <algorithm>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

namespace {

// The ticks a sync may bring now.
double AllowanceTicks(const GrowthRow& progress, std::int64_t nowMs) {
    const double cap = CLAIM_RULES.graceTicks + CLAIM_RULES.trainingTicksPerSecond * CLAIM_RULES.maxTickWindowSeconds;
    const std::int64_t last = progress.hidden.value("lastExpSyncMs", std::int64_t{0});
    // A player who never synced starts with the grace.
    if (last <= 0) return CLAIM_RULES.graceTicks;
    const double left = progress.hidden.value("expCreditTicks", CLAIM_RULES.graceTicks);
    // A clock set back gives nothing.
    const double elapsed = std::max(static_cast<double>(nowMs - last) / 1000.0, 0.0);
    return std::min(left + CLAIM_RULES.trainingTicksPerSecond * elapsed, cap);
}

}  // namespace

Json AddPlayerExperience(LocalBackend::FunctionContext& context) {
    const double expGained = context.NumberParameter("expGained", 0, 1e15);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    const std::int64_t now = ServerNowMs();
    const double perTick = MostExpPerTick(store, account, now);
    GrowthRow progress = LoadGrowth(store, account);
    const double ticks = AllowanceTicks(progress, now);
    const double allowance = ticks * perTick;
    const bool success = expGained <= allowance;
    if (success) {
        // What is left stays for later syncs; the store fills from now on.
        const double used = perTick > 0 ? expGained / perTick : 0;
        progress.hidden["expCreditTicks"] = std::max(ticks - used, 0.0);
        progress.hidden["lastExpSyncMs"] = now;
        GrantExp(progress.record, expGained);
        SaveGrowth(store, account, progress);
    } else {
        context.Log("Info", "AddPlayerExperience: " + std::to_string(expGained) + " is more than the " +
                                std::to_string(allowance) + " allowed now; refused");
    }
    return {{"success", success}, {"playerData", PlayerRecordJson(store, account)}, {"rank", RankOf(store, account)}};
}

}  // namespace platform::local_backend
