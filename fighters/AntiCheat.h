#pragma once
// The experience buffer between the player and the server. Every gain the player credits at once
// (Player::onExpGained) is also collected here and sent to the server in one call at most every
// UPDATE_FREQUENCY seconds of game time, or on the next frame when a caller needs the server to
// be up to date. The server is the authority over experience, level and base power: an accepted
// gain keeps the local state (the level-up prediction stays), a refused one puts the player back
// to the server's state and cancels every power boost.
//
// At most one call is in flight. Every way a call can end clears the in-flight flag: the reply,
// the error (once its alert is closed, or at once when no alert can be shown) and the queue's
// time-out (which reaches the error path). Each sync carries a request id, which the server
// applies once. A sync no answer came for may have been applied, so the next flush sends it again
// unchanged, with its id, and the gains gathered meanwhile go with the flush after; the gains of
// a sync the server refused outright (nothing of it was applied) go back into the buffer.
// Actions waiting for a sync stay queued for it.
//
// A scene component (one in the scene), main thread only. Disabled, it stops sending, while gains
// still reach the buffer.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Singleton.h"

namespace server {
struct ServerPlayerData;
}

class AntiCheat : public engine::Singleton<AntiCheat> {
public:
    static inline float UPDATE_FREQUENCY = 5;
    static inline const char* const SYNC_ERROR_MESSAGE =
        "Server sync error. Please check Internet connection and restart game if issue persists.";

    // Game time of the last flush, or of the first gain recorded after it.
    double lastExpFlushTime = 0;
    // Gains credited locally and not sent yet; 0: nothing waits.
    double unsynchronisedExp = 0;
    // A non-empty buffer goes out on the next frame.
    bool syncExpImmediately = false;
    // A call is in flight.
    bool isSyncingExp = false;
    // Actions waiting for the next sync's reply, oldest first.
    std::deque<std::function<void()>> doAfterNextSync;
    // The sync no answer came for, sent again before the buffer.
    struct UnansweredSync {
        std::string requestId;
        double expGained = 0;
    };
    std::optional<UnansweredSync> unansweredSync;

    // Records one credited gain (rounded with the buffer to 2 places). The window starts with the
    // first gain after the buffer was emptied.
    void PlayerGotExp(double exp);
    // Runs the action once the server has seen every gain recorded so far: at once when nothing
    // waits or is in flight, else after the next sync's reply (which, with syncExpImmediately,
    // is asked for on the next frame).
    void DoAfterExpSync(bool syncExpImmediately, std::function<void()> action);
    // Empties the buffer.
    void ClearUnflushed() { unsynchronisedExp = 0; }
    // Sends the buffer; the per-frame check calls it.
    void FlushExp();
    // Copies the server's level state to the player, keeping the gains not yet sent in the shown
    // experience; with alsoResetPowerups every power boost ends and the power drops to the base.
    void SynchroniseSPD(const server::ServerPlayerData& spd, bool alsoResetPowerups);

    // An accepted sync took the server's highest base power: the value before the request was sent
    // and the server's. The chat's rights follow the player's power (the chat helper listens).
    static inline engine::Event<engine::Decimal, engine::Decimal> onHighestBasePowerSynced;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct FlushContext;
    void OnSyncReply(const FlushContext& context, const server::ServerPlayerData& spd, bool success);
    void OnSyncFailed(const UnansweredSync& sync);
    void OnSyncRefused(double expGained);
    void ShowSyncError();

    engine::Event<double>::Id expListener_ = 0;
};
