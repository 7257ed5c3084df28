// The server's side of the experience buffer: a sync may bring only what the server's clock has
// allowed for. The allowance is a store that fills with time (a share of the current level's
// requirement per second since the last accepted sync) up to a cap, starts with a grace, and is
// drawn on by every accepted sync; so many small syncs are held to the same pace as one large
// one. The level state always follows from the experience accepted.
#include <algorithm>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

namespace {

// The most a sync may bring now, as shares of the current level's requirement.
double AllowanceShare(const GrowthRow& progress, std::int64_t nowMs) {
    const double cap =
        PROGRESS_RULES.expGraceShareOfLevel + PROGRESS_RULES.expShareOfLevelPerSecond * PROGRESS_RULES.maxExpWindowSeconds;
    const std::int64_t last = progress.hidden.value("lastExpSyncMs", std::int64_t{0});
    // A player who never synced starts with the grace.
    if (last <= 0) return PROGRESS_RULES.expGraceShareOfLevel;
    const double left = progress.hidden.value("expCreditShare", PROGRESS_RULES.expGraceShareOfLevel);
    // A clock set back gives nothing.
    const double elapsed = std::max(static_cast<double>(nowMs - last) / 1000.0, 0.0);
    return std::min(left + PROGRESS_RULES.expShareOfLevelPerSecond * elapsed, cap);
}

}  // namespace

Json AddPlayerExperience(LocalBackend::FunctionContext& context) {
    const double expGained = context.NumberParameter("expGained", 0, 1e15);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    GrowthRow progress = LoadGrowth(store, account);
    const std::int64_t now = ServerNowMs();
    const double required = progress.record.value("expRequired", RULES.startingExpRequired);
    const double pills =
        progress.record.value("xpUpEndTime", 0.0) > static_cast<double>(now) ? PROGRESS_RULES.expPillsAllowanceFactor : 1;
    const double share = AllowanceShare(progress, now);
    const double allowance = required * share * pills;
    const bool success = expGained <= allowance;
    if (success) {
        // What is left stays for later syncs; the store fills from now on.
        const double used = required > 0 ? expGained / (required * pills) : 0;
        progress.hidden["expCreditShare"] = std::max(share - used, 0.0);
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
