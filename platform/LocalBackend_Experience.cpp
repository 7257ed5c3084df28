// The server's side of the experience buffer: a gain is accepted only as far as the time since
// the last sync allows, and the level state always follows from the experience accepted.
#include <algorithm>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

namespace {

// The most a sync may bring now.
double ExpAllowance(const GrowthRow& progress, std::int64_t nowMs) {
    const std::int64_t last = progress.hidden.value("lastExpSyncMs", std::int64_t{0});
    const double elapsed =
        last > 0 ? std::clamp(static_cast<double>(nowMs - last) / 1000.0, 0.0, PROGRESS_RULES.maxExpWindowSeconds) : 0.0;
    const double required = progress.record.value("expRequired", RULES.startingExpRequired);
    double allowance =
        required * (PROGRESS_RULES.expGraceShareOfLevel + PROGRESS_RULES.expShareOfLevelPerSecond * elapsed);
    if (progress.record.value("xpUpEndTime", 0.0) > static_cast<double>(nowMs)) {
        allowance *= PROGRESS_RULES.expPillsAllowanceFactor;
    }
    return allowance;
}

}  // namespace

Json AddPlayerExperience(LocalBackend::FunctionContext& context) {
    const double expGained = context.NumberParameter("expGained", 0, 1e15);
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    GrowthRow progress = LoadGrowth(store, account);
    const std::int64_t now = ServerNowMs();
    const double allowance = ExpAllowance(progress, now);
    // The window restarts on a refusal too, so refused gains cannot be saved up.
    progress.hidden["lastExpSyncMs"] = now;
    const bool success = expGained <= allowance;
    if (success) {
        GrantExp(progress.record, expGained);
    } else {
        context.Log("Info", "AddPlayerExperience: " + std::to_string(expGained) + " is more than the " +
                                std::to_string(allowance) + " allowed now; refused");
    }
    SaveGrowth(store, account, progress);
    return {{"success", success}, {"playerData", PlayerRecordJson(store, account)}, {"rank", RankOf(store, account)}};
}

}  // namespace platform::local_backend
