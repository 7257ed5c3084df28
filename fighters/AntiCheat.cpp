#include "fighters/AntiCheat.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/ExperienceCalls.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "server/PlayerRecords.h"
#include "shell/LevelUpEffect.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { AntiCheat::onHighestBasePowerSynced.Clear(); });
}  // namespace

// What one flush keeps for its reply.
struct AntiCheat::FlushContext {
    engine::Ref<AntiCheat> owner;
    int levelBeforeRequest = 0;
    engine::Decimal highestPowerBeforeRequest;
};

void AntiCheat::Awake() {
    const engine::Ref<AntiCheat> self(this);
    expListener_ = Player::onExpGained.Add([self](double exp) {
        if (self) self->PlayerGotExp(exp);
    });
}

void AntiCheat::OnDestroy() { Player::onExpGained.Remove(expListener_); }

void AntiCheat::PlayerGotExp(double exp) {
    if (unsynchronisedExp == 0) lastExpFlushTime = engine::Time::time();
    unsynchronisedExp = Extensions::Round(unsynchronisedExp + exp, 2);
}

void AntiCheat::Update() {
    if ((!(unsynchronisedExp > 0) && !unansweredSync) || isSyncingExp) return;
    if (engine::Time::time() - lastExpFlushTime > UPDATE_FREQUENCY || syncExpImmediately) FlushExp();
}

void AntiCheat::FlushExp() {
    FlushContext context{engine::Ref<AntiCheat>(this), 0, {}};
    isSyncingExp = true;
    // The sync no answer came for goes first, as it was; the buffer waits for the next flush.
    UnansweredSync sync;
    if (unansweredSync) {
        sync = *unansweredSync;
    } else {
        sync = {CloudHelper::NewRequestId(), unsynchronisedExp};
        unsynchronisedExp = 0;
    }
    const double expGained = sync.expGained;
    syncExpImmediately = false;
    lastExpFlushTime = engine::Time::time();
    if (Player::instance) {
        context.levelBeforeRequest = Player::instance->level;
        context.highestPowerBeforeRequest = Player::instance->highestBasePower;
    }
    try {
        ExperienceCalls::AddPlayerExperience(
            expGained, sync.requestId,
            [context](const server::ServerPlayerData& spd, bool success) {
                if (context.owner) context.owner->OnSyncReply(context, spd, success);
            },
            [owner = context.owner, sync] {
                if (owner) owner->OnSyncFailed(sync);
            },
            [owner = context.owner, expGained] {
                if (owner) owner->OnSyncRefused(expGained);
            });
    } catch (const std::exception& e) {
        engine::Log::Error("Unexpected error synchronising exp.");
        engine::Log::Error(e.what());
        // Nothing went out: the gains go with the next flush.
        unsynchronisedExp = Extensions::Round(unsynchronisedExp + (unansweredSync ? 0 : expGained), 2);
        isSyncingExp = false;
        ShowSyncError();
    }
}

void AntiCheat::OnSyncReply(const FlushContext& context, const server::ServerPlayerData& spd, bool success) {
    isSyncingExp = false;
    unansweredSync.reset();
    // The waiting actions run before the record is applied, on a refusal too; one queued by an
    // action runs in the same drain.
    while (!doAfterNextSync.empty()) {
        std::function<void()> action = std::move(doAfterNextSync.front());
        doAfterNextSync.pop_front();
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AntiCheat: An action waiting for the exp sync failed: ") + e.what());
        }
    }
    Player* player = Player::instance;
    if (!player) {
        engine::Log::Error("AntiCheat: No player to apply the exp sync to");
        return;
    }
    if (success) {
        if (spd.powerUpLimit > player->powerUpLimit) {
            player->powerUpLimit = spd.powerUpLimit;
            LevelUpEffect::PowerUpIncreased();
        }
        player->highestBasePower = spd.highestBasePower;
        onHighestBasePowerSynced(context.highestPowerBeforeRequest, spd.highestBasePower);
        // A local level-up while the call was in flight makes the record's level state stale;
        // the next flush brings it in line.
        if (player->level == context.levelBeforeRequest) SynchroniseSPD(spd, false);
        return;
    }
    SynchroniseSPD(spd, true);
    unsynchronisedExp = 0;
}

void AntiCheat::OnSyncFailed(const UnansweredSync& sync) {
    // Not lost, nor counted twice: the same sync goes again with the next flush, a full window
    // from now, or on the next frame after the alert when an action waits for it.
    unansweredSync = sync;
    lastExpFlushTime = engine::Time::time();
    if (!doAfterNextSync.empty()) syncExpImmediately = true;
    ShowSyncError();
}

void AntiCheat::OnSyncRefused(double expGained) {
    // The server took nothing of it, so the gains go out again as a new sync.
    unansweredSync.reset();
    unsynchronisedExp = Extensions::Round(unsynchronisedExp + expGained, 2);
    lastExpFlushTime = engine::Time::time();
    if (!doAfterNextSync.empty()) syncExpImmediately = true;
    ShowSyncError();
}

void AntiCheat::ShowSyncError() {
    if (!AlertMessage::instance) {
        engine::Log::Error(std::string("AntiCheat: No alert to show: ") + SYNC_ERROR_MESSAGE);
        isSyncingExp = false;
        return;
    }
    // Until the player has read the alert no further call is sent; a refused alert closes at once.
    isSyncingExp = true;
    const engine::Ref<AntiCheat> self(this);
    AlertMessage::instance->ShowMessage(SYNC_ERROR_MESSAGE, "Okay", [self] {
        if (self) self->isSyncingExp = false;
    });
}

void AntiCheat::SynchroniseSPD(const server::ServerPlayerData& spd, bool alsoResetPowerups) {
    Player* player = Player::instance;
    if (!player) return;
    player->exp = spd.exp + unsynchronisedExp + (unansweredSync ? unansweredSync->expGained : 0);
    player->expRequired = spd.expRequired;
    player->level = spd.level;
    player->levelMeta = spd.levelMeta;
    player->revivance = spd.revivance;
    player->basePowerLevel = spd.basePowerLevel;
    if (!alsoResetPowerups) return;
    player->DisableSoulFist();
    player->RevertTransformations();
    player->RevertPowerUp();
    player->DisableAura();
    player->powerLevel = player->basePowerLevel;
}

void AntiCheat::DoAfterExpSync(bool syncNow, std::function<void()> action) {
    if (isSyncingExp) {
        doAfterNextSync.push_back(std::move(action));
        return;
    }
    if (!(unsynchronisedExp > 0) && !unansweredSync) {
        if (action) action();
        return;
    }
    if (syncNow) syncExpImmediately = true;
    doAfterNextSync.push_back(std::move(action));
}
