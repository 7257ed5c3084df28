#pragma once
// The game's side of the stage calls: the server client sends them and reads the replies, these
// apply the replies to the player, the collections, the zone menu and the chat. What lives above
// the combat code (the achievement tracker, the hall sensei) hears of it through the events below.
#include <functional>
#include <optional>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "kit/BigNumber.h"
#include "records/Stages.h"
#include "server/CloudHelper.h"

class Equipment;

class StageCalls {
public:
    using Callback = CloudHelper::Callback;
    using ServerPlayerData = CloudHelper::ServerPlayerData;

    // A drop the server confirmed: the looting ladder counts it.
    static inline engine::Event<> onItemLooted;
    // An advance put the hall sensei in this state (a HallSensei::SenseiState value).
    static inline engine::Event<int> onSenseiStateLoaded;

    // Moves the player to the stage; `then` gets its record, once per successful reply. A failed
    // request is sent again at once twice; from then on every failure (and any time-out) shows an
    // alert whose "Try Again" sends one more. There is no failure callback.
    static void GoToStage(int zoneId, int areaId, int stageId, std::function<void(const CombatStage&)> then);
    // The combat screen's report. `then` gets the server's record and the next stage (none when the
    // stage did not advance). A failed or timed-out call runs onErrorAndTimeout only: a timed-out
    // call is over, so its late reply is not applied as well. A report the server refused runs
    // onRefused (none given: onErrorAndTimeout): nothing of it was kept, and sending it again would
    // be refused again.
    static void StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& bossPower,
                              const Equipment* dropCollected, bool advanceToNextStage,
                              std::function<void(const ServerPlayerData&, const std::optional<CombatStage>&)> then,
                              Callback onErrorAndTimeout, Callback onRefused = {});
};
